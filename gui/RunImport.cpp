// "&Run data import...": one import or comparison from the main window, and
// the checks and pieces it is made of.
#include "gui/MainFrame.h"

#include "core/AdvancedMessageDialog.h"
#include "core/Charset.h"
#include "core/DatabaseSession.h"
#include "core/Errors.h"
#include "core/FileLoader.h"
#include "core/NodeData.h"
#include "core/ProgressMonitor.h"
#include "core/ServerText.h"
#include "core/ShownText.h"
#include "core/TableMetadata.h"
#include "engine/Progress.h"
#include "engine/RecordDialog.h"
#include "engine/RecordFeeders.h"
#include "engine/StopImportException.h"
#include "compare/CompareDialog.h"
#include "gui/ImportOptionsDialog.h"

#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <memory>

#include <map>

namespace {

NodeData* nodeOf(const wxTreeCtrl& tree, const wxTreeItemId& item)
{
    // An invalid item, or item data that is not a NodeData, gives nullptr, which every caller
    // skips.
    return item.IsOk() ? dynamic_cast<NodeData*>(tree.GetItemData(item)) : nullptr;
}

bool isTable(const wxTreeCtrl& tree, const wxTreeItemId& item)
{
    // A node counts as a table exactly when it has direct children, so a table node left without
    // children is treated as a field.
    return tree.GetChildrenCount(item, false) > 0;
}

// Holds a value in a member for as long as it lives, then the empty one.
template <class T>
class ScopedValue
{
public:
    // The destructor sets the member back to T(), which is false for a bool and nullptr for a
    // pointer, so every return and every exception out of the scope resets it.
    ScopedValue(T& member, T value) : member(member) { member = value; }
    ~ScopedValue() { member = T(); }
    // Copying is deleted, since a copy would reset the same member a second time.
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& member;
};

} // namespace

void MainFrame::OnRunImport(wxCommandEvent&)
{
    // The progress dialog's event loop can deliver the command again.
    if (runActive)
        return;
    // runActive stays true through the dialogs, the run and the comparer window below, and is
    // cleared on each return.
    ScopedValue<bool> active(runActive, true);
    // The connection test refuses such a set; this keeps a run from ever
    // writing text under a set it cannot convert exactly.
    const CharsetConverter& charset = getDatabaseSession().getCharsetConverter();
    if (!charset.isExact()) {
        wxMessageBox(unservedCharsetText(charset.getCharset()), _("Connection character set"),
                     wxOK | wxICON_ERROR, this);
        return;
    }
    // False after a duplicate mapping, which has already been reported, or when the user chose
    // Stop in the truncation warning.
    if (!confirmColumnLengths())
        return;
    RunOptions options;
    {
        // The options dialog is destroyed at the end of this block, before any record is read.
        ImportOptionsDialog dialog(this);
        if (dialog.ShowModal() == wxID_CANCEL)
            return;
        options = dialog.getRunOptions();
    }
    RecordDialog::resetAnswers();
    // The project settings and tree are saved to the last project path before the transaction
    // starts.
    settings.save(ProjectSettings::getLastProjectPath(), inputTree);

    // The comparer window holds the result rows the run fills; whatever way
    // the command ends, it goes with them.
    std::unique_ptr<CompareDialog> comparer;
    if (options.compare)
        comparer = std::make_unique<CompareDialog>(this);
    // Without a comparison, results stays nullptr and the processor factory gets no result map.
    CompareResultMap* results = comparer ? comparer->getResults() : nullptr;
    RunTransaction transaction;
    int accepted = 0;
    int expected = 0;
    {
        // The progress dialog lives only in this block, so it is closed before the commit question
        // or the comparer appear, and runProgress points at it only for that time.
        ProgressDialog progress(_("Importing records..."),
                                _("Preparing the database transaction and statements..."), this);
        ScopedValue<Progress*> shown(runProgress, &progress);
        // After a failure runRecords has already shown the message and rolled back; the comparer
        // and its results are dropped on return.
        if (!runRecords(options, progress, results, transaction, accepted, expected))
            return;
    }

    if (!options.compare) {
        // The question is built from the accepted records and the expected count that runRecords
        // left.
        const CommitQuestion question = commitQuestion(accepted, expected);
        if (wxMessageBox(question.message, question.caption, wxYES_NO | wxICON_EXCLAMATION, this) == wxYES)
            commitRun(transaction, false);
        else
            transaction.rollback();
        return;
    }
    // Nothing was written: the commit only ends the transaction.
    if (!commitRun(transaction, true))
        return;
    {
        wxBusyCursor busy;
        comparer->addPages();
    }
    // The comparer is destroyed by its unique_ptr when this function returns.
    comparer->ShowModal();
}

bool MainFrame::runRecords(const RunOptions& options, Progress& progress, CompareResultMap* results,
                           RunTransaction& transaction, int& accepted, int& expected)
{
    try {
        std::unique_ptr<ProcessorFactory> factory = createProcessorFactory(options, results);
        ProcessorMap processors;
        // The transaction is started before the processors are created, because createProcessors
        // prepares each processor's statement.
        transaction.start();
        expected = 0;
        // The progress total counts the records of every table node, mapped or not, while expected
        // counts only tables that got a processor.
        progress.setTotal(createProcessors(processors, *factory, inputTree->GetRootItem(), expected, nullptr));
        if (settings.getBool("formatXML")) {
            // For XML, expected keeps the record counts of the analysed tree.
            accepted = importXmlRecords(xmlDocument.GetRoot(), inputTree->GetRootItem(), nullptr, processors,
                                        &progress, false);
        } else {
            // The file is read again for the run and may have changed since
            // it was analysed: the question counts what this run read.
            int read = 0;
            accepted = settings.getBool("formatCSV") ? importCsvFile(processors, &progress, &read)
                                                     : importFixedWidthFile(processors, &progress, &read);
            // With no processors expected stays 0; otherwise it becomes the number of records this
            // run actually read.
            if (!processors.empty())
                expected = read;
        }
        // Only comparison processors search for rows missing from the input, and only when that
        // option was chosen.
        if (options.compare && options.notInInput)
            for (auto& entry : processors)
                if (auto* compare = dynamic_cast<CompareRecordProcessor*>(entry.second.get()))
                    compare->findMissing(this);
        return true;
    } catch (const StopImportException& e) {
        // An empty message means the stop was already reported, so no box is shown; an empty
        // caption falls back to "Import stopped".
        if (!e.message.empty())
            wxMessageBox(e.message, e.caption.empty() ? _("Import stopped") : e.caption, wxOK | wxICON_ERROR,
                         boxParentAbove(this));
        // Only a StopImportException is turned into a rollback and a false result here.
        transaction.rollback();
        return false;
    }
}

bool MainFrame::commitRun(RunTransaction& transaction, bool comparison)
{
    try {
        // An IBPP exception from the commit is shown with wording chosen by the comparison flag,
        // and gives false.
        transaction.commit();
        return true;
    } catch (const IBPP::Exception& e) {
        wxMessageBox(commitFailedText(exceptionText(e), comparison), _("Database error"), wxOK | wxICON_EXCLAMATION, this);
        return false;
    }
}

bool MainFrame::confirmColumnLengths()
{
    const wxTreeItemId root = inputTree->GetRootItem();
    // An empty tree has no mappings to check.
    if (!root.IsOk())
        return true;
    wxString report;
    try {
        // The root is passed with an invalid database table item, so its direct children are
        // neither checked for length nor recorded as duplicates.
        report = checkColumnMappings(root, wxTreeItemId());
    } catch (const TovError&) {
        // checkColumnMappings throws only after showing its duplicate-mapping box.
        return false;   // the box has been shown
    }
    if (report.empty())
        return true;
    const int answer = showAdvancedMessage(
        this, wxOK | wxICON_EXCLAMATION, _("Possible truncated data"),
        _("The following database columns are shorter than data found in input file:\r\n") + report +
            _("\r\nFirebird will either report an error or automatically truncate input to column size."),
        MessageButtons(_("&Continue"), _("&Stop")));
    // wxOK is the answer of the first button, "&Continue".
    return answer == wxOK;
}

wxString MainFrame::checkColumnMappings(const wxTreeItemId& item, const wxTreeItemId& databaseTableItem)
{
    // Column name to the node mapped to it, among this item's leaves. A
    // table node's mapped name is a table name: it meets no column here.
    std::map<wxString, wxString> seen;
    // Each call keeps its own seen map, so duplicates are found only among the direct children of
    // one table node.
    wxString report;
    const NodeData* itemNode = nodeOf(*inputTree, item);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = inputTree->GetFirstChild(item, cookie); child.IsOk();
         child = inputTree->GetNextChild(item, cookie)) {
        const NodeData* node = nodeOf(*inputTree, child);
        if (!node)
            continue;
        const wxString& name = node->getDbName();
        const bool table = isTable(*inputTree, child);
        // Only leaves take part in the duplicate check; a leaf with an empty name never matches,
        // because empty names are never inserted.
        if (!table) {
            auto earlier = seen.find(name);
            if (earlier != seen.end()) {
                const wxString column = itemNode ? itemNode->getDbName() + "." + name : name;
                wxMessageBox(wxString::Format(_("Table column %s is referenced in nodes %s and %s"), column,
                                              shownText(earlier->second), shownText(node->name)),
                             _("Duplicate mapping"), wxOK | wxICON_EXCLAMATION, this);
                // The throw ends the whole recursion at the first duplicate found.
                throw TovError(_("Double mapping"));
            }
        }
        wxTreeItemId childTable;
        if (!name.empty()) {
            if (table) {
                // A table mapped to a name that is not in the database tree gets an invalid item,
                // so its own leaves skip both checks.
                childTable = findDatabaseTableItem(name, false);
            } else if (databaseTableItem.IsOk()) {
                // Leaves are recorded only under a table that was found in the database tree.
                seen[name] = node->name;
                const wxTreeItemId columnItem = findDatabaseColumnItem(databaseTableItem, name, false);
                const auto* column = columnItem.IsOk()
                    ? dynamic_cast<const TableColumn*>(databaseTree->GetItemData(columnItem))
                    : nullptr;
                // Columns with no positive length are skipped; e.g. a column of length 10 and a
                // field whose longest input is 12 is listed.
                if (column && column->length > 0 &&
                    static_cast<unsigned>(column->length) < node->getMaxLength())
                    report += column->tableName + "." + column->columnName + "\r\n";
            }
        }
        if (table)
            report += checkColumnMappings(child, childTable);
    }
    return report;
}

int MainFrame::createProcessors(ProcessorMap& processors, ProcessorFactory& factory, const wxTreeItemId& item,
                                int& expected, RecordProcessor* current)
{
    // The returned sum includes unmapped and discarded tables, which is why it only serves as the
    // progress total.
    int records = 0;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = inputTree->GetFirstChild(item, cookie); child.IsOk();
         child = inputTree->GetNextChild(item, cookie)) {
        NodeData* node = nodeOf(*inputTree, child);
        if (!node)
            continue;
        if (!isTable(*inputTree, child)) {
            // current is nullptr at the root and under an unmapped table, so those leaves are
            // never added as columns.
            if (current && !node->getDbName().empty())
                current->addColumn(node);
            continue;
        }
        if (node->getDbName().empty()) {
            // Its columns go to no processor, not even an enclosing one.
            records += node->records + createProcessors(processors, factory, child, expected, nullptr);
            continue;
        }
        std::unique_ptr<RecordProcessor> processor = factory.create(node);
        // The recursion runs first so that this table's leaves have added their columns before the
        // column count is checked.
        records += node->records + createProcessors(processors, factory, child, expected, processor.get());
        // Example: a mapped table of 50 records with no mapped leaves adds 50 to the returned
        // total but nothing to expected, and gets no processor.
        if (processor->getColumnCount() == 0) {
            factory.discard(node);
            processor.reset();
            wxMessageBox(wxString::Format(_("Input node: %s\nis mapped to database table: %s\nbut no columns are mapped."),
                                          node->name, node->getDbName()),
                         _("Warning"), wxOK | wxICON_EXCLAMATION, this);
            continue;
        }
        // prepare runs only once every column has been added.
        processor->prepare(node->getDbName());
        processors[node] = std::move(processor);
        expected += node->records;
    }
    return records;
}

int MainFrame::importXmlRecords(wxXmlNode* node, const wxTreeItemId& item, RecordValues* parent,
                                ProcessorMap& processors, Progress* progress, bool valuesPass)
{
    // A new feeder is made for each call; valuesPass is handed through unchanged.
    XmlRecordFeeder feeder(*inputTree, processors, progress);
    return feeder.feed(node, item, parent, valuesPass);
}

int MainFrame::importCsvFile(ProcessorMap& processors, Progress* progress, int* read)
{
    std::unique_ptr<FileLoader> loader = createCsvLoader(settings);
    return importFlatRecords(*loader, processors, progress, read);
}

int MainFrame::importFixedWidthFile(ProcessorMap& processors, Progress* progress, int* read)
{
    std::unique_ptr<FileLoader> loader = createFixedWidthLoader(settings);
    return importFlatRecords(*loader, processors, progress, read);
}

int MainFrame::importFlatRecords(FileLoader& loader, ProcessorMap& processors, Progress* progress, int* read)
{
    // Both flat formats share this path and differ only in the loader built from the settings.
    return ::importFlatRecords(loader, settings.getString("input_file"), settings.hasColumnNamesLine(),
                               *inputTree, processors, progress, read);
}
