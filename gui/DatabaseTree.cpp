// The database tree: a root, one item per table, one item per column with a
// copy of its metadata; and the look-ups other windows make in it.
#include "gui/DatabaseTree.h"

#include "core/DatabaseSession.h"
#include "core/TableMetadata.h"
#include "core/TreeIcons.h"
#include "gui/InputTreePresentation.h"
#include "gui/MainFrame.h"

#include <wx/app.h>
#include <wx/busyinfo.h>
#include <wx/utils.h>

// A linear scan over the list. A null list counts as holding no tables, so a caller without an
// earlier list finds every table new.
bool columnListHasTable(const std::list<TableColumn>* columns, const wxString& tableName)
{
    if (!columns)
        return false;
    for (const TableColumn& c : *columns)
        if (c.tableName == tableName)
            return true;
    return false;
}

bool columnListHasColumn(const std::list<TableColumn>* columns, const wxString& tableName,
                         const wxString& columnName)
{
    if (!columns)
        return false;
    for (const TableColumn& c : *columns)
        if (c.tableName == tableName && c.columnName == columnName)
            return true;
    return false;
}

wxString databaseColumnItemText(const TableColumn& column)
{
    return column.columnName + "  " + column.typeText;
}

// Rebuilds the database tree from the session's column list. It answers one name that
// earlierColumns lacks. With an empty tableName, that is the last new table. With a tableName, it
// is the last new column of that table. Otherwise it answers an empty string. When loading fails,
// the tree is left empty and the answer is empty.
wxString MainFrame::loadDatabaseTree(const std::list<TableColumn>* earlierColumns,
                                     const wxString& tableName)
{
    // While the load runs, the disabler keeps input away from the top-level windows, so no command
    // can act on a half-built tree.
    wxWindowDisabler disabler;
    wxBusyInfo busy(wxBusyInfoFlags().Parent(this).Text(_("Loading database tables and columns")));
    // Draws the busy information; only when no other yield is running.
    wxYieldIfNeeded();

    // The tree is cleared before loading, so a failed load leaves it without a root. That root is
    // what commandRuleHolds tests to enable Refresh, Run a query and Connection information.
    databaseTree->DeleteAllItems();
    std::list<TableColumn> columns;
    if (!getDatabaseSession().loadTableColumns(columns))
        return wxString();

    const wxTreeItemId root = databaseTree->AddRoot(_("Firebird database"), treeIconRoot, treeIconRoot);
    wxString result;
    wxString currentTable;
    wxTreeItemId tableItem;
    // A new table item starts whenever the table name differs from the previous column's, so the
    // list has to arrive grouped by table. A name that came back after another table would get a
    // second item.
    for (const TableColumn& c : columns) {
        if (!tableItem.IsOk() || c.tableName != currentTable) {
            tableItem = databaseTree->AppendItem(root, c.tableName, treeIconTable, treeIconTable);
            currentTable = c.tableName;
            // New tables are reported only when no table was named. A null earlierColumns makes
            // every table new, and the last one wins.
            if (tableName.empty() && !columnListHasTable(earlierColumns, c.tableName))
                result = c.tableName;
        }
        // For the named table, each column that is not in earlierColumns overwrites the result, so
        // the last such column is answered.
        if (tableName == c.tableName &&
            !columnListHasColumn(earlierColumns, c.tableName, c.columnName))
            result = c.columnName;
        const int icon = c.inPrimaryKey ? treeIconKey : treeIconField;
        // Each column item holds its own copy of the TableColumn as item data, and the tree
        // deletes it along with the item. The look-ups below recover it with dynamic_cast.
        databaseTree->AppendItem(tableItem, databaseColumnItemText(c), icon, icon,
                                 new TableColumn(c));
    }
    databaseTree->Expand(root);
    return result;
}

// Only the root's direct children are searched, and the first match wins. Without caseSensitive,
// two tables that differ only in case both resolve to the first of them.
wxTreeItemId MainFrame::findDatabaseTableItem(const wxString& name, bool caseSensitive) const
{
    const wxTreeItemId root = databaseTree->GetRootItem();
    if (!root.IsOk())
        return wxTreeItemId();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = databaseTree->GetFirstChild(root, cookie); item.IsOk();
         item = databaseTree->GetNextChild(root, cookie))
        if (namesMatch(databaseTree->GetItemText(item), name, caseSensitive))
            return item;
    return wxTreeItemId();
}

wxTreeItemId MainFrame::findDatabaseColumnItem(const wxTreeItemId& tableItem,
                                               const wxString& name, bool caseSensitive) const
{
    if (!tableItem.IsOk())
        return wxTreeItemId();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = databaseTree->GetFirstChild(tableItem, cookie); item.IsOk();
         item = databaseTree->GetNextChild(tableItem, cookie)) {
        // Children without TableColumn data give a null pointer here and are skipped rather than
        // misread.
        const auto* column = dynamic_cast<const TableColumn*>(databaseTree->GetItemData(item));
        if (column && namesMatch(column->columnName, name, caseSensitive))
            return item;
    }
    return wxTreeItemId();
}

// Appends to names in tree order without clearing it. Nothing is added when the tree has no root.
void MainFrame::getDatabaseTableNames(wxArrayString& names) const
{
    const wxTreeItemId root = databaseTree->GetRootItem();
    if (!root.IsOk())
        return;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = databaseTree->GetFirstChild(root, cookie); item.IsOk();
         item = databaseTree->GetNextChild(root, cookie))
        names.Add(databaseTree->GetItemText(item));
}

void MainFrame::getDatabaseColumnNames(wxArrayString& names, const wxString& tableName) const
{
    // The table is looked up case-sensitively, so tableName must match the item text exactly. An
    // unknown table leaves names unchanged.
    const wxTreeItemId table = findDatabaseTableItem(tableName, true);
    if (!table.IsOk())
        return;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = databaseTree->GetFirstChild(table, cookie); item.IsOk();
         item = databaseTree->GetNextChild(table, cookie))
        if (const auto* column = dynamic_cast<const TableColumn*>(databaseTree->GetItemData(item)))
            names.Add(column->columnName);
}
