#pragma once
// Drives the program as its user does: the main window opened and the setup
// wizard started the way the program starts them, the wizard's pages filled
// and its buttons pressed inside its real modal loop, the options dialog and
// the comparer window worked in theirs, and every other modal window
// answered in the order the user meets it. The database is read back with
// plain SQL on the fixture's own connection.
#include "core/DatabaseSession.h"
#include "core/NodeData.h"
#include "core/ProjectSettings.h"
#include "core/TempHome.h"
#include "engine/RecordDialog.h"
#include "gui/Application.h"
#include "gui/GuiTestHelpers.h"
#include "gui/ImportOptionsDialog.h"
#include "gui/MainFrame.h"
#include "support/TempDatabase.h"
#include "wizard/FileTextControl.h"
#include "wizard/MainWizard.h"
#include "wizard/WizardTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/file.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

// The modal windows of one test, in the order the user meets them. Each is
// answered with a button, or shown for real with steps run inside its own
// loop. A window nobody expected, or of another kind than the next one
// expected, fails the test and is cancelled, so a fault never hangs it.
class ModalScript : public wxModalDialogHook
{
public:
    ModalScript() { Register(); }
    ~ModalScript() override { Unregister(); }

    // The next window is a T; `answer` looks at it and gives its button.
    template <class T>
    void answer(const std::string& what, std::function<int(T&)> answer)
    {
        expected.push_back({what, [answer](wxDialog* d) -> int {
                                T* t = dynamic_cast<T*>(d);
                                return t ? answer(*t) : wxID_NONE;
                            }});
    }

    // The next window is a message box; answered with `button`, its texts
    // kept in `seen`.
    void box(const std::string& what, int button, ShownBox* seen = nullptr)
    {
        answer<wxMessageDialog>(what, [button, seen](wxMessageDialog& d) {
            if (seen) {
                ++seen->count;
                seen->message = d.GetMessage();
                seen->caption = d.GetCaption();
                seen->style = d.GetMessageDialogStyle();
            }
            return button;
        });
    }

    // The next window is a T shown for real; `steps` run one after another
    // inside its modal loop. One still open after its last step fails the
    // test and is cancelled.
    template <class T>
    void live(const std::string& what, std::vector<std::function<void(T&)>> steps)
    {
        expected.push_back({what, [what, steps](wxDialog* d) -> int {
                                T* t = dynamic_cast<T*>(d);
                                if (!t)
                                    return wxID_NONE;
                                runInside(what, *t, steps);
                                return liveWindow;
                            }});
    }

    // Every expected window was shown.
    void verify()
    {
        for (const Expected& e : expected)
            ADD_FAILURE() << "never shown: " << e.what;
        expected.clear();
    }
    bool pending() const { return !expected.empty(); }

protected:
    int Enter(wxDialog* dlg) override
    {
        // Some windows (the file chooser) pass the hook twice on their way
        // into one modal loop.
        if (dlg == liveNow)
            return wxID_NONE;
        const std::string shown = describe(dlg);
        if (expected.empty()) {
            ADD_FAILURE() << "unexpected modal window: " << shown;
            return wxID_CANCEL;
        }
        Expected e = std::move(expected.front());
        expected.pop_front();
        const int rc = e.answer(dlg);
        if (rc == wxID_NONE) {
            ADD_FAILURE() << "expected " << e.what << ", shown " << shown;
            return wxID_CANCEL;
        }
        if (rc != liveWindow)
            return rc;
        liveNow = dlg;
        return wxID_NONE;
    }
    void Exit(wxDialog* dlg) override
    {
        if (dlg == liveNow)
            liveNow = nullptr;
    }

private:
    static constexpr int liveWindow = -12345;
    struct Expected
    {
        std::string what;
        std::function<int(wxDialog*)> answer;
    };

    static std::string describe(wxDialog* dlg)
    {
        std::string text = typeid(*dlg).name();
        text += " \"" + dlg->GetTitle().utf8_string() + "\"";
        if (auto* box = dynamic_cast<wxMessageDialog*>(dlg))
            text += ": " + box->GetMessage().utf8_string();
        wxString texts;
        collectStaticTexts(dlg, texts);
        if (!texts.empty())
            text += ": " + texts.utf8_string();
        return text;
    }

    template <class T>
    static void runInside(const std::string& what, T& window, const std::vector<std::function<void(T&)>>& steps)
    {
        auto shared = std::make_shared<std::vector<std::function<void(T&)>>>(steps);
        shared->push_back([what](T& w) {
            if (w.IsModal()) {
                ADD_FAILURE() << what << " still open after its last step";
                w.EndModal(wxID_CANCEL);
            }
        });
        auto next = std::make_shared<std::function<void(size_t)>>();
        T* w = &window;
        *next = [w, shared, next](size_t i) {
            if (i >= shared->size() || !w->IsModal()) {
                *next = nullptr; // breaks the self-reference
                return;
            }
            (*shared)[i](*w);
            if (w->IsModal())
                w->CallAfter([next, i] { (*next)(i + 1); });
            else
                *next = nullptr;
        };
        w->CallAfter([next] { (*next)(0); });
    }

    std::deque<Expected> expected;
    wxDialog* liveNow = nullptr;
};

// A click on the button of a window with that identifier.
inline void clickById(wxWindow& window, wxWindowID id)
{
    wxButton* b = wxDynamicCast(window.FindWindow(id), wxButton);
    ASSERT_NE(b, nullptr) << "no button " << id;
    window.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    ASSERT_TRUE(b->IsEnabled()) << "button " << b->GetLabel().utf8_string() << " is disabled";
    clickButton(b);
}

class EndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!database)
            database = std::make_unique<TempDatabase>();
        pressBoxes = ShownBox();
        RecordDialog::resetAnswers();
        RecordDialog::setAnswerSource([this](const RecordDialog::Prompt& p) {
            prompts.push_back(p.code);
            if (answers.empty()) {
                ADD_FAILURE() << "unexpected record prompt " << p.code.utf8_string() << ": "
                              << p.message.utf8_string();
                return RecordDialog::Answer{wxID_CANCEL, false}; // stop the run
            }
            const RecordDialog::Answer a = answers.front();
            answers.pop_front();
            return a;
        });
    }

    void TearDown() override
    {
        script.verify();
        RecordDialog::setAnswerSource({});
        RecordDialog::resetAnswers();
        closeProgram();
    }

    // Closes the main window as the program ends; the session's connection
    // goes before the database is dropped.
    void closeProgram()
    {
        if (frame) {
            frame->Destroy(); // with its wizard
            frame = nullptr;
            wxTheApp->SetTopWindow(nullptr);
        }
        wxTheApp->ProcessIdle();
        releaseDatabaseSession();
    }

    // What the program does at start: the main window, then the wizard,
    // here driven by `pages` (one step per page, each ending with a press).
    void startProgram(std::vector<std::function<void(MainWizard&)>> pages)
    {
        frame = openMainWindow(*wxTheApp);
        script.live<MainWizard>("the setup wizard", std::move(pages));
        frame->startProject(false);
        EXPECT_FALSE(script.pending()) << "the wizard was shown";
        EXPECT_EQ(pressBoxes.count, 0) << "a box while the wizard ran: " << pressBoxes.message.utf8_string();
    }

    // Wizard steps: each checks it is on its page, fills it and presses Next.
    std::function<void(MainWizard&)> onPage(P page, std::function<void(MainWizard&)> fill)
    {
        return [this, page, fill](MainWizard& w) {
            pagesSeen.push_back(w.getPageId(w.GetCurrentPage()));
            EXPECT_EQ(int(pagesSeen.back()), int(page)) << "page " << pagesSeen.size();
            if (pagesSeen.back() != page)
                return; // the last step cancels the wizard
            if (fill)
                fill(w);
            press(w, wxID_FORWARD);
        };
    }
    std::function<void(MainWizard&)> newProjectPage()
    {
        return onPage(P::start, [](MainWizard& w) {
            EXPECT_TRUE(w.createNewRadio->IsEnabled());
            w.createNewRadio->SetValue(true);
        });
    }
    std::function<void(MainWizard&)> databasePage()
    {
        return onPage(P::database, [this](MainWizard& w) {
            const TempDatabase& t = *database;
            w.serverText->ChangeValue(stdToWx(t.server()));
            w.databasePathText->ChangeValue(stdToWx(t.path()));
            w.userText->ChangeValue(stdToWx(t.user()));
            w.passwordText->ChangeValue(stdToWx(t.password()));
        });
    }
    std::function<void(MainWizard&)> inputFilePage(wxRadioButton* MainWizard::*format, const wxString& file)
    {
        return onPage(P::inputFile, [format, file](MainWizard& w) {
            (w.*format)->SetValue(true);
            w.inputFileText->ChangeValue(file);
            w.fileCharsetCombo->ChangeValue("UTF-8");
        });
    }
    // Field defaults with automatic mapping, then Finish on the last page.
    std::vector<std::function<void(MainWizard&)>> fieldDefaultsAndFinish(bool automaticMapping = true)
    {
        return {onPage(P::fieldDefaults,
                       [automaticMapping](MainWizard& w) {
                           w.UpdateWindowUI(wxUPDATE_UI_RECURSE);
                           EXPECT_TRUE(w.linkCheck->IsEnabled());
                           w.linkCheck->SetValue(automaticMapping);
                           w.caseCheck->SetValue(true);
                           w.emptyAsNullCheck->SetValue(true);
                       }),
                onPage(P::final, {})};
    }

    // The options dialog shown for real: `choose` sets its controls, then
    // "&Start".
    void options(std::function<void(ImportOptionsDialog&)> choose)
    {
        script.live<ImportOptionsDialog>("the options dialog", {[choose](ImportOptionsDialog& d) {
                                             choose(d);
                                             clickById(d, wxID_OK);
                                         }});
    }
    static std::function<void(ImportOptionsDialog&)> quick(bool insertNew, bool updateExisting)
    {
        return [=](ImportOptionsDialog& d) {
            d.quickImportRadio->SetValue(true);
            d.insertCheck->SetValue(insertNew);
            d.updateCheck->SetValue(updateExisting);
            d.reportErrorsCheck->SetValue(true);
        };
    }
    static std::function<void(ImportOptionsDialog&)> compare(bool identical, bool different, bool newRecords,
                                                             bool notInInput)
    {
        return [=](ImportOptionsDialog& d) {
            d.compareRadio->SetValue(true);
            d.identicalCheck->SetValue(identical);
            d.differentCheck->SetValue(different);
            d.notFoundCheck->SetValue(newRecords);
            d.missingInInputCheck->SetValue(notInInput);
        };
    }

    // Project > Run data import, from the menu.
    void runImport()
    {
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        ASSERT_TRUE(frame->GetMenuBar()->IsEnabled(idRunImport)) << "Run data import is disabled";
        wxCommandEvent event(wxEVT_MENU, idRunImport);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
        EXPECT_FALSE(script.pending()) << "every window of the run was shown";
    }

    // A command of the menus, as the menu sends it.
    void command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    }

    wxString writeFile(const wxString& name, const std::string& bytes)
    {
        const wxString path = home.home() + "/" + name;
        wxFile f(path, wxFile::write);
        EXPECT_TRUE(f.IsOpened()) << path.utf8_string();
        EXPECT_TRUE(f.Write(bytes.data(), bytes.size()));
        return path;
    }

    // Every row of the select as "a|b|c", rows joined by ";" in the order
    // given; NULL shows as [null]. Read in a transaction of its own, so
    // only committed rows are seen.
    std::string rows(const std::string& table, const std::string& columns, const std::string& order)
    {
        std::string expr;
        for (wxString c : wxSplit(columns, ',')) {
            const std::string col = c.Trim().Trim(false).utf8_string();
            expr += (expr.empty() ? "" : " || '|' || ") + std::string("coalesce(cast(") + col +
                    " as varchar(100)), '[null]')";
        }
        return database->scalar("select coalesce(cast(list(x, ';') as varchar(8000)), '') from (select " + expr +
                                " x from " + table + " order by " + order + ")");
    }

    // The item of an input node by its path of names below the root.
    wxTreeItemId item(const wxString& path)
    {
        return treeItemAt(*frame->inputTree, path);
    }
    NodeData* node(const wxString& path)
    {
        const wxTreeItemId at = item(path);
        return at.IsOk() ? dynamic_cast<NodeData*>(frame->inputTree->GetItemData(at)) : nullptr;
    }
    // "TABLE.COLUMN[*]" of a node's mapping, * for a key; "" unmapped.
    std::string mappingOf(const wxString& path)
    {
        NodeData* n = node(path);
        if (!n)
            return "?";
        return (n->dbName + (n->primaryKey ? "*" : "")).utf8_string();
    }

    TempHome home;
    std::unique_ptr<TempDatabase> database;
    ModalScript script;
    MainFrame* frame = nullptr;
    std::vector<P> pagesSeen;
    std::vector<wxString> prompts;
    std::deque<RecordDialog::Answer> answers;
};
