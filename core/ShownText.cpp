/*
 * Makes a copy of a text for the screen with NUL replaced one for one by a visible mark. The
 * column variant also replaces the other control characters that GTK draws as boxes.
 */
#include "core/ShownText.h"

namespace {

// The control characters GTK draws as a box of hex digits.
bool drawnAsBox(wxUniChar c)
{
    const wxUniChar::value_type v = c.GetValue();
    // This covers C0 except tab, LF and CR, plus DEL and C1 (0x7F-0x9F). NUL (0) is left out here
    // so that it gets its own mark.
    return (v >= 0x01 && v < 0x20 && v != '\t' && v != '\n' && v != '\r') || (v >= 0x7F && v <= 0x9F);
}

} // namespace

wxString shownText(wxString text)
{
    // A text without NUL comes back as it is, with no walk over its characters.
    if (text.find(wxUniChar(0)) == wxString::npos)
        return text;
    for (wxString::iterator it = text.begin(); it != text.end(); ++it)
        if (*it == wxUniChar(0))
            *it = wxUniChar(shownNulMark);
    return text;
}

wxString shownColumnText(wxString text)
{
    for (wxString::iterator it = text.begin(); it != text.end(); ++it) {
        if (*it == wxUniChar(0))
            *it = wxUniChar(shownNulMark);
        else if (drawnAsBox(*it))
            *it = wxUniChar(shownControlMark);
    }
    return text;
}
