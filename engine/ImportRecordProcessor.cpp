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

// Text for a string or blob parameter; false when the connection character
// set cannot hold it (it is never bound as something else).
bool databaseText(const wxString& text, std::string& out)
{
    return wxToStdChecked(text, out, getDatabaseSession().getCharsetConverter());
}

// The text (trimmed as asked, not empty-as-NULL) as a value of the
// parameter's type; false when it is none.
bool bindConverted(IBPP::Statement& statement, const wxString& text, const NodeData* node, int parameter,
                   IBPP::SDT type, int scale)
{
    // Numbers read the node's decimal separator as '.'.
    wxString replaced;
    const wxString& separator = node->decimalSeparator;
    const bool plainPoint = separator.empty() || (separator.length() == 1 && separator[0] == L'.');
    const wxString& number = plainPoint ? text : (replaced = numberText(text, node));
    const bool scaled = scale != 0 && (type == IBPP::sdSmallint || type == IBPP::sdInteger ||
                                       type == IBPP::sdLargeint);
    if (scaled) {
        // Exact from the decimal text: a double would lose digits beyond 15.
        int64_t value;
        if (!parseScaledText(number, scale, value))
            return false;
        statement->Set(parameter, scaledDecimalText(value, scale));
        return true;
    }

    switch (type) {
    case IBPP::sdBlob: {
        std::string bytes;
        if (!databaseText(text, bytes))
            return false;
        IBPP::Blob blob = IBPP::BlobFactory(statement->DatabasePtr(), statement->TransactionPtr());
        blob->Save(bytes);
        statement->Set(parameter, blob);
        return true;
    }
    case IBPP::sdString: {
        std::string bytes;
        if (!databaseText(text, bytes))
            return false;
        statement->Set(parameter, bytes);
        return true;
    }
    case IBPP::sdDate: {
        IBPP::Date value;
        if (!parseDateText(text, node->dateFormat, value))
            return false;
        statement->Set(parameter, value);
        return true;
    }
    case IBPP::sdTime: {
        IBPP::Time value;
        if (!parseTimeText(text, node->timeFormat, value))
            return false;
        statement->Set(parameter, value);
        return true;
    }
    case IBPP::sdTimestamp: {
        IBPP::Timestamp value;
        if (!parseTimestampText(text, node->timestampFormat, value))
            return false;
        statement->Set(parameter, value);
        return true;
    }
    case IBPP::sdDouble: {
        double value;
        if (!parseDoubleText(number, value))
            return false;
        statement->Set(parameter, value);
        return true;
    }
    case IBPP::sdFloat: {
        float value;
        if (!parseFloatText(number, value))
            return false;
        statement->Set(parameter, value);
        return true;
    }
    case IBPP::sdLargeint: {
        int64_t value;
        if (!parseInt64Text(number, value))
            return false;
        statement->Set(parameter, value);
        return true;
    }
    case IBPP::sdInteger:
    case IBPP::sdSmallint: {
        // A SMALLINT gets the 32-bit value: the kit refuses one out of range.
        int32_t value;
        if (!parseInt32Text(number, value))
            return false;
        statement->Set(parameter, value);
        return true;
    }
    case IBPP::sdBoolean: {
        bool value;
        if (!parseBooleanText(text, value))
            return false;
        statement->Set(parameter, value);
        return true;
    }
    case IBPP::sdArray:
    case IBPP::sdUnknown:
        break;
    }
    return false;
}

} // namespace

bool RecordProcessor::bindValue(IBPP::Statement& statement, wxString text, const NodeData* node,
                                int parameter, wxString& typeName)
{
    const IBPP::SDT type = statement->ParameterType(parameter);
    const int scale = statement->ParameterScale(parameter);

    if (node->trim || type == IBPP::sdBlob)
        text.Trim(true).Trim(false);
    if (text.empty() && (node->treatEmptyAsNull || type == IBPP::sdBlob)) {
        statement->SetNull(parameter);
        return true;
    }
    if (type == IBPP::sdArray)
        throw StopImportException(_("Array datatype not supported"));
    if (type == IBPP::sdUnknown)
        throw StopImportException(wxString::Format(
            _("Datatype not supported: column %s has a type that cannot be imported"),
            node->getDbName()));

    if (bindConverted(statement, text, node, parameter, type, scale))
        return true;
    // Named only on failure: it would be a copy for every value bound.
    typeName = parameterTypeName(type, scale);
    return false;
}

bool ImportRecordProcessor::bindRecord(RecordValues& values, int& columnNumber)
{
    const int n = static_cast<int>(std::count_if(columns.begin(), columns.end(), [](const NodeData* c) {
        return c->type != NodeKind::VirtualNone;
    }));
    columnNumber = 1;
    int keysSeen = 0;
    for (NodeData* node : columns) {
        if (node->type == NodeKind::VirtualNone)
            continue;
        const bool key = node->isPrimaryKey();
        const int whereParameter = key ? n + ++keysSeen : 0;

        wxString text;
        bool bound = false;
        if (values.getValue(node, text)) {
            wxString typeName;
            bound = true;
            if (insertNew)
                bound = bindValue(insertStatement, text, node, columnNumber, typeName);
            if (bound && updateExisting) {
                bound = bindValue(updateStatement, text, node, columnNumber, typeName);
                if (bound && key)
                    bound = bindValue(updateStatement, text, node, whereParameter, typeName);
            }
            if (!bound) {
                // The prompt lists just this column; the record stays its
                // parent so a linked column still finds its value.
                RecordValues failing(&values);
                failing.setValue(node, text);
                const int answer = RecordDialog::ask(
                    &failing, wxString::Format(_("Cannot convert value to target datatype: %s."), typeName),
                    "INVALID_VALUE", false, true);
                if (answer == wxID_OK)
                    return false;
            }
        }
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
    if (updateExisting &&
        std::none_of(columns.begin(), columns.end(), [](const NodeData* c) {
            return c->type != NodeKind::VirtualNone && c->isPrimaryKey();
        }))
        throw StopImportException(
            wxString::Format(_("Need primary key column(s) to update records in %s"), tableName));

    // Statement texts go in the connection character set, as every other
    // statement of the session does, so names outside ASCII reach the server intact.
    auto prepareText = [&session](IBPP::Statement& statement, const wxString& sql) {
        std::string text;
        if (!wxToStdChecked(sql, text, session.getCharsetConverter()))
            throw IBPP::LogicException(
                wxToStd(wxString::Format(_("The statement contains characters that the "
                                           "connection character set %s cannot hold."),
                                         session.getCharsetConverter().getCharset())));
        statement->Prepare(text);
    };
    if (insertNew)
        prepareText(insertStatement, insertSql);
    if (updateExisting)
        prepareText(updateStatement, updateSql);
}

bool ImportRecordProcessor::processRecord(RecordValues& values)
{
    int columnNumber = 0;
    try {
        if (!bindRecord(values, columnNumber))
            return false;
        return executeRecord(values);
    } catch (const IBPP::Exception& e) {
        if (reportErrors) {
            wxString message = _("Record cannot be imported\n\n");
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
            if (e.SqlCode() != -803)
                throw;
            if (updateExisting) {
                updateStatement->Execute();
                if (updateStatement->AffectedRows() > 0)
                    return true;
                // No row has this key: another unique key was violated.
                throw;
            }
            if (reportErrors)
                RecordDialog::ask(&values,
                                  _("The record with this key already exists in the database\n"
                                    "(or some other unique key is violated)"),
                                  "RECORD_EXISTS", true, false);
            return false;
        }
    }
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
    return true;
}
