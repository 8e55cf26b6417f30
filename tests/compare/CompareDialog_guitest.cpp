// The comparer window over results the compare processor made: its pages,
// the legend, the enabling of the action buttons, closing pages and the
// order in which pages and result containers go.
#include "compare/CompareDialog.h"

#include "compare/ComparePanel.h"
#include "compare/DataGrid.h"
#include "tests/compare/CompareFixture.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/tglbtn.h>

namespace {

// Fixture for the comparer dialog tests, built on the table T from CompareFixture and its standard
// compare; adds helpers to fill the dialog's map with two tables, to fetch a page and to close a
// page as a user would.
class Dialog : public CompareFixture
{
protected:
    // Two tables of the same shape, T and T2, compared into the dialog.
    void fillTwoTables(CompareDialog& dlg)
    {
        // T2 has T's columns and one row. The single record compared into it below matches that
        // row in every compared column, and AMOUNT is not compared in any case.
        t.exec("create table T2 (ID integer not null primary key, NAME varchar(40), "
               "AMOUNT numeric(15,2), NOTE varchar(20)); insert into T2 values (7, 'seven', 7, 'q')");
        getDatabaseSession().startTransaction();
        // The dialog owns this map, which is keyed by table node. The pages are built from it only
        // when addPages runs, so it must be filled first.
        CompareResultMap& map = *dlg.getResults();
        // tableNode sets each node's dbName, which is the name the page is expected to carry;
        // first and second are kept so tests can look up each container by key.
        first = tableNode("T");
        second = tableNode("T2");
        // The containers go into the map before the compare so that the processor writes into the
        // containers the dialog owns and later shows.
        map[first] = std::make_unique<DataGridRows>();
        map[second] = std::make_unique<DataGridRows>();
        // T gets the fixture's six standard rows; T2 gets the rows from its one record.
        compareStandard(*map[first]);
        compareInto(*map[second], {{L"7", L"seven", L"7", L"q"}}, "T2");
    }

    ComparePanel* page(CompareDialog& dlg, size_t i)
    {
        // dynamic_cast yields nullptr when the page is not a ComparePanel, which the first test
        // asserts against.
        return dynamic_cast<ComparePanel*>(dlg.getNotebook()->GetPage(i));
    }

    // What the notebook does when its close button is pressed.
    void closePage(CompareDialog& dlg, size_t i)
    {
        wxAuiNotebook* nb = dlg.getNotebook();
        // The close event is sent before the page is deleted, so the dialog's handler sees the
        // page index while that page still exists.
        wxAuiNotebookEvent ev(wxEVT_AUINOTEBOOK_PAGE_CLOSE, nb->GetId());
        ev.SetSelection(int(i));
        ev.SetEventObject(nb);
        nb->GetEventHandler()->ProcessEvent(ev);
        // A failed ASSERT returns from this helper, so a vetoed close leaves the page in place.
        ASSERT_TRUE(ev.IsAllowed()) << "closing a page is never vetoed";
        nb->DeletePage(i);
    }

    // The map keys set by fillTwoTables; they stay null in tests that never call it.
    NodeData* first = nullptr;
    NodeData* second = nullptr;
};

// The enabled state of a button after an update-UI pass.
bool enabled(wxWindow* w)
{
    // Runs the update-UI handlers of the parent and all its children. The test never runs the idle
    // loop that would send those events, so without this the button would keep a stale state.
    w->GetParent()->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    return w->IsEnabled();
}

} // namespace

TEST_F(Dialog, OnePagePerTableNamedForItsDatabaseTable)
{
    CompareDialog dlg(nullptr);
    EXPECT_EQ(dlg.GetTitle(), "Compare data");
    // The notebook starts empty; pages appear only through addPages.
    EXPECT_EQ(dlg.getNotebook()->GetPageCount(), 0u) << "no pages before the run ends";
    fillTwoTables(dlg);
    dlg.addPages();
    ASSERT_EQ(dlg.getNotebook()->GetPageCount(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        ComparePanel* p = page(dlg, i);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(dlg.getNotebook()->GetPageText(i), p->tableName);
        // The container is looked up by the page's own table name: first for "T", second for any
        // other name.
        EXPECT_EQ(p->rows, (*dlg.getResults())[p->tableName == "T" ? first : second].get())
            << "each page shows its own table's container";
    }
    // The order of the pages is not assumed; the page for T is picked whichever index it has.
    ComparePanel* t1 = page(dlg, page(dlg, 0)->tableName == "T" ? 0 : 1);
    // T's six rows: one Identical, two for the Different pair, one New and two NotInInput.
    EXPECT_EQ(t1->grid->GetNumberRows(), 6);
    EXPECT_EQ(t1->insertButton->GetLabel(), "I&nsert");
    EXPECT_EQ(t1->updateButton->GetLabel(), "&Update");
    EXPECT_EQ(t1->deleteButton->GetLabel(), "&Delete");
    EXPECT_EQ(t1->searchButton->GetLabel(), "&Search");
    EXPECT_GT(t1->legendPanel->GetMinSize().GetHeight(), 0);
}

TEST_F(Dialog, AnEmptyMapGivesADialogWithoutPages)
{
    CompareDialog dlg(nullptr);
    dlg.addPages();
    EXPECT_EQ(dlg.getNotebook()->GetPageCount(), 0u);
}

// Drives the selection helpers that the action buttons use, on T's standard rows. Row 3 is New,
// rows 4 and 5 are NotInInput, row 1 is the pair's input row and column 2 is not compared.
TEST_F(Dialog, ActionRulesFollowTheRowsAndCellsTheyWouldTouch)
{
    CompareDialog dlg(nullptr);
    CompareResultMap& map = *dlg.getResults();
    map[tableNode("T")] = std::make_unique<DataGridRows>();
    // The map has one entry here, so begin() is T's container.
    compareStandard(*map.begin()->second);
    dlg.addPages();
    ComparePanel* p = page(dlg, 0);
    DataGrid* g = p->grid;
    dlg.Show();

    struct Case
    {
        const char* reason;
        std::vector<std::pair<int, int>> cells; // single cells selected
        std::vector<int> wholeRows;
        int cursorRow, cursorCol;
        bool insert, del, update;
    };
    // The cases show the rules. Insert and Delete count only whole selected rows, else the cursor
    // row. Update counts selected cells when there are any. In the last case the cursor on the
    // differing cell (1,1) therefore adds nothing, and the single cell (3,1) on the New row does
    // not make Insert true either.
    const Case cases[] = {
        {"cursor on a new row", {}, {}, 3, 0, true, false, false},
        {"cursor on a row missing from the input", {}, {}, 4, 1, false, true, false},
        {"cursor on a differing input cell", {}, {}, 1, 1, false, false, true},
        {"cursor on the equal cell of a pair: Update takes the marked pair", {}, {}, 1, 3, false, false, true},
        {"cursor on the table row of a pair: Update takes the marked pair", {}, {}, 2, 1, false, false, true},
        {"cursor on a differing cell of a column not compared", {}, {}, 1, 2, false, false, true},
        {"single cells that cover no whole row: the cursor row decides", {{4, 1}, {5, 2}}, {}, 3, 1, true,
         false, false},
        {"whole rows holding identical and missing rows", {}, {0, 5}, 3, 0, false, true, false},
        {"a selected differing input cell, cursor on a missing row (which Delete takes)", {{0, 0}, {1, 1}},
         {}, 4, 0, false, true, true},
        {"selected cells of the table row and of other statuses only", {{2, 1}, {3, 1}, {0, 1}, {1, 3}},
         {}, 1, 1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Selections are added with true below, so each case clears the last case's selection
        // first.
        g->ClearSelection();
        g->SetGridCursor(c.cursorRow, c.cursorCol);
        for (const auto& cell : c.cells)
            g->SelectBlock(cell.first, cell.second, cell.first, cell.second, true);
        for (int row : c.wholeRows)
            g->SelectRow(row, true);
        EXPECT_EQ(selectionHasRowStatus(g, RowStatus::New), c.insert);
        EXPECT_EQ(selectionHasRowStatus(g, RowStatus::NotInInput), c.del);
        EXPECT_EQ(selectionHasDifferingInputCell(g), c.update);
    }
}

// The same rules as seen through the buttons, with no selection made, so the cursor cell alone
// decides.
TEST_F(Dialog, ButtonsFollowTheirRulesAtUpdateTime)
{
    CompareDialog dlg(nullptr);
    CompareResultMap& map = *dlg.getResults();
    map[tableNode("T")] = std::make_unique<DataGridRows>();
    compareStandard(*map.begin()->second);
    dlg.addPages();
    ComparePanel* p = page(dlg, 0);
    dlg.Show();
    struct Case
    {
        const char* reason;
        int row, col;
        bool insert, update, del;
    };
    const Case cases[] = {
        {"new row", 3, 0, true, false, false},
        {"differing input cell", 1, 1, false, true, false},
        {"row missing from the input", 5, 0, false, false, true},
        {"identical row", 0, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Row 5 is the NotInInput row with the NULL NAME; row 0 is Identical, so no action applies
        // to it.
        p->grid->SetGridCursor(c.row, c.col);
        EXPECT_EQ(enabled(p->insertButton), c.insert);
        EXPECT_EQ(enabled(p->updateButton), c.update);
        EXPECT_EQ(enabled(p->deleteButton), c.del);
        EXPECT_TRUE(enabled(p->searchButton)) << "search is always there";
    }
}

// Closes both pages of a dialog that is shown modal, checking it after each close.
TEST_F(Dialog, ClosingPagesClosesTheDialogWithTheLastOne)
{
    CompareDialog dlg(nullptr);
    fillTwoTables(dlg);
    dlg.addPages();
    bool openAfterFirst = false;
    size_t pagesAfterFirst = 0;
    DataGridRows* closedRows = nullptr;
    // Each step runs while the dialog is shown modal, so IsModal and the page count are read while
    // the dialog is still open.
    const int rc = showModalWithSteps(dlg, {[&] {
                                                // The page's container is taken before the close,
                                                // because the page is deleted with it.
                                                closedRows = page(dlg, 0)->rows;
                                                closePage(dlg, 0);
                                                openAfterFirst = dlg.IsModal();
                                                pagesAfterFirst = dlg.getNotebook()->GetPageCount();
                                            },
                                            [&] { closePage(dlg, 0); }});
    EXPECT_TRUE(openAfterFirst) << "one page left: the dialog stays";
    EXPECT_EQ(pagesAfterFirst, 1u);
    EXPECT_EQ(rc, wxID_CANCEL) << "the last page closed the dialog";
    // Closing a page empties its container but does not remove the map entry, so both keys remain.
    ASSERT_EQ(dlg.getResults()->size(), 2u) << "the emptied containers stay in the map";
    EXPECT_EQ(closedRows->getRowCount(), 0) << "a closed page's grid empties its container";
    EXPECT_EQ(closedRows->getColumnCount(), 0);
}

// Nothing is asserted here; the check is that deleting a shown dialog, with a grid cursor set on a
// page, does not touch a freed container.
TEST_F(Dialog, DestroyingTheDialogTakesThePagesBeforeTheirContainers)
{
    // Under AddressSanitizer a container freed before its page's grid
    // table shows here as a use after free.
    auto* dlg = new CompareDialog(nullptr);
    fillTwoTables(*dlg);
    dlg->addPages();
    dlg->Show();
    // The cursor is set so the page's grid is in use over its table when the dialog goes.
    page(*dlg, 0)->grid->SetGridCursor(1, 1);
    delete dlg;
    SUCCEED();
}
