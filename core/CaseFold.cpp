#include "core/CaseFold.h"

#include <glib.h>

wxString foldCase(const wxString& text)
{
    if (text.empty())
        return text;
    const wxScopedCharBuffer utf8 = text.utf8_str();
    // A text that is no valid Unicode (a lone surrogate) cannot be folded.
    if (!g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.length()), nullptr))
        return text;
    gchar* folded = g_utf8_casefold(utf8.data(), static_cast<gssize>(utf8.length()));
    const wxString out = wxString::FromUTF8(folded);
    g_free(folded);
    return out;
}

bool equalIgnoringCase(const wxString& a, const wxString& b)
{
    return a == b || foldCase(a) == foldCase(b);
}
