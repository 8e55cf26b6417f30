#pragma once
// Replacing a file so that a reader, a crash or a full disk never leaves it
// half written: the bytes go to a temporary file in the same folder, which is
// flushed to disk and only then renamed over the target.

#include <functional>
#include <string>

#include <wx/string.h>

// Returns false, with the reason in error, when the file could not be
// replaced; the old file is then untouched and no temporary file is left.
// beforeRename runs on the complete temporary file; returning false abandons
// the write.
bool writeFileAtomically(const wxString& path, const std::string& bytes, wxString* error = nullptr,
                         const std::function<bool()>& beforeRename = {});
