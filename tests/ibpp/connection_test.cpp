// Connections, transactions and the service manager against real databases.
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

namespace {

// Uses its own read-only transaction, committed before it returns, so it counts only rows that
// were committed. The result stays -1 when no row is fetched.
int countRows(IBPP::Database db, const std::string& table)
{
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Execute("select count(*) from " + table);
    int n = -1;
    EXPECT_TRUE(st->Fetch());
    st->Get(1, n);
    tr->Commit();
    return n;
}

// Runs in the caller's transaction and does not commit; whether the row stays is up to the caller.
void insertOne(IBPP::Database db, IBPP::Transaction tr, int id)
{
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare("insert into T (ID) values (?)");
    st->Set(1, id);
    st->Execute();
}

TEST(Connection, ConnectDisconnectAndReconnect)
{
    TempDatabase t;
    t.exec("create table T (ID integer not null primary key)");
    // With false, the handle comes back unconnected, as the next check shows.
    IBPP::Database db = t.connect("UTF8", false);
    EXPECT_FALSE(db->Connected());
    db->Connect();
    EXPECT_TRUE(db->Connected());
    db->Connect();   // a second Connect keeps the connection
    EXPECT_TRUE(db->Connected());
    db->Disconnect();
    EXPECT_FALSE(db->Connected());
    db->Disconnect();   // nothing to do
    db->Connect();      // the parameters were kept
    EXPECT_TRUE(db->Connected());
    EXPECT_EQ(0, countRows(db, "T"));
}

TEST(Connection, DisconnectRollsBackAndStatementsNeedPreparingAgain)
{
    TempDatabase t;
    t.exec("create table T (ID integer not null primary key)");
    IBPP::Database db = t.connect("UTF8");
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare("insert into T (ID) values (?)");
    st->Set(1, 1);
    st->Execute();

    // Open transaction and prepared statement would make a plain detach fail.
    db->Disconnect();
    // Disconnect ended the transaction, and the count of 0 after reconnecting shows that the
    // insert was rolled back.
    EXPECT_FALSE(tr->Started());
    db->Connect();
    EXPECT_EQ(0, countRows(db, "T"));

    tr->Start();
    // The statement handle survived the reconnect but lost its preparation, so it must be prepared
    // again before it will run.
    EXPECT_THROW(st->Execute(), IBPP::LogicException);   // prepared no more
    st->Prepare("insert into T (ID) values (?)");
    st->Set(1, 2);
    st->Execute();
    tr->Commit();
    EXPECT_EQ(1, countRows(db, "T"));
}

TEST(Connection, ReleasingTheLastHandleRollsBackAndDetachStillWorks)
{
    TempDatabase t;
    t.exec("create table T (ID integer not null primary key)");
    IBPP::Database db = t.connect("UTF8");
    {
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        insertOne(db, tr, 7);
        // After tr.clear(), copy holds the only reference. When the block ends, copy goes too, and
        // that last release rolls the insert back: the count is 0 and Disconnect finds nothing
        // open.
        IBPP::Transaction copy = tr;   // copies share: one release is not the last
        tr.clear();
        EXPECT_TRUE(copy->Started());
    }
    EXPECT_EQ(0, countRows(db, "T"));
    EXPECT_NO_THROW(db->Disconnect());
}

TEST(Connection, CommitMakesRowsVisibleToOtherConnections)
{
    TempDatabase t;
    t.exec("create table T (ID integer not null primary key)");
    IBPP::Transaction tr = IBPP::TransactionFactory(t.db());
    tr->Start();
    insertOne(t.db(), tr, 1);
    tr->Commit();
    EXPECT_FALSE(tr->Started());
    // A second connection to the same file counts the committed row.
    IBPP::Database other = t.connect("UTF8");
    EXPECT_EQ(1, countRows(other, "T"));
}

TEST(Connection, MisuseIsALogicExceptionWithoutEngineMarker)
{
    IBPP::Database empty;
    try {
        empty->Connect();
        FAIL() << "an empty handle was accepted";
    } catch (const IBPP::LogicException& e) {
        EXPECT_EQ(std::string::npos, std::string(e.what()).find("Engine Message"));
        // For a LogicException, what() and ErrorMessage() give the same text.
        EXPECT_STREQ(e.what(), e.ErrorMessage());
    }
    IBPP::Statement noStatement;
    EXPECT_THROW(noStatement->Execute(), IBPP::LogicException);
    EXPECT_THROW(IBPP::TransactionFactory(empty), IBPP::LogicException);

    TempDatabase t;
    IBPP::Transaction tr = IBPP::TransactionFactory(t.db());
    EXPECT_THROW(tr->Commit(), IBPP::LogicException);      // never started
    IBPP::Statement st = IBPP::StatementFactory(t.db(), tr);
    // Preparing before the transaction has started is refused.
    EXPECT_THROW(st->Prepare("select 1 from rdb$database"), IBPP::LogicException);
    tr->Start();
    EXPECT_THROW(st->Execute(), IBPP::LogicException);     // nothing prepared
    // A transaction-control statement is refused as a statement to prepare. The check that follows
    // shows the refusals leave the transaction started.
    EXPECT_THROW(st->Prepare("commit"), IBPP::LogicException);
    EXPECT_TRUE(tr->Started());
}

TEST(Connection, MissingDatabaseFileIsAnEngineError)
{
    TempDatabase t;
    // An empty server name and a file that does not exist. The failure must come from the engine,
    // with its marker and a non-zero code.
    IBPP::Database db = IBPP::DatabaseFactory("", t.path() + ".missing", "SYSDBA", "x");
    try {
        db->Connect();
        FAIL() << "connected to a file that does not exist";
    } catch (const IBPP::SQLException& e) {
        const std::string text = e.what();
        EXPECT_NE(std::string::npos, text.find("\nEngine Message :\n")) << text;
        EXPECT_NE(0, e.EngineCode());
    }
    EXPECT_FALSE(db->Connected());
}

TEST(Service, EmbeddedVersion)
{
    IBPP::Service svc = IBPP::ServiceFactory("", "SYSDBA", "");
    svc->Connect();
    EXPECT_TRUE(svc->Connected());
    std::string version;
    svc->GetVersion(version);
    // The version text must begin with "LI-V3.", at position 0.
    EXPECT_EQ(0u, version.find("LI-V3.")) << version;
    svc->Disconnect();
    EXPECT_FALSE(svc->Connected());
    EXPECT_THROW(svc->GetVersion(version), IBPP::LogicException);
}

TEST(Remote, WrongPasswordIsRefusedWithoutShowingIt)
{
    RemoteServer server;
    QV_REQUIRE_REMOTE(server);
    TempDatabase t(server);
    const std::string wrong = "Wr2uzTsacp5ukRxa";
    IBPP::Database db =
        IBPP::DatabaseFactory(server.host, t.path(), server.user, wrong, "", "UTF8", "");
    try {
        db->Connect();
        FAIL() << "a wrong password was accepted";
    } catch (const IBPP::SQLException& e) {
        const std::string text = e.what();
        EXPECT_NE(std::string::npos, text.find("\nEngine Message :\n")) << text;
        // Neither the wrong password nor the server's real one may appear in the message.
        EXPECT_EQ(std::string::npos, text.find(wrong)) << text;
        EXPECT_EQ(std::string::npos, text.find(server.password)) << text;
    }
    EXPECT_FALSE(db->Connected());
}

TEST(Remote, ConnectQueryAndServiceVersion)
{
    RemoteServer server;
    QV_REQUIRE_REMOTE(server);
    TempDatabase t(server);
    t.exec("create table T (ID integer not null primary key); insert into T values (5)");
    // scalar returns the value as text.
    EXPECT_EQ("5", t.scalar("select ID from T"));
    IBPP::Database db = t.connect("UTF8", false);
    db->Connect();
    db->Disconnect();
    db->Connect();
    EXPECT_EQ(1, countRows(db, "T"));

    IBPP::Service svc = IBPP::ServiceFactory(server.host, server.user, server.password);
    svc->Connect();
    std::string version;
    svc->GetVersion(version);
    EXPECT_EQ(0u, version.find("LI-V3.")) << version;
}

} // namespace
