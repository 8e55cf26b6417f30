/*
 * Quotes a name for SQL, so that a"b becomes "a""b".
 */
#include "core/SqlIdentifier.h"

wxString quotedIdentifier(const wxString& name)
{
    wxString quoted = name;
    quoted.Replace("\"", "\"\"");
    return "\"" + quoted + "\"";
}
