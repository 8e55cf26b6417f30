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

// An input text read as the import reads it for this column (trimming,
// empty as NULL). False when the text counts as NULL.
bool normaliseInput(IBPP::SDT type, const NodeData* node, wxString& text)
{
    wxString scratch;
    const wxString* value = columnValueText(text, node, type, scratch);
    if (!value)
        return false;
    if (value != &text)
        text = *value;
    return true;
}

// The kit's exact text of a scaled number ("-12.50") as the scaled integer,
// read by the parser the file's texts go through.
bool scaledFromKitText(const std::string& text, int scale, int64_t& value)
{
    return parseScaledText(text.data(), text.size(), scale, value);
}

void stripTrailing(std::string& bytes, char pad)
{
    const size_t end = bytes.find_last_not_of(pad);
    bytes.erase(end == std::string::npos ? 0 : end + 1);
}

void stripTrailingBlanks(std::string& bytes)
{
    stripTrailing(bytes, ' ');
}

void stripTrailingBlanks(wxString& text)
{
    const size_t end = text.find_last_not_of(L' ');
    text.erase(end == wxString::npos ? 0 : end + 1);
}

// What the server pads a text with, and ignores at the end when it
// compares: binary text with zero bytes, any other with blanks.
char paddingOf(const CompareRecordProcessor::ColumnType& column)
{
    return column.octets ? '\0' : ' ';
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
    return isScaledType(column.type, column.scale);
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
        // As the key select matches: without the padding at the end.
        std::string bytes;
        statement->Get(c, bytes);
        if (column.octets) {
            stripTrailing(bytes, paddingOf(column));
            MapIndex::appendPart(key, bytes);
        } else {
            appendTextPart(key, column.codec.decode(bytes));
        }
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
    if (!normaliseInput(column.type, node, text)) {
        MapIndex::appendNullPart(key);
        return;
    }
    if (column.type == IBPP::sdString) {
        std::string bytes;
        if (column.codec.encode(text, bytes)) {
            if (column.octets) {
                stripTrailing(bytes, paddingOf(column));
                MapIndex::appendPart(key, bytes);
            } else {
                appendTextPart(key, text);
            }
            return;
        }
    } else {
        ColumnValue value;
        if (convertColumnText(text, node, column.type, column.scale, value)) {
            if (isScaled(column)) {
                appendNumberPart(key, value.integer);
                return;
            }
            switch (column.type) {
            case IBPP::sdSmallint:
            case IBPP::sdInteger:
            case IBPP::sdLargeint:
                appendNumberPart(key, value.integer);
                return;
            case IBPP::sdFloat:
                appendNumberPart(key, value.single);
                return;
            case IBPP::sdDouble:
                appendNumberPart(key, value.real);
                return;
            case IBPP::sdDate:
                appendNumberPart(key, value.date.GetDate());
                return;
            case IBPP::sdTime:
                appendNumberPart(key, value.time.GetTime());
                return;
            case IBPP::sdTimestamp:
                appendNumberPart(key,
                                 int64_t(value.timestamp.GetDate()) * 864000000 + value.timestamp.GetTime());
                return;
            case IBPP::sdBoolean:
                MapIndex::appendPart(key, value.integer ? "1" : "0", 1);
                return;
            default:
                break;
            }
        }
    }
    // A text the key select could not have taken: kept as written, it can
    // match no table row.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    MapIndex::appendPart(key, "\x01" + std::string(utf8.data(), utf8.length()));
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
        t.fixedLength = t.type == IBPP::sdString && selectByKey->ColumnFixedLength(c);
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
        const IBPP::SDT type = selectByKey->ParameterType(parameter);
        wxString normalised = text;
        if (!normaliseInput(type, node, normalised)) {
            selectByKey->SetNull(parameter);
            continue;
        }
        const bool integer = type == IBPP::sdSmallint || type == IBPP::sdInteger || type == IBPP::sdLargeint;
        const int scale = integer ? selectByKey->ParameterScale(parameter) : 0;
        wxString typeName;
        if (!bindValue(selectByKey, normalised, node, parameter, type, scale, typeName,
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
    if (!normaliseInput(t.type, node, text)) {
        equal = selectByKey->IsNull(column);
        return true;
    }
    if (selectByKey->IsNull(column)) {
        equal = false;
        return true;
    }

    // Every kind that holds no text by the conversion the import binds with.
    ColumnValue input;
    auto converts = [&] {
        if (convertColumnText(text, node, t.type, t.scale, input))
            return true;
        typeName = parameterTypeName(t.type, t.scale);
        return false;
    };

    if (isScaled(t)) {
        // Exactly, as scaled integers; the input is rounded to the column's
        // places as the import stores it.
        if (!converts())
            return false;
        std::string dbText;
        int64_t stored = 0;
        selectByKey->Get(column, dbText);
        if (!scaledFromKitText(dbText, t.scale, stored))
            throw std::runtime_error("unreadable number in column: " + dbText);
        equal = input.integer == stored;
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
        IBPP::Date stored;
        if (!converts())
            return false;
        selectByKey->Get(column, stored);
        equal = input.date == stored;
        return true;
    }
    case IBPP::sdTime: {
        IBPP::Time stored;
        if (!converts())
            return false;
        selectByKey->Get(column, stored);
        equal = input.time == stored;
        return true;
    }
    case IBPP::sdTimestamp: {
        IBPP::Timestamp stored;
        if (!converts())
            return false;
        selectByKey->Get(column, stored);
        equal = input.timestamp == stored;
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
        std::string stored;
        selectByKey->Get(column, stored);
        // CHAR(n) holds what the import writes padded to its length: the
        // padding on either side is no difference. VARCHAR keeps every
        // character.
        if (t.fixedLength) {
            stripTrailing(input, paddingOf(t));
            stripTrailing(stored, paddingOf(t));
        }
        // The same bytes are the same text (a blank is never part of
        // another character in these sets); only other bytes need decoding.
        if (t.octets || input == stored) {
            equal = input == stored;
        } else {
            wxString storedText = t.codec.decode(stored);
            if (t.fixedLength) {
                stripTrailingBlanks(storedText);
                stripTrailingBlanks(text);
            }
            equal = text == storedText;
        }
        return true;
    }
    case IBPP::sdDouble: {
        double stored = 0;
        if (!converts())
            return false;
        selectByKey->Get(column, stored);
        equal = input.real == stored;
        return true;
    }
    case IBPP::sdFloat: {
        float stored = 0;
        if (!converts())
            return false;
        selectByKey->Get(column, stored);
        equal = input.single == stored;
        return true;
    }
    case IBPP::sdLargeint:
    case IBPP::sdInteger:
    case IBPP::sdSmallint: {
        int64_t stored = 0;
        if (!converts())
            return false;
        selectByKey->Get(column, stored);
        equal = input.integer == stored;
        return true;
    }
    case IBPP::sdBoolean: {
        bool stored = false;
        if (!converts())
            return false;
        selectByKey->Get(column, stored);
        equal = (input.integer != 0) == stored;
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
        if (!values.getValue(node, text) || !normaliseInput(columnTypes.at(i).type, node, text))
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
