// The import's conversions of input text to column values, as the import
// binds them: the first byte picks the column type, the second the scale or
// the connection character set; a decimal separator of the column and, for
// dates and times, the format up to a NUL come next; the rest is the text.
// A CHAR or VARCHAR column's length is checked by the engine when the value
// is bound, so its part here is the conversion to the connection character
// set that comes before.
#include "fuzz/FuzzSupport.h"

#include "core/Charset.h"
#include "core/DateTimeParser.h"
#include "core/NodeData.h"
#include "engine/ImportValueConversion.h"
#include "engine/RecordValues.h"

#include <cmath>
#include <memory>

namespace {

const char* const connectionCharsets[] = {"UTF8",     "NONE",      "WIN1252",  "WIN1250",   "WIN1251",
                                          "ISO8859_1", "ISO8859_2", "ISO8859_15", "UNICODE_FSS", "ASCII",
                                          "DOS437",   "KOI8R",     "SJIS_0208", "EUCJ_0208", "GB_2312",
                                          "BIG_5",    "KSC_5601",  "OCTETS",   "NO_SUCH_SET"};
constexpr unsigned connectionCharsetCount = sizeof connectionCharsets / sizeof connectionCharsets[0];

wxString quoted(const wxString& text)
{
    return "\"" + text + "\"";
}

void checkScaled(const wxString& number, int scale)
{
    int64_t scaled = 0;
    if (!parseScaledText(number, scale, scaled))
        return;
    // Its decimal text reads back to the same value.
    char buffer[scaledTextSize];
    const size_t length = scaledDecimalText(scaled, scale, buffer);
    FUZZ_CHECK(length < scaledTextSize, quoted(number));
    int64_t again = 0;
    FUZZ_CHECK(parseScaledText(wxString::FromAscii(buffer), scale, again) && again == scaled,
               quoted(number) + " -> " + buffer);
}

void checkIntegers(const wxString& number)
{
    // Every integer text is also a decimal of scale 0 with the same value,
    // the smallest 64-bit value included.
    int32_t small = 0;
    int64_t viaScale = 0;
    if (parseInt32Text(number, small))
        FUZZ_CHECK(parseScaledText(number, 0, viaScale) && viaScale == small, quoted(number));
    int64_t big = 0;
    if (parseInt64Text(number, big))
        FUZZ_CHECK(parseScaledText(number, 0, viaScale) && viaScale == big, quoted(number));
}

void checkReals(const wxString& number)
{
    double wide = 0;
    if (parseDoubleText(number, wide))
        FUZZ_CHECK(std::isfinite(wide), quoted(number));
    float narrow = 0;
    if (parseFloatText(number, narrow))
        FUZZ_CHECK(std::isfinite(narrow), quoted(number));
}

void checkText(const wxString& text, unsigned charsetIndex)
{
    static std::unique_ptr<CharsetConverter> converters[connectionCharsetCount];
    std::unique_ptr<CharsetConverter>& converter = converters[charsetIndex];
    if (!converter) {
        converter = std::make_unique<CharsetConverter>();
        converter->setCharset(connectionCharsets[charsetIndex]);
    }
    std::string bytes;
    if (!wxToStdChecked(text, bytes, *converter)) {
        FUZZ_CHECK(bytes.empty(), "a refused text left bytes");
        return;
    }
    // A value is never written as nothing, nor as something else.
    FUZZ_CHECK(text.empty() || !bytes.empty(), quoted(text));
    FUZZ_CHECK(stdToWx(bytes, *converter) == text, quoted(text) + " in " + connectionCharsets[charsetIndex]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzInit();
    setDateTimeParserCurrentYear(2026);
    FuzzInput in(data, size);
    const unsigned kind = in.below(8);
    const uint8_t setting = in.byte();
    NodeData node("c", false, false, "", "", "", "");
    node.decimalSeparator = in.shortText(2);

    switch (kind) {
    case 0:   // SMALLINT, INTEGER, BIGINT
    case 1: { // NUMERIC and DECIMAL of any scale, DOUBLE, FLOAT
        const wxString text = in.restText();
        const wxString number = numberText(text, &node);
        checkIntegers(number);
        checkScaled(number, setting % 20);   // 19 is beyond every column and refused
        checkReals(number);
        break;
    }
    case 2: {
        bool value = false;
        parseBooleanText(in.restText(), value);
        break;
    }
    case 3:
    case 4:
    case 5: {
        const wxString format = in.textUntilNul();
        const wxString text = in.restText();
        if (kind == 3) {
            IBPP::Date value;
            if (parseDateText(text, format, value)) {
                int y, m, d;
                value.GetDate(y, m, d);
                FUZZ_CHECK(y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= 31, quoted(text));
            }
        } else if (kind == 4) {
            IBPP::Time value;
            if (parseTimeText(text, format, value)) {
                int h, m, s, t;
                value.GetTime(h, m, s, t);
                FUZZ_CHECK(h >= 0 && h <= 23 && m >= 0 && m <= 59 && s >= 0 && s <= 59 && t >= 0 && t <= 9999,
                           quoted(text));
            }
        } else {
            IBPP::Timestamp value;
            parseTimestampText(text, format, value);
        }
        break;
    }
    default:  // CHAR, VARCHAR, BLOB text in the connection character set
        checkText(in.restText(), setting % connectionCharsetCount);
        break;
    }
    return 0;
}
