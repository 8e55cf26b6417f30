#pragma once
// Input text to typed statement parameter values. Each conversion takes the
// whole text and refuses anything that is not plainly a value of its type:
// nothing is written to the database that the file did not say.

#include "ibpp/ibpp.h"

#include <wx/string.h>

#include <cstdint>
#include <string>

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

// The name a failure message shows for a parameter of this type and scale:
// "DOUBLE" for any scaled number, "INTEGER (32bit)", "BOOLEAN", ...; empty
// for arrays and unknown types.
const wxString& parameterTypeName(IBPP::SDT type, int scale);
