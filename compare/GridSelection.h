#pragma once
// The grid's selection turned into what the comparer acts on: the text
// copied to the clipboard and the rows an action handles. Plain functions
// over the selection, so they are tested without a window.

#include <wx/string.h>

#include <functional>
#include <map>
#include <vector>

// A rectangle of selected cells, corners included.
struct SelectedBlock
{
    int top, left, bottom, right;
};

// The clipboard text of a selection over a grid of rowCount x colCount
// cells: one line per row holding selected cells, their values left to
// right joined by tabs, each line ended by "\n". With nothing selected, the
// value of the cursor cell alone, without a line end (empty when the cursor
// is outside the grid).
wxString selectionCopyText(int rowCount, int colCount,
                           const std::function<bool(int, int)>& isSelected,
                           const std::function<wxString(int, int)>& value, int cursorRow,
                           int cursorCol);

// The rows an action takes: the rows selected whole (selectedRows, then the
// rows of every block that spans all colCount columns), each once, in the
// order first met; the cursor's row alone when there are none (nothing
// when the cursor is outside the grid).
std::vector<int> rowsSelectedOrCurrent(const std::vector<int>& selectedRows,
                                       const std::vector<SelectedBlock>& blocks, int colCount,
                                       int cursorRow);

// The cells an Update writes: row to columns (ascending), highest row first.
using UpdateCells = std::map<int, std::vector<int>, std::greater<int>>;

// What Update takes, the one rule for its button and its action. With
// cells selected (blocks): the differing input cells among them. With
// nothing selected: the cursor cell when it is one, else the cells of the
// pair that holds markedRow (the row drawn as the one the next action
// takes, -1: none) whose difference makes the pair Different
// (makesPairDifferent: its column is compared). A column left out of the
// comparison is written only when its cell is chosen, by the selection or
// the cursor. pairInputRow gives the input row of the pair holding a row,
// -1 when the row is in no pair. firstOnly stops at the first cell found.
UpdateCells cellsUpdateTakes(const std::vector<SelectedBlock>& blocks, int colCount, int cursorRow,
                             int cursorCol, int markedRow,
                             const std::function<bool(int, int)>& isDifferingInputCell,
                             const std::function<bool(int, int)>& makesPairDifferent,
                             const std::function<int(int)>& pairInputRow, bool firstOnly = false);

// The row drawn as the one the next action takes, -1 for none: the cursor's
// row when the actions' rows (rowsSelectedOrCurrent) are that row alone and
// an action takes it: Insert or Delete when its status fits
// (takenByStatus); Update, for a row of a pair, only while no cell is
// selected (selected cells are Update's, drawn as the selection) and when
// cellsUpdateTakes with that row marked finds a cell. A row is never drawn
// as the next target while the buttons offer nothing for it.
int rowTheNextActionTakes(const std::vector<int>& actionRows, const std::vector<SelectedBlock>& blocks,
                          int colCount, int cursorRow, int cursorCol, bool takenByStatus,
                          const std::function<bool(int, int)>& isDifferingInputCell,
                          const std::function<bool(int, int)>& makesPairDifferent,
                          const std::function<int(int)>& pairInputRow);
