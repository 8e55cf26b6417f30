/*
 * Puts DateFormatMatcher against wxDateTime::ParseFormat on a fixed corpus of hand-picked,
 * generated and pseudo-random strings, both for formats the matcher reads itself and for formats
 * it hands to the toolkit. quickMatch either gives an answer or returns AskToolkit, and matches
 * must agree with the toolkit either way. Further tests check that isUsableDateTimeFormat refuses
 * formats that make the toolkit assert, that NodeData::addSample uses whatever its format fields
 * hold at the time, that "%r" follows parseDateTime, and that a blank sample is one that
 * wxString::Trim empties.
 */
#include "core/DateTimeParser.h"
#include "core/NodeData.h"

#include <gtest/gtest.h>
#include <wx/datetime.h>

#include <random>
#include <vector>

// The matcher must give exactly the toolkit parser's answer: every value of a
// corpus is put to both, for the wizard's default formats and other forms.

namespace {

// Only the yes or no of ParseFormat is compared; the parsed date is thrown away. An invalid
// default date makes the toolkit take parts the format lacks from the current date.
bool toolkitMatches(const wxString& value, const wxString& format)
{
    wxDateTime parsed;
    wxString::const_iterator end;
    return parsed.ParseFormat(value, format, wxDefaultDateTime, &end);
}

// Formats the matcher reads itself.
const char* const coveredFormats[] = {
    "%Y-%m-%d   ", "%H:%M:%S   ", "%Y-%m-%dT%H:%M:%S", // the wizard's defaults
    "%Y-%m-%d", "%H:%M:%S", "%d.%m.%Y", "%d/%m/%y", "%m/%d/%Y %I:%M:%S", "%Y%m%d",
    "%Y%m%d%H%M%S", "%y%m%d", "%j/%Y", "%Y %j", "%y-%j", "%H%M", "%H:%M:%S.%l",
    "%Y-%m-%d %H:%M:%S.%l", "%3Y-%1m-%1d", "%4d", "%1H:%1M", "%2l", "%9M", "%0d.%0m.%0Y",
    "100%% %d.%m.%Y", "%5%%Y", " %Y-%m-%d", "%Y - %m - %d", "%Y\t%m", "x%Yx", "%Y%Y",
    "%d %d.%m.%Y", "%m %d %m %Y", "%j %d.%m.%Y",
    // Month or year missing: past the 28th the toolkit decides with today.
    "%d.%m", "%d", "%j", "%m-%d",
    // Read as "%H:%M:%S", as the toolkit itself reads it.
    "%T", "%Y-%m-%dT%T",
};

// Formats it leaves to the toolkit.
const char* const toolkitFormats[] = {
    "%b %d %Y", "%d %B %Y", "%a %Y-%m-%d", "%R", "%F", "%I:%M %p", "%w %Y", "%Y%z", "%5Y",
    "%10d", "%Q", "%x",
};

// Fixed content: the random part comes from a seeded generator, so every run and every test sees
// the same values.
std::vector<wxString> corpus()
{
    std::vector<wxString> values = {
        "", " ", "   ", "\t", "x", "-", ":", "T", "2020", "2020-", "2020-01", "2020-01-", "2020-01-3",
        "2020-01-31", "2020-1-31", "2020-01-1", "20-01-31", "02020-01-31", "2020-01-31 ", " 2020-01-31",
        "2020-01-31   and more", "2020-01-31and", "2020-01-31T10:20:30", "2020-01-31T10:20:30Z",
        "2020-01-31T10:20:30.123", "2020-01-31 10:20:30", "2020-01-31t10:20:30", "2020-01-31T10:20",
        "2020-01-31T1:2:3", "2020-13-01", "2020-00-10", "2020-04-31", "2020-04-30", "2020-02-29",
        "2019-02-29", "1900-02-29", "2000-02-29", "2100-02-29", "0000-02-29", "0004-02-29", "9999-12-31",
        "2020-02-30", "2020-01-32", "2020-01-00", "2020--1-01", "+2020-01-01", "2020 -01-01",
        "2020 - 01 - 01", "2020\t01", "2020 01", "10:20:30", "10:20:30   ", "10:20:30 pm", "0:0:0",
        "00:00:00", "23:59:59", "23:59:60", "23:59:61", "23:59:62", "24:00:00", "23:60:00", "1:2:3",
        "10:2", "10:20", "10:20:3", "10:20:30.5", "12:00:00", "13:00:00", "00:30:00", "1020", "2460",
        "31.12.2020", "29.02.2020", "29.02.2021", "29.02.00", "29.02.01", "29.02.68", "29.02.69",
        "29.02.96", "31/12/99", "31/12/100", "1/1/1", "02/29/2024 12:00:00", "02/29/2023 12:00:00",
        "12/31/2020 00:00:00", "12/31/2020 13:00:00", "20200229", "20210229", "20201301", "2020010",
        "20200131102030", "200229", "210229", "001231", "366/2020", "366/2021", "365/2021", "000/2020",
        "367/2020", "1/2020", "2020 366", "2021 366", "20-366", "21-366", "00-366", "1030", "2400",
        "10:20:30.999", "10:20:30.1234", "2020-01-31 10:20:30.000", "31", "29", "30", "28", "32", "00",
        "29.02", "30.02", "31.04", "31.03", "31.13", "02-29", "02-30", "04-31", "366", "365", "001",
        "100% 31.12.2020", "100%31.12.2020", "% 2020", "%2020", "x2020x", "x2020", "20202020", "2020",
        "31 31.12.2020", "29 29.02.2021", "31 01.02.2020", "02 31 04 2020", "02 29 02 2021",
        "366 01.01.2021", "1999", "21", "1", "12", "123", "1234", "12345", "9:5", "95",
        L"2020\x2013" L"01-31",      // en dash instead of a hyphen
        L"\x0662\x0660\x0662\x0660-01-31", // Arabic-Indic digits
        L"\xFF12\xFF10\xFF12\xFF10-01-31", // full-width digits
        L"2020-01-31\x00A0", L"\x00A0" L"10:20:30", L"\x2003" L"2020-01-31", "\v2020-01-31",
        "Jan 31 2020", "31 January 2020", "Fri 2020-01-31", "Sat 2020-01-31", "10:20 PM", "10:20 am",
        "5 2020", "2020+0100",
    };
    // Every month and day around the edges, in a few years.
    for (int year : { 0, 4, 1900, 1999, 2000, 2023, 2024, 2100 })
        for (int month = 0; month <= 13; ++month)
            for (int day = 0; day <= 32; ++day) {
                // Months 0 to 13 and days 0 to 32 reach past the valid range on both sides: 8
                // years × 14 × 33 gives 3696 ISO-style strings, and 2023 and 2024 add 924 in
                // day.month.year order.
                values.push_back(wxString::Format("%04d-%02d-%02d", year, month, day));
                if (year == 2024 || year == 2023)
                    values.push_back(wxString::Format("%02d.%02d.%04d", day, month, year));
            }
    // 6 hours × 3 minutes × 5 seconds gives 90 times, with seconds 60 to 62 and hours 24 and 99
    // included.
    for (int hour : { 0, 9, 12, 23, 24, 99 })
        for (int minute : { 0, 59, 60 })
            for (int second : { 0, 59, 60, 61, 62 })
                values.push_back(wxString::Format("%02d:%02d:%02d", hour, minute, second));
    // Random text made of what these formats are made of.
    std::mt19937 rng(20240229);
    // The digits appear four times, 40 of the 48 characters, so random strings often look partly
    // like dates.
    const wchar_t alphabet[] = L"0123456789012345678901234567890123456789-:T ./%\t";
    // Minus one drops the array's terminating NUL, so alphabetSize is 48.
    const size_t alphabetSize = sizeof alphabet / sizeof alphabet[0] - 1;
    for (int i = 0; i < 3000; ++i) {
        wxString value;
        // Lengths run from 0 to 19, so empty strings come up too.
        for (unsigned length = rng() % 20; length > 0; --length)
            value += alphabet[rng() % alphabetSize];
        values.push_back(value);
    }
    return values;
}

} // namespace

TEST(DateFormatMatcher, SameAnswerAsToolkitForCoveredFormats)
{
    const std::vector<wxString> values = corpus();
    for (const char* format : coveredFormats) {
        // One matcher per format, built once and asked about every value.
        const DateFormatMatcher matcher(format);
        ASSERT_TRUE(matcher.isCovered()) << format;
        int quick = 0;
        for (const wxString& value : values) {
            const bool expected = toolkitMatches(value, format);
            EXPECT_EQ(matcher.matches(value), expected) << "'" << value << "' with '" << format << "'";
            const DateFormatMatcher::Answer answer = matcher.quickMatch(value);
            // AskToolkit means the matcher could not decide alone; any other answer must already
            // equal the toolkit's.
            if (answer != DateFormatMatcher::Answer::AskToolkit) {
                ++quick;
                EXPECT_EQ(answer == DateFormatMatcher::Answer::Yes, expected)
                    << "'" << value << "' with '" << format << "'";
            }
        }
        // The toolkit is asked only about days its today decides.
        EXPECT_GT(quick, int(values.size()) * 9 / 10) << format;
    }
}

TEST(DateFormatMatcher, DefaultFormatsNeverAskTheToolkit)
{
    const std::vector<wxString> values = corpus();
    // For these formats no value of the corpus may reach the toolkit.
    for (const char* format : { "%Y-%m-%d   ", "%H:%M:%S   ", "%Y-%m-%dT%H:%M:%S" }) {
        const DateFormatMatcher matcher(format);
        for (const wxString& value : values)
            EXPECT_NE(matcher.quickMatch(value), DateFormatMatcher::Answer::AskToolkit)
                << "'" << value << "' with '" << format << "'";
    }
}

TEST(DateFormatMatcher, OtherFormatsGoToTheToolkit)
{
    const std::vector<wxString> values = corpus();
    for (const char* format : toolkitFormats) {
        const DateFormatMatcher matcher(format);
        EXPECT_FALSE(matcher.isCovered()) << format;
        for (const wxString& value : values) {
            // ASSERT stops at the first value the matcher wrongly claims to decide, before the
            // rest of the corpus floods the output.
            ASSERT_EQ(matcher.quickMatch(value), DateFormatMatcher::Answer::AskToolkit) << format;
            // matches must still give the toolkit's own answer for formats the matcher does not
            // cover.
            EXPECT_EQ(matcher.matches(value), toolkitMatches(value, format))
                << "'" << value << "' with '" << format << "'";
        }
    }
}

TEST(DateFormatMatcher, EmptyFormatMatchesNothing)
{
    // An empty format matches no value, the empty one included.
    const DateFormatMatcher matcher("");
    EXPECT_FALSE(matcher.matches(""));
    EXPECT_FALSE(matcher.matches("2020-01-31"));
}

TEST(DateFormatMatcher, NodeFollowsAChangedFormat)
{
    // 2020-01-31 fits "%Y-%m-%d" but not "%H:%M".
    NodeData node("c", false, false, "%Y-%m-%d", "%H:%M", "%Y", ".");
    node.addSample("2020-01-31");
    EXPECT_TRUE(node.mayBeDate);
    EXPECT_FALSE(node.mayBeTime);
    // The format fields are public: a changed one is used for the next value.
    node.dateFormat = "%d.%m.%Y";
    // Same value, new format: under "%d.%m.%Y" it no longer fits, so the date flag must drop.
    node.addSample("2020-01-31");
    EXPECT_FALSE(node.mayBeDate) << "the old date format was still used";
    node.timeFormat = "";
    // Set back to true so that a false afterwards can only come from the empty format.
    node.mayBeTime = true;
    node.addSample("10:20");
    EXPECT_FALSE(node.mayBeTime) << "an empty format must match nothing";
}

TEST(DateFormatMatcher, FormatsTheToolkitCannotTakeMatchNothing)
{
    // Each of these makes the toolkit's parser assert on ordinary values.
    const struct
    {
        wxString format;
        const char* why;
    } refused[] = {
        {"%", "a lone percent sign"},
        {wxString("%\0", 2), "a percent sign and then NUL"},
        {wxString("%Y-%\0-%d", 8), "NUL in place of a placeholder letter"},
        {wxString("%Y\0%m", 5), "NUL anywhere: the toolkit reads the format only up to it"},
        {"%Y-%m-%", "a lone percent sign at the end"},
        {"%5", "a width and then the end"},
        {"%5l", "five digits of milliseconds"},
        {"%H:%M:%S.%4l %d", "four digits of milliseconds, more after it"},
        {"%10l", "a two-digit width"},
    };
    // Ordinary values and a few made of the refused formats' own characters; none may match.
    const char* const values[] = {"123456", "10:20:30.12345 12", "2020-01-31", "%", "5", ""};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.format.utf8_string() + ": " + r.why);
        wxString hint;
        EXPECT_FALSE(isUsableDateTimeFormat(r.format, &hint));
        // A refusal must fill in a non-empty hint.
        EXPECT_FALSE(hint.empty());
        const DateFormatMatcher matcher(r.format);
        // Covered means the matcher gives the answer itself, so a refused format never gets to
        // ParseFormat.
        EXPECT_TRUE(matcher.isCovered()) << "the toolkit must never see it";
        for (const char* value : values)
            EXPECT_FALSE(matcher.matches(value)) << value;
        // All three format slots hold the refused format, so no kind of date or time may be
        // chosen.
        NodeData node("c", false, false, r.format, r.format, r.format, ".");
        node.addSample("10:20:30.12345 12");
        EXPECT_FALSE(node.mayBeDate || node.mayBeTime || node.mayBeTimestamp);
    }
    // Formats that stay usable, the empty one included (it is never parsed).
    for (const char* format : {"", "%l", "%3l", "%0l", "%%", "%5%", "100%%", "%r %d", "%T", "%Y-%m-%d   ", "%Q"}) {
        // A usable format must leave the hint as it was.
        wxString hint = "unchanged";
        EXPECT_TRUE(isUsableDateTimeFormat(format, &hint)) << format;
        EXPECT_EQ(hint, "unchanged") << format;
    }
}

TEST(DateFormatMatcher, TwelveHourTimeIsReadAsTheImportReadsIt)
{
    // The toolkit's own "%r" reads freed memory when text follows it: the
    // matcher spells it out as the import's parser does.
    const char* const formats[] = {"%r %d", "%r", "%5r x", "%Y-%m-%d %r"};
    const char* const values[] = {
        "11:59:19 PM 12", "12:00:00 AM 31", "13:00:00 PM 12", "11:59:19 XM 12", "11:59:19PM 12", "11:59 PM 12",
        "2020-01-31 01:02:03 AM", "01:02:03 AM x", "", "x",
    };
    // Pins the year parseDateTime uses; it is set back to 0 after the loop so later tests are not
    // affected.
    setDateTimeParserCurrentYear(2020);
    for (const char* format : formats) {
        const DateFormatMatcher matcher(format);
        // The format handed on to the toolkit no longer contains "%r"; the matcher has spelled it
        // out.
        EXPECT_EQ(matcher.getToolkitFormat().Find("%r"), wxNOT_FOUND) << format;
        for (const char* value : values) {
            DateTimeParts parts;
            // parseDateTime gives null when the import rejects the value, and that is the answer
            // to match.
            const bool imported = parseDateTime(parts, value, format) != nullptr;
            EXPECT_EQ(matcher.matches(value), imported) << "'" << value << "' with '" << format << "'";
        }
    }
    setDateTimeParserCurrentYear(0);
    // "%" and "%5l" are refused, so of the three only the date format can accept a sample.
    NodeData node("c", false, false, "%r %d", "%", "%5l", ".");
    node.addSample("11:59:19 PM 12");
    EXPECT_TRUE(node.mayBeDate);
    EXPECT_FALSE(node.mayBeTime);
    EXPECT_FALSE(node.mayBeTimestamp);
}

TEST(NodeDataStatistics, BlankMeansWhatTrimRemoves)
{
    // Only the white space that wxString::Trim removes makes a value blank.
    const wchar_t* const values[] = {
        L"", L" ", L"\t\r\n\v\f", L" x ", L"\x00A0", L" \x2003 ", L"\x3000", L"\x0085", L"\x1680",
    };
    for (const wchar_t* v : values) {
        NodeData node("c", false, false, "%Y", "%H", "%Y", ".");
        node.addSample(v);
        // The expected answer trims both ends with wxString::Trim, the rule the blank count must
        // follow, whatever that rule makes of no-break and other Unicode spaces.
        wxString trimmed(v);
        trimmed.Trim(true).Trim(false);
        EXPECT_EQ(node.nulls, trimmed.empty() ? 1 : 0) << "value of " << wcslen(v) << " characters";
    }
}
