/*
 * Checks NodeData's numeric estimate, its decimals and exceeds32bit fields after addSample,
 * against ReferenceEstimate, which reaches the same state through wxString's ToCDouble and
 * ToLongLong. The corpus of hand-picked edge values and 4000 seeded random strings is fed one
 * value per node under several separators. Random sequences of six numeric values under "," then
 * check that state carried from value to value stays in step too. Only the two shared fields are
 * compared.
 */
#include "core/NodeData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <random>
#include <vector>

// The numeric estimate reads short numbers itself instead of through the C
// conversions; it must come to the same state as the conversions do.

namespace {

// The estimate done through wxString's conversions, as a reference.
struct ReferenceEstimate
{
    // Only the first occurrence is replaced by '.'. With ",", "1,5,5" becomes "1.5,5", whose
    // remaining comma makes it non-numeric. An empty separator or "." leaves the text unchanged.
    wxString separator;
    // -1 means not numeric and is final: add returns at once from then on. 20 is set once integer
    // digits plus decimals pass 18 and is then never lowered or raised.
    int decimals = 0;
    bool exceeds32bit = false;
    // The most significant integer digits seen in any value, with leading zeros not counted, so
    // "0001" counts 1.
    int integerDigits = 0;

    void add(const wxString& value)
    {
        // Blank values leave the state untouched, like every value after the column has been found
        // non-numeric.
        if (wxString(value).Trim(true).Trim(false).empty() || decimals == -1)
            return;
        wxString copy = value;
        if (!separator.empty() && separator != ".")
            copy.Replace(separator, ".", false);
        size_t i = 0;
        const size_t n = copy.length();
        // Leading whitespace and one sign are skipped. Trailing blanks reach the rejecting branch
        // below, so "42 " and "+-1" are non-numeric.
        while (i < n && std::iswspace(copy[i]))
            ++i;
        if (i < n && (copy[i] == '+' || copy[i] == '-'))
            ++i;
        // before counts integer digits, significant counts them from the first nonzero one, and
        // after counts fraction digits.
        int before = 0, significant = 0, after = 0;
        bool point = false;
        for (; i < n; ++i) {
            const wxUniChar c = copy[i];
            if (c >= '0' && c <= '9') {
                if (point) {
                    ++after;
                } else {
                    ++before;
                    if (significant > 0 || c != '0')
                        ++significant;
                }
            } else if (c == '.' && !point) {
                point = true;
            } else {
                // A second point, a letter, an 'e', an 'x' or an inner blank makes the column
                // non-numeric.
                decimals = -1;
                return;
            }
        }
        double number = 0;
        wxLongLong_t whole = 0;
        // Needs at least one digit, so "." and "+" fail. The double conversion must succeed, and a
        // value without a point must also pass the 64-bit integer conversion, which
        // "9223372036854775808" does not.
        if (before + after == 0 || !copy.ToCDouble(&number) || (!point && !copy.ToLongLong(&whole))) {
            decimals = -1;
            return;
        }
        integerDigits = std::max(integerDigits, significant);
        // Scale is the most fraction digits seen. Integers never raise it, and once at 20 it
        // stays.
        if (point && decimals != 20)
            decimals = std::max(decimals, after);
        // For example, "12345678901234567.25" has 17 integer digits and 2 decimals, 17 > 16, so
        // decimals becomes 20. "1234567890123456.25" has 16, stays at 2. The check also catches
        // integers seen before the first decimal value, because integerDigits persists.
        if (decimals > 0 && decimals != 20 && integerDigits > 18 - decimals)
            decimals = 20;
        // Sticky. -2147483648 sets it as well, since only ±2147483647 are within range.
        if (number > 2147483647.0 || number < -2147483647.0)
            exceeds32bit = true;
    }
};

// Hand-picked values cover signs, blanks, separators, the 32- and 64-bit edges, values around the
// 18-digit bound, forms the C conversion accepts such as "nan", "1e3" and "0x10", non-ASCII
// characters and an embedded NUL character. Long strings then push the double conversion past its
// range in both directions.
std::vector<wxString> numberCorpus()
{
    std::vector<wxString> values = {
        "0", "1", "-1", "+1", "  42", "\t7", "42 ", "-0", "+-1", "--1", "1-", "5.", ".5", "-.5", ".", "+",
        "-", "+.", "1.2.3", "1..2", "0001", "000.000", "2147483647", "-2147483647", "2147483648",
        "-2147483648", "2147483647.0", "2147483647.5", "-2147483647.5", "2147483647.0000001",
        "2147483647.00000001", "2147483647.000000000000000000001", "-2147483647.0000000001",
        "2147483646.9999999999", "2147483647.9999999999", "02147483648", "0000000002147483647.1",
        "999999999999999999", "1000000000000000000", "9223372036854775807", "9223372036854775808",
        "-9223372036854775808", "-9223372036854775809", "00000000000000000000009223372036854775807",
        "12345678901234567.25", "1234567890123456.25", "100000000000000000.5", "99999999999999999.5",
        "0.123456789012345678", "0.00000000000000000000000000000000000000000000001",
        "1,5", "1,5,5", ",5", "5,", "1,5.5", "1.5,5", " ,5", "1,,5", "1ab5", "ab", "10", "105", "1 5",
        "nan", "inf", "0x10", "1e3", L"\x0661\x0662", L"\xFF11", L"1\x00A0", L"\x00A0" L"1",
        wxString("1\0" "2", 3),
    };
    // Overflow and underflow of the double conversion.
    values.push_back(wxString('9', 310));
    values.push_back("0." + wxString('0', 330) + "1");
    values.push_back("0." + wxString('0', 300) + "1");
    values.push_back("1." + wxString('0', 330));
    values.push_back(wxString('0', 400) + "1");
    // A fixed seed gives the same 4000 strings on every run. Digits appear four times in the
    // alphabet so that most strings come out numeric.
    std::mt19937 rng(42);
    const wchar_t alphabet[] = L"0123456789012345678901234567890123456789..,,+- ";
    for (int i = 0; i < 4000; ++i) {
        wxString value;
        for (unsigned length = 1 + rng() % 24; length > 0; --length)
            value += alphabet[rng() % (sizeof alphabet / sizeof alphabet[0] - 1)];
        values.push_back(value);
    }
    return values;
}

void expectSameState(const NodeData& node, const ReferenceEstimate& ref, const wxString& what)
{
    EXPECT_EQ(node.decimals, ref.decimals) << what;
    EXPECT_EQ(node.exceeds32bit, ref.exceeds32bit) << what;
}

} // namespace

TEST(NodeDataNumbers, EachValueAloneAsTheConversionsSay)
{
    const std::vector<wxString> values = numberCorpus();
    // Besides "." and ",", the separators include empty, doubled, a digit, a blank and letters,
    // each used to build a fresh node for each value.
    for (const char* separator : { ".", ",", "", ",,", "0", " ", "ab" }) {
        for (const wxString& value : values) {
            NodeData node("c", false, false, "%Y", "%H", "%Y", separator);
            ReferenceEstimate ref{ separator };
            node.addSample(value);
            ref.add(value);
            expectSameState(node, ref, "'" + value + "' with separator '" + separator + "'");
        }
    }
}

TEST(NodeDataNumbers, SequencesAsTheConversionsSay)
{
    // The state carries over between values: integers before decimals, the
    // bound, a value beyond 32 bits early or late.
    const std::vector<wxString> values = numberCorpus();
    std::vector<wxString> numeric;
    // Keeps only values the reference accepts alone under ",". At least 200 are required so that
    // the sequences vary.
    for (const wxString& value : values) {
        ReferenceEstimate probe{ "," };
        probe.add(value);
        if (probe.decimals != -1)
            numeric.push_back(value);
    }
    ASSERT_GT(numeric.size(), 200u);
    std::mt19937 rng(7);
    // 300 runs of 6 values drawn with seed 7. Only the state after the last value is compared, and
    // the fed list is printed on failure.
    for (int run = 0; run < 300; ++run) {
        NodeData node("c", false, false, "%Y", "%H", "%Y", ",");
        ReferenceEstimate ref{ "," };
        wxString fed;
        for (int k = 0; k < 6; ++k) {
            const wxString& value = numeric[rng() % numeric.size()];
            node.addSample(value);
            ref.add(value);
            fed << "'" << value << "' ";
        }
        expectSameState(node, ref, fed);
    }
}
