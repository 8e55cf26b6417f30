#include "core/Errors.h"
#include "core/Charset.h"
#include "core/ServerText.h"
#include "core/ShownText.h"
#include "ibpp/ibpp.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

// what() is a C string, so a NUL in a quoted value would end the message
// there: the text is for showing only, so it carries each NUL as its mark.
TovError::TovError(const wxString& text)
    : message(wxToStd(shownText(text)))
{
}

const char* TovError::what() const noexcept
{
    return message.c_str();
}

wxString databaseExceptionText(const wxString& kitText)
{
    static const wxString marker = "Engine Message :";
    int p = kitText.Find(marker);
    if (p == wxNOT_FOUND)
        return kitText;
    return _("Unexpected error while performing database operation:\n\n")
        + kitText.Mid(p + marker.length());
}

wxString databaseErrorText(const wxString& kitText)
{
    int p = kitText.Find("Engine Message");
    if (p == wxNOT_FOUND)
        return kitText;
    return kitText.Mid(p);
}

wxWindow* databaseErrorBoxParent(wxWindow* focused)
{
    for (wxWindow* w = focused; w; w = w->GetParent())
        if (dynamic_cast<wxDialog*>(w) || dynamic_cast<wxFrame*>(w))
            return w;
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

namespace {
wxWindow* topWindow()
{
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

// A box must never turn one failure into another: anything thrown while
// building or showing it stays here.
template <typename F>
void neverThrow(F&& show) noexcept
{
    try {
        show();
    } catch (...) {
    }
}
}

void showDatabaseExceptionBox(const IBPP::Exception& e)
{
    neverThrow([&] {
        wxMessageBox(databaseExceptionText(exceptionText(e)),
                     _("Database Error"), wxOK | wxICON_ERROR, topWindow());
    });
}

void showUnexpectedExceptionBox(const std::exception& e)
{
    neverThrow([&] {
        wxMessageBox(exceptionText(e), _("Unexpected Error"),
                     wxOK | wxICON_ERROR, topWindow());
    });
}

void showDatabaseErrorBox(const IBPP::Exception& e, wxWindow* parent)
{
    neverThrow([&] {
        if (!parent)
            parent = databaseErrorBoxParent(wxWindow::FindFocus());
        wxMessageBox(databaseErrorText(exceptionText(e)), _("Database error"),
                     wxOK | wxICON_EXCLAMATION, parent);
    });
}
