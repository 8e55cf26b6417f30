/*
 * Hands the records of an analysed input to the processors of a run. The XML feeder matches each
 * element against the children of its current tree item through a per-item name cache built on
 * first use. It walks the document with an explicit stack, so a master record stays alive while
 * its detail elements are processed. The flat importer reads the mapped children of the table node
 * once, then fills one record per input record by field position. Both step the progress and turn
 * its cancel into StopImportException.
 */
#include "engine/RecordFeeders.h"

#include "core/Errors.h"
#include "core/FileLoader.h"
#include "core/NodeData.h"
#include "core/ProjectSettings.h"
#include "core/RecordParsers.h"
#include "core/XmlAnalysis.h"
#include "engine/Progress.h"
#include "engine/RecordValues.h"
#include "engine/StopImportException.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/treectrl.h>
#include <wx/xml/xml.h>

namespace {

NodeData* nodeOf(wxTreeCtrl& tree, const wxTreeItemId& item)
{
    // Items whose data is missing or of another type give null, and every caller skips them.
    return item.IsOk() ? dynamic_cast<NodeData*>(tree.GetItemData(item)) : nullptr;
}

RecordProcessor* processorFor(ProcessorMap& processors, NodeData* tableNode)
{
    // A table node without a database name counts as unmapped, so it gets no processor even when
    // the map holds one for it.
    if (tableNode->getDbName().empty())
        return nullptr;
    auto it = processors.find(tableNode);
    return it == processors.end() ? nullptr : it->second.get();
}

int64_t offsetSetting(const ProjectSettings& settings, const wxString& key)
{
    const wxString value = settings.getString(key);
    wxLongLong_t number = 0;
    // Text that is not a base-10 number, and any negative value such as "-5", is rejected with an
    // error naming the value.
    if (!value.ToLongLong(&number, 10) || number < 0)
        throw TovError(_("Cannot convert value to number: ") + value);
    return number;
}

} // namespace

void addXmlAttributeValues(wxXmlNode* element, const wxTreeItemId& tableItem, RecordValues& record,
                           wxTreeCtrl& tree)
{
    // The children are scanned again for each attribute rather than through the feeder's name
    // cache. When several attribute nodes share a name, each one gets the value.
    for (wxXmlAttribute* a = element->GetAttributes(); a; a = a->GetNext()) {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = tree.GetFirstChild(tableItem, cookie); c.IsOk();
             c = tree.GetNextChild(tableItem, cookie)) {
            NodeData* node = nodeOf(tree, c);
            if (node && node->xmlProperty && node->name == a->GetName())
                record.setValue(node, a->GetValue());
        }
    }
}

XmlRecordFeeder::XmlRecordFeeder(wxTreeCtrl& tree, ProcessorMap& processors, Progress* progress)
    : tree(tree), processors(processors), progress(progress)
{
}

XmlRecordFeeder::~XmlRecordFeeder() = default;

const XmlRecordFeeder::ChildIndex& XmlRecordFeeder::childrenOf(const wxTreeItemId& item)
{
    // Each index is built once per item and kept for the life of the feeder. The returned
    // reference stays valid as later items are cached, because unordered_map never moves its
    // elements.
    auto found = index.find(item.GetID());
    if (found != index.end())
        return found->second;
    ChildIndex& children = index[item.GetID()];
    wxTreeItemIdValue cookie;
    // An item with children counts as a table, and one without as a column.
    for (wxTreeItemId c = tree.GetFirstChild(item, cookie); c.IsOk();
         c = tree.GetNextChild(item, cookie)) {
        NodeData* node = nodeOf(tree, c);
        // Attribute nodes are left out, so an element never matches a node that stands for an
        // attribute of the same name.
        if (!node || node->xmlProperty)
            continue;
        // The first child of a name wins; emplace keeps it.
        children.emplace(node->name, Child{c, node, tree.ItemHasChildren(c)});
    }
    return children;
}

const XmlRecordFeeder::Child* XmlRecordFeeder::match(const wxTreeItemId& item,
                                                     const wxString& elementName)
{
    const ChildIndex& children = childrenOf(item);
    auto it = children.find(elementName);
    return it == children.end() ? nullptr : &it->second;
}

void XmlRecordFeeder::setColumnValues(wxXmlNode* first, const wxTreeItemId& item, RecordValues& record)
{
    for (wxXmlNode* n = first; n; n = n->GetNext()) {
        if (n->GetType() != wxXML_ELEMENT_NODE)
            continue;
        // Only column matches are used here. An element that matches a table node, or matches
        // nothing, sets no value, and its content is not read.
        const Child* child = match(item, n->GetName());
        if (child && !child->table)
            record.setValue(child->node, xmlElementText(n));
    }
}

int XmlRecordFeeder::feed(wxXmlNode* first, const wxTreeItemId& item, RecordValues* parent,
                          bool valuesPass)
{
    // The values pass reads only the given siblings, does not descend into them and counts no
    // records.
    if (valuesPass) {
        if (parent)
            setColumnValues(first, item, *parent);
        return 0;
    }

    // One level of the walk: the next sibling to look at, the tree item its
    // elements match against, and the record of the enclosing element
    // (owned here for every level but the first).
    struct Level
    {
        wxXmlNode* next;
        wxTreeItemId item;
        RecordValues* parent;
        std::unique_ptr<RecordValues> own;
    };
    std::vector<Level> stack;
    // The first level's parent is borrowed from the caller, so its own record stays null.
    stack.push_back(Level{first, item, parent, nullptr});
    int count = 0;
    wxString message;
    while (!stack.empty()) {
        Level& level = stack.back();
        wxXmlNode* element = level.next;
        // A level whose siblings are used up is dropped, which also frees the record it owned once
        // all its detail elements are done.
        if (!element) {
            stack.pop_back();
            continue;
        }
        // The level is advanced before any continue, so that each sibling is looked at exactly
        // once.
        level.next = element->GetNext();
        if (element->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const Child* table = match(level.item, element->GetName());
        // Elements that match nothing, or match only a column node, are not descended into, so a
        // table element nested under them is never reached.
        if (!table || !table->table)
            continue;

        auto record = std::make_unique<RecordValues>(level.parent);
        // The element's own text, read by the element-text column (a link
        // to the table node).
        record->setElementText(table->node, xmlElementText(element));
        addXmlAttributeValues(element, table->item, *record, tree);
        setColumnValues(element->GetChildren(), table->item, *record);

        bool accepted = false;
        // Without a processor the record counts as refused, yet the elements inside it are still
        // walked.
        if (RecordProcessor* processor = processorFor(processors, table->node))
            accepted = processor->processRecord(*record);
        if (accepted) {
            ++count;
            message = element->GetName() + " <-> " + table->node->getDbName();
        } else {
            message = _("Skipping: ") + element->GetName();
        }
        // The progress moves one step for every table element, whether it was accepted or not; a
        // false step means cancel.
        if (progress && !progress->step(1, message))
            throw StopImportException();

        const wxTreeItemId tableItem = table->item;
        wxXmlNode* children = element->GetChildren();
        // Each record reaches its processor before its children are walked, so a master is
        // processed before its details. Ownership passes to the new level, so the details' parent
        // pointer stays valid until that level is popped.
        RecordValues* master = record.get();
        // level is not used past this point: the push may move it.
        stack.push_back(Level{children, tableItem, master, std::move(record)});
    }
    return count;
}

wxString inputFailureMessage(const wxString& fileName, int records, const wxString& readerMessage)
{
    return wxString::Format(_("The input file %s could not be read past record %d.\n\n%s"), fileName,
                            records, readerMessage);
}

int importFlatRecords(FileLoader& loader, const wxString& fileName, bool hasColumnNamesLine,
                      wxTreeCtrl& tree, ProcessorMap& processors, Progress* progress, int* recordsRead)
{
    // The count is zeroed first, so a run that throws leaves 0 rather than a partial count.
    if (recordsRead)
        *recordsRead = 0;
    if (!loader.isOpened())
        throw StopImportException(wxString::Format(_("Cannot open input file %s."), fileName),
                                  _("Error"));
    // Failures are reported once, as what stops the run.
    loader.setWarningHandler([](const wxString&) {});

    std::vector<wxString> fields;
    int read = 0;
    // The message tells how many records were read before the loader failed; a decode error on the
    // fourth record gives "past record 3".
    auto fail = [&]() {
        throw StopImportException(inputFailureMessage(fileName, read, loader.getErrorMessage()));
    };
    // An empty file ends here with 0, unless the loader reports an error.
    if (hasColumnNamesLine && !loader.getRecord(fields)) {
        if (loader.hasError())
            fail();
        return 0;
    }

    const wxTreeItemId root = tree.GetRootItem();
    // Returns 0 without reading any records when the tree has no root, or when the root's first
    // child is not a mapped table.
    if (!root.IsOk())
        return 0;
    wxTreeItemIdValue cookie;
    const wxTreeItemId tableItem = tree.GetFirstChild(root, cookie);
    NodeData* tableNode = nodeOf(tree, tableItem);
    if (!tableNode || tableNode->getDbName().empty())
        return 0;

    // The mapped children with their field positions, in tree order.
    std::vector<std::pair<size_t, NodeData*>> columns;
    // position counts every child, mapped or not, so a field's index is the child's place in the
    // tree. With children A (mapped), B (unmapped) and C (mapped), fields 0 and 2 are used and
    // field 1 is ignored.
    size_t position = 0;
    for (wxTreeItemId c = tree.GetFirstChild(tableItem, cookie); c.IsOk();
         c = tree.GetNextChild(tableItem, cookie), ++position) {
        NodeData* node = nodeOf(tree, c);
        if (node && !node->getDbName().empty())
            columns.emplace_back(position, node);
    }

    RecordProcessor* processor = processorFor(processors, tableNode);
    const wxString message = wxString::Format(_("Importing file into table: %s"), tableNode->getDbName());
    int count = 0;
    while (loader.getRecord(fields)) {
        ++read;
        RecordValues record;
        // A record shorter than the mapping leaves the later columns unset rather than failing.
        for (const auto& column : columns)
            if (column.first < fields.size())
                record.setValue(column.second, fields[column.first]);
        // With no processor for the table, every record is still read and counted as refused.
        const bool accepted = processor && processor->processRecord(record);
        if (accepted)
            ++count;
        // A refused record moves nothing, but Cancel is still looked at.
        if (progress && !progress->step(accepted ? 1 : 0, message))
            throw StopImportException();
    }
    // getRecord returns false both at the end of the file and on failure, so the two cases are
    // told apart only here.
    if (loader.hasError())
        fail();
    if (recordsRead)
        *recordsRead = read;
    return count;
}

std::unique_ptr<FileLoader> createCsvLoader(const ProjectSettings& settings)
{
    // A file that does not open is reported by the feeder, not logged.
    wxLogNull quiet;
    return std::make_unique<CSV>(settings.getString("input_file"), settings.getString("file_charset"),
                                 settings.getFieldDelimiter(), settings.getTextQualifier(),
                                 settings.getRecordSeparator());
}

std::unique_ptr<FileLoader> createFixedWidthLoader(const ProjectSettings& settings)
{
    // The record length is 0 when records are not of fixed length.
    const int recordLength = settings.getBool("fixed_record_lenght") ? settings.getInt("flat_rec_len") : 0;
    // The offset is parsed before logging is silenced, and a bad offset throws before the loader
    // is built.
    const int64_t firstRecordOffset = offsetSetting(settings, "first_record_offset");
    wxLogNull quiet;
    return std::make_unique<FlatFile>(settings.getString("input_file"), settings.getString("file_charset"),
                                      settings.getMarkers(), firstRecordOffset, recordLength);
}
