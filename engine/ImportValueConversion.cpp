#include "engine/ImportValueConversion.h"

#include "core/DateTimeParser.h"

#include <charconv>
#include <cmath>
#include <cwctype>
#include <limits>

namespace {

// The parts of a plain decimal number, as ASCII.
struct DecimalText
{
    bool negative = false;
    std::string integerDigits;
    std::string fractionDigits;
};

// Optional leading white space, optional sign (and '+' only when allowed),
// digits with at most one '.' when allowed; at least one digit; nothing else.
bool splitDecimal(const wxString& text, bool allowPoint, DecimalText& out)
{
    auto it = text.begin();
    const auto end = text.end();
    while (it != end && std::iswspace(static_cast<wint_t>(*it)))
        ++it;
    if (it != end && (*it == '-' || *it == '+')) {
        out.negative = *it == '-';
        ++it;
    }
    bool afterPoint = false;
    for (; it != end; ++it) {
        const wxUniChar c = *it;
        if (c >= '0' && c <= '9') {
            (afterPoint ? out.fractionDigits : out.integerDigits) += static_cast<char>(c.GetValue());
        } else if (c == '.' && allowPoint && !afterPoint) {
            afterPoint = true;
        } else {
            return false;
        }
    }
    return !out.integerDigits.empty() || !out.fractionDigits.empty();
}

bool accumulate(int64_t& value, char digit)
{
    return !__builtin_mul_overflow(value, 10, &value) &&
           !__builtin_add_overflow(value, digit - '0', &value);
}

int daysInMonth(int month0, int year)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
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
    if (!end)
        return false;
    bool consumedSomething = false;
    for (const wxChar* p = start; p < end; ++p) {
        if (!std::iswspace(static_cast<wint_t>(*p))) {
            consumedSomething = true;
            break;
        }
    }
    return consumedSomething;
}

bool validDate(const DateTimeParts& p)
{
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
    return IBPP::Date(p.year, p.month + 1, p.day);
}

// The kit counts ten-thousandths of a second.
IBPP::Time kitTime(const DateTimeParts& p)
{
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
    for (char c : d.integerDigits) {
        if (!accumulate(wide, c) || wide > int64_t(std::numeric_limits<int32_t>::max()) + 1)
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
    auto it = text.begin();
    const auto end = text.end();
    const bool negative = it != end && *it == '-';
    if (negative)
        ++it;
    if (it == end)
        return false;
    // Accumulated negatively so that the most negative value fits.
    int64_t result = 0;
    for (; it != end; ++it) {
        const wxUniChar c = *it;
        if (c < '0' || c > '9')
            return false;
        const int digit = static_cast<int>(c.GetValue() - '0');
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
    std::string plain = d.negative ? "-" : "";
    plain += d.integerDigits.empty() ? "0" : d.integerDigits;
    if (!d.fractionDigits.empty())
        plain += "." + d.fractionDigits;
    double result = 0;
    const auto [next, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), result);
    // Far too many digits is out of range; a tiny fraction is just small.
    if (next != plain.data() + plain.size() || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return false;
    if (ec == std::errc::result_out_of_range) {
        if (d.integerDigits.find_first_not_of('0') != std::string::npos)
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
    if (!parseDoubleText(text, wide) || std::fabs(wide) > std::numeric_limits<float>::max())
        return false;
    value = static_cast<float>(wide);
    return true;
}

bool parseScaledText(const wxString& text, int scale, int64_t& scaled)
{
    if (scale < 0 || scale > 18)
        return false;
    DecimalText d;
    if (!splitDecimal(text, true, d))
        return false;
    int64_t result = 0;
    for (char c : d.integerDigits)
        if (!accumulate(result, c))
            return false;
    for (int i = 0; i < scale; ++i) {
        const char c = i < static_cast<int>(d.fractionDigits.size()) ? d.fractionDigits[i] : '0';
        if (!accumulate(result, c))
            return false;
    }
    if (static_cast<int>(d.fractionDigits.size()) > scale && d.fractionDigits[scale] >= '5' &&
        __builtin_add_overflow(result, 1, &result))
        return false;
    scaled = d.negative ? -result : result;
    return true;
}

std::string scaledDecimalText(int64_t scaled, int scale)
{
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, scaled);
    (void)ec;
    std::string digits(buffer, end);
    std::string sign;
    if (!digits.empty() && digits[0] == '-') {
        sign = "-";
        digits.erase(0, 1);
    }
    if (scale > 0) {
        if (static_cast<int>(digits.size()) <= scale)
            digits.insert(0, static_cast<size_t>(scale) + 1 - digits.size(), '0');
        digits.insert(digits.size() - static_cast<size_t>(scale), 1, '.');
    }
    return sign + digits;
}

bool parseBooleanText(const wxString& text, bool& value)
{
    wxString word = text;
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

const wxString& parameterTypeName(IBPP::SDT type, int scale)
{
    // Built once: a name is looked up for every value bound.
    static const wxString blob("BLOB"), date("DATE"), time("TIME"), timestamp("TIMESTAMP"),
        text("STRING"), real("DOUBLE"), single("FLOAT"), int64("INTEGER (64bit)"),
        int32("INTEGER (32bit)"), int16("INTEGER (16bit)"), boolean("BOOLEAN"), none;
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
