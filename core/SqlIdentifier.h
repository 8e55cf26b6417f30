#pragma once
// Every table and column name the program puts into SQL goes through here,
// so no name can change what a statement does.

#include <wx/string.h>

// The name in double quotes, a double quote inside it doubled.
wxString quotedIdentifier(const wxString& name);
