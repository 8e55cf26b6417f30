/*
 * Matches shown cell texts against a find query and walks a grid from its cursor to the next
 * matching cell. findMatches judges one text. findMatchingCell steps cell by cell along the rows,
 * or down one chosen column, wrapping at the grid's ends. It skips covered cells and gives up
 * after visiting each candidate cell once.
 */
#include "compare/FindCell.h"

#include "core/CaseFold.h"

#include <cmath>

namespace {

bool finiteNumber(const wxString& text, double& value)
{
    // A text that parses as infinity or NaN counts as no number, so the comparison falls back to
    // text.
    return text.ToCDouble(&value) && std::isfinite(value);
}

} // namespace

bool findMatches(const wxString& cellText, const FindQuery& query)
{
    wxString value = cellText;
    wxString search = query.text;
    if (!query.caseSensitive) {
        value = foldCase(value);
        search = foldCase(search);
    }
    switch (query.op) {
    case FindOperator::Contains: return value.Find(search) != wxNOT_FOUND;
    case FindOperator::StartsWith: return value.StartsWith(search);
    case FindOperator::Equals: return value.length() == search.length() && value.Cmp(search) == 0;
    case FindOperator::LessThan:
    case FindOperator::MoreThan: {
        double a = 0, b = 0;
        const bool less = query.op == FindOperator::LessThan;
        // Numbers compare by value: "9" is less than "10" here, though as text "9" sorts after
        // "10".
        if (finiteNumber(value, a) && finiteNumber(search, b))
            return less ? a < b : a > b;
        const int order = value.Cmp(search);
        return less ? order < 0 : order > 0;
    }
    }
    return false;
}

bool findMatchingCell(const FindGrid& grid, const FindQuery& query, int cursorRow, int cursorCol,
                      int direction, int& row, int& col)
{
    const int rows = grid.rowCount;
    const int cols = grid.colCount;
    if (rows <= 0 || cols <= 0)
        return false;
    const bool anyColumn = query.column < 0;
    if (!anyColumn && query.column >= cols)
        return false;
    // Any direction value is reduced to one step back or forward.
    direction = direction < 0 ? -1 : 1;

    // With any column, the step moves along the row and wraps into the next or previous row; rows
    // wrap too, so with 3 rows, stepping forward from row 2 gives row 0.
    auto step = [&](int& r, int& c) {
        if (anyColumn) {
            c += direction;
            if (c < 0) {
                c = cols - 1;
                r -= 1;
            } else if (c >= cols) {
                c = 0;
                r += 1;
            }
        } else {
            r += direction;
        }
        if (r < 0)
            r = rows - 1;
        else if (r >= rows)
            r = 0;
    };
    auto matches = [&](int r, int c) {
        return !grid.covered(r, c) && findMatches(grid.value(r, c), query);
    };
    // Every cell the search may visit, once: a bound whatever the start.
    const long long cells = anyColumn ? (long long)rows * cols : rows;

    const bool inside = cursorRow >= 0 && cursorRow < rows && cursorCol >= 0 && cursorCol < cols;
    if (!inside) {
        // No cursor to come back to: every cell once, from the first one.
        int r = direction > 0 ? 0 : rows - 1;
        int c = anyColumn ? (direction > 0 ? 0 : cols - 1) : query.column;
        for (long long n = 0; n < cells; ++n, step(r, c)) {
            if (matches(r, c)) {
                row = r;
                col = c;
                return true;
            }
        }
        return false;
    }

    const int startRow = cursorRow;
    const int startCol = anyColumn ? cursorCol : query.column;
    int r = startRow, c = startCol;
    // A chosen column lying past the cursor's column in the search direction has not yet been
    // passed in the cursor's row. For example, with the cursor in column 1, column 3 chosen and
    // Next, cell (cursorRow, 3) is tested before stepping.
    const bool startFirst =
        !anyColumn && ((direction > 0 && startCol > cursorCol) || (direction < 0 && startCol < cursorCol));
    if (startFirst && matches(r, c)) {
        row = r;
        col = c;
        return true;
    }
    for (long long n = 0; n < cells; ++n) {
        step(r, c);
        // Reaching the start again ends the search without testing that cell a second time.
        if (r == startRow && c == startCol)
            return false;
        if (matches(r, c)) {
            row = r;
            col = c;
            return true;
        }
    }
    return false;
}
