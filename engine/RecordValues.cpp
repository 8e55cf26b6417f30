#include "engine/RecordValues.h"

#include "core/NodeData.h"
#include "engine/StopImportException.h"

#include <wx/intl.h>

RecordValues::RecordValues(RecordValues* parent) : parent(parent)
{
}

bool RecordValues::getValue(const NodeData* node, wxString& out) const
{
    if (!node)
        return false;
    switch (node->type) {
    case NodeKind::VirtualNull:
    case NodeKind::VirtualNone:
        return false;
    case NodeKind::VirtualValue:
        out = node->virtualValue;
        return true;
    case NodeKind::Link:
        // A project file can leave a link without its master.
        if (!node->masterNode)
            return false;
        return lookUp(node->masterNode, out);
    case NodeKind::InputField:
        break;
    }
    return lookUp(node, out);
}

bool RecordValues::lookUp(const NodeData* node, wxString& out) const
{
    auto it = index.find(node);
    if (it != index.end()) {
        out = values[it->second].second;
        return true;
    }
    return parent && parent->getValue(node, out);
}

void RecordValues::setValue(NodeData* node, const wxString& text)
{
    if (!node)
        return;
    const wxString& name = node->getDbName();
    if (!name.empty()) {
        if (mappedNames.count(&name))
            throw StopImportException(wxString::Format(_("Same column mapped twice (%s)."), name));
        if (insert(node, text))
            mappedNames.insert(&name);
        return;
    }
    insert(node, text);
}

void RecordValues::setElementText(NodeData* tableNode, const wxString& text)
{
    if (tableNode)
        insert(tableNode, text);
}

bool RecordValues::insert(NodeData* node, const wxString& text)
{
    if (!index.emplace(node, values.size()).second)
        return false;
    values.emplace_back(node, text);
    return true;
}

wxString numberText(const wxString& text, const NodeData* node)
{
    if (!node || node->decimalSeparator.empty() || node->decimalSeparator == ".")
        return text;
    wxString result = text;
    const size_t at = result.find(node->decimalSeparator);
    if (at != wxString::npos)
        result.replace(at, node->decimalSeparator.length(), ".");
    return result;
}
