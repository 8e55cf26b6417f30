#pragma once
// The model of one input node: the item data of every input-tree item below
// the root. Tables are items with children, columns are leaves.

#include <wx/arrstr.h>
#include <wx/string.h>
#include <wx/treebase.h>

#include "core/DateFormatMatcher.h"

#include <vector>

// Stored as its number in project files.
enum class NodeKind : int
{
    InputField = 0,   // a table or column found in the input file
    VirtualNull = 1,  // virtual column, always NULL
    VirtualNone = 2,  // virtual column left out of INSERT, UPDATE and comparison
    VirtualValue = 3, // virtual column with one fixed value
    Link = 4          // takes its value from masterNode
};

class NodeData : public wxTreeItemData
{
public:
    // A table or column node.
    NodeData(const wxString& name, bool treatEmptyAsNull, bool trim,
             const wxString& dateFormat, const wxString& timeFormat,
             const wxString& timestampFormat, const wxString& decimalSeparator);
    // A link to target (may be null); the caller names it.
    explicit NodeData(NodeData* target);

    const wxString& getDbName() const { return dbName; }
    bool isPrimaryKey() const { return primaryKey; }
    // Kept only for InputField and Link nodes.
    void setPrimaryKey(bool key);
    // The translated "[none]" clears the mapping (and the key flag).
    void setMapping(const wxString& name, bool key);

    // Links answer for the last node of their chain.
    unsigned getMinLength() const;
    unsigned getMaxLength() const;
    wxArrayString getSamples() const;
    bool isString() const;
    // Share of NULLs in percent (0 to 100) against the table node's records.
    double getNullPercentage(const NodeData* tableNode) const;
    // The estimated type: SQL text (sql true) or for display.
    wxString getTypeText(bool sql) const;
    // Counts one value of the input (untrimmed) into the statistics.
    void addSample(const wxString& value);

    // The node a Link finally takes its value from: follows a chain of links;
    // null when a link in the chain has no target or the chain loops. Any
    // other kind answers itself.
    const NodeData* finalTarget() const;

    wxString dbName;
    bool primaryKey;
    unsigned minLength;
    unsigned maxLength;
    wxArrayString samples;
    bool xmlProperty;
    bool repeatsWithText;
    NodeKind type;
    wxString virtualValue;
    NodeData* masterNode; // not owned
    // 0 = integers so far, 1..17 = digits after the separator,
    // 20 = too large for decimal(18,n), -1 = not numeric
    int decimals;
    bool exceeds32bit;
    int records;
    int nulls;
    wxString name;
    bool treatEmptyAsNull;
    bool trim;
    bool includeWhenComparing;
    bool mayBeDate;
    bool mayBeTime;
    bool mayBeTimestamp;
    wxString dateFormat;
    wxString timeFormat;
    wxString timestampFormat;
    wxString decimalSeparator;

    static constexpr size_t maxSamples = 20;
    static constexpr size_t maxSampleLength = 100;

private:
    void estimateNumber(const wxString& value);
    // Matchers of the three formats, remade when a format field changes.
    bool matchesFormat(DateFormatMatcher& matcher, const wxString& value, const wxString& format);
    DateFormatMatcher dateMatcher, timeMatcher, timestampMatcher;
    // Most significant digits before the point of any number seen, so that
    // decimal(18,n) is only chosen when it holds every value.
    int integerDigits = 0;
};
