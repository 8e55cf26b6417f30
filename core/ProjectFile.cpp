// The project file: the settings and the input tree as an XML document.
#include "core/ProjectSettings.h"

#include "core/AtomicFile.h"
#include "core/NodeData.h"
#include "core/ShownText.h"
#include "core/XmlAnalysis.h"
#include "core/XmlDepthGuard.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/hashmap.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>
#include <wx/treectrl.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>

namespace {

// A text that the document cannot carry; save stops with its message.
struct UnsavableText
{
    wxString message;
};

// The characters XML 1.0 can hold at all (as themselves or as references).
bool isXmlChar(wxUint32 c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
        || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool isXmlText(const wxString& text)
{
    for (wxUniChar ch : text)
        if (!isXmlChar(ch.GetValue()))
            return false;
    return true;
}

bool isNameStartChar(wxUint32 c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'
        || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF)
        || (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D)
        || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF)
        || (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(wxUint32 c)
{
    return isNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7
        || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// An element name without a namespace prefix.
bool isXmlName(const wxString& name)
{
    if (name.empty() || !isNameStartChar(name[0].GetValue()))
        return false;
    for (wxUniChar ch : name)
        if (!isNameChar(ch.GetValue()))
            return false;
    return true;
}

// The text as a message box can show it: a NUL as its mark, as everywhere
// else, any other character XML cannot hold as "?".
wxString printable(const wxString& text)
{
    wxString shown;
    for (wxUniChar ch : text) {
        if (ch.GetValue() == 0)
            shown += shownText(wxString(ch));
        else
            shown += isXmlChar(ch.GetValue()) && ch.GetValue() >= 0x20 ? wxString(ch) : wxString("?");
    }
    return shown;
}

wxString unsavableSetting(const wxString& key)
{
    return wxString::Format(_("The setting \"%s\" holds a character that a project file cannot store."),
                            printable(key));
}

wxString unsavableNode(const wxString& name, const wxString& field)
{
    return wxString::Format(
        _("The input node \"%s\" (%s) holds a character that a project file cannot store."),
        printable(name), field);
}

// The written document. (The toolkit's memory stream grows by each write's
// size, which copies a large project over and over.)
class ByteSink : public wxOutputStream
{
public:
    std::string bytes;

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override
    {
        bytes.append(static_cast<const char*>(buffer), size);
        return size;
    }
};

wxXmlNode* addTextElement(wxXmlNode* parent, const wxString& name, const wxString& text)
{
    wxXmlNode* element = new wxXmlNode(wxXML_ELEMENT_NODE, name);
    element->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), text));
    parent->AddChild(element);
    return element;
}

wxString flag(bool value)
{
    return value ? "1" : "0";
}

wxString nodeId(const NodeData* node)
{
    return wxString::Format("%p", static_cast<const void*>(node));
}

NodeData* nodeData(wxTreeCtrl& tree, const wxTreeItemId& item)
{
    return dynamic_cast<NodeData*>(tree.GetItemData(item));
}

bool hasChildren(wxTreeCtrl& tree, const wxTreeItemId& item)
{
    return tree.GetChildrenCount(item, false) > 0;
}

NodeKind storedKind(const wxString& text)
{
    long kind = 0;
    if (!text.ToLong(&kind, 10) || kind < 0 || kind > static_cast<long>(NodeKind::Link))
        return NodeKind::InputField;
    return static_cast<NodeKind>(kind);
}

// Project files nest the input tree's nodes in "root", each node holding its
// field elements: the deepest input tree that loads (maxXmlDepth elements,
// with the attributes of the deepest below them) and those two levels more.
constexpr int maxProjectFileDepth = maxXmlDepth + 3;

}

// The children of one tree item by name, each name's items in the order the
// writer puts them (columns before tables), so that same-named siblings keep
// their places. Built once per level: a table of many columns loads in
// linear time.
class ProjectSettings::NodeLevel
{
public:
    NodeLevel(wxTreeCtrl& tree, const wxTreeItemId& item) : item(item)
    {
        std::vector<std::pair<const wxString*, wxTreeItemId>> tables;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk();
             child = tree.GetNextChild(item, cookie)) {
            NodeData* data = nodeData(tree, child);
            if (!data)
                continue;
            if (hasChildren(tree, child))
                tables.emplace_back(&data->name, child);
            else
                byName[data->name].push_back(child);
        }
        for (const auto& [name, child] : tables)
            byName[*name].push_back(child);
    }

    const wxTreeItemId item;

    // The number of earlier elements of the level that bore the name.
    size_t nextOccurrence(const wxString& name) { return seen[name]++; }
    // The occurrence-th child (from 0) named so; not ok when there is none.
    wxTreeItemId find(const wxString& name, size_t occurrence) const
    {
        auto found = byName.find(name);
        if (found == byName.end() || occurrence >= found->second.size())
            return wxTreeItemId();
        return found->second[occurrence];
    }
    // A child added while the level is read comes after those it had.
    void add(const wxString& name, const wxTreeItemId& child) { byName[name].push_back(child); }

private:
    std::unordered_map<wxString, std::vector<wxTreeItemId>, wxStringHash, wxStringEqual> byName;
    std::unordered_map<wxString, size_t, wxStringHash, wxStringEqual> seen;
};

void ProjectSettings::showWarning(const wxString& message)
{
    // (wxTheApp is a GUI application's pointer; a console one is no such.)
    const wxAppConsole* app = wxAppConsole::GetInstance();
    if (app && app->IsGUI())
        wxMessageBox(message, _("Warning"), wxOK | wxICON_EXCLAMATION);
    else
        wxLogWarning("%s", message);
}

bool ProjectSettings::save(const wxString& path, wxTreeCtrl* inputTree)
{
    wxLogNull noLog;
    lastError.clear();

    wxString folder = wxFileName(path).GetPath();
    if (!folder.empty() && !wxDirExists(folder))
        ::mkdir(folder.fn_str(), 0777);

    wxXmlDocument doc;
    wxXmlNode* root = new wxXmlNode(wxXML_ELEMENT_NODE, "root");
    doc.SetRoot(root);
    try {
        wxXmlNode* wizard = new wxXmlNode(wxXML_ELEMENT_NODE, "wizard");
        root->AddChild(wizard);
        for (const auto& [key, value] : settings) {
            if (key == "password")
                continue;
            if (!isXmlName(key) || !isXmlText(value))
                throw UnsavableText{unsavableSetting(key)};
            addTextElement(wizard, key, value);
        }
        if (inputTree && inputTree->GetRootItem().IsOk())
            writeChildNodes(root, *inputTree, inputTree->GetRootItem());
    } catch (const UnsavableText& e) {
        lastError = e.message;
        return false;
    }

    ByteSink out;
    if (!doc.Save(out, 1)) {
        lastError = wxString::Format(_("Cannot write %s"), path);
        return false;
    }
    if (!writeFileAtomically(path, out.bytes, &lastError))
        return false;

    if (path != getLastProjectPath())
        modified = false;
    return true;
}

void ProjectSettings::writeChildNodes(wxXmlNode* parent, wxTreeCtrl& tree, const wxTreeItemId& item)
{
    // Columns before tables at every level: a master column then always
    // names a node that the reader has already met.
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk();
         child = tree.GetNextChild(item, cookie))
        if (!hasChildren(tree, child))
            writeNode(parent, tree, child);
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk();
         child = tree.GetNextChild(item, cookie))
        if (hasChildren(tree, child))
            if (wxXmlNode* element = writeNode(parent, tree, child))
                writeChildNodes(element, tree, child);
}

wxXmlNode* ProjectSettings::writeNode(wxXmlNode* parent, wxTreeCtrl& tree, const wxTreeItemId& item)
{
    const NodeData* data = nodeData(tree, item);
    if (!data)
        return nullptr;

    const struct {
        const char* element;
        const wxString& text;
    } texts[] = {{"name", data->name}, {"dbName", data->dbName}, {"dateFormat", data->dateFormat},
                 {"timeFormat", data->timeFormat}, {"timestampFormat", data->timestampFormat},
                 {"decimalSeparator", data->decimalSeparator}, {"virtualValue", data->virtualValue}};
    for (const auto& t : texts)
        if (!isXmlText(t.text))
            throw UnsavableText{unsavableNode(data->name, t.element)};

    wxXmlNode* element = new wxXmlNode(wxXML_ELEMENT_NODE, "node");
    parent->AddChild(element);
    element->AddAttribute("name", data->name);
    element->AddAttribute("type", wxString::Format("%d", static_cast<int>(data->type)));
    addTextElement(element, "id", nodeId(data));
    addTextElement(element, "dbName", data->dbName);
    addTextElement(element, "isPrimaryKey", flag(data->isPrimaryKey()));
    addTextElement(element, "treatEmptyAsNull", flag(data->treatEmptyAsNull));
    addTextElement(element, "trim", flag(data->trim));
    addTextElement(element, "includeWhenComparing", flag(data->includeWhenComparing));
    addTextElement(element, "dateFormat", data->dateFormat);
    addTextElement(element, "timeFormat", data->timeFormat);
    addTextElement(element, "timestampFormat", data->timestampFormat);
    addTextElement(element, "decimalSeparator", data->decimalSeparator);
    if (data->xmlProperty)
        addTextElement(element, "xmlProperty", "1");
    if (data->type == NodeKind::VirtualValue)
        addTextElement(element, "virtualValue", data->virtualValue);
    if (data->type == NodeKind::Link)
        addTextElement(element, "masterNode", data->masterNode ? nodeId(data->masterNode) : wxString());
    return element;
}

bool ProjectSettings::load(const wxString& path, wxTreeCtrl* inputTree)
{
    lastError.clear();
    missingNodes.clear();

    wxXmlDocument doc;
    {
        // A missing or malformed file is the caller's one message, never
        // also a toolkit log box.
        wxLogNull noLog;
        XmlDepthGuardedStream in(path, maxProjectFileDepth);
        if (!in.IsOk()) {
            lastError = wxString::Format(_("Cannot open %s"), path);
            return false;
        }
        // Keeps a value of blanks only, such as a one-blank delimiter.
        const bool loaded = doc.Load(in, "UTF-8", wxXMLDOC_KEEP_WHITESPACE_NODES);
        if (in.isTooDeep()) {
            lastError = wxString::Format(_("%s is damaged: its elements are nested more than %d levels deep."),
                                         path, maxProjectFileDepth);
            return false;
        }
        if (!loaded) {
            lastError = wxString::Format(_("%s is not a readable XML document."), path);
            return false;
        }
    }
    wxXmlNode* root = doc.GetRoot();
    if (!root || root->GetName() != "root") {
        lastError = wxString::Format(_("%s is not a project file."), path);
        return false;
    }

    std::vector<wxString> leftOut;
    for (wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        if (!inputTree && child->GetName() == "wizard") {
            for (wxXmlNode* setting = child->GetChildren(); setting; setting = setting->GetNext()) {
                if (setting->GetType() != wxXML_ELEMENT_NODE)
                    continue;
                // A name the parser takes but save refuses (one with a
                // namespace prefix, from a hand-edited file) would make
                // every later save fail.
                const wxString& key = setting->GetName();
                const wxString value = xmlElementText(setting);
                if (isXmlName(key) && isXmlText(value))
                    set(key, value);
                else
                    leftOut.push_back(key);
            }
        }
    }
    if (inputTree && inputTree->GetRootItem().IsOk()) {
        IdMap ids;
        NodeLevel top(*inputTree, inputTree->GetRootItem());
        for (wxXmlNode* child = root->GetChildren(); child; child = child->GetNext())
            if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == "node")
                readNode(*inputTree, top, child, ids);
    }

    if (path != getLastProjectPath())
        modified = false;
    if (warningHandler)
        for (const wxString& key : leftOut)
            warningHandler(wxString::Format(
                _("The setting \"%s\" in %s cannot be stored in a project file and was left out."),
                printable(key), path));
    return true;
}

void ProjectSettings::readNode(wxTreeCtrl& tree, NodeLevel& level, wxXmlNode* element, IdMap& ids)
{
    wxString name;
    if (!element->GetAttribute("name", &name))
        return;
    const size_t occurrence = level.nextOccurrence(name);
    NodeKind kind = storedKind(element->GetAttribute("type"));

    wxTreeItemId item = level.find(name, occurrence);
    if (!item.IsOk()) {
        if (kind == NodeKind::InputField) {
            // Gone from the input: listed once, its own nodes with it.
            missingNodes += name + "\r\n";
            return;
        }
        // A virtual or master column the user had added.
        NodeData* created = new NodeData(nullptr);
        created->name = name;
        created->type = kind;
        item = tree.AppendItem(level.item, name, -1, -1, created);
        level.add(name, item);
    }
    NodeData* data = nodeData(tree, item);
    if (!data)
        return;

    // In document order: a nested node's master may be this node's id.
    std::unique_ptr<NodeLevel> children;   // made at the first nested node
    for (wxXmlNode* child = element->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const wxString& field = child->GetName();
        if (field == "node") {
            if (!children)
                children = std::make_unique<NodeLevel>(tree, item);
            readNode(tree, *children, child, ids);
            continue;
        }
        const wxString text = xmlElementText(child);
        if (field == "id")
            ids[text] = data;
        else if (field == "dbName")
            data->setMapping(text, false);
        else if (field == "isPrimaryKey")
            data->setPrimaryKey(text == "1");
        else if (field == "xmlProperty")
            data->xmlProperty = text == "1";
        else if (field == "treatEmptyAsNull")
            data->treatEmptyAsNull = text == "1";
        else if (field == "trim")
            data->trim = text == "1";
        else if (field == "includeWhenComparing")
            data->includeWhenComparing = text == "1";
        else if (field == "dateFormat")
            data->dateFormat = text;
        else if (field == "timeFormat")
            data->timeFormat = text;
        else if (field == "timestampFormat")
            data->timestampFormat = text;
        else if (field == "decimalSeparator")
            data->decimalSeparator = text;
        else if (field == "virtualValue")
            data->virtualValue = text;
        else if (field == "masterNode") {
            auto target = ids.find(text);
            if (!text.empty() && target != ids.end())
                data->masterNode = target->second;
        }
    }
}
