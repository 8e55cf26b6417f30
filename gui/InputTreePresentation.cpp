/*
 * Makes the input-tree decisions that need no window. It matches names with or without case, picks
 * an item's icon and its three-column text, and proposes the next free virtual-column name. It
 * also builds the lines of the missing-mapping report. The main window calls these functions with
 * data read from its trees. The column text lines up only when longestNameLength covers the widest
 * name and the tree uses a fixed-pitch font.
 */
#include "gui/InputTreePresentation.h"

#include "core/CaseFold.h"
#include "core/NodeData.h"
#include "core/ShownText.h"
#include "core/TreeIcons.h"

#include <wx/intl.h>

#include <algorithm>

namespace {

// printf's "%-*s": pads, never cuts.
wxString padded(const wxString& text, size_t width)
{
    wxString out = text;
    if (out.length() < width)
        out.append(width - out.length(), ' ');
    return out;
}

constexpr size_t typeColumnWidth = 16;

} // namespace

bool namesMatch(const wxString& a, const wxString& b, bool caseSensitive)
{
    return caseSensitive ? a == b : equalIgnoringCase(a, b);
}

int findMatchingName(const std::vector<wxString>& names, const wxString& name,
                     bool caseSensitive)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (namesMatch(names[i], name, caseSensitive))
            return static_cast<int>(i);
    return -1;
}

// The order of the tests decides ties. An item with children always shows as a table. A link shows
// the link icon even when it is a key. A key of any other kind shows the key icon before the
// virtual check is reached.
int inputItemIcon(const NodeData* node, bool hasChildren)
{
    if (!node)
        return treeIconRoot;
    if (hasChildren)
        return treeIconTable;
    if (node->type == NodeKind::Link)
        return treeIconLink;
    if (node->isPrimaryKey())
        return treeIconKey;
    if (node->type != NodeKind::InputField)
        return treeIconVirtual;
    return treeIconField;
}

wxString inputItemText(const NodeData& node, const NodeData* parentNode, bool hasChildren,
                       int longestNameLength)
{
    // A negative length counts as zero, so names are padded to at least 2 columns. For example,
    // longestNameLength 8 gives a width of 10, and "id" is followed by 8 blanks.
    const size_t nameWidth = static_cast<size_t>(std::max(0, longestNameLength) + 2);
    // Always from the node's name, so formatting twice gives the same text.
    wxString second, third;
    if (hasChildren) {
        second = "TABLE";
        third = wxString::Format("%d records", node.records);
    } else {
        switch (node.type) {
        case NodeKind::InputField: {
            second = node.getTypeText(false);
            const double nulls = node.getNullPercentage(parentNode);
            // Only an exact zero shows "NOT NULL". Any other share is printed with two decimals,
            // so 12.5 becomes "12.50% nulls".
            third = nulls == 0.0 ? wxString("NOT NULL") : wxString::Format("%0.2f%% nulls", nulls);
            break;
        }
        case NodeKind::Link:
            second = "[virtual]";
            // A link without a master node leaves the third column empty.
            if (node.masterNode)
                third = "[link: " + node.masterNode->name + "]";
            break;
        case NodeKind::VirtualValue:
            second = "[virtual]";
            third = node.virtualValue;
            break;
        case NodeKind::VirtualNull:
        case NodeKind::VirtualNone:
            second = "[virtual]";
            break;
        }
    }
    return shownText(padded(node.name, nameWidth) + " " + padded(second, typeColumnWidth) + " " + third);
}

wxString nextVirtualColumnName(const std::vector<wxString>& takenNames)
{
    // Counts up from 1 and stops at the first free name. With takenNames holding "Virtual1" and
    // "Virtual3", the result is "Virtual2".
    for (int k = 1;; ++k) {
        const wxString candidate = wxString::Format("Virtual%d", k);
        if (findMatchingName(takenNames, candidate, true) < 0)
            return candidate;
    }
}

wxString missingTableLine(const wxString& mappedName)
{
    return _("Table: ") + mappedName + "\n";
}

wxString missingColumnLine(const wxString& databaseTableText, const wxString& mappedName)
{
    return _("Column: ") + databaseTableText + "." + mappedName + "\n";
}
