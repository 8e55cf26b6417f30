/*
 * Holds compare result rows and their typed columns for the grid. setupColumns must run first: it
 * turns a prepared statement's column descriptions into ResultsetColumnDef objects, giving
 * fixed-size values consecutive byte offsets in each row buffer and strings and blobs their own
 * slot indexes. appendStatementRow then builds a DataGridRowBuffer per fetched row, and the cell
 * accessors read text, flags and bindings back through those column definitions. Each row buffer
 * keeps one bit array: a NULL flag per column, then the differ flags, then the ignored flags.
 * DataGridRows keeps running counts per row status and a row number that the two rows of a
 * Different pair share.
 */
#include "engine/ResultRows.h"

#include "core/Charset.h"
#include "core/DatabaseSession.h"
#include "core/ServerText.h"
#include "engine/ResultColumns.h"

#include <wx/intl.h>

#include <cstring>
#include <map>
#include <stdexcept>

namespace {
// Rows the grid measures while it sizes its columns.
constexpr int measuredRows = 100;
}

// ---- DataGridRowBuffer ----

DataGridRowBuffer::DataGridRowBuffer(unsigned columnCount, RowStatus status,
                                     const std::vector<bool>* differ,
                                     const std::vector<bool>* ignored)
    : status(status), columnCount(columnCount)
{
    // A null differ or ignored vector leaves its count at 0, so no bits are reserved for it and
    // the loops below never dereference it.
    if (differ)
        differCount = unsigned(differ->size());
    if (ignored)
        ignoredCount = unsigned(ignored->size());
    // The bit array holds three regions in a row (NULL flags, differ flags, ignored flags), each
    // sized by words() of its own count.
    flagBits.assign(words(columnCount) + words(differCount) + words(ignoredCount), 0);
    // Every column starts NULL.
    for (size_t c = 0; c < columnCount; ++c)
        setBit(c, true);
    const size_t differAt = differBase();
    for (size_t b = 0; b < differCount; ++b)
        if ((*differ)[b])
            setBit(differAt + b, true);
    const size_t ignoredAt = ignoredBase();
    for (size_t b = 0; b < ignoredCount; ++b)
        if ((*ignored)[b])
            setBit(ignoredAt + b, true);
}

DataGridRowBuffer::~DataGridRowBuffer() = default;

// Bit at lives in word at / 64 at position at % 64; bit 70, for example, is bit 6 of word 1.
void DataGridRowBuffer::setBit(size_t at, bool value)
{
    const uint64_t mask = uint64_t(1) << (at % 64);
    if (value)
        flagBits[at / 64] |= mask;
    else
        flagBits[at / 64] &= ~mask;
}

bool DataGridRowBuffer::isNull(unsigned column) const
{
    // A column past the row's column count reads as not NULL.
    return column < columnCount && bit(column);
}

void DataGridRowBuffer::setNull(unsigned column, bool null)
{
    if (column < columnCount)
        setBit(column, null);
}

bool DataGridRowBuffer::getColumnFlags(unsigned column, bool& ignored) const
{
    // Entry 0 of the differ and ignored vectors belongs to no column; column c uses entry c + 1.
    const size_t b = size_t(column) + 1;
    // When the row has no differ entry for the column, false comes back and ignored is left as the
    // caller set it.
    if (b >= differCount)
        return false;
    // An entry past the ignored vector counts as not ignored.
    ignored = b < ignoredCount && bit(ignoredBase(), b);
    return bit(differBase(), b);
}

void DataGridRowBuffer::setColumnFlags(unsigned column, bool differs, bool ignored)
{
    // Only the rows of a Different pair carry flags to clear; any other row
    // would otherwise turn Identical.
    if (status != RowStatus::Different || column >= getColumnCount())
        return;
    const size_t b = size_t(column) + 1;
    const size_t differAt = differBase();
    const size_t ignoredAt = ignoredBase();
    if (b < differCount)
        setBit(differAt + b, differs);
    if (b < ignoredCount)
        setBit(ignoredAt + b, ignored);
    // The row still has a differing column that is not ignored, so it stays Different without
    // scanning the rest.
    if (differs && !ignored)
        return;
    // Scans every differ entry from 1 (the column entries); one that differs and is not ignored
    // keeps the row Different.
    for (size_t i = 1; i < differCount; ++i) {
        const bool bitIgnored = i < ignoredCount && bit(ignoredAt + i);
        if (bit(differAt + i) && !bitIgnored)
            return;
    }
    status = RowStatus::Identical;
}

bool DataGridRowBuffer::read(unsigned offset, void* to, size_t width) const
{
    // A value that was never written lies past the end of data, so the getters return false and
    // leave the output untouched.
    if (size_t(offset) + width > data.size())
        return false;
    std::memcpy(to, data.data() + offset, width);
    return true;
}

void DataGridRowBuffer::write(unsigned offset, const void* from, size_t width)
{
    // Grows the fixed-size storage zero-filled as needed; writing 4 bytes at offset 8 into empty
    // data resizes it to 12.
    if (size_t(offset) + width > data.size())
        data.resize(size_t(offset) + width, 0);
    std::memcpy(data.data() + offset, from, width);
}

bool DataGridRowBuffer::getInt(unsigned offset, int32_t& value) const
{
    return read(offset, &value, sizeof value);
}

bool DataGridRowBuffer::getFloat(unsigned offset, float& value) const
{
    return read(offset, &value, sizeof value);
}

bool DataGridRowBuffer::getInt64(unsigned offset, int64_t& value) const
{
    return read(offset, &value, sizeof value);
}

bool DataGridRowBuffer::getDouble(unsigned offset, double& value) const
{
    return read(offset, &value, sizeof value);
}

void DataGridRowBuffer::setInt(unsigned offset, int32_t value)
{
    write(offset, &value, sizeof value);
}

void DataGridRowBuffer::setFloat(unsigned offset, float value)
{
    write(offset, &value, sizeof value);
}

void DataGridRowBuffer::setInt64(unsigned offset, int64_t value)
{
    write(offset, &value, sizeof value);
}

void DataGridRowBuffer::setDouble(unsigned offset, double value)
{
    write(offset, &value, sizeof value);
}

const wxString& DataGridRowBuffer::getString(unsigned index) const
{
    // A static empty string so the reference returned for an unset slot stays valid.
    static const wxString none;
    return index < strings.size() ? strings[index] : none;
}

void DataGridRowBuffer::setString(unsigned index, const wxString& text)
{
    if (index >= strings.size())
        strings.resize(size_t(index) + 1);
    strings[index] = text;
}

const std::string* DataGridRowBuffer::getBytes(unsigned index) const
{
    // Null when the index lies past the slots or the slot holds no value.
    return index < bytes.size() && bytes[index] ? &*bytes[index] : nullptr;
}

void DataGridRowBuffer::setBytes(unsigned index, const std::string& value)
{
    if (index >= bytes.size())
        bytes.resize(size_t(index) + 1);
    bytes[index] = value;
}

IBPP::Blob* DataGridRowBuffer::getBlob(unsigned index)
{
    return index < blobs.size() ? &blobs[index] : nullptr;
}

void DataGridRowBuffer::setBlob(unsigned index, const IBPP::Blob& blob)
{
    if (index >= blobs.size())
        blobs.resize(size_t(index) + 1);
    blobs[index] = blob;
}

// ---- DataGridRows ----

DataGridRows::DataGridRows() = default;

DataGridRows::~DataGridRows()
{
    // clear also drops the column definitions, so the rows never outlive the columns that read
    // them.
    clear();
}

namespace {

// Bytes per character of a character set, from the database's own table;
// 0 when it cannot be told (the value is then shown as the server sent it).
int lookUpBytesPerCharacter(IBPP::Statement& statement, int charset)
{
    try {
        // Runs on the same database and transaction as the statement whose column is being
        // described.
        IBPP::Statement st = IBPP::StatementFactory(statement->DatabasePtr(), statement->TransactionPtr());
        st->Prepare("select RDB$BYTES_PER_CHARACTER from RDB$CHARACTER_SETS where RDB$CHARACTER_SET_ID = ?");
        st->Set(1, int32_t(charset));
        st->Execute();
        int32_t bytes = 0;
        // The count is used only when a row comes back and Get returns false for it; an IBPP
        // exception or no row gives 0.
        if (st->Fetch() && !st->Get(1, bytes))
            return bytes;
    } catch (const IBPP::Exception&) {
    }
    return 0;
}

// The declared length in characters of a text column, when its character
// set takes several bytes per character; else 0 (nothing to cut).
unsigned declaredCharacters(IBPP::Statement& statement, int column, std::map<int, int>& known)
{
    // The low byte is the character set, the high one its collation.
    const int charset = statement->ColumnSubtype(column) & 0xFF;
    // known caches the count per character set, so each set is looked up once per setupColumns
    // call.
    auto found = known.find(charset);
    if (found == known.end())
        found = known.emplace(charset, lookUpBytesPerCharacter(statement, charset)).first;
    const int perCharacter = found->second;
    // 0 (not known) and 1 both mean no padding to cut.
    if (perCharacter <= 1)
        return 0;
    // ColumnSize is in bytes; a CHAR(10) in a set of 4 bytes per character has size 40 and gives
    // 10.
    return unsigned(statement->ColumnSize(column) / perCharacter);
}

} // namespace

bool DataGridRows::setupColumns(IBPP::Statement& statement, const std::vector<NodeData*>& nodes)
{
    // Kept before clear(), which resets only rows, columns and counters.
    columnNodes = nodes;
    clear();
    const int n = statement->Columns();
    const CharsetConverter& converter = getDatabaseSession().getCharsetConverter();
    columns.reserve(size_t(n));
    dataSize = 0;
    unsigned stringCount = 0;
    unsigned blobCount = 0;
    std::map<int, int> bytesPerCharacter;
    for (int i = 1; i <= n; ++i) {
        // Names come back in the connection character set.
        wxString name = stdToWxWithFallback(statement->ColumnAlias(i), converter);
        // Without an alias the column's own name is used.
        if (name.empty())
            name = stdToWxWithFallback(statement->ColumnName(i), converter);
        // Fixed-size columns take consecutive offsets: INTEGER, VARCHAR, TIMESTAMP, DOUBLE give
        // offsets 0, 4, 4 and 12, since the VARCHAR takes a string slot and no bytes, and dataSize
        // ends at 20.
        const unsigned offset = unsigned(dataSize);
        std::unique_ptr<ResultsetColumnDef> def;
        const int scale = statement->ColumnScale(i);
        const IBPP::SDT type = statement->ColumnType(i);
        // A positive scale on an integer type is kept exactly as a scaled integer; on any other
        // type the value becomes a double shown with scale decimals.
        if (scale > 0 && (type == IBPP::sdSmallint || type == IBPP::sdInteger || type == IBPP::sdLargeint)) {
            def = std::make_unique<ScaledColumnDef>(name, offset, scale);
        } else if (scale > 0) {
            def = std::make_unique<DoubleColumnDef>(name, offset, scale);
        } else {
            switch (statement->ColumnType(i)) {
            case IBPP::sdBlob:
                // A blob takes both a string slot and a blob slot; subtype 1 marks it as text.
                def = std::make_unique<BlobColumnDef>(name, stringCount++, blobCount++,
                                                      statement->ColumnSubtype(i) == 1);
                break;
            case IBPP::sdDate:
                def = std::make_unique<DateColumnDef>(name, offset);
                break;
            case IBPP::sdTime:
                def = std::make_unique<TimeColumnDef>(name, offset);
                break;
            case IBPP::sdTimestamp:
                def = std::make_unique<TimestampColumnDef>(name, offset);
                break;
            case IBPP::sdString:
                // The declared character count lets the column cut the server's blank padding in
                // multi-byte character sets.
                def = std::make_unique<StringColumnDef>(name, stringCount++,
                                                        declaredCharacters(statement, i, bytesPerCharacter));
                break;
            case IBPP::sdSmallint:
            case IBPP::sdInteger:
                def = std::make_unique<IntegerColumnDef>(name, offset);
                break;
            case IBPP::sdLargeint:
                def = std::make_unique<Int64ColumnDef>(name, offset);
                break;
            case IBPP::sdFloat:
                def = std::make_unique<FloatColumnDef>(name, offset);
                break;
            case IBPP::sdDouble:
                def = std::make_unique<DoubleColumnDef>(name, offset, 0);
                break;
            case IBPP::sdBoolean:
                def = std::make_unique<BooleanColumnDef>(name, offset);
                break;
            case IBPP::sdArray:
            case IBPP::sdUnknown:
                def = std::make_unique<DummyColumnDef>(name);
                break;
            }
        }
        // Columns with a data size of 0 add nothing, so later offsets stay packed.
        dataSize += int(def->getDataSize());
        columns.push_back(std::move(def));
    }
    // Always true.
    return true;
}

void DataGridRows::appendRow(std::unique_ptr<DataGridRowBuffer> row)
{
    // A null row is dropped without a number or count.
    if (!row)
        return;
    // The second row of a Different pair shares the number of the first.
    if (!(row->isDifferent() && !row->isInputRow()))
        ++rowNumber;
    row->setRowNumber(rowNumber);
    // Each row adds to the count of its own status, so a Different pair adds 2 to differentCount.
    switch (row->getStatus()) {
    case RowStatus::New: ++newCount; break;
    case RowStatus::Identical: ++identicalCount; break;
    case RowStatus::Different: ++differentCount; break;
    case RowStatus::NotInInput: ++notInInputCount; break;
    }
    rows.push_back(std::move(row));
}

void DataGridRows::appendStatementRow(IBPP::Statement& statement, const CharsetConverter& converter,
                                      RowStatus status, const std::vector<bool>* differ,
                                      const std::vector<bool>* ignored)
{
    auto row = std::make_unique<DataGridRowBuffer>(unsigned(columns.size()), status, differ, ignored);
    // Columns are counted from 1 in the statement and from 0 in the row; a NULL column is only
    // flagged, and readFromStatement runs only for values present.
    for (int c = int(columns.size()); c >= 1; --c) {
        const bool null = statement->IsNull(c);
        row->setNull(unsigned(c - 1), null);
        if (!null)
            columns[size_t(c - 1)]->readFromStatement(*row, c, statement, converter);
    }
    appendRow(std::move(row));
}

bool DataGridRows::deleteRows(int first, int count)
{
    // The count is checked against the rows left after first, so first + count cannot overflow;
    // count 0 on a valid first deletes nothing and returns true.
    if (first < 0 || count < 0 || size_t(first) >= rows.size() ||
        size_t(count) > rows.size() - size_t(first))
        return false;
    const auto from = rows.begin() + first;
    const auto to = from + count;
    for (auto it = from; it != to; ++it) {
        // Identical rows deleted here were counted as a Different pair.
        switch ((*it)->getStatus()) {
        case RowStatus::New: --newCount; break;
        case RowStatus::Identical:
        case RowStatus::Different: --differentCount; break;
        case RowStatus::NotInInput: --notInInputCount; break;
        }
    }
    rows.erase(from, to);
    return true;
}

void DataGridRows::clear()
{
    rows.clear();
    columns.clear();
    dataSize = 0;
    rowNumber = 0;
    // rowNumber back at 0 makes the next appended row number 1.
    newCount = identicalCount = differentCount = notInInputCount = 0;
}

int DataGridRows::getRowCount() const
{
    const int count = int(rows.size());
    // With limitRows set, at most measuredRows (100) rows are reported.
    return limitRows && count > measuredRows ? measuredRows : count;
}

ResultsetColumnDef* DataGridRows::getColumnDef(int column) const
{
    // No bounds check: column must be an index below the number of columns.
    return columns[size_t(column)].get();
}

wxString DataGridRows::getColumnName(int column) const
{
    if (column < 0 || size_t(column) >= columns.size())
        return wxString();
    return columns[size_t(column)]->getName();
}

bool DataGridRows::isNumericColumn(int column) const
{
    return column >= 0 && size_t(column) < columns.size() && columns[size_t(column)]->isNumeric();
}

DataGridRowBuffer* DataGridRows::rowAt(int row) const
{
    if (row < 0 || size_t(row) >= rows.size())
        return nullptr;
    return rows[size_t(row)].get();
}

RowStatus DataGridRows::getRowStatus(int row) const
{
    const DataGridRowBuffer* r = rowAt(row);
    // RowStatus(0) is returned for a row that does not exist.
    return r ? r->getStatus() : RowStatus(0);
}

bool DataGridRows::isNull(int row, int column) const
{
    const DataGridRowBuffer* r = rowAt(row);
    return r && column >= 0 && r->isNull(unsigned(column));
}

int DataGridRows::getStatusCount(RowStatus status) const
{
    switch (status) {
    case RowStatus::New: return newCount;
    case RowStatus::Identical: return identicalCount;
    case RowStatus::Different: return differentCount;
    case RowStatus::NotInInput: return notInInputCount;
    }
    return 0;
}

wxString DataGridRows::getCellText(int row, int column) const
{
    DataGridRowBuffer* r = rowAt(row);
    if (!r || column < 0 || size_t(column) >= columns.size())
        return wxString();
    try {
        return columns[size_t(column)]->getText(*r);
    } catch (const std::exception& e) {
        // A blob that cannot be read any more must not take the grid down.
        return wxString::Format(_("[error: %s]"), exceptionText(e));
    }
}

wxString DataGridRows::getRowLabel(int row) const
{
    const DataGridRowBuffer* r = rowAt(row);
    // The second row of a Different pair gets no label, matching the number it shares in
    // appendRow.
    if (!r || (r->isDifferent() && !r->isInputRow()))
        return wxString();
    return wxString::Format("%d", r->getRowNumber());
}

bool DataGridRows::getCellFlags(int row, int column, CellFlags& flags) const
{
    const DataGridRowBuffer* r = rowAt(row);
    if (!r || column < 0 || size_t(column) >= columns.size())
        return false;
    flags.isNull = r->isNull(unsigned(column));
    flags.isNumeric = columns[size_t(column)]->isNumeric();
    flags.isNew = r->isNew();
    flags.isNotInInput = r->isNotInInput();
    flags.isIdentical = r->isIdentical();
    flags.isDifferent = r->isDifferent();
    flags.isInputRow = r->isInputRow();
    bool ignored = false;
    // isIgnored stays false when the row holds no flags for the column.
    flags.differs = r->getColumnFlags(unsigned(column), ignored);
    flags.isIgnored = ignored;
    return true;
}

void DataGridRows::setCellFlags(int row, int column, bool differs, bool ignored)
{
    DataGridRowBuffer* r = rowAt(row);
    // The column bound is checked in the row buffer, which also ignores rows that are not
    // Different.
    if (r && column >= 0)
        r->setColumnFlags(unsigned(column), differs, ignored);
}

void DataGridRows::bindCell(int row, int column, IBPP::Statement& statement, int parameter)
{
    DataGridRowBuffer* r = rowAt(row);
    if (!r || column < 0 || size_t(column) >= columns.size())
        throw std::out_of_range("DataGridRows::bindCell: no such cell");
    // A NULL cell binds NULL without calling the column definition, so bindToStatement sees only
    // stored values.
    if (r->isNull(unsigned(column)))
        statement->SetNull(parameter);
    else
        columns[size_t(column)]->bindToStatement(*r, parameter, statement);
}
