#pragma once
// Telling whether a value matches a date or time %-format, for the type
// estimate of input columns.

#include <wx/string.h>

#include <vector>

// Answers whether wxDateTime::ParseFormat(value, format, wxDefaultDateTime,
// &end) succeeds, without calling it for the formats that are made only of
// numeric fields (%Y %y %m %d %H %I %M %S %j %l, with or without a width),
// "%%" and literal characters. The toolkit's parser costs microseconds per
// value (it builds a date in local time, and the C library looks at the time
// zone file each time); the type estimate runs it for every value of a file.
// Other formats, and the few values whose answer depends on today's date,
// still go to the toolkit. An empty format matches nothing.
class DateFormatMatcher
{
public:
    explicit DateFormatMatcher(const wxString& format = wxString());

    enum class Answer { No, Yes, AskToolkit };
    // The answer without the toolkit, when it can be given.
    Answer quickMatch(const wxString& value) const;
    bool matches(const wxString& value) const;

    const wxString& getFormat() const { return format; }
    // Whether quickMatch can answer for this format at all.
    bool isCovered() const { return covered; }

private:
    struct Step
    {
        wchar_t kind;     // a placeholder letter, ' ' for white space, 0 for a literal
        wchar_t literal;  // the character a literal step must meet
        unsigned width;   // most digits a field takes
    };
    wxString format;
    std::vector<Step> steps;
    bool covered = false;
};
