// A database reached through a WIN1252 connection, with table and column
// names outside ASCII: what the server says about them reaches the user
// readable (the SQL dialog's box, the boxes a failed run ends in), the
// comparer's columns carry their names, and a record of the file whose
// other values do not convert never makes its table row "not in input".
#include "core/Errors.h"
#include "core/ServerText.h"
#include "engine/RecordProcessor.h"
#include "engine/ResultColumns.h"
#include "gui/Application.h"
#include "gui/SqlDialog.h"
#include "core/NodeData.h"
#include "engine/RecordDialog.h"
#include "engine/RecordValues.h"

#include "GuiTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

// The names as the user writes them, and as WIN1252 bytes for the set-up.
const wxString table = L"GR\u00D6SSE";
// Each name appears twice: once as the user types it, in wide characters, and once as the bytes
// that SetUp splices straight into its SQL.
const wxString height = L"H\u00D6HE";
const wxString checked = L"GEPR\u00DC" L"FT";
const std::string tableBytes = "GR\xD6SSE";
const std::string heightBytes = "H\xD6HE";
// The literal is split because a \x escape takes every hex digit that follows it. Written as one
// literal, the F after DC would be read as part of the escape.
const std::string checkedBytes = "GEPR\xDC" "FT";

// Converts to UTF-8 so that comparisons and gtest's failure messages deal in bytes that print
// readably, whatever wxString holds.
std::string shown(const wxString& s)
{
    return std::string(s.utf8_str());
}

// The database is made, and its tables created, through WIN1252
// connections, so the names below travel as that set's bytes.
class Win1252Connection : public ::testing::Test
{
protected:
    // Only the database needs an argument, its character set; every other member starts empty, and
    // answer starts at wxID_OK.
    Win1252Connection() : t("WIN1252") {}

    void SetUp() override
    {
        // Three rows: IDs 1 and 2 with heights 10 and 20, and ID 3 with a NULL height. The first
        // test reads 10 back from row 1, and the last test's NULL case depends on row 3.
        t.exec("create table \"" + tableBytes + "\" (\"ID\" integer not null primary key, \"" +
               heightBytes + "\" integer, \"" + checkedBytes + "\" date);"
               "insert into \"" + tableBytes + "\" values (1, 10, '2024-01-01');"
               "insert into \"" + tableBytes + "\" values (2, 20, '2024-02-02');"
               "insert into \"" + tableBytes + "\" values (3, null, '2024-03-03')");
        DatabaseSession& s = getDatabaseSession();
        // If this fails, the fatal failure ends SetUp, and gtest then skips the test body, so no
        // test runs against a session that is not connected.
        ASSERT_TRUE(s.connect(stdToWx(t.server()), stdToWx(t.path()), stdToWx(t.user()),
                              stdToWx(t.password()), "WIN1252"));
        s.acceptCandidate();
        // The session is connected and accepted, and a transaction is started, before any test
        // prepares a statement through it.
        s.startTransaction();
        RecordDialog::resetAnswers();
        // The lambda records each prompt's code in promptCodes, in order, and answers with
        // whatever answer holds at that moment. A test can therefore change the answer case by
        // case.
        RecordDialog::setAnswerSource([this](const RecordDialog::Prompt& p) {
            promptCodes.push_back(p.code);
            return answer;
        });
    }

    void TearDown() override
    {
        // The source captures the fixture through this, so it is cleared before the fixture goes,
        // and no later prompt can reach a destroyed object.
        RecordDialog::setAnswerSource({});
        RecordDialog::resetAnswers();
        // The session's connection must go before the database is dropped.
        releaseDatabaseSession();
    }

    // The nodes vector owns each NodeData, so the pointers handed to processors stay valid until
    // the fixture ends. Each call adds a new node, even for a name used before. Only the first
    // argument is lowercased; dbName keeps the name exactly as given, and key sets primaryKey.
    NodeData* column(const wxString& dbName, bool key = false)
    {
        nodes.push_back(std::make_unique<NodeData>(dbName.Lower(), false, false, "%Y-%m-%d   ",
                                                   "%H:%M:%S   ", "%Y-%m-%d %H:%M:%S", "."));
        NodeData* n = nodes.back().get();
        n->dbName = dbName;
        n->primaryKey = key;
        return n;
    }

    // A real engine failure on the session's connection.
    IBPP::SQLException failureOf(const wxString& sql)
    {
        // The SQL is converted with the session's own converter, so the name reaches the engine as
        // WIN1252 bytes and the engine's complaint comes from a real prepare or execute.
        try {
            IBPP::Statement st = getDatabaseSession().createStatement();
            st->Prepare(wxToStd(sql, getDatabaseSession().getCharsetConverter()));
            st->Execute();
        } catch (const IBPP::SQLException& e) {
            return e;
        }
        // A statement that succeeds yields no exception to return, so the test is stopped here
        // instead of going on with an empty failure.
        throw std::runtime_error("the statement did not fail: " + shown(sql));
    }

    // The database that SetUp fills and the session then connects to.
    TempDatabase t;
    std::vector<std::unique_ptr<NodeData>> nodes;
    // The codes of the prompts the answer source was asked, in the order they were asked.
    std::vector<wxString> promptCodes;
    // What every prompt returns. The last test sets it per case.
    RecordDialog::Answer answer{wxID_OK, true};
};

// Every statement the program prepares (the run's, the comparer's, the SQL
// dialog's) goes through the session in the connection's character set.
TEST_F(Win1252Connection, StatementsArePreparedInTheConnectionCharacterSet)
{
    DatabaseSession& session = getDatabaseSession();
    IBPP::Statement st = session.createStatement();
    // prepare converts the wide SQL through the connection's set. Row 1's height, 10, coming back
    // shows that the names matched the bytes SetUp created.
    session.prepare(st, L"select \"H\u00D6HE\" from \"GR\u00D6SSE\" where \"ID\" = 1");
    st->Execute();
    ASSERT_TRUE(st->Fetch()) << "names WIN1252 holds reach the server as those names";
    int value = 0;
    st->Get(1, value);
    EXPECT_EQ(value, 10);

    IBPP::Statement refused = session.createStatement();
    try {
        // The ideograph has no byte in WIN1252. prepare must throw a LogicException before
        // anything reaches the server; any other exception ends the test as an error.
        session.prepare(refused, L"select * from \"\u8868\"");
        ADD_FAILURE() << "a name WIN1252 cannot hold must not reach the server changed";
    } catch (const IBPP::LogicException& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("cannot hold"), std::string::npos) << text;
        EXPECT_NE(text.find("WIN1252"), std::string::npos) << "the set is named: " << text;
    }
}

TEST_F(Win1252Connection, TheSqlDialogsBoxNamesWhatTheServerRefused)
{
    struct Case
    {
        const char* why;
        wxString sql;
        wxString named;
    };
    // The duplicate-key case relies on SetUp having inserted ID 1 already.
    const Case cases[] = {
        {"an unknown table is quoted back by the engine",
         L"select * from \"GR\u00D6SSE_ALT\"", L"GR\u00D6SSE_ALT"},
        {"a duplicate key names the table it happened in",
         L"insert into \"GR\u00D6SSE\" (\"ID\") values (1)", L"on table \"GR\u00D6SSE\""},
        {"an unknown column of a known table",
         L"select \"BR\u00C4ITE\" from \"GR\u00D6SSE\"", L"BR\u00C4ITE"},
    };
    for (const Case& c : cases) {
        SqlDialog dlg(nullptr, "Run a query");
        ShownBox box;
        // Two steps: the first sets the SQL, clicks Execute and records the one box that appears;
        // the second clicks Cancel, which is why the modal result must be wxID_CANCEL.
        const int rc = showModalWithSteps(dlg, {[&] {
                                                    dlg.setSql(c.sql);
                                                    wxTEST_DIALOG(clickButton(dlg.executeButton),
                                                                  RecordBoxes(&box));
                                                },
                                                [&] { clickButton(dlg.cancelButton); }});
        EXPECT_EQ(rc, wxID_CANCEL) << c.why;
        EXPECT_EQ(box.count, 1) << c.why;
        EXPECT_EQ(box.caption, "Database error") << c.why;
        // The box must lead with the engine's own words and must quote the name back unmangled, in
        // the case's wide form.
        EXPECT_TRUE(box.message.StartsWith("Engine Message")) << c.why << ": " << shown(box.message);
        EXPECT_TRUE(box.message.Contains(c.named)) << c.why << ": " << shown(box.message);
    }
}

TEST_F(Win1252Connection, EveryErrorBoxShowsTheEngineWords)
{
    // One real engine failure is shared by all four cases, so only the showing function differs
    // between them.
    const IBPP::SQLException e = failureOf(L"select * from \"GR\u00D6SSE_ALT\"");
    struct Case
    {
        const char* why;
        std::function<void()> show;
        const char* caption;
    };
    // The captions differ in case as well as wording: showDatabaseExceptionBox uses "Database
    // Error", while showDatabaseErrorBox uses "Database error".
    const Case cases[] = {
        {"a whole operation failed on the database", [&] { showDatabaseExceptionBox(e); },
         "Database Error"},
        {"a database function reports its own failure", [&] { showDatabaseErrorBox(e); },
         "Database error"},
        {"an exception the caller did not expect", [&] { showUnexpectedExceptionBox(e); },
         "Unexpected Error"},
        {"an exception that escaped an event handler", [&] { showLoopErrorBox(e); },
         "Unexpected Error"},
    };
    for (const Case& c : cases) {
        ShownBox box;
        wxTEST_DIALOG(c.show(), RecordBoxes(&box));
        EXPECT_EQ(box.count, 1) << c.why;
        EXPECT_EQ(box.caption, c.caption) << c.why;
        // The engine puts the table's name on the line after "Table unknown". It must arrive
        // converted back from WIN1252 so that it matches the wide name.
        EXPECT_TRUE(box.message.Contains(L"Table unknown\nGR\u00D6SSE_ALT")) << c.why << ": "
                                                                           << shown(box.message);
    }
}

// A run's statements are prepared inside the command; the client kit's
// failure leaves it and is shown by the event loop's runner.
TEST_F(Win1252Connection, AnImportWhosePrepareFailsShowsWhatTheServerSaid)
{
    struct Case
    {
        const char* why;
        wxString table;
        wxString column;
        wxString named;
    };
    // The first case maps height, a column that does exist, next to one that does not. The second
    // maps columns of a table that does not exist.
    const Case cases[] = {
        {"a mapped column the table lacks", table, L"BR\u00C4ITE", L"BR\u00C4ITE"},
        {"a mapped table the database lacks", L"GR\u00D6SSE_ALT", height, L"GR\u00D6SSE_ALT"},
    };
    for (const Case& c : cases) {
        ImportRecordProcessor processor(true, true, false);
        processor.addColumn(column("ID", true));
        processor.addColumn(column(c.column));
        int rounds = 0;
        ShownBox box;
        int rc = -1;
        // On the first round, prepare throws out of the lambda, and the runner shows the box. On
        // the next round the lambda returns 7 and ends the loop, so rc being 7 proves the loop
        // went on past the exception.
        wxTEST_DIALOG(rc = runLoopSurvivingExceptions([&] {
                          if (rounds++ == 0)
                              processor.prepare(c.table);
                          return 7;
                      }),
                      RecordBoxes(&box));
        EXPECT_EQ(rc, 7) << c.why << ": the loop goes on after the box";
        EXPECT_EQ(box.count, 1) << c.why;
        EXPECT_EQ(box.caption, "Unexpected Error") << c.why;
        EXPECT_TRUE(box.message.Contains(c.named)) << c.why << ": " << shown(box.message);
    }
}

TEST_F(Win1252Connection, ResultColumnsCarryTheirNames)
{
    {
        SCOPED_TRACE("a comparison's columns, as the comparer's headers show them");
        CompareRecordProcessor p(true, true, true, false);
        DataGridRows rows;
        p.setResults(&rows);
        p.addColumn(column("ID", true));
        p.addColumn(column(height));
        p.addColumn(column(checked));
        // prepare also sets up the result columns, one per added node, in the order they were
        // added.
        p.prepare(table);
        ASSERT_EQ(rows.getColumnCount(), 3);
        EXPECT_EQ(shown(rows.getColumnName(0)), "ID");
        EXPECT_EQ(shown(rows.getColumnName(1)), shown(height));
        EXPECT_EQ(shown(rows.getColumnName(2)), shown(checked));
    }
    struct Case
    {
        const char* why;
        wxString sql;
        std::vector<wxString> names;
    };
    const Case cases[] = {
        {"an alias outside ASCII names the column",
         L"select \"H\u00D6HE\" as \"\u00C4RGER\", \"ID\" from \"GR\u00D6SSE\"", {L"\u00C4RGER", "ID"}},
        {"without an alias the column's own name",
         L"select \"GEPR\u00DC" L"FT\", \"H\u00D6HE\" from \"GR\u00D6SSE\"", {checked, height}},
    };
    for (const Case& c : cases) {
        IBPP::Statement st = getDatabaseSession().createStatement();
        st->Prepare(wxToStd(c.sql, getDatabaseSession().getCharsetConverter()));
        DataGridRows rows;
        // The columns come straight from the prepared statement, with nothing passed as the second
        // argument. An alias is taken as the name when there is one; otherwise the column's own
        // name is used.
        rows.setupColumns(st, {});
        ASSERT_EQ(size_t(rows.getColumnCount()), c.names.size()) << c.why;
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(shown(rows.getColumnName(int(i))), shown(c.names[i])) << c.why;
    }
}

// Whatever the prompt's answer, a record whose key converted and whose row
// was found has that row: the scan must not offer it for deletion.
TEST_F(Win1252Connection, ARecordWithABadValueKeepsItsRowOutOfTheMissingOnes)
{
    struct Case
    {
        const char* why;
        const wchar_t* id;
        bool badHeight;   // else the date is bad
        const wchar_t* bad;
        int answer;
        const char* code;
    };
    const Case cases[] = {
        {"a number that is none, skipped", L"1", true, L"zehn", wxID_OK, "INVALID_VALUE"},
        {"a number that is none, answered Set null", L"1", true, L"zehn", wxID_APPLY, "INVALID_VALUE"},
        {"a date that is none, skipped", L"2", false, L"2024-13-45", wxID_OK, "INVALID_VALUE"},
        {"a date that is none, answered Set null", L"2", false, L"2024-13-45", wxID_APPLY,
         "INVALID_VALUE"},
        {"against NULL the text is filed unconverted and fails there", L"3", true, L"zehn", wxID_OK,
         "RECORD_FAIL_COMPARE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RecordDialog::resetAnswers();
        promptCodes.clear();
        // Answers are reset and the prompt log cleared so that each case sees exactly its own
        // single prompt.
        answer = {c.answer, true};

        // Each case gets fresh nodes and a fresh processor; the nodes from earlier cases stay
        // owned by the fixture.
        NodeData* id = column("ID", true);
        NodeData* h = column(height);
        NodeData* d = column(checked);
        CompareRecordProcessor p(true, true, true, true);
        DataGridRows rows;
        p.setResults(&rows);
        p.addColumn(id);
        p.addColumn(h);
        p.addColumn(d);
        p.prepare(table);

        RecordValues values;
        values.setValue(id, c.id);
        // Exactly one value is bad in each case: the height or the date, and the other one is
        // valid.
        values.setValue(h, c.badHeight ? c.bad : L"10");
        values.setValue(d, c.badHeight ? L"2024-01-01" : c.bad);
        // The record is skipped whether the answer skips it or sets the value to NULL. Only one
        // prompt comes, with the case's code.
        EXPECT_FALSE(p.processRecord(values)) << "the record is skipped";
        ASSERT_EQ(promptCodes.size(), 1u);
        EXPECT_EQ(promptCodes[0], c.code);

        struct Silent : CompareRecordProcessor::ScanProgress
        {
            // Shows nothing, and answers every pulse with true.
            bool pulse(const wxString&) override { return true; }
        } scan;
        p.findMissing(scan);
        std::set<std::string> missing;
        // Collects the ID, column 0, of every row the scan marked NotInInput.
        for (int r = 0; r < rows.getRowCount(); ++r)
            if (rows.getRowStatus(r) == RowStatus::NotInInput)
                missing.insert(shown(rows.getCellText(r, 0)));
        std::set<std::string> expected = {"1", "2", "3"};
        // For example, with id "1" the expected set is {"2", "3"}. Row 1 was matched by the
        // record's key even though the record itself was skipped.
        expected.erase(shown(c.id));
        EXPECT_EQ(missing, expected) << "the file has row " << shown(c.id);
    }
}

} // namespace
