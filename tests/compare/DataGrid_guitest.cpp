// The result grid over rows the compare processor made: the look of every
// kind of cell, copying, the whole-line keys, the wheel and row deletion.
#include "compare/DataGrid.h"

#include "tests/compare/CompareFixture.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <memory>

namespace {

// Shows a DataGrid over the fixture's standard compare in a shown frame, with cell selection.
class GridTest : public CompareFixture
{
protected:
    GridTest()
    {
        compareStandard(rows);
        frame = new wxFrame(nullptr, wxID_ANY, "grid", wxDefaultPosition, wxSize(500, 300));
        grid = new DataGrid(frame, wxID_ANY);
        // The grid takes ownership of the table through SetTable(..., true), so deleting the frame
        // also deletes the table.
        table = new DataGridTable(&rows);
        grid->SetTable(table, true, wxGrid::wxGridSelectCells);
        // Column widths are measured from the leading rows only; the tall grid test below checks
        // the limit.
        grid->sizeColumnsFromFirstRows();
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(grid, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
    }
    // The destructor body runs before the members are destroyed, so the frame, grid and table go
    // before the rows they point into.
    ~GridTest() override { delete frame; }

    // The attribute the table hands the grid for a cell, as a value.
    struct Shown
    {
        wxColour background, text;
        int spanRows, spanCols, hAlign;
        wxString value;
    };
    Shown shown(int row, int col)
    {
        // GetAttr may return null. A returned attribute carries a reference that must be released,
        // hence the DecRef below.
        wxGridCellAttr* attr = table->GetAttr(row, col, wxGridCellAttr::Any);
        Shown s{};
        if (attr) {
            s.background = attr->GetBackgroundColour();
            s.text = attr->GetTextColour();
            attr->GetSize(&s.spanRows, &s.spanCols);
            int v = 0;
            // Starts as invalid so a cell whose attribute sets no alignment of its own reads as
            // wxALIGN_INVALID, since GetNonDefaultAlignment leaves the value unchanged then.
            s.hAlign = wxALIGN_INVALID;
            attr->GetNonDefaultAlignment(&s.hAlign, &v);
            attr->DecRef();
        }
        // The value is read from the table whether or not there was an attribute.
        s.value = table->GetValue(row, col);
        return s;
    }

    void sendKey(int code, bool shift, bool control)
    {
        // Builds the key event by hand and sends it straight to the grid's handler, so no real
        // keyboard focus is needed.
        wxKeyEvent ev(wxEVT_KEY_DOWN);
        ev.m_keyCode = code;
        ev.m_shiftDown = shift;
        ev.m_controlDown = control;
        ev.SetEventObject(grid);
        grid->GetEventHandler()->ProcessEvent(ev);
    }

    DataGridRows rows;
    wxFrame* frame;
    DataGrid* grid;
    DataGridTable* table;
};

// The background of cells with no status colour, such as the cells of a Different pair that are
// not marked.
const wxColour white(255, 255, 255);

} // namespace

TEST_F(GridTest, EveryKindOfCellShowsItsColoursSpanAndText)
{
    ASSERT_EQ(grid->GetNumberRows(), 6);
    ASSERT_EQ(grid->GetNumberCols(), 4);
    // Every cell expects the system window text colour, except NULL cells, which are red.
    const wxColour windowText = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    struct Case
    {
        const char* reason;
        int row, col;
        wxColour background, text;
        int spanRows, spanCols, hAlign;
        const char* value;
    };
    // A pair's equal cell spans two rows (2, 1). The cell under it reports span (-1, 0), pointing
    // one row up to the cell that covers it. AMOUNT, though differing, stays white because it is
    // not compared.
    const Case cases[] = {
        {"identical row", 0, 1, wxColour(204, 255, 204), windowText, 1, 1, wxALIGN_LEFT, "one"},
        {"identical number, right-aligned", 0, 2, wxColour(204, 255, 204), windowText, 1, 1,
         wxALIGN_RIGHT, "1.50"},
        {"equal key of a pair spans both rows", 1, 0, white, windowText, 2, 1, wxALIGN_RIGHT, "2"},
        {"the cell under it is covered", 2, 0, white, windowText, -1, 0, wxALIGN_RIGHT, "2"},
        {"differing input cell", 1, 1, wxColour(255, 255, 204), windowText, 1, 1, wxALIGN_LEFT, "TWO"},
        {"differing table cell", 2, 1, wxColour(255, 255, 184), windowText, 1, 1, wxALIGN_LEFT, "two"},
        {"differing cell of a column not compared is white", 1, 2, white, windowText, 1, 1,
         wxALIGN_RIGHT, "2.25"},
        {"equal cell of a pair", 1, 3, white, windowText, 2, 1, wxALIGN_LEFT, "y"},
        {"new row", 3, 1, wxColour(255, 204, 204), windowText, 1, 1, wxALIGN_LEFT, "four"},
        {"NULL in a new row reads [null] in red", 3, 3, wxColour(255, 204, 204), *wxRED, 1, 1,
         wxALIGN_LEFT, "[null]"},
        {"row missing from the input", 4, 1, wxColour(224, 224, 255), windowText, 1, 1, wxALIGN_LEFT,
         "three"},
        {"NULL in such a row", 5, 1, wxColour(224, 224, 255), *wxRED, 1, 1, wxALIGN_LEFT, "[null]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const Shown s = shown(c.row, c.col);
        EXPECT_EQ(s.background, c.background);
        EXPECT_EQ(s.text, c.text);
        EXPECT_EQ(s.spanRows, c.spanRows);
        EXPECT_EQ(s.spanCols, c.spanCols);
        EXPECT_EQ(s.hAlign, c.hAlign);
        EXPECT_EQ(s.value, c.value);
    }
    EXPECT_EQ(table->GetRowLabelValue(1), "2");
    // Only the input row of a pair carries the ID label.
    EXPECT_EQ(table->GetRowLabelValue(2), "") << "the table row of a pair has no label";
    EXPECT_EQ(table->GetColLabelValue(2), "AMOUNT");
    EXPECT_FALSE(table->IsEmptyCell(3, 3)) << "a NULL cell is not empty";
    // Row 6 is one past the last row, and reads as empty with an empty value.
    EXPECT_TRUE(table->IsEmptyCell(6, 0));
    EXPECT_EQ(table->GetValue(6, 0), "");
}

// Checks that an attribute handed out earlier keeps its look after other cells are fetched and
// after a found cell is set.
TEST_F(GridTest, AttributesHandedOutAreNeverChangedAfterwards)
{
    // The toolkit keeps attributes and reads a neighbour's while drawing an
    // overflowing cell: one handed out must keep its look.
    wxGridCellAttr* newCell = table->GetAttr(3, 1, wxGridCellAttr::Any);
    wxGridCellAttr* covered = table->GetAttr(2, 0, wxGridCellAttr::Any);
    // Fetches and releases every cell's attribute in between, so any attribute the table keeps for
    // reuse has had its chance to be reused.
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 4; ++c)
            if (wxGridCellAttr* a = table->GetAttr(r, c, wxGridCellAttr::Any))
                a->DecRef();
    // Highlights the very cell whose attribute newCell already holds; newCell must still show the
    // New colour and found must be a different object.
    table->setFoundCell(3, 1);
    wxGridCellAttr* found = table->GetAttr(3, 1, wxGridCellAttr::Any);
    EXPECT_EQ(newCell->GetBackgroundColour(), wxColour(255, 204, 204));
    int sr = 0, sc = 0;
    covered->GetSize(&sr, &sc);
    EXPECT_EQ(sr, -1);
    EXPECT_EQ(sc, 0);
    EXPECT_EQ(found->GetBackgroundColour(), *wxBLACK);
    EXPECT_EQ(found->GetTextColour(), *wxWHITE);
    EXPECT_NE(found, newCell);
    // Two NotInInput cells in different columns show the same background.
    wxGridCellAttr* again = table->GetAttr(4, 1, wxGridCellAttr::Any);
    wxGridCellAttr* other = table->GetAttr(5, 2, wxGridCellAttr::Any);
    EXPECT_EQ(again->GetBackgroundColour(), other->GetBackgroundColour());
    for (wxGridCellAttr* a : {newCell, covered, found, again, other})
        a->DecRef();
}

TEST_F(GridTest, TheFoundCellIsBlackAndAFoundCoveredCellBlackensItsSpan)
{
    // Row 2's NOTE is covered by the span at (1,3), so the highlight is drawn on (1,3).
    table->setFoundCell(2, 3);
    EXPECT_EQ(shown(1, 3).background, *wxBLACK) << "the span stands for the covered cell";
    EXPECT_EQ(shown(1, 3).text, *wxWHITE);
    EXPECT_EQ(shown(1, 1).background, wxColour(255, 255, 204)) << "only that column";
    table->setFoundCell(5, 1);
    EXPECT_EQ(shown(5, 1).background, *wxBLACK);
    EXPECT_EQ(shown(5, 1).text, *wxWHITE) << "white wins over the red of NULL";
    EXPECT_EQ(shown(1, 3).background, white) << "the old highlight is gone";
    // (-1, -1) clears the highlight.
    table->setFoundCell(-1, -1);
    EXPECT_EQ(shown(5, 1).background, wxColour(224, 224, 255));
}

TEST_F(GridTest, CopyPutsTheSelectionOrTheCursorCellOnTheClipboard)
{
    // Two blocks: row 0, columns 1 and 2, and the single NULL cell (3,3). Each selected row
    // becomes one line, with a tab between its cells and a line end after it.
    grid->SelectBlock(0, 1, 0, 2, true);
    grid->SelectBlock(3, 3, 3, 3, true);
    wxCommandEvent copy(wxEVT_MENU, wxID_COPY);
    grid->GetEventHandler()->ProcessEvent(copy);
    EXPECT_EQ(clipboardText(), "one\t1.50\n[null]\n");

    grid->ClearSelection();
    grid->SetGridCursor(4, 1);
    // Called directly, with no selection, so the cursor cell is copied.
    grid->copySelection();
    EXPECT_EQ(clipboardText(), "three") << "no selection: the cursor cell, no line end";
}

TEST_F(GridTest, ShiftSpaceSelectsWholeRowsAndCtrlSpaceWholeColumns)
{
    // Single cells on rows 3 and 5; Shift+Space turns them into whole rows 3 and 5 and leaves row
    // 4 between them unselected.
    grid->SelectBlock(3, 1, 3, 1, true);
    grid->SelectBlock(5, 2, 5, 2, true);
    sendKey(WXK_SPACE, true, false);
    for (int c = 0; c < 4; ++c) {
        EXPECT_TRUE(grid->IsInSelection(3, c)) << c;
        EXPECT_TRUE(grid->IsInSelection(5, c)) << c;
        EXPECT_FALSE(grid->IsInSelection(4, c)) << c;
    }
    EXPECT_EQ(grid->getSelectedRowsOrCurrent(), (std::vector<int>{3, 5}))
        << "each whole row once";

    grid->ClearSelection();
    grid->SetGridCursor(2, 2);
    // Ctrl+Space selects the cursor's column 2 in all six rows.
    sendKey(WXK_SPACE, false, true);
    for (int r = 0; r < 6; ++r)
        EXPECT_TRUE(grid->IsInSelection(r, 2)) << r;
    EXPECT_FALSE(grid->IsInSelection(0, 1));

    grid->ClearSelection();
    // Cleared first, so any selection after the key comes from the grid's own handling.
    sendKey(WXK_SPACE, true, true);
    // The grid's own Ctrl+Shift+Space selects everything, not the cursor's row.
    EXPECT_TRUE(grid->IsInSelection(0, 0)) << "space with both modifiers is the grid's own";
}

TEST_F(GridTest, DeletingRowsBeyondTheEndChangesNothingAndShowsNothing)
{
    ShownBox boxes;
    bool deleted = true;
    // Row 6 is one past the last row: the call returns false, no message box appears and the grid
    // keeps 6 rows.
    wxTEST_DIALOG(deleted = table->DeleteRows(6, 1), RecordBoxes(&boxes));
    EXPECT_FALSE(deleted);
    EXPECT_EQ(boxes.count, 0);
    EXPECT_EQ(grid->GetNumberRows(), 6);
    // Starts at the last row but asks for two, so it runs one row past the end.
    wxTEST_DIALOG(deleted = table->DeleteRows(5, 2), RecordBoxes(&boxes));
    EXPECT_FALSE(deleted) << "running past the last row";
    EXPECT_EQ(grid->GetNumberRows(), 6);

    // Deleting row 3, the New row, through the grid leaves 5 rows and moves "three" from row 4 up
    // to row 3.
    EXPECT_TRUE(grid->DeleteRows(3, 1));
    EXPECT_EQ(grid->GetNumberRows(), 5) << "the grid follows the table";
    EXPECT_EQ(rows.getStatusCount(RowStatus::New), 0);
    EXPECT_EQ(table->GetValue(3, 1), "three");
}

TEST_F(GridTest, ClearEmptiesTheContainerAndTheGrid)
{
    table->Clear();
    EXPECT_EQ(rows.getRowCount(), 0);
    EXPECT_EQ(rows.getColumnCount(), 0);
    EXPECT_EQ(grid->GetNumberRows(), 0);
    EXPECT_EQ(grid->GetNumberCols(), 0);
}

namespace {

// Fixture with 250 more rows in T (IDs 10 to 259) compared with no input at all, so every row is
// NotInInput.
class TallGrid : public CompareFixture
{
protected:
    TallGrid()
    {
        std::string script;
        for (int i = 10; i < 260; ++i) {
            // One long name after the first 100 rows.
            const std::string name = i == 210 ? std::string(40, 'W') : "n" + std::to_string(i);
            script += "insert into T values (" + std::to_string(i) + ", '" + name + "', 1, 'v');";
        }
        t.exec(script);
        getDatabaseSession().startTransaction();
        // Empty input: T's 4 standard rows and the 250 inserted ones give 254 NotInInput rows.
        compareInto(rows, {});
        frame = new wxFrame(nullptr, wxID_ANY, "grid", wxDefaultPosition, wxSize(400, 300));
        grid = new DataGrid(frame, wxID_ANY);
        grid->SetTable(new DataGridTable(&rows), true, wxGrid::wxGridSelectCells);
        grid->sizeColumnsFromFirstRows();
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(grid, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
    }
    ~TallGrid() override { delete frame; }

    // Sends one wheel event with a delta of 120 and returns the vertical view start in scroll
    // units after it.
    int wheel(int rotation)
    {
        wxMouseEvent ev(wxEVT_MOUSEWHEEL);
        ev.m_wheelRotation = rotation;
        ev.m_wheelDelta = 120;
        // The event asks for 3 lines per action, yet the test expects steps of 5, so the grid's
        // step does not come from this field.
        ev.m_linesPerAction = 3;
        ev.SetEventObject(grid);
        grid->GetEventHandler()->ProcessEvent(ev);
        int x = 0, y = 0;
        grid->GetViewStart(&x, &y);
        return y;
    }

    DataGridRows rows;
    wxFrame* frame;
    DataGrid* grid;
};

} // namespace

TEST_F(TallGrid, AllRowsShowWhileWidthsFollowTheFirstHundred)
{
    ASSERT_EQ(grid->GetNumberRows(), 254) << "every row missing from the input is shown";
    int longRow = -1;
    for (int r = 0; r < grid->GetNumberRows(); ++r)
        if (grid->GetCellValue(r, 1) == wxString('W', 40))
            longRow = r;
    // The long row must lie outside the first hundred rows, or measuring it would widen the
    // column.
    ASSERT_GE(longRow, 100) << "the long name must lie after the measured rows";
    wxClientDC dc(grid->GetGridWindow());
    dc.SetFont(grid->GetDefaultCellFont());
    const int longWidth = dc.GetTextExtent(wxString('W', 40)).GetWidth();
    // Column 1 is narrower than the 40-W text, so that row was not measured, yet it is wide enough
    // for "three" from the first rows.
    EXPECT_LT(grid->GetColSize(1), longWidth) << "a row after the first 100 was measured";
    EXPECT_GE(grid->GetColSize(1), dc.GetTextExtent("three").GetWidth())
        << "the first rows' values fit";
}

TEST_F(TallGrid, TheWheelScrollsFiveUnitsAndStopsAtTheTop)
{
    // From row 20 a step of 5 does not reach the top, so up and down can both be checked.
    grid->Scroll(0, 20);
    int x = 0, y = 0;
    grid->GetViewStart(&x, &y);
    ASSERT_EQ(y, 20) << "the grid must be tall enough to scroll";
    EXPECT_EQ(wheel(120), 15) << "away from the user: up by 5";
    EXPECT_EQ(wheel(-120), 20) << "towards the user: down by 5";
    EXPECT_EQ(wheel(360), 15) << "the size of the turn does not matter";
    // From 3, 4 and 5 one step up ends at 0: the first two are clamped and 5 lands on it exactly.
    for (int start : {3, 4, 5}) {
        grid->Scroll(0, start);
        EXPECT_EQ(wheel(120), 0) << "from " << start << " the top is reached";
    }
    EXPECT_EQ(wheel(120), 0) << "never above the top";
}
