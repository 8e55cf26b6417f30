#pragma once
// The field texts of one input record, keyed by input node, chained to the
// record of the enclosing XML element so details can read master values.

#include <wx/string.h>

#include <utility>
#include <vector>

class NodeData;

class RecordValues
{
public:
    using Entry = std::pair<NodeData*, wxString>;
    using const_iterator = std::vector<Entry>::const_iterator;

    // parent (not owned, may be null) must outlive this record.
    explicit RecordValues(RecordValues* parent = nullptr);
    RecordValues(const RecordValues&) = delete;
    RecordValues& operator=(const RecordValues&) = delete;

    // The text of a column node for this record; false when it has none
    // (the column is then NULL). Virtual values answer for themselves,
    // links for their master node, looked up here and up the chain.
    bool getValue(const NodeData* node, wxString& out) const;
    // The same answer without a copy: the text (valid while this record,
    // its parents and the node are unchanged), or null for none.
    const wxString* findValue(const NodeData* node) const;

    // Stores the text as read. Throws StopImportException when another node
    // of this record is mapped to the same column; a second text for an
    // unmapped node is dropped (the first stays).
    void setValue(NodeData* node, const wxString& text);

    // Stores an element's own text under its table node. The table's mapped
    // name is a table name, so this entry takes no part in the same-column
    // test.
    void setElementText(NodeData* tableNode, const wxString& text);

    RecordValues* getParent() const { return parent; }
    // This record's own entries, in the order they were set.
    const_iterator begin() const { return values.begin(); }
    const_iterator end() const { return values.end(); }
    size_t size() const { return values.size(); }

private:
    // Finds node in this record or up the chain, without looking at its kind.
    const wxString* lookUp(const NodeData* node) const;
    // Index of node among this record's entries, or npos.
    size_t find(const NodeData* node) const;
    // Whether a mapped entry of this record is for the column name.
    bool hasMappedName(const wxString& name) const;
    bool isElementEntry(size_t at) const;
    void append(NodeData* node, const wxString& text);

    static constexpr size_t npos = size_t(-1);
    // Records of up to this many mapped columns test names by a plain
    // scan; wider ones keep their names sorted.
    static constexpr size_t scanLimit = 24;

    RecordValues* parent;
    // A handful of entries: searched in place, no node per entry.
    std::vector<Entry> values;
    // Where the last search ended: fields are mostly read in the order
    // they were set, so the next one is usually just after it.
    mutable size_t hint = 0;
    // Entries stored by setElementText (they take no part in the
    // same-column test); almost always none.
    std::vector<size_t> elementEntries;
    // The mapped names in order, pointing into the nodes (which outlive the
    // record); kept only once a record has more than scanLimit of them.
    std::vector<const wxString*> sortedNames;
    size_t mappedCount = 0;
};

// The text to convert as a number: the node's decimal separator, when it is
// not ".", is replaced by "." (its first occurrence only). Only numeric
// conversions use this; the stored text stays as read.
wxString numberText(const wxString& text, const NodeData* node);
