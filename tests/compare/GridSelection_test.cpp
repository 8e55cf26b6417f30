// The clipboard text of a selection and the rows an action takes.
#include "compare/GridSelection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

namespace {

// selected lists the (row, col) cells that count as selected. When it is empty, the cursor cell
// decides what is copied.
struct CopyCase
{
    const char* reason;
    std::set<std::pair<int, int>> selected;
    int cursorRow, cursorCol;
    const char* expected;
};

// A 3 x 3 grid whose cell (r, c) reads "rc", except (0, 0), which is empty,
// and (1, 1), which is NULL.
wxString value(int r, int c)
{
    // An empty value at (0, 0) shows that an empty first cell still gets the tab after it.
    if (r == 0 && c == 0)
        return "";
    if (r == 1 && c == 1)
        return "[null]";
    // Every other cell reads its row and column digits, so (2, 0) gives "20".
    return wxString::Format("%d%d", r, c);
}

} // namespace

TEST(SelectionCopyText, OneLinePerRowWithSelectedCellsOnly)
{
    // The first case traced: row 0 gives "01\t02\n", row 1 has no selected cell and adds nothing,
    // and row 2 gives "20\n". The cursor (0, 0) is ignored because cells are selected.
    const CopyCase cases[] = {
        {"two cells of row 0 and one of row 2: two lines, each ended", {{0, 1}, {0, 2}, {2, 0}}, 0, 0,
         "01\t02\n20\n"},
        {"an empty first value still gets its tab", {{0, 0}, {0, 1}}, 2, 2, "\t01\n"},
        {"unselected cells between leave no trace", {{2, 0}, {2, 2}}, 0, 0, "20\t22\n"},
        {"NULL copies as the grid shows it", {{1, 1}, {1, 2}}, 0, 0, "[null]\t12\n"},
        {"nothing selected: the cursor cell without a line end", {}, 2, 1, "21"},
        {"nothing selected, cursor outside the grid: nothing", {}, -1, -1, ""},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.reason);
        // The grid is 3 rows by 3 columns. The lambda captures the case so each case answers "is
        // selected" from its own set.
        const wxString text = selectionCopyText(
            3, 3, [&](int r, int col) { return c.selected.count({r, col}) > 0; }, value, c.cursorRow,
            c.cursorCol);
        EXPECT_EQ(text, wxString(c.expected));
    }
}

TEST(RowsSelectedOrCurrent, WholeRowsOnceElseTheCursorRow)
{
    struct Case
    {
        const char* reason;
        std::vector<int> rows;
        std::vector<SelectedBlock> blocks;
        int cursorRow;
        std::vector<int> expected;
    };
    // A block is (top, left, bottom, right). With 4 columns, {3, 0, 4, 3} spans columns 0 to 3, so
    // rows 3 and 4 are whole rows. {3, 1, 4, 3} misses column 0, so the cursor row 7 is taken
    // instead. The first case expects rows 5 and 2 in the order given, each once.
    const Case cases[] = {
        {"a row reported both as row and as block is taken once", {5, 2}, {{5, 0, 5, 3}, {2, 0, 2, 3}},
         0, {5, 2}},
        {"a block over all columns gives its rows", {}, {{3, 0, 4, 3}}, 0, {3, 4}},
        {"a block of some columns is no whole row: the cursor row", {}, {{3, 1, 4, 3}}, 7, {7}},
        {"nothing selected: the cursor row", {}, {}, 1, {1}},
        {"nothing selected, cursor outside the grid: no row", {}, {}, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // 4 is the column count used to decide whether a block covers whole rows.
        EXPECT_EQ(rowsSelectedOrCurrent(c.rows, c.blocks, 4, c.cursorRow), c.expected);
    }
}

// The grid the two rules below are tried on, 6 rows x 4 columns:
//   row 0  Identical
//   rows 1, 2  a pair: input row 1 differs in columns 1 and 3, and in
//              column 2, which is not compared
//   row 3  New
//   rows 4, 5  a pair: input row 4 differs in column 2, and in column 1,
//              which is not compared
namespace {
// These are the cells of the pairs' input rows that differ from the table row.
bool isDiffering(int r, int c)
{
    static const std::set<std::pair<int, int>> differing = {{1, 1}, {1, 2}, {1, 3}, {4, 1}, {4, 2}};
    return differing.count({r, c}) > 0;
}

// (1, 2) and (4, 1) differ but lie in columns not compared, so only the other three differing
// cells make their pair Different.
bool makesPairDifferent(int r, int c)
{
    static const std::set<std::pair<int, int>> notCompared = {{1, 2}, {4, 1}};
    return isDiffering(r, c) && notCompared.count({r, c}) == 0;
}

// Both rows of a pair map to its input row, 1 or 4. Rows 0 and 3 belong to no pair and give -1.
int pairInputRow(int r)
{
    return r == 1 || r == 2 ? 1 : r == 4 || r == 5 ? 4 : -1;
}
} // namespace

// The rule behind both the Update button and the action.
TEST(CellsUpdateTakes, SelectedCellsElseTheCursorCellElseTheMarkedPair)
{
    // markedRow -1 means no row is marked. expected pairs each input row with the columns Update
    // writes there.
    struct Case
    {
        const char* reason;
        std::vector<SelectedBlock> blocks;
        int cursorRow, cursorCol, markedRow;
        UpdateCells expected;
    };
    // The first case traced: block {1, 0, 1, 1} holds the differing cell (1, 1). Block {4, 0, 5,
    // 3} holds (4, 1) and (4, 2), and row 5 has no differing cell. Block {1, 1, 1, 1} repeats (1,
    // 1), which is taken once. That gives row 4 → {1, 2} and then row 1 → {1}.
    const Case cases[] = {
        {"selected cells: the differing input cells among them, compared or not, highest row first",
         {{1, 0, 1, 1}, {4, 0, 5, 3}, {1, 1, 1, 1}}, 0, 0, 0, {{4, {1, 2}}, {1, {1}}}},
        {"a selected cell of a column not compared is the user's choice", {{1, 2, 1, 2}}, 0, 0, 0,
         {{1, {2}}}},
        {"selected cells without a differing input cell: nothing, whatever is marked",
         {{1, 0, 2, 0}, {2, 1, 2, 3}}, 1, 0, 1, {}},
        {"nothing selected, cursor on a differing input cell: that cell alone", {}, 1, 3, 1, {{1, {3}}}},
        {"nothing selected, cursor on a differing cell of a column not compared: that cell alone", {}, 1,
         2, 1, {{1, {2}}}},
        {"nothing selected, cursor on an equal cell of the marked pair: the pair's compared "
         "differences, not the column left out",
         {}, 1, 0, 1, {{1, {1, 3}}}},
        {"nothing selected, cursor on the table row of the marked pair: the pair's compared "
         "differences",
         {}, 5, 2, 5, {{4, {2}}}},
        {"the marked pair's column left out comes first: still only the compared difference", {}, 4, 0,
         4, {{4, {2}}}},
        {"nothing selected, marked row in no pair: nothing", {}, 3, 1, 3, {}},
        {"nothing selected, nothing marked: nothing", {}, 1, 0, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(cellsUpdateTakes(c.blocks, 4, c.cursorRow, c.cursorCol, c.markedRow, isDiffering,
                                   makesPairDifferent, pairInputRow),
                  c.expected);
        // The trailing true asks for the button's rule. Its result is checked only against the
        // action's result: it must be empty exactly when that one is, and otherwise its first row
        // must hold one column that the action also takes.
        const UpdateCells first = cellsUpdateTakes(c.blocks, 4, c.cursorRow, c.cursorCol, c.markedRow,
                                                   isDiffering, makesPairDifferent, pairInputRow, true);
        EXPECT_EQ(first.empty(), c.expected.empty())
            << "the button's rule finds a cell exactly when the action has one";
        if (!first.empty()) {
            const auto row = c.expected.find(first.begin()->first);
            // The button needs a single cell. ASSERT stops the case here so the check below does
            // not read past a wrong size.
            ASSERT_EQ(first.begin()->second.size(), 1u);
            EXPECT_TRUE(row != c.expected.end() &&
                        std::count(row->second.begin(), row->second.end(),
                                   first.begin()->second[0]) == 1)
                << "the button's cell is one the action takes";
        }
    }
}

// The row drawn as the next action's, over the same grid: row 3 is the
// only row whose status Insert or Delete takes.
TEST(RowTheNextActionTakes, TheCursorRowOnlyWhenAnActionTakesIt)
{
    struct Case
    {
        const char* reason;
        std::vector<int> wholeRows;
        std::vector<SelectedBlock> blocks;
        int cursorRow, cursorCol;
        int expected;
    };
    // Example: in "other rows selected whole", the rows passed in are 0 and 3, more than the
    // cursor's row alone. So no single row is drawn as the action's, and -1 is expected even
    // though row 3 is New.
    const Case cases[] = {
        {"a New row under the cursor, nothing selected: Insert takes it", {}, {}, 3, 0, 3},
        {"a New row under the cursor beside selected cells: Insert still takes it", {}, {{0, 1, 1, 2}}, 3, 0,
         3},
        {"the cursor's New row selected whole is the only row taken", {3}, {{3, 0, 3, 3}}, 3, 1, 3},
        {"other rows selected whole: they are drawn as the selection", {0, 3}, {{0, 0, 0, 3}, {3, 0, 3, 3}},
         3, 0, -1},
        {"an identical row: no action takes it", {}, {}, 0, 0, -1},
        {"a pair's equal cell, nothing selected: Update takes the pair", {}, {}, 1, 0, 1},
        {"a pair's differing cell of a column not compared, nothing selected: Update takes that cell", {},
         {}, 4, 1, 4},
        {"a pair's table row, nothing selected: Update takes the pair", {}, {}, 5, 3, 5},
        {"a pair under the cursor with a cell of it selected: Update takes the selected cells", {},
         {{1, 0, 1, 0}}, 1, 0, -1},
        {"a pair under the cursor with a cell elsewhere selected: Update takes that cell, not the pair",
         {}, {{4, 2, 4, 2}}, 1, 0, -1},
        {"a pair's input row selected whole under the cursor: drawn as the selection", {1},
         {{1, 0, 1, 3}}, 1, 0, -1},
        {"the cursor outside the grid", {}, {}, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // The rows come from rowsSelectedOrCurrent, so with nothing selected whole they are just
        // the cursor row. cursorRow == 3 tells the function whether the cursor row is New, and row
        // 3 is the only New row in this grid.
        EXPECT_EQ(rowTheNextActionTakes(rowsSelectedOrCurrent(c.wholeRows, c.blocks, 4, c.cursorRow),
                                        c.blocks, 4, c.cursorRow, c.cursorCol, c.cursorRow == 3,
                                        isDiffering, makesPairDifferent, pairInputRow),
                  c.expected);
    }
}
