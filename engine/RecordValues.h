#pragma once
// The field texts of one input record, keyed by input node, chained to the
// record of the enclosing XML element so details can read master values.

#include <wx/string.h>

#include <map>
#include <set>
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
    bool lookUp(const NodeData* node, wxString& out) const;
    bool insert(NodeData* node, const wxString& text);

    struct NameLess
    {
        bool operator()(const wxString* a, const wxString* b) const { return *a < *b; }
    };

    RecordValues* parent;
    std::vector<Entry> values;
    // Node to its index in values.
    std::map<const NodeData*, size_t> index;
    // The mapped column names set so far (pointing into the nodes, which
    // outlive the record).
    std::set<const wxString*, NameLess> mappedNames;
};

// The text to convert as a number: the node's decimal separator, when it is
// not ".", is replaced by "." (its first occurrence only). Only numeric
// conversions use this; the stored text stays as read.
wxString numberText(const wxString& text, const NodeData* node);
