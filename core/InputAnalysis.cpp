/*
 * Builds the input tree from a record reader. The first record gives the column nodes, named by
 * ColumnNamer from the heading line or as "Column<n>". Every data record then adds one empty
 * sample to the table node and one sample per field to the columns. A row longer than the columns
 * so far adds columns. A shorter row gives the columns past its end no sample, so their records
 * fall behind the table's, and getNullPercentage counts the gap as NULLs. A process-wide flag, set
 * through the warning's check box, silences the inconsistent-lines warning until
 * resetInconsistentLinesWarning clears it.
 */
#include "core/InputAnalysis.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/treectrl.h>

#include <vector>

#include "core/AdvancedMessageDialog.h"
#include "core/FileLoader.h"
#include "core/NodeData.h"
#include "core/ProjectSettings.h"

namespace {
// Lives for the whole process: only the warning's check box sets it, and only
// resetInconsistentLinesWarning clears it.
bool suppressInconsistentLines = false;
}

bool isInconsistentLinesWarningSuppressed()
{
    return suppressInconsistentLines;
}

void resetInconsistentLinesWarning()
{
    suppressInconsistentLines = false;
}

FieldDefaults FieldDefaults::fromSettings(const ProjectSettings& settings)
{
    FieldDefaults d;
    d.emptyAsNull = settings.getBool("empty_as_null");
    d.trim = settings.getBool("trim");
    d.dateFormat = settings.getString("date");
    d.timeFormat = settings.getString("time");
    d.timestampFormat = settings.getString("tstmp");
    d.decimalSeparator = settings.getString("decsep");
    return d;
}

NodeData* FieldDefaults::createNode(const wxString& name) const
{
    return new NodeData(name, emptyAsNull, trim, dateFormat, timeFormat, timestampFormat,
                        decimalSeparator);
}

// Without a names line, or when the heading is blank or only byte-order marks, position 3 gives
// "Column3". Either name can still get a suffix from makeUnique.
wxString ColumnNamer::headingName(const wxString& field, int position, bool namesLine)
{
    wxString base;
    if (namesLine) {
        base = field;
        // The reader drops a byte-order mark at the start of the file; one
        // that slipped through must not become part of the first name.
        if (position == 1)
            while (!base.empty() && base[0] == wxUniChar(0xFEFF))
                base.erase(0, 1);
        base.Trim(true).Trim(false);
    }
    if (base.empty())
        base = wxString::Format(_("Column%d"), position);
    return makeUnique(base);
}

wxString ColumnNamer::addedName(int position)
{
    return makeUnique(wxString::Format(_("Column%d"), position));
}

// With headings "a", "a", "a": the first keeps "a". The second sets nextSuffix["a"] to 2 and takes
// "a #2". The third resumes at 3 and takes "a #3". A suffixed name already used as a real heading
// is skipped by the loop.
wxString ColumnNamer::makeUnique(const wxString& base)
{
    wxString name = base;
    if (used.count(name)) {
        // emplace leaves an existing counter alone, so a later repeat resumes where the last one
        // stopped.
        int& suffix = nextSuffix.emplace(base, 2).first->second;
        // The name is joined, not formatted: a format's %s ends at a NUL.
        do
            name = base + wxString::Format(_(" #%d"), suffix++);
        while (used.count(name));
    }
    used.insert(name);
    return name;
}

// The checks run in order: the reader's own failure silences the box first, then the heading-only
// case, then the empty file.
wxString missingRecordMessage(bool readerFailed, bool afterHeadingLine, int64_t fileSize)
{
    if (readerFailed)
        return wxString();
    if (afterHeadingLine)
        return _("No data found in input file (only column names)");
    if (fileSize == 0)
        return _("The input file is empty.");
    return _("Cannot load first line from input file.");
}

bool analyseRecordInput(FileLoader& reader, const wxString& fileName, bool hasColumnNamesLine,
                        InputAnalysisTarget& target)
{
    if (!reader.isOpened())
        return false;

    // Reads the reader's error and size right after the failed getRecord.
    const auto reportMissingRecord = [&](bool afterHeadingLine) {
        const wxString message = missingRecordMessage(reader.hasError(), afterHeadingLine, reader.getFileSize());
        if (!message.empty())
            wxMessageBox(message, _("Warning"), wxOK | wxICON_EXCLAMATION, target.parent);
    };

    std::vector<wxString> fields;
    if (!reader.getRecord(fields)) {
        reportMissingRecord(false);
        return false;
    }

    wxTreeCtrl& tree = target.tree;
    const wxTreeItemId root = tree.AddRoot(_("CSV import"));
    const wxFileName path(fileName);
    const wxString tableName = path.GetName();
    // Blank formats: this node only ever gets empty samples, which raise records and nulls, so its
    // records is the data row count that getNullPercentage divides by.
    NodeData* table = new NodeData(tableName, false, false, wxString(), wxString(), wxString(), wxString());
    const wxTreeItemId tableItem = tree.AppendItem(root, tableName, -1, -1, table);

    std::vector<NodeData*> columns;
    ColumnNamer namer;
    auto addColumn = [&](const wxString& name) {
        NodeData* node = target.defaults.createNode(name);
        tree.AppendItem(tableItem, name, -1, -1, node);
        columns.push_back(node);
    };
    for (size_t i = 0; i < fields.size(); ++i)
        addColumn(namer.headingName(fields[i], static_cast<int>(i + 1), hasColumnNamesLine));

    // With a names line, the first record only named the columns and the next one is the first
    // data row. Without one, the first record is kept in fields as data row 1.
    if (hasColumnNamesLine && !reader.getRecord(fields)) {
        reportMissingRecord(true);
        return false;
    }

    std::unique_ptr<ProgressMonitor> progress = target.openProgress(
        _("Loading and Analyzing input file"), _("Loading data from ") + path.GetFullName(),
        reader.getFileSize());

    int row = 0;
    do {
        ++row;
        table->addSample(wxEmptyString);
        // columns grows with long rows, so "previous rows" means the widest row so far, or the
        // heading count.
        if (fields.size() != columns.size()) {
            if (!suppressInconsistentLines) {
                bool checked = false;
                showAdvancedMessage(
                    boxParentAbove(target.parent), wxICON_WARNING, _("Inconsistent lines"),
                    wxString::Format(_("Row %d contains %d values, while previous rows had %d values."),
                                     row, static_cast<int>(fields.size()), static_cast<int>(columns.size())),
                    MessageButtons(_("OK")), &checked, _("Do not show this warning again"));
                if (checked)
                    suppressInconsistentLines = true;
            }
            // With 3 columns and a 5-value row, this adds Column4 and Column5. Earlier rows gave
            // them no sample.
            while (fields.size() > columns.size())
                addColumn(namer.addedName(static_cast<int>(columns.size() + 1)));
        }
        for (size_t i = 0; i < fields.size(); ++i)
            columns[i]->addSample(fields[i]);
        // On cancel, this returns false with the tree partly filled and longestNameLength
        // untouched.
        if (progress->isDue() && !progress->update(reader.getPosition()))
            return false;
    } while (reader.getRecord(fields));

    // Counts only column names, in characters; the table name is not included.
    int longest = 0;
    for (const NodeData* column : columns)
        longest = std::max(longest, static_cast<int>(column->name.length()));
    target.longestNameLength = longest;
    return true;
}
