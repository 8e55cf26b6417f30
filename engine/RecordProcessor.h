#pragma once
// Record processors: one per mapped table of a run, made by a factory from
// a prototype that carries the run's options. Import processors write the
// records into the table, compare processors file them as result rows.

#include "engine/ResultRows.h"
#include "ibpp/ibpp.h"

#include <wx/string.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class NodeData;
class RecordValues;
class wxWindow;

class RecordProcessor
{
public:
    virtual ~RecordProcessor();
    // Builds and prepares the statements for that database table; at most
    // once, after the columns are added.
    virtual void prepare(const wxString& tableName) = 0;
    // True when the record counts as done (imported, or compared and filed).
    virtual bool processRecord(RecordValues& values) = 0;
    // Appends a mapped column node; a node already there is not added again.
    virtual void addColumn(NodeData* node);

    int getColumnCount() const { return static_cast<int>(columns.size()); }
    const std::vector<NodeData*>& getColumns() const { return columns; }

    // Converts text to the type of the parameter and binds it (or NULL);
    // false when it does not convert, typeName then names the type.
    bool bindValue(IBPP::Statement& statement, wxString text, const NodeData* node, int parameter,
                   wxString& typeName);

protected:
    RecordProcessor() = default;
    RecordProcessor(const RecordProcessor&) = default;
    RecordProcessor& operator=(const RecordProcessor&) = delete;

    // Not owned: the nodes belong to the input tree.
    std::vector<NodeData*> columns;
};

class ImportRecordProcessor : public RecordProcessor
{
public:
    ImportRecordProcessor(bool insertNew, bool updateExisting, bool reportErrors);
    // Copies the columns and options and shares the statements; copies are
    // only made of prototypes, which hold none.
    ImportRecordProcessor(const ImportRecordProcessor& other);
    ~ImportRecordProcessor() override;

    void prepare(const wxString& tableName) override;
    bool processRecord(RecordValues& values) override;
    // Columns left out of INSERT and UPDATE are not added, so a table with
    // only such columns counts as one without mapped columns.
    void addColumn(NodeData* node) override;

    // Binds every value of the record; false when it is to be skipped.
    // columnNumber tells which column was being bound, 0 when done.
    bool bindRecord(RecordValues& values, int& columnNumber);
    // Executes the bound statements.
    bool executeRecord(RecordValues& values);

    bool insertsNew() const { return insertNew; }
    bool updatesExisting() const { return updateExisting; }
    bool reportsErrors() const { return reportErrors; }

private:
    IBPP::Statement insertStatement;
    IBPP::Statement updateStatement;
    bool insertNew;
    bool updateExisting;
    bool reportErrors;
};

// The key texts of the input records a comparison has seen, one tree level
// per key column, so rows missing from the input can be found.
class MapIndex
{
public:
    MapIndex() = default;
    MapIndex(const MapIndex& other);
    MapIndex& operator=(const MapIndex& other);
    virtual ~MapIndex();

    // Enters one key: the first text at this level, the rest below it.
    void addPath(std::vector<wxString>::const_iterator first,
                 std::vector<wxString>::const_iterator last);
    void addPath(const std::vector<wxString>& texts) { addPath(texts.begin(), texts.end()); }

    std::map<wxString, std::unique_ptr<MapIndex>> children;
};

class CompareRecordProcessor : public RecordProcessor
{
public:
    // Which statuses are kept as result rows.
    CompareRecordProcessor(bool identical, bool different, bool newRecords, bool notInInput);
    CompareRecordProcessor(const CompareRecordProcessor& other);
    ~CompareRecordProcessor() override;

    void prepare(const wxString& tableName) override;
    bool processRecord(RecordValues& values) override;

    // Where this table's result rows go (not owned).
    void setResults(DataGridRows* rows) { results = rows; }
    DataGridRows* getResults() const { return results; }
    bool isShown(RowStatus status) const { return (statusMask & statusBit(status)) != 0; }
    uint8_t getStatusMask() const { return statusMask; }
    const wxString& getTableName() const { return tableName; }
    const MapIndex& getKeyIndex() const { return keyIndex; }

    bool bindKeyValues(RecordValues& values);
    // False when the text does not convert; equal tells the outcome.
    bool compareValue(const NodeData* node, wxString text, int column, bool& equal,
                      wxString& typeName);
    void addResultRow(RowStatus status, RecordValues& values, const std::vector<bool>* differ,
                      const std::vector<bool>* ignored);
    void rememberKey(RecordValues& values);
    // Adds the table rows whose keys no input record had.
    void findMissing(wxWindow* parent);

private:
    DataGridRows* results = nullptr;
    uint8_t statusMask;
    IBPP::Statement selectByKey;
    wxString tableName;
    IBPP::Statement selectAll;
    MapIndex keyIndex;
};

// Makes one processor per mapped table node of a run.
class ProcessorFactory
{
public:
    virtual ~ProcessorFactory();
    virtual std::unique_ptr<RecordProcessor> create(NodeData* tableNode) = 0;
    // The processor made for tableNode got no columns and is dropped.
    virtual void discard(NodeData* tableNode);
};

class ImportProcessorFactory : public ProcessorFactory
{
public:
    explicit ImportProcessorFactory(const ImportRecordProcessor& prototype);
    std::unique_ptr<RecordProcessor> create(NodeData* tableNode) override;

private:
    ImportRecordProcessor prototype;
};

// Gives every table's processor its result container in the comparer
// window's map, creating it when the table has none yet.
class CompareProcessorFactory : public ProcessorFactory
{
public:
    CompareProcessorFactory(const CompareRecordProcessor& prototype, CompareResultMap& results);
    std::unique_ptr<RecordProcessor> create(NodeData* tableNode) override;
    // Drops the table's container, so the comparer shows no page for it.
    void discard(NodeData* tableNode) override;

private:
    CompareRecordProcessor prototype;
    CompareResultMap& results;
};

// The prepared processors of one run, by table node.
using ProcessorMap = std::map<NodeData*, std::unique_ptr<RecordProcessor>>;
