/*
 * Loads an XML file into a wxXmlDocument and turns its element structure into NodeData tree items:
 * one item for each distinct element or attribute name under a parent. loadXmlInput reads the file
 * through MonitoredStream, which reports the bytes read to a progress monitor and lets a cancel
 * stop the parse. Meanwhile LogCapture gathers the parser's messages for the error box. After a
 * good load, XmlStructureAnalyser walks the elements without recursion, merging same-named
 * siblings and feeding each text or attribute value to its node's samples. addElementTextColumns
 * then adds a NodeData link child to the elements that qualify.
 */
#include "core/XmlAnalysis.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/treectrl.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/NodeData.h"

namespace {

// Keeps the toolkit's log messages while a document loads: its own boxes
// would pop up beside ours (or after a cancel, alone), but the parser's text
// belongs in our error box.
class LogCapture : public wxLog
{
public:
    // Becomes the active log target and switches logging on for its lifetime; the earlier target
    // and the earlier enabled state are saved so the destructor can put them back.
    LogCapture() : previous(wxLog::SetActiveTarget(this)), wasEnabled(wxLog::EnableLogging(true)) {}
    ~LogCapture() override
    {
        // Restores in the reverse of the constructor's order.
        wxLog::EnableLogging(wasEnabled);
        wxLog::SetActiveTarget(previous);
    }
    const wxString& getText() const { return text; }

protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& message) override
    {
        // Lower wxLogLevel values are more severe, so only fatal errors, errors and warnings are
        // kept; informational, status and debug messages are dropped.
        if (level > wxLOG_Warning)
            return;
        // Messages are joined one per line.
        if (!text.empty())
            text += "\n";
        text += message;
    }

private:
    wxLog* previous;
    bool wasEnabled;
    wxString text;
};

} // namespace

// ---------------------------------------------------------------------------

MonitoredStream::MonitoredStream(const wxString& fileName) : XmlDepthGuardedStream(fileName) {}

MonitoredStream::~MonitoredStream() = default;

size_t MonitoredStream::OnSysRead(void* buffer, size_t size)
{
    // Counts the size asked for, before the read happens, so the figure can run ahead of the bytes
    // actually read; the value reported below is clamped to total.
    bytesRead += size;
    // A report is made only after more than reportInterval bytes since the last one, which keeps
    // progress calls rare.
    if (progress && bytesRead - lastReported > reportInterval) {
        lastReported = bytesRead;
        // Clamped twice: first to INT64_MAX so the signed cast cannot overflow, then to total so
        // the bar never passes the file's length.
        const int64_t value = std::min<int64_t>(static_cast<int64_t>(std::min<uint64_t>(bytesRead, INT64_MAX)), total);
        if (!progress->update(value)) {
            // update returning false means a cancel. The read error and the zero count end the
            // parse, and cancelled lets loadXmlInput tell this case apart from a syntax error.
            m_lasterror = wxSTREAM_READ_ERROR;
            cancelled = true;
            return 0;
        }
    }
    const size_t n = XmlDepthGuardedStream::OnSysRead(buffer, size);
    // Copied after each read, so the count is still available after parsing to size the analysis
    // progress bar.
    tagCount = getScanner().getTagCount();
    return n;
}

wxString xmlElementText(const wxXmlNode* element)
{
    // Joins only the direct text and CDATA children, so text inside nested elements is not
    // included; an element that has only child elements gives an empty string.
    wxString text;
    for (const wxXmlNode* child = element->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_TEXT_NODE || child->GetType() == wxXML_CDATA_SECTION_NODE)
            text += child->GetContent();
    return text;
}

void clearXmlDocument(wxXmlDocument& document)
{
    // Frees the nodes with an explicit stack instead of the recursive delete, so a deeply nested
    // document cannot exhaust the call stack.
    std::vector<wxXmlNode*> pending;
    if (wxXmlNode* top = document.DetachDocumentNode())
        pending.push_back(top);
    while (!pending.empty()) {
        wxXmlNode* node = pending.back();
        pending.pop_back();
        // The children are pushed before their parent is deleted, so they stay reachable from the
        // stack.
        for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
            pending.push_back(child);
        node->SetChildren(nullptr);   // so that deleting it does not recurse
        delete node;
    }
    // Leaves an empty document, also when it had no root.
    document = wxXmlDocument();
}

// ---------------------------------------------------------------------------

XmlStructureAnalyser::XmlStructureAnalyser(wxTreeCtrl& tree, const FieldDefaults& defaults)
    : tree(tree), defaults(defaults)
{
}

XmlStructureAnalyser::~XmlStructureAnalyser() = default;

XmlStructureAnalyser::Entry* XmlStructureAnalyser::entryFor(const wxTreeItemId& item)
{
    // Each tree item gets exactly one Entry, looked up by item id. byItem and the child maps hold
    // pointers into entries, so its elements must keep their addresses.
    auto found = byItem.find(item.GetID());
    if (found != byItem.end())
        return found->second;
    entries.emplace_back();
    Entry* entry = &entries.back();
    entry->item = item;
    // Null for an item without NodeData, such as the root that loadXmlInput adds.
    entry->node = dynamic_cast<NodeData*>(tree.GetItemData(item));
    byItem.emplace(item.GetID(), entry);
    // Children the tree had before this analysis met the item; they are
    // found like those it adds (later children never shadow earlier ones).
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree.GetFirstChild(item, cookie); c.IsOk(); c = tree.GetNextChild(item, cookie)) {
        auto* node = dynamic_cast<NodeData*>(tree.GetItemData(c));
        if (!node)
            continue;
        // Attributes and elements live in separate maps, so an attribute and a child element with
        // the same name become two items.
        ChildMap& map = node->xmlProperty ? entry->attributes : entry->elements;
        const wxString text = tree.GetItemText(c);
        // Among existing children that share a text, the first one wins.
        if (map.count(text))
            continue;
        // Recurses once per existing item; byItem is filled before the children are visited, so no
        // item is entered twice.
        map.emplace(text, entryFor(c));
    }
    return entry;
}

XmlStructureAnalyser::Entry* XmlStructureAnalyser::child(Entry* parent, const wxString& name, bool attribute)
{
    ChildMap& map = attribute ? parent->attributes : parent->elements;
    auto found = map.find(name);
    if (found != map.end())
        return found->second;

    // A name not yet seen under this parent gets a new node from the defaults, and a new item
    // appended after the parent's existing children.
    NodeData* node = defaults.createNode(name);
    node->xmlProperty = attribute;
    entries.emplace_back();
    Entry* entry = &entries.back();
    entry->item = tree.AppendItem(parent->item, name, -1, -1, node);
    entry->node = node;
    byItem.emplace(entry->item.GetID(), entry);
    map.emplace(name, entry);
    longestNameLength = std::max(longestNameLength, static_cast<int>(name.length()));
    return entry;
}

wxTreeItemId XmlStructureAnalyser::addInputNode(const wxString& name, const wxString& value,
                                                const wxTreeItemId& parent, bool attribute, NodeData*& node)
{
    // Merges with an existing child of the same name and kind; the node goes back to the caller
    // through `node`.
    Entry* entry = child(entryFor(parent), name, attribute);
    longestNameLength = std::max(longestNameLength, static_cast<int>(name.length()));
    node = entry->node;
    node->addSample(value);
    return entry->item;
}

XmlStructureAnalyser::Result XmlStructureAnalyser::analyseElements(wxXmlNode* first, const wxTreeItemId& parent,
                                                                   ProgressMonitor& progress, int64_t& counter)
{
    // One frame per open sibling list; the depth of the document is the
    // depth of this stack, not of the call stack.
    struct Frame
    {
        wxXmlNode* next;
        Entry* parent;
        uint64_t occurrence;   // tells repeated names within this list
    };
    std::vector<Frame> stack;
    // Each sibling list gets a fresh number from the analyser's counter. This tells an element
    // repeated under one parent from an element that appears once under each of two parents.
    stack.push_back({first, entryFor(parent), ++occurrences});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        wxXmlNode* element = frame.next;
        if (!element) {
            stack.pop_back();
            continue;
        }
        // Advanced first, so that after a skipped node, or after a child list is pushed, this
        // frame already points at its next sibling.
        frame.next = element->GetNext();
        if (element->GetType() != wxXML_ELEMENT_NODE)
            continue;
        // Depth is counted in open sibling lists. With maxXmlDepth N, an element found while N+1
        // lists are open stops the walk.
        if (stack.size() > static_cast<size_t>(maxXmlDepth))
            return Result::TooDeep;

        ++counter;
        // Progress and cancel are checked every 100 elements; counter belongs to the caller and
        // keeps its value across calls.
        if (counter % 100 == 0 && !progress.update(counter))
            return Result::Cancelled;

        const wxString text = xmlElementText(element);
        Entry* entry = child(frame.parent, element->GetName(), false);
        entry->node->addSample(text);
        // Example: in <a><b>x</b><b>y</b></a>, the second b finds lastOccurrence equal to the
        // number of a's list, and since it has text its node is marked repeatsWithText. A b under
        // each of two different a elements is not marked.
        if (entry->lastOccurrence == frame.occurrence) {
            if (!text.empty())
                entry->node->repeatsWithText = true;
        } else {
            entry->lastOccurrence = frame.occurrence;
        }
        for (wxXmlAttribute* a = element->GetAttributes(); a; a = a->GetNext())
            child(entry, a->GetName(), true)->node->addSample(a->GetValue());

        if (wxXmlNode* children = element->GetChildren())
            stack.push_back({children, entry, ++occurrences});   // frame is not used after this
    }
    return Result::Done;
}

void addElementTextColumns(wxTreeCtrl& tree, const wxTreeItemId& item)
{
    // Walks every item below `item` with an explicit stack; children are pushed before their own
    // node is examined.
    std::vector<wxTreeItemId> pending{item};
    while (!pending.empty()) {
        const wxTreeItemId parent = pending.back();
        pending.pop_back();
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = tree.GetFirstChild(parent, cookie); c.IsOk(); c = tree.GetNextChild(parent, cookie)) {
            pending.push_back(c);
            auto* node = dynamic_cast<NodeData*>(tree.GetItemData(c));
            if (!node)
                continue;
            bool hasAttribute = false;
            wxTreeItemIdValue inner;
            // Stops at the first child item marked as an XML attribute.
            for (wxTreeItemId g = tree.GetFirstChild(c, inner); g.IsOk() && !hasAttribute;
                 g = tree.GetNextChild(c, inner)) {
                auto* gd = dynamic_cast<NodeData*>(tree.GetItemData(g));
                hasAttribute = gd && gd->xmlProperty;
            }
            // A NodeData link child is added when the element repeats with text under one parent
            // or carries attributes, and its records and nulls counts differ.
            if ((node->repeatsWithText || hasAttribute) && node->records != node->nulls) {
                auto* link = new NodeData(node);
                link->name = _("NodeData");
                tree.AppendItem(c, link->name, -1, -1, link);
            }
        }
    }
}

// ---------------------------------------------------------------------------

bool loadXmlInput(const wxString& fileName, const wxString& encoding, wxXmlDocument& document,
                  InputAnalysisTarget& target)
{
    // Emptied first, so a failed or cancelled load keeps nothing from an earlier file.
    clearXmlDocument(document);
    const wxString name = wxFileName(fileName).GetFullName();

    int64_t tagCount = 0;
    {
        std::unique_ptr<MonitoredStream> stream;
        bool opened = false;
        bool loaded = false;
        wxString parserText;
        {
            // Scoped so that the capture ends, and the earlier log target is back, before any
            // message box appears.
            LogCapture log;
            stream.reset(new MonitoredStream(fileName));
            opened = stream->IsOk();
            if (opened) {
                const int64_t length = stream->GetLength();
                std::unique_ptr<ProgressMonitor> progress =
                    target.openProgress(_("Loading XML file"), _("Loading XML data from ") + name, length);
                // The monitor is attached only for Load, and detached before the progress object
                // is destroyed at the end of this block.
                stream->progress = progress.get();
                stream->total = length;
                loaded = document.Load(*stream, encoding, 0);
                stream->progress = nullptr;
            }
            parserText = log.getText();
        }
        if (!opened) {
            wxMessageBox(_("Cannot read input file"), _("File error"), wxOK | wxICON_ERROR, target.parent);
            return false;
        }
        if (stream->cancelled) {
            // Cancel wins even when the parser had already seen the whole text.
            clearXmlDocument(document);
            return false;
        }
        // The parser drops references to entities it does not expand; the
        // document would load with their text missing.
        const std::string& reference = stream->getScanner().getEntityReference();
        // All three failures share one box. The extra text is chosen in this order: nesting too
        // deep, then the parser's own messages, then an entity reference that was not expanded.
        if (!loaded || stream->isTooDeep() || !reference.empty()) {
            clearXmlDocument(document);
            wxString message =
                _("Document could not be loaded.\nMaybe XML syntax is invalid or file uses a different character set?");
            if (stream->isTooDeep())
                message += "\n\n" + wxString::Format(_("Elements are nested more than %d levels deep."), maxXmlDepth);
            else if (!loaded && !parserText.empty())
                message += "\n\n" + parserText;
            else if (loaded)
                message += "\n\n" + wxString::Format(_("An element's text uses the entity &%s;, which is not read: only the entities "
                                                          "&amp; &lt; &gt; &quot; &apos; and character references are."),
                                                        wxString::FromUTF8(reference));
            wxMessageBox(message, _("XML error"), wxOK | wxICON_ERROR, target.parent);
            return false;
        }
        // Copied out before the stream is destroyed at the end of this block; it sets the range of
        // the analysis progress bar.
        tagCount = stream->tagCount;
    }

    std::unique_ptr<ProgressMonitor> progress = target.openProgress(
        _("Analyzing XML file structure"), "This text is long enough to force the bigger dialog size", tagCount);
    progress->update(0, _("Analyzing ") + name);

    target.longestNameLength = 0;
    wxTreeCtrl& tree = target.tree;
    const wxTreeItemId root = tree.AddRoot(_("XML import"));
    XmlStructureAnalyser analyser(tree, target.defaults);
    int64_t counter = 0;
    // Starts at the document root, so the root element becomes the first child of the import item.
    const XmlStructureAnalyser::Result result = analyser.analyseElements(document.GetRoot(), root, *progress, counter);
    target.longestNameLength = analyser.getLongestNameLength();
    // Only a complete walk gets the link children. After a cancel, the partial tree and the
    // document are kept and false is returned.
    if (result == XmlStructureAnalyser::Result::Done) {
        addElementTextColumns(tree, root);
        return true;
    }
    if (result == XmlStructureAnalyser::Result::TooDeep) {
        // The progress dialog closes before the tree is emptied and the error box is shown.
        progress.reset();
        tree.DeleteAllItems();
        clearXmlDocument(document);
        wxMessageBox(_("Document could not be loaded.\nMaybe XML syntax is invalid or file uses a different character set?")
                         + "\n\n" + wxString::Format(_("Elements are nested more than %d levels deep."), maxXmlDepth),
                     _("XML error"), wxOK | wxICON_ERROR, target.parent);
    }
    return false;
}
