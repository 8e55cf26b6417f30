#pragma once
// Input text to typed statement parameter values. Each conversion takes the
// whole text and refuses anything that is not plainly a value of its type:
// nothing is written to the database that the file did not say.

#include "ibpp/ibpp.h"

#include <wx/string.h>

#include <cstdint>
#include <string>

class NodeData;

// Optional leading white space and sign, then decimal digits; the whole text
// must be one integer within 32 bits.
bool parseInt32Text(const wxString& text, int32_t& value);
// Decimal digits, the first may be '-'; no white space, no '+', not empty,
// within 64 bits.
bool parseInt64Text(const wxString& text, int64_t& value);
// A plain decimal number: optional leading white space and sign, digits with
// at most one '.', at least one digit. No exponent, hex, "nan" or "inf".
bool parseDoubleText(const wxString& text, double& value);
// As parseDoubleText, then narrowed; a value beyond float's range fails.
bool parseFloatText(const wxString& text, float& value);
// The decimal number of parseDoubleText as an integer scaled by 10^scale
// (scale 0 to 18), rounded half away from zero at the last kept digit,
// exactly: no binary rounding, no loss beyond 15 digits. False when it does
// not fit 64 bits.
bool parseScaledText(const wxString& text, int scale, int64_t& scaled);
// The same rule over 8-bit text, each byte the character of its value (the
// kit's text of a stored number), without building a wxString.
bool parseScaledText(const char* text, size_t length, int scale, int64_t& scaled);
// The scaled integer as decimal text with `scale` places ("-12.50").
std::string scaledDecimalText(int64_t scaled, int scale);
// The same into buffer (at least scaledTextSize chars, NUL-terminated);
// returns the length.
constexpr size_t scaledTextSize = 48;
size_t scaledDecimalText(int64_t scaled, int scale, char* buffer);
// "true" or "false" in any case, white space around allowed.
bool parseBooleanText(const wxString& text, bool& value);

// Dates and times through the program's date and time parser, two-digit
// years pivoting at 20. They fail for an empty format, a parse that fails or
// that consumed no non-blank character of the text, and values outside the
// calendar (years 1-9999, seconds 0-59).
bool parseDateText(const wxString& text, const wxString& format, IBPP::Date& value);
bool parseTimeText(const wxString& text, const wxString& format, IBPP::Time& value);
bool parseTimestampText(const wxString& text, const wxString& format, IBPP::Timestamp& value);

// A file text as the value of one column, the one rule by which the import
// binds it and the comparer compares, shows and writes it.
//
// First the text itself: trimmed at both ends when the node trims (a blob
// always), then NULL when it is empty and the node reads empty texts as
// NULL (a blob always). Returns the text to convert, or nullptr for NULL;
// scratch holds the trimmed copy when one was needed.
const wxString* columnValueText(const wxString& text, const NodeData* node, IBPP::SDT type,
                                wxString& scratch);

// The value of a column that holds no text: which member is set follows the
// type (and scale: integer storage with a scale is a scaled number).
struct ColumnValue
{
    // SMALLINT and INTEGER (32 bits; the kit refuses a SMALLINT beyond its
    // range), BIGINT, a scaled number as its scaled integer, BOOLEAN 0 or 1.
    int64_t integer = 0;
    double real = 0;
    float single = 0;
    IBPP::Date date;
    IBPP::Time time;
    IBPP::Timestamp timestamp;
};
// True when the integer storage of this type holds a scaled number.
bool isScaledType(IBPP::SDT type, int scale);
// The text (after columnValueText) as a value of a column that is neither
// text nor blob: numbers read the node's decimal separator as '.', dates
// and times the node's formats (the ISO forms without a node). False when
// it is no such value, or the type holds text or nothing convertible.
bool convertColumnText(const wxString& text, const NodeData* node, IBPP::SDT type, int scale,
                       ColumnValue& value);

// The name a failure message shows for a parameter of this type and scale:
// "DOUBLE" for any scaled number, "INTEGER (32bit)", "BOOLEAN", ...; empty
// for arrays and unknown types.
const wxString& parameterTypeName(IBPP::SDT type, int scale);
