#pragma once
// Helpers of the window tests of the main window's database side.
#include "core/DatabaseSession.h"
#include "support/TempDatabase.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <functional>
#include <vector>

// Makes a connection to the fixture's database current in the session and
// releases the session before the fixture drops the database.
struct SessionOn
{
    explicit SessionOn(const TempDatabase& t)
    {
        DatabaseSession& s = getDatabaseSession();
        connected = s.connect(stdToWx(t.server()), stdToWx(t.path()), stdToWx(t.user()),
                              stdToWx(t.password()), "UTF8");
        if (connected)
            s.acceptCandidate();
    }
    ~SessionOn() { releaseDatabaseSession(); }
    bool connected = false;
};

// What a message box showed.
struct ShownBox
{
    int count = 0;
    wxString message;
    wxString caption;
    long style = 0;
};

// Answers any number of message boxes with OK and records the last one.
class RecordBoxes : public wxExpectModalBase<wxMessageDialog, RecordBoxes>
{
public:
    explicit RecordBoxes(ShownBox* out) : out(out) { Optional(); }

protected:
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        ++out->count;
        out->message = dlg->GetMessage();
        out->caption = dlg->GetCaption();
        out->style = dlg->GetMessageDialogStyle();
        return wxID_OK;
    }

private:
    ShownBox* out;
};

// A click on a button, as the user makes it.
inline void clickButton(wxButton* button)
{
    wxCommandEvent ev(wxEVT_BUTTON, button->GetId());
    ev.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(ev);
}

// Runs `steps` one after another inside the dialog's real modal loop; a
// dialog still open after the last step is ended with wxID_ABORT so that a
// fault fails the test instead of hanging it.
inline int showModalWithSteps(wxDialog& dlg, std::vector<std::function<void()>> steps)
{
    steps.push_back([&dlg] {
        if (dlg.IsModal())
            dlg.EndModal(wxID_ABORT);
    });
    auto shared = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
    auto next = std::make_shared<std::function<void(size_t)>>();
    *next = [&dlg, shared, next](size_t i) {
        if (i >= shared->size() || !dlg.IsModal())
            return;
        (*shared)[i]();
        if (dlg.IsModal())
            dlg.CallAfter([next, i] { (*next)(i + 1); });
    };
    dlg.CallAfter([next] { (*next)(0); });
    const int rc = dlg.ShowModal();
    *next = nullptr; // break the self-reference
    return rc;
}
