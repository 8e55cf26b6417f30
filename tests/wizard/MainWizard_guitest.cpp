// The setup wizard for real: its pages and links, the start page's three
// ways into a project, and the connection test against real databases.
#include "WizardTestSupport.h"

#include "core/Charset.h"
#include "core/DatabaseSession.h"
#include "core/Errors.h"
#include "core/TempHome.h"
#include "ibpp/ibpp.h"
#include "wizard/FileTextControl.h"
#include "wizard/WizardSettings.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/file.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <map>

namespace {

// The fixture's home holds only a config file, so there is no last project to offer. The password
// default must come from the config rather than from the built-in table.
TEST_F(WizardTest, BuiltWithoutLastProjectStartsNewWithTableDefaults)
{
    ASSERT_TRUE(home.writeConfig("defaultPassword=from-config\n"));
    MainWizard& w = make();
    EXPECT_EQ(w.GetTitle(), "Data import wizard");
    EXPECT_TRUE(w.createNewRadio->GetValue());
    // Enabled states are set by UI update handlers, so they are refreshed recursively before
    // IsEnabled is read. Without this, the checks could see states from before any handler ran.
    w.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(w.reuseRadio->IsEnabled()) << "no last.dip to reuse";
    EXPECT_FALSE(w.projectFileText->IsEnabled()) << "only with load selected";
    EXPECT_FALSE(w.projectBrowseButton->IsEnabled());

    // The controls that are settings are exactly the table's, each at its
    // default; no control leaks a toolkit default name as a setting.
    std::map<wxString, wxString> saved(w.controlDefaults.begin(), w.controlDefaults.end());
    // The sizes are compared first. A control saved under a key missing from the table then fails,
    // even though the loop below visits only table keys.
    EXPECT_EQ(saved.size(), wizardSettingTable().size());
    for (const WizardSetting& s : wizardSettingTable()) {
        SCOPED_TRACE(s.key);
        // ASSERT rather than EXPECT, because operator[] on the next line would otherwise insert an
        // empty entry and hide the missing key.
        ASSERT_EQ(saved.count(s.key), 1u);
        EXPECT_EQ(saved[s.key], wizardDefault(s.key));
    }
    // Taken together with the loop, this requires wizardDefault for the password to report the
    // config's value as well. controls() must then read the same value back from the live control.
    EXPECT_EQ(saved["password"], "from-config");
    EXPECT_EQ(controls().getString("password"), "from-config");
}

// A last project holding only a user name is enough to select and enable the reuse choice.
// Construction still leaves the connection fields at their built-in values.
TEST_F(WizardTest, BuiltWithLastProjectPreselectsReuse)
{
    ASSERT_TRUE(writeProject(ProjectSettings::getLastProjectPath(), {{"user", "ann"}}));
    MainWizard& w = make();
    EXPECT_TRUE(w.reuseRadio->GetValue());
    EXPECT_FALSE(w.createNewRadio->GetValue());
    w.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(w.reuseRadio->IsEnabled());
    EXPECT_EQ(value("user"), "SYSDBA") << "construction applies nothing from last.dip";
    EXPECT_EQ(value("password"), "") << "no built-in password";
}

// Each row sets one format radio and then checks that page's Next and Back targets. So the links
// must follow the radio state at the time they are asked for, not the state when the wizard was
// built.
TEST_F(WizardTest, PageLinksFollowTheInputType)
{
    MainWizard& w = make();
    // radio is a pointer to member, so one table can name any of the three format radios. P::none
    // stands for having no neighbour, so getPage must give what GetNext and GetPrev give at the
    // two ends of the chain.
    struct Row { wxRadioButton* MainWizard::*radio; P page; P next; P back; const char* why; };
    const Row rows[] = {
        {&MainWizard::formatXmlRadio, P::start, P::database, P::none, "start has no Back"},
        {&MainWizard::formatXmlRadio, P::database, P::inputFile, P::start, ""},
        {&MainWizard::formatXmlRadio, P::inputFile, P::fieldDefaults, P::database, "XML skips the format pages"},
        {&MainWizard::formatCsvRadio, P::inputFile, P::delimited, P::database, "delimited"},
        {&MainWizard::formatFlatFileRadio, P::inputFile, P::fixedWidth, P::database, "fixed-width"},
        {&MainWizard::formatCsvRadio, P::delimited, P::fieldDefaults, P::inputFile, ""},
        {&MainWizard::formatFlatFileRadio, P::fixedWidth, P::fieldDefaults, P::inputFile, ""},
        {&MainWizard::formatCsvRadio, P::fieldDefaults, P::final, P::inputFile,
         "Back from field defaults returns to the input file even for delimited input"},
        {&MainWizard::formatXmlRadio, P::final, P::none, P::fieldDefaults, ""},
    };
    // Rows run in order on the same wizard, so each row sets its own radio instead of relying on
    // the row before it.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        (w.*r.radio)->SetValue(true);
        // ASSERT stops the row here, since the next two lines would dereference a null page.
        wxWizardPage* page = w.getPage(r.page);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetNext(), w.getPage(r.next));
        EXPECT_EQ(page->GetPrev(), w.getPage(r.back));
    }
    // Every page sits in the page area, so the wizard fits the largest.
    for (P p : {P::start, P::database, P::inputFile, P::fixedWidth, P::delimited, P::fieldDefaults, P::final})
        EXPECT_NE(w.GetPageAreaSizer()->GetItem(w.getPage(p)), nullptr);
}

// Three bad paths for the load choice. Each must refuse the start page change with exactly one
// error box, apply no values and record no project path.
TEST_F(WizardTest, LoadChoiceWithBadPathsShowsOneBoxAndStays)
{
    // This file exists but holds no XML, so a parse failure is tested separately from a missing
    // file.
    const wxString garbage = home.home() + "/garbage.dip";
    {
        // The inner scope closes the wxFile, so its contents are on disk before the wizard reads
        // them.
        wxFile f(garbage, wxFile::write);
        f.Write("not xml at all");
    }
    MainWizard& w = make();
    w.loadRadio->SetValue(true);
    // A typed user name that must survive every failed load.
    w.userText->ChangeValue("typed");
    struct Row { wxString path; const char* why; };
    const Row rows[] = {
        {"", "nothing typed"},
        {home.home() + "/missing.dip", "a file that does not exist"},
        {garbage, "a file that is not a project"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        w.projectFileText->ChangeValue(r.path);
        // A new recorder for each row, so counts and texts from an earlier row cannot carry over.
        ShownBox box;
        // wxTEST_DIALOG evaluates the check and answers each modal box through RecordBoxes. change
        // reports whether leaving the page was allowed.
        wxTEST_DIALOG(EXPECT_FALSE(change(P::start)), RecordBoxes(&box));
        EXPECT_EQ(box.count, 1);
        EXPECT_EQ(box.message, "Cannot load project file.");
        EXPECT_EQ(box.caption, "Error");
        EXPECT_TRUE(box.style & wxICON_ERROR);
        EXPECT_EQ(value("user"), "typed") << "a failed load applies nothing";
        // A failed load never records the bad path as the current project.
        EXPECT_EQ(w.getProjectPath(), "");
    }
}

// One wizard goes through all three start-page choices in turn: load a project file, reuse
// last.dip, then start new. After each choice the test checks which values were applied and how
// the automatic mapping checkbox is set.
TEST_F(WizardTest, StartPageActionsAndNewProjectAfterALoad)
{
    const wxString last = ProjectSettings::getLastProjectPath();
    // last.dip carries connection, input and format keys, plus trim, date and decimal separator.
    // The new-project step can then show which of these are taken over.
    ASSERT_TRUE(writeProject(last, {{"server", "last-host"}, {"user", "lastuser"}, {"database_charset", "WIN1252"},
                                    {"input_file", "/in/last.csv"}, {"formatCSV", "1"}, {"formatXML", "0"},
                                    {"trim", "0"}, {"date", "%d.%m.%Y"}, {"decsep", ","}}));
    const wxString project = home.home() + "/p.dip";
    // The unknown key must be skipped during loading without any error.
    ASSERT_TRUE(writeProject(project, {{"server", "proj-host"}, {"user", "projuser"}, {"formatFlatFile", "1"},
                                       {"formatXML", "0"}, {"empty_as_null", "0"}, {"time", "%H%M"},
                                       {"unknown_key", "ignored"}}));
    MainWizard& w = make();
    // A typed password that no project load may overwrite.
    w.passwordText->ChangeValue("typed secret");

    // Load a project file: its values, automatic mapping off and locked.
    w.loadRadio->SetValue(true);
    w.projectFileText->ChangeValue(project);
    // ASSERT, because every check below depends on this load having succeeded.
    ASSERT_TRUE(change(P::start));
    EXPECT_EQ(w.getProjectPath(), project);
    EXPECT_EQ(value("server"), "proj-host");
    EXPECT_EQ(value("empty_as_null"), "0");
    EXPECT_EQ(value("time"), "%H%M");
    EXPECT_TRUE(w.formatFlatFileRadio->GetValue());
    EXPECT_FALSE(w.formatXmlRadio->GetValue());
    // Only last.dip holds trim=0, and it has not been applied yet, so trim still shows its default
    // of 1.
    EXPECT_EQ(value("trim"), "1") << "a key the file lacks keeps the control's value";
    EXPECT_EQ(value("password"), "typed secret") << "project files hold no password";
    // Loading a project file both clears and locks the mapping checkbox, so the file's settings
    // cannot be combined with automatic mapping.
    EXPECT_FALSE(w.linkCheck->GetValue());
    EXPECT_FALSE(w.linkCheck->IsEnabled());

    // Reuse the previous run: last.dip whole, mapping off but changeable.
    w.reuseRadio->SetValue(true);
    // Reuse loads last.dip in full. This replaces the format and trim values left by the project
    // loaded just before.
    ASSERT_TRUE(change(P::start));
    EXPECT_EQ(w.getProjectPath(), last);
    EXPECT_EQ(value("user"), "lastuser");
    EXPECT_EQ(value("trim"), "0");
    EXPECT_TRUE(w.formatCsvRadio->GetValue());
    EXPECT_FALSE(w.linkCheck->GetValue());
    EXPECT_TRUE(w.linkCheck->IsEnabled());

    // New project: every control back to its default, then only the
    // connection and input file of the previous run.
    w.linkCheck->SetValue(false);
    w.createNewRadio->SetValue(true);
    ASSERT_TRUE(change(P::start));
    EXPECT_EQ(w.getProjectPath(), "");
    const ProjectSettings now = controls();
    const std::map<wxString, wxString> fromLast = {
        {"server", "last-host"}, {"user", "lastuser"}, {"database_charset", "WIN1252"},
        {"input_file", "/in/last.csv"}, {"formatCSV", "1"}, {"formatXML", "0"}};
    // Each table key must hold either one of the six values taken from last.dip or its default.
    // trim, date and decsep from last.dip must not carry over, and nothing from p.dip may remain.
    for (const WizardSetting& s : wizardSettingTable()) {
        SCOPED_TRACE(s.key);
        auto it = fromLast.find(s.key);
        EXPECT_EQ(now.getString(s.key), it != fromLast.end() ? it->second : wizardDefault(s.key));
    }
    // The new-project choice turns automatic mapping back on and unlocks it.
    EXPECT_TRUE(w.linkCheck->GetValue());
    EXPECT_TRUE(w.linkCheck->IsEnabled());
}

TEST_F(WizardTest, NewProjectTakesAnOlderLastProjectsPasswordAndSurvivesABrokenOne)
{
    const wxString last = ProjectSettings::getLastProjectPath();
    {
        // An older project file still carries the password element.
        wxFile f(last, wxFile::write);
        // Raw XML with the wizard settings under root/wizard, including a password element.
        f.Write("<?xml version=\"1.0\"?><root><wizard><password>old-pw</password><user>u1</user>"
                "<trim>0</trim></wizard></root>");
    }
    MainWizard& w = make();
    w.createNewRadio->SetValue(true);
    ASSERT_TRUE(change(P::start));
    EXPECT_EQ(value("password"), "old-pw");
    EXPECT_EQ(value("user"), "u1");
    EXPECT_EQ(value("trim"), "1") << "only connection and input keys are taken";

    {
        // Cut-off XML that cannot be parsed.
        wxFile f(last, wxFile::write);
        f.Write("<root><wizard><user>");
    }
    // A changed user name, which the reset must overwrite even though reading last.dip then fails.
    w.userText->ChangeValue("changed");
    ShownBox box;
    wxTEST_DIALOG(EXPECT_TRUE(change(P::start)), RecordBoxes(&box));
    EXPECT_EQ(box.count, 0) << "a broken last.dip is ignored silently for a new project";
    // The user name is back at its default, so the reset ran before the failed read.
    EXPECT_EQ(value("user"), "SYSDBA");
}

// Moving backward, with false as the second argument, leaves the start and database pages without
// the checks that Next runs. An empty project path and a missing database therefore raise no box.
TEST_F(WizardTest, BackwardChangesRunNoCheck)
{
    MainWizard& w = make();
    w.loadRadio->SetValue(true); // Next would fail: empty path
    // The missing database path is one that the forward connection test rejects, as the next test
    // shows.
    w.databasePathText->ChangeValue(home.home() + "/missing.fdb");
    w.serverText->ChangeValue("");
    ShownBox box;
    wxTEST_DIALOG({
        EXPECT_TRUE(change(P::start, false));
        EXPECT_TRUE(change(P::database, false));
    }, RecordBoxes(&box));
    EXPECT_EQ(box.count, 0);
}

TEST_F(WizardTest, ConnectionTestOnEmbeddedDatabases)
{
    TempDatabase t;
    // Declared after t, so it is destroyed first: locals are destroyed in reverse order. Whatever
    // it releases is released while the temporary database still exists.
    SessionRelease release;
    MainWizard& w = make();
    w.serverText->ChangeValue(stdToWx(t.server()));
    w.databasePathText->ChangeValue(stdToWx(t.path()));
    w.userText->ChangeValue(stdToWx(t.user()));
    w.passwordText->ChangeValue(stdToWx(t.password()));
    w.databaseCharsetCombo->ChangeValue("WIN1252");
    ShownBox box;
    // Leaving the database page forward tests a connection built from the shown fields. On success
    // it shows no box and leaves the candidate converter on the typed character set.
    wxTEST_DIALOG(EXPECT_TRUE(change(P::database)), RecordBoxes(&box));
    EXPECT_EQ(box.count, 0);
    EXPECT_EQ(getDatabaseSession().getCandidateCharsetConverter().getCharset(), "WIN1252")
        << "the values shown are the ones tested";
    EXPECT_TRUE(w.IsEnabled()) << "the windows are enabled again";

    w.databasePathText->ChangeValue(home.home() + "/missing.fdb");
    // The same recorder is reused. Its count was 0 after the first attempt, so a count of 1 is the
    // single box from this attempt.
    wxTEST_DIALOG(EXPECT_FALSE(change(P::database)), RecordBoxes(&box));
    EXPECT_EQ(box.count, 1) << "one box from the session, none of the wizard's own";
    EXPECT_EQ(box.caption, "Database error");
}

// Against a real server, a wrong password refuses the page change with one database error box. The
// right password then passes.
TEST_F(WizardTest, ConnectionTestWithWrongPasswordOnTheServer)
{
    RemoteServer server;
    QV_REQUIRE_REMOTE(server);
    TempDatabase t(server);
    SessionRelease release; // before the database is dropped
    MainWizard& w = make();
    w.serverText->ChangeValue(stdToWx(t.server()));
    w.databasePathText->ChangeValue(stdToWx(t.path()));
    w.userText->ChangeValue(stdToWx(t.user()));
    // One extra character makes the password wrong while every other field stays valid.
    w.passwordText->ChangeValue(stdToWx(t.password()) + "x");
    ShownBox box;
    wxTEST_DIALOG(EXPECT_FALSE(change(P::database)), RecordBoxes(&box));
    EXPECT_EQ(box.count, 1);
    EXPECT_EQ(box.caption, "Database error");

    w.passwordText->ChangeValue(stdToWx(t.password()));
    // The recorder still counts the box from the wrong password, so a count still at 1 means this
    // attempt added none.
    wxTEST_DIALOG(EXPECT_TRUE(change(P::database)), RecordBoxes(&box));
    EXPECT_EQ(box.count, 1) << "the right password passes without a box";
}

// A cancelled run tests a WIN1252 connection as a candidate only. The session's current UTF8
// connection, its converter and its database handle stay as they were.
TEST_F(WizardTest, CancelledRunLeavesTheCurrentConnectionAlone)
{
    TempDatabase t;
    SessionOn session(t); // current connection, UTF8
    ASSERT_TRUE(session.connected);
    DatabaseSession& s = getDatabaseSession();
    // Kept so the handle can be compared with the one held after the run.
    IBPP::Database before = s.getDatabase();
    MainWizard& w = make();

    std::vector<P> seen;
    bool tested = false;
    // With false, the run begins on the start page. Each step records the page it finds and then
    // presses one button.
    const bool ok = runWithSteps(w, false, {
        [&] { seen.push_back(w.getPageId(w.GetCurrentPage())); press(w, wxID_FORWARD); },
        [&] {
            seen.push_back(w.getPageId(w.GetCurrentPage()));
            w.serverText->ChangeValue(stdToWx(t.server()));
            w.databasePathText->ChangeValue(stdToWx(t.path()));
            w.userText->ChangeValue(stdToWx(t.user()));
            w.passwordText->ChangeValue(stdToWx(t.password()));
            w.databaseCharsetCombo->ChangeValue("WIN1252");
            press(w, wxID_FORWARD);
        },
        [&] {
            seen.push_back(w.getPageId(w.GetCurrentPage()));
            // Read on the input file page, after the connection test has passed and before Cancel,
            // so it shows what was tested.
            tested = s.getCandidateCharsetConverter().getCharset() == "WIN1252";
            press(w, wxID_CANCEL);
        },
    });
    // Reaching the input file page shows that both Next presses succeeded, the second one
    // including the connection test.
    EXPECT_EQ(seen, (std::vector<P>{P::start, P::database, P::inputFile}));
    EXPECT_FALSE(ok) << "Cancel ends the run with false";
    EXPECT_EQ(pressBoxes.count, 0) << pressBoxes.message;
    EXPECT_TRUE(tested) << "the WIN1252 connection was tested";
    EXPECT_EQ(s.getCharsetConverter().getCharset(), "UTF8");
    // Encoding an e with acute accent through the current converter must still give the two UTF-8
    // bytes.
    EXPECT_EQ(wxToStd(wxString(L"\u00e9"), s.getCharsetConverter()), "\xc3\xa9")
        << "the current connection still encodes as UTF-8";
    EXPECT_TRUE(s.getDatabase() == before) << "the current connection is the same";
}

// A delimited input runs start, database, input file, delimited and field defaults. It then goes
// back to the input file and forward again to final, where Finish returns true and fires the
// finished event.
TEST_F(WizardTest, DelimitedRunGoesThroughEveryPageAndFinishes)
{
    TempDatabase t;
    SessionRelease release;
    const wxString input = home.home() + "/in.csv";
    {
        wxFile f(input, wxFile::write);
        f.Write("a;b\n1;2\n");
    }
    MainWizard& w = make();

    std::vector<P> seen;
    // at records the current page. next and back record it and then press, so seen lists the page
    // on which each press happened.
    auto at = [&] { seen.push_back(w.getPageId(w.GetCurrentPage())); };
    auto next = [&] { at(); press(w, wxID_FORWARD); };
    auto back = [&] { at(); press(w, wxID_BACKWARD); };
    // Next on the start page resets the controls: fill them on their pages.
    auto fillDatabase = [&] {
        w.serverText->ChangeValue(stdToWx(t.server()));
        w.databasePathText->ChangeValue(stdToWx(t.path()));
        w.userText->ChangeValue(stdToWx(t.user()));
        w.passwordText->ChangeValue(stdToWx(t.password()));
        next();
    };
    auto fillInput = [&] {
        w.formatCsvRadio->SetValue(true);
        w.inputFileText->ChangeValue(input);
        next();
    };
    bool finished = false;
    // Skip lets the wizard's own handling of the finished event continue after the flag is set.
    w.Bind(wxEVT_WIZARD_FINISHED, [&](wxWizardEvent& e) { finished = true; e.Skip(); });
    // The nine steps match the nine pages in seen. The back pressed on field defaults lands on the
    // input file, as the page link table requires for delimited input.
    const bool ok = runWithSteps(w, false, {next, fillDatabase, fillInput, next, back, next, next, next, next});
    EXPECT_EQ(pressBoxes.count, 0) << pressBoxes.message;
    EXPECT_EQ(seen, (std::vector<P>{P::start, P::database, P::inputFile, P::delimited, P::fieldDefaults,
                                    P::inputFile, P::delimited, P::fieldDefaults, P::final}));
    EXPECT_TRUE(ok) << "Finish on the final page";
    EXPECT_TRUE(finished);
    // After Finish, the modal loop has ended.
    EXPECT_FALSE(w.IsModal());
}

// As the main window does, the project is loaded before the wizard runs and the run starts on the
// database page. Going back and forward through the start page then loads the file again, picking
// up a change made after the first load.
TEST_F(WizardTest, RunFromTheDatabasePageAfterALoad)
{
    const wxString project = home.home() + "/p.dip";
    ASSERT_TRUE(writeProject(project, {{"user", "first"}}));
    MainWizard& w = make();
    w.projectFileText->ChangeValue(project);
    // With an empty argument, the path comes from the project field set just above.
    ASSERT_TRUE(w.loadProject(wxString())) << "the main frame loads before running";
    EXPECT_TRUE(w.loadRadio->GetValue()) << "an empty path selects the load choice";
    // The file is rewritten after the first load, so "second" can only appear if Next on the start
    // page reads it again.
    ASSERT_TRUE(writeProject(project, {{"user", "second"}}));

    std::vector<P> seen;
    wxString userAfterNext;
    // With true, the run begins on the database page, as the first recorded page shows.
    const bool ok = runWithSteps(w, true, {
        [&] { seen.push_back(w.getPageId(w.GetCurrentPage())); press(w, wxID_BACKWARD); },
        [&] {
            seen.push_back(w.getPageId(w.GetCurrentPage()));
            EXPECT_TRUE(w.loadRadio->GetValue());
            EXPECT_EQ(w.projectFileText->GetValue(), project);
            press(w, wxID_FORWARD);
        },
        [&] {
            seen.push_back(w.getPageId(w.GetCurrentPage()));
            userAfterNext = w.userText->GetValue();
            press(w, wxID_CANCEL);
        },
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(seen, (std::vector<P>{P::database, P::start, P::database}));
    EXPECT_EQ(userAfterNext, "second") << "Next on the start page loads the file again";
    EXPECT_EQ(pressBoxes.count, 0) << pressBoxes.message;
}

// Each row sets the format and the mapping checkbox, then checks which controls are enabled.
// Disabled controls must still keep their values for saving.
TEST_F(WizardTest, UpdateRulesOfInputAndFieldDefaults)
{
    MainWizard& w = make();
    struct Row { bool xml, link; bool charsetEnabled, caseEnabled; const char* why; };
    const Row rows[] = {
        {true, true, false, true, "XML names its own encoding"},
        {false, true, true, true, "a delimited file needs the character set"},
        {false, false, true, false, "case-insensitive matching only matters with automatic mapping"},
    };
    // Set once before the rows. Since no row may clear them, every row checks the same two values.
    w.fileCharsetCombo->ChangeValue("CP1252");
    w.caseCheck->SetValue(false);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        (r.xml ? w.formatXmlRadio : w.formatCsvRadio)->SetValue(true);
        w.linkCheck->SetValue(r.link);
        w.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_EQ(w.fileCharsetCombo->IsEnabled(), r.charsetEnabled);
        EXPECT_EQ(w.caseCheck->IsEnabled(), r.caseEnabled);
        EXPECT_EQ(value("file_charset"), "CP1252") << "a disabled control keeps and saves its value";
        EXPECT_EQ(value("case"), "0");
    }
    // The load choice enables the project path field and its browse button, which start out
    // disabled with the new-project choice.
    w.loadRadio->SetValue(true);
    w.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(w.projectFileText->IsEnabled());
    EXPECT_TRUE(w.projectBrowseButton->IsEnabled());
}

// What a file selector was opened with; answered with Cancel.
struct FileDialogRun
{
    wxString message, wildcard, directory, filename;
    // The dialog's window style, checked for wxFD_FILE_MUST_EXIST.
    long style = 0;
};
// With wxTEST_DIALOG, one modal wxFileDialog is expected, and OnInvoked is called in place of
// showing it.
class ExpectFileDialog : public wxExpectModalBase<wxFileDialog, ExpectFileDialog>
{
public:
    explicit ExpectFileDialog(FileDialogRun* out) : out(out) {}

protected:
    // Copies what the dialog was set up with into out. It then answers wxID_CANCEL, so the caller
    // sees a cancelled selector.
    int OnInvoked(wxFileDialog* dlg) const override
    {
        out->message = dlg->GetMessage();
        out->wildcard = dlg->GetWildcard();
        out->directory = dlg->GetDirectory();
        out->filename = dlg->GetFilename();
        out->style = dlg->GetWindowStyle();
        return wxID_CANCEL;
    }

private:
    FileDialogRun* out;
};

// Each browse button opens a file dialog with its own title, filter and must-exist flag. The
// dialog starts from the folder and file name already in its field.
TEST_F(WizardTest, FileSelectorsOpenOnTheirFields)
{
    MainWizard& w = make();
    const wxString folder = home.home();
    struct Row {
        wxButton* MainWizard::*button;
        wxTextCtrl* field;
        const char* title;
        const char* wildcard;
        bool mustExist;
        const char* why;
    };
    const Row rows[] = {
        {&MainWizard::projectBrowseButton, w.projectFileText, "Select project file",
         "Data Import Project (*.dip)|*.dip|All files (*.*)|*.*", true, "a project must exist"},
        {&MainWizard::databaseBrowseButton, w.databasePathText, "Select database file",
         "Database files (*.fdb, *.gdb)|*.fdb;*.gdb|All files (*.*)|*.*", false,
         "a database file may be named before it exists"},
        {&MainWizard::inputBrowseButton, w.inputFileText, "Select input file",
         "Data files (*.xml, *.csv, *.txt)|*.xml;*.csv;*.txt|All files (*.*)|*.*", true, "input must exist"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        // A name with a space in it checks that the folder and the file name are split from the
        // full path intact.
        r.field->ChangeValue(folder + "/old name.x");
        FileDialogRun run;
        // w.*r.button picks each row's button through its pointer to member.
        wxTEST_DIALOG(clickButton(w.*r.button), ExpectFileDialog(&run));
        EXPECT_EQ(run.message, r.title);
        EXPECT_EQ(run.wildcard, r.wildcard);
        EXPECT_EQ(run.directory, folder) << "starts in the field's folder";
        EXPECT_EQ(run.filename, "old name.x");
        EXPECT_EQ((run.style & wxFD_FILE_MUST_EXIST) != 0, r.mustExist);
        EXPECT_EQ(r.field->GetValue(), folder + "/old name.x") << "Cancel changes nothing";
        // (The GTK chooser reports no path unless it was really shown, so
        // an OK answer cannot be simulated here.)
    }
}

// runGuarded returns the work's own result when the work returns. When it throws, runGuarded
// returns false and shows one box, whose caption depends on what was thrown.
TEST(WizardHandlers, ExceptionsAreShownNeverPassedOn)
{
    struct Row { std::function<bool()> work; bool result; const char* caption; const char* why; };
    const Row rows[] = {
        {[] { return true; }, true, "", "plain success"},
        {[] { return false; }, false, "", "a failure the work reported itself"},
        {[]() -> bool { throw IBPP::LogicException("kit misuse"); }, false, "Database Error",
         "a client-kit exception"},
        {[]() -> bool { throw TovError("bad setting"); }, false, "Unexpected Error", "our own error"},
        {[]() -> bool { throw 42; }, false, "Unexpected Error", "anything else"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        ShownBox box;
        // Starts at the opposite of the expected result, so the check fails if the assignment
        // inside wxTEST_DIALOG never ran.
        bool result = !r.result;
        wxTEST_DIALOG(result = runGuarded(r.work), RecordBoxes(&box));
        EXPECT_EQ(result, r.result);
        // An empty caption in a row means no box is expected, and the fresh recorder's caption
        // then stays empty as well.
        EXPECT_EQ(box.count, *r.caption ? 1 : 0);
        EXPECT_EQ(box.caption, r.caption);
    }
}

} // namespace

// GB18030 is refused by the program, whether written plainly or in lower case with blanks. The
// refusal shows one box that names the set and suggests UTF8, and no attachment reaches the
// server. Three sets that only Firebird's tables serve must pass with an exact converter.
TEST_F(WizardTest, ConnectionTestRefusesACharacterSetWithoutAnExactConverter)
{
    TempDatabase t;
    SessionRelease release;
    MainWizard& w = make();
    w.serverText->ChangeValue(stdToWx(t.server()));
    w.databasePathText->ChangeValue(stdToWx(t.path()));
    w.userText->ChangeValue(stdToWx(t.user()));
    w.passwordText->ChangeValue(stdToWx(t.password()));
    // The monitoring table's attachment count is taken before any attempt, so each refusal can be
    // shown to open no connection.
    const int attachments = std::stoi(t.scalar("select count(*) from mon$attachments"));

    // The server accepts GB18030 connections; the refusal is the program's,
    // before the server sees anything.
    for (const char* set : {"GB18030", " gb18030 "}) {
        SCOPED_TRACE(set);
        w.databaseCharsetCombo->ChangeValue(set);
        ShownBox box;
        wxTEST_DIALOG(EXPECT_FALSE(change(P::database)), RecordBoxes(&box));
        EXPECT_EQ(box.count, 1);
        EXPECT_EQ(box.caption, "Connection character set");
        EXPECT_TRUE(box.message.Contains("GB18030")) << box.message;
        EXPECT_TRUE(box.message.Contains("UTF8")) << "the box suggests UTF8: " << box.message;
        // The count is unchanged, so the refused set never reached the server.
        EXPECT_EQ(std::stoi(t.scalar("select count(*) from mon$attachments")), attachments);
        EXPECT_TRUE(w.IsEnabled());
    }

    // Sets the toolkit does not know, served by Firebird's own tables.
    for (const char* set : {"DOS850", "TIS620", "SJIS_0208"}) {
        SCOPED_TRACE(set);
        w.databaseCharsetCombo->ChangeValue(set);
        ShownBox box;
        wxTEST_DIALOG(EXPECT_TRUE(change(P::database)), RecordBoxes(&box));
        EXPECT_EQ(box.count, 0) << box.message;
        // Passing is not enough: the candidate converter must also be exact for these sets.
        EXPECT_TRUE(getDatabaseSession().getCandidateCharsetConverter().isExact());
    }
}

namespace {
// Answers a message box with OK and keeps its parent.
class BoxParent : public wxExpectModalBase<wxMessageDialog, BoxParent>
{
public:
    // Both pointers are written by OnInvoked, so their targets must outlive the dialog check.
    BoxParent(wxWindow** parent, wxString* caption) : parent(parent), caption(caption) {}

protected:
    // Records the box's parent and caption, then answers OK, as a user closing the box would.
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        *parent = dlg->GetParent();
        *caption = dlg->GetCaption();
        return wxID_OK;
    }

private:
    wxWindow** parent;
    wxString* caption;
};
}

// With the wizard over the main window, each refused Next shows its box as a child of the wizard.
// The wizard stays on the database page, and the focus returns to the Next button.
TEST_F(WizardTest, ConnectionTestBoxesBelongToTheWizardWhichKeepsTheFocus)
{
    TempDatabase t;
    SessionRelease release;
    // As in the program: the wizard over the main window, the application's
    // top window, which a box without a better parent would go to.
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Main window");
    wxTheApp->SetTopWindow(frame);
    frame->Show();
    // Built by hand on the fixture's wizard member, because it needs the frame as its parent. It
    // is destroyed by hand at the end.
    wizard = new MainWizard(frame);
    MainWizard& w = *wizard;

    struct Case
    {
        const char* charset;
        wxString path;
        const char* caption;
        const char* why;
    };
    const Case cases[] = {
        {"GB18030", stdToWx(t.path()), "Connection character set", "a set the program refuses before connecting"},
        {"UTF8", home.home() + "/missing.fdb", "Database error", "a database path that does not exist"},
    };
    // One step per case. Both cases run on the database page, because a refused Next leaves the
    // wizard where the first step found it.
    std::vector<std::function<void()>> steps;
    for (const Case& c : cases) {
        // Captures c by reference. This holds because the cases array lives until runWithSteps
        // returns, and the steps run inside that call.
        steps.push_back([&w, &t, &c] {
            SCOPED_TRACE(c.why);
            ASSERT_EQ(w.getPageId(w.GetCurrentPage()), P::database);
            w.serverText->ChangeValue(stdToWx(t.server()));
            w.databasePathText->ChangeValue(c.path);
            w.userText->ChangeValue(stdToWx(t.user()));
            w.passwordText->ChangeValue(stdToWx(t.password()));
            w.databaseCharsetCombo->ChangeValue(c.charset);
            // The wizard's Next button, found by its standard id.
            wxButton* next = wxDynamicCast(w.FindWindow(wxID_FORWARD), wxButton);
            ASSERT_NE(next, nullptr);
            // The focus is set by hand, so the test can check that it is restored after the box
            // closes.
            next->SetFocus();
            wxWindow* parent = nullptr;
            wxString caption;
            wxTEST_DIALOG(clickButton(next), BoxParent(&parent, &caption));
            EXPECT_EQ(caption, c.caption);
            EXPECT_EQ(parent, &w) << "the box's parent is the wizard, not the main window";
            EXPECT_EQ(w.getPageId(w.GetCurrentPage()), P::database) << "the wizard stays on its page";
            EXPECT_TRUE(w.IsEnabled());
            // Looked at before the display's own focus events come in: other
            // test programs on the same display may take the focus later.
            wxWindow* focus = wxWindow::FindFocus();
            EXPECT_EQ(focus, next) << "the focus is back where it was, not with the main window or nowhere";
        });
    }
    // Neither case lets the run reach Finish, so it ends with false.
    EXPECT_FALSE(runWithSteps(w, true, steps));
    // The wizard is destroyed before its parent frame. The top window is cleared so later tests do
    // not find the destroyed frame there.
    wizard->Destroy();
    wizard = nullptr;
    frame->Destroy();
    wxTheApp->SetTopWindow(nullptr);
}

// The server refuses a character-set name with blanks around it: the name
// is tested, used and saved without them, typed or loaded from a project.
TEST_F(WizardTest, ConnectionCharacterSetIsTestedAndSavedWithoutBlanksAround)
{
    TempDatabase t;
    SessionRelease release;
    MainWizard& w = make();
    // Refilled on every row, so each connection test starts from the same four fields.
    auto fillConnection = [&] {
        w.serverText->ChangeValue(stdToWx(t.server()));
        w.databasePathText->ChangeValue(stdToWx(t.path()));
        w.userText->ChangeValue(stdToWx(t.user()));
        w.passwordText->ChangeValue(stdToWx(t.password()));
    };
    struct Case
    {
        const char* typed;
        const char* name;
        const char* encoded;  // an e with acute accent as the connection writes it
        const char* why;
    };
    // latin1 and WIN1252 encode the e as one byte and UTF8 as two, so the byte check shows which
    // converter was chosen.
    const Case cases[] = {
        {" latin1", "latin1", "\xe9", "a leading blank, an alias in lower case"},
        {" UTF8 ", "UTF8", "\xc3\xa9", "blanks at both ends"},
        {"WIN1252 ", "WIN1252", "\xe9", "a trailing blank"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        fillConnection();
        w.databaseCharsetCombo->ChangeValue(c.typed);
        ShownBox box;
        wxTEST_DIALOG(EXPECT_TRUE(change(P::database)), RecordBoxes(&box));
        EXPECT_EQ(box.count, 0) << box.caption << ": " << box.message;
        // The converter of the connection just tested, not of the current one.
        const CharsetConverter& conv = getDatabaseSession().getCandidateCharsetConverter();
        EXPECT_EQ(conv.getCharset(), c.name) << "the converter follows the name sent";
        EXPECT_EQ(wxToStd(wxString(L"\u00e9"), conv), c.encoded);
        EXPECT_EQ(value("database_charset"), c.name) << "the setting saved is the name tested";
    }

    // A project saved with the blanks loads and connects; saved again, it
    // loses them.
    const wxString project = home.home() + "/blank.dip";
    // The file keeps the blanks. The control shows them as loaded, and they are only stripped when
    // the connection is tested.
    ASSERT_TRUE(writeProject(project, {{"server", stdToWx(t.server())}, {"database_path", stdToWx(t.path())},
                                       {"user", stdToWx(t.user())}, {"database_charset", " UTF8 "}}));
    // Set to another value first, so the loaded value is plainly the one applied.
    w.databaseCharsetCombo->ChangeValue("NONE");
    w.projectFileText->ChangeValue(project);
    ASSERT_TRUE(w.loadProject(wxString()));
    ASSERT_EQ(w.databaseCharsetCombo->GetValue(), " UTF8 ") << "the file's value as it stands";
    // The password is typed after the load, because project files hold no password.
    w.passwordText->ChangeValue(stdToWx(t.password()));
    ShownBox box;
    wxTEST_DIALOG(EXPECT_TRUE(change(P::database)), RecordBoxes(&box));
    EXPECT_EQ(box.count, 0) << box.caption << ": " << box.message;
    EXPECT_EQ(getDatabaseSession().getCandidateCharsetConverter().getCharset(), "UTF8");
    // The setting is now stored without the blanks, so saving writes plain UTF8.
    EXPECT_EQ(value("database_charset"), "UTF8");
}
