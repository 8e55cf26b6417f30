#pragma once
// Wrapping of message texts to a readable width with lines of even length.
// Measuring goes through a TextMeasurer so the rules run without a display.
#include <wx/gdicmn.h>
#include <wx/string.h>

class TextMeasurer
{
public:
    virtual ~TextMeasurer() = default;
    // The extent of one line of text.
    virtual wxSize textExtent(const wxString& line) const = 0;
    // The extent of text with "\n" between its lines.
    virtual wxSize multiLineExtent(const wxString& text) const = 0;
};

// Greedy filling: words (runs of characters above the blank) are added to a
// line while it fits the width. A word wider than the width stands alone on
// its line, so wrapping always ends.
wxString wrapParagraph(const wxString& paragraph, int width, const TextMeasurer& measurer);
// The widest line and the summed line heights of wrapParagraph's result.
wxSize measureWrappedParagraph(const wxString& paragraph, int width, const TextMeasurer& measurer);
// The smallest width (down to an eighth) that keeps the paragraph's number of
// lines at the given width; a one-line paragraph gives its own width.
int findBalancedWidth(const wxString& paragraph, int width, const TextMeasurer& measurer);
// Wraps every "\n"-separated paragraph. A width below 1 means 68 times the
// width of "x"; with balance the width shrinks to the widest balanced width.
wxString wrapMessageText(const wxString& text, const TextMeasurer& measurer, int width, bool balance,
                         wxSize* size = nullptr);
