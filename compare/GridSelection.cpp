/*
 * Turns a grid selection into three things: the text copied to the clipboard, the rows an action
 * handles, and the cells Update writes. Cell state comes only through the callbacks passed in, so
 * none of it needs a window. Cells that are found are gathered per row, highest row first, with
 * each column kept once. This removes duplicates where blocks overlap. rowTheNextActionTakes calls
 * cellsUpdateTakes with no blocks and the cursor row as the marked row, so the row marker and
 * Update follow one rule.
 */
#include "compare/GridSelection.h"

#include <set>
#include <unordered_set>

// Asks isSelected for every cell, row by row. For example, if row 0 has columns 1 and 3 selected
// with values "a" and "b", the result is "a\tb\n".
wxString selectionCopyText(int rowCount, int colCount,
                           const std::function<bool(int, int)>& isSelected,
                           const std::function<wxString(int, int)>& value, int cursorRow,
                           int cursorCol)
{
    wxString text;
    bool anySelected = false;
    for (int r = 0; r < rowCount; ++r) {
        wxString line;
        bool holdsCell = false;
        for (int c = 0; c < colCount; ++c) {
            if (!isSelected(r, c))
                continue;
            // The tab goes in even after an empty first value.
            if (holdsCell)
                line += '\t';
            line += value(r, c);
            holdsCell = true;
        }
        // A row with no selected cell adds no line, so selected rows 0 and 2 give two lines with
        // no empty one between them.
        if (holdsCell) {
            text += line;
            text += '\n';
            anySelected = true;
        }
    }
    if (anySelected)
        return text;
    // value is never called outside the grid, so a cursor outside it gives an empty text.
    if (cursorRow < 0 || cursorCol < 0 || cursorRow >= rowCount || cursorCol >= colCount)
        return wxString();
    return value(cursorRow, cursorCol);
}

// The seen set keeps each row once, in the order it was first met, whether it came from
// selectedRows or from a block.
std::vector<int> rowsSelectedOrCurrent(const std::vector<int>& selectedRows,
                                       const std::vector<SelectedBlock>& blocks, int colCount,
                                       int cursorRow)
{
    std::vector<int> rows;
    std::unordered_set<int> seen;
    auto take = [&](int row) {
        if (seen.insert(row).second)
            rows.push_back(row);
    };
    for (int row : selectedRows)
        take(row);
    // A block counts only if it spans columns 0 to colCount - 1. With colCount 5, a block from
    // left 0 to right 3 is skipped.
    for (const SelectedBlock& b : blocks)
        if (b.left == 0 && b.right == colCount - 1)
            for (int row = b.top; row <= b.bottom; ++row)
                take(row);
    // Only a negative cursor row is left out here; cursorRow is not compared with any row count.
    if (rows.empty() && cursorRow >= 0)
        rows.push_back(cursorRow);
    return rows;
}

UpdateCells cellsUpdateTakes(const std::vector<SelectedBlock>& blocks, int colCount, int cursorRow,
                             int cursorCol, int markedRow,
                             const std::function<bool(int, int)>& isDifferingInputCell,
                             const std::function<bool(int, int)>& makesPairDifferent,
                             const std::function<int(int)>& pairInputRow, bool firstOnly)
{
    // Blocks may overlap: each cell once.
    std::map<int, std::set<int>, std::greater<int>> found;
    // Returns true only when a cell was recorded and firstOnly is set, which tells each caller to
    // stop at once.
    auto take = [&](int r, int c) {
        if (!isDifferingInputCell(r, c))
            return false;
        found[r].insert(c);
        return firstOnly;
    };
    // Copies each column set into a vector in ascending order; the map's std::greater keeps the
    // rows in descending order.
    auto result = [&] {
        UpdateCells cells;
        for (const auto& entry : found)
            cells[entry.first].assign(entry.second.begin(), entry.second.end());
        return cells;
    };
    // Once blocks exist, the cursor and markedRow are ignored, even when no cell in the blocks
    // differs and the result is empty.
    if (!blocks.empty()) {
        for (const SelectedBlock& b : blocks)
            for (int r = b.top; r <= b.bottom; ++r)
                for (int c = b.left; c <= b.right; ++c)
                    if (take(r, c))
                        return result();
        // Reached only when firstOnly is false or no block cell differs.
        return result();
    }
    if (take(cursorRow, cursorCol))
        return result();
    // When the cursor cell differs, it is the whole answer, and the marked pair is not searched.
    if (!found.empty())
        return result();
    // The marked row is mapped to its pair's input row. For example, a marked row 7 in a pair
    // whose input row is 6 searches the columns of row 6. A cell is taken only when both
    // makesPairDifferent and isDifferingInputCell hold for it.
    const int inputRow = markedRow >= 0 ? pairInputRow(markedRow) : -1;
    // The user chose no cell here: only what makes the pair differ.
    if (inputRow >= 0)
        for (int c = 0; c < colCount; ++c)
            if (makesPairDifferent(inputRow, c) && take(inputRow, c))
                return result();
    return result();
}

// Returns either cursorRow or -1.
int rowTheNextActionTakes(const std::vector<int>& actionRows, const std::vector<SelectedBlock>& blocks,
                          int colCount, int cursorRow, int cursorCol, bool takenByStatus,
                          const std::function<bool(int, int)>& isDifferingInputCell,
                          const std::function<bool(int, int)>& makesPairDifferent,
                          const std::function<int(int)>& pairInputRow)
{
    // If two whole rows are selected, or the single action row is not the cursor's row, no row is
    // marked.
    if (cursorRow < 0 || actionRows.size() != 1 || actionRows[0] != cursorRow)
        return -1;
    // Insert or Delete takes the row whatever cells are selected.
    if (takenByStatus)
        return cursorRow;
    // Selected cells are drawn as the selection, so they replace the row marker.
    if (!blocks.empty())
        return -1;
    // firstOnly is true, so the search stops at the first cell found; one cell is enough to know
    // that Update acts on the row.
    const bool updateTakesIt = !cellsUpdateTakes({}, colCount, cursorRow, cursorCol, cursorRow,
                                                 isDifferingInputCell, makesPairDifferent,
                                                 pairInputRow, true)
                                    .empty();
    return updateTakesIt ? cursorRow : -1;
}
