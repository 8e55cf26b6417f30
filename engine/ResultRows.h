#pragma once
// Compare result rows: one container per compared table, holding typed rows
// that the compare processor fills and the comparer window shows and edits.

#include "ibpp/ibpp.h"

#include <wx/string.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CharsetConverter;
class NodeData;
class ResultsetColumnDef;

// A row's status; each is also one bit of the compare processor's mask.
enum class RowStatus : uint8_t
{
    New = 1,        // in the input, not in the table
    Identical = 2,  // equal to the table row with its key
    Different = 4,  // two rows: the input row, then the database row
    NotInInput = 8  // in the table, not in the input
};

inline uint8_t statusBit(RowStatus status)
{
    return static_cast<uint8_t>(status);
}

// What the grid needs to know to draw one cell.
struct CellFlags
{
    bool isNull = false;
    bool isNumeric = false;
    bool isNew = false;
    bool isNotInInput = false;
    bool isIdentical = false;
    bool isDifferent = false;
    bool isInputRow = false;
    bool differs = false;
    bool isIgnored = false;
};

// One result row. Fixed-size values live in one byte vector at offsets the
// column definitions give; texts and blob handles in side vectors.
class DataGridRowBuffer
{
public:
    // differ: bit 0 marks the input row of a Different pair, bit c+1 a
    // differing column c; ignored: bit c+1 a column not compared. Both are
    // copied (null gives none). Every column starts NULL.
    DataGridRowBuffer(unsigned columnCount, RowStatus status,
                      const std::vector<bool>* differ = nullptr,
                      const std::vector<bool>* ignored = nullptr);
    virtual ~DataGridRowBuffer();
    DataGridRowBuffer(const DataGridRowBuffer&) = delete;
    DataGridRowBuffer& operator=(const DataGridRowBuffer&) = delete;

    RowStatus getStatus() const { return status; }
    bool isNew() const { return status == RowStatus::New; }
    bool isIdentical() const { return status == RowStatus::Identical; }
    bool isDifferent() const { return status == RowStatus::Different; }
    bool isNotInInput() const { return status == RowStatus::NotInInput; }
    int getRowNumber() const { return rowNumber; }
    void setRowNumber(int number) { rowNumber = number; }
    unsigned getColumnCount() const { return columnCount; }

    bool isNull(unsigned column) const;
    void setNull(unsigned column, bool isNull);

    bool isInputRow() const { return differCount > 0 && bit(differBase(), 0); }
    // The column's differ bit, giving its ignored bit; false (ignored left
    // alone) when the row has no flags that far.
    bool getColumnFlags(unsigned column, bool& ignored) const;
    // Sets a column's flags in a Different row; when no compared column
    // differs any more, the row becomes Identical. Other rows are left alone.
    void setColumnFlags(unsigned column, bool differs, bool ignored);

    // False, value untouched, when the row holds nothing that far.
    bool getInt(unsigned offset, int32_t& value) const;
    bool getFloat(unsigned offset, float& value) const;
    bool getInt64(unsigned offset, int64_t& value) const;
    bool getDouble(unsigned offset, double& value) const;
    void setInt(unsigned offset, int32_t value);
    void setFloat(unsigned offset, float value);
    void setInt64(unsigned offset, int64_t value);
    void setDouble(unsigned offset, double value);

    // Empty beyond the stored strings.
    const wxString& getString(unsigned index) const;
    void setString(unsigned index, const wxString& text);
    // The raw bytes behind a string slot (binary columns show hex text but
    // bind their bytes); null when the slot holds none.
    const std::string* getBytes(unsigned index) const;
    void setBytes(unsigned index, const std::string& bytes);
    // Null beyond the stored handles.
    IBPP::Blob* getBlob(unsigned index);
    void setBlob(unsigned index, const IBPP::Blob& blob);

private:
    bool read(unsigned offset, void* to, size_t width) const;
    void write(unsigned offset, const void* from, size_t width);

    // The three flag sets share one allocation: null bits, then differ
    // bits, then ignored bits, each set starting on a word of its own.
    static size_t words(size_t count) { return (count + 63) / 64; }
    size_t differBase() const { return words(columnCount) * 64; }
    size_t ignoredBase() const { return differBase() + words(differCount) * 64; }
    bool bit(size_t at) const { return (flagBits[at / 64] >> (at % 64)) & 1; }
    bool bit(size_t base, size_t index) const { return bit(base + index); }
    void setBit(size_t at, bool value);

    RowStatus status;
    int rowNumber = 0;
    unsigned columnCount;
    unsigned differCount = 0;
    unsigned ignoredCount = 0;
    std::vector<uint64_t> flagBits;
    std::vector<uint8_t> data;
    std::vector<wxString> strings;
    std::vector<std::optional<std::string>> bytes;
    std::vector<IBPP::Blob> blobs;
};

// The result of comparing one table. Rows and columns count from 0.
class DataGridRows
{
public:
    DataGridRows();
    ~DataGridRows();
    DataGridRows(const DataGridRows&) = delete;
    DataGridRows& operator=(const DataGridRows&) = delete;

    // One column definition per result column of the prepared statement;
    // columnNodes are the compare processor's nodes in column order.
    bool setupColumns(IBPP::Statement& statement, const std::vector<NodeData*>& columnNodes);
    // Numbers the row (both rows of a Different pair share a number) and
    // counts it under its status.
    void appendRow(std::unique_ptr<DataGridRowBuffer> row);
    // Appends the statement's current row, read through the connection's
    // converter. Nothing is appended when reading fails.
    void appendStatementRow(IBPP::Statement& statement, const CharsetConverter& converter,
                            RowStatus status, const std::vector<bool>* differ = nullptr,
                            const std::vector<bool>* ignored = nullptr);
    // False, and nothing changed, when the rows do not all exist.
    bool deleteRows(int first, int count);
    // Drops rows and column definitions; keeps the column nodes.
    void clear();

    // At most 100 while limitRows is set (the grid measures its columns).
    int getRowCount() const;
    void setLimitRows(bool limit) { limitRows = limit; }
    int getColumnCount() const { return static_cast<int>(columns.size()); }
    ResultsetColumnDef* getColumnDef(int column) const;
    wxString getColumnName(int column) const;
    bool isNumericColumn(int column) const;

    // RowStatus(0) when the row does not exist.
    RowStatus getRowStatus(int row) const;
    bool isNull(int row, int column) const;
    int getStatusCount(RowStatus status) const;
    // The display text; never throws (an unreadable cell shows why).
    wxString getCellText(int row, int column) const;
    // Empty for the database row of a Different pair.
    wxString getRowLabel(int row) const;
    bool getCellFlags(int row, int column, CellFlags& flags) const;
    void setCellFlags(int row, int column, bool differs, bool ignored);
    // Binds the cell's value, or NULL, to a statement parameter.
    void bindCell(int row, int column, IBPP::Statement& statement, int parameter);

    const std::vector<NodeData*>& getColumnNodes() const { return columnNodes; }

private:
    DataGridRowBuffer* rowAt(int row) const;

    std::vector<std::unique_ptr<ResultsetColumnDef>> columns;
    std::vector<std::unique_ptr<DataGridRowBuffer>> rows;
    int dataSize = 0;
    int rowNumber = 0;
    bool limitRows = false;
    int newCount = 0;
    int identicalCount = 0;
    int differentCount = 0;
    int notInInputCount = 0;
    std::vector<NodeData*> columnNodes;
};

// The comparer window's results: one container per table node.
using CompareResultMap = std::map<NodeData*, std::unique_ptr<DataGridRows>>;
