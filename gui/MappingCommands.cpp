// The input tree's look and the "&Input" commands that edit mappings. Every
// mapping goes through setMapping, so bold face, icon and the any-mapping
// cache never disagree with the nodes.
#include "core/NodeData.h"
#include "core/TableMetadata.h"
#include "gui/InputTreePresentation.h"
#include "gui/MainFrame.h"
#include "gui/MappingDialog.h"
#include "gui/MasterColumnDialog.h"
#include "gui/VirtualColumnDialog.h"

#include <vector>

namespace {

NodeData* nodeAt(const wxTreeCtrl& tree, const wxTreeItemId& item)
{
    return item.IsOk() ? dynamic_cast<NodeData*>(tree.GetItemData(item)) : nullptr;
}

bool isTableItem(const wxTreeCtrl& tree, const wxTreeItemId& item)
{
    return tree.GetChildrenCount(item, false) > 0;
}

// The names of the item's children that carry a node, nested tables too.
std::vector<wxString> childNames(const wxTreeCtrl& tree, const wxTreeItemId& item)
{
    std::vector<wxString> names;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk();
         child = tree.GetNextChild(item, cookie)) {
        if (const NodeData* node = nodeAt(tree, child))
            names.push_back(node->name);
    }
    return names;
}

// Text, icon and face of an item as its node stands now. Setting the text
// also has the tree lay out and repaint its lines, so a change of face shows
// at once.
void presentItem(wxTreeCtrl& tree, const wxTreeItemId& item, const NodeData& node,
                 int longestNameLength)
{
    const bool table = isTableItem(tree, item);
    const NodeData* parent = nodeAt(tree, tree.GetItemParent(item));
    tree.SetItemImage(item, inputItemIcon(&node, table));
    tree.SetItemBold(item, !node.dbName.empty());
    tree.SetItemText(item, inputItemText(node, parent, table, longestNameLength));
}

} // namespace

void MainFrame::updateItemImage(const wxTreeItemId& item, const NodeData* node)
{
    inputTree->SetItemImage(item, inputItemIcon(node, isTableItem(*inputTree, item)));
}

void MainFrame::setMapping(const wxTreeItemId& item, NodeData* node, const wxString& name,
                           bool primaryKey)
{
    if (!node)
        node = nodeAt(*inputTree, item);
    if (!node)
        return;
    anyMappingCacheValid = false;
    node->setMapping(name, primaryKey);
    presentItem(*inputTree, item, *node, longestNameLength);
}

void MainFrame::setMapping(const wxTreeItemId& item, NodeData* node)
{
    if (!node)
        node = nodeAt(*inputTree, item);
    if (!node)
        return;
    anyMappingCacheValid = false;
    presentItem(*inputTree, item, *node, longestNameLength);
}

void MainFrame::clearMappings(const wxTreeItemId& item)
{
    if (!item.IsOk())
        return;
    // Without recursion: input trees can be deep.
    std::vector<wxTreeItemId> pending{item};
    while (!pending.empty()) {
        const wxTreeItemId parent = pending.back();
        pending.pop_back();
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = inputTree->GetFirstChild(parent, cookie); child.IsOk();
             child = inputTree->GetNextChild(parent, cookie)) {
            if (isTableItem(*inputTree, child))
                pending.push_back(child);
            setMapping(child, nullptr, wxString(), false);
        }
    }
}

void MainFrame::clearColumnMappings(const wxTreeItemId& item)
{
    if (!item.IsOk())
        return;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = inputTree->GetFirstChild(item, cookie); child.IsOk();
         child = inputTree->GetNextChild(item, cookie))
        if (!isTableItem(*inputTree, child))
            setMapping(child, nullptr, wxString(), false);
}

wxString MainFrame::dropMissingMappings(const wxTreeItemId& item,
                                        const wxTreeItemId& databaseTableItem, bool* respelled)
{
    wxString report;
    if (respelled)
        *respelled = false;
    // A database tree that failed to load has no tables to check against:
    // checking then would clear every mapping, and the autosave and a later
    // save would keep the loss.
    if (!item.IsOk() || !databaseTree->GetRootItem().IsOk())
        return report;

    // Children in order, each followed by its own subtree, as the report
    // reads; an explicit stack instead of recursion.
    struct Level
    {
        wxTreeItemId next;
        wxTreeItemId databaseTable;
    };
    // The exact name first: two columns may differ only in case.
    auto findColumnPreferringExact = [this](const wxTreeItemId& tableItem,
                                            const wxString& name) -> const TableColumn* {
        wxTreeItemId found = findDatabaseColumnItem(tableItem, name, true);
        if (!found.IsOk())
            found = findDatabaseColumnItem(tableItem, name, false);
        return found.IsOk() ? dynamic_cast<const TableColumn*>(databaseTree->GetItemData(found))
                            : nullptr;
    };
    wxTreeItemIdValue cookie;
    std::vector<Level> levels{{inputTree->GetFirstChild(item, cookie), databaseTableItem}};
    while (!levels.empty()) {
        Level& level = levels.back();
        if (!level.next.IsOk()) {
            levels.pop_back();
            continue;
        }
        const wxTreeItemId child = level.next;
        const wxTreeItemId enclosingTable = level.databaseTable;
        level.next = inputTree->GetNextSibling(child);

        NodeData* node = nodeAt(*inputTree, child);
        const bool table = isTableItem(*inputTree, child);
        wxTreeItemId foundTable;
        // A kept mapping takes the name as the database spells it: runs
        // quote names, so another spelling would name nothing there.
        auto keep = [&](const wxString& databaseName) {
            if (databaseName == node->dbName) {
                setMapping(child, node);
                return;
            }
            setMapping(child, node, databaseName, node->isPrimaryKey());
            settings.markModified();
            if (respelled)
                *respelled = true;
        };
        if (node && !node->dbName.empty()) {
            const wxString mapped = node->dbName;
            if (table) {
                // The exact name first: two tables may differ only in case.
                foundTable = findDatabaseTableItem(mapped, true);
                if (!foundTable.IsOk())
                    foundTable = findDatabaseTableItem(mapped, false);
                if (foundTable.IsOk()) {
                    keep(databaseTree->GetItemText(foundTable));
                } else {
                    report += missingTableLine(mapped);
                    setMapping(child, node, wxString(), false);
                    settings.markModified();
                }
            } else if (const TableColumn* column = enclosingTable.IsOk()
                           ? findColumnPreferringExact(enclosingTable, mapped)
                           : nullptr) {
                keep(column->columnName);
            } else {
                // A field whose table is unmapped or gone goes without a line.
                if (enclosingTable.IsOk())
                    report += missingColumnLine(databaseTree->GetItemText(enclosingTable), mapped);
                setMapping(child, node, wxString(), false);
                settings.markModified();
            }
        }
        if (table) {
            wxTreeItemIdValue childCookie;
            levels.push_back({inputTree->GetFirstChild(child, childCookie), foundTable});
        }
    }
    return report;
}

void MainFrame::updateItemTexts(const wxTreeItemId& item)
{
    if (!item.IsOk())
        return;
    std::vector<wxTreeItemId> pending{item};
    while (!pending.empty()) {
        const wxTreeItemId current = pending.back();
        pending.pop_back();
        if (const NodeData* node = nodeAt(*inputTree, current))
            presentItem(*inputTree, current, *node, longestNameLength);
        // Children pushed in reverse so that they are handled in order.
        std::vector<wxTreeItemId> children;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = inputTree->GetFirstChild(current, cookie); child.IsOk();
             child = inputTree->GetNextChild(current, cookie))
            children.push_back(child);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

wxTreeItemId MainFrame::findSelectedTableItem() const
{
    wxTreeItemId item = inputTree->GetSelection();
    while (item.IsOk() && !isTableItem(*inputTree, item))
        item = inputTree->GetItemParent(item);
    if (!item.IsOk() || !nodeAt(*inputTree, item))
        return wxTreeItemId();
    return item;
}

void MainFrame::OnClearMapping(wxCommandEvent&)
{
    const wxTreeItemId item = inputTree->GetSelection();
    if (!nodeAt(*inputTree, item))
        return;
    // A table loses its own mapping and its fields'; nested tables keep theirs.
    setMapping(item, nullptr, wxString(), false);
    clearColumnMappings(item);
    fillPropertiesGrid();
    settings.markModified(inputTree);
}

void MainFrame::OnClearAllMappings(wxCommandEvent&)
{
    clearMappings(inputTree->GetRootItem());
    settings.markModified(inputTree);
    fillPropertiesGrid();
}

void MainFrame::OnRemoveVirtualColumn(wxCommandEvent&)
{
    const wxTreeItemId item = inputTree->GetSelection();
    const NodeData* node = nodeAt(*inputTree, item);
    // Input fields and tables come from the file and are never removed.
    if (!node || node->type == NodeKind::InputField)
        return;
    inputTree->Delete(item);
    settings.markModified(inputTree);
    anyMappingCacheValid = false;
}

void MainFrame::OnMapToDatabase(wxCommandEvent&)
{
    const wxTreeItemId table = findSelectedTableItem();
    if (!table.IsOk())
        return;
    MappingDialog dlg(this, wxID_ANY, wxString());
    NodeData* tableNode = nodeAt(*inputTree, table);
    dlg.setTableNode(tableNode->dbName, tableNode->name);
    // One row per field, in tree order; nested tables get none.
    std::vector<std::pair<wxTreeItemId, NodeData*>> fields;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = inputTree->GetFirstChild(table, cookie); child.IsOk();
         child = inputTree->GetNextChild(table, cookie)) {
        NodeData* node = nodeAt(*inputTree, child);
        if (!node || isTableItem(*inputTree, child))
            continue;
        dlg.addRow(node->name, node->dbName, node->primaryKey);
        fields.emplace_back(child, node);
    }
    dlg.finishSetup();
    if (dlg.ShowModal() != wxID_OK) {
        fillPropertiesGrid();
        return;
    }
    setMapping(table, tableNode, dlg.getTableName(), false);
    int row = 0;
    for (const auto& [item, node] : fields) {
        setMapping(item, node, dlg.getColumnName(row), dlg.isPrimaryKey(row));
        ++row;
    }
    fillPropertiesGrid();
    settings.markModified(inputTree);
}

void MainFrame::OnAddVirtualColumn(wxCommandEvent&)
{
    const wxTreeItemId table = findSelectedTableItem();
    if (!table.IsOk())
        return;
    const NodeData* tableNode = nodeAt(*inputTree, table);
    // The proposal passes over every name the dialog refuses, nested tables too.
    const std::vector<wxString> taken = childNames(*inputTree, table);
    VirtualColumnDialog dlg(this, _("Add a virtual column to: ") + tableNode->name,
                            nextVirtualColumnName(taken), tableNode->dbName, taken);
    if (dlg.ShowModal() != wxID_OK)
        return;

    NodeData* node = new NodeData(dlg.getColumnName(), false, false, settings.getString("date"),
                                  settings.getString("time"), settings.getString("tstmp"),
                                  settings.getString("decsep"));
    node->type = dlg.getNodeKind();
    if (node->type == NodeKind::VirtualValue)
        node->virtualValue = dlg.getValue();
    node->includeWhenComparing = node->type != NodeKind::VirtualNone;
    const wxTreeItemId item = inputTree->AppendItem(table, node->name, -1, -1, node);
    updateItemTexts(item);
    setMapping(item, node, dlg.getDatabaseColumn(), false);
    inputTree->SelectItem(item);
    inputTree->EnsureVisible(item);
    fillPropertiesGrid();
    settings.markModified(inputTree);
}

void MainFrame::OnMapMasterColumns(wxCommandEvent&)
{
    const wxTreeItemId table = findSelectedTableItem();
    if (!table.IsOk())
        return;
    const NodeData* tableNode = nodeAt(*inputTree, table);
    MasterColumnDialog dlg(this, _("Link master column for: ") + tableNode->name,
                           tableNode->dbName, inputTree, table);
    if (dlg.ShowModal() != wxID_OK)
        return;
    NodeData* master = dlg.getMasterNode();
    if (!master)
        return;
    NodeData* node = new NodeData(master);
    node->name = dlg.getColumnTitle();
    const wxTreeItemId item = inputTree->AppendItem(table, node->name, -1, -1, node);
    updateItemTexts(item);
    setMapping(item, node, dlg.getDatabaseColumn(), false);
    inputTree->SelectItem(item);
    inputTree->EnsureVisible(item);
    fillPropertiesGrid();
    settings.markModified(inputTree);
}
