#pragma once
// Turning a delimited or fixed-width input file into the input tree: one
// table node named after the file and one column node per field position,
// each fed every value of the file for its type estimate.

#include <wx/string.h>
#include <wx/treebase.h>

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <wx/hashmap.h>

#include "core/ProgressMonitor.h"

class FileLoader;
class NodeData;
class ProjectSettings;
class wxTreeCtrl;
class wxWindow;

// The project's field defaults that every new input node starts with.
struct FieldDefaults
{
    bool emptyAsNull = false;
    bool trim = false;
    wxString dateFormat;
    wxString timeFormat;
    wxString timestampFormat;
    wxString decimalSeparator;

    // Reads "empty_as_null", "trim", "date", "time", "tstmp" and "decsep";
    // a missing one throws the settings store's TovError.
    static FieldDefaults fromSettings(const ProjectSettings& settings);
    NodeData* createNode(const wxString& name) const;
};

// Where an analysis puts its results and how it talks to the user.
struct InputAnalysisTarget
{
    wxTreeCtrl& tree;
    FieldDefaults defaults;
    wxWindow* parent;              // of the message boxes
    ProgressFactory openProgress;  // the progress dialogs
    int& longestNameLength;
};

// Unique column names for one table: a name met again gets " #2", " #3" ...
// whether it came from the heading line or was made up for a longer row.
class ColumnNamer
{
public:
    // The name of the field at position (from 1) of the first record.
    wxString headingName(const wxString& field, int position, bool namesLine);
    // The name of a column added for a row longer than the columns so far.
    wxString addedName(int position);

private:
    wxString makeUnique(const wxString& base);

    std::unordered_set<wxString, wxStringHash, wxStringEqual> used;
    // The suffix to try first per base name, so that many equal headings
    // do not each walk the numbers already taken.
    std::unordered_map<wxString, int, wxStringHash, wxStringEqual> nextSuffix;
};

// Why the analysis found no first record (or no data record after the
// heading line), for its box; empty when the reader's own warning already
// told why, so that one failure gets one box.
wxString missingRecordMessage(bool readerFailed, bool afterHeadingLine, int64_t fileSize);

// Reads every record of the file into the tree (which the caller cleared):
// root "CSV import", the table node, the column nodes and their statistics.
// True when the file was read to its end; false when it did not open, held
// no record or only the heading line (both reported in a box, unless the
// reader's warning already reported why), or the user cancelled.
// longestNameLength is set only on success.
bool analyseRecordInput(FileLoader& reader, const wxString& fileName, bool hasColumnNamesLine,
                        InputAnalysisTarget& target);

// The "Inconsistent lines" warning can be turned off for the rest of the
// process through its check box.
bool isInconsistentLinesWarningSuppressed();
void resetInconsistentLinesWarning();
