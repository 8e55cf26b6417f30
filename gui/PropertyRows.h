#pragma once
// What the properties grid shows for an input node and what an edit of one
// of its plain rows does to the node; the grid is only their view.
#include <wx/string.h>

#include <vector>

class NodeData;

enum class PropertyRowKind
{
    ReadOnly,
    Text,
    Choice,       // one of `first` and `second`
    TableChoice,  // "[none]", "[create new...]" and the database's tables
    ColumnChoice  // "[none]", "[create new...]" and the columns of `table`
};

struct PropertyRow
{
    wxString label;
    wxString value;
    PropertyRowKind kind = PropertyRowKind::ReadOnly;
    wxString first, second; // Choice
    wxString table;         // ColumnChoice
};

// The rows of a table node (isTable) or of a field whose table node is
// `parent`; a field without a parent node gets none. Read-only values are
// as shown (shownText: a NUL as its mark).
std::vector<PropertyRow> propertyRows(const NodeData& node, const NodeData* parent, bool isTable);

// "NULLs" of a field: records of its table without a value, never below 0.
struct NullCount
{
    int count = 0;
    double share = 0.0; // percent
};
NullCount fieldNullCount(const NodeData& node, const NodeData* parent);
wxString nullCountText(const NullCount& nulls);

// An edit of a row that is not a mapping row. Applied: the node changed
// (iconChanged when its icon may differ now). Not applied with a refusal:
// the value is refused and the cell goes back. Neither: not such a row.
struct PropertyEdit
{
    bool applied = false;
    bool iconChanged = false;
    wxString refusal;
};
PropertyEdit applyPropertyEdit(NodeData& node, const wxString& label, const wxString& value);

// The choice texts of the mapping rows.
wxString noneChoice();
wxString createNewChoice();
