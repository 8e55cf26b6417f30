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
// still go to the toolkit. "%r" and "%T" are read as the import reads them,
// as "%I:%M:%S %p" and "%H:%M:%S" (the toolkit's own "%r" reads freed
// memory). An empty format, and one that isUsableDateTimeFormat refuses,
// matches nothing and never reaches the toolkit.
class DateFormatMatcher
{
public:
    explicit DateFormatMatcher(const wxString& format = wxString());

    enum class Answer { No, Yes, AskToolkit };
    // The answer without the toolkit, when it can be given.
    Answer quickMatch(const wxString& value) const;
    bool matches(const wxString& value) const;

    const wxString& getFormat() const { return format; }
    // The format as the toolkit is given it: "%r" and "%T" spelt out.
    const wxString& getToolkitFormat() const { return toolkitFormat; }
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
    wxString toolkitFormat;
    std::vector<Step> steps;
    bool covered = false;
    bool usable = true;
};

// Whether a date or time %-format can be used: false for a format that ends
// in a lone "%" (also after a width, as in "%Y-%5") and for "%l" with more
// than three digits ("%5l"), which make the toolkit's parser assert, and for
// a format holding a NUL character, which it reads only up to there. Every
// other format is usable, the empty one included (it is never parsed). With
// hint, a refused format leaves there a sentence saying why, for the wizard
// and the properties grid to show.
bool isUsableDateTimeFormat(const wxString& format, wxString* hint = nullptr);
