#pragma once
// Text compared without regard to case, by Unicode case folding and the
// same whatever the process locale ("LÄNGE" and "länge", "ÉTÉ" and "été").
// Names matched by the mappings and texts searched by the find bar go
// through here.
#include <wx/string.h>

// The text with its case folded (full folding: "ß" becomes "ss").
wxString foldCase(const wxString& text);

// Whether two texts are equal once their case is folded.
bool equalIgnoringCase(const wxString& a, const wxString& b);
