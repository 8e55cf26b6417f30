/*
 * Reads date and time text against a %-format into DateTimeParts, mostly without the toolkit.
 * parseFrom resets the parts and first tries walkPlain, a fast reader for the plain numeric
 * directives. When walkPlain meets anything it does not know, parseFrom starts over with walk, the
 * general reader, which handles names, widths, 12-hour times and the composites. After either
 * reader, parseFrom supplies a missing year, checks the year range and the day in its month, turns
 * a day of the year into a month and day, and adds 12 hours for PM. Two process-wide settings
 * change every later parse: a fixed current year and whether the fast reader is tried.
 */
#include "core/DateTimeParser.h"

#include <wx/datetime.h>

#include <cwctype>

namespace {

// 0 means the toolkit's current year is used; setDateTimeParserCurrentYear sets it.
int fixedCurrentYear = 0;
bool plainReading = true;

int currentYear()
{
    return fixedCurrentYear ? fixedCurrentYear : wxDateTime::GetCurrentYear();
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month counts from 0 here, as in DateTimeParts, so 1 is February.
int daysInMonth(int month, int year)
{
    static const int days[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return month == 1 && isLeapYear(year) ? 29 : days[month];
}

// iswspace and iswdigit without the library call for ASCII, which is
// nearly every character of a date text or format.
inline bool isSpace(wchar_t c)
{
    // ASCII white space is the space and tab through carriage return (\t \n \v \f \r).
    if (c < 128)
        return c == ' ' || (c >= '\t' && c <= '\r');
    return std::iswspace(static_cast<wint_t>(c)) != 0;
}

inline bool isDigit(wchar_t c)
{
    return c >= '0' && c <= '9';
}

// What a walk found beyond the parts themselves; parseFrom reads these flags to decide what to
// fill in and check. A weekday of 7 means none was read.
struct ParseState
{
    explicit ParseState(DateTimeParts& parts) : parts(parts) {}
    DateTimeParts& parts;
    bool haveYear = false;
    bool haveMonth = false;
    bool haveDay = false;
    bool haveYearDay = false;
    bool haveHour = false;
    bool hourIs12h = false;
    bool isPM = false;
    unsigned long yearDay = 0;
    unsigned long weekday = 7;
};

// Fails when there are no digits, when the number overflows, or when it lies outside low..high.
bool numberIn(unsigned width, const wxChar*& pos, unsigned long low, unsigned long high,
              unsigned long& value)
{
    return scanNumber(width, pos, value) && value >= low && value <= high;
}

unsigned defaultWidth(wxChar placeholder)
{
    switch (placeholder) {
    case 'Y': return 4;
    case 'j':
    case 'l': return 3;
    case 'w': return 1;
    default: return 2;
    }
}

const wxChar* parseFrom(DateTimeParts& parts, const wxChar* start, const wxString& format);

// %c: the C form first, then the toolkit's locale forms.
bool parseComposite(ParseState& st, const wxChar*& pos)
{
    // The C form is read into its own parts, so a failed try leaves st.parts as it was. The
    // century pivot is carried over.
    DateTimeParts found;
    found.centuryPivot = st.parts.centuryPivot;
    // The recursive parseFrom also supplies the year and checks the day in its month.
    const wxChar* end = parseFrom(found, pos, "%a %b %d %H:%M:%S %Y");
    if (!end) {
        const wxString rest(pos);
        for (const char* fmt : { "%x %X", "%X %x" }) {
            wxDateTime dt;
            wxString::const_iterator stop;
            // The toolkit's locale forms are tried on the text from pos onwards, and the stop
            // offset is mapped back to a pointer into the caller's text.
            if (!dt.ParseFormat(rest, fmt, wxDefaultDateTime, &stop))
                continue;
            // tm.mon counts from 0, like parts.month.
            wxDateTime::Tm tm = dt.GetTm(wxDateTime::Local);
            found.second = tm.sec;
            found.minute = tm.min;
            found.hour = tm.hour;
            found.day = tm.mday;
            found.month = tm.mon;
            found.year = tm.year;
            end = pos + (stop - rest.begin());
            break;
        }
        if (!end)
            return false;
    }
    st.parts.second = found.second;
    st.parts.minute = found.minute;
    st.parts.hour = found.hour;
    st.parts.day = found.day;
    st.parts.month = found.month;
    st.parts.year = found.year;
    // All four flags are set, so parseFrom checks the day against its month and year.
    st.haveDay = st.haveMonth = st.haveYear = st.haveHour = true;
    pos = end;
    return true;
}

bool walk(ParseState& st, const wxChar*& pos, const wxString& format)
{
    DateTimeParts& parts = st.parts;
    const wxChar* f = format.wc_str();
    const wxChar* const fend = f + format.length();
    while (f < fend) {
        const wxChar c = *f++;
        // White space in the format takes any run of white space in the text, even none. The NUL
        // at the end of the text is not white space, so the skip stops there.
        if (isSpace(c)) {
            while (isSpace(*pos))
                ++pos;
            continue;
        }
        if (c != '%') {
            if (*pos == 0 || *pos != c)
                return false;
            ++pos;
            continue;
        }

        unsigned width = 0;
        while (f < fend && isDigit(*f)) {
            if (width < 1000)
                width = width * 10 + (*f - '0');
            ++f;
        }
        if (f == fend)
            return false;
        const wxChar placeholder = *f++;
        // A directive with no width takes its default: "%d" reads up to 2 digits and "%Y" up to 4.
        if (width == 0)
            width = defaultWidth(placeholder);

        unsigned long n = 0;
        switch (placeholder) {
        case '%':
            if (*pos != '%')
                return false;
            ++pos;
            break;
        case 'a':
        case 'A':
            st.weekday = weekdayFromName(scanWord(pos), placeholder == 'a' ? wxDateTime::Name_Abbr
                                                                           : wxDateTime::Name_Full);
            // weekdayFromName gives 7 when the word names no weekday.
            if (st.weekday > 6)
                return false;
            break;
        case 'b':
        case 'B': {
            int month = monthFromName(scanWord(pos), placeholder == 'b' ? wxDateTime::Name_Abbr
                                                                        : wxDateTime::Name_Full);
            // monthFromName gives 12 for a word that names no month; a found month is stored
            // counting from 0.
            if (month > 11)
                return false;
            parts.month = month;
            st.haveMonth = true;
            break;
        }
        case 'c':
            if (!parseComposite(st, pos))
                return false;
            break;
        case 'd':
            if (!numberIn(width, pos, 1, 31, n))
                return false;
            parts.day = n;
            st.haveDay = true;
            break;
        case 'H':
            if (!numberIn(width, pos, 0, 23, n))
                return false;
            parts.hour = n;
            st.haveHour = true;
            break;
        case 'I':
            if (!numberIn(width, pos, 1, 12, n))
                return false;
            // 12 becomes 0, so that adding 12 for PM gives 12 for "12 PM", 13 for "1 PM" and 0 for
            // "12 AM".
            parts.hour = n % 12;
            st.haveHour = st.hourIs12h = true;
            break;
        case 'j':
            if (!numberIn(width, pos, 1, 366, n))
                return false;
            st.yearDay = n;
            st.haveYearDay = true;
            break;
        case 'l':
            if (!numberIn(width, pos, 0, 999, n))
                return false;
            parts.millisecond = n;
            break;
        case 'm':
            if (!numberIn(width, pos, 1, 12, n))
                return false;
            parts.month = n - 1;
            st.haveMonth = true;
            break;
        case 'M':
            if (!numberIn(width, pos, 0, 59, n))
                return false;
            parts.minute = n;
            break;
        case 'p': {
            wxString am, pm;
            wxDateTime::GetAmPmStrings(&am, &pm);
            // A locale with no AM/PM strings cannot read %p at all.
            if (am.empty() && pm.empty())
                return false;
            const wxString word = scanWord(pos);
            // The word is compared case-insensitively; a word that is neither string fails.
            if (word.CmpNoCase(pm) == 0)
                st.isPM = true;
            else if (word.CmpNoCase(am) != 0)
                return false;
            break;
        }
        // The toolkit would read these in local time, moving a time inside a
        // daylight-saving gap by an hour: read them ourselves.
        case 'r':
            // The recursion shares st, so the hour and PM flags reach parseFrom. A width before %r
            // or %T is ignored.
            if (!walk(st, pos, "%I:%M:%S %p"))
                return false;
            break;
        case 'T':
            if (!walk(st, pos, "%H:%M:%S"))
                return false;
            break;
        case 'S':
            if (!numberIn(width, pos, 0, 59, n))
                return false;
            parts.second = n;
            break;
        case 'w':
            if (!numberIn(width, pos, 0, 6, n))
                return false;
            st.weekday = n;
            break;
        case 'y':
            if (!numberIn(width, pos, 0, 99, n))
                return false;
            // A value above centuryPivot falls in the 1900s and any other in the 2000s: with a
            // pivot of 50, "51" gives 1951 and "50" gives 2050.
            parts.year = static_cast<long>(n) > parts.centuryPivot ? 1900 + n : 2000 + n;
            st.haveYear = true;
            break;
        case 'Y':
            if (!numberIn(width, pos, 1, 9999, n))
                return false;
            parts.year = n;
            st.haveYear = true;
            break;
        default:
            return false;
        }
    }
    return true;
}

// Up to width digits (at least one) at pos, within low..high; what
// numberIn answers, read inline.
inline bool digitsIn(unsigned width, const wxChar*& pos, unsigned long low, unsigned long high,
                     unsigned long& value)
{
    const wxChar* p = pos;
    unsigned long n = 0;
    unsigned count = 0;
    while (count < width && isDigit(*p)) {
        n = n * 10 + static_cast<unsigned long>(*p - '0');
        ++p;
        ++count;
    }
    // pos moves past the digits read even on a failure; the caller then abandons the whole parse.
    pos = p;
    if (count == 0 || n < low || n > high)
        return false;
    value = n;
    return true;
}

// Other hands the format to walk, Failed means the text does not match, and Done means the whole
// format was read.
enum class PlainWalk { Other, Failed, Done };

// The common numeric formats (%Y %m %d %H %M %S without widths, ASCII
// separators) read directly: nearly every date field of an import is one.
// Answers as walk does up to the first directive it does not know; then
// it returns Other and the caller walks the whole format again.
PlainWalk walkPlain(ParseState& st, const wxChar*& pos, const wxString& format)
{
    DateTimeParts& parts = st.parts;
    const wxChar* f = format.wc_str();
    const wxChar* const fend = f + format.length();
    unsigned long n = 0;
    while (f < fend) {
        const wxChar c = *f++;
        // Any character outside ASCII in the format sends it to the general reader.
        if (c >= 128)
            return PlainWalk::Other;
        if (c != '%') {
            if (isSpace(c)) {
                while (isSpace(*pos))
                    ++pos;
                continue;
            }
            if (*pos == 0 || *pos != c)
                return PlainWalk::Failed;
            ++pos;
            continue;
        }
        if (f == fend)
            return PlainWalk::Other;
        // A digit after "%" (a width) falls into default, so "%4Y" is read by walk.
        switch (*f++) {
        case 'Y':
            if (!digitsIn(4, pos, 1, 9999, n))
                return PlainWalk::Failed;
            parts.year = n;
            st.haveYear = true;
            break;
        case 'm':
            if (!digitsIn(2, pos, 1, 12, n))
                return PlainWalk::Failed;
            parts.month = n - 1;
            st.haveMonth = true;
            break;
        case 'd':
            if (!digitsIn(2, pos, 1, 31, n))
                return PlainWalk::Failed;
            parts.day = n;
            st.haveDay = true;
            break;
        case 'H':
            if (!digitsIn(2, pos, 0, 23, n))
                return PlainWalk::Failed;
            parts.hour = n;
            st.haveHour = true;
            break;
        case 'M':
            if (!digitsIn(2, pos, 0, 59, n))
                return PlainWalk::Failed;
            parts.minute = n;
            break;
        case 'S':
            if (!digitsIn(2, pos, 0, 59, n))
                return PlainWalk::Failed;
            parts.second = n;
            break;
        default:
            return PlainWalk::Other;
        }
    }
    return PlainWalk::Done;
}

const wxChar* parseFrom(DateTimeParts& parts, const wxChar* start, const wxString& format)
{
    // The defaults are 00:00:00.000 on January 1st; the year 0 is replaced further down when no
    // year was read.
    parts.second = parts.minute = parts.hour = 0;
    parts.day = 1;
    parts.month = 0;
    parts.year = 0;
    parts.millisecond = 0;

    // There are two states, so flags set by an abandoned plain walk never reach the general one.
    // Both write the same parts, hence the reset below.
    ParseState plainState(parts);
    ParseState generalState(parts);
    const wxChar* pos = start;
    const PlainWalk plain = plainReading ? walkPlain(plainState, pos, format) : PlainWalk::Other;
    if (plain == PlainWalk::Failed)
        return nullptr;
    if (plain == PlainWalk::Other) {
        // Start again with the general reader.
        parts.second = parts.minute = parts.hour = 0;
        parts.day = 1;
        parts.month = 0;
        parts.year = 0;
        pos = start;
        if (!walk(generalState, pos, format))
            return nullptr;
    }
    ParseState& st = plain == PlainWalk::Done ? plainState : generalState;

    // A format without a year takes the current year, or the one fixed by
    // setDateTimeParserCurrentYear.
    if (!st.haveYear)
        parts.year = currentYear();
    // The database's date range; also keeps the day counts below sane.
    if (parts.year < 1 || parts.year > 9999)
        return nullptr;
    // The day is checked only when both a month and a day were read.
    if (st.haveMonth && st.haveDay) {
        if (parts.day > daysInMonth(parts.month, parts.year))
            return nullptr;
    } else if (st.haveYearDay) {
        // Day-of-year example: 60 in 2024 leaves 29 after January's 31, which fits February,
        // giving February 29th; in 2023 it leaves 1 after February's 28, giving March 1st.
        unsigned long left = st.yearDay;
        if (left > (isLeapYear(parts.year) ? 366u : 365u))
            return nullptr;
        int month = 0;
        while (left > static_cast<unsigned long>(daysInMonth(month, parts.year))) {
            left -= daysInMonth(month, parts.year);
            ++month;
        }
        parts.month = month;
        parts.day = left;
    }
    // PM moves only an hour read by %I; with "%H %p" the hour stays as read.
    if (st.haveHour && st.hourIs12h && st.isPM)
        parts.hour += 12;
    // The returned pointer is just past the last character read; text after it is not checked.
    return pos;
}

} // namespace

const wxChar* parseDateTime(DateTimeParts& parts, const wxString& text, const wxString& format)
{
    return parseFrom(parts, text.wc_str(), format);
}

int monthFromName(const wxString& name, int flags)
{
    // For each month in turn, the full and then the abbreviated name of the toolkit's locale are
    // compared case-insensitively, as flags allow; the first match wins.
    for (int m = 0; m < 12; ++m) {
        const auto month = static_cast<wxDateTime::Month>(m);
        if ((flags & wxDateTime::Name_Full)
            && name.CmpNoCase(wxDateTime::GetMonthName(month, wxDateTime::Name_Full)) == 0)
            return m;
        if ((flags & wxDateTime::Name_Abbr)
            && name.CmpNoCase(wxDateTime::GetMonthName(month, wxDateTime::Name_Abbr)) == 0)
            return m;
    }
    return 12;
}

int weekdayFromName(const wxString& name, int flags)
{
    // The numbers follow wxDateTime::WeekDay, so 0 is Sunday.
    for (int d = 0; d < 7; ++d) {
        const auto day = static_cast<wxDateTime::WeekDay>(d);
        if ((flags & wxDateTime::Name_Full)
            && name.CmpNoCase(wxDateTime::GetWeekDayName(day, wxDateTime::Name_Full)) == 0)
            return d;
        if ((flags & wxDateTime::Name_Abbr)
            && name.CmpNoCase(wxDateTime::GetWeekDayName(day, wxDateTime::Name_Abbr)) == 0)
            return d;
    }
    return 7;
}

// A width of 0 means no limit. The call fails when there are no digits or when the number
// overflows an unsigned long; pos still moves past the digits read.
bool scanNumber(unsigned width, const wxChar*& pos, unsigned long& value)
{
    // One pass, read in place: this runs for every date field of every record.
    const wxChar* start = pos;
    unsigned long result = 0;
    bool overflow = false;
    while (isDigit(*pos) && (width == 0 || unsigned(pos - start) < width)) {
        overflow = overflow || __builtin_mul_overflow(result, 10ul, &result) ||
                   __builtin_add_overflow(result, static_cast<unsigned long>(*pos - '0'), &result);
        ++pos;
    }
    if (pos == start || overflow)
        return false;
    value = result;
    return true;
}

wxString scanWord(const wxChar*& pos)
{
    const wxChar* start = pos;
    // Reads only letters; with no letter at pos the word is empty and pos stays.
    while (std::iswalpha(*pos))
        ++pos;
    return wxString(start, pos - start);
}

void setDateTimeParserCurrentYear(int year)
{
    // 0 goes back to the toolkit's current year.
    fixedCurrentYear = year;
}

void setDateTimeParserPlainReading(bool on)
{
    // Off makes every format go through the general reader, walk.
    plainReading = on;
}
