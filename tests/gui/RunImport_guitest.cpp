// Whole import runs from the main window's command: real files, a real
// embedded database, the options dialog, the prompts and the end-of-run
// question answered as a user would, and the database checked afterwards.
#include "RunTestSupport.h"
#include "support/CommitRefusal.h"
#include "support/ToolkitCriticals.h"

#include "core/AdvancedMessageDialog.h"
#include "core/ShownText.h"
#include "core/TableMetadata.h"
#include "engine/StopImportException.h"

#include <wx/ffile.h>
#include <wx/filename.h>

#include <cstring>

namespace {

// Answers the rich message box and records its texts.
class AnswerAdvancedBox : public wxExpectModalBase<AdvancedMessageDialog, AnswerAdvancedBox>
{
public:
    // The box is never shown: the expectation calls OnInvoked instead, so texts must point at a
    // string that lives until wxTEST_DIALOG returns.
    AnswerAdvancedBox(int answer, wxString* texts) : answer(answer), texts(texts) {}

protected:
    // Gathers the box's static texts into *texts through collectStaticTexts, then hands back
    // answer as the box's result; ShortColumnAsksBeforeTheRun passes wxCANCEL to stop and wxOK to
    // continue.
    int OnInvoked(AdvancedMessageDialog* dlg) const override
    {
        collectStaticTexts(dlg, *texts);
        return answer;
    }

private:
    int answer;
    wxString* texts;
};

// ID is the primary key so that tests can put rows there first and see inserts refused or updated;
// NAME's length of 20 is what ShortColumnAsksBeforeTheRun shrinks to 2.
const char* const peopleTable =
    "create table PEOPLE (ID integer not null primary key, NAME varchar(20), QTY integer)";

// Adds only the PEOPLE mapping; every dialog, answer and database helper comes from
// RunImportFixture.
class RunImportTest : public RunImportFixture
{
protected:
    // people.csv mapped to PEOPLE, ID as the key.
    void loadPeople(const wxString& file = runData("people.csv"))
    {
        // A failing ASSERT here leaves only this helper: the test goes on, already marked failed.
        ASSERT_TRUE(loadCsv(file));
        // Node paths start with the file's base name: people.csv gives "people",
        // people-invalid.csv gives "people-invalid", so one mapping serves every copy of the file.
        const wxString table = wxFileName(file).GetName();
        map(table, "PEOPLE");
        // The third argument marks ID as key; UpdateWithoutKeyColumnsIsStopped maps it again with
        // false to take the key away.
        map(table + "/id", "ID", true);
        map(table + "/name", "NAME");
        map(table + "/qty", "QTY");
    }
};

} // namespace

TEST_F(RunImportTest, DelimitedFileWithEveryColumnTypeIsCommittedOnYes)
{
    createTables("create table ALLTYPES (ID integer not null primary key, SMALL smallint, BIG bigint, "
                 "AMOUNT numeric(15,2), RATIO double precision, NAME varchar(40), CODE char(3), BORN date, "
                 "STARTS time, STAMP timestamp, FLAG boolean, NOTE blob sub_type text)");
    ASSERT_TRUE(loadCsv(runData("types.csv")));
    // The run command stays off until a table is mapped.
    EXPECT_FALSE(frame->isCommandEnabled(idRunImport)) << "nothing mapped yet";
    map("types", "ALLTYPES");
    // Each field maps to its own name in capitals, and the comparison is true only for "id", so ID
    // is the one key column.
    for (const char* column : {"id", "small", "big", "amount", "ratio", "name", "code", "born", "starts", "stamp",
                               "flag", "note"})
        map(wxString("types/") + column, wxString(column).Upper(), wxString(column) == "id");
    EXPECT_TRUE(frame->isCommandEnabled(idRunImport));

    // Filled by AnswerBox with the caption, message, style and count of the boxes it answered.
    ShownBox question;
    // wxTEST_DIALOG expects the dialogs in this order: the options dialog first, then the
    // end-of-run question, answered Yes.
    wxTEST_DIALOG(runCommand(), ExpectOptions(), AnswerBox(wxID_YES, &question));
    EXPECT_EQ(question.caption, "Import complete");
    EXPECT_EQ(question.message, "All 3 records imported.\nDo you wish to commit?");
    // Masking tests both flags without tying the test to any other style bit.
    EXPECT_EQ(question.style & (wxYES_NO | wxICON_EXCLAMATION), wxYES_NO | wxICON_EXCLAMATION);
    // A clean file must raise no prompt; each one seen is reported with its code and text.
    for (const PromptSeen& p : prompts)
        ADD_FAILURE() << "prompt " << p.code << ": " << p.message;
    EXPECT_FALSE(runTransactionOpen());

    // One committed row checked against one predicate; why names the conversion under test.
    struct Case
    {
        int id;
        const char* predicate;
        const char* why;
    };
    const Case cases[] = {
        {1, "SMALL = 12 and BIG = 9000000000", "integers, one beyond 32 bits"},
        {1, "AMOUNT = 10.50 and RATIO = 0.25", "scaled numeric and double"},
        {2, "SMALL = -3 and RATIO = -1000.5", "negative numbers"},
        {2, "NAME = 'Smith, Bob'", "a qualified field keeps its delimiter"},
        {1, "CODE = 'AB '", "CHAR pads"},
        {1, "BORN = date '2001-02-03' and STARTS = time '04:05:06'", "date and time by their formats"},
        {1, "STAMP = timestamp '2001-02-03 04:05:06'", "timestamp by its format"},
        {1, "FLAG", "boolean true"},
        {2, "not FLAG", "boolean false"},
        {1, "NOTE = 'first note'", "text blob"},
        {2, "NOTE = 'a \"quoted\" note'", "doubled qualifiers undone in a blob"},
        {3, "SMALL is null and AMOUNT is null and NAME is null and BORN is null and FLAG is null and NOTE is null",
         "empty fields as NULL"},
    };
    // Each query counts rows with that ID that also satisfy the predicate, so "1" proves the
    // conversion and "0" points at the failing case in the message.
    for (const Case& c : cases)
        EXPECT_EQ(committed("select count(*) from ALLTYPES where ID = " + std::to_string(c.id) + " and " +
                            c.predicate),
                  "1")
            << c.why << ": " << c.predicate;
}

TEST_F(RunImportTest, NoToTheQuestionRollsBack)
{
    createTables(peopleTable);
    loadPeople();
    ShownBox question;
    wxTEST_DIALOG(runCommand(), ExpectOptions(), AnswerBox(wxID_NO, &question));
    // people.csv holds four records; No must leave none of them committed.
    EXPECT_EQ(question.message, "All 4 records imported.\nDo you wish to commit?");
    EXPECT_EQ(committed("select count(*) from PEOPLE"), "0");
    EXPECT_FALSE(runTransactionOpen());
}

// Yes to the question, and the database refuses the commit: the database
// box, the run rolled back, no transaction left open.
TEST_F(RunImportTest, ARefusedCommitIsShownAndRolledBack)
{
    createTables(peopleTable);
    // Set up before reconnect() and armed only after loading, so the load and the mapping run
    // normally and only the run's commit meets the refusal.
    CommitRefusal refusal(*database);
    reconnect();
    loadPeople();
    refusal.arm();
    ShownBox question, refused;
    // Two boxes in order: the question answered Yes, then the database's refusal answered OK.
    wxTEST_DIALOG(runCommand(), ExpectOptions(), AnswerBox(wxID_YES, &question), AnswerBox(wxID_OK, &refused));
    EXPECT_EQ(question.caption, "Import complete");
    EXPECT_EQ(refused.count, 1);
    EXPECT_EQ(refused.caption, "Database error");
    EXPECT_TRUE(refused.message.Contains("commit refused by the test")) << refused.message;
    EXPECT_EQ(committed("select count(*) from PEOPLE"), "0");
    EXPECT_FALSE(runTransactionOpen());
    // The refused commit must not leave a transaction open on the database from anywhere else
    // either.
    EXPECT_EQ(othersOpenTransactions(), 0);
    refusal.disarm();
    // With the refusal disarmed, the same mapping and run must commit all four rows, showing the
    // earlier rollback left nothing in the way.
    wxTEST_DIALOG(runCommand(), ExpectOptions(), AnswerBox(wxID_YES, &question));
    EXPECT_EQ(committed("select count(*) from PEOPLE"), "4") << "the same run goes through once allowed";
}

TEST_F(RunImportTest, CancelInTheOptionsDialogChangesNothing)
{
    createTables(peopleTable);
    loadPeople();
    // The last project file is removed first, so its absence after Cancel proves the cancelled run
    // wrote nothing.
    const wxString lastProject = ProjectSettings::getLastProjectPath();
    if (wxFileExists(lastProject))
        wxRemoveFile(lastProject);
    // Default options answered Cancel; no other dialog is expected, so a question box here would
    // fail the test.
    wxTEST_DIALOG(runCommand(), ExpectOptions({}, wxID_CANCEL));
    EXPECT_FALSE(wxFileExists(lastProject)) << "no last.dip before the run starts";
    EXPECT_FALSE(getDatabaseSession().getTransaction()) << "no transaction was started";

    // The run writes it once started.
    ShownBox question;
    // A started run writes the file even when its question is answered No.
    wxTEST_DIALOG(runCommand(), ExpectOptions(), AnswerBox(wxID_NO, &question));
    EXPECT_TRUE(wxFileExists(lastProject));
}

TEST_F(RunImportTest, ACharacterSetWithoutAnExactConverterStopsTheRunBeforeTheOptions)
{
    createTables(peopleTable);
    loadPeople();
    // The connection test refuses such a set; should one still be current,
    // the run must not write text under it.
    getDatabaseSession().getCharsetConverter().setCharset("GB18030");
    // Only the box: the options dialog would fail the expectation.
    ShownBox box;
    // Only the box is expected: if the options dialog came up instead, wxTEST_DIALOG would fail.
    wxTEST_DIALOG(runCommand(), AnswerBox(wxID_OK, &box));
    EXPECT_EQ(box.count, 1);
    EXPECT_EQ(box.caption, "Connection character set");
    // The message names both the set in use and UTF8.
    EXPECT_TRUE(box.message.Contains("GB18030")) << box.message;
    EXPECT_TRUE(box.message.Contains("UTF8")) << box.message;
    EXPECT_FALSE(getDatabaseSession().getTransaction()) << "no transaction was started";
    EXPECT_EQ(committed("select count(*) from PEOPLE"), "0");

    getDatabaseSession().getCharsetConverter().setCharset("UTF8");
    int optionsShown = 0;
    ShownBox question;
    // optionsShown counts the options dialogs, proving the run reached them this time.
    wxTEST_DIALOG(runCommand(), ExpectOptions({}, wxID_OK, &optionsShown), AnswerBox(wxID_YES, &question));
    EXPECT_EQ(optionsShown, 1) << "a served set runs";
    EXPECT_EQ(committed("select count(*) from PEOPLE"), "4");
}

TEST_F(RunImportTest, InsertUpdateAndBothAgainstExistingRows)
{
    struct Case
    {
        bool insertNew, updateExisting;
        const char* caption;
        const char* message;
        // "-" covers a missing row as well as a NULL name, since coalesce turns both into an empty
        // string.
        const char* names;   // names of IDs 1..4 after the commit, "-" for no row
        const char* why;
    };
    const Case cases[] = {
        {true, false, "Partial import", "2 of 4 records imported.\nDo you wish to commit?", "old1,old2,Cid,Dan",
         "insert only: the existing rows are refused and stay"},
        {false, true, "Partial import", "2 of 4 records imported.\nDo you wish to commit?", "Ann,Bob,-,-",
         "update only: the new rows are refused"},
        {true, true, "Import complete", "All 4 records imported.\nDo you wish to commit?", "Ann,Bob,Cid,Dan",
         "both: existing rows updated after the duplicate key"},
    };
    createTables(peopleTable);
    loadPeople();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The same two old rows before each case, so every case starts alike.
        database->exec("delete from PEOPLE; insert into PEOPLE values (1, 'old1', 1); "
                       "insert into PEOPLE values (2, 'old2', 2)");
        ShownBox question;
        // With the third argument false, refused records raise no prompt, as checked below;
        // CancelIsSeenAmongRefusedRecords passes true and gets RECORD_EXISTS.
        wxTEST_DIALOG(runCommand(), ExpectOptions(quickImport(c.insertNew, c.updateExisting, false)),
                      AnswerBox(wxID_YES, &question));
        EXPECT_EQ(question.caption, c.caption);
        EXPECT_EQ(question.message, c.message);
        wxString names;
        for (int id = 1; id <= 4; ++id) {
            const std::string name = committed("select coalesce(NAME, '') from PEOPLE where ID = " + std::to_string(id));
            // The first name goes in with no comma: id 1 gives "old1", then ",old2" and so on.
            names += (id > 1 ? "," : "") + (name.empty() ? wxString("-") : wxString(name));
        }
        EXPECT_EQ(names, c.names);
        EXPECT_TRUE(prompts.empty()) << "errors are not reported";
    }
}

TEST_F(RunImportTest, PromptAnswersDecideTheCount)
{
    createTables(peopleTable);
    loadPeople(runData("people-invalid.csv"));

    // Skip the first bad record, set the second's value to NULL.
    answers = {{wxID_OK, true}, {wxID_APPLY, true}};
    ShownBox question;
    wxTEST_DIALOG(runCommand(), ExpectOptions(), AnswerBox(wxID_YES, &question));
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0].code, "INVALID_VALUE");
    EXPECT_EQ(question.caption, "Partial import");
    // Five records, one skipped and one kept with a NULL: 4 of 5.
    EXPECT_EQ(question.message, "4 of 5 records imported.\nDo you wish to commit?");
    EXPECT_EQ(committed("select count(*) from PEOPLE"), "4");
    EXPECT_EQ(committed("select count(*) from PEOPLE where ID = 2"), "0") << "skipped";
    EXPECT_EQ(committed("select count(*) from PEOPLE where ID = 4 and QTY is null"), "1") << "set to NULL";

    // Stop ends the run: no question, nothing more written.
    database->exec("delete from PEOPLE");
    prompts.clear();
    answers = {{wxID_CANCEL, true}};
    // No question is expected: the stop ends the run before it, and any box would fail the test.
    wxTEST_DIALOG(runCommand(), ExpectOptions());
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_EQ(committed("select count(*) from PEOPLE"), "0");
    EXPECT_FALSE(runTransactionOpen());
}

TEST_F(RunImportTest, RememberedAnswersLastOneRun)
{
    createTables(peopleTable);
    loadPeople(runData("people-invalid.csv"));

    // Skip, remembered: the second bad record is skipped without a prompt.
    answers = {{wxID_OK, false}};
    ShownBox question;
    wxTEST_DIALOG(runCommand(), ExpectOptions(), AnswerBox(wxID_NO, &question));
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(question.message, "3 of 5 records imported.\nDo you wish to commit?");

    // The next run asks again, and its own answer holds for it.
    prompts.clear();
    // NULL remembered for this run: both bad records go in with QTY NULL, all 5, and the two NULLs
    // counted below can only come from this run, the first having been answered No.
    answers = {{wxID_APPLY, false}};
    wxTEST_DIALOG(runCommand(), ExpectOptions(), AnswerBox(wxID_YES, &question));
    ASSERT_EQ(prompts.size(), 1u) << "the first run's answer is forgotten";
    EXPECT_EQ(prompts[0].code, "INVALID_VALUE");
    EXPECT_EQ(question.message, "All 5 records imported.\nDo you wish to commit?");
    EXPECT_EQ(committed("select count(*) from PEOPLE where QTY is null"), "2");
}

namespace {
// Answers a box with OK and notes the window the toolkit puts it above.
class NoteBoxParent : public wxExpectModalBase<wxMessageDialog, NoteBoxParent>
{
public:
    explicit NoteBoxParent(std::string* above) : above(above) {}

protected:
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        // The parent the toolkit would choose for the box, not the window that created it.
        const wxWindow* parent = dlg->GetParentForModalDialog();
        *above = parent ? parent->GetLabel().utf8_string() : "<none>";
        return wxID_OK;
    }

private:
    std::string* above;
};
} // namespace

TEST_F(RunImportTest, AStopBoxStandsAboveTheRunsProgress)
{
    createTables(peopleTable);
    const wxString file = home.home() + "/people-stop.csv";
    // The whole file is rewritten in binary; a failing ASSERT leaves only the lambda.
    const auto write = [&](const std::string& text) {
        wxFFile out(file, "wb");
        ASSERT_TRUE(out.Write(text.data(), text.size()));
    };
    write("id,name,qty\n1,Ann,1\n2,Bob,2\n3,Cid,3\n");
    loadPeople(file);
    // Changed after the analysis: a byte that is no UTF-8 stops the run.
    write("id,name,qty\n1,Ann,1\n2,B\xff" "b,2\n3,Cid,3\n");
    // A distinct label tells a box above the main window apart from one above the progress window
    // labelled "Importing records...".
    frame->SetLabel("main window");
    // Shown, so the main window is a real candidate parent and the check shows the progress window
    // is preferred.
    frame->Show();
    std::string above;
    wxTEST_DIALOG(runCommand(), ExpectOptions(), NoteBoxParent(&above));
    EXPECT_EQ(above, "Importing records...");
    EXPECT_EQ(committed("select count(*) from PEOPLE"), "0");
}

TEST_F(RunImportTest, CancelMidRunRollsBackWithoutABox)
{
    createTables(peopleTable);
    loadPeople(runData("people-invalid.csv"));
    // The user presses Cancel while the first prompt is up.
    onPrompt = [this](const RecordDialog::Prompt&) {
        ASSERT_NE(frame->runProgress, nullptr);
        frame->runProgress->cancel();
    };
    // No question box is expected: a cancelled run ends silently.
    wxTEST_DIALOG(runCommand(), ExpectOptions());
    EXPECT_EQ(prompts.size(), 1u);
    // Record 1 was written before the cancel, so a count of 0 proves the rollback undid it.
    EXPECT_EQ(committed("select count(*) from PEOPLE"), "0") << "record 1 went in before the cancel";
    EXPECT_FALSE(runTransactionOpen());
    // The progress window is gone once the run ends.
    EXPECT_EQ(frame->runProgress, nullptr);
}

TEST_F(RunImportTest, CancelIsSeenAmongRefusedRecords)
{
    // Every record is refused: the bar never moves, yet Cancel must work.
    createTables(peopleTable);
    // All four IDs exist, so with insert only every record is refused and the progress never
    // advances.
    database->exec("insert into PEOPLE values (1, 'a', 1); insert into PEOPLE values (2, 'b', 2); "
                   "insert into PEOPLE values (3, 'c', 3); insert into PEOPLE values (4, 'd', 4)");
    loadPeople();
    // The first refusal is reported; its answer then stands for the rest.
    answers = {{wxID_OK, false}};
    // The run must see the cancel after this prompt, though the remaining refusals raise no prompt
    // at all.
    onPrompt = [this](const RecordDialog::Prompt&) { frame->runProgress->cancel(); };
    wxTEST_DIALOG(runCommand(), ExpectOptions(quickImport(true, false, true)));
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].code, "RECORD_EXISTS");
    EXPECT_FALSE(runTransactionOpen());
}

TEST_F(RunImportTest, TheCommandDoesNotStartAgainWhileRunning)
{
    createTables(peopleTable);
    loadPeople(runData("people-invalid.csv"));
    int optionsShown = 0;
    // The command arrives again through the progress dialog's event loop.
    onPrompt = [this](const RecordDialog::Prompt&) { runCommand(); };
    ShownBox question;
    wxTEST_DIALOG(runCommand(), ExpectOptions({}, wxID_OK, &optionsShown), AnswerBox(wxID_NO, &question));
    // Still one options dialog: the nested call started no second run.
    EXPECT_EQ(optionsShown, 1);
    EXPECT_EQ(question.message, "3 of 5 records imported.\nDo you wish to commit?");
    EXPECT_FALSE(frame->runActive);
}

TEST_F(RunImportTest, InputThatFailsHalfWayStopsTheRun)
{
    createTables(peopleTable);
    const wxString file = home.home() + "/people-long.csv";
    std::string good = "id,name,qty\n";
    // 400 records, so record 300 is read well into the run rather than at its start.
    for (int i = 1; i <= 400; ++i)
        good += std::to_string(i) + ",name" + std::to_string(i) + "," + std::to_string(i) + "\n";
    {
        wxFFile out(file, "wb");
        ASSERT_TRUE(out.Write(good.data(), good.size()));
    }
    loadPeople(file);
    // The file changes after the analysis: a byte that is no UTF-8 at record 300.
    std::string bad = good;
    // find gives the newline before "300,name300"; the newline, the three digits and the comma
    // take offsets 0 to 4, so +5 is the 'n' of name300, and that byte becomes 0xFF.
    const size_t at = bad.find("\n300,name300") + 5;
    bad[at] = '\xff';
    {
        wxFFile out(file, "wb");
        ASSERT_TRUE(out.Write(bad.data(), bad.size()));
    }
    ShownBox stopped;
    // A single box answers the failure: caption "Import stopped", error icon, the file name and an
    // offset.
    wxTEST_DIALOG(runCommand(), ExpectOptions(), AnswerBox(wxID_OK, &stopped));
    EXPECT_EQ(stopped.caption, "Import stopped");
    EXPECT_TRUE(stopped.message.Contains(file)) << stopped.message;
    EXPECT_TRUE(stopped.message.Contains("offset")) << stopped.message;
    EXPECT_EQ(stopped.style & wxICON_ERROR, wxICON_ERROR);
    EXPECT_EQ(committed("select count(*) from PEOPLE"), "0");
    EXPECT_FALSE(runTransactionOpen());
}

// The file is read again for the run; the question must count what this run
// read, not what the analysis found when the file was loaded.
TEST_F(RunImportTest, QuestionCountsTheRecordsOfTheFileAsTheRunReadsIt)
{
    struct Case
    {
        // The rows written in place of people.csv's four rows after it was loaded.
        const char* fileAtRun;   // the 4 rows of people.csv when loaded
        const char* caption;
        const char* message;
        const char* why;
    };
    const Case cases[] = {
        {"id,name,qty\n1,Ann,10\n2,Bob,20\n3,Cid,30\n4,Dan,40\n9,Old,90\n", "Partial import",
         "4 of 5 records imported.\nDo you wish to commit?",
         "a row added and refused: four accepted is not all"},
        {"id,name,qty\n1,Ann,10\n2,Bob,20\n", "Import complete", "All 2 records imported.\nDo you wish to commit?",
         "two rows gone: both accepted is all"},
    };
    createTables(peopleTable);
    const wxString file = home.home() + "/people.csv";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh copy each round, overwriting, because the previous round wrote its own rows into
        // the file.
        ASSERT_TRUE(wxCopyFile(runData("people.csv"), file, true));
        loadPeople(file);
        {
            wxFFile out(file, "wb");
            ASSERT_TRUE(out.Write(c.fileAtRun, strlen(c.fileAtRun)));
        }
        // Row 9 is present before each run, so the added record in the first case is refused.
        database->exec("delete from PEOPLE; insert into PEOPLE values (9, 'kept', 1)");
        ShownBox question;
        wxTEST_DIALOG(runCommand(), ExpectOptions(quickImport(true, false, false)),
                      AnswerBox(wxID_NO, &question));
        EXPECT_EQ(question.caption.utf8_string(), c.caption);
        EXPECT_EQ(question.message.utf8_string(), c.message);
    }
}

TEST_F(RunImportTest, InputThatNoLongerOpensIsAnError)
{
    createTables(peopleTable);
    const wxString file = home.home() + "/people-gone.csv";
    ASSERT_TRUE(wxCopyFile(runData("people.csv"), file));
    loadPeople(file);
    // The file is gone after the load, so only the run's own opening of it can fail.
    ASSERT_TRUE(wxRemoveFile(file));
    ShownBox error;
    wxTEST_DIALOG(runCommand(), ExpectOptions(), AnswerBox(wxID_OK, &error));
    EXPECT_EQ(error.caption, "Error");
    // The exact text holds the full path given to the load.
    EXPECT_EQ(error.message, "Cannot open input file " + file + ".");
    EXPECT_FALSE(runTransactionOpen());
}

TEST_F(RunImportTest, ColumnMappedTwiceStopsBeforeTheOptions)
{
    createTables(peopleTable);
    loadPeople();
    // qty now also points at NAME, so PEOPLE.NAME has two fields.
    map("people/qty", "NAME");
    ShownBox box;
    // Only the box is expected: the check runs before the options dialog and starts no
    // transaction.
    wxTEST_DIALOG(runCommand(), AnswerBox(wxID_OK, &box));
    EXPECT_EQ(box.caption, "Duplicate mapping");
    // Fields are named as in the file, name before qty.
    EXPECT_EQ(box.message, "Table column PEOPLE.NAME is referenced in nodes name and qty");
    EXPECT_FALSE(getDatabaseSession().getTransaction());
}

// A heading holding a NUL is named by its mark in the box: GTK would end the
// message there, cutting the name and everything after it.
TEST_F(RunImportTest, AColumnMappedTwiceNamesAHeadingWithANulByItsMark)
{
    // Held for the whole test, so a toolkit critical raised while the box is built counts against
    // it.
    FailOnToolkitCriticals criticals;
    const wxString mark{wxUniChar(shownNulMark)};
    createTables(peopleTable);
    const wxString file = home.home() + "/nul-heading.csv";
    wxFFile out(file, "wb");
    ASSERT_TRUE(out.IsOpened());
    // The length is given so the NUL stays in the string: the 13 heading bytes plus the 9 of the
    // record make 22.
    const std::string bytes("id,na\0me,qty\n1,Ann,10\n", 22);
    // The file is closed and checked before loading, so every byte is on disk.
    ASSERT_TRUE(out.Write(bytes.data(), bytes.size()) == bytes.size() && out.Close());
    ASSERT_TRUE(loadCsv(file));
    map("nul-heading", "PEOPLE");
    map("nul-heading/id", "ID", true);
    // The field's path holds a real NUL; a null result would mean no such node was found.
    ASSERT_NE(map("nul-heading/na" + wxString(wxUniChar(0)) + "me", "NAME"), nullptr);
    map("nul-heading/qty", "NAME");
    ShownBox box;
    wxTEST_DIALOG(runCommand(), AnswerBox(wxID_OK, &box));
    EXPECT_EQ(box.caption, "Duplicate mapping");
    // The mark stands where the NUL was, and the rest of the name and " and qty" follow it.
    EXPECT_EQ(box.message, "Table column PEOPLE.NAME is referenced in nodes na" + mark + "me and qty");
}

TEST_F(RunImportTest, TableNamedLikeAColumnIsNoDoubleMapping)
{
    // A table node's mapped name is a table name: only columns meet columns.
    createTables("create table NAME (ID integer not null primary key, NAME varchar(20), QTY integer)");
    ASSERT_TRUE(loadCsv(runData("people.csv")));
    map("people", "NAME");
    map("people/id", "ID", true);
    map("people/name", "NAME");
    // An empty result from the check, started at the root with no item to skip, means no duplicate
    // was found; it must not throw either.
    EXPECT_NO_THROW(EXPECT_EQ(frame->checkColumnMappings(frame->inputTree->GetRootItem(), wxTreeItemId()), ""));
    ShownBox question;
    wxTEST_DIALOG(runCommand(), ExpectOptions(), AnswerBox(wxID_YES, &question));
    EXPECT_EQ(committed("select count(*) from NAME"), "4");
}

TEST_F(RunImportTest, ShortColumnAsksBeforeTheRun)
{
    // NAME holds only two characters, shorter than the names in people.csv.
    createTables("create table PEOPLE (ID integer not null primary key, NAME varchar(2), QTY integer)");
    loadPeople();

    wxString texts;
    // Cancel is the box's Stop: no options dialog, and nothing is started.
    wxTEST_DIALOG(runCommand(), AnswerAdvancedBox(wxCANCEL, &texts));   // "&Stop"
    EXPECT_TRUE(texts.Contains("Possible truncated data")) << texts;
    EXPECT_TRUE(texts.Contains("PEOPLE.NAME")) << texts;
    // QTY, an integer, has no length to compare and is not listed.
    EXPECT_FALSE(texts.Contains("PEOPLE.QTY")) << "only character columns have a length";
    EXPECT_FALSE(getDatabaseSession().getTransaction());

    texts.clear();
    int optionsShown = 0;
    // OK is the box's Continue, and the options dialog must then come up.
    wxTEST_DIALOG(runCommand(), AnswerAdvancedBox(wxOK, &texts),   // "&Continue"
                  ExpectOptions({}, wxID_CANCEL, &optionsShown));
    EXPECT_EQ(optionsShown, 1);
}

TEST_F(RunImportTest, UpdateWithoutKeyColumnsIsStopped)
{
    createTables(peopleTable);
    loadPeople();
    // false takes the key mark off ID, leaving PEOPLE without key columns.
    map("people/id", "ID", false);
    ShownBox stopped;
    // Update is asked for, which needs a key: the run stops with a box after the options dialog.
    wxTEST_DIALOG(runCommand(), ExpectOptions(quickImport(true, true, true)), AnswerBox(wxID_OK, &stopped));
    EXPECT_EQ(stopped.caption, "Import stopped");
    EXPECT_EQ(stopped.message, "Need primary key column(s) to update records in PEOPLE");
    EXPECT_FALSE(runTransactionOpen());
    EXPECT_EQ(committed("select count(*) from PEOPLE"), "0");
}

TEST_F(RunImportTest, DatabaseFailureWhilePreparingRollsBackAndPassesOn)
{
    // Not a stop: the failure goes on to the main loop's box, but the run's
    // transaction does not stay open behind it.
    createTables(peopleTable);
    loadPeople();
    // A column the table does not have makes the database fail while the run prepares its
    // statements.
    map("people/qty", "NO_SUCH_COLUMN");
    // The IBPP exception must escape runCommand, while the options dialog is still answered as
    // expected.
    wxTEST_DIALOG(EXPECT_THROW(runCommand(), IBPP::Exception), ExpectOptions());
    EXPECT_FALSE(runTransactionOpen());
    EXPECT_FALSE(frame->runActive);
    EXPECT_EQ(frame->runProgress, nullptr);
}

TEST_F(RunImportTest, FixedWidthLinesWithAHeading)
{
    createTables("create table STOCK (CODE char(4) not null primary key, QTY integer)");
    // The heading line names the fields CODE and QTY, the paths mapped below.
    frame->settings.set("flat_colnames_first_line", "1");
    frame->settings.set("firstlinecolnames", "0");
    frame->settings.set("trim", "1");
    frame->settings.set("marker_1", "4");
    ASSERT_TRUE(loadFixedWidth(runData("stock-lines.txt")));
    map("stock-lines", "STOCK");
    map("stock-lines/CODE", "CODE", true);
    map("stock-lines/QTY", "QTY");
    ShownBox question;
    wxTEST_DIALOG(runCommand(), ExpectOptions(), AnswerBox(wxID_YES, &question));
    EXPECT_EQ(question.message, "All 3 records imported.\nDo you wish to commit?");
    // Three rows, not four: the heading line is not counted as a record.
    EXPECT_EQ(committed("select count(*) from STOCK"), "3") << "the heading line is no record";
    EXPECT_EQ(committed("select QTY from STOCK where CODE = 'C003'"), "150");
}

TEST_F(RunImportTest, FixedWidthRecordsWithLengthAndOffset)
{
    createTables("create table STOCK (CODE char(4) not null primary key, QTY integer)");
    frame->settings.set("trim", "1");
    frame->settings.set("marker_1", "4");
    // Settings spelled as the program reads them; with no heading, fields are named Column1 and
    // Column2.
    frame->settings.set("fixed_record_lenght", "1");
    frame->settings.set("flat_rec_len", "9");
    frame->settings.set("first_record_offset", "8");
    ASSERT_TRUE(loadFixedWidth(runData("stock-records.txt")));
    map("stock-records", "STOCK");
    map("stock-records/Column1", "CODE", true);
    map("stock-records/Column2", "QTY");
    ShownBox question;
    wxTEST_DIALOG(runCommand(), ExpectOptions(), AnswerBox(wxID_YES, &question));
    EXPECT_EQ(question.message, "All 3 records imported.\nDo you wish to commit?");
    // LIST joins the ordered rows with ';', trim drops CHAR padding, and the cast gives a plain
    // string to compare.
    EXPECT_EQ(committed("select cast(list(trim(CODE) || '=' || QTY, ';') as varchar(100)) "
                        "from (select * from STOCK order by CODE)"),
              "A001=12;B002=7;C003=150");
}

TEST_F(RunImportTest, XmlOrdersAndTheirLinesIntoTwoTables)
{
    createTables("create table ORDERS (ID integer not null primary key, CUSTOMER varchar(20));"
                 "create table LINES (ORDER_ID integer not null, LINE_NO integer not null, PRODUCT varchar(20), "
                 "QTY integer, primary key (ORDER_ID, LINE_NO))");
    ASSERT_TRUE(loadXml(runData("orders.xml")));
    map("shop/order", "ORDERS");
    map("shop/order/id", "ID", true);
    map("shop/order/customer", "CUSTOMER");
    map("shop/order/line", "LINES");
    map("shop/order/line/no", "LINE_NO", true);
    map("shop/order/line/product", "PRODUCT");
    // NodeData is the line element's own text, here the quantity.
    map("shop/order/line/NodeData", "QTY");   // the line element's own text
    // The master column: the order's key carried into each line.
    auto* link = new NodeData(node("shop/order/id"));
    link->name = "id";
    link->setMapping("ORDER_ID", true);
    frame->inputTree->AppendItem(item("shop/order/line"), link->name, -1, -1, link);

    ShownBox question;
    wxTEST_DIALOG(runCommand(), ExpectOptions(), AnswerBox(wxID_YES, &question));
    // Two orders and three lines: five records in all.
    EXPECT_EQ(question.message, "All 5 records imported.\nDo you wish to commit?");
    EXPECT_EQ(committed("select cast(list(ID || '=' || CUSTOMER, ';') as varchar(200)) "
                        "from (select * from ORDERS order by ID)"),
              "1=Ann;2=Bob");
    EXPECT_EQ(committed("select cast(list(ORDER_ID || '.' || LINE_NO || '=' || PRODUCT || 'x' || QTY, ';') "
                        "as varchar(200)) from (select * from LINES order by ORDER_ID, LINE_NO)"),
              "1.1=penx2;1.2=inkx3;2.1=paperx1");

    // Again with the lines' columns unmapped: a warning, and the orders alone.
    database->exec("delete from LINES; delete from ORDERS");
    for (const char* path : {"shop/order/line/no", "shop/order/line/product", "shop/order/line/NodeData"})
        map(path, "[none]");
    link->setMapping("[none]", false);
    ShownBox warning;
    // A warning box comes before the question; the lines table is left out of the run.
    wxTEST_DIALOG(runCommand(), ExpectOptions(), AnswerBox(wxID_OK, &warning), AnswerBox(wxID_YES, &question));
    EXPECT_EQ(warning.caption, "Warning");
    EXPECT_EQ(question.message, "All 2 records imported.\nDo you wish to commit?");
    EXPECT_EQ(committed("select count(*) from ORDERS"), "2");
    EXPECT_EQ(committed("select count(*) from LINES"), "0");
}

namespace {

// The same road through the loopback server.
class RemoteRunImportTest : public RunImportTest
{
protected:
    void SetUp() override
    {
        // Without a server the test is skipped, unless remoteServerRequired() makes that a
        // failure.
        if (!server.available) {
            if (remoteServerRequired())
                FAIL() << "CI=true but " << remoteServerMissing();
            GTEST_SKIP() << remoteServerMissing();
        }
        // The server's database is put in place before the base SetUp, which then works against
        // it.
        database = std::make_unique<TempDatabase>(server);
        RunImportTest::SetUp();
    }
    void TearDown() override
    {
        // frame exists only once the base SetUp has run; a skipped or failed SetUp never reaches
        // it.
        if (frame)
            RunImportTest::TearDown();
    }
    RemoteServer server;
};

} // namespace

TEST_F(RemoteRunImportTest, DelimitedFileOverTheServer)
{
    createTables(peopleTable);
    database->exec("insert into PEOPLE values (1, 'old', 1)");
    loadPeople(runData("people-invalid.csv"));
    // The first bad record, ID 2, gets QTY NULL; the second, ID 4, is skipped.
    answers = {{wxID_APPLY, true}, {wxID_OK, true}};
    ShownBox question;
    // Insert and update: ID 1 'old' becomes Ann, and only ID 4 is missing, so 4 of 5.
    wxTEST_DIALOG(runCommand(), ExpectOptions(quickImport(true, true, true)), AnswerBox(wxID_YES, &question));
    EXPECT_EQ(question.message, "4 of 5 records imported.\nDo you wish to commit?");
    // coalesce prints a NULL QTY as "null" inside the joined list.
    EXPECT_EQ(committed("select cast(list(ID || '=' || NAME || ':' || coalesce(QTY, 'null'), ';') as varchar(200)) "
                        "from (select * from PEOPLE order by ID)"),
              "1=Ann:10;2=Bob:null;3=Cid:30;5=Eve:50");
    EXPECT_FALSE(runTransactionOpen());
}

// A field mapped to a column whose name matches only once folded (ß and
// ss), the column renamed and the database tree refreshed: the run writes
// to the column by its new name.
TEST_F(RunImportTest, AMappingKeptAfterARenameTakesTheNewSpelling)
{
    // The column's name, quoted, holds UTF-8 ß; the literal is split so E is not read into the hex
    // escape.
    createTables("create table ADRESSEN (ID integer not null primary key, \"STRA\xc3\x9f" "E\" varchar(40))");
    const wxString file = home.home() + "/adressen.csv";
    {
        wxFFile out(file, "wb");
        ASSERT_TRUE(out.IsOpened());
        out.Write(wxString("id,strasse\n1,Hauptstrasse 1\n2,Ringweg 7\n"));
    }
    // With this setting, automatic mapping matches strasse to STRAßE only after folding ß to ss.
    frame->settings.set("case", "1");
    ASSERT_TRUE(loadCsv(file));
    frame->autoMapTree(frame->inputTree->GetRootItem());
    ASSERT_EQ(node("adressen/strasse")->dbName, wxString::FromUTF8("STRA\xc3\x9f" "E"));

    // The column is renamed behind the program's back; the refresh below must carry the mapping
    // over.
    database->exec("alter table ADRESSEN alter column \"STRA\xc3\x9f" "E\" to STRASSE");
    wxCommandEvent refresh;
    ShownBox mismatch;
    // Any box during the refresh is recorded rather than expected, so a count of 0 means no
    // mismatch was reported.
    wxTEST_DIALOG(frame->OnRefresh(refresh), RecordBoxes(&mismatch));
    EXPECT_EQ(mismatch.count, 0) << mismatch.message;
    EXPECT_EQ(node("adressen/strasse")->dbName, "STRASSE") << "the database's own spelling";
    // The field is still shown bold after the refresh.
    EXPECT_TRUE(frame->inputTree->IsBold(item("adressen/strasse")));

    std::string escaped;
    // Any exception from the run is caught and kept as text, so a bad column name shows as a
    // message instead of ending the test inside wxTEST_DIALOG.
    auto run = [&] {
        try {
            runCommand();
        } catch (const std::exception& e) {
            escaped = e.what();
        }
    };
    ShownBox question;
    wxTEST_DIALOG(run(), ExpectOptions(), AnswerBox(wxID_YES, &question));
    EXPECT_EQ(escaped, "") << "the run sent a name the table does not have";
    EXPECT_EQ(question.message, "All 2 records imported.\nDo you wish to commit?");
    // Both rows are found under the new name STRASSE with their exact texts.
    EXPECT_EQ(committed("select count(*) from ADRESSEN where STRASSE in ('Hauptstrasse 1', 'Ringweg 7')"), "2");
}
