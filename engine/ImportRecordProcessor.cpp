// Binding values to statement parameters, and the import processor's
// statements and per-record work.
#include "core/Charset.h"
#include "core/DatabaseSession.h"
#include "core/NodeData.h"
#include "core/ServerText.h"
#include "engine/ImportStatements.h"
#include "engine/ImportValueConversion.h"
#include "engine/RecordDialog.h"
#include "engine/RecordProcessor.h"
#include "engine/RecordValues.h"
#include "engine/StopImportException.h"

#include <wx/defs.h>
#include <wx/intl.h>

#include <algorithm>

namespace {

// Binds text for a string parameter; false when it cannot reach the column
// as written (it is never bound as something else).
bool bindText(IBPP::Statement& statement, int parameter, const wxString& text,
              const ColumnTextCodec& codec, TextRefusal& refusal)
{
    // Short ASCII texts, the usual field, go over without the converter.
    const size_t length = text.length();
    // The buffer has room for 255 characters plus the terminator, so a text of 255 characters
    // takes this path and one of 256 goes to the converter.
    char bytes[256];
    if (length < sizeof bytes && codec.passesAscii()) {
        const wxChar* p = text.wc_str();
        size_t i = 0;
        // Copying stops at the first character that is NUL, negative or not ASCII, so such a text
        // leaves i short of length.
        while (i < length && p[i] > 0 && p[i] < 0x80) {
            bytes[i] = static_cast<char>(p[i]);
            ++i;
        }
        // A partial copy is discarded, and the whole text is encoded by the converter below.
        if (i == length) {
            bytes[length] = '\0';
            statement->Set(parameter, static_cast<const char*>(bytes));
            return true;
        }
    }
    // On failure, encode records why in refusal, which failureMessage reads later.
    std::string converted;
    if (!codec.encode(text, converted, &refusal))
        return false;
    statement->Set(parameter, converted);
    return true;
}

// The text (trimmed as asked, not empty-as-NULL) as a value of the
// parameter's type; false when it is none.
bool bindConverted(IBPP::Statement& statement, const wxString& text, const NodeData* node, int parameter,
                   IBPP::SDT type, int scale, const ColumnTextCodec& codec, TextRefusal& refusal)
{
    switch (type) {
    // The encoded bytes are saved into a new blob on the statement's own database and transaction,
    // and that blob is bound.
    case IBPP::sdBlob: {
        std::string bytes;
        if (!codec.encode(text, bytes, &refusal))
            return false;
        IBPP::Blob blob = IBPP::BlobFactory(statement->DatabasePtr(), statement->TransactionPtr());
        blob->Save(bytes);
        statement->Set(parameter, blob);
        return true;
    }
    case IBPP::sdString:
        return bindText(statement, parameter, text, codec, refusal);
    default:
        break;
    }

    // Every other kind by the one conversion the comparer shares.
    ColumnValue value;
    // Text that does not parse as the type leaves bindValue to report the type name.
    if (!convertColumnText(text, node, type, scale, value))
        return false;
    // Scaled integer columns carry the already scaled integer, which SetScaled binds as is.
    if (isScaledType(type, scale)) {
        statement->SetScaled(parameter, value.integer);
        return true;
    }
    switch (type) {
    case IBPP::sdDate: statement->Set(parameter, value.date); return true;
    case IBPP::sdTime: statement->Set(parameter, value.time); return true;
    case IBPP::sdTimestamp: statement->Set(parameter, value.timestamp); return true;
    case IBPP::sdDouble: statement->Set(parameter, value.real); return true;
    case IBPP::sdFloat: statement->Set(parameter, value.single); return true;
    case IBPP::sdLargeint: statement->Set(parameter, value.integer); return true;
    // A SMALLINT gets the 32-bit value: the kit refuses one out of range.
    case IBPP::sdInteger:
    case IBPP::sdSmallint: statement->Set(parameter, static_cast<int32_t>(value.integer)); return true;
    case IBPP::sdBoolean: statement->Set(parameter, value.integer != 0); return true;
    case IBPP::sdBlob:
    case IBPP::sdString:
    case IBPP::sdArray:
    case IBPP::sdUnknown:
        break;
    }
    // Arrays and unknown types land here, but bindValue throws for both before calling this
    // function.
    return false;
}

} // namespace

namespace {

// Only integer storage has a scale.
int parameterScale(IBPP::Statement& statement, int parameter, IBPP::SDT type)
{
    // Asking for a scale only for integer storage keeps every other type at 0, including floats
    // and text.
    return type == IBPP::sdSmallint || type == IBPP::sdInteger || type == IBPP::sdLargeint
               ? statement->ParameterScale(parameter)
               : 0;
}

} // namespace

bool RecordProcessor::bindValue(IBPP::Statement& statement, const wxString& input, const NodeData* node,
                                int parameter, wxString& typeName)
{
    // Type and scale are looked up on every call here, while bindParameter uses the kinds cached
    // by describeParameters.
    const IBPP::SDT type = statement->ParameterType(parameter);
    return bindValue(statement, input, node, parameter, type, parameterScale(statement, parameter, type),
                     typeName);
}

bool RecordProcessor::bindValue(IBPP::Statement& statement, const wxString& input, const NodeData* node,
                                int parameter, IBPP::SDT type, int scale, wxString& typeName,
                                const ColumnTextCodec* codec)
{
    // Cleared on every call, so failureMessage describes only the most recent bind.
    textRefused = false;
    wxString scratch;
    // A null result means the value is bound as NULL, and scratch may hold the trimmed copy that
    // text points to.
    const wxString* text = columnValueText(input, node, type, scratch);
    if (!text) {
        statement->SetNull(parameter);
        return true;
    }
    if (type == IBPP::sdArray)
        throw StopImportException(_("Array datatype not supported"));
    if (type == IBPP::sdUnknown)
        throw StopImportException(wxString::Format(
            _("Datatype not supported: column %s has a type that cannot be imported"),
            node->getDbName()));

    // Made here only for a caller without the parameter's codec.
    if (!codec && (type == IBPP::sdString || type == IBPP::sdBlob)) {
        // The recursive call passes a codec, so it cannot come back into this branch.
        const ColumnTextCodec made = textCodec(statement, parameter, node);
        return bindValue(statement, input, node, parameter, type, scale, typeName, &made);
    }
    // When codec is null at this point the type is not text, and bindConverted never encodes with
    // this default.
    static const ColumnTextCodec utf8;
    if (bindConverted(statement, *text, node, parameter, type, scale, codec ? *codec : utf8, refusal))
        return true;
    // Only text types fail by refusal; any other failure is a conversion failure, which decides
    // the message failureMessage builds.
    textRefused = type == IBPP::sdString || type == IBPP::sdBlob;
    // Named only on failure: it would be a copy for every value bound.
    typeName = parameterTypeName(type, scale);
    return false;
}

wxString RecordProcessor::failureMessage(const NodeData* node, const wxString& typeName) const
{
    // Relies on textRefused and refusal still holding the state left by the failing bindValue.
    if (!textRefused)
        return wxString::Format(_("Cannot convert value to target datatype: %s."), typeName);
    return textRefusalMessage(node->getDbName(), refusal);
}

ColumnTextCodec RecordProcessor::textCodec(IBPP::Statement& statement, int number, const NodeData* node,
                                           bool column) const
{
    const auto found = columnCharsets.find(node);
    // Columns whose charset was not loaded get -1.
    const int columnSet = found == columnCharsets.end() ? -1 : found->second;
    // The column flag selects the charset of a result column instead of a parameter's.
    const int wireSet = column ? statement->ColumnCharset(number) : statement->ParameterCharset(number);
    return ColumnTextCodec(wireSet, columnSet, getDatabaseSession().getCharsetConverter());
}

void RecordProcessor::loadColumnCharsets(const wxString& tableName)
{
    // Clearing first drops the entries of a previous table; only listed columns that the session
    // reports get an entry.
    columnCharsets.clear();
    const std::map<wxString, int> sets = getDatabaseSession().loadColumnCharsets(tableName);
    for (const NodeData* node : columns) {
        const auto found = sets.find(node->getDbName());
        if (found != sets.end())
            columnCharsets[node] = found->second;
    }
}

std::vector<ImportRecordProcessor::ParameterKind>
ImportRecordProcessor::describeParameters(IBPP::Statement& statement,
                                          const std::vector<const NodeData*>& nodes) const
{
    std::vector<ParameterKind> kinds;
    // Parameters are numbered from 1, so parameter p takes its node from nodes[p - 1].
    const int count = statement->Parameters();
    kinds.reserve(size_t(count));
    for (int parameter = 1; parameter <= count; ++parameter) {
        const IBPP::SDT type = statement->ParameterType(parameter);
        // Parameters beyond the node list get a null node.
        const NodeData* node = size_t(parameter) <= nodes.size() ? nodes[size_t(parameter) - 1] : nullptr;
        ColumnTextCodec codec;
        // Only text and blob parameters need a codec; other kinds keep a default one.
        if (type == IBPP::sdString || type == IBPP::sdBlob)
            codec = textCodec(statement, parameter, node);
        kinds.push_back({ type, parameterScale(statement, parameter, type), codec });
    }
    return kinds;
}

bool ImportRecordProcessor::bindParameter(IBPP::Statement& statement, const std::vector<ParameterKind>& kinds,
                                          const wxString& text, const NodeData* node, int parameter,
                                          wxString& typeName)
{
    // A number outside the cached kinds falls back to looking the parameter up on the statement.
    if (parameter < 1 || size_t(parameter) > kinds.size())
        return bindValue(statement, text, node, parameter, typeName);
    const ParameterKind& kind = kinds[size_t(parameter) - 1];
    return bindValue(statement, text, node, parameter, kind.type, kind.scale, typeName, &kind.codec);
}

bool ImportRecordProcessor::bindRecord(RecordValues& values, int& columnNumber)
{
    // WHERE parameters of the update come after these n column parameters.
    const int n = static_cast<int>(std::count_if(columns.begin(), columns.end(), [](const NodeData* c) {
        return c->type != NodeKind::VirtualNone;
    }));
    // columnNumber tells processRecord which column was being bound if the kit throws.
    columnNumber = 1;
    int keysSeen = 0;
    for (NodeData* node : columns) {
        if (node->type == NodeKind::VirtualNone)
            continue;
        const bool key = node->isPrimaryKey();
        // With three real columns where the second and third are keys, those keys also bind WHERE
        // parameters 4 and 5.
        const int whereParameter = key ? n + ++keysSeen : 0;

        bool bound = false;
        if (const wxString* found = values.findValue(node)) {
            const wxString& text = *found;
            wxString typeName;
            bound = true;
            // The insert is bound first; a failure there skips the update binds for this column.
            if (insertNew)
                bound = bindParameter(insertStatement, insertKinds, text, node, columnNumber, typeName);
            if (bound && updateExisting) {
                bound = bindParameter(updateStatement, updateKinds, text, node, columnNumber, typeName);
                if (bound && key)
                    bound = bindParameter(updateStatement, updateKinds, text, node, whereParameter, typeName);
            }
            if (!bound) {
                // The prompt lists just this column; the record stays its
                // parent so a linked column still finds its value.
                RecordValues failing(&values);
                failing.setValue(node, text);
                // OK abandons the record, and any other answer continues with the column bound as
                // NULL.
                const int answer = RecordDialog::ask(&failing, failureMessage(node, typeName),
                                                     "INVALID_VALUE", false, true);
                if (answer == wxID_OK)
                    return false;
            }
        }
        // Reached when the record has no value for the column, or when a failed value is let
        // through as NULL.
        if (!bound) {
            if (insertNew)
                insertStatement->SetNull(columnNumber);
            if (updateExisting) {
                updateStatement->SetNull(columnNumber);
                if (key)
                    updateStatement->SetNull(whereParameter);
            }
        }
        ++columnNumber;
    }
    // Zero tells processRecord that any later exception came from execution, not from a column.
    columnNumber = 0;
    return true;
}

void ImportRecordProcessor::prepare(const wxString& tableName)
{
    DatabaseSession& session = getDatabaseSession();
    if (insertNew)
        insertStatement = session.createStatement();
    if (updateExisting)
        updateStatement = session.createStatement();
    const wxString insertSql = importInsertSql(tableName, columns);
    const wxString updateSql = importUpdateSql(tableName, columns);
    // Both statements are already created when this check throws for an update with no key column.
    if (updateExisting &&
        std::none_of(columns.begin(), columns.end(), [](const NodeData* c) {
            return c->type != NodeKind::VirtualNone && c->isPrimaryKey();
        }))
        throw StopImportException(
            wxString::Format(_("Need primary key column(s) to update records in %s"), tableName));

    // Charsets must be loaded before describeParameters, which reads them through textCodec.
    loadColumnCharsets(tableName);
    // Parameters follow the columns (INSERT and SET), then the keys (WHERE).
    std::vector<const NodeData*> nodes;
    for (const NodeData* c : columns)
        if (c->type != NodeKind::VirtualNone)
            nodes.push_back(c);
    if (insertNew) {
        session.prepare(insertStatement, insertSql);
        insertKinds = describeParameters(insertStatement, nodes);
    }
    if (updateExisting) {
        // Keys are appended only after the insert is described, so the insert sees just the
        // columns and the update sees columns then keys, matching its SET and WHERE order.
        for (const NodeData* c : columns)
            if (c->type != NodeKind::VirtualNone && c->isPrimaryKey())
                nodes.push_back(c);
        session.prepare(updateStatement, updateSql);
        updateKinds = describeParameters(updateStatement, nodes);
    }
}

bool ImportRecordProcessor::processRecord(RecordValues& values)
{
    int columnNumber = 0;
    try {
        // False here means the user stopped at a value prompt.
        if (!bindRecord(values, columnNumber))
            return false;
        return executeRecord(values);
    } catch (const IBPP::Exception& e) {
        if (reportErrors) {
            wxString message = _("Record cannot be imported\n\n");
            // The column is named only when binding threw, because bindRecord resets the number to
            // 0 on success.
            if (columnNumber != 0)
                message += wxString::Format(_("Column #%d\n"), columnNumber);
            message += exceptionText(e);
            RecordDialog::ask(&values, message, "RECORD_FAIL", false, false);
        }
        return false;
    }
}

bool ImportRecordProcessor::executeRecord(RecordValues& values)
{
    if (insertNew) {
        try {
            insertStatement->Execute();
            return true;
        } catch (const IBPP::SQLException& e) {
            // Only the duplicate-key code described in the dialog below is handled; every other
            // SQL error goes to processRecord.
            if (e.SqlCode() != -803)
                throw;
            if (updateExisting) {
                // The update reuses the values already bound for this record and matches the
                // existing row by its key.
                updateStatement->Execute();
                if (updateStatement->AffectedRows() > 0)
                    return true;
                // No row has this key: another unique key was violated.
                throw;
            }
            // In insert-only mode a duplicate is reported and skipped, not treated as an error.
            if (reportErrors)
                RecordDialog::ask(&values,
                                  _("The record with this key already exists in the database\n"
                                    "(or some other unique key is violated)"),
                                  "RECORD_EXISTS", true, false);
            return false;
        }
    }
    // Update-only mode: no insert is tried.
    if (updateExisting) {
        updateStatement->Execute();
        if (updateStatement->AffectedRows() > 0)
            return true;
        if (reportErrors)
            RecordDialog::ask(&values, _("The following record does not exist in the database"),
                              "RECORD NOT EXISTS", false, false);
        // Nothing was written, so the record does not count as imported.
        return false;
    }
    // With neither mode set, the record is accepted without any statement being run.
    return true;
}
