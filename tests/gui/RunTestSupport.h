#pragma once
// Runs from the main window as a user starts them: a real input file loaded
// through the window's loaders, nodes mapped, the database tree read from a
// real database, the options dialog, record prompts and message boxes
// answered by the test.
#include "core/DatabaseSession.h"
#include "core/NodeData.h"
#include "core/TempHome.h"
#include "engine/Progress.h"
#include "engine/RecordDialog.h"
#include "engine/RecordValues.h"
#include "gui/GuiTestHelpers.h"
#include "gui/ImportOptionsDialog.h"
#include "gui/MainFrame.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/testing.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

inline wxString runData(const char* name)
{
    return wxString(QV_TEST_DATA_DIR) + "/run/" + name;
}

// The input-tree child of parent whose node bears `name`.
inline wxTreeItemId childNamed(wxTreeCtrl* tree, const wxTreeItemId& parent, const wxString& name)
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree->GetFirstChild(parent, cookie); c.IsOk(); c = tree->GetNextChild(parent, cookie))
        if (auto* n = dynamic_cast<NodeData*>(tree->GetItemData(c)); n && n->name == name)
            return c;
    return wxTreeItemId();
}

// A child process's main window set up for a comma-delimited UTF-8 file with
// a heading line, the embedded database named by the environment variable
// attached as the session's current one and its tree read.
inline void prepareChildFrame(MainFrame* frame, const char* databaseVariable)
{
    const char* values[][2] = {
        {"empty_as_null", "1"}, {"trim", "0"}, {"date", "%Y-%m-%d"}, {"time", "%H:%M:%S"},
        {"tstmp", "%Y-%m-%d %H:%M:%S"}, {"decsep", "."}, {"file_charset", "UTF-8"}, {"formatXML", "0"},
        {"formatCSV", "1"}, {"formatFlatFile", "0"}, {"firstlinecolnames", "1"}, {"flat_colnames_first_line", "0"},
        {"qualnone", "1"}, {"qualdbl", "0"}, {"record_separator", "LF"}, {"delimtab", "0"}, {"delimcomma", "1"},
        {"fixed_record_lenght", "0"}, {"flat_rec_len", "0"}, {"first_record_offset", "0"}};
    for (const auto& v : values)
        frame->settings.set(v[0], v[1]);
    DatabaseSession& session = getDatabaseSession();
    ASSERT_TRUE(session.connect("", wxString::FromUTF8(std::getenv(databaseVariable)), "SYSDBA", "", "UTF8"));
    session.acceptCandidate();
    frame->loadDatabaseTree();
}

// What one record prompt showed.
struct PromptSeen
{
    wxString code;
    wxString message;
};

// Answers the options dialog: sets its controls as a user would, then
// presses "&Start" (or "&Cancel").
class ExpectOptions : public wxExpectModalBase<ImportOptionsDialog, ExpectOptions>
{
public:
    explicit ExpectOptions(std::function<void(ImportOptionsDialog*)> choose = {}, int button = wxID_OK,
                           int* shown = nullptr)
        : choose(std::move(choose)), button(button), shown(shown)
    {
    }

protected:
    int OnInvoked(ImportOptionsDialog* dlg) const override
    {
        if (shown)
            ++*shown;
        if (choose)
            choose(dlg);
        return button;
    }

private:
    std::function<void(ImportOptionsDialog*)> choose;
    int button;
    int* shown;
};

inline std::function<void(ImportOptionsDialog*)> quickImport(bool insertNew, bool updateExisting,
                                                             bool reportErrors)
{
    return [=](ImportOptionsDialog* d) {
        d->quickImportRadio->SetValue(true);
        d->insertCheck->SetValue(insertNew);
        d->updateCheck->SetValue(updateExisting);
        d->reportErrorsCheck->SetValue(reportErrors);
    };
}

inline std::function<void(ImportOptionsDialog*)> compareRun(bool identical, bool different, bool newRecords,
                                                            bool notInInput)
{
    return [=](ImportOptionsDialog* d) {
        d->compareRadio->SetValue(true);
        d->identicalCheck->SetValue(identical);
        d->differentCheck->SetValue(different);
        d->notFoundCheck->SetValue(newRecords);
        d->missingInInputCheck->SetValue(notInInput);
    };
}

// Answers one toolkit message box with `answer` and records it.
class AnswerBox : public wxExpectModalBase<wxMessageDialog, AnswerBox>
{
public:
    AnswerBox(int answer, ShownBox* out) : answer(answer), out(out) {}

protected:
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        ++out->count;
        out->message = dlg->GetMessage();
        out->caption = dlg->GetCaption();
        out->style = dlg->GetMessageDialogStyle();
        return answer;
    }

private:
    int answer;
    ShownBox* out;
};

class RunImportFixture : public ::testing::Test
{
protected:
    // Settings of a delimited file with a heading line, as the wizard
    // leaves them.
    void SetUp() override
    {
        if (!database)
            database = std::make_unique<TempDatabase>();
        frame = new MainFrame();
        wxTheApp->SetTopWindow(frame);
        const char* values[][2] = {
            {"empty_as_null", "1"}, {"trim", "0"}, {"date", "%Y-%m-%d"}, {"time", "%H:%M:%S"},
            {"tstmp", "%Y-%m-%d %H:%M:%S"}, {"decsep", "."}, {"file_charset", "UTF-8"},
            {"formatXML", "0"}, {"formatCSV", "1"}, {"formatFlatFile", "0"},
            {"firstlinecolnames", "1"}, {"flat_colnames_first_line", "0"}, {"qualnone", "0"},
            {"qualdbl", "1"}, {"record_separator", "LF"}, {"delimtab", "0"}, {"delimcomma", "1"},
            {"fixed_record_lenght", "0"}, {"flat_rec_len", "0"}, {"first_record_offset", "0"},
        };
        for (const auto& v : values)
            frame->settings.set(v[0], v[1]);
        DatabaseSession& s = getDatabaseSession();
        const TempDatabase& t = *database;
        ASSERT_TRUE(s.connect(stdToWx(t.server()), stdToWx(t.path()), stdToWx(t.user()),
                              stdToWx(t.password()), "UTF8"));
        s.acceptCandidate();
        RecordDialog::resetAnswers();
        RecordDialog::setAnswerSource([this](const RecordDialog::Prompt& p) {
            prompts.push_back({p.code, p.message});
            if (onPrompt)
                onPrompt(p);
            if (answers.empty())
                return RecordDialog::Answer{wxID_OK, true};
            const RecordDialog::Answer a = answers.front();
            answers.pop_front();
            return a;
        });
    }

    void TearDown() override
    {
        RecordDialog::setAnswerSource({});
        RecordDialog::resetAnswers();
        frame->Destroy();
        wxTheApp->SetTopWindow(nullptr);
        // The session's connection goes before the database is dropped.
        releaseDatabaseSession();
    }

    // Creates tables on the fixture's own connection and shows them in the
    // database tree.
    void createTables(const std::string& script)
    {
        database->exec(script);
        frame->loadDatabaseTree();
    }

    // The loaders expect a cleared tree, as a new project leaves it.
    bool loadCsv(const wxString& file)
    {
        frame->inputTree->DeleteAllItems();
        frame->settings.set("input_file", file);
        return frame->loadCsvFile(file);
    }
    bool loadFixedWidth(const wxString& file)
    {
        frame->inputTree->DeleteAllItems();
        frame->settings.set("formatCSV", "0");
        frame->settings.set("formatFlatFile", "1");
        frame->settings.set("input_file", file);
        return frame->loadFixedWidthFile(file);
    }
    bool loadXml(const wxString& file)
    {
        frame->inputTree->DeleteAllItems();
        frame->settings.set("formatCSV", "0");
        frame->settings.set("formatXML", "1");
        frame->settings.set("input_file", file);
        return frame->loadXmlFile(file);
    }

    // The item at a path of node names below the root ("order/line/no").
    wxTreeItemId item(const wxString& path) { return treeItemAt(*frame->inputTree, path); }
    NodeData* nodeAt(const wxTreeItemId& id)
    {
        return dynamic_cast<NodeData*>(frame->inputTree->GetItemData(id));
    }
    NodeData* node(const wxString& path) { return nodeAt(item(path)); }

    // Maps as the mapping commands do.
    NodeData* map(const wxString& path, const wxString& dbName, bool key = false)
    {
        const wxTreeItemId at = item(path);
        if (!at.IsOk())
            return nullptr;
        frame->setMapping(at, nullptr, dbName, key);
        return nodeAt(at);
    }

    // "&Run data import..." as the menu sends it.
    void runCommand()
    {
        wxCommandEvent event(wxEVT_MENU, idRunImport);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    }

    // The first column of the first row, read on a connection of its own,
    // so only committed rows are seen.
    std::string committed(const std::string& sql) { return database->scalar(sql); }

    // Transactions left active by other connections than the fixture's.
    int othersOpenTransactions()
    {
        return std::stoi(database->scalar("select count(*) from mon$transactions "
                                          "where mon$attachment_id <> current_connection and mon$state = 1"));
    }

    // Connects the session again, as a user does after the database changed
    // in ways a connection learns only when it attaches (its triggers).
    void reconnect()
    {
        DatabaseSession& s = getDatabaseSession();
        const TempDatabase& t = *database;
        ASSERT_TRUE(s.connect(stdToWx(t.server()), stdToWx(t.path()), stdToWx(t.user()),
                              stdToWx(t.password()), "UTF8"));
        s.acceptCandidate();
    }

    bool runTransactionOpen()
    {
        IBPP::Transaction tr = getDatabaseSession().getTransaction();
        return tr && tr->Started();
    }

    TempHome home;
    std::unique_ptr<TempDatabase> database;
    MainFrame* frame = nullptr;
    std::vector<PromptSeen> prompts;
    std::deque<RecordDialog::Answer> answers;
    std::function<void(const RecordDialog::Prompt&)> onPrompt;
};
