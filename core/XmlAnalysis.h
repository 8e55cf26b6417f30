#pragma once
// Turning an XML input file into the document that runs walk later and into
// the input tree: one node per distinct element path and attribute, fed with
// every occurrence's text for its type estimate.

#include <wx/string.h>
#include <wx/treebase.h>
#include <wx/wfstream.h>

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>
#include <wx/hashmap.h>

#include "core/InputAnalysis.h"
#include "core/XmlDepthGuard.h"

class NodeData;
class wxTreeCtrl;
class wxXmlDocument;
class wxXmlNode;

// The input file while the document loads from it: drives the progress
// dialog, sees Cancel, counts start tags for the analysis dialog's maximum
// and stops a document nested deeper than maxXmlDepth.
class MonitoredStream : public XmlDepthGuardedStream
{
public:
    explicit MonitoredStream(const wxString& fileName);
    ~MonitoredStream() override;

    ProgressMonitor* progress = nullptr;  // not owned
    int64_t total = 0;                    // file length, the dialog's maximum
    uint64_t bytesRead = 0;               // bytes requested so far
    uint64_t lastReported = 0;            // bytesRead at the last check point
    int64_t tagCount = 0;                 // markup '<' not followed by '/'
    bool cancelled = false;

    // Bytes requested between two check points.
    static constexpr uint64_t reportInterval = 10240;

protected:
    size_t OnSysRead(void* buffer, size_t size) override;
};

// Frees a document without recursion, however deep it is.
void clearXmlDocument(wxXmlDocument& document);

// Builds the input tree from a document's elements.
class XmlStructureAnalyser
{
public:
    XmlStructureAnalyser(wxTreeCtrl& tree, const FieldDefaults& defaults);
    ~XmlStructureAnalyser();

    enum class Result { Done, Cancelled, TooDeep };

    // Walks the sibling list that starts at first and everything below it
    // into the tree under parent; the progress sees every 100th element.
    Result analyseElements(wxXmlNode* first, const wxTreeItemId& parent, ProgressMonitor& progress,
                           int64_t& counter);
    // Finds or adds parent's child node (attribute flag, name), counts value
    // into its statistics and returns its item.
    wxTreeItemId addInputNode(const wxString& name, const wxString& value, const wxTreeItemId& parent,
                              bool attribute, NodeData*& node);

    int getLongestNameLength() const { return longestNameLength; }

private:
    struct Entry;
    using ChildMap = std::unordered_map<wxString, Entry*, wxStringHash, wxStringEqual>;
    struct Entry
    {
        wxTreeItemId item;
        NodeData* node = nullptr;
        ChildMap elements;
        ChildMap attributes;
        uint64_t lastOccurrence = 0;  // the parent occurrence it was last met in
    };

    Entry* entryFor(const wxTreeItemId& item);
    Entry* child(Entry* parent, const wxString& name, bool attribute);

    wxTreeCtrl& tree;
    FieldDefaults defaults;
    std::deque<Entry> entries;
    std::unordered_map<void*, Entry*> byItem;
    uint64_t occurrences = 0;
    int longestNameLength = 0;
};

// An element's own text: all its text and CDATA children joined. A comment,
// processing instruction or CDATA section splits the text into several
// children, and the first alone would lose the rest.
wxString xmlElementText(const wxXmlNode* element);

// Adds the "NodeData" column for an element's own text below every element
// node that has attributes or repeats with text, when some text was met.
void addElementTextColumns(wxTreeCtrl& tree, const wxTreeItemId& item);

// Loads the file into the document (emptied first) and its structure into
// the tree (which the caller cleared): root "XML import" and the nodes. True
// when both ran to the end; false after a reported failure or a cancel. The
// document is left empty unless it loaded.
bool loadXmlInput(const wxString& fileName, const wxString& encoding, wxXmlDocument& document,
                  InputAnalysisTarget& target);
