// The "&Database" commands of the main window. Every statement goes through
// the SQL dialog, where the user sees and may edit it; the tree is refreshed
// after each one that ran.
#include "core/DatabaseSession.h"
#include "core/NodeData.h"
#include "core/ShownText.h"
#include "core/TableMetadata.h"
#include "gui/DatabaseSql.h"
#include "gui/MainFrame.h"
#include "gui/SqlDialog.h"

#include <wx/choicdlg.h>
#include <wx/msgdlg.h>

#include <vector>

namespace {

// The choices' requested size in the key-column question.
constexpr int keyChoiceWidth = 300;
constexpr int keyChoiceHeight = 400;

// Asks which of `names` form the primary key; empty when cancelled. The
// list shows each name marked; the chosen names come back as they are.
wxArrayString askKeyColumns(wxWindow* parent, const wxString& caption, const wxArrayString& names)
{
    wxArrayInt chosen; // nothing preselected
    wxArrayString result;
    wxArrayString shown;
    for (const wxString& name : names)
        shown.Add(shownText(name));
    if (wxGetSelectedChoices(chosen, _("Select primary key columns"), caption, shown, parent,
                             wxDefaultCoord, wxDefaultCoord, true, keyChoiceWidth,
                             keyChoiceHeight) <= 0)
        return result;
    chosen.Sort([](int* a, int* b) { return *a - *b; });
    for (int i : chosen)
        result.Add(names[i]);
    return result;
}

// A column item stands for its table; the root is no table.
wxTreeItemId selectedDatabaseTable(const wxTreeCtrl& tree)
{
    wxTreeItemId item = tree.GetSelection();
    if (item.IsOk() && !tree.ItemHasChildren(item))
        item = tree.GetItemParent(item);
    if (item.IsOk() && item == tree.GetRootItem())
        return wxTreeItemId();
    return item;
}

} // namespace

wxString MainFrame::buildCreateTableSql(wxWindow* parent, wxTreeItemId item)
{
    if (!item.IsOk())
        item = inputTree->GetSelection();
    // A field stands for its table.
    while (item.IsOk() && !inputTree->ItemHasChildren(item))
        item = inputTree->GetItemParent(item);
    if (!item.IsOk())
        return wxString();
    const auto* table = dynamic_cast<const NodeData*>(inputTree->GetItemData(item));
    if (!table)
        return wxString();

    std::vector<CreateTableField> fields;
    wxArrayString fieldNames;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = inputTree->GetFirstChild(item, cookie); child.IsOk();
         child = inputTree->GetNextChild(item, cookie)) {
        if (inputTree->ItemHasChildren(child))
            continue;
        const auto* field = dynamic_cast<const NodeData*>(inputTree->GetItemData(child));
        if (!field)
            continue;
        fields.push_back(
            {field->name, field->getTypeText(true), field->getNullPercentage(table) == 0.0});
        fieldNames.Add(field->name);
    }
    const wxArrayString keys = askKeyColumns(parent, _("New table"), fieldNames);
    return buildCreateTableText(table->name, fields, keys);
}

void MainFrame::OnRefresh(wxCommandEvent&)
{
    // The table to select again: a column or an empty root stands for its parent.
    wxString rememberedText;
    bool remembered = false;
    bool wasExpanded = false;
    wxTreeItemId selected = databaseTree->GetSelection();
    if (selected.IsOk() && !databaseTree->ItemHasChildren(selected))
        selected = databaseTree->GetItemParent(selected);
    if (selected.IsOk()) {
        remembered = true;
        rememberedText = databaseTree->GetItemText(selected);
        wasExpanded = databaseTree->IsExpanded(selected);
    }

    getDatabaseSession().reconnect(); // a failure has been shown; the reload tells the rest
    loadDatabaseTree();

    const wxTreeItemId inputRoot = inputTree->GetRootItem();
    if (!inputRoot.IsOk())
        return;
    // A failed reload leaves no tables to check against: checking then would
    // clear every mapping, and the autosave would keep the loss.
    if (databaseTree->GetRootItem().IsOk()) {
        bool respelled = false;
        const wxString dropped = dropMissingMappings(inputRoot, wxTreeItemId(), &respelled);
        if (!dropped.empty())
            wxMessageBox(_("The following tables and columns were matched to the input, but "
                           "have been removed from the database:\n\n") +
                             dropped,
                         _("Mismatched columns"), wxOK | wxICON_EXCLAMATION, this);
        // The grid shows mappings by name: a new spelling is a change too.
        if (!dropped.empty() || respelled)
            fillPropertiesGrid();
    }
    if (remembered) {
        const wxTreeItemId table = findDatabaseTableItem(rememberedText, true);
        if (table.IsOk()) {
            databaseTree->SelectItem(table);
            if (wasExpanded)
                databaseTree->Expand(table);
            databaseTree->EnsureVisible(table);
        }
    }
}

void MainFrame::OnRunQuery(wxCommandEvent& event)
{
    SqlDialog dlg(this, _("Run a quick query"));
    if (dlg.ShowModal() != wxID_OK)
        return;
    wxMessageBox(_("Query executed successfully"), _("SQL query"), wxOK | wxICON_INFORMATION,
                 this);
    OnRefresh(event);
}

void MainFrame::OnDeleteFromTable(wxCommandEvent& event)
{
    const wxTreeItemId table = selectedDatabaseTable(*databaseTree);
    if (!table.IsOk())
        return;
    SqlDialog dlg(this, _("Run a query"));
    dlg.setSql(buildDeleteFromTableSql(databaseTree->GetItemText(table)));
    if (dlg.ShowModal() == wxID_OK)
        OnRefresh(event);
}

void MainFrame::OnAddPrimaryKey(wxCommandEvent& event)
{
    const wxTreeItemId table = selectedDatabaseTable(*databaseTree);
    if (!table.IsOk())
        return;
    const wxString tableName = databaseTree->GetItemText(table);
    wxArrayString columns;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = databaseTree->GetFirstChild(table, cookie); item.IsOk();
         item = databaseTree->GetNextChild(table, cookie))
        if (const auto* column = dynamic_cast<const TableColumn*>(databaseTree->GetItemData(item)))
            columns.Add(column->columnName);
    const wxArrayString keys = askKeyColumns(this, tableName, columns);
    if (keys.empty())
        return;
    SqlDialog dlg(this, _("Run a query"));
    dlg.setSql(buildAddPrimaryKeySql(tableName, keys));
    if (dlg.ShowModal() == wxID_OK)
        OnRefresh(event);
}

void MainFrame::OnConnectionInformation(wxCommandEvent&)
{
    DatabaseSession& session = getDatabaseSession();
    const wxString text = _("Server: ") + settings.getString("server") + "\n" +
                          _("Database: ") + settings.getString("database_path") + "\n" +
                          _("Username: ") + settings.getString("user") + "\n" +
                          _("Connection character set: ") +
                          settings.getString("database_charset") + "\n\n" +
                          _("Database default character set: ") +
                          session.getDatabaseCharset() + "\n" + _("Firebird version: ") +
                          session.getServerVersion();
    wxMessageBox(text, _("Connection properties"), wxOK | wxICON_INFORMATION, this);
}
