// The text conversions of import values, without a database: what each
// parameter kind accepts and what it refuses.
#include "core/DateTimeParser.h"
#include "core/NodeData.h"
#include "engine/ImportStatements.h"
#include "engine/ImportValueConversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace {

// One case for both integer parsers; value is compared only when ok is true.
struct IntCase
{
    const char* text;
    bool ok;
    int64_t value;
};

} // namespace

TEST(Int32Text, WholeTextMustBeOneIntegerWithin32Bits)
{
    // A leading blank is accepted but a trailing one is refused, so the text is not simply
    // trimmed; signs are read, while points, exponents, hex and inner blanks all refuse the whole
    // text.
    const IntCase cases[] = {
        {"42", true, 42},           {" 42", true, 42},   // leading white space is read
        {"+17", true, 17},          {"-17", true, -17},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483648LL},
        {"2147483648", false, 0},   // the toolkit's 64-bit reading would take it
        {"-2147483649", false, 0},
        {"99999999999999999999999", false, 0},
        {"42 ", false, 0},          {"", false, 0},      {"-", false, 0},
        {"4 2", false, 0},          {"1.0", false, 0},   {"0x10", false, 0},
        {"1e3", false, 0},          {"abc", false, 0},   {"--1", false, 0},
    };
    for (const IntCase& c : cases) {
        // Output is checked only for accepted texts; what a refused text leaves in v is not part
        // of the contract tested here.
        int32_t v = 0;
        EXPECT_EQ(parseInt32Text(c.text, v), c.ok) << "'" << c.text << "'";
        if (c.ok) {
            EXPECT_EQ(v, c.value) << "'" << c.text << "'";
        }
    }
}

// Stricter than the 32-bit reading: no plus sign and no blank on either side, and the exact 64-bit
// limits are accepted while one beyond either limit is refused.
TEST(Int64Text, DigitsWithOptionalMinusOnlyAndNoOverflow)
{
    const IntCase cases[] = {
        {"-17", true, -17},
        {"0", true, 0},
        {"9223372036854775807", true, std::numeric_limits<int64_t>::max()},
        {"-9223372036854775808", true, std::numeric_limits<int64_t>::min()},
        {"9223372036854775808", false, 0},     // overflow is no value
        {"-9223372036854775809", false, 0},
        {"", false, 0},                        // empty is not 0
        {"-", false, 0},
        {"+17", false, 0},                     {" 17", false, 0},
        {"17 ", false, 0},                     {"1-7", false, 0},
        {"1.5", false, 0},
    };
    for (const IntCase& c : cases) {
        int64_t v = 0;
        EXPECT_EQ(parseInt64Text(c.text, v), c.ok) << "'" << c.text << "'";
        if (c.ok) {
            EXPECT_EQ(v, c.value) << "'" << c.text << "'";
        }
    }
}

// Digits are optional on one side of the point but not both, so "7." and ".5" pass while "."
// fails; exponents, hex, commas, nan and infinity are refused.
TEST(DoubleText, PlainDecimalNumbersOnly)
{
    struct Case
    {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"12.5", true, 12.5},   {" -0.25", true, -0.25}, {"+3", true, 3},
        {"7.", true, 7},        {".5", true, 0.5},
        {"0.000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000001",
         true, 0},
        {"nan", false, 0},      {"inf", false, 0},       {"-infinity", false, 0},
        {"0x10", false, 0},     {"1e3", false, 0},       {"1E3", false, 0},
        {"1,5", false, 0},      {"1.2.3", false, 0},     {".", false, 0},
        {"", false, 0},         {"12 ", false, 0},       {"- 1", false, 0},
    };
    for (const Case& c : cases) {
        // Starting from -1 means an accepted text must have written its value for the comparison
        // to pass.
        double v = -1;
        EXPECT_EQ(parseDoubleText(c.text, v), c.ok) << "'" << c.text << "'";
        if (c.ok) {
            // A tolerance of 1e-300 lets the underflowing case count as 0 while every ordinary
            // case must match almost exactly.
            EXPECT_NEAR(v, c.value, 1e-300) << "'" << c.text << "'";
        }
    }
    // Out of the double's range.
    double v;
    // Four hundred nines make about 1e400, beyond the largest double near 1.8e308, so the text is
    // refused rather than read as infinity.
    EXPECT_FALSE(parseDoubleText(wxString('9', 400), v));
}

TEST(FloatText, NarrowedAndRangeChecked)
{
    float v = 0;
    ASSERT_TRUE(parseFloatText("1.5", v));
    EXPECT_EQ(v, 1.5f);
    // A 1 followed by forty zeros is 1e40, which a double holds but a float, topping out near
    // 3.4e38, cannot.
    EXPECT_FALSE(parseFloatText("1" + wxString('0', 40), v)) << "beyond float's range";
    EXPECT_FALSE(parseFloatText("inf", v));
}

// The text becomes an integer scaled by ten to the scale, computed from the decimal digits
// themselves; bound is that integer written back by scaledDecimalText.
TEST(ScaledText, ExactFromTheDecimalText)
{
    struct Case
    {
        const char* text;
        int scale;
        bool ok;
        int64_t scaled;
        const char* bound;
    } cases[] = {
        {"12.50", 2, true, 1250, "12.50"},
        {"12.5", 2, true, 1250, "12.50"},
        {"12", 2, true, 1200, "12.00"},
        {"-0.07", 2, true, -7, "-0.07"},
        // Digits that a double cannot hold all survive.
        {"1234567890123456.78", 2, true, 123456789012345678LL, "1234567890123456.78"},
        {"92233720368547758.07", 2, true, std::numeric_limits<int64_t>::max(),
         "92233720368547758.07"},
        // Extra places round half away from zero on the decimal digits.
        {"12.345", 2, true, 1235, "12.35"},
        {"-12.345", 2, true, -1235, "-12.35"},
        {"12.344999", 2, true, 1234, "12.34"},
        {"0.125", 1, true, 1, "0.1"},
        {"92233720368547758.08", 2, false, 0, ""},     // beyond 64 bits
        // The smallest value: its magnitude alone does not fit 64 bits.
        {"-92233720368547758.08", 2, true, std::numeric_limits<int64_t>::min(), "-92233720368547758.08"},
        {"-92233720368547758.075", 2, true, std::numeric_limits<int64_t>::min(), "-92233720368547758.08"},
        {"-9223372036854775808", 0, true, std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
        {"-92233720368547758.09", 2, false, 0, ""},
        {"-92233720368547758.085", 2, false, 0, ""},   // rounded beyond it
        {"-0.00", 2, true, 0, "0.00"},
        {"1e2", 2, false, 0, ""},
        {"nan", 2, false, 0, ""},
        {"", 2, false, 0, ""},
        {"1,5", 2, false, 0, ""},
    };
    // Accepted cases check both the scaled integer and that formatting it back gives the
    // normalized text, so "-0.00" comes back unsigned as "0.00".
    for (const Case& c : cases) {
        int64_t v = 0;
        EXPECT_EQ(parseScaledText(c.text, c.scale, v), c.ok) << "'" << c.text << "'";
        if (c.ok) {
            EXPECT_EQ(v, c.scaled) << "'" << c.text << "'";
            EXPECT_EQ(scaledDecimalText(v, c.scale), c.bound) << "'" << c.text << "'";
        }
    }
}

// The text bound for a scaled parameter is written into a caller's buffer;
// its digits must come out exactly for every magnitude and scale.
TEST(ScaledText, DecimalTextOfScaledIntegers)
{
    // Cases for the writer alone, covering zero padding, signs and the int64 extremes.
    const struct {
        const char* why;
        int64_t scaled;
        int scale;
        const char* text;
    } cases[] = {
        {"no places: no point", 42, 0, "42"},
        {"zero with places", 0, 2, "0.00"},
        {"below one: a zero before the point", 5, 2, "0.05"},
        {"negative below one keeps its sign", -5, 2, "-0.05"},
        {"digits exactly the places", 12, 2, "0.12"},
        {"ordinary amount", 123456, 2, "1234.56"},
        {"largest value", std::numeric_limits<int64_t>::max(), 4, "922337203685477.5807"},
        {"smallest value has no positive twin", std::numeric_limits<int64_t>::min(), 2,
         "-92233720368547758.08"},
        {"most places", 1, 18, "0.000000000000000001"},
        {"most places, a full value", -std::numeric_limits<int64_t>::max(), 18, "-9.223372036854775807"},
    };
    for (const auto& c : cases) {
        // The buffer form returns the length without the terminating NUL and must agree with the
        // string form checked after it.
        char buffer[scaledTextSize];
        // Trace for 5 at scale 2: one digit is fewer than two places, so zeros fill to "05" after
        // the point and a zero stands before it, giving "0.05".
        const size_t length = scaledDecimalText(c.scaled, c.scale, buffer);
        EXPECT_EQ(std::string(buffer, length), c.text) << c.why;
        EXPECT_EQ(std::strlen(buffer), length) << c.why << ": not NUL-terminated at its length";
        EXPECT_EQ(scaledDecimalText(c.scaled, c.scale), c.text) << c.why;
    }
}

// Numbers are read in place: white space, signs and points are placed
// exactly where they may stand and nowhere else.
TEST(ScaledText, ShapesOfTheText)
{
    // Wide strings are used so non-ASCII characters and an embedded NUL can be put in the text.
    const struct {
        const char* why;
        std::wstring text;
        bool ok;
        int64_t scaled;
    } cases[] = {
        {"leading blanks and tab", L" \t 1.5", true, 150},
        {"leading plus", L"+1.5", true, 150},
        {"point first", L".5", true, 50},
        {"point last", L"5.", true, 500},
        {"a lone point", L".", false, 0},
        {"a lone sign", L"-", false, 0},
        {"trailing blank", L"1.5 ", false, 0},
        {"two points", L"1.2.3", false, 0},
        {"sign after blanks after sign", L"- 1", false, 0},
        {"a non-ASCII digit", L"1\u0661", false, 0},
        {"an embedded NUL", std::wstring(L"1\0" L"2", 3), false, 0},
    };
    // The NUL case's string is built with an explicit length of 3, and wxString keeps that length,
    // so the NUL sits inside the text the parser reads.
    for (const auto& c : cases) {
        int64_t v = 0;
        EXPECT_EQ(parseScaledText(wxString(c.text), 2, v), c.ok) << c.why;
        if (c.ok) {
            EXPECT_EQ(v, c.scaled) << c.why;
        }
    }
}

// Only the words true and false are accepted, in any letter case and with blanks trimmed on both
// sides; digits, abbreviations and joined words are refused.
TEST(BooleanText, TrueAndFalseInAnyCaseTrimmed)
{
    struct Case
    {
        const char* text;
        bool ok;
        bool value;
    } cases[] = {
        {"true", true, true},  {" False ", true, false}, {"TRUE", true, true},
        {"1", false, false},   {"t", false, false},      {"yes", false, false},
        {"", false, false},    {"truefalse", false, false},
    };
    for (const Case& c : cases) {
        // Starting from the opposite value means an accepted text must write its result for the
        // check to pass.
        bool v = !c.value;
        EXPECT_EQ(parseBooleanText(c.text, v), c.ok) << "'" << c.text << "'";
        if (c.ok) {
            EXPECT_EQ(v, c.value) << "'" << c.text << "'";
        }
    }
}

TEST(DateTimeText, DatesTimesAndTimestampsThroughTheParser)
{
    // The parser's current year is fixed so the two-digit year checks below give the same century
    // whatever the clock says; it is set back to 0 at the end so later tests do not see 2024.
    setDateTimeParserCurrentYear(2024);
    IBPP::Date d;
    // Trailing blanks in the format still read a full date.
    ASSERT_TRUE(parseDateText("2008-02-29", "%Y-%m-%d   ", d));
    EXPECT_EQ(d, IBPP::Date(2008, 2, 29)) << "the parser's month counts from 0, the kit's from 1";
    ASSERT_TRUE(parseDateText("29.02.08", "%d.%m.%y", d));
    EXPECT_EQ(d, IBPP::Date(2008, 2, 29)) << "two-digit years up to 20 are 20xx";
    ASSERT_TRUE(parseDateText("01.01.21", "%d.%m.%y", d));
    EXPECT_EQ(d, IBPP::Date(1921, 1, 1)) << "above 20 they are 19xx";

    IBPP::Time t;
    ASSERT_TRUE(parseTimeText("13:45:30.123", "%H:%M:%S.%l", t));
    // Trace: 123 milliseconds times ten is 1230 ten-thousandths of a second.
    EXPECT_EQ(t, IBPP::Time(13, 45, 30, 1230)) << "milliseconds become ten-thousandths";

    IBPP::Timestamp ts;
    ASSERT_TRUE(parseTimestampText("2020-12-31T23:59:59", "%Y-%m-%dT%H:%M:%S", ts));
    EXPECT_EQ(ts, IBPP::Timestamp(2020, 12, 31, 23, 59, 59));

    struct Refused
    {
        const char* text;
        const char* format;
        const char* why;
    } refused[] = {
        {"2008-02-29", "", "an empty format reads nothing"},
        {"hello", "   ", "nothing of a non-blank text was read"},
        {"   ", "   ", "a blank text gives no date"},
        {"2007-02-29", "%Y-%m-%d", "no such day"},
        {"0000-01-01", "%Y-%m-%d", "year 0"},
        {"12:00:60", "%H:%M:%S", "second 60"},
        {"24:00:00", "%H:%M:%S", "hour 24"},
        {"2008/02/29", "%Y-%m-%d", "text and format disagree"},
    };
    // Every refused text must be refused by all three parsers, whichever kind it was meant for.
    for (const Refused& r : refused) {
        EXPECT_FALSE(parseDateText(r.text, r.format, d)) << r.why;
        EXPECT_FALSE(parseTimeText(r.text, r.format, t)) << r.why;
        EXPECT_FALSE(parseTimestampText(r.text, r.format, ts)) << r.why;
    }
    setDateTimeParserCurrentYear(0);
}

// A non-zero scale names the type DOUBLE whatever its integer storage; only scale 0 gives the
// sized integer names.
TEST(ParameterTypeNames, ScaledNumbersShowAsDouble)
{
    EXPECT_EQ(parameterTypeName(IBPP::sdLargeint, 2), "DOUBLE");
    EXPECT_EQ(parameterTypeName(IBPP::sdSmallint, 1), "DOUBLE");
    EXPECT_EQ(parameterTypeName(IBPP::sdLargeint, 0), "INTEGER (64bit)");
    EXPECT_EQ(parameterTypeName(IBPP::sdInteger, 0), "INTEGER (32bit)");
    EXPECT_EQ(parameterTypeName(IBPP::sdSmallint, 0), "INTEGER (16bit)");
    EXPECT_EQ(parameterTypeName(IBPP::sdBoolean, 0), "BOOLEAN");
    EXPECT_EQ(parameterTypeName(IBPP::sdString, 0), "STRING");
    EXPECT_EQ(parameterTypeName(IBPP::sdArray, 0), "");
}

namespace {

// Builds a column whose node name is the lowercase dbName, with both node flags false, ISO date
// and time formats and a point separator; the unique_ptr owns it, and tests hand out raw pointers
// only while it lives.
std::unique_ptr<NodeData> column(const wxString& dbName, bool key, NodeKind kind = NodeKind::InputField)
{
    auto n = std::make_unique<NodeData>(dbName.Lower(), false, false, "%Y-%m-%d", "%H:%M:%S",
                                        "%Y-%m-%d %H:%M:%S", ".");
    n->dbName = dbName;
    n->primaryKey = key;
    n->type = kind;
    return n;
}

} // namespace

// Names are double-quoted with inner quotes doubled; VirtualNone columns are left out of both
// statements; the update sets every included column, key columns too, and joins the key columns
// with "and" in its where clause.
TEST(ImportStatementTexts, InsertAndUpdateWithKeysAndQuotedNames)
{
    auto a = column("A", true);
    auto b = column("B", false);
    auto excluded = column("X", false, NodeKind::VirtualNone);
    auto quoted = column("Say \"hi\"", true);
    std::vector<NodeData*> ab{a.get(), b.get()};
    EXPECT_EQ(importInsertSql("T", ab), "INSERT INTO \"T\" (\"A\", \"B\") values (?, ?)");
    EXPECT_EQ(importUpdateSql("T", ab), "UPDATE \"T\" set \"A\" = ?, \"B\" = ? where \"A\" = ?");

    std::vector<NodeData*> mixed{a.get(), excluded.get(), b.get(), quoted.get()};
    EXPECT_EQ(importInsertSql("my \"T\"", mixed),
              "INSERT INTO \"my \"\"T\"\"\" (\"A\", \"B\", \"Say \"\"hi\"\"\") values (?, ?, ?)");
    EXPECT_EQ(importUpdateSql("T", mixed),
              "UPDATE \"T\" set \"A\" = ?, \"B\" = ?, \"Say \"\"hi\"\"\" = ? "
              "where \"A\" = ? and \"Say \"\"hi\"\"\" = ?");

    std::vector<NodeData*> none{excluded.get()};
    // With no included column the insert keeps both lists empty rather than refusing.
    EXPECT_EQ(importInsertSql("T", none), "INSERT INTO \"T\" () values ()");
}

// The one reading of a file text before its conversion, shared by the
// import and the comparer: trimming and empty texts by the node's flags, a
// blob always trimmed and empty as NULL.
TEST(ColumnValueText, TrimmingAndEmptyAsNullByTheNodeAndForBlobs)
{
    // The node's flags decide trimming and empty-as-NULL, except for blobs, which are always
    // trimmed and turn into NULL when nothing is left.
    struct Case
    {
        const char* why;
        const char* text;
        IBPP::SDT type;
        bool trim;
        bool emptyAsNull;
        const char* result; // nullptr: NULL
    } cases[] = {
        {"kept as written", " 5 ", IBPP::sdInteger, false, false, " 5 "},
        {"trimmed when the node trims", " 5 ", IBPP::sdInteger, true, false, "5"},
        {"an empty number is a text to convert", "", IBPP::sdInteger, false, false, ""},
        {"NULL when the node says so", "", IBPP::sdInteger, false, true, nullptr},
        {"blanks are no empty text unless trimmed", "  ", IBPP::sdString, false, true, "  "},
        {"trimmed to empty, then NULL", "  ", IBPP::sdString, true, true, nullptr},
        {"trimmed to empty, still a text", "  ", IBPP::sdString, true, false, ""},
        {"a blob always trims", "  padded  ", IBPP::sdBlob, false, false, "padded"},
        {"an empty blob is always NULL", "   ", IBPP::sdBlob, false, false, nullptr},
        {"tabs and line ends are blanks too", "\t7\r\n", IBPP::sdSmallint, true, false, "7"},
    };
    for (const Case& c : cases) {
        // The node's second argument is the empty-as-NULL flag and the third the trim flag, as
        // each case's values show.
        NodeData node("n", c.emptyAsNull, c.trim, "%Y-%m-%d", "%H:%M:%S", "%Y-%m-%d %H:%M:%S", ".");
        const wxString text(c.text);
        wxString scratch;
        // A nullptr result means the column gets NULL, not an empty text.
        const wxString* got = columnValueText(text, &node, c.type, scratch);
        if (!c.result) {
            EXPECT_EQ(got, nullptr) << c.why;
            continue;
        }
        ASSERT_NE(got, nullptr) << c.why;
        EXPECT_EQ(got->utf8_string(), c.result) << c.why;
    }
}

// Every kind that is not text through its one conversion, with the node's
// separator and formats.
TEST(ColumnValueConversion, OneConversionPerKind)
{
    // A node with a comma separator and day-first formats, so its cases show node settings rather
    // than defaults taking effect.
    NodeData comma("n", false, false, "%d.%m.%Y", "%H:%M", "%d.%m.%Y %H:%M", ",");
    struct Case
    {
        const char* why;
        const char* text;
        IBPP::SDT type;
        int scale;
        const NodeData* node;
        bool ok;
        int64_t integer;
    } cases[] = {
        {"smallint storage, 32 bits read", "40000", IBPP::sdSmallint, 0, nullptr, true, 40000},
        {"integer", "-12", IBPP::sdInteger, 0, nullptr, true, -12},
        {"beyond 32 bits", "2147483648", IBPP::sdInteger, 0, nullptr, false, 0},
        {"bigint", "-9223372036854775808", IBPP::sdLargeint, 0, nullptr, true,
         std::numeric_limits<int64_t>::min()},
        {"scaled in smallint storage", "-999.9", IBPP::sdSmallint, 1, nullptr, true, -9999},
        {"scaled with the node's separator", "12,5", IBPP::sdLargeint, 2, &comma, true, 1250},
        {"the separator of another node is no separator", "12,5", IBPP::sdLargeint, 2, nullptr, false, 0},
        {"boolean", " TRUE ", IBPP::sdBoolean, 0, nullptr, true, 1},
        {"no digit for a boolean", "0", IBPP::sdBoolean, 0, nullptr, false, 0},
        {"text is no kind of its own here", "abc", IBPP::sdString, 0, nullptr, false, 0},
        {"nor a blob", "abc", IBPP::sdBlob, 0, nullptr, false, 0},
    };
    // Without a node the point separator and ISO formats apply, which is why "12,5" is refused
    // when no node is passed.
    for (const Case& c : cases) {
        // The converted value lands in the ColumnValue field for its kind: integer, single, date,
        // time or timestamp.
        ColumnValue v;
        EXPECT_EQ(convertColumnText(c.text, c.node, c.type, c.scale, v), c.ok) << c.why;
        if (c.ok) {
            EXPECT_EQ(v.integer, c.integer) << c.why;
        }
    }
    ColumnValue v;
    // Exponents, hex, infinity, nan and a trailing blank are refused by both floating kinds alike.
    for (const char* text : {"1e5", "0x10", "inf", "nan", "2.5 "}) {
        EXPECT_FALSE(convertColumnText(text, nullptr, IBPP::sdDouble, 0, v)) << text;
        EXPECT_FALSE(convertColumnText(text, nullptr, IBPP::sdFloat, 0, v)) << text;
    }
    ASSERT_TRUE(convertColumnText("0,25", &comma, IBPP::sdFloat, 0, v));
    EXPECT_EQ(v.single, 0.25f);
    // The node's day-first format reads 05.03.2024 as 5 March 2024.
    ASSERT_TRUE(convertColumnText("05.03.2024", &comma, IBPP::sdDate, 0, v));
    EXPECT_EQ(v.date, IBPP::Date(2024, 3, 5));
    ASSERT_TRUE(convertColumnText("13:05", &comma, IBPP::sdTime, 0, v));
    EXPECT_EQ(v.time, IBPP::Time(13, 5, 0, 0));
    ASSERT_TRUE(convertColumnText("2024-03-05 13:05:09", nullptr, IBPP::sdTimestamp, 0, v))
        << "the ISO form without a node";
    EXPECT_EQ(v.timestamp, IBPP::Timestamp(IBPP::Date(2024, 3, 5), IBPP::Time(13, 5, 9, 0)));
    // February 30 is refused rather than rolled into March.
    EXPECT_FALSE(convertColumnText("2024-02-30", nullptr, IBPP::sdDate, 0, v));
}

// The comparer reads a stored number as the kit's 8-bit text, without a
// wxString: each byte must read as the character of its value does through
// the wide parser, whatever the bytes.
TEST(ScaledText, BytesReadAsTheirCharactersDo)
{
    // Each byte must give the same verdict and the same output as the character with the byte's
    // value read through the wide parser.
    const struct
    {
        const char* why;
        std::string bytes;
        int scale;
    } cases[] = {
        {"the kit's form of a negative value", "-12.50", 2},
        {"zero with places", "0.00", 2},
        {"the largest value", "92233720368547758.07", 2},
        {"the smallest value", "-92233720368547758.08", 2},
        {"beyond 64 bits", "92233720368547758.08", 2},
        {"extra places round", "12.345", 2},
        {"no places", "42", 0},
        {"longer than the stack buffer", std::string(70, '0') + "1.5", 1},
        {"empty", "", 2},
        {"leading blank", " 1.5", 2},
        {"trailing blank", "1.5 ", 2},
        {"leading plus", "+1", 2},
        {"an exponent", "1e2", 2},
        {"an embedded NUL", std::string("1\0" "2", 3), 2},
        {"a byte beyond ASCII is no blank", "\xA0" "1", 2},
        {"a byte beyond ASCII is no digit", "1\xB9", 2},
        {"scale out of range", "1", 19},
    };
    for (const auto& c : cases) {
        wxString wide;
        // The cast through unsigned char makes byte 0xA0 the character U+00A0 instead of a
        // negative wchar_t.
        for (char b : c.bytes)
            wide += wxUniChar(static_cast<wchar_t>(static_cast<unsigned char>(b)));
        // Both outputs start at -7 and are compared even on refusal, so either both parsers write
        // the same value or neither writes.
        int64_t fromWide = -7, fromBytes = -7;
        const bool wideOk = parseScaledText(wide, c.scale, fromWide);
        // The length is passed explicitly, so an embedded NUL counts as part of the text.
        EXPECT_EQ(parseScaledText(c.bytes.data(), c.bytes.size(), c.scale, fromBytes), wideOk) << c.why;
        EXPECT_EQ(fromBytes, fromWide) << c.why;
    }
    int64_t v = 0;
    // Here the explicit length is 6, exactly the characters of "-12.50".
    ASSERT_TRUE(parseScaledText("-12.50", 6, 2, v));
    EXPECT_EQ(v, -1250);
    ASSERT_TRUE(parseScaledText("-92233720368547758.08", 21, 2, v));
    EXPECT_EQ(v, std::numeric_limits<int64_t>::min());
    // With length 2 the text is byte 0xA0 then "1"; the non-ASCII byte is no blank, so the text is
    // refused.
    EXPECT_FALSE(parseScaledText("\xA0" "1", 2, 2, v));
}
