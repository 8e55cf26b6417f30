/*
 * Holds the field texts of one input record as a vector of node and text pairs, in the order they
 * were set. findValue first resolves virtual nodes and links, then searches this record and, if
 * the node is not there, the parent chain. setValue rejects a second node mapped to a column name
 * already stored. For small records it checks this with a scan; once more than scanLimit names are
 * mapped, it keeps a sorted vector of pointers to those names. Entries stored by setElementText
 * are listed by index in elementEntries and left out of that test. numberText rewrites a node's
 * decimal separator as "." for numeric parsing.
 */
#include "engine/RecordValues.h"

#include "core/NodeData.h"
#include "engine/StopImportException.h"

#include <wx/intl.h>

#include <algorithm>

namespace {

bool nameLess(const wxString* a, const wxString* b)
{
    return *a < *b;
}

bool sameName(const wxString& a, const wxString& b)
{
    // Different lengths reject the pair before any characters are compared.
    return a.length() == b.length() && a == b;
}

} // namespace

RecordValues::RecordValues(RecordValues* parent) : parent(parent)
{
}

bool RecordValues::getValue(const NodeData* node, wxString& out) const
{
    const wxString* text = findValue(node);
    if (!text)
        return false;
    out = *text;
    return true;
}

const wxString* RecordValues::findValue(const NodeData* node) const
{
    if (!node)
        return nullptr;
    switch (node->type) {
    case NodeKind::VirtualNull:
    case NodeKind::VirtualNone:
        return nullptr;
    case NodeKind::VirtualValue:
        return &node->virtualValue;
    case NodeKind::Link:
        // A project file can leave a link without its master.
        if (!node->masterNode)
            return nullptr;
        return lookUp(node->masterNode);
    case NodeKind::InputField:
        break;
    }
    return lookUp(node);
}

const wxString* RecordValues::lookUp(const NodeData* node) const
{
    const size_t at = find(node);
    if (at != npos)
        return &values[at].second;
    // The parent goes through findValue again, so a link in the chain is resolved there too.
    return parent ? parent->findValue(node) : nullptr;
}

size_t RecordValues::find(const NodeData* node) const
{
    const size_t n = values.size();
    // The hint can equal n after the last entry was found. With entries A, B, C and C found last,
    // hint is 3, so the search starts at 0.
    const size_t from = hint < n ? hint : 0;
    for (size_t i = from; i < n; ++i) {
        if (values[i].first == node) {
            hint = i + 1;
            return i;
        }
    }
    // Entries before the hint are searched last, so every entry is still checked once.
    for (size_t i = 0; i < from; ++i) {
        if (values[i].first == node) {
            hint = i + 1;
            return i;
        }
    }
    return npos;
}

bool RecordValues::isElementEntry(size_t at) const
{
    return std::find(elementEntries.begin(), elementEntries.end(), at) != elementEntries.end();
}

bool RecordValues::hasMappedName(const wxString& name) const
{
    // Once it is built, sortedNames holds every mapped name, so a binary search replaces the scan.
    if (!sortedNames.empty())
        return std::binary_search(sortedNames.begin(), sortedNames.end(), &name, nameLess);
    for (size_t i = 0; i < values.size(); ++i) {
        const wxString& other = values[i].first->getDbName();
        if (sameName(other, name) && !isElementEntry(i))
            return true;
    }
    return false;
}

void RecordValues::setValue(NodeData* node, const wxString& text)
{
    if (!node)
        return;
    const wxString& name = node->getDbName();
    // A node with no mapped name skips the column test and is not counted. Only its first text is
    // kept.
    if (name.empty()) {
        if (find(node) == npos)
            append(node, text);
        return;
    }
    // The node itself, stored under this name before, counts as the same
    // column too.
    if (hasMappedName(name))
        throw StopImportException(wxString::Format(_("Same column mapped twice (%s)."), name));
    // Otherwise it can only be here as an element's text.
    for (size_t at : elementEntries)
        if (values[at].first == node)
            return;
    append(node, text);
    // Only named entries count towards switching to the sorted list.
    ++mappedCount;
    if (!sortedNames.empty()) {
        // upper_bound keeps the list sorted as each name is added.
        sortedNames.insert(std::upper_bound(sortedNames.begin(), sortedNames.end(), &name, nameLess), &name);
    } else if (mappedCount > scanLimit) {
        sortedNames.reserve(2 * mappedCount);
        for (size_t i = 0; i < values.size(); ++i) {
            const wxString& other = values[i].first->getDbName();
            if (!other.empty() && !isElementEntry(i))
                sortedNames.push_back(&other);
        }
        std::sort(sortedNames.begin(), sortedNames.end(), nameLess);
    }
}

void RecordValues::setElementText(NodeData* tableNode, const wxString& text)
{
    if (!tableNode || find(tableNode) != npos)
        return;
    elementEntries.push_back(values.size());
    append(tableNode, text);
}

void RecordValues::append(NodeData* node, const wxString& text)
{
    // One allocation for a typical record instead of one per field.
    if (values.capacity() == 0)
        values.reserve(8);
    values.emplace_back(node, text);
}

wxString numberText(const wxString& text, const NodeData* node)
{
    if (!node || node->decimalSeparator.empty() || node->decimalSeparator == ".")
        return text;
    wxString result = text;
    // With separator ",", "1,5" becomes "1.5"; any later separator is left as it is.
    const size_t at = result.find(node->decimalSeparator);
    if (at != wxString::npos)
        result.replace(at, node->decimalSeparator.length(), ".");
    return result;
}
