#pragma once
// The find bar's search over the texts a grid shows: from the cursor, cell
// by cell along the rows or down one column, wrapping at the ends.

#include <wx/string.h>

#include <functional>

enum class FindOperator { Contains = 0, StartsWith, Equals, LessThan, MoreThan };

struct FindQuery
{
    int column = -1; // -1: any column
    FindOperator op = FindOperator::Contains;
    wxString text;
    bool caseSensitive = false;
};

// Whether a shown cell text matches. "is less/more than" compare numbers
// when both texts are finite numbers, else the texts by character code.
bool findMatches(const wxString& cellText, const FindQuery& query);

// What the search sees of the grid.
struct FindGrid
{
    int rowCount = 0;
    int colCount = 0;
    // The shown text ("[null]" for NULL).
    std::function<wxString(int, int)> value;
    // Cells hidden under the span of the cell above: never reported.
    std::function<bool(int, int)> covered;
};

// Searches from the cursor (cursorRow, cursorCol) in direction +1 (next) or
// -1 (previous). True with the matching cell in row and col; false when
// the search came back to where it started. The cursor cell itself is
// only tested when a chosen column lies after it in the direction. A
// cursor outside the grid searches every cell once, from the first (next)
// or the last (previous).
bool findMatchingCell(const FindGrid& grid, const FindQuery& query, int cursorRow, int cursorCol,
                      int direction, int& row, int& col);
