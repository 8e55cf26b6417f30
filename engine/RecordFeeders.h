#pragma once
// The record feeders of a run: they read the input a second time, after it
// was analysed into the input tree, and hand every record of every mapped
// table to that table's processor. XML is walked element by element with
// the tree, nested table elements becoming detail records chained to their
// master's record; delimited and fixed-width files are read record by record
// and their fields matched to the column nodes by position.
//
// Each feeder steps the run's progress (when one is given) and throws
// StopImportException when it reports a cancel; the result is the number of
// records the processors accepted.

#include "engine/RecordProcessor.h"

#include <wx/string.h>
#include <wx/treebase.h>

#include <memory>
#include <unordered_map>
#include <vector>

class FileLoader;
class NodeData;
class Progress;
class ProjectSettings;
class RecordValues;
class wxTreeCtrl;
class wxXmlNode;

// Copies the element's attributes into the record: every child of the
// table item that is an attribute node of the attribute's name gets its
// value.
void addXmlAttributeValues(wxXmlNode* element, const wxTreeItemId& tableItem, RecordValues& record,
                           wxTreeCtrl& tree);

// Walks an XML document together with the input tree. Keeps, per tree item,
// the lookup of its children by name, so that every element is matched
// without walking its item's children again.
class XmlRecordFeeder
{
public:
    XmlRecordFeeder(wxTreeCtrl& tree, ProcessorMap& processors, Progress* progress);
    ~XmlRecordFeeder();

    // The sibling chain that starts at first, matched against the children
    // of item. In the values pass, elements that match a column node set
    // their text in parent; in the record pass every element that matches a
    // table node becomes a record (chained to parent) and everything inside
    // it is walked in turn. The walk keeps its own stack, so the depth of
    // the document costs no call depth.
    int feed(wxXmlNode* first, const wxTreeItemId& item, RecordValues* parent, bool valuesPass);

private:
    struct Child
    {
        wxTreeItemId item;
        NodeData* node = nullptr;
        bool table = false;
    };
    // The children of one item by element name, first in tree order winning.
    using ChildIndex = std::unordered_map<wxString, Child, wxStringHash, wxStringEqual>;
    const ChildIndex& childrenOf(const wxTreeItemId& item);
    const Child* match(const wxTreeItemId& item, const wxString& elementName);
    void setColumnValues(wxXmlNode* first, const wxTreeItemId& item, RecordValues& record);

    wxTreeCtrl& tree;
    ProcessorMap& processors;
    Progress* progress;
    std::unordered_map<void*, ChildIndex> index;
};

// Reads every record of a delimited or fixed-width file into the table node
// (the first child of the tree's root) by field position. With
// hasColumnNamesLine the first record is dropped.
//
// Unlike a file that simply holds no records, an input that fails (it no
// longer opens, or cannot be read or decoded half-way) stops the run: the
// records read so far are no whole import. A file that does not open stops
// it with a box captioned "Error"; a failure half-way with a message that
// names the file and where reading stopped. Cancel is looked at on every
// record, refused ones included.
// `recordsRead`, when given, gets the number of records read (accepted or
// not) by a run that ends normally.
int importFlatRecords(FileLoader& loader, const wxString& fileName, bool hasColumnNamesLine,
                      wxTreeCtrl& tree, ProcessorMap& processors, Progress* progress,
                      int* recordsRead = nullptr);

// The readers of the run, built from the project settings as the loaders
// that analysed the file built theirs.
std::unique_ptr<FileLoader> createCsvLoader(const ProjectSettings& settings);
std::unique_ptr<FileLoader> createFixedWidthLoader(const ProjectSettings& settings);

// The message that stops a run whose input failed after `records` records.
wxString inputFailureMessage(const wxString& fileName, int records, const wxString& readerMessage);
