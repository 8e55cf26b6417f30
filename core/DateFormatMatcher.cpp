/*
 * Tells whether a text matches a date or time %-format without calling the toolkit's parser where
 * it can. The constructor checks the format with isUsableDateTimeFormat and turns it into a list
 * of steps (white space, literal characters, numeric fields with their widths). quickMatch walks a
 * value through those steps. matches calls the toolkit only when quickMatch answers AskToolkit. A
 * format that holds any other directive leaves covered false, and then every value goes to the
 * toolkit, given the format with "%r" and "%T" spelt out by expandTimeComposites.
 */
#include "core/DateFormatMatcher.h"

#include <wx/datetime.h>
#include <wx/intl.h>
#include <wx/wxcrt.h>

namespace {

bool isLeapYear(unsigned long year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The month here counts from 1, so 2 is February. The year matters only for February, so the year
// 0 that quickMatch passes when the format has no year still gives the right count for every other
// month.
unsigned long daysInMonth(unsigned long month, unsigned long year)
{
    static const unsigned char days[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// "%r" and "%T" spelt out as the import's parser reads them; a width given
// to them is dropped, as there.
wxString expandTimeComposites(const wxString& format)
{
    wxString out;
    const size_t n = format.length();
    for (size_t i = 0; i < n; ++i) {
        const wxUniChar c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        // Digits after "%" are a width: for "%r" and "%T" the width is dropped, and every other
        // directive is copied with it, so "%5d" stays "%5d".
        size_t j = i + 1;
        while (j < n && format[j] >= '0' && format[j] <= '9')
            ++j;
        // A "%" with no letter after it, as in a trailing "%12", is copied unchanged.
        if (j == n) {
            out += format.Mid(i);
            break;
        }
        if (format[j] == 'r')
            out += "%I:%M:%S %p";
        else if (format[j] == 'T')
            out += "%H:%M:%S";
        else
            out += format.Mid(i, j - i + 1);
        // i moves onto the letter, so "%%" is taken whole and its second "%" never starts a
        // directive.
        i = j;
    }
    return out;
}

} // namespace

bool isUsableDateTimeFormat(const wxString& format, wxString* hint)
{
    const size_t n = format.length();
    // The toolkit reads a format only up to a NUL, and asserts on a "%"
    // right before one.
    if (format.find(wxUniChar(0)) != wxString::npos) {
        if (hint)
            *hint = _("The format holds a NUL character.");
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        if (format[i] != '%')
            continue;
        size_t j = i + 1;
        unsigned long width = 0;
        while (j < n && format[j] >= '0' && format[j] <= '9') {
            // The width only grows while it is below 1000. That is enough to tell "%5l" from "%3l"
            // without overflowing on a long run of digits.
            if (width < 1000)
                width = width * 10 + static_cast<unsigned long>(format[j].GetValue() - '0');
            ++j;
        }
        if (j == n) {
            if (hint)
                *hint = _("The format ends in a \"%\" without a placeholder letter (write \"%%\" for a percent sign).");
            return false;
        }
        if (format[j] == 'l' && width > 3) {
            if (hint)
                *hint = _("Milliseconds (\"%l\") take at most three digits.");
            return false;
        }
        i = j;
    }
    return true;
}

DateFormatMatcher::DateFormatMatcher(const wxString& fmt)
    : format(fmt), toolkitFormat(expandTimeComposites(fmt)), usable(isUsableDateTimeFormat(fmt))
{
    // An unusable format is marked covered with no steps, so quickMatch answers No on its own.
    if (!usable) {
        covered = true;   // matches nothing, without the toolkit
        return;
    }
    const wchar_t* f = toolkitFormat.wc_str();
    const size_t n = toolkitFormat.length();
    size_t i = 0;
    // Each format character adds a step: "%Y-%m-%d" gives Y (width 4), '-', m (2), '-', d (2).
    // Every early return below leaves covered false.
    while (i < n) {
        const wchar_t c = f[i++];
        if (c != '%') {
            // White space in the format takes any run of white space, even
            // none; any other character must be met as it is.
            if (wxIsspace(c)) {
                if (steps.empty() || steps.back().kind != ' ')
                    steps.push_back({ ' ', 0, 0 });
            } else {
                steps.push_back({ 0, c, 0 });
            }
            continue;
        }
        unsigned width = 0;
        // Widths above 9 are left to the toolkit; this also keeps a field's number within an
        // unsigned long.
        while (i < n && f[i] >= '0' && f[i] <= '9') {
            width = width * 10 + unsigned(f[i++] - '0');
            if (width > 9)
                return;
        }
        if (i == n)
            return;
        const wchar_t placeholder = f[i++];
        unsigned defaultWidth = 2;
        switch (placeholder) {
        case '%':
            steps.push_back({ 0, '%', 0 });
            continue;
        case 'Y':
            // The toolkit keeps the year in 16 bits; wider years stay its own.
            if (width > 4)
                return;
            defaultWidth = 4;
            break;
        case 'l':
            // More than three digits of milliseconds make the toolkit assert.
            if (width > 3)
                return;
            defaultWidth = 3;
            break;
        case 'j':
            defaultWidth = 3;
            break;
        case 'y':
        case 'm':
        case 'd':
        case 'H':
        case 'I':
        case 'M':
        case 'S':
            break;
        default:
            // Names, week days, time zones and the composite forms.
            return;
        }
        // A field with no width takes its default: 4 for %Y, 3 for %j and %l, and 2 for the
        // others.
        steps.push_back({ placeholder, 0, width ? width : defaultWidth });
    }
    covered = true;
}

DateFormatMatcher::Answer DateFormatMatcher::quickMatch(const wxString& value) const
{
    if (!covered)
        return Answer::AskToolkit;
    // Checked before the steps: with no steps, the loop below would answer Yes.
    if (format.empty() || !usable)
        return Answer::No;

    const wchar_t* p = value.wc_str();
    const wchar_t* const end = p + value.length();
    bool haveDay = false, haveYearDay = false, haveMonth = false, haveYear = false;
    unsigned long day = 0, yearDay = 0, month = 0, year = 0;
    // A field reads digits greedily up to its width, so "%m%d" on "1231" gives 12 and 31. Text
    // after the last step is never looked at, like the toolkit call in matches that takes an end
    // iterator.
    for (const Step& step : steps) {
        if (step.kind == ' ') {
            while (p != end && wxIsspace(*p))
                ++p;
            continue;
        }
        if (step.kind == 0) {
            if (p == end || *p != step.literal)
                return Answer::No;
            ++p;
            continue;
        }
        unsigned long number = 0;
        unsigned digits = 0;
        while (digits < step.width && p != end && *p >= '0' && *p <= '9') {
            number = number * 10 + unsigned(*p++ - '0');
            ++digits;
        }
        if (digits == 0)
            return Answer::No;
        switch (step.kind) {
        case 'Y':
            haveYear = true;
            year = number;
            break;
        case 'y':
            if (number > 99)
                return Answer::No;
            haveYear = true;
            // Years 0 to 68 fall in the 2000s and 69 to 99 in the 1900s: "68" gives 2068 and "69"
            // gives 1969. A number above 99 can only come with a width above 2.
            year = number + (number <= 68 ? 2000 : 1900);
            break;
        case 'm':
            if (number < 1 || number > 12)
                return Answer::No;
            haveMonth = true;
            month = number;
            break;
        case 'd':
            if (number < 1 || number > 31)
                return Answer::No;
            haveDay = true;
            day = number;
            break;
        case 'j':
            if (number < 1 || number > 366)
                return Answer::No;
            haveYearDay = true;
            yearDay = number;
            break;
        case 'H':
            if (number > 23)
                return Answer::No;
            break;
        case 'I':
            if (number < 1 || number > 12)
                return Answer::No;
            break;
        case 'M':
            if (number > 59)
                return Answer::No;
            break;
        case 'S':
            if (number > 61)
                return Answer::No;
            break;
        default: // 'l'
            break;
        }
    }

    // The day must exist in its month; a month or year the format lacks is
    // today's, which only the toolkit knows (and only matters past the 28th).
    if (haveDay) {
        // Every month has at least 28 days, so these days fit whatever month it is.
        if (day <= 28)
            return Answer::Yes;
        if (!haveMonth)
            return Answer::AskToolkit;
        // "29/02" under "%d/%m" fits only when the current year is a leap year.
        if (month == 2 && day == 29 && !haveYear)
            return Answer::AskToolkit;
        // "31/04/2020" gives No, since daysInMonth(4, 2020) is 30.
        return day <= daysInMonth(month, year) ? Answer::Yes : Answer::No;
    }
    // The toolkit checks the day of the year only without a day of the month.
    if (haveYearDay && yearDay == 366) {
        // Day 366 exists only in a leap year; with no year in the format, the current year
        // decides, and only the toolkit reads that.
        if (!haveYear)
            return Answer::AskToolkit;
        return isLeapYear(year) ? Answer::Yes : Answer::No;
    }
    return Answer::Yes;
}

bool DateFormatMatcher::matches(const wxString& value) const
{
    switch (quickMatch(value)) {
    case Answer::Yes:
        return true;
    case Answer::No:
        return false;
    case Answer::AskToolkit:
        break;
    }
    // Only values that quickMatch cannot settle get here. They are parsed with toolkitFormat, so
    // "%r" and "%T" are read spelt out.
    wxDateTime parsed;
    wxString::const_iterator end;
    return parsed.ParseFormat(value, toolkitFormat, wxDefaultDateTime, &end);
}
