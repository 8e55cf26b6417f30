/*
 * Turns the text of one input field into a typed parameter value for the database kit.
 * splitDecimal reads the sign, integer digits and fraction digits in place. Each number parser
 * then builds its value from those parts: an exact scaled integer, 32- or 64-bit integers with
 * overflow checks, or a double through from_chars. Dates and times go through parseDateTime and
 * are then checked against the calendar. columnValueText decides trimming and NULL first;
 * convertColumnText then picks the parser by the column's type and scale, using the node's decimal
 * separator and formats. Scaled integers can also be written back as decimal text.
 */
#include "engine/ImportValueConversion.h"

#include "core/DateTimeParser.h"
#include "core/NodeData.h"
#include "engine/RecordValues.h"

#include <charconv>
#include <cmath>
#include <cwctype>
#include <limits>

namespace {

// White space as iswspace has it, without the library call for the
// characters numbers and dates are made of.
inline bool isSpace(wchar_t c)
{
    // ASCII is tested directly: space, and tab through carriage return (codes 9 to 13).
    if (c < 128)
        return c == ' ' || (c >= '\t' && c <= '\r');
    return std::iswspace(static_cast<wint_t>(c)) != 0;
}

// The parts of a plain decimal number: its digits, read in place.
struct DecimalText
{
    bool negative = false;
    const wxChar* integerDigits = nullptr;
    size_t integerCount = 0;
    const wxChar* fractionDigits = nullptr;
    size_t fractionCount = 0;
};

// Optional leading white space, optional sign (and '+' only when allowed),
// digits with at most one '.' when allowed; at least one digit; nothing else.
bool splitDecimal(const wxChar* it, const wxChar* const end, bool allowPoint, DecimalText& out)
{
    while (it != end && isSpace(*it))
        ++it;
    // At most one sign is read; a second sign is not a digit, so the final check fails.
    if (it != end && (*it == '-' || *it == '+')) {
        out.negative = *it == '-';
        ++it;
    }
    out.integerDigits = it;
    while (it != end && *it >= '0' && *it <= '9')
        ++it;
    out.integerCount = static_cast<size_t>(it - out.integerDigits);
    out.fractionDigits = it;
    // A '.' met without allowPoint is left unread, so the text fails; "5." and ".5" both pass
    // because each has one digit.
    if (it != end && *it == '.' && allowPoint) {
        out.fractionDigits = ++it;
        while (it != end && *it >= '0' && *it <= '9')
            ++it;
        out.fractionCount = static_cast<size_t>(it - out.fractionDigits);
    }
    // Trailing white space is never skipped: " 12" passes, "12 " fails.
    return it == end && out.integerCount + out.fractionCount > 0;
}

bool splitDecimal(const wxString& text, bool allowPoint, DecimalText& out)
{
    const wxChar* begin = text.wc_str();
    return splitDecimal(begin, begin + text.length(), allowPoint, out);
}

bool parseScaledChars(const wxChar* begin, size_t length, int scale, int64_t& scaled)
{
    // 10^18 is the largest power of ten that int64 holds.
    if (scale < 0 || scale > 18)
        return false;
    DecimalText d;
    if (!splitDecimal(begin, begin + length, true, d))
        return false;
    // The magnitude unsigned: the smallest value has no positive twin.
    const uint64_t limit =
        uint64_t(std::numeric_limits<int64_t>::max()) + (d.negative ? 1u : 0u);
    uint64_t magnitude = 0;
    auto add = [&](wxChar c) {
        const unsigned digit = unsigned(c - '0');
        // This tests before multiplying: magnitude*10 + digit <= limit holds exactly when
        // magnitude <= (limit - digit) / 10 in integer division.
        if (magnitude > (limit - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
        return true;
    };
    for (size_t i = 0; i < d.integerCount; ++i)
        if (!add(d.integerDigits[i]))
            return false;
    const size_t places = static_cast<size_t>(scale);
    // Missing places are padded with zeros: "1.5" at scale 2 adds the digits 1, 5, 0 and gives
    // 150.
    for (size_t i = 0; i < places; ++i)
        if (!add(i < d.fractionCount ? d.fractionDigits[i] : '0'))
            return false;
    // Only the first dropped digit decides, and it acts on the magnitude, so halves round away
    // from zero: "-1.235" at scale 2 gives 123, then 124, then -124.
    if (d.fractionCount > places && d.fractionDigits[places] >= '5') {
        if (magnitude == limit)
            return false;
        ++magnitude;
    }
    // Negating in unsigned and then casting turns a magnitude of 2^63 into int64's minimum.
    scaled = d.negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

// Appends one digit to a non-negative value; on overflow it returns false and the caller drops the
// value.
bool accumulate(int64_t& value, wxChar digit)
{
    return !__builtin_mul_overflow(value, 10, &value) &&
           !__builtin_add_overflow(value, digit - '0', &value);
}

int daysInMonth(int month0, int year)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // month0 counts from 0, so 1 is February; 1900 is not a leap year, 2000 is.
    return month0 == 1 && leap ? 29 : days[month0];
}

bool parseParts(const wxString& text, const wxString& format, DateTimeParts& parts)
{
    // An empty format would read every text as 1 January of this year.
    if (format.empty())
        return false;
    parts.centuryPivot = 20;
    const wxChar* start = text.wc_str();
    const wxChar* end = parseDateTime(parts, text, format);
    // A null end means the parser failed; otherwise end marks how far it read.
    if (!end)
        return false;
    bool consumedSomething = false;
    // A format made only of literals could succeed without reading any field; requiring one
    // non-blank character read keeps an all-blank text from passing.
    for (const wxChar* p = start; p < end; ++p) {
        if (!isSpace(*p)) {
            consumedSomething = true;
            break;
        }
    }
    return consumedSomething;
}

bool validDate(const DateTimeParts& p)
{
    // The day is checked against its own month, so 29 February passes only in leap years.
    return p.year >= 1 && p.year <= 9999 && p.month >= 0 && p.month <= 11 && p.day >= 1 &&
           p.day <= daysInMonth(p.month, p.year);
}

bool validTime(const DateTimeParts& p)
{
    return p.hour <= 23 && p.minute <= 59 && p.second <= 59 && p.millisecond >= 0 &&
           p.millisecond <= 999;
}

IBPP::Date kitDate(const DateTimeParts& p)
{
    // Adds one to convert the 0-based month to the kit's 1-based month.
    return IBPP::Date(p.year, p.month + 1, p.day);
}

// The kit counts ten-thousandths of a second.
IBPP::Time kitTime(const DateTimeParts& p)
{
    // Example: 250 ms becomes 2500.
    return IBPP::Time(p.hour, p.minute, p.second, p.millisecond * 10);
}

} // namespace

bool parseInt32Text(const wxString& text, int32_t& value)
{
    int64_t wide;
    DecimalText d;
    if (!splitDecimal(text, false, d))
        return false;
    wide = 0;
    for (size_t i = 0; i < d.integerCount; ++i) {
        // The cap of max + 1 lets "-2147483648" through; the range check after the sign rejects
        // "2147483648". Capping each step also keeps the later multiplications far from int64
        // overflow.
        if (!accumulate(wide, d.integerDigits[i]) || wide > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            return false;
    }
    if (d.negative)
        wide = -wide;
    if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int32_t>(wide);
    return true;
}

bool parseInt64Text(const wxString& text, int64_t& value)
{
    const wxChar* it = text.wc_str();
    const wxChar* const end = it + text.length();
    // No splitDecimal here: leading white space and '+' both fail.
    const bool negative = it != end && *it == '-';
    if (negative)
        ++it;
    if (it == end)
        return false;
    // Accumulated negatively so that the most negative value fits.
    int64_t result = 0;
    for (; it != end; ++it) {
        const wxChar c = *it;
        if (c < '0' || c > '9')
            return false;
        const int digit = static_cast<int>(c - '0');
        // Building the value as a negative lets -9223372036854775808 fit; the positive text of
        // that magnitude is refused just below.
        if (__builtin_mul_overflow(result, 10, &result) ||
            __builtin_sub_overflow(result, digit, &result))
            return false;
    }
    if (!negative) {
        if (result == std::numeric_limits<int64_t>::min())
            return false;
        result = -result;
    }
    value = result;
    return true;
}

bool parseDoubleText(const wxString& text, double& value)
{
    DecimalText d;
    if (!splitDecimal(text, true, d))
        return false;
    // The ASCII form for from_chars; on the stack for ordinary lengths.
    const size_t length = 3 + d.integerCount + d.fractionCount;
    char small[64];
    std::string large;
    char* plain = small;
    if (length > sizeof small) {
        large.resize(length);
        plain = &large[0];
    }
    char* out = plain;
    if (d.negative)
        *out++ = '-';
    // ".5" is written as "0.5"; "5." is written as "5", since the point goes out only with
    // fraction digits.
    if (d.integerCount == 0)
        *out++ = '0';
    for (size_t i = 0; i < d.integerCount; ++i)
        *out++ = static_cast<char>(d.integerDigits[i]);
    if (d.fractionCount) {
        *out++ = '.';
        for (size_t i = 0; i < d.fractionCount; ++i)
            *out++ = static_cast<char>(d.fractionDigits[i]);
    }
    double result = 0;
    const auto [next, ec] = std::from_chars(plain, out, result);
    // Far too many digits is out of range; a tiny fraction is just small.
    if (next != out || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return false;
    // Out of range with only zero integer digits is an underflow, a fraction with hundreds of
    // leading zeros, and is read as a signed zero; with any nonzero integer digit it is an
    // overflow and fails.
    if (ec == std::errc::result_out_of_range) {
        for (size_t i = 0; i < d.integerCount; ++i)
            if (d.integerDigits[i] != '0')
                return false;
        result = d.negative ? -0.0 : 0.0;
    }
    if (!std::isfinite(result))
        return false;
    value = result;
    return true;
}

bool parseFloatText(const wxString& text, float& value)
{
    double wide;
    // The range is tested on the double, since converting a double beyond float's range to float
    // is undefined behaviour.
    if (!parseDoubleText(text, wide) || std::fabs(wide) > std::numeric_limits<float>::max())
        return false;
    value = static_cast<float>(wide);
    return true;
}

bool parseScaledText(const wxString& text, int scale, int64_t& scaled)
{
    return parseScaledChars(text.wc_str(), text.length(), scale, scaled);
}

bool parseScaledText(const char* text, size_t length, int scale, int64_t& scaled)
{
    // Each byte as the character of its value, as wxString::FromAscii reads
    // it; on the stack for the lengths numbers have.
    wchar_t small[64] = {};
    std::wstring large;
    wchar_t* wide = small;
    if (length > sizeof small / sizeof small[0]) {
        large.resize(length);
        wide = &large[0];
    }
    for (size_t i = 0; i < length; ++i)
        wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
    return parseScaledChars(wide, length, scale, scaled);
}

size_t scaledDecimalText(int64_t scaled, int scale, char* buffer)
{
    // Digits of the magnitude, from the right; int64 min has no positive twin.
    uint64_t magnitude = scaled < 0 ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
    // Twenty digits hold any 64-bit magnitude.
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    // At least one digit before the point.
    while (scale > 0 && count <= scale)
        digits[count++] = '0';
    char* out = buffer;
    if (scaled < 0)
        *out++ = '-';
    // Digits go out most significant first, with the point after index scale: 5 at scale 2 is
    // padded to "005" and printed as "0.05"; -1250 at scale 2 prints "-12.50".
    for (int i = count - 1; i >= 0; --i) {
        *out++ = digits[i];
        if (i == scale && scale > 0)
            *out++ = '.';
    }
    *out = '\0';
    return static_cast<size_t>(out - buffer);
}

std::string scaledDecimalText(int64_t scaled, int scale)
{
    char buffer[scaledTextSize];
    const size_t length = scaledDecimalText(scaled, scale, buffer);
    return std::string(buffer, length);
}

bool parseBooleanText(const wxString& text, bool& value)
{
    wxString word = text;
    // Trim strips white space from both ends first, so " TRUE " passes; "yes" and "1" fail.
    word.Trim(true).Trim(false);
    if (word.CmpNoCase("true") == 0) {
        value = true;
        return true;
    }
    if (word.CmpNoCase("false") == 0) {
        value = false;
        return true;
    }
    return false;
}

bool parseDateText(const wxString& text, const wxString& format, IBPP::Date& value)
{
    DateTimeParts parts;
    if (!parseParts(text, format, parts) || !validDate(parts))
        return false;
    value = kitDate(parts);
    return true;
}

bool parseTimeText(const wxString& text, const wxString& format, IBPP::Time& value)
{
    DateTimeParts parts;
    if (!parseParts(text, format, parts) || !validTime(parts))
        return false;
    value = kitTime(parts);
    return true;
}

bool parseTimestampText(const wxString& text, const wxString& format, IBPP::Timestamp& value)
{
    DateTimeParts parts;
    if (!parseParts(text, format, parts) || !validDate(parts) || !validTime(parts))
        return false;
    value = IBPP::Timestamp(kitDate(parts), kitTime(parts));
    return true;
}

namespace {

// Whether Trim would change the text (it takes ASCII white space from
// either end; most texts have none, and then no copy is made).
bool needsTrim(const wxString& text)
{
    if (text.empty())
        return false;
    auto blank = [](wxChar c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    // Only the two end characters are tested, because Trim removes only from the ends.
    return blank(text.wc_str()[0]) || blank(text.wc_str()[text.length() - 1]);
}

// Formats of a column without a node: the ISO forms.
const wxString& dateFormatOf(const NodeData* node)
{
    static const wxString iso("%Y-%m-%d");
    // A node's own format is used even when it is empty, and then parseParts fails.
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

} // namespace

const wxString* columnValueText(const wxString& text, const NodeData* node, IBPP::SDT type,
                                wxString& scratch)
{
    const bool blob = type == IBPP::sdBlob;
    const wxString* value = &text;
    // A blob always trims and reads empty as NULL, whatever the node says; other types do so only
    // when a node asks.
    if ((blob || (node && node->trim)) && needsTrim(text)) {
        scratch = text;
        scratch.Trim(true).Trim(false);
        value = &scratch;
    }
    // Emptiness is tested after trimming, so an all-blank field becomes NULL for a node that both
    // trims and treats empty as NULL.
    if (value->empty() && (blob || (node && node->treatEmptyAsNull)))
        return nullptr;
    return value;
}

bool isScaledType(IBPP::SDT type, int scale)
{
    return scale != 0 &&
           (type == IBPP::sdSmallint || type == IBPP::sdInteger || type == IBPP::sdLargeint);
}

bool convertColumnText(const wxString& text, const NodeData* node, IBPP::SDT type, int scale,
                       ColumnValue& value)
{
    // Numbers read the node's decimal separator as '.'; most nodes keep
    // '.', and then no copy is made.
    wxString replaced;
    const bool plainPoint = !node || node->decimalSeparator.empty() ||
                            (node->decimalSeparator.length() == 1 && node->decimalSeparator[0] == L'.');
    const wxString& number = plainPoint ? text : (replaced = numberText(text, node));
    // Scaled types are caught before the switch: an INTEGER column with scale 2 reads "12.345" as
    // 1235 instead of refusing the fraction.
    if (isScaledType(type, scale))
        // Exact from the decimal text: a double would lose digits beyond 15.
        return parseScaledText(number, scale, value.integer);
    switch (type) {
    // Dates, times and booleans read the raw text; the separator rewrite applies only to numbers.
    case IBPP::sdDate:
        return parseDateText(text, dateFormatOf(node), value.date);
    case IBPP::sdTime:
        return parseTimeText(text, timeFormatOf(node), value.time);
    case IBPP::sdTimestamp:
        return parseTimestampText(text, timestampFormatOf(node), value.timestamp);
    case IBPP::sdDouble:
        return parseDoubleText(number, value.real);
    case IBPP::sdFloat:
        return parseFloatText(number, value.single);
    case IBPP::sdLargeint:
        return parseInt64Text(number, value.integer);
    case IBPP::sdInteger:
    case IBPP::sdSmallint: {
        int32_t narrow = 0;
        if (!parseInt32Text(number, narrow))
            return false;
        value.integer = narrow;
        return true;
    }
    case IBPP::sdBoolean: {
        bool flag = false;
        if (!parseBooleanText(text, flag))
            return false;
        value.integer = flag ? 1 : 0;
        return true;
    }
    case IBPP::sdBlob:
    case IBPP::sdString:
    case IBPP::sdArray:
    case IBPP::sdUnknown:
        // Text, blob, array and unknown types leave the switch and report false.
        break;
    }
    return false;
}

const wxString& parameterTypeName(IBPP::SDT type, int scale)
{
    // Built once: a name is looked up for every value bound.
    static const wxString blob("BLOB"), date("DATE"), time("TIME"), timestamp("TIMESTAMP"),
        text("STRING"), real("DOUBLE"), single("FLOAT"), int64("INTEGER (64bit)"),
        int32("INTEGER (32bit)"), int16("INTEGER (16bit)"), boolean("BOOLEAN"), none;
    // This is the same test as isScaledType: integer storage with a scale is named as a double.
    if (scale != 0 &&
        (type == IBPP::sdSmallint || type == IBPP::sdInteger || type == IBPP::sdLargeint))
        return real;
    switch (type) {
    case IBPP::sdBlob: return blob;
    case IBPP::sdDate: return date;
    case IBPP::sdTime: return time;
    case IBPP::sdTimestamp: return timestamp;
    case IBPP::sdString: return text;
    case IBPP::sdDouble: return real;
    case IBPP::sdFloat: return single;
    case IBPP::sdLargeint: return int64;
    case IBPP::sdInteger: return int32;
    case IBPP::sdSmallint: return int16;
    case IBPP::sdBoolean: return boolean;
    case IBPP::sdArray:
    case IBPP::sdUnknown: break;
    }
    return none;
}
