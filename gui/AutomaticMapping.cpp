// Ties input tables and fields to database tables and columns of the same
// name; the setting "case" decides whether the case of names counts.
#include "core/NodeData.h"
#include "core/TableMetadata.h"
#include "gui/MainFrame.h"

wxTreeItemId MainFrame::autoMapTable(const wxTreeItemId& item, wxString& tableName)
{
    NodeData* node = item.IsOk() ? dynamic_cast<NodeData*>(inputTree->GetItemData(item)) : nullptr;
    if (!node)
        return wxTreeItemId();
    if (tableName.empty())
        tableName = node->name;
    const bool caseSensitive = !settings.getBool("case");
    const wxTreeItemId table = findDatabaseTableItem(tableName, caseSensitive);
    if (!table.IsOk())
        return wxTreeItemId();
    setMapping(item, node, databaseTree->GetItemText(table), false);

    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = inputTree->GetFirstChild(item, cookie); child.IsOk();
         child = inputTree->GetNextChild(item, cookie)) {
        if (inputTree->ItemHasChildren(child))
            continue;
        auto* field = dynamic_cast<NodeData*>(inputTree->GetItemData(child));
        if (!field)
            continue;
        const wxTreeItemId columnItem = findDatabaseColumnItem(table, field->name, caseSensitive);
        const auto* column = columnItem.IsOk()
            ? dynamic_cast<const TableColumn*>(databaseTree->GetItemData(columnItem))
            : nullptr;
        // Without a column of its name a field keeps what it had.
        if (column)
            setMapping(child, field, column->columnName, column->inPrimaryKey);
    }
    return table;
}

void MainFrame::autoMapTree(const wxTreeItemId& item)
{
    if (!item.IsOk())
        return;
    // Every table at every depth, each by its own name; without recursion.
    std::vector<wxTreeItemId> pending{item};
    while (!pending.empty()) {
        const wxTreeItemId parent = pending.back();
        pending.pop_back();
        std::vector<wxTreeItemId> tables;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = inputTree->GetFirstChild(parent, cookie); child.IsOk();
             child = inputTree->GetNextChild(parent, cookie))
            if (inputTree->ItemHasChildren(child))
                tables.push_back(child);
        for (const wxTreeItemId& table : tables) {
            wxString ownName;
            autoMapTable(table, ownName);
        }
        pending.insert(pending.end(), tables.rbegin(), tables.rend());
    }
}

void MainFrame::OnMapAll(wxCommandEvent&)
{
    const wxTreeItemId root = inputTree->GetRootItem();
    if (!root.IsOk())
        return;
    autoMapTree(root);
    settings.markModified(inputTree);
    fillPropertiesGrid();
}
