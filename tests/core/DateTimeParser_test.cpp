/*
 * Checks parseDateTime, which reads a text against a strftime-like format into DateTimeParts,
 * together with the name lookups and the number and word scanners. The fixture sets the year used
 * for fields the text leaves out to 2023 and resets it to 0 afterwards, so the expected defaults
 * are 1 January 2023 at midnight. expectParses compares every part and the count of characters
 * read; months are zero-based, so May is 4. The last tests run each format through both readers,
 * switched by setDateTimeParserPlainReading, and demand identical answers.
 */
#include "core/DateTimeParser.h"

#include <gtest/gtest.h>
#include <wx/datetime.h>

#include <cstdlib>
#include <ctime>

namespace {

class DateTimeParser : public ::testing::Test
{
protected:
    // Every year the text does not give becomes 2023 here; the 0 in TearDown makes the parser fall
    // back to the clock's year, as MissingYearIsTheCurrentOne shows.
    void SetUp() override { setDateTimeParserCurrentYear(2023); }
    void TearDown() override { setDateTimeParserCurrentYear(0); }
};

// The parts a case must produce, in DateTimeParts' units: month runs 0 to 11, and parts the format
// never names keep their defaults.
struct Expected
{
    int year, month, day, hour, minute, second, millisecond;
};

// consumed: characters the parse must consume; -1 means all of the text.
struct Case
{
    const wchar_t* text;
    const char* format;
    Expected parts;
    int consumed;
};

// Checks one Case: parts and the count of characters read, with every message naming the text and
// format.
void expectParses(const Case& c)
{
    const wxString text(c.text);
    DateTimeParts parts;
    // Pivot 20: "1/1/20" gives 2020 and "1/1/21" gives 1921, so two-digit years 00 to 20 land in
    // 2000-2020 and 21 to 99 in 1921-1999.
    parts.centuryPivot = 20;
    // The result points into text's wide buffer just past the last character read, or is nullptr
    // on refusal, so consumed is measured against text.wc_str().
    const wxChar* end = parseDateTime(parts, text, c.format);
    const std::string what = wxString::Format("'%s' with '%s'", text, c.format).utf8_string();
    // ASSERT leaves the helper on nullptr, so the pointer subtraction below never runs on a
    // refused parse.
    ASSERT_NE(end, nullptr) << what;
    EXPECT_EQ(end - text.wc_str(), c.consumed < 0 ? int(text.length()) : c.consumed) << what;
    EXPECT_EQ(parts.year, c.parts.year) << what;
    EXPECT_EQ(parts.month, c.parts.month) << what;
    EXPECT_EQ(parts.day, c.parts.day) << what;
    EXPECT_EQ(parts.hour, c.parts.hour) << what;
    EXPECT_EQ(parts.minute, c.parts.minute) << what;
    EXPECT_EQ(parts.second, c.parts.second) << what;
    EXPECT_EQ(parts.millisecond, c.parts.millisecond) << what;
}

} // namespace

TEST_F(DateTimeParser, Dates)
{
    // Spaces at the end of a format are met even with no text left; " rest" after the date stays
    // unread, so 10 characters count. "%j" 060 in leap 2024 is 29 February (month 1) and 366 is 31
    // December. "%3Y" reads at most three digits, so "024" is year 24. "Friday 3" with "%A %w"
    // changes no part: the weekday is read but does not move the date. An empty format reads
    // nothing and leaves every default.
    const Case cases[] = {
        { L"2024-02-29", "%Y-%m-%d", { 2024, 1, 29, 0, 0, 0, 0 }, -1 },
        { L"2024-05-17", "%Y-%m-%d   ", { 2024, 4, 17, 0, 0, 0, 0 }, -1 },
        { L"2024-05-17 rest", "%Y-%m-%d", { 2024, 4, 17, 0, 0, 0, 0 }, 10 },
        { L"20240517", "%Y%m%d", { 2024, 4, 17, 0, 0, 0, 0 }, -1 },
        { L"5/7/19", "%m/%d/%y", { 2019, 4, 7, 0, 0, 0, 0 }, -1 },
        { L"1/1/20", "%m/%d/%y", { 2020, 0, 1, 0, 0, 0, 0 }, -1 },
        { L"1/1/21", "%m/%d/%y", { 1921, 0, 1, 0, 0, 0, 0 }, -1 },
        { L"1/1/99", "%m/%d/%y", { 1999, 0, 1, 0, 0, 0, 0 }, -1 },
        { L"1/1/00", "%m/%d/%y", { 2000, 0, 1, 0, 0, 0, 0 }, -1 },
        { L"17.05.", "%d.%m.", { 2023, 4, 17, 0, 0, 0, 0 }, -1 },
        { L"2024 060", "%Y %j", { 2024, 1, 29, 0, 0, 0, 0 }, -1 },
        { L"2024 366", "%Y %j", { 2024, 11, 31, 0, 0, 0, 0 }, -1 },
        { L"2023 001", "%Y %j", { 2023, 0, 1, 0, 0, 0, 0 }, -1 },
        { L"17 march 2024", "%d %B %Y", { 2024, 2, 17, 0, 0, 0, 0 }, -1 },
        { L"17 DEC 2024", "%d %b %Y", { 2024, 11, 17, 0, 0, 0, 0 }, -1 },
        { L"Mon 15", "%a %d", { 2023, 0, 15, 0, 0, 0, 0 }, -1 },
        { L"Friday 3", "%A %w", { 2023, 0, 1, 0, 0, 0, 0 }, -1 },
        { L"100%", "%Y%%", { 100, 0, 1, 0, 0, 0, 0 }, -1 },
        { L"0001-01-01", "%Y-%m-%d", { 1, 0, 1, 0, 0, 0, 0 }, -1 },
        { L"9999-12-31", "%Y-%m-%d", { 9999, 11, 31, 0, 0, 0, 0 }, -1 },
        { L"024-1-2", "%3Y-%m-%d", { 24, 0, 2, 0, 0, 0, 0 }, -1 },
        { L"", "", { 2023, 0, 1, 0, 0, 0, 0 }, 0 },
        { L"anything", "", { 2023, 0, 1, 0, 0, 0, 0 }, 0 },
    };
    // Each case is checked on its own; a failing one does not stop the rest.
    for (const Case& c : cases)
        expectParses(c);
}

TEST_F(DateTimeParser, Times)
{
    // With "%I" and "%p", 12 AM is hour 0, 12 PM stays 12 and 1 PM becomes 13; an hour read by
    // "%H" stays 13 beside a PM. "%l" reads three digits, so from "30.1000" it takes 100 and
    // leaves the last 0, ending after 12 characters. "9:5" shows that one-digit fields are
    // accepted.
    const Case cases[] = {
        { L"12:30:00 AM", "%I:%M:%S %p", { 2023, 0, 1, 0, 30, 0, 0 }, -1 },
        { L"12:30:00 PM", "%I:%M:%S %p", { 2023, 0, 1, 12, 30, 0, 0 }, -1 },
        { L"01:30:00 pm", "%I:%M:%S %p", { 2023, 0, 1, 13, 30, 0, 0 }, -1 },
        { L"13:00:00 PM", "%H:%M:%S %p", { 2023, 0, 1, 13, 0, 0, 0 }, -1 },
        { L"10:15:30.000", "%H:%M:%S.%l", { 2023, 0, 1, 10, 15, 30, 0 }, -1 },
        { L"10:15:30.999", "%H:%M:%S.%l", { 2023, 0, 1, 10, 15, 30, 999 }, -1 },
        { L"10:15:30.1000", "%H:%M:%S.%l", { 2023, 0, 1, 10, 15, 30, 100 }, 12 },
        { L"23:59:59", "%T", { 2023, 0, 1, 23, 59, 59, 0 }, -1 },
        { L"11:05:09 PM", "%r", { 2023, 0, 1, 23, 5, 9, 0 }, -1 },
        { L"2024-05-17T10:20:30", "%Y-%m-%dT%H:%M:%S", { 2024, 4, 17, 10, 20, 30, 0 }, -1 },
        { L"Fri May 17 10:20:30 2024", "%c", { 2024, 4, 17, 10, 20, 30, 0 }, -1 },
        { L"9:5", "%H:%M", { 2023, 0, 1, 9, 5, 0, 0 }, -1 },
    };
    for (const Case& c : cases)
        expectParses(c);
}

TEST_F(DateTimeParser, Failures)
{
    // Each case must return nullptr. Day ranges depend on month and leap year, including a year
    // taken from the fixture ("29.02." under 2023); years run 1 to 9999, hours 0 to 23, minutes
    // and seconds 0 to 59, the 12-hour clock 1 to 12. The format itself is refused for an unknown
    // or unfinished placeholder, a width with nothing after it, and the locale form "%x".
    const struct { const wchar_t* text; const char* format; const char* why; } cases[] = {
        { L"2023-02-29", "%Y-%m-%d", "no leap year" },
        { L"2024-04-31", "%Y-%m-%d", "April has 30 days" },
        { L"2024-13-01", "%Y-%m-%d", "month out of range" },
        { L"2024-00-01", "%Y-%m-%d", "month 0" },
        { L"2024-01-00", "%Y-%m-%d", "day 0" },
        { L"29.02.", "%d.%m.", "current year 2023 has no 29 February" },
        { L"2023 366", "%Y %j", "2023 has 365 days" },
        { L"0000-01-01", "%Y-%m-%d", "year 0" },
        { L"10000-01-01", "%5Y-%m-%d", "year above 9999" },
        { L"10:20:60", "%H:%M:%S", "second 60" },
        { L"24:00:00", "%H:%M:%S", "hour 24" },
        { L"10:60:00", "%H:%M:%S", "minute 60" },
        { L"00:30:00 AM", "%I:%M:%S %p", "12-hour clock has no 0" },
        { L"10:30:00 XM", "%I:%M:%S %p", "neither AM nor PM" },
        { L"2024-05-17", "%Q", "unknown placeholder" },
        { L"2024-05-17", "%Y%", "lone % at the end" },
        { L"2024", "%Y%5", "width without placeholder" },
        { L"2024", "%x", "locale date placeholder" },
        { L"2024/05/17", "%Y-%m-%d", "literal differs" },
        { L"2024-05", "%Y-%m-%d", "text ends early" },
        { L"5", "%%", "needs a literal percent" },
        { L"Mun 15", "%a %d", "no weekday" },
        { L"Monday 15", "%a %d", "full name where abbreviation asked" },
        { L"Mai 2024", "%b %Y", "no month" },
        { L"7", "%w", "weekday above 6" },
        { L"", "%d", "nothing to read" },
        { L"x 2024", "%c", "no composite form matches" },
        { L"12:30:00", "%r", "%r needs AM or PM" },
        { L"10:20", "%T", "%T needs seconds" },
    };
    for (const auto& c : cases) {
        DateTimeParts parts;
        // why is printed with the text and format when a case parses although it should not.
        EXPECT_EQ(parseDateTime(parts, c.text, c.format), nullptr)
            << wxString(c.text).utf8_string() << " with " << c.format << ": " << c.why;
    }
}

TEST_F(DateTimeParser, MissingYearIsTheCurrentOne)
{
    // 2024 is a leap year, so "29.02." without a year succeeds here while the fixture's 2023
    // refuses it.
    setDateTimeParserCurrentYear(2024);
    DateTimeParts parts;
    const wxString text = "29.02.";
    ASSERT_NE(parseDateTime(parts, text, "%d.%m."), nullptr);
    EXPECT_EQ(parts.year, 2024);

    // Year 0 makes the parser use the clock's year; "01.03." exists in every year, so the parse
    // cannot fail on the date itself.
    setDateTimeParserCurrentYear(0);
    ASSERT_NE(parseDateTime(parts, "01.03.", "%d.%m."), nullptr);
    EXPECT_EQ(parts.year, wxDateTime::GetCurrentYear());
}

TEST_F(DateTimeParser, PivotIsTheCallersAndKept)
{
    DateTimeParts parts;
    // With pivot 50, 45 maps to 2045 and 51 to 1951; the pivot is read from parts and left as the
    // caller set it.
    parts.centuryPivot = 50;
    ASSERT_NE(parseDateTime(parts, "1/1/45", "%m/%d/%y"), nullptr);
    EXPECT_EQ(parts.year, 2045);
    ASSERT_NE(parseDateTime(parts, "1/1/51", "%m/%d/%y"), nullptr);
    EXPECT_EQ(parts.year, 1951);
    EXPECT_EQ(parts.centuryPivot, 50);
}

TEST_F(DateTimeParser, TimeInsideDaylightSavingGapIsKept)
{
    // 2024-03-31 02:00-03:00 does not exist in Berlin local time; the value
    // is a wall-clock text and must come through unchanged.
    setenv("TZ", "Europe/Berlin", 1);
    // tzset makes the C library take the new TZ before parsing; hour 2 coming back unchanged shows
    // no local-time adjustment moved the gap time.
    tzset();
    const Case cases[] = {
        { L"2024-03-31 02:30:00", "%Y-%m-%d %T", { 2024, 2, 31, 2, 30, 0, 0 }, -1 },
        { L"2024-03-31 02:30:00 AM", "%Y-%m-%d %r", { 2024, 2, 31, 2, 30, 0, 0 }, -1 },
        { L"Sun Mar 31 02:30:00 2024", "%c", { 2024, 2, 31, 2, 30, 0, 0 }, -1 },
        { L"2024-03-31 02:30:00", "%Y-%m-%d %H:%M:%S", { 2024, 2, 31, 2, 30, 0, 0 }, -1 },
    };
    for (const Case& c : cases)
        expectParses(c);
}

// monthFromName gives the zero-based month, ignoring case, or 12 (wxDateTime::Inv_Month) when
// nothing matches; the flags choose full names, abbreviations or both, so "jan" fails as a full
// name and "December" as an abbreviation. weekdayFromName works the same with Sunday as 0 and 7
// (wxDateTime::Inv_WeekDay) for no match.
TEST(DateTimeNames, MonthsAndWeekdays)
{
    EXPECT_EQ(monthFromName("January", wxDateTime::Name_Full), 0);
    EXPECT_EQ(monthFromName("jan", wxDateTime::Name_Abbr), 0);
    EXPECT_EQ(monthFromName("jan", wxDateTime::Name_Full), 12);
    EXPECT_EQ(monthFromName("December", wxDateTime::Name_Abbr), 12);
    EXPECT_EQ(monthFromName("MAY", wxDateTime::Name_Full | wxDateTime::Name_Abbr), 4);
    EXPECT_EQ(monthFromName("", wxDateTime::Name_Full | wxDateTime::Name_Abbr), 12);
    EXPECT_EQ(weekdayFromName("sunday", wxDateTime::Name_Full), 0);
    EXPECT_EQ(weekdayFromName("Sat", wxDateTime::Name_Abbr), 6);
    EXPECT_EQ(weekdayFromName("Sat", wxDateTime::Name_Full), 7);
}

// scanNumber reads at most width digits, 0 meaning no limit, and moves pos past them: width 2 on
// "12345" gives 12, then 345. With no digit it fails and pos stays, so scanWord then reads "ab";
// at a digit scanWord returns an empty string without moving.
TEST(DateTimeScanners, NumberAndWord)
{
    const wxString text = "12345ab7";
    const wxChar* pos = text.wc_str();
    unsigned long value = 0;
    ASSERT_TRUE(scanNumber(2, pos, value));
    EXPECT_EQ(value, 12u);
    ASSERT_TRUE(scanNumber(0, pos, value));
    EXPECT_EQ(value, 345u);
    EXPECT_FALSE(scanNumber(0, pos, value)) << "no digit at the position";
    EXPECT_EQ(scanWord(pos), "ab");
    EXPECT_EQ(scanWord(pos), "");
    EXPECT_EQ(*pos, '7');

    const wxString huge = "99999999999999999999999";
    pos = huge.wc_str();
    EXPECT_FALSE(scanNumber(0, pos, value)) << "too large to convert";

    // The first value is 2^64 - 1, which the test takes as unsigned long's largest; the second is
    // one above it.
    const wxString largest = "18446744073709551615", beyond = "18446744073709551616";
    pos = largest.wc_str();
    ASSERT_TRUE(scanNumber(0, pos, value)) << "the largest value still converts";
    EXPECT_EQ(value, 18446744073709551615ul);
    pos = beyond.wc_str();
    EXPECT_FALSE(scanNumber(0, pos, value)) << "one more overflows";
}

namespace {

struct Answer
{
    bool parsed = false;
    long consumed = 0;
    DateTimeParts parts;
};

// Runs one parse with the chosen reader, true for the direct one, with pivot 20, then sets plain
// reading back to true so later tests find it that way; consumed stays 0 on refusal.
Answer parseWith(bool plain, const wxString& text, const wxString& format)
{
    setDateTimeParserPlainReading(plain);
    Answer a;
    a.parts.centuryPivot = 20;
    const wxChar* end = parseDateTime(a.parts, text, format);
    setDateTimeParserPlainReading(true);
    a.parsed = end != nullptr;
    if (end)
        a.consumed = end - text.wc_str();
    return a;
}

} // namespace

// The direct reader of the common numeric formats must answer exactly as
// the general one: every text against every format, through both.
TEST_F(DateTimeParser, DirectReaderAnswersAsTheGeneralOne)
{
    const char* formats[] = {
        "%Y-%m-%d", "%H:%M:%S", "%Y-%m-%dT%H:%M:%S", "%Y-%m-%d %H:%M:%S", "%d.%m.%Y", "%Y%m%d",
        "%H%M%S", "%m/%d/%Y", "%d.%m.%Y %H:%M", " %Y-%m-%d ", "%Y-%m",
        // Formats the direct reader hands over, at once or part way.
        "%Y-%m-%d %I:%M %p", "%d/%m/%y", "%Y-%m-%d%", "%4Y-%m-%d", "%Y-%m-%d %H:%M:%S.%l",
        "%j/%Y", "%Y-%m-%d %%", "%T", "%d %b %Y", "%Y\u00e9%m"
    };
    // 54 texts against 21 formats give 1134 pairs, probing range limits, one- and five-digit
    // fields, doubled or tab separators, trailing junk, signs, a fullwidth digit and an
    // ideographic space. The last literal is split after \0 so the 1 cannot join it as an octal
    // escape; the wxString built from that pointer stops at the NUL.
    const wchar_t* texts[] = {
        L"2024-02-29", L"2023-02-29", L"2024-13-01", L"2024-00-10", L"2024-04-31", L"0000-01-01",
        L"9999-12-31", L"1-2-3", L"12345-01-01", L"2024-1-5", L"2024-01-05 junk", L"2024-01-05T",
        L"23:59:59", L"24:00:00", L"12:60:00", L"12:00:60", L"7:5:3", L"12:34", L"",
        L"2024-01-05T10:20:30", L"2024-01-05 10:20:30", L"2024-01-05  10:20:30", L"2024-01-0510:20:30",
        L"2024-01-05\t10:20:30", L" 2024-01-05 ", L"05.01.2024", L"31.04.2024", L"05.01.2024 10:20",
        L"20240105", L"2024015", L"102030", L"01/05/2024", L"2024-01-05 10:20 PM",
        L"2024-01-05 13:20 AM", L"05/01/24", L"05/01/99", L"2024-01-05%", L"2024-01-05 %",
        L"2024-01-05 10:20:30.123", L"060/2024", L"366/2023", L"10:20:30", L"05 Jan 2024",
        L"2024\u00e901", L"\uff12024-01-05", L"2024-01-05\u3000", L"-2024-01-05", L"+2024-01-05",
        L"2024--01-05", L"2024-01", L"2024-1", L"abc", L"2024-01-05\0" L"1"
    };
    int parsed = 0, refused = 0;
    for (const char* format : formats) {
        for (const wchar_t* t : texts) {
            const wxString text(t);
            const std::string what = wxString::Format("'%s' with '%s'", text, format).utf8_string();
            const Answer direct = parseWith(true, text, format);
            const Answer general = parseWith(false, text, format);
            // ASSERT ends the test at the first pair where only one reader succeeds.
            ASSERT_EQ(direct.parsed, general.parsed) << what;
            (direct.parsed ? parsed : refused)++;
            if (!direct.parsed)
                continue;
            EXPECT_EQ(direct.consumed, general.consumed) << what;
            EXPECT_EQ(direct.parts.year, general.parts.year) << what;
            EXPECT_EQ(direct.parts.month, general.parts.month) << what;
            EXPECT_EQ(direct.parts.day, general.parts.day) << what;
            EXPECT_EQ(direct.parts.hour, general.parts.hour) << what;
            EXPECT_EQ(direct.parts.minute, general.parts.minute) << what;
            EXPECT_EQ(direct.parts.second, general.parts.second) << what;
            EXPECT_EQ(direct.parts.millisecond, general.parts.millisecond) << what;
        }
    }
    // Both outcomes must be well represented for the comparison to mean anything.
    EXPECT_GT(parsed, 60);
    // With 1134 pairs, these floors keep either outcome from being almost empty.
    EXPECT_GT(refused, 300);
}

// A few answers of the direct reader checked on their own.
TEST_F(DateTimeParser, DirectReaderKnownAnswers)
{
    // "10:20" gets year 2023 from the fixture and the default 1 January.
    const Case cases[] = {
        { L"2024-02-29T23:59:58", "%Y-%m-%dT%H:%M:%S", { 2024, 1, 29, 23, 59, 58, 0 }, -1 },
        { L"2024-1-5", "%Y-%m-%d", { 2024, 0, 5, 0, 0, 0, 0 }, -1 },  // short fields are fine
        { L"20240105x", "%Y%m%d", { 2024, 0, 5, 0, 0, 0, 0 }, 8 },     // stops after the format
        { L"10:20", "%H:%M", { 2023, 0, 1, 10, 20, 0, 0 }, -1 },       // no date: 1 Jan this year
    };
    for (const Case& c : cases)
        expectParses(c);
    // These reach the parser with plain reading at true, the state parseWith always leaves.
    for (const char* bad : { "2023-02-29", "2024-04-31", "2024-00-01", "0000-01-01", "2024/01/05" }) {
        DateTimeParts parts;
        EXPECT_EQ(parseDateTime(parts, bad, "%Y-%m-%d"), nullptr) << bad;
    }
}
