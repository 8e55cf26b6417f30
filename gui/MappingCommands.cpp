// The input tree's look and the "&Input" commands that edit mappings. Every
// mapping goes through setMapping, so bold face, icon and the any-mapping
// cache never disagree with the nodes.
#include "core/NodeData.h"
#include "core/TableMetadata.h"
#include "gui/InputTreePresentation.h"
#include "gui/MainFrame.h"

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
    inputTree->SetItemBold(item, !node->dbName.empty());
    updateItemImage(item, node);
}

void MainFrame::setMapping(const wxTreeItemId& item, NodeData* node)
{
    if (!node)
        node = nodeAt(*inputTree, item);
    if (!node)
        return;
    anyMappingCacheValid = false;
    inputTree->SetItemBold(item, !node->dbName.empty());
    updateItemImage(item, node);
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
                                        const wxTreeItemId& databaseTableItem)
{
    wxString report;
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
        if (node && !node->dbName.empty()) {
            const wxString mapped = node->dbName;
            if (table) {
                foundTable = findDatabaseTableItem(mapped, false);
                if (foundTable.IsOk()) {
                    setMapping(child, node);
                } else {
                    report += missingTableLine(mapped);
                    setMapping(child, node, wxString(), false);
                    settings.markModified();
                }
            } else if (enclosingTable.IsOk() &&
                       findDatabaseColumnItem(enclosingTable, mapped, false).IsOk()) {
                setMapping(child, node);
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
        if (const NodeData* node = nodeAt(*inputTree, current)) {
            const bool table = isTableItem(*inputTree, current);
            const NodeData* parent = nodeAt(*inputTree, inputTree->GetItemParent(current));
            updateItemImage(current, node);
            inputTree->SetItemText(current, inputItemText(*node, parent, table, longestNameLength));
        }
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
