// The window-free pieces of a run: the end-of-run question, the factory the
// options call for, and the run's transaction that never stays open.
#include "engine/ImportRun.h"

#include "core/DatabaseSession.h"
#include "core/Errors.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

// The caption says "Partial import" only when fewer records were accepted than expected; equal
// counts, zero of zero and more than expected all read as complete, with the accepted count in the
// message.
TEST(CommitQuestion, PartialOrComplete)
{
    struct Case
    {
        int accepted, expected;
        const char* caption;
        const char* message;
        const char* why;
    };
    const Case cases[] = {
        {7, 10, "Partial import", "7 of 10 records imported.\nDo you wish to commit?", "some records refused"},
        {10, 10, "Import complete", "All 10 records imported.\nDo you wish to commit?", "every record in"},
        {0, 0, "Import complete", "All 0 records imported.\nDo you wish to commit?", "nothing expected"},
        {12, 10, "Import complete", "All 12 records imported.\nDo you wish to commit?",
         "the file grew since it was analysed"},
    };
    for (const Case& c : cases) {
        // For 7 and 10 the message names both counts; for the complete cases only the accepted
        // count appears after "All".
        const CommitQuestion q = commitQuestion(c.accepted, c.expected);
        EXPECT_EQ(q.caption, c.caption) << c.why;
        EXPECT_EQ(q.message, c.message) << c.why;
    }
}

TEST(CommitFailed, SaysWhatTheRefusalCost)
{
    // The engine's text as it arrives: its first line names the failed action and the rest is the
    // engine's own report.
    const wxString kit = "Committing\nEngine Message :\nlock conflict";
    struct Case { bool comparison; const char* text; const char* why; };
    // In both expectations the leading "Committing" line is gone: a sentence chosen by the
    // comparison flag takes its place, followed by a blank line and the rest of the engine's text
    // unchanged.
    const Case cases[] = {
        {false, "The database refused to commit: nothing of this run was saved.\n\nEngine Message :\nlock conflict",
         "an import's records are lost"},
        {true, "The database refused to commit: the comparison was not completed.\n\nEngine Message :\nlock conflict",
         "a comparison writes nothing, only it is lost"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(commitFailedText(kit, c.comparison), c.text) << c.why;
}

TEST(RunFactory, OptionsChooseTheProcessors)
{
    RunOptions import;
    import.insertNew = false;
    import.updateExisting = true;
    import.reportErrors = false;
    // An import needs no result map, so nullptr is accepted; the three flags end up on the
    // ImportRecordProcessor the factory creates.
    auto factory = createProcessorFactory(import, nullptr);
    auto processor = factory->create(nullptr);
    auto* importer = dynamic_cast<ImportRecordProcessor*>(processor.get());
    ASSERT_NE(importer, nullptr);
    EXPECT_FALSE(importer->insertsNew());
    EXPECT_TRUE(importer->updatesExisting());
    EXPECT_FALSE(importer->reportsErrors());

    RunOptions compare;
    compare.compare = true;
    compare.identical = true;
    compare.different = false;
    compare.newRecords = false;
    compare.notInInput = true;
    // With compare set, a missing result map is refused with TovError at factory creation, before
    // any processor exists.
    EXPECT_THROW(createProcessorFactory(compare, nullptr), TovError) << "a comparison needs its result map";
    CompareResultMap results;
    auto compareFactory = createProcessorFactory(compare, &results);
    auto compared = compareFactory->create(nullptr);
    auto* comparer = dynamic_cast<CompareRecordProcessor*>(compared.get());
    ASSERT_NE(comparer, nullptr);
    // Each of the four shown-row flags is carried into the comparer's isShown for its RowStatus.
    EXPECT_TRUE(comparer->isShown(RowStatus::Identical));
    EXPECT_FALSE(comparer->isShown(RowStatus::Different));
    EXPECT_FALSE(comparer->isShown(RowStatus::New));
    EXPECT_TRUE(comparer->isShown(RowStatus::NotInInput));
    // The map was empty when handed to the factory; one create has added exactly one entry.
    EXPECT_EQ(results.size(), 1u) << "the container of the table is made with its processor";
}

namespace {

// Each test gets a fresh temporary database with one table T and a session connected to it;
// TearDown releases the session so no connection outlives the test.
class RunTransactionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        t.exec("create table T (ID integer not null primary key)");
        DatabaseSession& s = getDatabaseSession();
        ASSERT_TRUE(s.connect(stdToWx(t.server()), stdToWx(t.path()), stdToWx(t.user()), stdToWx(t.password()),
                              "UTF8"));
        s.acceptCandidate();
    }
    void TearDown() override { releaseDatabaseSession(); }

    void insert(int id)
    {
        // The statement comes from the session, so the inserted row belongs to the transaction the
        // session holds, which the counts after rollback and commit confirm.
        IBPP::Statement st = getDatabaseSession().createStatement();
        st->Prepare("insert into T values (?)");
        st->Set(1, id);
        st->Execute();
    }
    // True only when the session has a transaction object and that transaction has been started;
    // the tests use it to show nothing is left open.
    bool open()
    {
        IBPP::Transaction tr = getDatabaseSession().getTransaction();
        return tr && tr->Started();
    }

    TempDatabase t;
};

} // namespace

TEST_F(RunTransactionTest, LeftWithoutCommitItRollsBack)
{
    try {
        RunTransaction transaction;
        transaction.start();
        insert(1);
        // Leaving the try block by the exception destroys the started transaction without a
        // commit.
        throw std::runtime_error("a failure half-way");
    } catch (const std::runtime_error&) {
    }
    // The destructor ended the transaction: nothing stays open and the row inserted before the
    // throw is gone.
    EXPECT_FALSE(open());
    EXPECT_EQ(t.scalar("select count(*) from T"), "0");

    {
        RunTransaction transaction;
        transaction.start();
        insert(2);
        // After commit the object reports itself closed, so its destructor at the end of this
        // block leaves the committed row alone.
        transaction.commit();
        EXPECT_FALSE(transaction.isOpen());
    }
    EXPECT_EQ(t.scalar("select count(*) from T"), "1");

    RunTransaction never;
    EXPECT_FALSE(never.isOpen()) << "not started: nothing to end";
}
