/*
 * Builds the mapping dialog: a table choice above a grid of field, database column and key flag.
 * The constructor loads the database's columns and creates the controls. The caller then fills the
 * rows through setTableNode, addRow and finishSetup, and finishSetup lays out the dialog once the
 * rows are in and binds the table controls. Choosing, picking or creating a table runs
 * selectTable, which empties and proposes anew the column and key cells. Each of these switches,
 * and OK, first closes any open cell edit so that its value reaches the grid. The getters read the
 * grid back, with "[none]" as an empty name.
 */
#include "gui/MappingDialog.h"

#include "core/DatabaseSession.h"
#include "core/ShownText.h"
#include "gui/MainFrame.h"
#include "gui/MappingChoices.h"
#include "gui/SqlDialog.h"
#include "gui/TablePickerDialog.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

// Indices of the grid's three columns.
enum MappingGridColumn
{
    fieldColumn = 0,
    databaseColumn = 1,
    keyColumn = 2
};

// The dialog opens tall enough for this many rows; more scroll.
constexpr int rowsShownAtOnce = 15;

} // namespace

wxColour MappingDialog::choiceBackground()
{
    return wxColour(255, 255, 197);
}

wxColour MappingDialog::choiceForeground()
{
    return *wxBLACK;
}

MappingDialog::MappingDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                             const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    // Must come before the table choice is built, since the choice lists the tables of these
    // columns.
    loadColumns();
    panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                        "panel");
    tableLabel = new wxStaticText(panel, wxID_ANY, _("Firebird table:"), wxDefaultPosition,
                                  wxDefaultSize, wxST_NO_AUTORESIZE, "staticText");
    tableChoice = new wxChoice(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               withNoneFirst(tableNamesOf(columns)), 0, wxDefaultValidator,
                               "choice");
    // Entry 0 is "[none]".
    tableChoice->SetSelection(0);
    pickButton = new wxButton(panel, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize,
                              wxBU_EXACTFIT, wxDefaultValidator, "button");
    createButton = new wxButton(panel, wxID_ANY, _("Create &new..."), wxDefaultPosition,
                                wxDefaultSize, wxBU_EXACTFIT, wxDefaultValidator, "button");
    createGrid();
    okButton = new wxButton(panel, wxID_OK, _("&OK"), wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "button");
    cancelButton = new wxButton(panel, wxID_CANCEL, _("&Cancel"), wxDefaultPosition,
                                wxDefaultSize, 0, wxDefaultValidator, "button");
    // OK is bound at once; the table controls are bound only in finishSetup.
    okButton->Bind(wxEVT_BUTTON, &MappingDialog::OnOk, this);
}

MappingDialog::~MappingDialog() = default;

void MappingDialog::loadColumns()
{
    // Emptied first, so the list never keeps columns from an earlier load.
    columns.clear();
    getDatabaseSession().loadTableColumns(columns); // a failure has been shown
}

void MappingDialog::createGrid()
{
    grid = new wxGrid(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSUNKEN_BORDER,
                      "grid");
    // These starting rows are only temporary: setTableNode deletes them all before addRow fills
    // the real ones.
    grid->CreateGrid(8, 3, wxGrid::wxGridSelectCells);
    grid->EnableDragColMove(false);
    grid->EnableDragColSize(true);
    grid->EnableDragRowSize(true);
    grid->EnableDragGridSize(false);
    grid->EnableEditing(true);
    grid->EnableGridLines(true);
    grid->SetMargins(0, 0);
    grid->SetColLabelValue(fieldColumn, _("Input field"));
    grid->SetColLabelValue(databaseColumn, _("Database table column"));
    grid->SetColLabelValue(keyColumn, _("Primary key"));
    grid->SetColLabelAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    grid->SetRowLabelSize(50);
    grid->SetRowLabelAlignment(wxALIGN_RIGHT, wxALIGN_CENTRE);
    grid->SetDefaultCellAlignment(wxALIGN_LEFT, wxALIGN_TOP);

    wxGridCellAttr* field = new wxGridCellAttr();
    field->SetReadOnly();
    field->SetBackgroundColour(grid->GetLabelBackgroundColour());
    grid->SetColAttr(fieldColumn, field);
    // Read-only and label-coloured until a table is chosen; selectTable then replaces this
    // attribute with a choice editor.
    wxGridCellAttr* column = new wxGridCellAttr();
    column->SetReadOnly();
    column->SetBackgroundColour(grid->GetLabelBackgroundColour());
    grid->SetColAttr(databaseColumn, column);
    wxGridCellAttr* key = new wxGridCellAttr();
    // The key cell holds "1" or empty, the values that addRow, selectTable and isPrimaryKey use.
    key->SetEditor(new wxGridCellBoolEditor());
    key->SetRenderer(new wxGridCellBoolRenderer());
    key->SetAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    grid->SetColAttr(keyColumn, key);
    grid->SetColFormatBool(keyColumn);

    // Lets OnGridEditorCreated hook the combo box of the column choice editor.
    grid->Bind(wxEVT_GRID_EDITOR_CREATED, &MappingDialog::OnGridEditorCreated, this);
}

void MappingDialog::setTableNode(const wxString& mappedTable, const wxString& nodeName)
{
    SetTitle(_("Mapping for: ") + nodeName);
    if (!mappedTable.empty()) {
        // Case-sensitive search, so a table whose name differs only in case is not selected.
        const int index = tableChoice->FindString(mappedTable, true);
        // A table the database no longer has leaves the choice as it is.
        if (index != wxNOT_FOUND) {
            tableChoice->SetSelection(index);
            // Mainly sets the column editor for the mapped table. The proposals it writes go with
            // the starting rows, which are deleted just below.
            selectTable(mappedTable);
        }
    }
    // Because this clears the rows, setTableNode must come before any addRow.
    if (grid->GetNumberRows() > 0)
        grid->DeleteRows(0, grid->GetNumberRows());
    fieldNames.clear();
}

void MappingDialog::addRow(const wxString& fieldName, const wxString& columnName,
                           bool primaryKey)
{
    grid->AppendRows(1);
    const int row = grid->GetNumberRows() - 1;
    fieldNames.push_back(fieldName);
    // The cell shows the marked text, while fieldNames keeps the raw name for proposeColumn.
    grid->SetCellValue(row, fieldColumn, shownText(fieldName));
    grid->SetCellValue(row, databaseColumn, columnName);
    grid->SetCellValue(row, keyColumn, primaryKey ? "1" : "");
    // The layout runs once the 15th row is added, so the dialog's height fits 15 rows and later
    // rows scroll. With 40 fields it runs here and finishSetup skips it; with 3 fields only
    // finishSetup runs it.
    if (row + 1 == rowsShownAtOnce)
        doLayout();
}

void MappingDialog::finishSetup()
{
    if (grid->GetNumberRows() < rowsShownAtOnce)
        doLayout();
    tableChoice->Bind(wxEVT_CHOICE, &MappingDialog::OnTableChoice, this);
    pickButton->Bind(wxEVT_BUTTON, &MappingDialog::OnPickTable, this);
    createButton->Bind(wxEVT_BUTTON, &MappingDialog::OnCreateTable, this);
    tableChoice->SetFocus();
}

void MappingDialog::doLayout()
{
    // With the argument true, the column widths also become minimum sizes.
    grid->AutoSizeColumns(true);
    // Drops earlier size limits, so the fit below sets the size anew.
    SetSizeHints(wxDefaultSize, wxDefaultSize);

    wxBoxSizer* tableLine = new wxBoxSizer(wxHORIZONTAL);
    for (wxWindow* w : {static_cast<wxWindow*>(tableLabel), static_cast<wxWindow*>(tableChoice),
                        static_cast<wxWindow*>(pickButton), static_cast<wxWindow*>(createButton)})
        tableLine->Add(w, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    wxBoxSizer* buttonLine = new wxBoxSizer(wxHORIZONTAL);
    buttonLine->AddStretchSpacer(1);
    buttonLine->Add(okButton, 0, wxALL, 5);
    buttonLine->Add(cancelButton, 0, wxALL, 5);
    wxBoxSizer* content = new wxBoxSizer(wxVERTICAL);
    content->Add(tableLine, 0, wxEXPAND, 0);
    content->Add(grid, 1, wxEXPAND | wxALL, 5);
    content->Add(buttonLine, 0, wxEXPAND, 0);
    wxBoxSizer* panelSizer = new wxBoxSizer(wxVERTICAL);
    panelSizer->Add(content, 1, wxEXPAND | wxALL, 5);
    // With the argument true, a sizer from an earlier call is deleted, so doLayout may run again.
    panel->SetSizer(panelSizer, true);
    wxBoxSizer* dialogSizer = new wxBoxSizer(wxVERTICAL);
    dialogSizer->Add(panel, 1, wxEXPAND, 0);
    SetSizer(dialogSizer, true);
    panel->Layout();
    panelSizer->Fit(panel);
    Layout();
    dialogSizer->Fit(this);
}

void MappingDialog::selectTable(const wxString& tableName)
{
    // Every row loses its column and key, even when the same table is chosen again.
    const int rows = grid->GetNumberRows();
    for (int row = 0; row < rows; ++row) {
        grid->SetCellValue(row, databaseColumn, wxString());
        grid->SetCellValue(row, keyColumn, wxString());
    }
    wxGridCellAttr* attr = new wxGridCellAttr();
    if (mappingFromChoice(tableName).empty()) {
        attr->SetReadOnly();
        attr->SetBackgroundColour(grid->GetLabelBackgroundColour());
        grid->SetColAttr(databaseColumn, attr);
        grid->ForceRefresh();
        return;
    }
    // Offers "[none]" plus the table's columns in list order; with false, no other text can be
    // typed.
    attr->SetEditor(
        new wxGridCellChoiceEditor(withNoneFirst(columnNamesOf(columns, tableName)), false));
    attr->SetBackgroundColour(choiceBackground());
    attr->SetTextColour(choiceForeground());
    grid->SetColAttr(databaseColumn, attr);

    for (int row = 0; row < rows; ++row) {
        const ProposedColumn proposed =
            proposeColumn(columns, tableName, size_t(row) < fieldNames.size() ? fieldNames[row] : wxString());
        if (!proposed.found)
            continue;
        grid->SetCellValue(row, databaseColumn, proposed.columnName);
        // The key is only ever set here, never cleared, since all keys were emptied above. For
        // example, a field "CustNo" and a key column "CUSTNO" give the cell "CUSTNO" and the key
        // "1".
        if (proposed.inPrimaryKey)
            grid->SetCellValue(row, keyColumn, "1");
    }
    grid->ForceRefresh();
}

wxString MappingDialog::getTableName() const
{
    return mappingFromChoice(tableChoice->GetStringSelection());
}

wxString MappingDialog::getColumnName(int row) const
{
    // A row outside the grid gives an empty mapping, and isPrimaryKey gives false for it.
    if (row < 0 || row >= grid->GetNumberRows())
        return wxString();
    return mappingFromChoice(grid->GetCellValue(row, databaseColumn));
}

bool MappingDialog::isPrimaryKey(int row) const
{
    if (row < 0 || row >= grid->GetNumberRows())
        return false;
    return grid->GetCellValue(row, keyColumn) == "1";
}

void MappingDialog::OnTableChoice(wxCommandEvent&)
{
    commitPendingEdit();
    selectTable(tableChoice->GetStringSelection());
}

void MappingDialog::OnPickTable(wxCommandEvent&)
{
    TablePickerDialog picker(this, wxID_ANY, _("Select a table"));
    if (picker.ShowModal() != wxID_OK)
        return;
    const wxString table = picker.getSelectedTable();
    if (table.empty())
        return;
    const int index = tableChoice->FindString(table, true);
    // A picked table that the choice does not list is ignored.
    if (index == wxNOT_FOUND)
        return;
    commitPendingEdit();
    tableChoice->SetSelection(index);
    selectTable(table);
}

void MappingDialog::OnCreateTable(wxCommandEvent&)
{
    // Creating a table needs the main window as the parent; any other parent does nothing.
    auto* frame = dynamic_cast<MainFrame*>(GetParent());
    if (!frame)
        return;
    // The tables as they stood before the SQL ran, so that loadDatabaseTree can name the one that
    // was added.
    TableColumnList before;
    getDatabaseSession().loadTableColumns(before);
    SqlDialog sql(this, _("Add new table"));
    sql.setSql(frame->buildCreateTableSql(this));
    if (sql.ShowModal() != wxID_OK)
        return;
    const wxString created = frame->loadDatabaseTree(&before, wxString());
    // An empty result leaves the dialog as it was.
    if (created.empty())
        return;
    // Reloaded so that selectTable can offer the new table's columns.
    loadColumns();
    commitPendingEdit();
    // Taken before any insert; sortedChoicePosition passes over entry 0. With [none], A, C and a
    // new table B, B goes in at 2.
    const wxArrayString entries = tableChoice->GetStrings();
    int index = tableChoice->FindString(created, true);
    if (index == wxNOT_FOUND) {
        index = static_cast<int>(sortedChoicePosition(entries, created));
        tableChoice->Insert(created, static_cast<unsigned>(index));
    }
    tableChoice->SetSelection(index);
    selectTable(created);
}

void MappingDialog::OnGridEditorCreated(wxGridEditorCreatedEvent& event)
{
    // The column choice editor shows a combo box; editors of any other kind are left alone.
    if (auto* combo = dynamic_cast<wxComboBox*>(event.GetControl()))
        combo->Bind(wxEVT_COMBOBOX, &MappingDialog::OnGridComboSelected, this);
    // The grid still receives the event.
    event.Skip();
}

void MappingDialog::OnGridComboSelected(wxCommandEvent& event)
{
    // A pick from the list is in the cell at once.
    if (grid->IsCellEditControlEnabled()) {
        // Writes the pick into the cell and closes the editor, so no further click is needed.
        grid->SaveEditControlValue();
        grid->HideCellEditControl();
    }
    event.Skip();
}

void MappingDialog::commitPendingEdit()
{
    // Disabling the editor stores its value before the rows are rewritten or read.
    if (grid->IsCellEditControlEnabled())
        grid->DisableCellEditControl();
}

void MappingDialog::OnOk(wxCommandEvent& event)
{
    commitPendingEdit();
    event.Skip(); // the dialog's own OK handling ends it
}
