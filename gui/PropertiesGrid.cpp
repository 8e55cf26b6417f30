// The properties grid of the selected input node: rows from propertyRows,
// edits applied to the node at once and saved to "last.dip".
#include "gui/PropertiesGrid.h"

#include "core/DatabaseSession.h"
#include "core/NodeData.h"
#include "core/TableMetadata.h"
#include "gui/DatabaseSql.h"
#include "gui/MainFrame.h"
#include "gui/PropertyRows.h"
#include "gui/SqlDialog.h"

#include <wx/combobox.h>
#include <wx/dcscreen.h>
#include <wx/msgdlg.h>

#include <algorithm>

BetterGridCellChoiceEditor::~BetterGridCellChoiceEditor() = default;

// GetControl is null until the grid first creates the editor's control; in that case only
// m_choices changes, otherwise the open combo box is refilled too.
void BetterGridCellChoiceEditor::setChoices(const wxArrayString& choices)
{
    m_choices = choices;
    if (auto* combo = dynamic_cast<wxComboBox*>(GetControl()))
        combo->Set(choices);
}

// Shared by the table and column mapping rows, so that they stand apart from the other rows.
wxColour mappingRowBackground()
{
    return wxColour(255, 255, 197);
}

wxColour mappingRowForeground()
{
    return *wxBLACK;
}

// Sizes the row labels to the widest label plus the width of WW and gives the single value column
// what is left. Example: width 300, a widest label of 80 and WW of 20 give labels of 100. With a
// scroll thumb of 15, the column gets 300 - 100 - 15 - 2 = 183, and it is never set below 0.
void fitGridColumns(wxGrid* grid, int width)
{
    wxScreenDC dc;
    dc.SetFont(grid->GetLabelFont());
    int widest = 0;
    for (int row = 0; row < grid->GetNumberRows(); ++row)
        widest = std::max(widest, dc.GetTextExtent(grid->GetRowLabelValue(row)).x);
    const int labelWidth = widest + dc.GetTextExtent("WW").x;
    grid->SetRowLabelSize(labelWidth);
    // A grid with no columns only gets its label width.
    if (grid->GetNumberCols() > 0)
        grid->SetColSize(0, std::max(0, width - labelWidth - grid->GetScrollThumb(wxVERTICAL) - 2));
}

namespace {

NodeData* nodeAt(const wxTreeCtrl& tree, const wxTreeItemId& item)
{
    return item.IsOk() ? dynamic_cast<NodeData*>(tree.GetItemData(item)) : nullptr;
}

// The two fixed entries come first, in this order, ahead of the names; applyPropertyChange
// recognises them by their text.
wxArrayString mappingChoices(const wxArrayString& names)
{
    wxArrayString out;
    out.Add(noneChoice());
    out.Add(createNewChoice());
    for (const wxString& n : names)
        out.Add(n);
    return out;
}

// The mapping editor of a row, to refresh its list.
void refreshChoices(wxGrid* grid, int row, const wxArrayString& choices)
{
    // wxGridCellEditorPtr releases the reference that GetCellEditor adds. Rows whose editor is not
    // a BetterGridCellChoiceEditor are left unchanged.
    wxGridCellEditorPtr editor(grid->GetCellEditor(row, 0));
    if (auto* better = dynamic_cast<BetterGridCellChoiceEditor*>(editor.get()))
        better->setChoices(choices);
}

} // namespace

// EDITOR_CREATED lets combo picks commit at once; CELL_CHANGED is where edits reach the node.
void MainFrame::connectPropertiesGrid()
{
    propertiesGrid->Bind(wxEVT_SIZE, &MainFrame::OnGridSize, this);
    propertiesGrid->Bind(wxEVT_GRID_EDITOR_CREATED, &MainFrame::OnGridEditorCreated, this);
    propertiesGrid->Bind(wxEVT_GRID_EDITOR_SHOWN, &MainFrame::OnGridEditorShown, this);
    propertiesGrid->Bind(wxEVT_GRID_CELL_CHANGED, &MainFrame::OnGridCellChange, this);
}

// Rows are always appended, so the returned index is the former row count. The grid takes
// ownership of each attribute set on a row.
int MainFrame::addGridRow(const wxString& label, const wxString& value, bool readOnly)
{
    const int row = propertiesGrid->GetNumberRows();
    propertiesGrid->AppendRows(1);
    propertiesGrid->SetRowLabelValue(row, label);
    propertiesGrid->SetCellValue(row, 0, value);
    if (readOnly) {
        wxGridCellAttr* attr = new wxGridCellAttr();
        attr->SetReadOnly();
        // Read-only rows take the label background so they look unlike editable cells.
        attr->SetBackgroundColour(propertiesGrid->GetLabelBackgroundColour());
        propertiesGrid->SetRowAttr(row, attr);
    }
    return row;
}

void MainFrame::addReadOnlyRow(const wxString& label, const wxString& value)
{
    addGridRow(label, value, true);
}

void MainFrame::addNumberRow(const wxString& label, int value)
{
    addGridRow(label, wxString::Format("%d", value), true);
}

// The cell shows firstText when flag is set and secondText otherwise; the editor offers just these
// two and, with false, allows no typed text.
void MainFrame::addChoiceRow(const wxString& label, bool flag, const wxString& firstText,
                             const wxString& secondText)
{
    const int row = addGridRow(label, flag ? firstText : secondText, false);
    wxArrayString choices;
    choices.Add(firstText);
    choices.Add(secondText);
    wxGridCellAttr* attr = new wxGridCellAttr();
    attr->SetEditor(new wxGridCellChoiceEditor(choices, false));
    propertiesGrid->SetRowAttr(row, attr);
}

void MainFrame::addTableChoiceRow(const wxString& label, const wxString& value)
{
    // An empty mapping shows the none text; the list is none, create new, then the database's
    // tables.
    const int row = addGridRow(label, value.empty() ? noneChoice() : value, false);
    wxArrayString tables;
    getDatabaseTableNames(tables);
    wxGridCellAttr* attr = new wxGridCellAttr();
    attr->SetEditor(new BetterGridCellChoiceEditor(mappingChoices(tables)));
    attr->SetBackgroundColour(mappingRowBackground());
    attr->SetTextColour(mappingRowForeground());
    propertiesGrid->SetRowAttr(row, attr);
}

void MainFrame::addColumnChoiceRow(const wxString& label, const wxString& value,
                                   const wxString& tableName)
{
    // Without a mapped table there are no columns to offer, so the row is read-only and shows the
    // none text.
    if (tableName.empty() || tableName == noneChoice()) {
        addReadOnlyRow(label, noneChoice());
        return;
    }
    const int row = addGridRow(label, value.empty() ? noneChoice() : value, false);
    wxArrayString columns;
    getDatabaseColumnNames(columns, tableName);
    wxGridCellAttr* attr = new wxGridCellAttr();
    attr->SetEditor(new BetterGridCellChoiceEditor(mappingChoices(columns)));
    attr->SetBackgroundColour(mappingRowBackground());
    attr->SetTextColour(mappingRowForeground());
    propertiesGrid->SetRowAttr(row, attr);
}

void MainFrame::fillPropertiesGrid()
{
    // A change notice that arrives while the rows are replaced belongs to
    // the node shown before: it is refused. The next editor shown lifts it.
    cellChangeGuard = true;
    // Rows are removed before the selection is checked, so with no selected node the grid stays
    // empty.
    if (propertiesGrid->GetNumberRows() > 0)
        propertiesGrid->DeleteRows(0, propertiesGrid->GetNumberRows());

    const wxTreeItemId item = inputTree->GetSelection();
    const NodeData* node = nodeAt(*inputTree, item);
    if (!node)
        return;
    // A node with children is treated as a table. A field also needs NodeData on its parent, which
    // holds its table mapping, or the grid stays empty.
    const bool isTable = inputTree->GetChildrenCount(item, false) > 0;
    const NodeData* parent = isTable ? nullptr : nodeAt(*inputTree, inputTree->GetItemParent(item));
    if (!isTable && !parent)
        return;

    // Batching holds back repaints until all rows are in.
    propertiesGrid->BeginBatch();
    for (const PropertyRow& row : propertyRows(*node, parent, isTable)) {
        switch (row.kind) {
        case PropertyRowKind::ReadOnly:
            addReadOnlyRow(row.label, row.value);
            break;
        case PropertyRowKind::Text:
            addGridRow(row.label, row.value, false);
            break;
        case PropertyRowKind::Choice:
            // The flag is true only when the stored value equals the first text.
            addChoiceRow(row.label, row.value == row.first, row.first, row.second);
            break;
        case PropertyRowKind::TableChoice:
            // Both mapping rows show node->dbName, not the row's value; the column row gets its
            // table from the row.
            addTableChoiceRow(row.label, node->dbName);
            break;
        case PropertyRowKind::ColumnChoice:
            addColumnChoiceRow(row.label, node->dbName, row.table);
            break;
        }
    }
    // Fitted after the rows are added, since the label width comes from them.
    fitGridColumns(propertiesGrid, propertiesGrid->GetSize().GetWidth());
    propertiesGrid->EndBatch();

    // Show the mapped table or column in the database tree.
    if (node->dbName.empty())
        return;
    // A field's own dbName is a column, so its table name comes from the parent.
    const wxString tableName = isTable ? node->dbName : parent->dbName;
    const wxTreeItemId table = findDatabaseTableItem(tableName, true);
    if (!table.IsOk())
        return;
    wxTreeItemId shown = table;
    // When the column is not found, the table item stays the one shown.
    if (!isTable) {
        const wxTreeItemId column = findDatabaseColumnItem(table, node->dbName, true);
        if (column.IsOk())
            shown = column;
    }
    databaseTree->SelectItem(shown);
    databaseTree->EnsureVisible(shown);
}

// Picks the handling by the row's label text. The table and column rows may run an SQL dialog and
// reload the database tree, while other rows go to applyPropertyEdit. A veto makes the grid put
// back the old cell value.
void MainFrame::applyPropertyChange(wxGridEvent& event, const wxTreeItemId& item, NodeData* node)
{
    const int row = event.GetRow();
    wxString value = propertiesGrid->GetCellValue(row, 0);
    const wxString label = propertiesGrid->GetRowLabelValue(row);

    if (label == _("Firebird table")) {
        if (value == createNewChoice()) {
            // The column list taken before the dialog goes to loadDatabaseTree, whose result names
            // what the statement created; an empty result counts as nothing created.
            TableColumnList before;
            getDatabaseSession().loadTableColumns(before);
            SqlDialog dlg(this, _("Add new table"));
            dlg.setSql(buildCreateTableSql(this, item));
            if (dlg.ShowModal() != wxID_OK) {
                event.Veto();
                return;
            }
            const wxString created = loadDatabaseTree(&before, wxString());
            if (!created.empty()) {
                wxArrayString tables;
                getDatabaseTableNames(tables);
                refreshChoices(propertiesGrid, row, mappingChoices(tables));
                value = created;
                // The fields leave the previous table's columns behind.
                clearColumnMappings(item);
                autoMapTable(item, value);
            } else {
                // The statement made no table: the mappings stay as they were.
                value = node->dbName.empty() ? noneChoice() : node->dbName;
            }
            propertiesGrid->SetCellValue(row, 0, value);
        }
        // The none entry is stored as an empty mapping.
        if (value == noneChoice())
            value.clear();
        // Picking the table already mapped keeps the field mappings. A different table clears them
        // and lets autoMapTable map the fields to the new one.
        if (value != node->dbName) {
            setMapping(item, node, value, false);
            clearColumnMappings(item);
            if (!value.empty()) {
                const wxTreeItemId table = autoMapTable(item, value);
                if (table.IsOk()) {
                    databaseTree->SelectItem(table);
                    databaseTree->EnsureVisible(table);
                }
            }
        }
        return;
    }

    if (label == _("Firebird column")) {
        const NodeData* parent = nodeAt(*inputTree, inputTree->GetItemParent(item));
        // The table name is empty when the parent has no NodeData.
        const wxString table = parent ? parent->dbName : wxString();
        if (value == createNewChoice()) {
            TableColumnList before;
            getDatabaseSession().loadTableColumns(before);
            SqlDialog dlg(this, _("Add new column"));
            dlg.setSql(buildNewColumnSql(table, *node));
            value = noneChoice();
            if (dlg.ShowModal() != wxID_OK) {
                event.Veto();
                return;
            }
            const wxString created = loadDatabaseTree(&before, table);
            // The column list is refreshed whether or not a column appeared.
            wxArrayString columns;
            getDatabaseColumnNames(columns, table);
            refreshChoices(propertiesGrid, row, mappingChoices(columns));
            if (created.empty()) {
                // The statement made no column: the field keeps its mapping.
                propertiesGrid->SetCellValue(row, 0, node->dbName.empty() ? noneChoice() : node->dbName);
                return;
            }
            value = created;
            propertiesGrid->SetCellValue(row, 0, value);
        }
        // key stays false for none or for a column not found in the database tree; otherwise it
        // copies the column's inPrimaryKey.
        bool key = false;
        if (value != noneChoice()) {
            const wxTreeItemId tableItem = findDatabaseTableItem(table, true);
            if (tableItem.IsOk()) {
                const wxTreeItemId columnItem = findDatabaseColumnItem(tableItem, value, true);
                const wxTreeItemId shown = columnItem.IsOk() ? columnItem : tableItem;
                databaseTree->SelectItem(shown);
                databaseTree->EnsureVisible(shown);
                if (const auto* column = columnItem.IsOk()
                        ? dynamic_cast<const TableColumn*>(databaseTree->GetItemData(columnItem))
                        : nullptr)
                    key = column->inPrimaryKey;
            }
        } else {
            value.clear();
        }
        setMapping(item, node, value, key);
        // Any row labelled Primary key is updated in place to match the new mapping, without
        // rebuilding the grid.
        for (int r = 0; r < propertiesGrid->GetNumberRows(); ++r)
            if (propertiesGrid->GetRowLabelValue(r) == _("Primary key"))
                propertiesGrid->SetCellValue(r, 0, key ? "Yes" : "No");
        return;
    }

    const PropertyEdit edit = applyPropertyEdit(*node, label, value);
    // A non-empty refusal vetoes the edit and tells the user why.
    if (!edit.refusal.empty()) {
        event.Veto();
        wxMessageBox(edit.refusal, _("Properties"), wxOK | wxICON_EXCLAMATION, this);
        return;
    }
    if (edit.iconChanged)
        updateItemImage(item, node);
}

void MainFrame::OnInputTreeSelChanged(wxTreeEvent&)
{
    // No grid refill while the frame is being destroyed.
    if (IsBeingDeleted())
        return;
    fillPropertiesGrid();
}

void MainFrame::OnGridSize(wxSizeEvent& event)
{
    // Refits to the new width; Skip lets the grid still handle its own resize.
    fitGridColumns(propertiesGrid, event.GetSize().GetWidth());
    event.Skip();
}

void MainFrame::OnGridEditorShown(wxGridEvent& event)
{
    // The toolkit shows an editor before it first creates its control, so
    // only showing lifts the guard: a new text editor's first edit counts.
    cellChangeGuard = false;
    event.Skip();
}

void MainFrame::OnGridEditorCreated(wxGridEditorCreatedEvent& event)
{
    // Any control is bound, but only a combo box sends this event; Skip keeps the grid's own
    // handling.
    if (auto* control = dynamic_cast<wxControl*>(event.GetControl()))
        control->Bind(wxEVT_COMBOBOX, &MainFrame::OnGridComboSelected, this);
    event.Skip();
}

void MainFrame::OnGridComboSelected(wxCommandEvent& event)
{
    // A pick from a choice list takes effect at once.
    if (propertiesGrid->IsCellEditControlEnabled()) {
        // SaveEditControlValue sends the change notice, so the guard is lifted first or
        // OnGridCellChange would veto it; hiding the editor then ends the edit.
        cellChangeGuard = false;
        propertiesGrid->SaveEditControlValue();
        propertiesGrid->HideCellEditControl();
    }
    event.Skip();
}

void MainFrame::OnGridCellChange(wxGridEvent& event)
{
    // The guard lets one change through per shown editor. It is set again before the change is
    // applied, so a second notice from the same edit is vetoed until OnGridEditorShown runs.
    if (cellChangeGuard) {
        event.Veto();
        return;
    }
    cellChangeGuard = true;
    const wxTreeItemId item = inputTree->GetSelection();
    NodeData* node = nodeAt(*inputTree, item);
    // Without a node nothing is applied and the project is not marked modified.
    if (!node)
        return;
    applyPropertyChange(event, item, node);
    // A vetoed change, whether refused or cancelled, leaves the project unmarked.
    if (event.IsAllowed())
        settings.markModified(inputTree);
}
