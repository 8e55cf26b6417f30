// Moving the session to another database lets the old one go: with the
// embedded engine a file stays locked against every other process while
// this one is attached, so another process is what tells.
#include "core/DatabaseSession.h"
#include "support/KilledChild.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const char* const pathVariable = "QV_ATTACH_PATH";
const char* const userVariable = "QV_ATTACH_USER";
const char* const passwordVariable = "QV_ATTACH_PASSWORD";

// In a child process: attaches to the database named in the environment
// and says whether the engine let it.
TEST(AppChild, AttachToDatabase)
{
    if (!KilledChild::isChild("AttachToDatabase"))
        GTEST_SKIP() << "runs only as a child process";
    try {
        IBPP::Database db = IBPP::DatabaseFactory("", std::getenv(pathVariable), std::getenv(userVariable),
                                                  std::getenv(passwordVariable), "", "UTF8", "");
        db->Connect();
        db->Disconnect();
        KilledChild::tell("RESULT attached");
    } catch (const std::exception& e) {
        std::string text = e.what();
        for (char& c : text)
            if (c == '\n')
                c = ' ';
        KilledChild::tell("RESULT refused: " + text);
    }
}

// What another process gets when it attaches to the database.
std::string attachFromAnotherProcess(const TempDatabase& t)
{
    KilledChild child;
    if (!child.start("AttachToDatabase",
                     {{pathVariable, t.path()}, {userVariable, t.user()}, {passwordVariable, t.password()}}))
        return "no child process";
    std::string line;
    if (!child.waitForLine("RESULT ", &line, 60))
        return "no answer: " + child.output();
    child.reap();
    return line.substr(7);
}

bool connectTo(const TempDatabase& t)
{
    return getDatabaseSession().connect(stdToWx(t.server()), stdToWx(t.path()), stdToWx(t.user()),
                                        stdToWx(t.password()), "UTF8");
}

struct SessionGuard
{
    ~SessionGuard() { releaseDatabaseSession(); }
};

TEST(DatabaseSwitch, AnotherDatabaseReleasesTheOldOne)
{
    TempDatabase first;
    TempDatabase second;
    SessionGuard guard;
    first.exec("create table T (ID integer)");
    // Only the session holds the first file from here on.
    first.db()->Disconnect();

    DatabaseSession& s = getDatabaseSession();
    ASSERT_TRUE(connectTo(first));
    s.acceptCandidate();
    // A run on it: its transaction is kept by the session.
    s.startTransaction();
    IBPP::Statement st = s.createStatement();
    s.prepare(st, "insert into T (ID) values (1)");
    st->Execute();
    st.clear();
    s.commit();
    ASSERT_EQ(attachFromAnotherProcess(first).rfind("refused", 0), 0u)
        << "the embedded engine locks an attached file";

    // The wizard tests the second database, then the project moves there.
    ASSERT_TRUE(connectTo(second));
    EXPECT_EQ(attachFromAnotherProcess(first).rfind("refused", 0), 0u)
        << "a tested candidate alone changes nothing";
    s.acceptCandidate();
    EXPECT_EQ(attachFromAnotherProcess(first), "attached");
    first.db()->Connect();
    EXPECT_EQ(first.scalar("select count(*) from T"), "1") << "the run's commit stays";

    // The session works on the new database.
    s.startTransaction();
    EXPECT_TRUE(s.getDatabase()->Connected());
    s.rollback();
}

TEST(DatabaseSwitch, ACandidateNotTakenLetsItsDatabaseGo)
{
    TempDatabase current;
    TempDatabase tested;
    SessionGuard guard;
    tested.db()->Disconnect();

    DatabaseSession& s = getDatabaseSession();
    ASSERT_TRUE(connectTo(current));
    s.acceptCandidate();
    ASSERT_TRUE(connectTo(tested));
    ASSERT_EQ(attachFromAnotherProcess(tested).rfind("refused", 0), 0u)
        << "the embedded engine locks the tested file";
    s.dropCandidate();
    EXPECT_EQ(attachFromAnotherProcess(tested), "attached") << "a cancelled wizard leaves no lock";
    ASSERT_TRUE(s.getDatabase());
    EXPECT_TRUE(s.getDatabase()->Connected()) << "the current connection stays";

    // Dropping when the candidate is the current connection keeps it.
    s.dropCandidate();
    s.startTransaction();
    EXPECT_TRUE(s.getDatabase()->Connected());
    s.rollback();
}

TEST(DatabaseSwitch, AcceptingTheCurrentConnectionAgainKeepsIt)
{
    TempDatabase t;
    SessionGuard guard;
    DatabaseSession& s = getDatabaseSession();
    ASSERT_TRUE(connectTo(t));
    s.acceptCandidate();
    s.acceptCandidate();
    ASSERT_TRUE(s.getDatabase());
    EXPECT_TRUE(s.getDatabase()->Connected());
}

} // namespace
