// The find bar's search as a table: any column or one, both directions,
// wrapping, the operators, case, covered cells, empty grid, outside cursor.
#include "compare/FindCell.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

// 3 x 3 cells; (2, 1) is covered by the span of (1, 1), whose text it shares.
const wchar_t* const cells[3][3] = {
    {L"abc", L"10", L"[null]"},
    {L"x", L"b", L"9.5"},
    {L"c", L"b", L"ABC"},
};

FindGrid grid3(int rows = 3)
{
    FindGrid g;
    g.rowCount = rows;
    g.colCount = 3;
    g.value = [](int r, int c) { return wxString(cells[r][c]); };
    g.covered = [](int r, int c) { return r == 2 && c == 1; };
    return g;
}

FindQuery query(const wchar_t* text, FindOperator op = FindOperator::Contains, int column = -1,
                bool caseSensitive = false)
{
    FindQuery q;
    q.text = text;
    q.op = op;
    q.column = column;
    q.caseSensitive = caseSensitive;
    return q;
}

} // namespace

// The cases expect that a match equal to the cursor cell is not reported, and that a chosen column
// changes both the start and the rows searched. Direction 1 means next and -1 means previous.
TEST(FindCell, SearchOrderWrapAndStart)
{
    struct Case
    {
        const char* reason;
        FindQuery q;
        int cursorRow, cursorCol, direction;
        bool found;
        int row, col;
    };
    // A worked example is "previous from the first cell": Equals "abc" ignoring case matches (0,
    // 0) "abc" and (2, 2) "ABC". Going back from (0, 0) wraps to (2, 2) and does not report the
    // cursor cell.
    const Case cases[] = {
        {"any column: the next cell along the row", query(L"9.5"), 1, 0, 1, true, 1, 2},
        {"any column: the only match is the cursor cell", query(L"x"), 1, 0, 1, false, 0, 0},
        {"any column: next wraps from the last cell to the first", query(L"abc", FindOperator::Equals, -1, true),
         2, 2, 1, true, 0, 0},
        {"any column: previous from the first cell goes to the last", query(L"abc", FindOperator::Equals), 0, 0,
         -1, true, 2, 2},
        {"any column: previous goes back along the row, then up", query(L"10"), 1, 1, -1, true, 0, 1},
        {"chosen column right of the cursor: next tests the cursor row first", query(L"9.5", FindOperator::Contains, 2),
         1, 0, 1, true, 1, 2},
        {"chosen column, previous: starts one row up, never the cursor row", query(L"9.5", FindOperator::Contains, 2),
         1, 0, -1, false, 0, 0},
        {"chosen column left of the cursor: next never tests the cursor row", query(L"x", FindOperator::Contains, 0),
         1, 2, 1, false, 0, 0},
        {"chosen column: next goes down and wraps at the bottom", query(L"abc", FindOperator::Contains, 0), 1, 0, 1,
         true, 0, 0},
        {"a covered cell is never reported: its span above is", query(L"b", FindOperator::Equals, 1), 1, 1, 1, false,
         0, 0},
        {"any column passes over the covered cell", query(L"b", FindOperator::Equals), 1, 2, 1, true, 1, 1},
        {"cursor outside the grid: the first match from the top", query(L"c", FindOperator::Contains), -1, -1, 1,
         true, 0, 0},
        {"cursor outside the grid, previous: from the bottom", query(L"c", FindOperator::Contains), -1, -1, -1, true,
         2, 2},
        {"cursor outside the grid and no match: the search ends", query(L"zzz"), -1, -1, 1, false, 0, 0},
        {"cursor beyond the last row (rows deleted): the search ends", query(L"zzz"), 7, 1, -1, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Both start values lie outside the grid. row and col are checked only when both sides
        // report a match, because a wrong found flag already fails on its own.
        int row = -9, col = -9;
        const bool found = findMatchingCell(grid3(), c.q, c.cursorRow, c.cursorCol, c.direction, row, col);
        EXPECT_EQ(found, c.found);
        if (found && c.found) {
            EXPECT_EQ(row, c.row);
            EXPECT_EQ(col, c.col);
        }
    }
    int row = 0, col = 0;
    // grid3(0) has no rows, so the cursor (0, 0) is outside it too. Both this cursor and (-1, -1)
    // must end with no match in either direction.
    EXPECT_FALSE(findMatchingCell(grid3(0), query(L"a"), 0, 0, 1, row, col)) << "a grid without rows";
    EXPECT_FALSE(findMatchingCell(grid3(0), query(L"a"), -1, -1, -1, row, col));
}

TEST(FindCell, Operators)
{
    struct Case
    {
        const char* reason;
        const wchar_t* cell;
        FindQuery q;
        bool matches;
    };
    // Two order cases as worked examples. "100" more than "9" holds because both parse as numbers,
    // although as texts "100" sorts before "9". "nan" less than "5" fails because "nan" is not a
    // number, so the texts are compared and 'n' sorts after '5'.
    const Case cases[] = {
        {"contains", L"abcd", query(L"bc"), true},
        {"contains, not there", L"abcd", query(L"bd"), false},
        {"starts with", L"abcd", query(L"ab", FindOperator::StartsWith), true},
        {"starts with, only inside", L"abcd", query(L"bc", FindOperator::StartsWith), false},
        {"equals", L"abc", query(L"abc", FindOperator::Equals), true},
        {"equals needs the same length", L"abcd", query(L"abc", FindOperator::Equals), false},
        {"numbers: 9.5 is less than 10", L"9.5", query(L"10", FindOperator::LessThan), true},
        {"numbers: 10 is not less than 10", L"10", query(L"10", FindOperator::LessThan), false},
        {"numbers: 100 is more than 9 (as numbers, not texts)", L"100", query(L"9", FindOperator::MoreThan), true},
        {"texts: abc sorts before b", L"abc", query(L"b", FindOperator::LessThan), true},
        {"texts: c sorts after b", L"c", query(L"b", FindOperator::MoreThan), true},
        {"one number, one text: compared as texts", L"10", query(L"b", FindOperator::LessThan), true},
        {"nan is a text, not a number", L"nan", query(L"5", FindOperator::LessThan), false},
        {"case ignored: NULL finds [null]", L"[null]", query(L"NULL"), true},
        {"case kept: NULL does not find [null]", L"[null]", query(L"NULL", FindOperator::Contains, -1, true), false},
        {"case kept: exact case found", L"ABC", query(L"BC", FindOperator::Contains, -1, true), true},
        {"case ignored before comparing order", L"B", query(L"a", FindOperator::MoreThan), true},
        {"case ignored beyond ASCII: l\u00e4nge finds L\u00c4NGE", L"L\u00c4NGE", query(L"l\u00e4nge"), true},
        {"case ignored beyond ASCII: \u00e9t\u00e9 equals \u00c9T\u00c9", L"\u00c9T\u00c9",
         query(L"\u00e9t\u00e9", FindOperator::Equals), true},
        {"case kept beyond ASCII", L"L\u00c4NGE", query(L"l\u00e4nge", FindOperator::Contains, -1, true), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // findMatches tests one cell text against the query, with no grid or cursor.
        EXPECT_EQ(findMatches(c.cell, c.q), c.matches);
    }
}
