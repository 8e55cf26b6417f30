/*
 * Defines one column class per SQL type. Each moves a value between four forms: text read from an
 * import file (parseText), a slot in a row buffer (dataOffset, or stringIndex and blobIndex), a
 * fetched statement column (readFromStatement), and a bound parameter (bindToStatement). getText
 * turns the buffer back into text. A value missing from the buffer reads as empty text and binds
 * as NULL. File texts for numbers, dates and booleans pass through fileValue, which throws
 * TovError with the text when conversion fails. Strings and blobs are encoded through the column's
 * codec or the connection character set, and fetched binary bytes are kept so they can be written
 * back unchanged.
 */
#include "engine/ResultColumns.h"

#include "core/Charset.h"
#include "core/DatabaseSession.h"
#include "core/Errors.h"
#include "core/NodeData.h"
#include "engine/ImportValueConversion.h"
#include "engine/ResultRows.h"

#include <wx/intl.h>

namespace {

// Blob contents are read in pieces of this size.
constexpr int blobReadSize = 1024;

// Texts written into the database go through the connection's character
// set; one it cannot hold is refused rather than written as "".
std::string connectionText(const wxString& text)
{
    std::string out;
    // A failed conversion throws instead of returning a partial string.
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
    // refusal is filled in by encode and turned into a message that names the field.
    if (!codec.encode(text, out, &refusal))
        throw TovError(textRefusalMessage(field, refusal));
    return out;
}

wxString fixedText(double value, int decimals)
{
    // FromCDouble formats in the C locale, so the separator is always "." whatever the user's
    // locale, with exactly the given number of decimals.
    return wxString::FromCDouble(value, decimals);
}

// A file text by the one conversion the import binds with; error is the
// untranslated message: only a failure pays for its lookup.
ColumnValue fileValue(const wxString& text, const NodeData* node, IBPP::SDT type, int scale,
                      const char* error)
{
    ColumnValue value;
    // A failure throws the translated message followed by the offending text.
    if (!convertColumnText(text, node, type, scale, value))
        throw TovError(wxGetTranslation(error) + text);
    return value;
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
    // t/10 leaves three digits for the fraction, so 4567 prints as ".456".
    return wxString::Format("%02d:%02d:%02d.%03d", h, m, s, t / 10);
}

} // namespace

wxString int64Text(int64_t value)
{
    // Work on the magnitude unsigned: -INT64_MIN does not exist as int64_t.
    uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    // 21 characters hold the 20 digits of the largest uint64_t plus a minus sign.
    char digits[21];
    int at = 21;
    // The do-while writes "0" for zero.
    do {
        digits[--at] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        digits[--at] = '-';
    // Digits are filled from the end backwards, so the text starts at at and is 21 - at long.
    return wxString::FromAscii(digits + at, size_t(21 - at));
}

wxString blobDumpText(const std::string& bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Each byte takes two hex digits, each group of 8 bytes a space, and each 32 bytes a newline;
    // 2 more cover a final short group.
    out.reserve(bytes.size() * 2 + bytes.size() / 8 + bytes.size() / 32 + 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        out += hex[b >> 4];
        out += hex[b & 15];
        const size_t done = i + 1;
        // Example: 10 bytes give a space after byte 8 and another after byte 10. Byte 32 ends a
        // line with a space and a newline, so each line holds four groups.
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
    // This column shows a fixed placeholder instead of any value.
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
    // getInt returns false when the slot holds no value, so NULL shows as empty text.
    return row.getInt(dataOffset, value) ? wxString::Format("%d", int(value)) : wxString();
}

void IntegerColumnDef::parseText(DataGridRowBuffer& row, const wxString& text, const NodeData* node)
{
    const ColumnValue value =
        fileValue(text, node, IBPP::sdInteger, 0, wxTRANSLATE("Invalid integer numeric value: "));
    row.setInt(dataOffset, int32_t(value.integer));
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
    // The same pattern appears in each bind: a stored value is set, and a missing one becomes SQL
    // NULL.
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

void Int64ColumnDef::parseText(DataGridRowBuffer& row, const wxString& text, const NodeData* node)
{
    const ColumnValue value =
        fileValue(text, node, IBPP::sdLargeint, 0, wxTRANSLATE("Invalid 64bit numeric value: "));
    row.setInt64(dataOffset, value.integer);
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
    const ColumnValue value = fileValue(text, node, IBPP::sdDate, 0, wxTRANSLATE("Invalid date value: "));
    // The date is stored as its day number in a 4-byte int slot.
    row.setInt(dataOffset, value.date.GetDate());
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
    const ColumnValue value = fileValue(text, node, IBPP::sdTime, 0, wxTRANSLATE("Invalid time value: "));
    row.setInt(dataOffset, value.time.GetTime());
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
    // A timestamp uses two 4-byte slots, the day at dataOffset and the time at dataOffset + 4.
    // Both must be present for any text.
    if (!row.getInt(dataOffset, day) || !row.getInt(dataOffset + 4, time))
        return wxString();
    return dateText(day) + " " + timeText(time);
}

void TimestampColumnDef::parseText(DataGridRowBuffer& row, const wxString& text, const NodeData* node)
{
    const ColumnValue value =
        fileValue(text, node, IBPP::sdTimestamp, 0, wxTRANSLATE("Invalid timestamp value: "));
    row.setInt(dataOffset, value.timestamp.GetDate());
    row.setInt(dataOffset + 4, value.timestamp.GetTime());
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
    // If either half is missing, the whole timestamp binds as NULL.
    if (row.getInt(dataOffset, day) && row.getInt(dataOffset + 4, time))
        statement->Set(parameter, IBPP::Timestamp(IBPP::Date(day), IBPP::Time(time)));
    else
        statement->SetNull(parameter);
}

// ---- FloatColumnDef ----

wxString FloatColumnDef::getText(DataGridRowBuffer& row)
{
    float value = 0;
    // A float is always shown with 6 decimals.
    return row.getFloat(dataOffset, value) ? fixedText(value, 6) : wxString();
}

void FloatColumnDef::parseText(DataGridRowBuffer& row, const wxString& text, const NodeData* node)
{
    const ColumnValue value = fileValue(text, node, IBPP::sdFloat, 0, wxTRANSLATE("Invalid float numeric value: "));
    row.setFloat(dataOffset, value.single);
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
    // A positive scale sets the decimals shown; otherwise 6 are used.
    return fixedText(value, scale > 0 ? scale : 6);
}

void DoubleColumnDef::parseText(DataGridRowBuffer& row, const wxString& text, const NodeData* node)
{
    const ColumnValue value =
        fileValue(text, node, IBPP::sdDouble, 0, wxTRANSLATE("Invalid double numeric value: "));
    row.setDouble(dataOffset, value.real);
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
    // scaledDecimalText writes the text into buffer and returns its length.
    const size_t length = scaledDecimalText(value, scale, buffer);
    return wxString::FromAscii(buffer, length);
}

void ScaledColumnDef::parseText(DataGridRowBuffer& row, const wxString& text, const NodeData* node)
{
    // Rounded to the column's places as the import stores it.
    const ColumnValue value =
        fileValue(text, node, IBPP::sdLargeint, scale, wxTRANSLATE("Invalid double numeric value: "));
    // The buffer holds the value multiplied out by the scale: with scale 2, the text 123.45 is
    // stored as 12345.
    row.setInt64(dataOffset, value.integer);
}

void ScaledColumnDef::readFromStatement(DataGridRowBuffer& row, int column, IBPP::Statement& statement,
                                        const CharsetConverter&)
{
    // The kit's text is exact; a double is not.
    std::string text;
    // The scaled value is fetched as text and parsed with the column's scale.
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
    // Any nonzero stored value shows as "true".
    return value ? "true" : "false";
}

void BooleanColumnDef::parseText(DataGridRowBuffer& row, const wxString& text, const NodeData* node)
{
    const ColumnValue value = fileValue(text, node, IBPP::sdBoolean, 0, wxTRANSLATE("Invalid boolean value: "));
    row.setInt(dataOffset, int32_t(value.integer));
}

void BooleanColumnDef::readFromStatement(DataGridRowBuffer& row, int column, IBPP::Statement& statement,
                                         const CharsetConverter&)
{
    bool value = false;
    statement->Get(column, value);
    // A fetched bool is stored as 1 or 0 in an int slot.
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
    // The string slot caches decoded text. parseText, readFromStatement or an earlier call fills
    // it, and once filled the blob is not read again.
    const wxString& cached = row.getString(stringIndex);
    if (!cached.empty())
        return cached;
    IBPP::Blob* blob = row.getBlob(blobIndex);
    // No blob handle, or a null one, means NULL and shows as empty text.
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
    // The column codec is used if there is one. Otherwise the connection converter saved by
    // readFromStatement is used, then stdToWx's default. A binary blob becomes a hex dump.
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
    // Only the converter's address is kept, so it must outlive later getText calls on this row.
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
    // Otherwise only the handle is stored, and the content is read the first time getText is
    // called.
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
        // Text that was parsed or edited is encoded through the codec or the connection character
        // set. Both throw TovError if a character cannot be represented.
        bytes = hasCodec ? columnText(codec, getName(), row.getString(stringIndex))
                         : connectionText(row.getString(stringIndex));
    }
    // Each bind creates a new blob in the statement's own database and transaction, and saves it
    // before setting the parameter.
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
        // Decoded text then has trailing pad blanks trimmed to maxChars.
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
    // A maxChars of 0 means no limit.
    if (maxChars == 0 || text.length() <= maxChars)
        return text;
    // Never a character that is not a padding blank.
    size_t end = text.length();
    // Example: with maxChars 3, "ab    " becomes "ab " and "abcd  " becomes "abcd". Only trailing
    // blanks beyond the limit are removed.
    while (end > maxChars && text[end - 1] == ' ')
        --end;
    return text.Left(end);
}
