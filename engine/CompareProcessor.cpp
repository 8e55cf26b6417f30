// The compare processor: selects the table row of each input record by its
// key, compares the mapped columns, files result rows, and finally finds the
// table rows whose keys the input never had.
#include "core/Charset.h"
#include "core/DatabaseSession.h"
#include "core/NodeData.h"
#include "core/ServerText.h"
#include "engine/ImportStatements.h"
#include "engine/ImportValueConversion.h"
#include "engine/Progress.h"
#include "engine/RecordDialog.h"
#include "engine/RecordProcessor.h"
#include "engine/RecordValues.h"
#include "engine/ResultColumns.h"
#include "engine/StopImportException.h"

#include <wx/intl.h>
#include <wx/progdlg.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace {

// The comparison's own reading of an input text: non-textual columns are
// always trimmed and their empty texts are NULL; textual ones follow the
// node's flags. False when the text counts as NULL.
bool normaliseInput(const CompareRecordProcessor::ColumnType& column, const NodeData* node,
                    wxString& text)
{
    if (node->trim || !column.textual())
        text.Trim(true).Trim(false);
    return !(text.empty() && (node->treatEmptyAsNull || !column.textual()));
}

// The text as a number reads it: the node's decimal separator becomes '.'.
// Most nodes keep '.', so that case costs no conversion.
wxString numericText(const wxString& text, const NodeData* node)
{
    const wxString& separator = node->decimalSeparator;
    if (separator.empty() || (separator.length() == 1 && separator[0] == L'.'))
        return text;
    return numberText(text, node);
}

// The kit's exact text of a scaled number ("-12.50") as the scaled integer.
bool scaledFromKitText(const std::string& text, int scale, int64_t& value)
{
    int64_t result = 0;
    int places = -1;
    size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        ++at;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '.' && places < 0) {
            places = 0;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        if (__builtin_mul_overflow(result, 10, &result) || __builtin_add_overflow(result, c - '0', &result))
            return false;
        if (places >= 0)
            ++places;
    }
    for (; places < scale; ++places)
        if (__builtin_mul_overflow(result, 10, &result))
            return false;
    if (places > scale)
        return false;
    value = negative ? -result : result;
    return true;
}

void stripTrailingBlanks(std::string& bytes)
{
    const size_t end = bytes.find_last_not_of(' ');
    bytes.erase(end == std::string::npos ? 0 : end + 1);
}

template <class T>
void appendNumberPart(std::string& key, T value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    MapIndex::appendPart(key, buffer, size_t(result.ptr - buffer));
}

bool isScaled(const CompareRecordProcessor::ColumnType& column)
{
    return column.scale != 0 && (column.type == IBPP::sdSmallint || column.type == IBPP::sdInteger ||
                                 column.type == IBPP::sdLargeint);
}

// A database string as it is compared: connection bytes without the blanks
// that pad CHAR values.
std::string databaseString(IBPP::Statement& statement, int column)
{
    std::string bytes;
    statement->Get(column, bytes);
    stripTrailingBlanks(bytes);
    return bytes;
}

// A key text as UTF-8: the same text read from the table through any set,
// or given by the input, gives the same part.
void appendTextPart(std::string& key, const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    std::string bytes(utf8.data(), utf8.length());
    stripTrailingBlanks(bytes);
    MapIndex::appendPart(key, bytes);
}

// The key part of a fetched column; numbers and times in one canonical
// form, texts as their bytes, so both readings of a row agree.
void appendDatabasePart(std::string& key, const CompareRecordProcessor::ColumnType& column,
                        IBPP::Statement& statement, int c)
{
    if (statement->IsNull(c)) {
        MapIndex::appendNullPart(key);
        return;
    }
    if (isScaled(column)) {
        std::string text;
        int64_t scaled = 0;
        statement->Get(c, text);
        if (scaledFromKitText(text, column.scale, scaled))
            appendNumberPart(key, scaled);
        else
            MapIndex::appendPart(key, text);
        return;
    }
    switch (column.type) {
    case IBPP::sdString: {
        std::string bytes;
        statement->Get(c, bytes);
        if (column.octets)
            MapIndex::appendPart(key, bytes);
        else
            appendTextPart(key, column.codec.decode(bytes));
        return;
    }
    case IBPP::sdSmallint:
    case IBPP::sdInteger:
    case IBPP::sdLargeint: {
        int64_t value = 0;
        statement->Get(c, value);
        appendNumberPart(key, value);
        return;
    }
    case IBPP::sdFloat: {
        float value = 0;
        statement->Get(c, value);
        appendNumberPart(key, value);
        return;
    }
    case IBPP::sdDouble: {
        double value = 0;
        statement->Get(c, value);
        appendNumberPart(key, value);
        return;
    }
    case IBPP::sdDate: {
        IBPP::Date value;
        statement->Get(c, value);
        appendNumberPart(key, value.GetDate());
        return;
    }
    case IBPP::sdTime: {
        IBPP::Time value;
        statement->Get(c, value);
        appendNumberPart(key, value.GetTime());
        return;
    }
    case IBPP::sdTimestamp: {
        IBPP::Timestamp value;
        statement->Get(c, value);
        appendNumberPart(key, int64_t(value.GetDate()) * 864000000 + value.GetTime());
        return;
    }
    case IBPP::sdBoolean: {
        bool value = false;
        statement->Get(c, value);
        MapIndex::appendPart(key, value ? "1" : "0", 1);
        return;
    }
    case IBPP::sdBlob: {
        IBPP::Blob blob = IBPP::BlobFactory(statement->DatabasePtr(), statement->TransactionPtr());
        statement->Get(c, blob);
        std::string bytes;
        blob->Load(bytes);
        MapIndex::appendPart(key, bytes);
        return;
    }
    case IBPP::sdArray:
    case IBPP::sdUnknown:
        break;
    }
    MapIndex::appendPart(key, std::string());
}

// The key part of an input text, normalised as the comparison reads it and
// rendered as appendDatabasePart renders the same value.
void appendInputPart(std::string& key, const CompareRecordProcessor::ColumnType& column,
                     const NodeData* node, wxString text)
{
    if (!normaliseInput(column, node, text)) {
        MapIndex::appendNullPart(key);
        return;
    }
    if (isScaled(column)) {
        int64_t value = 0;
        if (parseScaledText(numericText(text, node), column.scale, value)) {
            appendNumberPart(key, value);
            return;
        }
    } else {
        switch (column.type) {
        case IBPP::sdString: {
            std::string bytes;
            if (column.codec.encode(text, bytes)) {
                if (column.octets)
                    MapIndex::appendPart(key, bytes);
                else
                    appendTextPart(key, text);
                return;
            }
            break;
        }
        case IBPP::sdSmallint:
        case IBPP::sdInteger: {
            int32_t value = 0;
            if (parseInt32Text(numericText(text, node), value)) {
                appendNumberPart(key, int64_t(value));
                return;
            }
            break;
        }
        case IBPP::sdLargeint: {
            int64_t value = 0;
            if (parseInt64Text(numericText(text, node), value)) {
                appendNumberPart(key, value);
                return;
            }
            break;
        }
        case IBPP::sdFloat: {
            float value = 0;
            if (parseFloatText(numericText(text, node), value)) {
                appendNumberPart(key, value);
                return;
            }
            break;
        }
        case IBPP::sdDouble: {
            double value = 0;
            if (parseDoubleText(numericText(text, node), value)) {
                appendNumberPart(key, value);
                return;
            }
            break;
        }
        case IBPP::sdDate: {
            IBPP::Date value;
            if (parseDateText(text, node->dateFormat, value)) {
                appendNumberPart(key, value.GetDate());
                return;
            }
            break;
        }
        case IBPP::sdTime: {
            IBPP::Time value;
            if (parseTimeText(text, node->timeFormat, value)) {
                appendNumberPart(key, value.GetTime());
                return;
            }
            break;
        }
        case IBPP::sdTimestamp: {
            IBPP::Timestamp value;
            if (parseTimestampText(text, node->timestampFormat, value)) {
                appendNumberPart(key, int64_t(value.GetDate()) * 864000000 + value.GetTime());
                return;
            }
            break;
        }
        case IBPP::sdBoolean: {
            bool value = false;
            if (parseBooleanText(text, value)) {
                MapIndex::appendPart(key, value ? "1" : "0", 1);
                return;
            }
            break;
        }
        default:
            break;
        }
    }
    // A text the key select could not have taken: kept as written, it can
    // match no table row.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    MapIndex::appendPart(key, "\x01" + std::string(utf8.data(), utf8.length()));
}

// A text that does not convert: the type is named for the prompt.
bool failed(wxString& typeName, const wchar_t* name)
{
    typeName = name;
    return false;
}

wxString convertMessage(const wxString& typeName)
{
    return wxString::Format(_("Cannot convert value to target datatype: %s."), typeName);
}

} // namespace

// ---- statements ----

wxString CompareRecordProcessor::selectAllSql(const wxString& tableName,
                                              const std::vector<NodeData*>& columns)
{
    wxString sql = "SELECT ";
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i)
            sql += ", ";
        sql += quotedIdentifier(columns[i]->getDbName());
    }
    sql += " FROM " + quotedIdentifier(tableName);
    return sql;
}

wxString CompareRecordProcessor::selectByKeySql(const wxString& tableName,
                                                const std::vector<NodeData*>& columns)
{
    wxString sql = selectAllSql(tableName, columns) + " where ";
    bool first = true;
    for (const NodeData* node : columns) {
        if (!node->isPrimaryKey())
            continue;
        if (!first)
            sql += " and ";
        first = false;
        sql += quotedIdentifier(node->getDbName()) + " = ?";
    }
    return sql;
}

void CompareRecordProcessor::prepare(const wxString& name)
{
    tableName = name;
    keyColumns.clear();
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i]->isPrimaryKey())
            keyColumns.push_back(int(i) + 1);
    if (keyColumns.empty())
        throw StopImportException(
            wxString::Format(_("Need primary key column(s) to compare records in %s"), tableName));
    if (!results)
        throw std::logic_error("compare processor prepared without a result container");

    DatabaseSession& session = getDatabaseSession();
    selectByKey = session.createStatement();
    if (isShown(RowStatus::NotInInput)) {
        selectAll = session.createStatement();
        session.prepare(selectAll, selectAllSql(tableName, columns));
    }
    session.prepare(selectByKey, selectByKeySql(tableName, columns));

    loadColumnCharsets(tableName);
    columnTypes.assign(columns.size(), ColumnType());
    for (size_t i = 0; i < columns.size(); ++i) {
        const int c = int(i) + 1;
        ColumnType& t = columnTypes[i];
        t.type = selectByKey->ColumnType(c);
        t.scale = selectByKey->ColumnScale(c);
        t.octets = t.type == IBPP::sdString && selectByKey->ColumnSubtype(c) == 1;
        if (t.textual())
            t.codec = textCodec(selectByKey, c, columns[i], true);
    }
    keyCodecs.assign(keyColumns.size(), ColumnTextCodec());
    for (size_t k = 0; k < keyColumns.size(); ++k) {
        const int parameter = int(k) + 1;
        const IBPP::SDT type = selectByKey->ParameterType(parameter);
        if (type == IBPP::sdString || type == IBPP::sdBlob)
            keyCodecs[k] = textCodec(selectByKey, parameter, columns[size_t(keyColumns[k]) - 1]);
    }
    std::vector<NodeData*> nodes(columns);
    results->setupColumns(selectByKey, nodes);
    // The rows read and the comparer's statements take each text as the
    // comparison does.
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!columnTypes[i].textual())
            continue;
        ResultsetColumnDef* def = results->getColumnDef(int(i));
        if (auto* text = dynamic_cast<StringColumnDef*>(def))
            text->setCodec(columnTypes[i].codec);
        else if (auto* blob = dynamic_cast<BlobColumnDef*>(def))
            blob->setCodec(columnTypes[i].codec);
    }
    keyIsUnique = findUniqueKeyIndex();
}

bool CompareRecordProcessor::findUniqueKeyIndex()
{
    // A question of speed only: when it cannot be answered, every record
    // looks for a second row.
    try {
        DatabaseSession& session = getDatabaseSession();
        const CharsetConverter& converter = session.getCharsetConverter();
        std::string table;
        if (!wxToStdChecked(tableName, table, converter))
            return false;
        IBPP::Statement st = session.createStatement();
        st->Prepare("select i.RDB$INDEX_NAME, s.RDB$FIELD_NAME from RDB$INDICES i "
                    "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
                    "where i.RDB$RELATION_NAME = ? and i.RDB$UNIQUE_FLAG = 1 "
                    "and coalesce(i.RDB$INDEX_INACTIVE, 0) = 0 and i.RDB$EXPRESSION_BLR is null "
                    "order by 1");
        st->Set(1, table);
        st->Execute();
        std::string index, field, current;
        bool covered = false;
        while (st->Fetch()) {
            st->Get(1, index);
            st->Get(2, field);
            stripTrailingBlanks(index);
            stripTrailingBlanks(field);
            if (index != current) {
                if (covered)
                    return true;
                current = index;
                covered = true;
            }
            const wxString name = stdToWx(field, converter);
            covered = covered && std::any_of(keyColumns.begin(), keyColumns.end(), [&](int c) {
                          return columns[size_t(c) - 1]->getDbName() == name;
                      });
        }
        return covered;
    } catch (const IBPP::Exception&) {
        return false;
    }
}

// ---- one record ----

bool CompareRecordProcessor::bindKeyValues(RecordValues& values)
{
    int parameter = 0;
    for (int c : keyColumns) {
        ++parameter;
        NodeData* node = columns[size_t(c) - 1];
        wxString text;
        if (!values.getValue(node, text)) {
            selectByKey->SetNull(parameter);
            continue;
        }
        // The key is read as the comparison reads values, so that the row
        // found and the key remembered agree.
        ColumnType type;
        type.type = selectByKey->ParameterType(parameter);
        wxString normalised = text;
        if (!normaliseInput(type, node, normalised)) {
            selectByKey->SetNull(parameter);
            continue;
        }
        const bool integer = type.type == IBPP::sdSmallint || type.type == IBPP::sdInteger ||
                             type.type == IBPP::sdLargeint;
        const int scale = integer ? selectByKey->ParameterScale(parameter) : 0;
        wxString typeName;
        if (!bindValue(selectByKey, normalised, node, parameter, type.type, scale, typeName,
                       &keyCodecs.at(size_t(parameter) - 1))) {
            RecordValues failing(&values);
            failing.setValue(node, text);
            RecordDialog::ask(&failing, failureMessage(node, typeName), "INVALID_VALUE_2", false, false);
            return false;
        }
    }
    return true;
}

bool CompareRecordProcessor::compareValue(const NodeData* node, wxString text, int column, bool& equal,
                                          wxString& typeName)
{
    equal = true;
    if (node->type == NodeKind::VirtualNone)
        return true;
    const ColumnType& t = columnTypes.at(size_t(column) - 1);
    if (!normaliseInput(t, node, text)) {
        equal = selectByKey->IsNull(column);
        return true;
    }
    if (selectByKey->IsNull(column)) {
        equal = false;
        return true;
    }

    if (isScaled(t)) {
        // Exactly, as scaled integers; the input is rounded to the column's
        // places as the import stores it.
        const wchar_t* name = L"DOUBLE";
        int64_t input = 0, stored = 0;
        if (!parseScaledText(numericText(text, node), t.scale, input))
            return failed(typeName, name);
        std::string dbText;
        selectByKey->Get(column, dbText);
        if (!scaledFromKitText(dbText, t.scale, stored))
            throw std::runtime_error("unreadable number in column: " + dbText);
        equal = input == stored;
        return true;
    }

    switch (t.type) {
    case IBPP::sdArray:
        throw StopImportException(_("Array datatype not supported"));
    case IBPP::sdUnknown:
        throw StopImportException(wxString::Format(
            _("Datatype not supported: column %s has a type that cannot be compared"), node->getDbName()));
    case IBPP::sdBlob: {
        // A text that cannot be written is no value the table can hold;
        // text blobs compare as texts, whatever bytes carry them.
        std::string input;
        if (!t.codec.encode(text, input)) {
            equal = false;
            return true;
        }
        IBPP::Blob blob = IBPP::BlobFactory(selectByKey->DatabasePtr(), selectByKey->TransactionPtr());
        selectByKey->Get(column, blob);
        std::string stored;
        blob->Load(stored);
        equal = selectByKey->ColumnCharset(column) >= 0 ? t.codec.decode(stored) == text : input == stored;
        return true;
    }
    case IBPP::sdDate: {
        const wchar_t* name = L"DATE";
        IBPP::Date input, stored;
        if (!parseDateText(text, node->dateFormat, input))
            return failed(typeName, name);
        selectByKey->Get(column, stored);
        equal = input == stored;
        return true;
    }
    case IBPP::sdTime: {
        const wchar_t* name = L"TIME";
        IBPP::Time input, stored;
        if (!parseTimeText(text, node->timeFormat, input))
            return failed(typeName, name);
        selectByKey->Get(column, stored);
        equal = input == stored;
        return true;
    }
    case IBPP::sdTimestamp: {
        const wchar_t* name = L"TIMESTAMP";
        IBPP::Timestamp input, stored;
        if (!parseTimestampText(text, node->timestampFormat, input))
            return failed(typeName, name);
        selectByKey->Get(column, stored);
        equal = input == stored;
        return true;
    }
    case IBPP::sdString: {
        // Text that cannot be written is no value the table can have. The
        // rest compares as text: one text may come in other bytes than it
        // went (a set with several forms of one character).
        std::string input;
        if (!t.codec.encode(text, input)) {
            equal = false;
            return true;
        }
        if (t.octets)
            equal = input == databaseString(selectByKey, column);
        else
            equal = text == t.codec.decode(databaseString(selectByKey, column));
        return true;
    }
    case IBPP::sdDouble: {
        const wchar_t* name = L"DOUBLE";
        double input = 0, stored = 0;
        if (!parseDoubleText(numericText(text, node), input))
            return failed(typeName, name);
        selectByKey->Get(column, stored);
        equal = input == stored;
        return true;
    }
    case IBPP::sdFloat: {
        const wchar_t* name = L"FLOAT";
        float input = 0, stored = 0;
        if (!parseFloatText(numericText(text, node), input))
            return failed(typeName, name);
        selectByKey->Get(column, stored);
        equal = input == stored;
        return true;
    }
    case IBPP::sdLargeint: {
        const wchar_t* name = L"INTEGER (64bit)";
        int64_t input = 0, stored = 0;
        if (!parseInt64Text(numericText(text, node), input))
            return failed(typeName, name);
        selectByKey->Get(column, stored);
        equal = input == stored;
        return true;
    }
    case IBPP::sdInteger:
    case IBPP::sdSmallint: {
        const wchar_t* name = t.type == IBPP::sdInteger ? L"INTEGER (32bit)" : L"INTEGER (16bit)";
        int32_t input = 0, stored = 0;
        if (!parseInt32Text(numericText(text, node), input))
            return failed(typeName, name);
        selectByKey->Get(column, stored);
        equal = input == stored;
        return true;
    }
    case IBPP::sdBoolean: {
        const wchar_t* name = L"BOOLEAN";
        bool input = false, stored = false;
        if (!parseBooleanText(text, input))
            return failed(typeName, name);
        selectByKey->Get(column, stored);
        equal = input == stored;
        return true;
    }
    }
    return false;
}

void CompareRecordProcessor::addResultRow(RowStatus status, RecordValues& values,
                                          const std::vector<bool>* differ,
                                          const std::vector<bool>* ignored)
{
    if (isShown(RowStatus::NotInInput) && status != RowStatus::NotInInput)
        rememberKey(values);
    if (!isShown(status))
        return;

    const unsigned n = unsigned(columns.size());
    const bool pair = status == RowStatus::Different;
    auto row = std::make_unique<DataGridRowBuffer>(n, status, status == RowStatus::New ? nullptr : differ,
                                                   status == RowStatus::New ? nullptr : ignored);
    const CharsetConverter& converter = getDatabaseSession().getCharsetConverter();
    for (unsigned i = 0; i < n; ++i) {
        NodeData* node = columns[i];
        ResultsetColumnDef* def = results->getColumnDef(int(i));
        const int c = int(i) + 1;
        if (node->type == NodeKind::VirtualNone) {
            // Not compared: the table's value shows, when a row was found.
            if (rowFetched && !selectByKey->IsNull(c)) {
                def->readFromStatement(*row, c, selectByKey, converter);
                row->setNull(i, false);
            }
            continue;
        }
        wxString text;
        if (!values.getValue(node, text) || !normaliseInput(columnTypes.at(i), node, text))
            continue;
        def->parseText(*row, text, node);
        row->setNull(i, false);
    }
    results->appendRow(std::move(row));

    if (pair) {
        std::vector<bool>& databaseFlags = databaseFlagsScratch;
        if (differ)
            databaseFlags = *differ;
        else
            databaseFlags.clear();
        if (!databaseFlags.empty())
            databaseFlags[0] = false;
        try {
            results->appendStatementRow(selectByKey, converter, RowStatus::Different, &databaseFlags,
                                        ignored);
        } catch (...) {
            // No input row without its table row.
            results->deleteRows(results->getRowCount() - 1, 1);
            throw;
        }
    }
}

void CompareRecordProcessor::databaseKey(IBPP::Statement& statement, std::string& key)
{
    key.clear();
    for (int c : keyColumns)
        appendDatabasePart(key, columnTypes.at(size_t(c) - 1), statement, c);
}

void CompareRecordProcessor::inputKey(RecordValues& values, std::string& key)
{
    key.clear();
    for (int c : keyColumns) {
        const NodeData* node = columns[size_t(c) - 1];
        wxString text;
        if (values.getValue(node, text))
            appendInputPart(key, columnTypes.at(size_t(c) - 1), node, text);
        else
            MapIndex::appendNullPart(key);
    }
}

void CompareRecordProcessor::rememberKey(RecordValues& values)
{
    // The found row's own key is what the scan will read back; only a
    // record without a row needs its texts normalised.
    if (rowFetched)
        databaseKey(selectByKey, keyScratch);
    else
        inputKey(values, keyScratch);
    keyIndex.add(keyScratch);
}

bool CompareRecordProcessor::processRecord(RecordValues& values)
{
    rowFetched = false;
    int failedColumn = 0;
    try {
        if (!bindKeyValues(values))
            return false;
        selectByKey->Execute();
        if (!selectByKey->Fetch()) {
            addResultRow(RowStatus::New, values, nullptr, nullptr);
            return true;
        }
        rowFetched = true;

        const size_t n = columns.size();
        // Reused from record to record: no allocation per record.
        std::vector<bool>& differ = differScratch;
        std::vector<bool>& ignored = ignoredScratch;
        differ.assign(n + 1, false);
        ignored.assign(n + 1, false);
        differ[0] = true;
        bool equal = true;
        for (size_t i = 0; i < n; ++i) {
            const int c = int(i) + 1;
            failedColumn = c;
            NodeData* node = columns[i];
            wxString text;
            bool same = true;
            wxString typeName;
            // A column the record lacks is NULL, as the import writes it.
            if (!values.getValue(node, text) && node->type != NodeKind::VirtualNone) {
                same = selectByKey->IsNull(c);
            } else if (!compareValue(node, std::move(text), c, same, typeName)) {
                // The text went over as it is; the prompt reads it again.
                // The file has this row, whatever its other values: the scan
                // must never offer it for deletion.
                if (isShown(RowStatus::NotInInput))
                    rememberKey(values);
                wxString original;
                values.getValue(node, original);
                RecordValues failing(&values);
                failing.setValue(node, original);
                RecordDialog::ask(&failing, convertMessage(typeName), "INVALID_VALUE", false, false);
                rowFetched = false;
                return false;
            }
            if (!same)
                differ[i + 1] = true;
            if (!node->includeWhenComparing)
                ignored[i + 1] = true;
            else if (!same)
                equal = false;
        }
        failedColumn = 0;
        addResultRow(equal ? RowStatus::Identical : RowStatus::Different, values, &differ, &ignored);

        int found = 1;
        while (!keyIsUnique && selectByKey->Fetch()) {
            ++found;
            // Every row with this key was matched by the record.
            if (isShown(RowStatus::NotInInput)) {
                databaseKey(selectByKey, keyScratch);
                keyIndex.add(keyScratch);
            }
        }
        rowFetched = false;
        if (found > 1)
            RecordDialog::ask(&values,
                              wxString::Format(_("%d rows found with this key in database (instead of one).\n"
                                                 "Please set up primary key columns correctly."),
                                               found),
                              "BAD_PK", false, false);
        return true;
    } catch (const std::exception& e) {
        if (rowFetched && isShown(RowStatus::NotInInput)) {
            // As above: a row the file has is never missing from it.
            try {
                rememberKey(values);
            } catch (const std::exception&) {
                // the scan reads this key again and reports its own failure
            }
        }
        rowFetched = false;
        wxString message = _("Record cannot be compared\n\n");
        if (failedColumn != 0)
            message += wxString::Format(_("Column #%d\n"), failedColumn);
        message += exceptionText(e);
        RecordDialog::ask(&values, message, "RECORD_FAIL_COMPARE", false, false);
        return false;
    }
}

// ---- rows missing from the input ----

CompareRecordProcessor::ScanProgress::~ScanProgress() = default;

void CompareRecordProcessor::findMissing(wxWindow* parent)
{
    if (!selectAll)
        return;
    MissingRowsDialog progress(parent);
    findMissing(progress);
}

void CompareRecordProcessor::findMissing(ScanProgress& progress)
{
    if (!selectAll)
        return;
    const CharsetConverter& converter = getDatabaseSession().getCharsetConverter();
    selectAll->Execute();
    int counter = 0;
    while (selectAll->Fetch()) {
        ++counter;
        if ((counter - 1) % 50 == 0 &&
            !progress.pulse(wxString::Format(_("Reading all records from %s: %d"), tableName, counter)))
            throw StopImportException(_("Loading cancelled"));
        databaseKey(selectAll, keyScratch);
        if (!keyIndex.contains(keyScratch))
            results->appendStatementRow(selectAll, converter, RowStatus::NotInInput);
    }
}

// ---- the scan's window ----

namespace {

// While the run's own dialog is up it disables the main window; the scan's
// dialog then goes over the run's, not behind it.
wxWindow* scanDialogParent(wxWindow* parent)
{
    return parent && parent->IsEnabled() ? parent : recordPromptParent();
}

} // namespace

MissingRowsDialog::MissingRowsDialog(wxWindow* parent, Clock clock)
    : dialog(std::make_unique<wxProgressDialog>(
          _("Finding missing records"), _("Reading all records from database table to find "), 100,
          scanDialogParent(parent), wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME)),
      clock(clock ? clock : steadyMilliseconds)
{
}

MissingRowsDialog::~MissingRowsDialog() = default;

bool MissingRowsDialog::pulse(const wxString& message)
{
    const int64_t now = clock();
    if (lastRedrawMs >= 0 && now - lastRedrawMs < progressRedrawIntervalMs)
        return true;
    lastRedrawMs = now;
    // Pulse, never Update(-1): the range is unknown.
    return dialog->Pulse(message);
}
