#pragma once
// Reads date and time texts against %-formats ("%Y-%m-%d", "%H:%M:%S",
// "%d.%m.%y %I:%M %p", ...) for import and comparison.

#include <wx/string.h>

#include <cstdint>

// What one parse found. centuryPivot is set by the caller: a two-digit year
// above it is 19xx, any other 20xx.
struct DateTimeParts
{
    uint16_t second = 0;
    uint16_t minute = 0;
    uint16_t hour = 0;       // 0-23
    uint16_t day = 1;        // 1-31
    int32_t month = 0;       // 0 = January
    int32_t year = 0;        // full year
    int32_t millisecond = 0;
    int32_t centuryPivot = 20;
};

// Parses text with format into parts. Returns the position in text just
// after what the format consumed (text may go on beyond it), or null when
// text and format disagree. A missing year is the current year, a missing
// month January, a missing day the 1st. Years outside 1-9999 fail.
const wxChar* parseDateTime(DateTimeParts& parts, const wxString& text, const wxString& format);

// 0-11, or 12 when name is no month of the forms in flags
// (wxDateTime::Name_Full, wxDateTime::Name_Abbr); case is ignored.
int monthFromName(const wxString& name, int flags);
// 0-6 (0 = Sunday), or 7 when name is no weekday of the forms in flags.
int weekdayFromName(const wxString& name, int flags);
// Reads up to width decimal digits (0 = no limit) at pos and moves past them.
bool scanNumber(unsigned width, const wxChar*& pos, unsigned long& value);
// Reads the run of letters at pos (possibly empty) and moves past it.
wxString scanWord(const wxChar*& pos);

// The year used when a format has none; 0 (the default) means the clock's
// current year. Tests fix it.
void setDateTimeParserCurrentYear(int year);

// Whether the common numeric formats take the direct reader (the default).
// Tests turn it off to check that both readers answer alike.
void setDateTimeParserPlainReading(bool on);
