#pragma once
// Helpers of the window tests of the main window's database side.
#include "core/DatabaseSession.h"
#include "core/NodeData.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>
#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/treectrl.h>

#include <functional>
#include <ostream>
#include <vector>

// Test failures show texts as text.
inline void PrintTo(const wxString& s, std::ostream* os)
{
    *os << '"' << s.utf8_str() << '"';
}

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
    explicit RecordBoxes(ShownBox* out) : out(out) { m_isOptional = true; }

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

#include "gui/SqlDialog.h"

#include <wx/choicdlg.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>

// What an SQL dialog was opened with.
struct SqlDialogRun
{
    int count = 0;
    wxString title;
    wxString initialSql;
};

// Answers an SQL dialog as a user would: optionally replaces the statement,
// then presses "&Execute" (ending with OK only when it ran) or "&Cancel".
class ExpectSqlDialog : public wxExpectModalBase<SqlDialog, ExpectSqlDialog>
{
public:
    ExpectSqlDialog(SqlDialogRun* out, bool execute, const wxString& replacement = wxString())
        : out(out), run(execute), replacement(replacement)
    {
    }

protected:
    int OnInvoked(SqlDialog* dlg) const override
    {
        ++out->count;
        out->title = dlg->GetTitle();
        out->initialSql = dlg->editor->GetText();
        if (!replacement.empty())
            dlg->setSql(replacement);
        if (!run)
            return wxID_CANCEL;
        return dlg->execute() ? wxID_OK : wxID_CANCEL;
    }

private:
    SqlDialogRun* out;
    bool run;
    wxString replacement;
};

// What a multiple-choice question showed.
struct ChoiceRun
{
    int count = 0;
    wxString caption;
    wxString message;
    wxArrayString choices;
    wxArrayInt preselected;
};

inline void collectStaticTexts(wxWindow* w, wxString& out)
{
    for (wxWindow* child : w->GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            out += text->GetLabel();
        collectStaticTexts(child, out);
    }
}

// The first window of type T below w, depth first.
template <class T>
T* findDescendant(wxWindow* w)
{
    for (wxWindow* child : w->GetChildren()) {
        if (auto* found = dynamic_cast<T*>(child))
            return found;
        if (T* found = findDescendant<T>(child))
            return found;
    }
    return nullptr;
}

inline wxListBox* findListBox(wxWindow* w)
{
    return findDescendant<wxListBox>(w);
}

// Answers the multiple-choice dialog with the given picks (OK) or Cancel.
class ExpectChoices : public wxExpectModalBase<wxMultiChoiceDialog, ExpectChoices>
{
public:
    ExpectChoices(ChoiceRun* out, const wxArrayInt& picks, bool ok = true)
        : out(out), picks(picks), ok(ok)
    {
    }

protected:
    int OnInvoked(wxMultiChoiceDialog* dlg) const override
    {
        ++out->count;
        out->caption = dlg->GetTitle();
        collectStaticTexts(dlg, out->message);
        if (wxListBox* list = findListBox(dlg))
            out->choices = list->GetStrings();
        out->preselected = dlg->GetSelections();
        dlg->SetSelections(picks);
        if (!ok)
            return wxID_CANCEL;
        dlg->TransferDataFromWindow(); // what the OK button does
        return wxID_OK;
    }

private:
    ChoiceRun* out;
    wxArrayInt picks;
    bool ok;
};

inline wxArrayInt picks(std::initializer_list<int> indexes)
{
    wxArrayInt a;
    for (int i : indexes)
        a.Add(i);
    return a;
}

// The item at a path of names below the tree's root ("order/line/no"): each
// name is an item's first word or its node's name, the first match winning.
// A test failure and an invalid item when there is none.
inline wxTreeItemId treeItemAt(wxTreeCtrl& tree, const wxString& path)
{
    wxTreeItemId at = tree.GetRootItem();
    for (const wxString& part : wxSplit(path, '/')) {
        wxTreeItemIdValue cookie;
        wxTreeItemId found;
        for (wxTreeItemId c = tree.GetFirstChild(at, cookie); c.IsOk() && !found.IsOk();
             c = tree.GetNextChild(at, cookie)) {
            const auto* node = dynamic_cast<const NodeData*>(tree.GetItemData(c));
            if (tree.GetItemText(c).BeforeFirst(' ') == part || (node && node->name == part))
                found = c;
        }
        if (!found.IsOk()) {
            ADD_FAILURE() << "no item " << part.utf8_str() << " of " << path.utf8_str() << " in the tree";
            return wxTreeItemId();
        }
        at = found;
    }
    return at;
}
