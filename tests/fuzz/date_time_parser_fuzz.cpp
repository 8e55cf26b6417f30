// The date and time parser with format and text from the input: the first
// byte picks the century pivot, then the format up to a NUL, then the text.
// Its direct reader of the common numeric formats must answer as the
// general one does, and the type estimate's quick matcher as the toolkit's
// parser it stands in for.
#include "fuzz/FuzzSupport.h"

#include "core/DateFormatMatcher.h"
#include "core/DateTimeParser.h"

#include <wx/datetime.h>

namespace {

wxString describe(const wxString& format, const wxString& text)
{
    return "format \"" + format + "\" text \"" + text + "\"";
}

bool sameParts(const DateTimeParts& a, const DateTimeParts& b)
{
    return a.second == b.second && a.minute == b.minute && a.hour == b.hour && a.day == b.day &&
           a.month == b.month && a.year == b.year && a.millisecond == b.millisecond;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzInit();
    setDateTimeParserCurrentYear(2026);
    FuzzInput in(data, size);
    const uint8_t flags = in.byte();
    const wxString format = in.textUntilNul();
    const wxString text = in.restText();

    static const int pivots[4] = {20, 0, 69, 99};
    DateTimeParts direct;
    direct.centuryPivot = pivots[flags & 3];
    DateTimeParts general = direct;
    setDateTimeParserPlainReading(true);
    const wxChar* directEnd = parseDateTime(direct, text, format);
    setDateTimeParserPlainReading(false);
    const wxChar* generalEnd = parseDateTime(general, text, format);
    setDateTimeParserPlainReading(true);

    const wxChar* const start = text.wc_str();
    FUZZ_CHECK((directEnd == nullptr) == (generalEnd == nullptr), describe(format, text));
    if (directEnd) {
        FUZZ_CHECK(directEnd - start == generalEnd - start, describe(format, text));
        FUZZ_CHECK(sameParts(direct, general), describe(format, text));
        FUZZ_CHECK(directEnd >= start && directEnd <= start + text.length(), describe(format, text));
        // What a successful parse promises.
        FUZZ_CHECK(direct.year >= 1 && direct.year <= 9999, describe(format, text));
        FUZZ_CHECK(direct.month >= 0 && direct.month <= 11, describe(format, text));
        FUZZ_CHECK(direct.day >= 1 && direct.day <= 31, describe(format, text));
        FUZZ_CHECK(direct.hour <= 23 && direct.minute <= 59 && direct.second <= 59, describe(format, text));
    }

    // The quick answer of the type estimate against the toolkit's own.
    wxString hint;
    if (flags & 4 && isUsableDateTimeFormat(format, &hint) && !format.empty()) {
        const DateFormatMatcher matcher(format);
        const DateFormatMatcher::Answer quick = matcher.quickMatch(text);
        if (quick != DateFormatMatcher::Answer::AskToolkit) {
            wxDateTime parsed;
            wxString::const_iterator stop;
            const bool toolkit = parsed.ParseFormat(text, matcher.getToolkitFormat(), wxDefaultDateTime, &stop);
            FUZZ_CHECK(toolkit == (quick == DateFormatMatcher::Answer::Yes),
                       describe(format, text) + wxString::Format(" toolkit %d", toolkit));
        }
        matcher.matches(text);
    }
    return 0;
}
