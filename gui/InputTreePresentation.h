#pragma once
// How an input-tree item looks and what the mapping commands decide from
// names alone; the main window applies these to its trees.
#include <wx/string.h>

#include <vector>

class NodeData;

// Names compared exactly or, without caseSensitive, after folding case.
bool namesMatch(const wxString& a, const wxString& b, bool caseSensitive);
// Index of the first of `names` that matches `name`; -1 for none.
int findMatchingName(const std::vector<wxString>& names, const wxString& name,
                     bool caseSensitive);

// Icon of an input item (TreeIcon): no node 0, table 1, link 5, key 3,
// other virtual kinds 4, plain field 2.
int inputItemIcon(const NodeData* node, bool hasChildren);

// Three aligned columns: the node's name padded to longestNameLength + 2,
// a type column padded to 16, then records, nulls or the virtual details.
// parentNode is the enclosing table's node (the base of the null share).
// As shown: a NUL as its mark (shownText).
wxString inputItemText(const NodeData& node, const NodeData* parentNode, bool hasChildren,
                       int longestNameLength);

// "Virtual1", "Virtual2" ...: the first one none of `takenNames` carries
// (exact comparison).
wxString nextVirtualColumnName(const std::vector<wxString>& takenNames);

// Lines of the report of mappings to tables and columns that the database
// no longer has.
wxString missingTableLine(const wxString& mappedName);
wxString missingColumnLine(const wxString& databaseTableText, const wxString& mappedName);
