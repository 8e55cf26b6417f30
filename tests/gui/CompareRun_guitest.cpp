// Comparisons from the main window's command: the run fills the comparer
// window's result rows, commits, and shows the window with one page per
// compared table; the window never outlives the command.
#include "RunTestSupport.h"
#include "support/CommitRefusal.h"

#include "compare/CompareDialog.h"

#include <wx/aui/auibook.h>

namespace {

// What the comparer window showed when it came up.
struct ComparerSeen
{
    // count counts comparer windows shown; transactionOpen starts true, so a window that never
    // showed cannot pass as committed.
    int count = 0;
    std::vector<wxString> pages;
    // Per page: identical, different (rows), new, not in input.
    std::vector<std::string> statuses;
    bool transactionOpen = true;
};

class ExpectComparer : public wxExpectModalBase<CompareDialog, ExpectComparer>
{
public:
    explicit ExpectComparer(ComparerSeen* out) : out(out) {}

protected:
    int OnInvoked(CompareDialog* dlg) const override
    {
        ++out->count;
        // Read while the comparer is up, so the test sees whether the run committed before showing
        // it.
        IBPP::Transaction tr = getDatabaseSession().getTransaction();
        out->transactionOpen = tr && tr->Started();
        wxAuiNotebook* book = dlg->getNotebook();
        for (size_t i = 0; i < book->GetPageCount(); ++i)
            out->pages.push_back(book->GetPageText(i));
        // One line per result entry: counts of identical, different, new and not-in-input rows,
        // e.g. "1,2,2,1".
        for (const auto& entry : *dlg->getResults()) {
            const DataGridRows& rows = *entry.second;
            out->statuses.push_back(std::to_string(rows.getStatusCount(RowStatus::Identical)) + "," +
                                    std::to_string(rows.getStatusCount(RowStatus::Different)) + "," +
                                    std::to_string(rows.getStatusCount(RowStatus::New)) + "," +
                                    std::to_string(rows.getStatusCount(RowStatus::NotInInput)));
        }
        return wxID_CANCEL;   // the close box
    }

private:
    ComparerSeen* out;
};

// Counts comparer children still alive; one already queued for deletion is not counted, so 0 means
// none remains in use.
int comparersOf(wxWindow* parent)
{
    int n = 0;
    for (wxWindow* child : parent->GetChildren())
        if (dynamic_cast<CompareDialog*>(child) && !child->IsBeingDeleted())
            ++n;
    return n;
}

class CompareRunTest : public RunImportFixture
{
protected:
    void SetUp() override
    {
        RunImportFixture::SetUp();
        // ID 1 matches the file, ID 2 differs and ID 6 is missing from it; the file's IDs 3 and 4
        // are new.
        createTables("create table PEOPLE (ID integer not null primary key, NAME varchar(20), QTY integer);"
                     "insert into PEOPLE values (1, 'Ann', 10);"   // identical
                     "insert into PEOPLE values (2, 'Bob', 99);"   // different
                     "insert into PEOPLE values (6, 'Zed', 60)");  // not in the file
        ASSERT_TRUE(loadCsv(runData("people.csv")));   // 1 to 4
        map("people", "PEOPLE");
        // The third argument true marks ID as the key column used to match records.
        map("people/id", "ID", true);
        map("people/name", "NAME");
        map("people/qty", "QTY");
    }
};

} // namespace

TEST_F(CompareRunTest, TheChosenStatusesFillTheComparer)
{
    struct Case
    {
        bool identical, different, newRecords, notInInput;
        const char* statuses;
        const char* why;
    };
    // With every status on: 1 identical (ID 1), 2 rows for the different ID 2, 2 new (IDs 3 and
    // 4), 1 not in input (ID 6), giving "1,2,2,1".
    const Case cases[] = {
        {true, true, true, true, "1,2,2,1", "every status; a different record is two rows"},
        {false, true, true, false, "0,2,2,0", "the defaults"},
        {true, false, false, false, "1,0,0,0", "identical only"},
        {false, false, false, true, "0,0,0,1", "only the rows the file lacks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ComparerSeen seen;
        // ExpectOptions answers the options dialog with the chosen statuses; ExpectComparer then
        // inspects and closes the comparer.
        wxTEST_DIALOG(runCommand(), ExpectOptions(compareRun(c.identical, c.different, c.newRecords, c.notInInput)),
                      ExpectComparer(&seen));
        ASSERT_EQ(seen.count, 1);
        EXPECT_FALSE(seen.transactionOpen) << "committed before the window shows";
        ASSERT_EQ(seen.pages.size(), 1u);
        EXPECT_EQ(seen.pages[0], "PEOPLE");
        ASSERT_EQ(seen.statuses.size(), 1u);
        EXPECT_EQ(seen.statuses[0], c.statuses);
        // Checked after each case, so a comparer left behind by one case cannot pass unnoticed
        // into the next.
        EXPECT_EQ(comparersOf(frame), 0) << "the window goes when its loop returns";
    }
    // After all four runs PEOPLE still holds its 3 rows.
    EXPECT_EQ(committed("select count(*) from PEOPLE"), "3") << "a comparison writes nothing";
    EXPECT_TRUE(prompts.empty());
}

// A comparison writes nothing, yet its commit can be refused: the database
// box, a rollback, no transaction left open and no comparer window.
TEST_F(CompareRunTest, ARefusedCommitIsShownAndRolledBack)
{
    CommitRefusal refusal(*database);
    reconnect();
    // Once armed, the run's commit is refused with a message the box must contain.
    refusal.arm();
    ShownBox refused;
    // No ExpectComparer is given, so a comparer window here would fail the test as an unexpected
    // dialog.
    wxTEST_DIALOG(runCommand(), ExpectOptions(compareRun(true, true, true, true)), AnswerBox(wxID_OK, &refused));
    EXPECT_EQ(refused.count, 1);
    EXPECT_EQ(refused.caption, "Database error");
    EXPECT_TRUE(refused.message.Contains("commit refused by the test")) << refused.message;
    EXPECT_EQ(comparersOf(frame), 0);
    EXPECT_FALSE(runTransactionOpen());
    EXPECT_EQ(othersOpenTransactions(), 0);
    EXPECT_EQ(committed("select count(*) from PEOPLE"), "3");
}

TEST_F(CompareRunTest, StoppedComparisonShowsNoComparer)
{
    // Comparing needs key columns.
    map("people/id", "ID", false);
    ShownBox stopped;
    wxTEST_DIALOG(runCommand(), ExpectOptions(compareRun(true, true, true, true)), AnswerBox(wxID_OK, &stopped));
    EXPECT_EQ(stopped.caption, "Import stopped");
    EXPECT_EQ(stopped.message, "Need primary key column(s) to compare records in PEOPLE");
    EXPECT_EQ(comparersOf(frame), 0);
    EXPECT_FALSE(runTransactionOpen());
}

TEST_F(CompareRunTest, CancelledComparisonShowsNoComparer)
{
    ASSERT_TRUE(loadCsv(runData("people-invalid.csv")));
    map("people-invalid", "PEOPLE");
    map("people-invalid/id", "ID", true);
    map("people-invalid/qty", "QTY");
    // Cancelling at the first record prompt stops the run; exactly one prompt and no comparer are
    // expected.
    onPrompt = [this](const RecordDialog::Prompt&) { frame->runProgress->cancel(); };
    wxTEST_DIALOG(runCommand(), ExpectOptions(compareRun(true, true, true, false)));
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_EQ(comparersOf(frame), 0);
    EXPECT_FALSE(runTransactionOpen());
}

TEST_F(CompareRunTest, OnePagePerTableThatGotAProcessor)
{
    createTables("create table ORDERS (ID integer not null primary key, CUSTOMER varchar(20));"
                 "create table LINES (ORDER_ID integer not null, LINE_NO integer not null, QTY integer, "
                 "primary key (ORDER_ID, LINE_NO));"
                 "insert into ORDERS values (1, 'Ann')");
    ASSERT_TRUE(loadXml(runData("orders.xml")));
    map("shop/order", "ORDERS");
    map("shop/order/id", "ID", true);
    map("shop/order/customer", "CUSTOMER");
    map("shop/order/line", "LINES");   // no columns: no processor, no page
    ComparerSeen seen;
    ShownBox warning;
    // The Warning box comes before the comparer; ORDERS alone gets a page, with one identical and
    // one new order.
    wxTEST_DIALOG(runCommand(), ExpectOptions(compareRun(true, true, true, false)), AnswerBox(wxID_OK, &warning),
                  ExpectComparer(&seen));
    EXPECT_EQ(warning.caption, "Warning");
    ASSERT_EQ(seen.pages.size(), 1u);
    EXPECT_EQ(seen.pages[0], "ORDERS");
    EXPECT_EQ(seen.statuses[0], "1,0,1,0");

    // With the lines mapped too: two pages.
    map("shop/order/line/no", "LINE_NO", true);
    map("shop/order/line/NodeData", "QTY");
    // A node built from the order's id node is added under the line node and mapped to ORDER_ID as
    // a key, completing LINES' two-column key.
    auto* link = new NodeData(node("shop/order/id"));
    link->name = "id";
    frame->inputTree->AppendItem(item("shop/order/line"), link->name, -1, -1, link);
    map("shop/order/line/id", "ORDER_ID", true);
    ComparerSeen both;
    wxTEST_DIALOG(runCommand(), ExpectOptions(compareRun(true, true, true, false)), ExpectComparer(&both));
    ASSERT_EQ(both.pages.size(), 2u);
    // Sorted so that the order in which pages are added does not matter.
    std::sort(both.pages.begin(), both.pages.end());
    EXPECT_EQ(both.pages[0], "LINES");
    EXPECT_EQ(both.pages[1], "ORDERS");
}
