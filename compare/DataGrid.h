#pragma once
// The comparer's result grid: a read-only wxGrid over one table's compare
// result rows, coloured by row status and difference, with the equal cells
// of a Different pair spanning both rows.

#include "compare/CellLook.h"

#include <wx/grid.h>

#include <map>
#include <vector>

class DataGridRows;

class DataGridTable : public wxGridTableBase
{
public:
    // rows: the page's container, not owned.
    explicit DataGridTable(DataGridRows* rows);
    ~DataGridTable() override;

    int GetNumberRows() override;
    int GetNumberCols() override;
    bool IsEmptyCell(int row, int col) override;
    // The cell as the grid shows it (shownText), also as it is copied.
    wxString GetValue(int row, int col) override;
    // The cell's text itself, every character kept; "[null]" for NULL.
    wxString getCellText(int row, int col);
    void SetValue(int row, int col, const wxString& value) override;
    // Empties the container and tells the grid.
    void Clear() override;
    // False, and the grid told nothing, when the rows do not all exist.
    bool DeleteRows(size_t pos = 0, size_t numRows = 1) override;
    wxString GetRowLabelValue(int row) override;
    wxString GetColLabelValue(int col) override;
    wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) override;

    bool isInRange(int row, int col);
    // RowStatus(0) outside the rows.
    RowStatus getRowStatus(int row) const;
    // A differing cell of a pair's input row, compared or not.
    bool isDifferingInputCell(int row, int col) const;
    // A differing input cell whose column is compared: one of the
    // differences that make its pair Different.
    bool makesPairDifferent(int row, int col) const;
    // The input row of the Different pair holding row; -1 outside a pair.
    int pairInputRow(int row) const;
    // An equal cell of a pair's database row, hidden under the span of the
    // cell above; also every cell outside the grid.
    bool isCoveredCell(int row, int col) const;
    // (-1, -1) clears the highlight. Repaints nothing.
    void setFoundCell(int row, int col);
    int getFoundRow() const { return foundRow; }
    int getFoundCol() const { return foundCol; }
    DataGridRows* getRows() const { return rows; }

private:
    // One attribute per look, never changed after it is made: the toolkit
    // keeps attributes it was given and reads a neighbour's while drawing
    // an overflowing cell.
    wxGridCellAttr* attrFor(const CellLook& look);

    std::map<uint32_t, wxGridCellAttr*> attrPool;
    DataGridRows* rows;
    int foundRow = -1;
    int foundCol = -1;
};

class DataGrid : public wxGrid
{
public:
    DataGrid(wxWindow* parent, wxWindowID id);

    // Null when the table is of another class.
    DataGridTable* getDataGridTable() const;
    // Rows selected whole, each once, else the cursor's row.
    std::vector<int> getSelectedRowsOrCurrent() const;
    // The row drawn marked as the one the next action takes
    // (rowTheNextActionTakes): the cursor's row when no other row is
    // selected whole and an action takes it; else -1.
    int getMarkedRow() const;
    // Extends every selected cell to its whole row (wxHORIZONTAL) or
    // column (wxVERTICAL).
    void selectWholeLines(int orientation);
    void showCopyMenu(int x, int y);
    // The menu's Copy and the copy keys (Ctrl+C, Ctrl+Insert).
    void copySelection();
    // What copySelection puts on the clipboard: the cells as shown, each
    // NUL as its mark, since the clipboard's text ends at a NUL.
    wxString selectionText() const;
    // False after a failure, which has been shown.
    bool copyTextToClipboard(const wxString& text);
    // Sets every column's width, also as its minimum, from its label and
    // the first `rowLimit` rows.
    void sizeColumnsFromFirstRows(int rowLimit = 100);
    // After the look of cells changed without the grid knowing (the found
    // cell): forget the attribute the grid keeps for the last cell drawn.
    void looksChanged();

    void OnContextMenu(wxContextMenuEvent& event);
    void OnCellRightClick(wxGridEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    // The cursor or the selection moved: the marked row may have changed.
    void OnCursorOrSelection(wxGridEvent& event);
    void OnRangeSelected(wxGridRangeSelectEvent& event);

private:
    // The selection's blocks; the selection keeps every kind of selection
    // (rows, columns, cells) as blocks.
    std::vector<wxGridBlockCoords> selectedBlocks() const;

    wxDECLARE_EVENT_TABLE();
};
