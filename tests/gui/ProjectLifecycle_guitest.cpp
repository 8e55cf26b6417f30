// Starting, applying and saving projects for real: the wizard answered in
// place, an embedded database, small input files in a temporary home.
#include "gui/MainFrame.h"

#include "GuiTestHelpers.h"
#include "core/NodeData.h"
#include "core/TempHome.h"
#include "wizard/FileTextControl.h"
#include "wizard/MainWizard.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/file.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/radiobut.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Answers the wizard: `answer` fills its controls and runs its checks as
// Next would, and returns the button that ends it.
class AnswerWizard : public wxExpectModalBase<MainWizard, AnswerWizard>
{
public:
    // Moves the callback in; it runs once for each time the wizard is shown under this
    // expectation.
    explicit AnswerWizard(std::function<int(MainWizard&)> answer) : answer(std::move(answer)) {}

protected:
    // The wizard is never really shown: the callback gets it in place, and what it returns is
    // taken as the wizard's modal result, so wxID_OK finishes it and wxID_CANCEL cancels it.
    int OnInvoked(MainWizard* w) const override { return answer(*w); }

private:
    std::function<int(MainWizard&)> answer;
};

// Every message box, in order, answered with OK.
class AllBoxes : public wxExpectModalBase<wxMessageDialog, AllBoxes>
{
public:
    // Optional, so an expectation that no box ever uses is no failure; this is what lets a call
    // list several of these whether or not any box comes up.
    explicit AllBoxes(std::vector<ShownBox>* out) : out(out) { m_isOptional = true; }

protected:
    // Each box adds one entry with count 1, so the vector keeps the boxes in the order they were
    // shown.
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        ShownBox b;
        b.count = 1;
        b.message = dlg->GetMessage();
        b.caption = dlg->GetCaption();
        b.style = dlg->GetMessageDialogStyle();
        out->push_back(b);
        return wxID_OK;
    }

private:
    // Not owned: it points at a vector that must outlive every dialog this expectation answers.
    std::vector<ShownBox>* out;
};

// Each test gets its own temporary home, a database holding a CUSTOMERS table, a
// semicolon-separated input file and a new main window with no project.
class ProjectLifecycleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The three columns share their names with the input's heading, so a new project can map
        // them without help.
        t.exec("create table CUSTOMERS (ID integer not null primary key, NAME varchar(20), CITY varchar(20))");
        input = home.home() + "/customers.csv";
        // Heading line, semicolons and two rows, matching the choices newProject makes on the
        // wizard.
        writeInput("ID;NAME;CITY\n1;Ann;Rome\n2;Bob;Oslo\n");
        frame = new MainFrame();
    }
    void TearDown() override
    {
        // Destroy only queues a top-level window for deletion; the idle pass that follows deletes
        // it, so the database session is released only after the window is gone.
        frame->Destroy(); // with its wizard
        wxTheApp->ProcessIdle();
        releaseDatabaseSession();
    }
    // Truncates and rewrites the file named by `input` as it is now, so a test that wants another
    // file changes `input` first.
    void writeInput(const std::string& text)
    {
        wxFile f(input, wxFile::write);
        f.Write(text.data(), text.size());
    }
    // The database page and the input file as a user fills them.
    bool fillAndTest(MainWizard& w)
    {
        // ChangeValue sets each field without sending a text event, as a filled-in page would be
        // before Next.
        w.serverText->ChangeValue(stdToWx(t.server()));
        w.databasePathText->ChangeValue(stdToWx(t.path()));
        w.userText->ChangeValue(stdToWx(t.user()));
        w.passwordText->ChangeValue(stdToWx(t.password()));
        // The result is the wizard's own connection test, so a false return means the wizard could
        // not reach the test database.
        return w.testConnection();
    }
    // Chooses a new project, passes the start page and the database page, then picks CSV with
    // semicolons and a heading line for `input`. A failed check is recorded, but wxID_OK is still
    // returned so the wizard finishes.
    int newProject(MainWizard& w)
    {
        w.createNewRadio->SetValue(true);
        EXPECT_TRUE(w.leaveStartPage());
        EXPECT_TRUE(fillAndTest(w));
        w.formatCsvRadio->SetValue(true);
        w.delimSemicolonRadio->SetValue(true);
        w.firstLineColNamesCheck->SetValue(true);
        w.inputFileText->ChangeValue(input);
        return wxID_OK;
    }
    // Clears the boxes of the previous start first. The wizard expectation comes first, and the
    // four optional box expectations answer up to four message boxes raised while the project is
    // applied; a fifth box would have no expectation left.
    void start(const std::function<int(MainWizard&)>& answer)
    {
        boxes.clear();
        // Each expectation answers one box.
        wxTEST_DIALOG(frame->startProject(false), AnswerWizard(answer), AllBoxes(&boxes), AllBoxes(&boxes),
                      AllBoxes(&boxes), AllBoxes(&boxes));
    }
    // Depth-first search from `from`, which defaults to the root. It returns the first item below
    // it whose NodeData carries `name`, and nullptr when none does. The start item itself is never
    // compared, only what lies under it.
    NodeData* node(const wxString& name, wxTreeItemId from = wxTreeItemId())
    {
        wxTreeCtrl* tree = frame->inputTree;
        if (!from.IsOk())
            from = tree->GetRootItem();
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = tree->GetFirstChild(from, cookie); c.IsOk(); c = tree->GetNextChild(from, cookie)) {
            // Items without NodeData are not matched, but the search still descends into them.
            NodeData* d = dynamic_cast<NodeData*>(tree->GetItemData(c));
            if (d && d->name == name)
                return d;
            // A child's subtree is searched before its next sibling, so a match at depth wins over
            // a later sibling of the same name.
            if (NodeData* below = node(name, c))
                return below;
        }
        return nullptr;
    }

    // Members are built in declaration order, so the temporary home exists before the database,
    // and the database is destroyed before the home.
    TempHome home;
    TempDatabase t;
    wxString input;
    MainFrame* frame = nullptr;
    // Filled by the AllBoxes expectations; start clears it, and most tests then read only what
    // their last call showed.
    std::vector<ShownBox> boxes;
};

TEST_F(ProjectLifecycleTest, ACancelledWizardLetsTheTestedDatabaseGo)
{
    // Counts the non-system connections to the database, so it shows whether the wizard's test
    // still holds one open.
    const std::string attachments = "select count(*) from mon$attachments where mon$system_flag = 0";
    const std::string before = t.scalar(attachments);
    start([&](MainWizard& w) {
        EXPECT_TRUE(fillAndTest(w));
        // Inside the wizard, after the connection test, the count must differ from before;
        // otherwise the check after cancelling proves nothing.
        EXPECT_NE(t.scalar(attachments), before) << "the test attaches";
        return wxID_CANCEL;
    });
    // After the cancelled wizard returns, the count must match the starting value again.
    EXPECT_EQ(t.scalar(attachments), before) << "the embedded engine would keep the file locked";
}

TEST_F(ProjectLifecycleTest, CancelledAtStartUpLeavesAnEmptyWindowAndNoCopy)
{
    // A cancelled wizard at start-up leaves a window with no project. It keeps the wizard object,
    // writes no last-project copy, shows the bare title, has empty trees and settings, and raises
    // no box.
    start([](MainWizard&) { return wxID_CANCEL; });
    EXPECT_NE(frame->wizard, nullptr);
    EXPECT_FALSE(wxFileExists(ProjectSettings::getLastProjectPath())) << "nothing to keep at start-up";
    EXPECT_EQ(frame->GetTitle(), "Quorvane");
    EXPECT_FALSE(frame->inputTree->GetRootItem().IsOk());
    EXPECT_FALSE(frame->databaseTree->GetRootItem().IsOk());
    EXPECT_TRUE(frame->settings.begin() == frame->settings.end());
    EXPECT_TRUE(boxes.empty());
}

// A wizard run to the end must load the input, map it onto the database, select the one table,
// show the file in the status bar, write the last-project copy and enable Save.
TEST_F(ProjectLifecycleTest, NewProjectIsAppliedAndSaved)
{
    start([this](MainWizard& w) { return newProject(w); });
    // The streamed message is evaluated only when the assertion fails, so boxes[0] is read only
    // when the vector is not empty.
    ASSERT_TRUE(boxes.empty()) << boxes[0].message;
    EXPECT_EQ(frame->GetTitle(), "Quorvane");
    EXPECT_TRUE(frame->findDatabaseTableItem("CUSTOMERS", true).IsOk()) << "the tested connection is current";
    NodeData* table = node("customers");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->dbName, "CUSTOMERS") << "mapped automatically (case-insensitive)";
    ASSERT_NE(node("CITY"), nullptr);
    EXPECT_EQ(node("CITY")->dbName, "CITY");
    const wxTreeItemId selected = frame->inputTree->GetSelection();
    ASSERT_TRUE(selected.IsOk());
    EXPECT_EQ(frame->inputTree->GetItemData(selected), table) << "the single table is selected";
    EXPECT_TRUE(frame->inputTree->IsExpanded(selected)) << "and expanded";
    EXPECT_EQ(frame->statusBar->GetStatusText(0), input);
    EXPECT_TRUE(wxFileExists(ProjectSettings::getLastProjectPath()));
    EXPECT_FALSE(frame->anyMappingCacheValid) << "cleared at the end of applying";
    EXPECT_TRUE(frame->isCommandEnabled(idSaveProject));

    // A save that fails is reported and the project stays modified.
    wxFile(home.home() + "/a-file", wxFile::write).Write("x");
    frame->setProjectPath(home.home() + "/a-file/p.dip"); // its folder cannot exist
    wxCommandEvent ev;
    // The failing save must raise exactly one box, answered here with OK.
    wxTEST_DIALOG(frame->OnSaveProject(ev), AllBoxes(&boxes));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].message.StartsWith("Cannot save project file."));
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_TRUE(frame->settings.isModified());
    EXPECT_TRUE(frame->isCommandEnabled(idSaveProject));

    // A writable path next to the first: setting it renames the window at once, before anything is
    // saved.
    const wxString saved = home.home() + "/p.dip";
    frame->setProjectPath(saved);
    EXPECT_EQ(frame->GetTitle(), "p.dip - Quorvane");
    // This save succeeds, so the file exists, the project is unmodified and Save turns off again.
    frame->OnSaveProject(ev);
    EXPECT_TRUE(wxFileExists(saved));
    EXPECT_FALSE(frame->settings.isModified());
    EXPECT_FALSE(frame->isCommandEnabled(idSaveProject));
}

// A saved project is loaded after both the input and the table have lost a column. Two boxes must
// come, in this order: the missing input node, then the mapped column the database no longer has.
TEST_F(ProjectLifecycleTest, LoadedProjectReportsLostInputThenLostColumns)
{
    start([this](MainWizard& w) { return newProject(w); });
    const wxString project = home.home() + "/p.dip";
    // Saved under its own name so that the load below reads this file.
    ASSERT_TRUE(frame->saveProjectTo(project));

    // The file is rewritten in place, so `input` still names it and the saved project still points
    // to it.
    writeInput("ID;NAME\n1;Ann\n");  // CITY is gone from the input
    t.exec("alter table CUSTOMERS drop NAME"); // NAME from the database
    start([&](MainWizard& w) {
        w.loadRadio->SetValue(true);
        w.projectFileText->ChangeValue(project);
        EXPECT_TRUE(w.leaveStartPage());
        EXPECT_FALSE(w.linkCheck->GetValue()) << "a loaded project keeps its own mappings";
        EXPECT_TRUE(fillAndTest(w));
        return wxID_OK;
    });
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Input structure changed");
    // This box's lines end in "\r\n", while the next box's text is checked with "\n"; both are
    // asserted exactly as written.
    EXPECT_EQ(boxes[0].message, "The following nodes have not been found in input:\r\n\r\nCITY\r\n");
    EXPECT_EQ(boxes[1].caption, "Mismatched columns");
    EXPECT_TRUE(boxes[1].message.StartsWith(
        "The following table columns were matched to the input, but have been removed from the database:\n\n"));
    EXPECT_TRUE(boxes[1].message.Contains("NAME"));
    EXPECT_EQ(frame->GetTitle(), "p.dip - Quorvane");
    EXPECT_EQ(frame->projectPath, project);
    ASSERT_NE(node("NAME"), nullptr);
    // NAME is still in the input but not in the table, so it stays in the tree with its mapping
    // emptied, while ID keeps its mapping.
    EXPECT_TRUE(node("NAME")->dbName.empty()) << "the vanished column's mapping is cleared";
    EXPECT_EQ(node("ID")->dbName, "ID") << "the others are restored";
}

// The previous run's copy is reused. Its mappings come back, but the window must not take the copy
// as the project's own file.
TEST_F(ProjectLifecycleTest, ReuseRestoresMappingsWithoutNamingTheCopy)
{
    start([this](MainWizard& w) { return newProject(w); });
    // Unmapped by hand, so only a restore can bring NAME's mapping back.
    ASSERT_NE(node("ID"), nullptr);
    // Writes the current settings and input tree to the last-project copy, the copy that the next
    // wizard offers to reuse.
    frame->settings.save(ProjectSettings::getLastProjectPath(), frame->inputTree);
    start([&](MainWizard& w) {
        // The reuse choice must already be selected when the wizard opens, because the copy
        // exists.
        EXPECT_TRUE(w.reuseRadio->GetValue()) << "preselected with a copy present";
        EXPECT_TRUE(w.leaveStartPage());
        EXPECT_FALSE(w.linkCheck->GetValue());
        EXPECT_TRUE(fillAndTest(w));
        return wxID_OK;
    });
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(frame->GetTitle(), "Quorvane");
    // No project file name: the title stays bare and Save would have to ask for a file.
    EXPECT_TRUE(frame->projectPath.empty());
    ASSERT_NE(node("NAME"), nullptr);
    EXPECT_EQ(node("NAME")->dbName, "NAME");
}

// A sample window left open holds the data of the project it was opened
// in: a switch to another project closes it, a cancelled switch keeps it.
TEST_F(ProjectLifecycleTest, ASampleWindowGoesWithTheProjectItShows)
{
    start([this](MainWizard& w) { return newProject(w); });
    ASSERT_NE(node("customers"), nullptr);
    // The children before the sample window opens, so the new dialog can be found as the one child
    // that was not there.
    const wxWindowList before = frame->GetChildren();
    wxCommandEvent ev;
    frame->OnShowDataSample(ev); // the selected table
    // A weak reference: it turns null when the window is destroyed, so the checks below can tell
    // whether it was closed.
    wxWindowRef window;
    for (wxWindow* w : frame->GetChildren())
        if (dynamic_cast<wxDialog*>(w) && !before.Find(w))
            window = w;
    ASSERT_TRUE(window);
    EXPECT_EQ(window->GetLabel(), "Data sample from: customers");

    start([](MainWizard&) { return wxID_CANCEL; });
    // Lets any queued deletion run before the weak reference is checked.
    wxTheApp->ProcessIdle();
    ASSERT_TRUE(window) << "a cancelled switch keeps the project, and its window";
    EXPECT_TRUE(window->IsShown());

    input = home.home() + "/suppliers.csv";
    writeInput("ID;NAME\n7;Acme\n");
    // A second CSV file; finishing the wizard for it replaces the customers project in the tree.
    start([this](MainWizard& w) { return newProject(w); });
    ASSERT_NE(node("suppliers"), nullptr);
    EXPECT_EQ(node("customers"), nullptr);
    // The window belonged to the replaced project, so after idle processing the reference must be
    // null.
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(window) << "the window showing the previous project's data stays open";
}

// A project file holding a setting this program does not know (a later
// version's): loading it unchanged changes nothing, saving keeps the
// setting, and the next project does not inherit it.
TEST_F(ProjectLifecycleTest, AnUnknownSettingIsKeptAndIsNoChange)
{
    // The saved project is edited on disk to hold an element this program does not know. It must
    // survive loading and saving, and it must not leak into a new project.
    start([this](MainWizard& w) { return newProject(w); });
    const wxString project = home.home() + "/p.dip";
    ASSERT_TRUE(frame->saveProjectTo(project));
    {
        wxString text;
        wxFile in(project);
        ASSERT_TRUE(in.ReadAll(&text, wxConvUTF8));
        in.Close();
        // With replace-all off, only the first "<wizard>" gains the new child, and the count of 1
        // shows the tag was there.
        ASSERT_EQ(text.Replace("<wizard>", "<wizard>\n  <future_option>7 days</future_option>", false), 1u);
        wxFile out(project, wxFile::write);
        ASSERT_TRUE(out.Write(text, wxConvUTF8));
    }
    // The same load is run three times below, each through a fresh start.
    auto loadIt = [&](MainWizard& w) {
        w.loadRadio->SetValue(true);
        w.projectFileText->ChangeValue(project);
        EXPECT_TRUE(w.leaveStartPage());
        EXPECT_TRUE(fillAndTest(w));
        return wxID_OK;
    };
    start(loadIt);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(frame->projectPath, project);
    // An unknown setting read from the file is no edit, so Save stays disabled.
    EXPECT_FALSE(frame->settings.isModified()) << "the file was loaded unchanged";
    EXPECT_FALSE(frame->isCommandEnabled(idSaveProject));

    ASSERT_TRUE(frame->saveProjectTo(project));
    // A separate settings object reads the file back, so the check does not depend on the window's
    // copy.
    ProjectSettings saved;
    ASSERT_TRUE(saved.load(project));
    wxString value;
    EXPECT_TRUE(saved.lookup("future_option", value)) << "saving dropped the setting";
    EXPECT_EQ(value, "7 days");

    // Loaded again after the save: still no change.
    start(loadIt);
    EXPECT_FALSE(frame->settings.isModified());

    // A new project starts without it.
    start([this](MainWizard& w) { return newProject(w); });
    EXPECT_FALSE(frame->settings.lookup("future_option", value)) << "inherited from the project before";
}

// What the window was called while a box was up.
struct NamedWhileShown
{
    wxString title;
    wxString projectPath;
    ShownBox box;
};

// Answers one message box with OK, noting the window's title and project
// file at that moment.
class NoteTheName : public wxExpectModalBase<wxMessageDialog, NoteTheName>
{
public:
    // Both pointers are borrowed; the frame is read only while the box is being answered.
    NoteTheName(MainFrame* frame, NamedWhileShown* out) : frame(frame), out(out) {}

protected:
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        // Read during saveProjectAs, before it returns, so a name set and then taken back would be
        // caught here.
        out->title = frame->GetTitle();
        out->projectPath = frame->projectPath;
        // Counts the boxes answered, so the test can require exactly one.
        ++out->box.count;
        out->box.message = dlg->GetMessage();
        return wxID_OK;
    }

private:
    MainFrame* frame;
    NamedWhileShown* out;
};

// A refused "Save as" names nothing after the refused file: not while its
// box is up, not after it, and "Save project" then goes to the project's
// own file (or asks for one), never to the refused one.
TEST_F(ProjectLifecycleTest, ARefusedSaveAsKeepsTheTitleAndTheProjectFile)
{
    // The explicit length of 25 keeps the NUL byte and everything after it; built from the literal
    // alone, the string would stop at "ID;NA".
    const std::string nulHeading("ID;NA\0ME;CITY\n1;Ann;Rome\n", 25);
    struct Row
    {
        const char* why;
        std::string inputText;
        bool savedBefore; // saved as first.dip before the refused Save as
        const char* refused; // below the home folder
        const char* reason; // the start of the refusal's text, after "Cannot save project file.\n\n"
    };
    // Two ways to refuse Save as: a node name the project file cannot hold, and a target folder
    // that is really a file.
    const Row rows[] = {
        {"a heading holding NUL: the project file cannot store the node", nulHeading, false, "nul.dip",
         "The input node \"NA\xE2\x88\x85ME\" (name) holds a character"},
        {"the folder chosen is a file: the write fails, and the saved project keeps its name",
         "ID;NAME;CITY\n1;Ann;Rome\n", true, "a-file/p.dip", "Cannot write "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        writeInput(r.inputText);
        // Each row starts its own new project with that row's input, replacing the one before.
        start([this](MainWizard& w) { return newProject(w); });
        ASSERT_TRUE(frame->inputLoaded());
        wxString title = "Quorvane";
        wxString own;
        // Only the second row has a file of its own. Marking the project modified after that save
        // leaves unsaved work, so the later Save has something to write.
        if (r.savedBefore) {
            own = home.home() + "/first.dip";
            ASSERT_TRUE(frame->saveProjectAs(own));
            title = "first.dip - Quorvane";
            frame->settings.markModified();
        }
        ASSERT_EQ(frame->GetTitle(), title);
        // Created on every row. Only the second row's target uses it as a folder; the first row's
        // refusal comes from its input instead.
        wxFile(home.home() + "/a-file", wxFile::write).Write("x");
        const wxString refused = home.home() + "/" + r.refused;

        NamedWhileShown shown;
        // Starts true, so the check below passes only if saveProjectAs really returns false.
        bool saved = true;
        wxTEST_DIALOG(saved = frame->saveProjectAs(refused), NoteTheName(frame, &shown));
        EXPECT_FALSE(saved);
        ASSERT_EQ(shown.box.count, 1);
        // The refusal's fixed heading followed by the row's reason, which is given in UTF-8 and
        // converted before the comparison.
        EXPECT_TRUE(shown.box.message.StartsWith(wxString("Cannot save project file.\n\n") + wxString::FromUTF8(r.reason)))
            << shown.box.message;
        EXPECT_EQ(shown.title, title) << "while the refusal's box is up";
        EXPECT_EQ(shown.projectPath, own) << "while the refusal's box is up";
        EXPECT_EQ(frame->GetTitle(), title);
        EXPECT_EQ(frame->projectPath, own);
        // The refused file must not exist even in part.
        EXPECT_FALSE(wxFileExists(refused));
        EXPECT_TRUE(frame->settings.isModified()) << "nothing was saved";

        // The refusal's cause gone, "Save project" writes where the project
        // is, or asks for a name (cancelled here): never the refused file.
        ASSERT_TRUE(wxRemoveFile(home.home() + "/a-file"));
        // The plain file becomes a real folder, so the refused path could now be written; the
        // checks below then show that Save still does not use it.
        ASSERT_TRUE(wxMkdir(home.home() + "/a-file"));
        wxCommandEvent ev;
        // With no file of its own the project has no name to save under, so Save asks with a file
        // dialog, cancelled here.
        if (own.empty()) {
            wxTEST_DIALOG(frame->OnSaveProject(ev), wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
        } else {
            frame->OnSaveProject(ev);
        }
        EXPECT_FALSE(wxFileExists(refused));
        EXPECT_EQ(frame->GetTitle(), title);
        if (!own.empty()) {
            EXPECT_FALSE(frame->settings.isModified()) << "saved to its own file";
        }
        // Removing the folder lets the next row create "a-file" again as a plain file; the removal
        // fails if anything was written inside it.
        ASSERT_TRUE(wxRmdir(home.home() + "/a-file"));
    }
}

// The process's current folder for a while, put back when it goes.
struct CurrentFolder
{
    explicit CurrentFolder(const wxString& folder) { EXPECT_TRUE(wxSetWorkingDirectory(folder)) << folder; }
    ~CurrentFolder() { wxSetWorkingDirectory(previous); }
    // The member initialiser runs before the constructor body, so this captures the folder as it
    // was before the change.
    const wxString previous = wxGetCwd();
};

// The README's road: the input file's name typed relative to the folder the
// program runs in. The project saved then finds its input when it is loaded
// with the program running elsewhere; one that stores a relative name still
// means the current folder.
TEST_F(ProjectLifecycleTest, ATypedRelativeInputNameIsFoundFromAnyFolder)
{
    ASSERT_TRUE(wxMkdir(home.home() + "/elsewhere"));
    const wxString project = home.home() + "/typed.dip";
    wxString typedIn;
    {
        CurrentFolder here(home.home());
        // The working folder as the system reports it, against which the stored absolute path is
        // checked.
        typedIn = wxGetCwd();
        start([&](MainWizard& w) {
            newProject(w);
            // SetValue, unlike ChangeValue, sends the text event that typing would send.
            w.inputFileText->SetValue("customers.csv"); // with the text event each keystroke sends
            EXPECT_TRUE(w.loadInputSample(true, 0, 0)) << "Next on the input-file page";
            return wxID_OK;
        });
        ASSERT_TRUE(boxes.empty()) << boxes[0].message;
        ASSERT_TRUE(frame->saveProjectAs(project));
    }
    // Checked after the folder has been restored, so the status bar must show the absolute name,
    // not the relative one typed.
    EXPECT_EQ(frame->statusBar->GetStatusText(0), typedIn + "/customers.csv");
    ProjectSettings saved;
    ASSERT_TRUE(saved.load(project));
    EXPECT_EQ(saved.getString("input_file"), typedIn + "/customers.csv") << "kept as the absolute path";

    // Stays in effect to the end of the test, except inside the inner block that switches to home
    // again.
    CurrentFolder elsewhere(home.home() + "/elsewhere");
    // Each call clears the boxes through start, so the vector afterwards holds this load's boxes,
    // including any raised through the log.
    const auto load = [&](const wxString& path) {
        start([&](MainWizard& w) {
            w.loadRadio->SetValue(true);
            w.projectFileText->ChangeValue(path);
            EXPECT_TRUE(w.leaveStartPage());
            EXPECT_TRUE(fillAndTest(w));
            w.loadInputSample(true, 0, 0); // Next on the input-file page
            return wxID_OK;
        });
        // A file the main window cannot open is reported through the
        // toolkit's log: its box is answered here, not left to idle time.
        wxTEST_DIALOG(wxLog::FlushActive(), AllBoxes(&boxes));
    };
    load(project);
    EXPECT_TRUE(boxes.empty()) << boxes[0].message;
    ASSERT_TRUE(frame->inputLoaded()) << "the input is found from another folder";
    ASSERT_NE(node("NAME"), nullptr);
    EXPECT_EQ(node("NAME")->dbName, "NAME") << "with its mappings";
    EXPECT_EQ(frame->statusBar->GetStatusText(0), typedIn + "/customers.csv");
    EXPECT_FALSE(frame->settings.isModified()) << "loaded unchanged";

    // A project file that stores a relative name (an earlier one's).
    const wxString old = home.home() + "/relative.dip";
    // Reuses the settings read from the saved project and points the input at a bare file name
    // before writing the older-style file.
    saved.set("input_file", "customers.csv");
    ASSERT_TRUE(saved.save(old));
    {
        CurrentFolder here(home.home());
        load(old);
        EXPECT_TRUE(boxes.empty()) << boxes[0].message;
        EXPECT_TRUE(frame->inputLoaded()) << "found in the current folder, as before";
        EXPECT_FALSE(frame->settings.isModified()) << "its name is no change of the project";
        // A relative name is shown as stored, not expanded to the working folder.
        EXPECT_EQ(frame->statusBar->GetStatusText(0), "customers.csv");
    }
    // From elsewhere it is not found; the wizard's box names what it tried.
    load(old);
    ASSERT_FALSE(boxes.empty());
    // The expected message is built from the working folder in effect at this point, the
    // "elsewhere" folder.
    EXPECT_EQ(boxes[0].message, "Cannot open input file!\n" + wxGetCwd() + "/customers.csv");
    EXPECT_FALSE(frame->inputLoaded());
}

// With an empty database tree, restoring must leave every mapping in place and raise no box,
// rather than take each mapped column as removed from the database.
TEST_F(ProjectLifecycleTest, ADatabaseTreeThatFailedToLoadNeverClearsMappings)
{
    start([this](MainWizard& w) { return newProject(w); });
    const wxString project = home.home() + "/p.dip";
    ASSERT_TRUE(frame->saveProjectTo(project));
    // An empty database tree, as the window has after its metadata failed to load.
    frame->databaseTree->DeleteAllItems(); // as after a reported metadata failure
    wxTEST_DIALOG(frame->restoreProjectMappings(project), AllBoxes(&boxes));
    EXPECT_TRUE(boxes.empty()) << "no \"Mismatched columns\" box";
    EXPECT_EQ(node("NAME")->dbName, "NAME");
    EXPECT_EQ(node("customers")->dbName, "CUSTOMERS");
}

// A wizard that names a missing input file must leave no input tree, no project name and no
// last-project copy, while the database tree built by the connection test stays.
TEST_F(ProjectLifecycleTest, UnreadableInputLeavesNoTreeAndNoName)
{
    start([&](MainWizard& w) {
        newProject(w);
        w.inputFileText->ChangeValue(home.home() + "/missing.csv");
        return wxID_OK;
    });
    // A file that cannot be opened is reported through the toolkit's log.
    wxTEST_DIALOG(wxLog::FlushActive(), AllBoxes(&boxes));
    ASSERT_FALSE(boxes.empty()) << "the file is reported";
    EXPECT_TRUE(boxes.back().message.Contains("missing.csv"));
    EXPECT_FALSE(frame->inputTree->GetRootItem().IsOk());
    EXPECT_TRUE(frame->projectPath.empty());
    EXPECT_TRUE(frame->findDatabaseTableItem("CUSTOMERS", true).IsOk()) << "the database tree stays";
    EXPECT_FALSE(wxFileExists(ProjectSettings::getLastProjectPath()));
}

// Edits made in the wizard to a loaded project must mark it modified, and Save must write them to
// the project file together with the mappings.
TEST_F(ProjectLifecycleTest, WizardEditsToALoadedProjectCanBeSaved)
{
    start([this](MainWizard& w) { return newProject(w); });
    const wxString project = home.home() + "/p.dip";
    ASSERT_TRUE(frame->saveProjectTo(project));
    // The same file name elsewhere: the same table node.
    ASSERT_TRUE(wxMkdir(home.home() + "/other"));
    const wxString otherInput = home.home() + "/other/customers.csv";
    // A copy with the same file name, so the same table node and its mappings apply to it.
    ASSERT_TRUE(wxCopyFile(input, otherInput));
    // Each load must finish without boxes and keep the project file's name; only the edit differs.
    const auto load = [&](const std::function<void(MainWizard&)>& edit) {
        start([&](MainWizard& w) {
            w.loadRadio->SetValue(true);
            w.projectFileText->ChangeValue(project);
            EXPECT_TRUE(w.leaveStartPage());
            EXPECT_TRUE(fillAndTest(w));
            edit(w);
            return wxID_OK;
        });
        EXPECT_TRUE(boxes.empty()) << boxes[0].message;
        EXPECT_EQ(frame->projectPath, project);
    };

    load([](MainWizard&) {});
    // Loaded and finished without edits, the project must be unmodified.
    EXPECT_FALSE(frame->settings.isModified()) << "loaded and finished unchanged";
    EXPECT_FALSE(frame->isCommandEnabled(idSaveProject));

    // A settings key, the value to give it, and how the wizard field is set to that value.
    struct Edit { const char* key; wxString value; std::function<void(MainWizard&, const wxString&)> set; };
    const Edit edits[] = {
        {"date", "%d.%m.%Y", [](MainWizard& w, const wxString& v) { w.dateText->ChangeValue(v); }},
        {"input_file", otherInput, [](MainWizard& w, const wxString& v) { w.inputFileText->ChangeValue(v); }},
    };
    for (const Edit& e : edits) {
        // Each edit loads the file as saved by the previous one, so the second run starts from a
        // file that already holds the first edit.
        load([&](MainWizard& w) { e.set(w, e.value); });
        EXPECT_TRUE(frame->settings.isModified()) << e.key;
        EXPECT_TRUE(frame->isCommandEnabled(idSaveProject)) << e.key;
        EXPECT_TRUE(frame->isCommandEnabled(idSaveProjectAs)) << e.key;
        wxCommandEvent ev;
        frame->OnSaveProject(ev);
        EXPECT_FALSE(frame->settings.isModified()) << e.key;
        ProjectSettings saved;
        ASSERT_TRUE(saved.load(project)) << e.key;
        // Read back from disk to prove the edit was written and not only held by the window.
        EXPECT_EQ(saved.getString(e.key), e.value) << "the project file holds the edit";
        EXPECT_EQ(node("NAME")->dbName, "NAME") << "the mappings are saved with it";
    }
}

// A good run writes the last-project copy; a later run whose input is missing must not overwrite
// it. A cancelled start and a reuse then show that the copy still holds the first run's input and
// mappings.
TEST_F(ProjectLifecycleTest, AFailedInputLoadKeepsThePreviousRunsMappings)
{
    start([this](MainWizard& w) { return newProject(w); });
    start([&](MainWizard& w) {
        newProject(w);
        w.inputFileText->ChangeValue(home.home() + "/missing.csv");
        return wxID_OK;
    });
    // The missing file's log message is flushed and answered before the tree is checked.
    wxTEST_DIALOG(wxLog::FlushActive(), AllBoxes(&boxes));
    ASSERT_FALSE(frame->inputTree->GetRootItem().IsOk());

    // Another project is started and cancelled, then the previous run reused.
    start([](MainWizard&) { return wxID_CANCEL; });
    start([&](MainWizard& w) {
        // The copy from the first run still exists, so reuse is preselected.
        EXPECT_TRUE(w.reuseRadio->GetValue());
        EXPECT_TRUE(w.leaveStartPage());
        EXPECT_FALSE(w.linkCheck->GetValue()) << "only the copy can map";
        EXPECT_TRUE(fillAndTest(w));
        return wxID_OK;
    });
    EXPECT_TRUE(boxes.empty()) << boxes[0].message;
    ASSERT_NE(node("NAME"), nullptr) << "the previous run's input";
    EXPECT_EQ(node("NAME")->dbName, "NAME") << "and its mappings";
    EXPECT_EQ(node("customers")->dbName, "CUSTOMERS");
}

// A project whose input no longer loads: the window shows nothing of the
// input it had before, and neither the project file nor "last.dip" can lose
// the mappings.
TEST_F(ProjectLifecycleTest, AProjectWhoseInputFailsShowsNoInputAndCannotBeSaved)
{
    start([this](MainWizard& w) { return newProject(w); });
    const wxString project = home.home() + "/p.dip";
    ASSERT_TRUE(frame->saveProjectTo(project));
    const wxString customers = input;
    // Read and written back as ISO-8859-1, which maps each byte to one character and back, so
    // equal strings mean byte-for-byte equal files.
    const auto bytes = [](const wxString& path) {
        wxString text;
        wxFile in(path);
        in.ReadAll(&text, wxConvISO8859_1);
        return std::string(text.mb_str(wxConvISO8859_1));
    };
    const std::string savedProject = bytes(project);
    ASSERT_NE(savedProject.find("<node"), std::string::npos) << "the project holds mappings";

    struct Case
    {
        const char* why;
        std::function<void()> breakInput;
        std::function<void(MainWizard&)> edit;
        const char* firstBox;
        size_t boxCount;
    };
    // A separate file for the cut XML, so the CSV input keeps its name for the later repair.
    const wxString cutXml = home.home() + "/customers.xml";
    // The first case empties the project's own input file. The second keeps the CSV intact and
    // points the wizard at a truncated XML file instead.
    const Case cases[] = {
        {"the input file has become empty", [&] { input = customers; writeInput(""); }, [](MainWizard&) {},
         "Warning: The input file is empty.", 1},
        {"a cut XML file",
         [&] {
             input = cutXml;
             writeInput("<?xml version=\"1.0\"?>\n<customers><row><ID>1</ID><NAME>A");
         },
         [&](MainWizard& w) {
             w.formatXmlRadio->SetValue(true);
             w.inputFileText->ChangeValue(cutXml);
         },
         "XML error: Document could not be loaded.", 1},
    };
    // Each case first opens a different, working project, so anything the failed load leaves on
    // screen would come from it.
    for (const Case& c : cases) {
        // Another project is open first, with its grid and status bar.
        input = home.home() + "/suppliers.csv";
        writeInput("ID;NAME\n7;Acme\n");
        start([this](MainWizard& w) { return newProject(w); });
        ASSERT_TRUE(boxes.empty()) << c.why << ": " << boxes[0].message;
        ASSERT_GT(frame->propertiesGrid->GetNumberRows(), 0) << c.why;
        ASSERT_EQ(frame->statusBar->GetStatusText(0), input) << c.why;
        // Snapshot of the copy the working project just wrote; the failed load and the cancelled
        // start after it must leave these exact bytes.
        const std::string lastRun = bytes(ProjectSettings::getLastProjectPath());

        // Runs before the wizard, so the project loads against the broken input.
        c.breakInput();
        {
            // Silences the log only while the wizard runs; the expected error still arrives as a
            // message box.
            wxLogNull quiet; // the toolkit's XML class logs the parser's error too
            start([&](MainWizard& w) {
                w.loadRadio->SetValue(true);
                w.projectFileText->ChangeValue(project);
                EXPECT_TRUE(w.leaveStartPage());
                EXPECT_TRUE(fillAndTest(w));
                c.edit(w);
                return wxID_OK;
            });
        }
        wxString shown;
        // Every box, caption and text, joined for the failure message below.
        for (const ShownBox& b : boxes)
            shown += "[" + b.caption + ": " + b.message + "] ";
        ASSERT_EQ(boxes.size(), c.boxCount) << c.why << ": " << shown;
        EXPECT_TRUE((boxes[0].caption + ": " + boxes[0].message).StartsWith(c.firstBox))
            << c.why << ": " << boxes[0].message;
        EXPECT_FALSE(frame->inputTree->GetRootItem().IsOk()) << c.why;
        EXPECT_EQ(frame->propertiesGrid->GetNumberRows(), 0) << c.why << ": the previous input's node is shown";
        EXPECT_EQ(frame->statusBar->GetStatusText(0).utf8_string(), "") << c.why << ": the previous input file is shown";

        // Sends update-UI events down the window tree, so the toolbar and menu reflect the current
        // state before they are checked.
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        for (int id : {idSaveProject, idSaveProjectAs}) {
            EXPECT_FALSE(frame->isCommandEnabled(id)) << c.why << ": " << id;
            EXPECT_FALSE(frame->toolBar->GetToolEnabled(id)) << c.why << ": " << id;
            EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(id)) << c.why << ": " << id;
        }
        // Even reached directly, Save writes no project without its mappings.
        frame->setProjectPath(project);
        wxCommandEvent ev;
        frame->OnSaveProject(ev);
        EXPECT_EQ(bytes(project), savedProject) << c.why << ": the project file was written again";
        // Clears the path again so the next case starts without a project file.
        frame->setProjectPath(wxString());

        EXPECT_EQ(bytes(ProjectSettings::getLastProjectPath()), lastRun) << c.why << ": the previous run is kept";
        // A cancelled start replaces the failed project, and it too must leave the previous run's
        // copy untouched.
        start([](MainWizard&) { return wxID_CANCEL; });
        EXPECT_EQ(bytes(ProjectSettings::getLastProjectPath()), lastRun)
            << c.why << ": replacing the failed project keeps the previous run too";
    }

    // Mended, the input loads with the project's mappings.
    input = customers;
    writeInput("ID;NAME;CITY\n1;Ann;Rome\n2;Bob;Oslo\n");
    start([&](MainWizard& w) {
        w.loadRadio->SetValue(true);
        w.projectFileText->ChangeValue(project);
        EXPECT_TRUE(w.leaveStartPage());
        EXPECT_TRUE(fillAndTest(w));
        return wxID_OK;
    });
    EXPECT_TRUE(boxes.empty()) << boxes[0].message;
    ASSERT_NE(node("NAME"), nullptr);
    EXPECT_EQ(node("NAME")->dbName, "NAME");
    EXPECT_EQ(node("customers")->dbName, "CUSTOMERS");
    EXPECT_EQ(frame->statusBar->GetStatusText(0), customers);
}

// The four project commands must exist; New starts enabled and Save starts disabled. Load
// cancelled in its file dialog must still write the open project as the previous run, and Save on
// a never-saved project asks for a name.
TEST_F(ProjectLifecycleTest, ProjectCommandsAreInPlace)
{
    for (int id : {idNewProject, idLoadProject, idSaveProject, idSaveProjectAs})
        EXPECT_TRUE(MainFrame::isCommandAvailable(id)) << id;
    EXPECT_TRUE(frame->isCommandEnabled(idNewProject));
    EXPECT_FALSE(frame->isCommandEnabled(idSaveProject)) << "nothing modified yet";

    // Sent through the window's event handling, the path a menu click takes, rather than by
    // calling the handler directly.
    wxCommandEvent newCommand(wxEVT_MENU, idNewProject);
    wxTEST_DIALOG(frame->ProcessWindowEvent(newCommand), AnswerWizard([](MainWizard&) { return wxID_CANCEL; }));
    MainWizard* first = frame->wizard;
    ASSERT_NE(first, nullptr);

    // After the menu's wizard was cancelled, a full start must create a new wizard object.
    start([this](MainWizard& w) { return newProject(w); });
    EXPECT_NE(frame->wizard, first) << "a fresh wizard per project";
    // Removed so the check after the cancelled Load shows that Load itself wrote the copy again.
    wxRemoveFile(ProjectSettings::getLastProjectPath());
    // Load: cancelled in the file dialog. The open project is kept as the
    // previous run all the same.
    wxCommandEvent loadCommand(wxEVT_MENU, idLoadProject);
    wxTEST_DIALOG(frame->ProcessWindowEvent(loadCommand), wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
    EXPECT_TRUE(wxFileExists(ProjectSettings::getLastProjectPath()));
    EXPECT_NE(node("customers"), nullptr) << "the window still shows the project";

    // Save on a project never saved asks for a name; cancelled, nothing.
    wxCommandEvent saveCommand(wxEVT_MENU, idSaveProject);
    // The project has no file, so Save opens the file dialog; cancelling it keeps no name and
    // leaves the project modified.
    wxTEST_DIALOG(frame->ProcessWindowEvent(saveCommand), wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
    EXPECT_TRUE(frame->projectPath.empty());
    EXPECT_TRUE(frame->settings.isModified());
}

} // namespace
