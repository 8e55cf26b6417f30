// Session failures: each shows one "Database error" box (answered here) and
// returns false, leaving nothing committed and nothing open.
#include "core/DatabaseSession.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

namespace {

// Tally of the message boxes answered during one wxTEST_DIALOG; the count lets a test insist on
// exactly one box, and the texts kept are those of the last box answered.
struct ShownBox
{
    int count = 0;
    wxString message;
    wxString caption;
};

// Expectation for wxTEST_DIALOG: the testing framework calls OnInvoked instead of showing the
// wxMessageDialog, so the session's error box never blocks the run.
class RecordBox : public wxExpectModalBase<wxMessageDialog, RecordBox>
{
public:
    explicit RecordBox(ShownBox* out) : out(out) {}

protected:
    // The returned wxID_OK becomes the dialog's modal result, as if the user had pressed OK.
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        ++out->count;
        out->message = dlg->GetMessage();
        out->caption = dlg->GetCaption();
        return wxID_OK;
    }

private:
    // Not owned: the ShownBox is a local declared before wxTEST_DIALOG, so it outlives this
    // expectation.
    ShownBox* out;
};

// mon$state = 1 selects active transactions, and leaving out current_connection drops the
// fixture's own attachment, so the count covers what the session left open.
int othersOpenTransactions(const TempDatabase& t)
{
    return std::stoi(t.scalar("select count(*) from mon$transactions "
                              "where mon$attachment_id <> current_connection and mon$state = 1"));
}

// Only fills the session's candidate; the current connection changes only when the test calls
// acceptCandidate. The password is a separate argument so a test can pass a wrong one.
bool connectTo(const TempDatabase& t, const wxString& charset, const std::string& password)
{
    return getDatabaseSession().connect(stdToWx(t.server()), stdToWx(t.path()),
                                        stdToWx(t.user()), stdToWx(password), charset);
}

// Releases the session before the fixture drops the database.
struct SessionGuard
{
    // Works only when declared after the TempDatabase: locals are destroyed in reverse order, so
    // this runs first.
    ~SessionGuard() { releaseDatabaseSession(); }
};

TEST(SessionFailures, WrongPasswordOnTheServerShowsOneBoxAndKeepsTheCurrentConnection)
{
    RemoteServer server;
    QV_REQUIRE_REMOTE(server);
    TempDatabase t(server);
    SessionGuard guard;
    DatabaseSession& s = getDatabaseSession();

    // A WIN1252 client character set on a UTF8 database makes the converter differ from the
    // database charset, so the checks below can tell which connection's values remain.
    ASSERT_TRUE(connectTo(t, "WIN1252", t.password()));
    EXPECT_TRUE(s.getCandidateServerVersion().Contains("Firebird"));
    EXPECT_EQ(s.getCandidateDatabaseCharset(), "UTF8");
    s.acceptCandidate();
    const wxString version = s.getServerVersion();

    ShownBox box;
    bool ok = true;
    // Same server and file, wrong password: the candidate's version and charset are reset, while
    // the candidate converter and the accepted connection stay as they were.
    wxTEST_DIALOG(ok = connectTo(t, "UTF8", t.password() + "-wrong"), RecordBox(&box));
    EXPECT_FALSE(ok);
    EXPECT_EQ(box.count, 1);
    EXPECT_EQ(box.caption, "Database error");
    EXPECT_TRUE(box.message.StartsWith("Engine Message")) << box.message;
    EXPECT_FALSE(box.message.Contains(stdToWx(t.password()))) << "no password in the box";
    EXPECT_EQ(s.getCandidateServerVersion(), "Unable to retrieve");
    EXPECT_EQ(s.getCandidateDatabaseCharset(), "Unknown");
    EXPECT_EQ(s.getCandidateCharsetConverter().getCharset(), "WIN1252")
        << "a failed connection builds no converter";
    EXPECT_EQ(s.getCharsetConverter().getCharset(), "WIN1252");
    EXPECT_EQ(s.getServerVersion(), version);
    EXPECT_TRUE(s.getDatabase()->Connected());
}

TEST(SessionFailures, MissingEmbeddedDatabaseFails)
{
    SessionGuard guard;
    ShownBox box;
    bool ok = true;
    // No TempDatabase here: the path names no file, so only the session needs releasing.
    wxTEST_DIALOG(ok = getDatabaseSession().connect("", "/nonexistent/qv/none.fdb", "SYSDBA", "", "UTF8"),
                  RecordBox(&box));
    EXPECT_FALSE(ok);
    EXPECT_EQ(box.count, 1);
    EXPECT_EQ(getDatabaseSession().getCandidateServerVersion(), "Unable to retrieve");
    EXPECT_EQ(getDatabaseSession().getCandidateDatabaseCharset(), "Unknown");
}

// A unique index over duplicate values fails only at commit: the transaction
// would stay open, holding the table's metadata lock, so the next DDL
// statement would wait for ever.
TEST(SessionFailures, FailedExecuteSqlLeavesNothingCommittedAndNothingOpen)
{
    // Two equal rows, so the unique index of the first case can be declared but not built.
    TempDatabase t;
    t.exec("create table T (A integer); insert into T values (1); insert into T values (1)");
    SessionGuard guard;
    DatabaseSession& s = getDatabaseSession();
    ASSERT_TRUE(connectTo(t, "UTF8", t.password()));
    s.acceptCandidate();

    struct Case
    {
        const char* sql;
        const char* why;
    };
    const Case cases[] = {
        { "create unique index UX on T (A)", "fails at commit" },
        { "execute block as begin insert into T values (7); insert into T values ('x'); end",
          "fails half-way through execution" },
        { "insert into T values (", "rejected at prepare" },
        { "", "empty statement" },
    };
    for (const Case& c : cases) {
        ShownBox box;
        bool ok = true;
        // All cases share one session; checking open transactions inside the loop ties a leaked
        // transaction to the case that left it.
        wxTEST_DIALOG(ok = s.executeSql(c.sql), RecordBox(&box));
        EXPECT_FALSE(ok) << c.why;
        EXPECT_EQ(box.count, 1) << c.why;
        EXPECT_EQ(box.caption, "Database error") << c.why;
        EXPECT_EQ(othersOpenTransactions(t), 0) << c.why;
    }
    // Still two rows: the execute block's insert of 7 was undone together with its failing insert.
    EXPECT_EQ(t.scalar("select count(*) from T"), "2");
    EXPECT_EQ(t.scalar("select count(*) from rdb$indices where rdb$index_name = 'UX'"), "0");
    // The table's metadata is free again.
    EXPECT_TRUE(s.executeSql("alter table T add B integer"));
}

TEST(SessionFailures, StatementTextTheConnectionCannotHoldIsRefused)
{
    TempDatabase t;
    t.exec("create table T (NAME varchar(20))");
    SessionGuard guard;
    DatabaseSession& s = getDatabaseSession();
    ASSERT_TRUE(connectTo(t, "WIN1252", t.password()));
    s.acceptCandidate();

    ShownBox box;
    bool ok = true;
    // Omega has no WIN1252 code, so the statement text cannot be encoded for this connection and
    // nothing reaches the table.
    wxTEST_DIALOG(ok = s.executeSql(wxString::FromUTF8("insert into T values ('Ωmega')")),
                  RecordBox(&box));
    EXPECT_FALSE(ok);
    EXPECT_EQ(box.count, 1);
    EXPECT_TRUE(box.message.Contains("WIN1252")) << box.message;
    EXPECT_EQ(t.scalar("select count(*) from T"), "0");
}

TEST(SessionFailures, ReconnectWithoutAConnectionReportsAndFails)
{
    SessionGuard guard;
    ShownBox box;
    bool ok = true;
    // No connect first, so the session has no connection to reconnect.
    wxTEST_DIALOG(ok = getDatabaseSession().reconnect(), RecordBox(&box));
    EXPECT_FALSE(ok);
    EXPECT_EQ(box.count, 1);
}

} // namespace
