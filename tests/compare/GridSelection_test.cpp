// The clipboard text of a selection and the rows an action takes.
#include "compare/GridSelection.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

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
    if (r == 0 && c == 0)
        return "";
    if (r == 1 && c == 1)
        return "[null]";
    return wxString::Format("%d%d", r, c);
}

} // namespace

TEST(SelectionCopyText, OneLinePerRowWithSelectedCellsOnly)
{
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
        EXPECT_EQ(rowsSelectedOrCurrent(c.rows, c.blocks, 4, c.cursorRow), c.expected);
    }
}
