/*
 * DataGridTable adapts a DataGridRows container to wxGrid: counts, texts, labels and per-cell
 * attributes all come from it, and attributes are shared from a pool keyed by cell look. DataGrid
 * is the read-only wxGrid that shows the table. It turns its cursor and selection blocks into the
 * marked row, whole-row or whole-column selections and clipboard text, and it handles the copy
 * menu, copy keys and wheel scrolling. While building attributes, the table asks the grid for its
 * cursor and marked row. The grid clears its attribute cache whenever the cursor, the selection or
 * the found cell changes, so those looks are recomputed on the next paint.
 */
#include "compare/DataGrid.h"

#include "compare/GridSelection.h"
#include "core/Charset.h"
#include "core/ServerText.h"
#include "core/ShownText.h"
#include "engine/ResultRows.h"
#include "ibpp/ibpp.h"

#include <wx/clipbrd.h>
#include <wx/dcscreen.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/textfile.h>
#include <wx/utils.h>

#include <algorithm>

// ---- DataGridTable ----

DataGridTable::DataGridTable(DataGridRows* rows) : rows(rows)
{
}

DataGridTable::~DataGridTable()
{
    // The grid that owns the table is being destroyed: it is told nothing.
    if (rows)
        rows->clear();
    // Each pooled attribute still holds the reference it was created with in attrFor; releasing it
    // here leaves alone any reference the grid took through GetAttr.
    for (auto& entry : attrPool)
        entry.second->DecRef();
}

int DataGridTable::GetNumberRows()
{
    // A null container reads as an empty grid, so every table method works before any rows are
    // attached.
    return rows ? rows->getRowCount() : 0;
}

int DataGridTable::GetNumberCols()
{
    return rows ? rows->getColumnCount() : 0;
}

bool DataGridTable::isInRange(int row, int col)
{
    // Checking against both counts keeps every container read in getCellText inside the rows and
    // columns that exist.
    return row >= 0 && col >= 0 && row < GetNumberRows() && col < GetNumberCols();
}

bool DataGridTable::IsEmptyCell(int row, int col)
{
    // Only cells outside the grid are empty; a NULL or blank cell inside it still counts as
    // filled.
    return !isInRange(row, col);
}

wxString DataGridTable::GetValue(int row, int col)
{
    // Find and copy also read through GetValue, so they see exactly the text that is painted.
    return shownText(getCellText(row, col));
}

wxString DataGridTable::getCellText(int row, int col)
{
    // Called while painting: nothing may escape from here.
    try {
        if (!isInRange(row, col))
            return wxString();
        // NULL is tested before the text is read, so it shows as its mark rather than as an empty
        // string.
        if (rows->isNull(row, col))
            return _("[null]");
        return rows->getCellText(row, col);
    } catch (const std::exception& e) {
        // A failing read becomes an error text in the cell itself instead of leaving the paint
        // handler.
        return wxString::Format(_("[error: %s]"), exceptionText(e));
    } catch (...) {
        return _("[error]");
    }
}

// Editing is disabled in the DataGrid constructor, and writes from the grid are ignored.
void DataGridTable::SetValue(int, int, const wxString&)
{
}

void DataGridTable::Clear()
{
    // The counts are taken before clearing, because afterwards both read zero and the grid could
    // not be told how many rows and columns went.
    const int c = GetNumberCols();
    const int r = GetNumberRows();
    if (rows)
        rows->clear();
    if (wxGrid* grid = GetView()) {
        if (r > 0) {
            wxGridTableMessage msg(this, wxGRIDTABLE_NOTIFY_ROWS_DELETED, 0, r);
            grid->ProcessTableMessage(msg);
        }
        if (c > 0) {
            wxGridTableMessage msg(this, wxGRIDTABLE_NOTIFY_COLS_DELETED, 0, c);
            grid->ProcessTableMessage(msg);
        }
    }
}

bool DataGridTable::DeleteRows(size_t pos, size_t numRows)
{
    try {
        // Sizes above INT32_MAX cannot pass to the int-based container, so they fail before
        // anything changes. The grid is notified only after the container has accepted the
        // deletion.
        if (!rows || pos > size_t(INT32_MAX) || numRows > size_t(INT32_MAX) ||
            !rows->deleteRows(int(pos), int(numRows)))
            return false;
        if (wxGrid* grid = GetView()) {
            if (numRows > 0) {
                wxGridTableMessage msg(this, wxGRIDTABLE_NOTIFY_ROWS_DELETED, int(pos), int(numRows));
                grid->ProcessTableMessage(msg);
            }
        }
        return true;
    } catch (const IBPP::Exception& e) {
        wxMessageBox(exceptionText(e), wxMessageBoxCaptionStr, wxOK | wxCENTRE);
    } catch (...) {
        wxMessageBox(_("System error"), wxMessageBoxCaptionStr, wxOK | wxCENTRE);
    }
    return false;
}

wxString DataGridTable::GetRowLabelValue(int row)
{
    return rows ? rows->getRowLabel(row) : wxString();
}

wxString DataGridTable::GetColLabelValue(int col)
{
    return rows ? rows->getColumnName(col) : wxString();
}

wxGridCellAttr* DataGridTable::attrFor(const CellLook& look)
{
    // operator[] creates an empty slot for a look not seen before. That slot is filled once below
    // and then returned for every later cell with the same key.
    wxGridCellAttr*& attr = attrPool[look.key()];
    if (!attr) {
        attr = new wxGridCellAttr;
        attr->SetBackgroundColour(wxColour(look.background.r, look.background.g, look.background.b));
        switch (look.text) {
        case TextTone::Found: attr->SetTextColour(*wxWHITE); break;
        case TextTone::Null: attr->SetTextColour(*wxRED); break;
        case TextTone::Window:
            attr->SetTextColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
            break;
        }
        attr->SetSize(look.spanRows, look.spanCols);
        attr->SetAlignment(look.alignRight ? wxALIGN_RIGHT : wxALIGN_LEFT, wxALIGN_TOP);
        // Overflow lets a long text draw into the neighbouring cells.
        attr->SetOverflow(true);
    }
    return attr;
}

wxGridCellAttr* DataGridTable::GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind)
{
    CellLook look;
    int markedRow = -1;
    // Only the cursor's row can be the marked row, so getMarkedRow, which walks the whole
    // selection, runs only for cells of that row.
    if (auto* grid = dynamic_cast<DataGrid*>(GetView()); grid && row == grid->GetGridCursorRow())
        markedRow = grid->getMarkedRow();
    // Cells the container gives no special look keep wxGridTableBase's default attribute.
    if (!rows || !cellLookAt(*rows, row, col, foundRow, foundCol, look, markedRow))
        return wxGridTableBase::GetAttr(row, col, kind);
    wxGridCellAttr* attr = attrFor(look);
    // The grid releases each attribute it receives, so it gets its own reference here and the
    // pooled one stays alive.
    attr->IncRef();
    return attr;
}

RowStatus DataGridTable::getRowStatus(int row) const
{
    return rows ? rows->getRowStatus(row) : RowStatus(0);
}

bool DataGridTable::isDifferingInputCell(int row, int col) const
{
    CellFlags f;
    return rows && rows->getCellFlags(row, col, f) && f.isDifferent && f.differs && f.isInputRow;
}

bool DataGridTable::makesPairDifferent(int row, int col) const
{
    CellFlags f;
    return rows && rows->getCellFlags(row, col, f) && f.isDifferent && f.differs && f.isInputRow &&
           !f.isIgnored;
}

int DataGridTable::pairInputRow(int row) const
{
    CellFlags f;
    if (!rows || !rows->getCellFlags(row, 0, f) || !f.isDifferent)
        return -1;
    // Column 0's flags decide the row. A pair's database row sits directly below its input row:
    // with a pair at rows 4 and 5, both give 4.
    return f.isInputRow ? row : row - 1;
}

bool DataGridTable::isCoveredCell(int row, int col) const
{
    CellFlags f;
    // Cells the container has no flags for count as covered, so the find never reports them.
    if (!rows || !rows->getCellFlags(row, col, f))
        return true;
    return f.isDifferent && !f.differs && !f.isInputRow;
}

void DataGridTable::setFoundCell(int row, int col)
{
    foundRow = row;
    foundCol = col;
    // The grid keeps the last attribute it drew; dropping it lets the new highlight show on the
    // next paint, which the caller starts.
    if (auto* grid = dynamic_cast<DataGrid*>(GetView()))
        grid->looksChanged();
}

// ---- DataGrid ----

wxBEGIN_EVENT_TABLE(DataGrid, wxGrid)
    EVT_CONTEXT_MENU(DataGrid::OnContextMenu)
    EVT_GRID_CELL_RIGHT_CLICK(DataGrid::OnCellRightClick)
    EVT_KEY_DOWN(DataGrid::OnKeyDown)
    EVT_MENU(wxID_COPY, DataGrid::OnCopy)
    EVT_MOUSEWHEEL(DataGrid::OnMouseWheel)
    EVT_GRID_SELECT_CELL(DataGrid::OnCursorOrSelection)
    EVT_GRID_RANGE_SELECTED(DataGrid::OnRangeSelected)
wxEND_EVENT_TABLE()

DataGrid::DataGrid(wxWindow* parent, wxWindowID id)
    : wxGrid(parent, id, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxSUNKEN_BORDER, "grid")
{
    EnableEditing(false);
    SetRowLabelSize(60);
    SetRowLabelAlignment(wxALIGN_RIGHT, wxALIGN_CENTRE);
    EnableDragRowSize(false);
    SetGridLineColour(*wxLIGHT_GREY);

    // Heights follow the fonts in use: label height is the label font's character height plus 11,
    // and row height is the cell font's plus 9.
    wxScreenDC dc;
    dc.SetFont(GetLabelFont());
    SetColLabelSize(dc.GetCharHeight() + 11);
    dc.SetFont(GetDefaultCellFont());
    const int h = dc.GetCharHeight() + 9;
    SetRowMinimalAcceptableHeight(h);
    SetDefaultRowSize(h, true);
}

DataGridTable* DataGrid::getDataGridTable() const
{
    return dynamic_cast<DataGridTable*>(GetTable());
}

std::vector<wxGridBlockCoords> DataGrid::selectedBlocks() const
{
    std::vector<wxGridBlockCoords> blocks;
    for (const wxGridBlockCoords& b : GetSelectedBlocks())
        blocks.push_back(b);
    return blocks;
}

std::vector<int> DataGrid::getSelectedRowsOrCurrent() const
{
    const wxArrayInt selected = GetSelectedRows();
    std::vector<int> rowsList(selected.begin(), selected.end());
    std::vector<SelectedBlock> blocks;
    for (const wxGridBlockCoords& b : selectedBlocks())
        blocks.push_back({b.GetTopRow(), b.GetLeftCol(), b.GetBottomRow(), b.GetRightCol()});
    return rowsSelectedOrCurrent(rowsList, blocks, GetNumberCols(), GetGridCursorRow());
}

int DataGrid::getMarkedRow() const
{
    const DataGridTable* table = getDataGridTable();
    const int cursor = GetGridCursorRow();
    // With no table, or a cursor outside the rows, no row is marked.
    if (!table || cursor < 0 || cursor >= GetNumberRows())
        return -1;
    const RowStatus status = table->getRowStatus(cursor);
    std::vector<SelectedBlock> blocks;
    for (const wxGridBlockCoords& b : selectedBlocks())
        blocks.push_back({b.GetTopRow(), b.GetLeftCol(), b.GetBottomRow(), b.GetRightCol()});
    // rowTheNextActionTakes decides from the selection, whether the cursor's row is New or
    // NotInInput, and callbacks into the table for differing cells and pair membership.
    return rowTheNextActionTakes(
        getSelectedRowsOrCurrent(), blocks, GetNumberCols(), cursor, GetGridCursorCol(),
        status == RowStatus::New || status == RowStatus::NotInInput,
        [&](int r, int c) { return table->isDifferingInputCell(r, c); },
        [&](int r, int c) { return table->makesPairDifferent(r, c); },
        [&](int r) { return table->pairInputRow(r); });
}

void DataGrid::OnCursorOrSelection(wxGridEvent& event)
{
    // The marked row depends on both cursor and selection, so the cached attribute is dropped and
    // the whole grid window is repainted, not just the moved cell. Skip lets wxGrid carry on with
    // its own handling.
    looksChanged();
    GetGridWindow()->Refresh();
    event.Skip();
}

void DataGrid::OnRangeSelected(wxGridRangeSelectEvent& event)
{
    looksChanged();
    GetGridWindow()->Refresh();
    event.Skip();
}

void DataGrid::selectWholeLines(int orientation)
{
    const bool wholeRows = orientation == wxHORIZONTAL;
    // The blocks are copied first because each SelectRow or SelectCol below changes the selection
    // being read.
    const std::vector<wxGridBlockCoords> blocks = selectedBlocks();
    std::vector<wxGridCellCoords> cells;
    for (const wxGridBlockCoords& b : blocks) {
        // The true argument adds to the selection, so rows or columns already selected stay
        // selected.
        if (wholeRows)
            for (int r = b.GetTopRow(); r <= b.GetBottomRow(); ++r)
                SelectRow(r, true);
        else
            for (int c = b.GetLeftCol(); c <= b.GetRightCol(); ++c)
                SelectCol(c, true);
    }
    // Single cells are blocks too; without any, the cursor's cell stands in.
    if (blocks.empty() && GetGridCursorRow() >= 0 && GetGridCursorCol() >= 0) {
        if (wholeRows)
            SelectRow(GetGridCursorRow(), true);
        else
            SelectCol(GetGridCursorCol(), true);
    }
}

void DataGrid::showCopyMenu(int x, int y)
{
    wxMenu menu;
    menu.Append(wxID_COPY, _("Copy"));
    PopupMenu(&menu, x, y);
}

void DataGrid::copySelection()
{
    if (!getDataGridTable())
        return;
    // Walking the rows and reading every text can take a while on a large grid.
    wxBusyCursor busy;
    copyTextToClipboard(selectionText());
}

wxString DataGrid::selectionText() const
{
    DataGridTable* table = getDataGridTable();
    if (!table)
        return wxString();
    const int rowCount = GetNumberRows();
    const int colCount = GetNumberCols();
    // Only the rectangle around the selection can hold selected cells.
    int top = rowCount, bottom = -1, left = colCount, right = -1;
    for (const wxGridBlockCoords& b : selectedBlocks()) {
        top = std::min(top, b.GetTopRow());
        bottom = std::max(bottom, b.GetBottomRow());
        left = std::min(left, b.GetLeftCol());
        right = std::max(right, b.GetRightCol());
    }
    return selectionCopyText(
        rowCount, colCount,
        [&](int r, int c) { return r >= top && r <= bottom && c >= left && c <= right && IsInSelection(r, c); },
        [&](int r, int c) { return table->GetValue(r, c); }, GetGridCursorRow(), GetGridCursorCol());
}

bool DataGrid::copyTextToClipboard(const wxString& text)
{
    if (!wxTheClipboard->Open()) {
        wxMessageBox(_("Cannot open clipboard"), _("Error"), wxOK | wxICON_EXCLAMATION);
        return false;
    }
    const bool written = wxTheClipboard->SetData(new wxTextDataObject(text));
    if (!written)
        wxMessageBox(_("Cannot write to clipboard"), _("Error"), wxOK | wxICON_EXCLAMATION);
    // The clipboard is closed whether or not the write succeeded, so a failure does not leave it
    // held open.
    wxTheClipboard->Close();
    return written;
}

void DataGrid::sizeColumnsFromFirstRows(int rowLimit)
{
    wxBusyCursor busy;
    const int colCount = GetNumberCols();
    // Only the first rowLimit rows are measured: a 10,000-row grid with the default limit measures
    // 100.
    const int rowCount = std::min(GetNumberRows(), rowLimit);
    wxScreenDC dc;
    // The margins the toolkit's own sizing adds around labels and cells.
    constexpr int labelMargin = 10;
    constexpr int cellMargin = 4;
    // BeginBatch and EndBatch hold off repainting until every column has its width.
    BeginBatch();
    for (int c = 0; c < colCount; ++c) {
        dc.SetFont(GetLabelFont());
        int width = dc.GetTextExtent(GetColLabelValue(c)).GetWidth() + labelMargin;
        for (int r = 0; r < rowCount; ++r) {
            wxGridCellAttrPtr attr = GetCellAttrPtr(r, c);
            int rows = 1, cols = 1;
            attr->GetSize(&rows, &cols);
            if (rows <= 0 || cols <= 0)
                continue; // covered: the cell above is measured
            wxGridCellRendererPtr renderer = attr->GetRendererPtr(this, r, c);
            width = std::max(width, renderer->GetBestWidth(*this, *attr, dc, r, c, GetRowSize(r)) +
                                        cellMargin);
        }
        // The width never falls below the grid's minimal acceptable width. Setting it as the
        // column minimum too keeps the column from being dragged narrower.
        width = std::max(width, GetColMinimalAcceptableWidth());
        SetColMinimalWidth(c, width);
        SetColSize(c, width);
    }
    EndBatch();
}

void DataGrid::looksChanged()
{
    ClearAttrCache();
}

void DataGrid::OnContextMenu(wxContextMenuEvent&)
{
    // A context-menu event carries no cell, so the menu opens at the mouse position converted to
    // this window.
    const wxPoint at = ScreenToClient(wxGetMousePosition());
    showCopyMenu(at.x, at.y);
}

void DataGrid::OnCellRightClick(wxGridEvent& event)
{
    showCopyMenu(event.GetPosition().x, event.GetPosition().y);
}

void DataGrid::OnKeyDown(wxKeyEvent& event)
{
    // Only the exact modifier counts: Shift+Space selects whole rows and Ctrl+Space whole columns.
    if (event.GetKeyCode() == WXK_SPACE) {
        if (event.GetModifiers() == wxMOD_SHIFT) {
            selectWholeLines(wxHORIZONTAL);
            return;
        }
        if (event.GetModifiers() == wxMOD_CONTROL) {
            selectWholeLines(wxVERTICAL);
            return;
        }
    }
    // The toolkit's own copy keys copy here, the way the menu's Copy does.
    if (event.GetModifiers() == wxMOD_CONTROL && (event.GetKeyCode() == 'C' || event.GetKeyCode() == WXK_INSERT)) {
        copySelection();
        return;
    }
    // All other keys go on to wxGrid for navigation.
    event.Skip();
}

void DataGrid::OnCopy(wxCommandEvent&)
{
    copySelection();
}

void DataGrid::OnMouseWheel(wxMouseEvent& event)
{
    int x = 0, y = 0;
    GetViewStart(&x, &y);
    // Every wheel event scrolls five scroll units: down for a negative rotation, up for any other,
    // stopping at the top. The event is not skipped, so wxGrid's own wheel scrolling does not add
    // to this.
    const int target = event.GetWheelRotation() < 0 ? y + 5 : std::max(0, y - 5);
    Scroll(x, target);
    AdjustScrollbars();
}
