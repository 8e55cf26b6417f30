#include "engine/ResultColumns.h"

#include "core/Charset.h"
#include "core/DatabaseSession.h"
#include "core/DateTimeParser.h"
#include "core/Errors.h"
#include "core/NodeData.h"
#include "engine/ImportValueConversion.h"
#include "engine/RecordValues.h"
#include "engine/ResultRows.h"

#include <wx/intl.h>

#include <cfloat>
#include <climits>
#include <cmath>

namespace {

// Blob contents are read in pieces of this size.
constexpr int blobReadSize = 1024;

// Texts written into the database go through the connection's character
// set; one it cannot hold is refused rather than written as "".
std::string connectionText(const wxString& text)
{
    std::string out;
    if (!wxToStdChecked(text, out, getDatabaseSession().getCharsetConverter()))
        throw TovError(_("The value cannot be written in the connection character set: ") + text);
    return out;
}

// The same through a column's codec: a character the column cannot hold as
// itself is refused, naming it.
std::string columnText(const ColumnTextCodec& codec, const wxString& field, const wxString& text)
{
    std::string out;
    TextRefusal refusal;
    if (!codec.encode(text, out, &refusal))
        throw TovError(textRefusalMessage(field, refusal));
    return out;
}

wxString fixedText(double value, int decimals)
{
    return wxString::FromCDouble(value, decimals);
}

// error is the untranslated message: only a failure pays for its lookup.
double parseDouble(const wxString& text, const NodeData* node, const char* error)
{
    double value = 0;
    if (!numberText(text, node).ToCDouble(&value))
        throw TovError(wxGetTranslation(error) + text);
    return value;
}

// Formats of a column without a node: the ISO forms.
const wxString& dateFormatOf(const NodeData* node)
{
    static const wxString iso("%Y-%m-%d");
    return node ? node->dateFormat : iso;
}

const wxString& timeFormatOf(const NodeData* node)
{
    static const wxString iso("%H:%M:%S");
    return node ? node->timeFormat : iso;
}

const wxString& timestampFormatOf(const NodeData* node)
{
    static const wxString iso("%Y-%m-%d %H:%M:%S");
    return node ? node->timestampFormat : iso;
}

// The same parse as the comparison's, so a value shown is the value compared.
DateTimeParts parseParts(const wxString& text, const wxString& format, const char* error)
{
    DateTimeParts parts;
    parts.centuryPivot = 20;
    if (format.empty() || !parseDateTime(parts, text, format))
        throw TovError(wxGetTranslation(error) + text);
    return parts;
}

IBPP::Date dateOf(const DateTimeParts& p, const wxString& text, const char* error)
{
    try {
        return IBPP::Date(p.year, p.month + 1, p.day);
    } catch (const IBPP::Exception&) {
        throw TovError(wxGetTranslation(error) + text);
    }
}

IBPP::Time timeOf(const DateTimeParts& p, const wxString& text, const char* error)
{
    try {
        return IBPP::Time(p.hour, p.minute, p.second, p.millisecond * 10);
    } catch (const IBPP::Exception&) {
        throw TovError(wxGetTranslation(error) + text);
    }
}

wxString dateText(int day)
{
    int y = 0, m = 0, d = 0;
    IBPP::Date(day).GetDate(y, m, d);
    return wxString::Format("%04d-%02d-%02d", y, m, d);
}

wxString timeText(int time)
{
    int h = 0, m = 0, s = 0, t = 0;
    IBPP::Time(time).GetTime(h, m, s, t);
    return wxString::Format("%02d:%02d:%02d.%03d", h, m, s, t / 10);
}

} // namespace

wxString int64Text(int64_t value)
{
    // Work on the magnitude unsigned: -INT64_MIN does not exist as int64_t.
    uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    char digits[21];
    int at = 21;
    do {
        digits[--at] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        digits[--at] = '-';
    return wxString::FromAscii(digits + at, size_t(21 - at));
}

bool parseInt64(const wxString& text, int64_t& value)
{
    const size_t length = text.length();
    size_t at = 0;
    const bool negative = length > 0 && text[0] == '-';
    if (negative) {
        if (length == 1)
            return false;
        at = 1;
    }
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    uint64_t magnitude = 0;
    for (; at < length; ++at) {
        const wxUniChar c = text[at];
        if (c < '0' || c > '9')
            return false;
        const unsigned digit = unsigned(c.GetValue() - '0');
        if (magnitude > (limit - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    value = negative ? int64_t(uint64_t(0) - magnitude) : int64_t(magnitude);
    return true;
}

wxString blobDumpText(const std::string& bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2 + bytes.size() / 8 + bytes.size() / 32 + 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        out += hex[b >> 4];
        out += hex[b & 15];
        const size_t done = i + 1;
        if (done % 8 == 0 || done == bytes.size()) {
            out += ' ';
            if (done % 32 == 0)
                out += '\n';
        }
    }
    return wxString::FromAscii(out.c_str(), out.size());
}

// ---- DummyColumnDef ----

wxString DummyColumnDef::getText(DataGridRowBuffer&)
{
    return "[...]";
}

void DummyColumnDef::parseText(DataGridRowBuffer&, const wxString&, const NodeData*)
{
}

void DummyColumnDef::readFromStatement(DataGridRowBuffer&, int, IBPP::Statement&, const CharsetConverter&)
{
}

void DummyColumnDef::bindToStatement(DataGridRowBuffer&, int parameter, IBPP::Statement& statement)
{
    // Every parameter must be set before Execute; this column has no value.
    statement->SetNull(parameter);
}

// ---- IntegerColumnDef ----

wxString IntegerColumnDef::getText(DataGridRowBuffer& row)
{
    int32_t value = 0;
    return row.getInt(dataOffset, value) ? wxString::Format("%d", int(value)) : wxString();
}

void IntegerColumnDef::parseText(DataGridRowBuffer& row, const wxString& text, const NodeData*)
{
    long value = 0;
    if (!text.ToLong(&value, 10) || value < INT32_MIN || value > INT32_MAX)
        throw TovError(_("Invalid integer numeric value: ") + text);
    row.setInt(dataOffset, int32_t(value));
}

void IntegerColumnDef::readFromStatement(DataGridRowBuffer& row, int column, IBPP::Statement& statement,
                                         const CharsetConverter&)
{
    int32_t value = 0;
    statement->Get(column, value);
    row.setInt(dataOffset, value);
}

void IntegerColumnDef::bindToStatement(DataGridRowBuffer& row, int parameter, IBPP::Statement& statement)
{
    int32_t value = 0;
    if (row.getInt(dataOffset, value))
        statement->Set(parameter, value);
    else
        statement->SetNull(parameter);
}

// ---- Int64ColumnDef ----

wxString Int64ColumnDef::getText(DataGridRowBuffer& row)
{
    int64_t value = 0;
    return row.getInt64(dataOffset, value) ? int64Text(value) : wxString();
}

void Int64ColumnDef::parseText(DataGridRowBuffer& row, const wxString& text, const NodeData*)
{
    int64_t value = 0;
    if (!parseInt64(text, value))
        throw TovError(_("Invalid 64bit numeric value: ") + text);
    row.setInt64(dataOffset, value);
}

void Int64ColumnDef::readFromStatement(DataGridRowBuffer& row, int column, IBPP::Statement& statement,
                                       const CharsetConverter&)
{
    int64_t value = 0;
    statement->Get(column, value);
    row.setInt64(dataOffset, value);
}

void Int64ColumnDef::bindToStatement(DataGridRowBuffer& row, int parameter, IBPP::Statement& statement)
{
    int64_t value = 0;
    if (row.getInt64(dataOffset, value))
        statement->Set(parameter, value);
    else
        statement->SetNull(parameter);
}

// ---- DateColumnDef ----

wxString DateColumnDef::getText(DataGridRowBuffer& row)
{
    int32_t day = 0;
    return row.getInt(dataOffset, day) ? dateText(day) : wxString();
}

void DateColumnDef::parseText(DataGridRowBuffer& row, const wxString& text, const NodeData* node)
{
    const char* const error = wxTRANSLATE("Invalid date value: ");
    const DateTimeParts parts = parseParts(text, dateFormatOf(node), error);
    row.setInt(dataOffset, dateOf(parts, text, error).GetDate());
}

void DateColumnDef::readFromStatement(DataGridRowBuffer& row, int column, IBPP::Statement& statement,
                                      const CharsetConverter&)
{
    IBPP::Date value;
    statement->Get(column, value);
    row.setInt(dataOffset, value.GetDate());
}

void DateColumnDef::bindToStatement(DataGridRowBuffer& row, int parameter, IBPP::Statement& statement)
{
    int32_t day = 0;
    if (row.getInt(dataOffset, day))
        statement->Set(parameter, IBPP::Date(day));
    else
        statement->SetNull(parameter);
}

// ---- TimeColumnDef ----

wxString TimeColumnDef::getText(DataGridRowBuffer& row)
{
    int32_t time = 0;
    return row.getInt(dataOffset, time) ? timeText(time) : wxString();
}

void TimeColumnDef::parseText(DataGridRowBuffer& row, const wxString& text, const NodeData* node)
{
    const char* const error = wxTRANSLATE("Invalid time value: ");
    const DateTimeParts parts = parseParts(text, timeFormatOf(node), error);
    row.setInt(dataOffset, timeOf(parts, text, error).GetTime());
}

void TimeColumnDef::readFromStatement(DataGridRowBuffer& row, int column, IBPP::Statement& statement,
                                      const CharsetConverter&)
{
    IBPP::Time value;
    statement->Get(column, value);
    row.setInt(dataOffset, value.GetTime());
}

void TimeColumnDef::bindToStatement(DataGridRowBuffer& row, int parameter, IBPP::Statement& statement)
{
    int32_t time = 0;
    if (row.getInt(dataOffset, time))
        statement->Set(parameter, IBPP::Time(time));
    else
        statement->SetNull(parameter);
}

// ---- TimestampColumnDef ----

wxString TimestampColumnDef::getText(DataGridRowBuffer& row)
{
    int32_t day = 0, time = 0;
    if (!row.getInt(dataOffset, day) || !row.getInt(dataOffset + 4, time))
        return wxString();
    return dateText(day) + " " + timeText(time);
}

void TimestampColumnDef::parseText(DataGridRowBuffer& row, const wxString& text, const NodeData* node)
{
    const char* const error = wxTRANSLATE("Invalid timestamp value: ");
    const DateTimeParts parts = parseParts(text, timestampFormatOf(node), error);
    const IBPP::Date date = dateOf(parts, text, error);
    const IBPP::Time time = timeOf(parts, text, error);
    row.setInt(dataOffset, date.GetDate());
    row.setInt(dataOffset + 4, time.GetTime());
}

void TimestampColumnDef::readFromStatement(DataGridRowBuffer& row, int column, IBPP::Statement& statement,
                                           const CharsetConverter&)
{
    IBPP::Timestamp value;
    statement->Get(column, value);
    row.setInt(dataOffset, value.GetDate());
    row.setInt(dataOffset + 4, value.GetTime());
}

void TimestampColumnDef::bindToStatement(DataGridRowBuffer& row, int parameter, IBPP::Statement& statement)
{
    int32_t day = 0, time = 0;
    if (row.getInt(dataOffset, day) && row.getInt(dataOffset + 4, time))
        statement->Set(parameter, IBPP::Timestamp(IBPP::Date(day), IBPP::Time(time)));
    else
        statement->SetNull(parameter);
}

// ---- FloatColumnDef ----

wxString FloatColumnDef::getText(DataGridRowBuffer& row)
{
    float value = 0;
    return row.getFloat(dataOffset, value) ? fixedText(value, 6) : wxString();
}

void FloatColumnDef::parseText(DataGridRowBuffer& row, const wxString& text, const NodeData* node)
{
    const char* const error = wxTRANSLATE("Invalid float numeric value: ");
    const double value = parseDouble(text, node, error);
    // Beyond single precision the column cannot hold it.
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX)
        throw TovError(wxGetTranslation(error) + text);
    row.setFloat(dataOffset, float(value));
}

void FloatColumnDef::readFromStatement(DataGridRowBuffer& row, int column, IBPP::Statement& statement,
                                       const CharsetConverter&)
{
    float value = 0;
    statement->Get(column, value);
    row.setFloat(dataOffset, value);
}

void FloatColumnDef::bindToStatement(DataGridRowBuffer& row, int parameter, IBPP::Statement& statement)
{
    float value = 0;
    if (row.getFloat(dataOffset, value))
        statement->Set(parameter, double(value));
    else
        statement->SetNull(parameter);
}

// ---- DoubleColumnDef ----

wxString DoubleColumnDef::getText(DataGridRowBuffer& row)
{
    double value = 0;
    if (!row.getDouble(dataOffset, value))
        return wxString();
    return fixedText(value, scale > 0 ? scale : 6);
}

void DoubleColumnDef::parseText(DataGridRowBuffer& row, const wxString& text, const NodeData* node)
{
    row.setDouble(dataOffset, parseDouble(text, node, wxTRANSLATE("Invalid double numeric value: ")));
}

void DoubleColumnDef::readFromStatement(DataGridRowBuffer& row, int column, IBPP::Statement& statement,
                                        const CharsetConverter&)
{
    double value = 0;
    statement->Get(column, value);
    row.setDouble(dataOffset, value);
}

void DoubleColumnDef::bindToStatement(DataGridRowBuffer& row, int parameter, IBPP::Statement& statement)
{
    double value = 0;
    if (row.getDouble(dataOffset, value))
        statement->Set(parameter, value);
    else
        statement->SetNull(parameter);
}

// ---- ScaledColumnDef ----

wxString ScaledColumnDef::getText(DataGridRowBuffer& row)
{
    int64_t value = 0;
    if (!row.getInt64(dataOffset, value))
        return wxString();
    char buffer[scaledTextSize];
    const size_t length = scaledDecimalText(value, scale, buffer);
    return wxString::FromAscii(buffer, length);
}

void ScaledColumnDef::parseText(DataGridRowBuffer& row, const wxString& text, const NodeData* node)
{
    // Rounded to the column's places as the import stores it.
    int64_t value = 0;
    if (!parseScaledText(numberText(text, node), scale, value))
        throw TovError(_("Invalid double numeric value: ") + text);
    row.setInt64(dataOffset, value);
}

void ScaledColumnDef::readFromStatement(DataGridRowBuffer& row, int column, IBPP::Statement& statement,
                                        const CharsetConverter&)
{
    // The kit's text is exact; a double is not.
    std::string text;
    statement->Get(column, text);
    int64_t value = 0;
    if (!parseScaledText(wxString::FromAscii(text.c_str(), text.size()), scale, value))
        throw TovError(_("Invalid double numeric value: ") + wxString::FromAscii(text.c_str(), text.size()));
    row.setInt64(dataOffset, value);
}

void ScaledColumnDef::bindToStatement(DataGridRowBuffer& row, int parameter, IBPP::Statement& statement)
{
    int64_t value = 0;
    if (row.getInt64(dataOffset, value))
        statement->SetScaled(parameter, value);
    else
        statement->SetNull(parameter);
}

// ---- BooleanColumnDef ----

wxString BooleanColumnDef::getText(DataGridRowBuffer& row)
{
    int32_t value = 0;
    if (!row.getInt(dataOffset, value))
        return wxString();
    return value ? "true" : "false";
}

void BooleanColumnDef::parseText(DataGridRowBuffer& row, const wxString& text, const NodeData*)
{
    // What Firebird itself accepts as a boolean literal.
    wxString word = text;
    word.Trim(true).Trim(false);
    if (word.IsSameAs("true", false))
        row.setInt(dataOffset, 1);
    else if (word.IsSameAs("false", false))
        row.setInt(dataOffset, 0);
    else
        throw TovError(_("Invalid boolean value: ") + text);
}

void BooleanColumnDef::readFromStatement(DataGridRowBuffer& row, int column, IBPP::Statement& statement,
                                         const CharsetConverter&)
{
    bool value = false;
    statement->Get(column, value);
    row.setInt(dataOffset, value ? 1 : 0);
}

void BooleanColumnDef::bindToStatement(DataGridRowBuffer& row, int parameter, IBPP::Statement& statement)
{
    int32_t value = 0;
    if (row.getInt(dataOffset, value))
        statement->Set(parameter, value != 0);
    else
        statement->SetNull(parameter);
}

// ---- BlobColumnDef ----

wxString BlobColumnDef::getText(DataGridRowBuffer& row)
{
    const wxString& cached = row.getString(stringIndex);
    if (!cached.empty())
        return cached;
    IBPP::Blob* blob = row.getBlob(blobIndex);
    if (!blob || !*blob)
        return wxString();
    // Read it whole before decoding: a character may straddle two pieces.
    std::string bytes;
    char buffer[blobReadSize];
    (*blob)->Open();
    try {
        int got = 0;
        while ((got = (*blob)->Read(buffer, blobReadSize)) > 0)
            bytes.append(buffer, size_t(got));
    } catch (...) {
        try {
            (*blob)->Close();
        } catch (...) {
        }
        throw;
    }
    (*blob)->Close();
    wxString text;
    if (isText && hasCodec)
        text = codec.decode(bytes);
    else if (isText)
        text = converter ? stdToWx(bytes, *converter) : stdToWx(bytes);
    else
        text = blobDumpText(bytes);
    row.setString(stringIndex, text);
    return text;
}

void BlobColumnDef::parseText(DataGridRowBuffer& row, const wxString& text, const NodeData*)
{
    row.setString(stringIndex, text);
}

void BlobColumnDef::readFromStatement(DataGridRowBuffer& row, int column, IBPP::Statement& statement,
                                      const CharsetConverter& connectionConverter)
{
    converter = &connectionConverter;
    IBPP::Blob blob = IBPP::BlobFactory(statement->DatabasePtr(), statement->TransactionPtr());
    statement->Get(column, blob);
    if (isText && hasCodec && codec.convertsOnServer()) {
        // The server hands out a converted copy that ends with the
        // transaction: its text is read now.
        std::string bytes;
        blob->Load(bytes);
        row.setString(stringIndex, codec.decode(bytes));
        return;
    }
    row.setBlob(blobIndex, blob);
}

void BlobColumnDef::bindToStatement(DataGridRowBuffer& row, int parameter, IBPP::Statement& statement)
{
    std::string bytes;
    IBPP::Blob* fetched = row.getBlob(blobIndex);
    if (fetched && *fetched) {
        // A database value goes back as its own bytes, never as the text
        // shown for it (a binary blob shows a hex dump).
        (*fetched)->Load(bytes);
    } else {
        bytes = hasCodec ? columnText(codec, getName(), row.getString(stringIndex))
                         : connectionText(row.getString(stringIndex));
    }
    IBPP::Blob blob = IBPP::BlobFactory(statement->DatabasePtr(), statement->TransactionPtr());
    blob->Save(bytes);
    statement->Set(parameter, blob);
}

// ---- StringColumnDef ----

wxString StringColumnDef::getText(DataGridRowBuffer& row)
{
    return row.getString(stringIndex);
}

void StringColumnDef::parseText(DataGridRowBuffer& row, const wxString& text, const NodeData*)
{
    row.setString(stringIndex, text);
}

void StringColumnDef::readFromStatement(DataGridRowBuffer& row, int column, IBPP::Statement& statement,
                                        const CharsetConverter& converter)
{
    std::string value;
    statement->Get(column, value);
    // OCTETS: bytes, not characters.
    if (statement->ColumnSubtype(column) == 1) {
        static const char hex[] = "0123456789abcdef";
        std::string out;
        out.reserve(value.size() * 2);
        for (unsigned char b : value) {
            out += hex[b >> 4];
            out += hex[b & 15];
        }
        row.setString(stringIndex, wxString::FromAscii(out.c_str(), out.size()));
        row.setBytes(stringIndex, value);
    } else {
        row.setString(stringIndex, cutCharPadding(hasCodec ? codec.decode(value) : stdToWx(value, converter),
                                                  maxChars));
    }
}

void StringColumnDef::bindToStatement(DataGridRowBuffer& row, int parameter, IBPP::Statement& statement)
{
    // A fetched binary value goes back as its bytes, never as its hex text.
    if (const std::string* bytes = row.getBytes(stringIndex))
        statement->Set(parameter, *bytes);
    else if (hasCodec)
        statement->Set(parameter, columnText(codec, getName(), row.getString(stringIndex)));
    else
        statement->Set(parameter, connectionText(row.getString(stringIndex)));
}

wxString cutCharPadding(const wxString& text, unsigned maxChars)
{
    if (maxChars == 0 || text.length() <= maxChars)
        return text;
    // Never a character that is not a padding blank.
    size_t end = text.length();
    while (end > maxChars && text[end - 1] == ' ')
        --end;
    return text.Left(end);
}
