#pragma once
// Record processors: one per mapped table of a run, made by a factory from
// a prototype that carries the run's options. Import processors write the
// records into the table, compare processors file them as result rows.

#include "core/Charset.h"
#include "engine/ResultRows.h"
#include "ibpp/ibpp.h"

#include <wx/string.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class NodeData;
class RecordValues;
class wxProgressDialog;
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
    bool bindValue(IBPP::Statement& statement, const wxString& text, const NodeData* node, int parameter,
                   wxString& typeName);
    // The same with the parameter's type and scale already known (read
    // once after prepare rather than asked for every value), and for text
    // the codec of the parameter (textCodec; made anew when null).
    bool bindValue(IBPP::Statement& statement, const wxString& text, const NodeData* node, int parameter,
                   IBPP::SDT type, int scale, wxString& typeName, const ColumnTextCodec* codec = nullptr);

    // After a bindValue that failed: the message of the record prompt.
    // Names the character and the set for a text that cannot be written.
    wxString failureMessage(const NodeData* node, const wxString& typeName) const;
    // How text goes to the column of node through a parameter (or result
    // column, when `column` is set) of the statement.
    ColumnTextCodec textCodec(IBPP::Statement& statement, int number, const NodeData* node,
                              bool column = false) const;
    // Reads the character sets of the table's text columns (on prepare).
    void loadColumnCharsets(const wxString& tableName);

protected:
    RecordProcessor() = default;
    RecordProcessor(const RecordProcessor&) = default;
    RecordProcessor& operator=(const RecordProcessor&) = delete;

    // Not owned: the nodes belong to the input tree.
    std::vector<NodeData*> columns;
    // The character set id of each column node's text column.
    std::map<const NodeData*, int> columnCharsets;
    // Set by a bindValue that refused a text: which character, which set.
    bool textRefused = false;
    TextRefusal refusal;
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
    // A parameter's type and scale, as the statement described it, and
    // how its text goes.
    struct ParameterKind
    {
        IBPP::SDT type;
        int scale;
        ColumnTextCodec codec;
    };
    // nodes: the column node of each parameter, in order.
    std::vector<ParameterKind> describeParameters(IBPP::Statement& statement,
                                                  const std::vector<const NodeData*>& nodes) const;
    bool bindParameter(IBPP::Statement& statement, const std::vector<ParameterKind>& kinds,
                       const wxString& text, const NodeData* node, int parameter, wxString& typeName);

    IBPP::Statement insertStatement;
    IBPP::Statement updateStatement;
    // Filled by prepare, indexed by parameter number - 1.
    std::vector<ParameterKind> insertKinds;
    std::vector<ParameterKind> updateKinds;
    bool insertNew;
    bool updateExisting;
    bool reportErrors;
};

// The keys of the input records a comparison has seen, so that rows
// missing from the input can be found. Kept compact: every key is one
// encoded byte string in a shared arena, found through an open-addressing
// table of 8-byte slots (about 20 to 30 bytes per key in all).
class MapIndex
{
public:
    MapIndex() = default;
    virtual ~MapIndex();

    // Key encoding: the parts of one key, in key column order, appended
    // one after the other. A NULL part differs from every text, "" included.
    static void appendPart(std::string& key, const char* bytes, size_t length);
    static void appendPart(std::string& key, const std::string& bytes)
    {
        appendPart(key, bytes.data(), bytes.size());
    }
    static void appendNullPart(std::string& key);

    // Enters an encoded key; one already there is not stored again.
    void add(const std::string& key);
    bool contains(const std::string& key) const;
    // Convenience for whole keys of texts (UTF-8 parts).
    void addPath(const std::vector<wxString>& texts);
    bool hasPath(const std::vector<wxString>& texts) const;

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    // Heap bytes held (arena and slot table, by capacity).
    size_t memoryBytes() const;
    void clear();

private:
    static std::string encodePath(const std::vector<wxString>& texts);
    // The slot of key, or of the empty slot where it would go.
    size_t find(const char* key, size_t length, uint64_t hash) const;
    void grow();

    // Each key: its length as a varint, then its bytes.
    std::string arena;
    // 0: empty; else (arena offset + 1) << 24 | 24 bits of the key's hash.
    std::vector<uint64_t> slots;
    size_t count = 0;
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

    // Binds the record's key values to the key select; false (after the
    // prompt) when one does not convert.
    bool bindKeyValues(RecordValues& values);
    // Compares an input text with result column `column` (from 1) of the
    // fetched row. False when the text does not convert (typeName names
    // the type); otherwise equal tells the outcome.
    bool compareValue(const NodeData* node, wxString text, int column, bool& equal,
                      wxString& typeName);
    // Files the record (and for Different the fetched row after it) when
    // its status is shown; remembers its key when missing rows are asked.
    void addResultRow(RowStatus status, RecordValues& values, const std::vector<bool>* differ,
                      const std::vector<bool>* ignored);
    // Enters the record's key into the index: the key of the row the key
    // select fetched for it, else the record's own key texts.
    void rememberKey(RecordValues& values);

    // Reports the scan for missing rows; false from pulse stops it.
    class ScanProgress
    {
    public:
        virtual ~ScanProgress();
        virtual bool pulse(const wxString& message) = 0;
    };
    // Adds the table rows whose keys no input record had, under a progress
    // dialog over parent (or over the run's dialog while that is shown).
    // Cancel throws StopImportException("Loading cancelled").
    void findMissing(wxWindow* parent);
    void findMissing(ScanProgress& progress);

    // The SELECT texts (identifiers quoted, in column order).
    static wxString selectAllSql(const wxString& tableName, const std::vector<NodeData*>& columns);
    static wxString selectByKeySql(const wxString& tableName, const std::vector<NodeData*>& columns);

    // The type of one result column, as comparisons need it.
    struct ColumnType
    {
        IBPP::SDT type = IBPP::sdUnknown;
        int scale = 0;
        bool octets = false;
        // How the column's text comes from the table and goes to it.
        ColumnTextCodec codec;
        bool textual() const { return type == IBPP::sdString || type == IBPP::sdBlob; }
        // CHAR(n): values come back padded to the declared length.
        bool fixedLength = false;
    };

private:
    // Whether an active unique index of the table covers only key columns.
    bool findUniqueKeyIndex();
    // The index key of the statement's current row.
    void databaseKey(IBPP::Statement& statement, std::string& key);
    // The index key of the record's own (normalised) key texts.
    void inputKey(RecordValues& values, std::string& key);

    DataGridRows* results = nullptr;
    uint8_t statusMask;
    IBPP::Statement selectByKey;
    wxString tableName;
    IBPP::Statement selectAll;
    MapIndex keyIndex;
    // Filled by prepare: types of the result columns, key column numbers.
    std::vector<ColumnType> columnTypes;
    std::vector<int> keyColumns;
    // How each key parameter's text goes, by parameter number - 1.
    std::vector<ColumnTextCodec> keyCodecs;
    // selectByKey stands on the row found for the record being handled.
    bool rowFetched = false;
    // A unique index of the table lies within the key columns, so no key
    // can match two rows and the extra fetch that looks for one is saved.
    bool keyIsUnique = false;
    std::string keyScratch;
    // Per-record flags, kept to save their allocation on every record.
    std::vector<bool> differScratch;
    std::vector<bool> ignoredScratch;
    std::vector<bool> databaseFlagsScratch;
};

// The scan's window: the toolkit's progress dialog in its pulsing form (the
// row count is unknown), redrawn at most every few tens of milliseconds of
// the run's steady clock. While the run's own dialog disables parent, it
// goes over that dialog.
class MissingRowsDialog : public CompareRecordProcessor::ScanProgress
{
public:
    // Milliseconds from a fixed origin, as the run's progress takes them;
    // tests pass their own.
    using Clock = int64_t (*)();

    explicit MissingRowsDialog(wxWindow* parent, Clock clock = nullptr);
    ~MissingRowsDialog() override;
    bool pulse(const wxString& message) override;
    wxProgressDialog& getDialog() { return *dialog; }

private:
    std::unique_ptr<wxProgressDialog> dialog;
    Clock clock;
    int64_t lastRedrawMs = -1;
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
