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

struct IntCase
{
    const char* text;
    bool ok;
    int64_t value;
};

} // namespace

TEST(Int32Text, WholeTextMustBeOneIntegerWithin32Bits)
{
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
        int32_t v = 0;
        EXPECT_EQ(parseInt32Text(c.text, v), c.ok) << "'" << c.text << "'";
        if (c.ok) {
            EXPECT_EQ(v, c.value) << "'" << c.text << "'";
        }
    }
}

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
        double v = -1;
        EXPECT_EQ(parseDoubleText(c.text, v), c.ok) << "'" << c.text << "'";
        if (c.ok) {
            EXPECT_NEAR(v, c.value, 1e-300) << "'" << c.text << "'";
        }
    }
    // Out of the double's range.
    double v;
    EXPECT_FALSE(parseDoubleText(wxString('9', 400), v));
}

TEST(FloatText, NarrowedAndRangeChecked)
{
    float v = 0;
    ASSERT_TRUE(parseFloatText("1.5", v));
    EXPECT_EQ(v, 1.5f);
    EXPECT_FALSE(parseFloatText("1" + wxString('0', 40), v)) << "beyond float's range";
    EXPECT_FALSE(parseFloatText("inf", v));
}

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
        {"1e2", 2, false, 0, ""},
        {"nan", 2, false, 0, ""},
        {"", 2, false, 0, ""},
        {"1,5", 2, false, 0, ""},
    };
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
        char buffer[scaledTextSize];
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
    for (const auto& c : cases) {
        int64_t v = 0;
        EXPECT_EQ(parseScaledText(wxString(c.text), 2, v), c.ok) << c.why;
        if (c.ok) {
            EXPECT_EQ(v, c.scaled) << c.why;
        }
    }
}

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
        bool v = !c.value;
        EXPECT_EQ(parseBooleanText(c.text, v), c.ok) << "'" << c.text << "'";
        if (c.ok) {
            EXPECT_EQ(v, c.value) << "'" << c.text << "'";
        }
    }
}

TEST(DateTimeText, DatesTimesAndTimestampsThroughTheParser)
{
    setDateTimeParserCurrentYear(2024);
    IBPP::Date d;
    ASSERT_TRUE(parseDateText("2008-02-29", "%Y-%m-%d   ", d));
    EXPECT_EQ(d, IBPP::Date(2008, 2, 29)) << "the parser's month counts from 0, the kit's from 1";
    ASSERT_TRUE(parseDateText("29.02.08", "%d.%m.%y", d));
    EXPECT_EQ(d, IBPP::Date(2008, 2, 29)) << "two-digit years up to 20 are 20xx";
    ASSERT_TRUE(parseDateText("01.01.21", "%d.%m.%y", d));
    EXPECT_EQ(d, IBPP::Date(1921, 1, 1)) << "above 20 they are 19xx";

    IBPP::Time t;
    ASSERT_TRUE(parseTimeText("13:45:30.123", "%H:%M:%S.%l", t));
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
    for (const Refused& r : refused) {
        EXPECT_FALSE(parseDateText(r.text, r.format, d)) << r.why;
        EXPECT_FALSE(parseTimeText(r.text, r.format, t)) << r.why;
        EXPECT_FALSE(parseTimestampText(r.text, r.format, ts)) << r.why;
    }
    setDateTimeParserCurrentYear(0);
}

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
    EXPECT_EQ(importInsertSql("T", none), "INSERT INTO \"T\" () values ()");
}
