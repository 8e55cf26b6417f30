// The process-wide session against a real embedded database: connecting,
// accepting the candidate, transactions, reconnecting and running SQL.
// Failure paths show a box and are tested in DatabaseSession_guitest.cpp.
#include "core/DatabaseSession.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own TempDatabase t; the destructor body runs before member t is destroyed,
// which is what lets the release come first.
class Session : public ::testing::Test
{
protected:
    // The session's connections must go before the fixture drops the file.
    ~Session() override { releaseDatabaseSession(); }

    // Fills only the candidate; tests call acceptCandidate to make it current.
    bool connect(const wxString& charset)
    {
        return getDatabaseSession().connect(stdToWx(t.server()), stdToWx(t.path()),
                                            stdToWx(t.user()), stdToWx(t.password()), charset);
    }

    // Transactions still active in any connection but the fixture's own.
    int othersOpenTransactions()
    {
        return std::stoi(t.scalar("select count(*) from mon$transactions "
                                  "where mon$attachment_id <> current_connection "
                                  "and mon$state = 1"));
    }

    // The table name is pasted into the SQL text; only the tests' own table names are passed.
    int rows(const std::string& table) { return std::stoi(t.scalar("select count(*) from " + table)); }

    // Tests start the session transaction before calling this and end it after, so whether the row
    // survives shows what commit, rollback, reconnect or release did.
    void insertThroughSession(int id)
    {
        IBPP::Statement st = getDatabaseSession().createStatement();
        st->Prepare("insert into T (ID) values (?)");
        st->Set(1, id);
        st->Execute();
    }

    TempDatabase t;
};

TEST_F(Session, ConnectFillsTheCandidateAndAcceptMakesItCurrent)
{
    DatabaseSession& s = getDatabaseSession();
    // WIN1252 on a UTF8 database, so the candidate converter's charset and the database charset
    // differ.
    ASSERT_TRUE(connect("WIN1252"));
    EXPECT_TRUE(s.getCandidateServerVersion().Contains("Firebird"))
        << s.getCandidateServerVersion();
    EXPECT_EQ(s.getCandidateDatabaseCharset(), "UTF8") << "blank padding trimmed";
    EXPECT_EQ(s.getCandidateCharsetConverter().getCharset(), "WIN1252");
    // Not current yet.
    EXPECT_FALSE(s.getDatabase());
    EXPECT_EQ(s.getServerVersion(), "");
    EXPECT_EQ(s.getDatabaseCharset(), "");
    EXPECT_EQ(s.getCharsetConverter().getCharset(), "");
    EXPECT_EQ(othersOpenTransactions(), 0) << "the character-set query was ended";

    // Only now do the candidate's connection, version, charset and converter become the session's
    // current ones.
    s.acceptCandidate();
    ASSERT_TRUE(s.getDatabase());
    EXPECT_TRUE(s.getDatabase()->Connected());
    EXPECT_EQ(s.getServerVersion(), s.getCandidateServerVersion());
    EXPECT_EQ(s.getDatabaseCharset(), "UTF8");
    EXPECT_EQ(s.getCharsetConverter().getCharset(), "WIN1252");
}

TEST_F(Session, AbandonedCandidateKeepsCurrentConnectionAndConverter)
{
    t.exec("create table T (ID integer not null primary key, NAME varchar(20))");
    DatabaseSession& s = getDatabaseSession();
    ASSERT_TRUE(connect("WIN1252"));
    s.acceptCandidate();
    IBPP::Database current = s.getDatabase();
    // The address is kept to show that a later connect does not replace the current converter
    // object.
    const CharsetConverter* converter = &s.getCharsetConverter();

    // The wizard tests another connection and is cancelled.
    ASSERT_TRUE(connect("UTF8"));
    // The second connect replaced only the candidate.
    EXPECT_EQ(s.getCandidateCharsetConverter().getCharset(), "UTF8");
    EXPECT_EQ(s.getDatabase(), current);
    EXPECT_EQ(&s.getCharsetConverter(), converter) << "references stay valid";
    EXPECT_EQ(s.getCharsetConverter().getCharset(), "WIN1252");

    // The open project still encodes for its own connection: statement text
    // and values reach the database intact.
    ASSERT_TRUE(s.executeSql(wxString::FromUTF8("insert into T values (1, 'Grüße')")));
    s.startTransaction();
    IBPP::Statement st = s.createStatement();
    st->Prepare("insert into T values (?, ?)");
    st->Set(1, 2);
    // The bound value is encoded explicitly with the session's current converter.
    st->Set(2, wxToStd(wxString::FromUTF8("Straße"), s.getCharsetConverter()));
    st->Execute();
    s.commit();
    EXPECT_EQ(t.scalar("select NAME from T where ID = 1"), "Grüße");
    EXPECT_EQ(t.scalar("select NAME from T where ID = 2"), "Straße");
}

TEST_F(Session, AcceptingAnotherCandidateSwitchesConverter)
{
    DatabaseSession& s = getDatabaseSession();
    ASSERT_TRUE(connect("WIN1252"));
    s.acceptCandidate();
    ASSERT_TRUE(connect("UTF8"));
    s.acceptCandidate();
    EXPECT_EQ(s.getCharsetConverter().getCharset(), "UTF8");
    // é becomes the two UTF-8 bytes C3 A9; the previous WIN1252 converter would have given the
    // single byte E9.
    EXPECT_EQ(wxToStd(wxString::FromUTF8("é"), s.getCharsetConverter()), "\xc3\xa9");
}

TEST_F(Session, SessionTransactionCommitsAndRollsBack)
{
    t.exec("create table T (ID integer not null primary key)");
    DatabaseSession& s = getDatabaseSession();
    ASSERT_TRUE(connect("UTF8"));
    s.acceptCandidate();

    s.startTransaction();
    insertThroughSession(1);
    s.rollback();
    EXPECT_EQ(rows("T"), 0);

    s.startTransaction();
    insertThroughSession(2);
    s.commit();
    EXPECT_EQ(t.scalar("select ID from T"), "2");
    EXPECT_EQ(othersOpenTransactions(), 0);
}

TEST_F(Session, StartingATransactionRollsBackTheOneItReplaces)
{
    t.exec("create table T (ID integer not null primary key)");
    DatabaseSession& s = getDatabaseSession();
    ASSERT_TRUE(connect("UTF8"));
    s.acceptCandidate();

    s.startTransaction();
    insertThroughSession(1);
    IBPP::Transaction abandoned = s.getTransaction();   // a caller may still hold it
    // Starting again while one is active: the old transaction the test still holds must be rolled
    // back, or the repeated insert of 1 below would clash on the primary key.
    s.startTransaction();
    EXPECT_FALSE(abandoned->Started()) << "the replaced transaction was left open";
    EXPECT_NE(s.getTransaction(), abandoned);
    insertThroughSession(1);   // no duplicate: the first insert is gone
    s.commit();
    EXPECT_EQ(rows("T"), 1);
}

TEST_F(Session, ReconnectDetachesDespiteAnOpenSessionTransaction)
{
    t.exec("create table T (ID integer not null primary key)");
    DatabaseSession& s = getDatabaseSession();
    ASSERT_TRUE(connect("UTF8"));
    s.acceptCandidate();
    s.startTransaction();
    insertThroughSession(1);

    // The insert made in the still-open session transaction is lost: reconnect neither refuses nor
    // commits it.
    ASSERT_TRUE(s.reconnect());
    EXPECT_TRUE(s.getDatabase()->Connected());
    EXPECT_EQ(rows("T"), 0) << "uncommitted work must not survive a reconnect";

    s.startTransaction();
    insertThroughSession(3);
    s.commit();
    EXPECT_EQ(t.scalar("select ID from T"), "3");
}

TEST_F(Session, ReconnectOfADisconnectedConnectionConnectsIt)
{
    DatabaseSession& s = getDatabaseSession();
    ASSERT_TRUE(connect("UTF8"));
    s.acceptCandidate();
    // Disconnect goes straight to the IBPP handle, behind the session's back.
    s.getDatabase()->Disconnect();
    ASSERT_TRUE(s.reconnect());
    EXPECT_TRUE(s.getDatabase()->Connected());
}

TEST_F(Session, ReleasingTheSessionRollsBackAndDetaches)
{
    t.exec("create table T (ID integer not null primary key)");
    DatabaseSession& s = getDatabaseSession();
    ASSERT_TRUE(connect("UTF8"));
    s.acceptCandidate();
    s.startTransaction();
    insertThroughSession(1);

    // Released with a transaction open: the pending row must be rolled back and the attachment
    // closed.
    releaseDatabaseSession();
    EXPECT_EQ(rows("T"), 0);
    // mon$system_flag = 0 leaves out the engine's own system attachments, so zero means only the
    // fixture's attachment remains.
    EXPECT_EQ(t.scalar("select count(*) from mon$attachments "
                       "where mon$attachment_id <> current_connection and mon$system_flag = 0"),
              "0");
    // A later use starts an empty session.
    EXPECT_FALSE(getDatabaseSession().getDatabase());
    EXPECT_EQ(getDatabaseSession().getCharsetConverter().getCharset(), "");
}

TEST_F(Session, ExecuteSqlCommitsEachStatement)
{
    DatabaseSession& s = getDatabaseSession();
    ASSERT_TRUE(connect("UTF8"));
    s.acceptCandidate();
    ASSERT_TRUE(s.executeSql("create table X (A integer)"));
    // A trailing semicolon is accepted.
    ASSERT_TRUE(s.executeSql("insert into X values (5);"));
    EXPECT_EQ(t.scalar("select A from X"), "5");
    // A statement with a result set runs without its rows being fetched.
    EXPECT_TRUE(s.executeSql("select A from X"));
    // The select left no transaction behind.
    EXPECT_EQ(othersOpenTransactions(), 0);
}

} // namespace
