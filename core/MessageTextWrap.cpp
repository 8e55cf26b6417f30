/*
 * Splits a message into paragraphs at "\n" and breaks each into lines greedily by measured width.
 * It can also narrow the width by binary search so that lines come out even without adding lines.
 * wrapParagraph and measureWrappedParagraph share breakLines, so a measured size always matches
 * the wrapped text. All sizes come from the TextMeasurer.
 */
#include "core/MessageTextWrap.h"

#include <algorithm>
#include <vector>

#include <wx/arrstr.h>

namespace {

bool isSeparator(wxUniChar c)
{
    // Code points 0 to 32: the space, tab and every other control character.
    return c.GetValue() <= 32;
}

size_t skipSeparators(const wxString& text, size_t pos)
{
    while (pos < text.length() && isSeparator(text[pos]))
        ++pos;
    return pos;
}

// The end of the next word at or after pos.
size_t nextWordEnd(const wxString& text, size_t pos)
{
    pos = skipSeparators(text, pos);
    while (pos < text.length() && !isSeparator(text[pos]))
        ++pos;
    return pos;
}

// The one breaking rule behind both wrapping and measuring.
std::vector<wxString> breakLines(const wxString& paragraph, int width, const TextMeasurer& measurer)
{
    std::vector<wxString> lines;
    size_t length = paragraph.length();
    size_t lineStart = 0;
    while (lineStart < length) {
        // A line holds at least one word, however wide.
        size_t accepted = nextWordEnd(paragraph, lineStart);
        while (accepted < length) {
            size_t candidate = nextWordEnd(paragraph, accepted);
            // The measured span runs from lineStart to a word end, so it includes the separators
            // between its words but never trailing ones.
            if (measurer.textExtent(paragraph.substr(lineStart, candidate - lineStart)).x > width)
                break;
            accepted = candidate;
        }
        lines.push_back(paragraph.substr(lineStart, accepted - lineStart));
        // Separators at the break are dropped. When only separators remain, lineStart reaches the
        // end and the loop stops.
        lineStart = skipSeparators(paragraph, accepted);
    }
    return lines;
}

}

wxString wrapParagraph(const wxString& paragraph, int width, const TextMeasurer& measurer)
{
    wxString result;
    for (const wxString& line : breakLines(paragraph, width, measurer)) {
        if (!result.empty())
            result += "\n";
        result += line;
    }
    return result;
}

wxSize measureWrappedParagraph(const wxString& paragraph, int width, const TextMeasurer& measurer)
{
    wxSize total(0, 0);
    for (const wxString& line : breakLines(paragraph, width, measurer)) {
        wxSize extent = measurer.textExtent(line);
        total.x = std::max(total.x, extent.x);
        total.y += extent.y;
    }
    return total;
}

int findBalancedWidth(const wxString& paragraph, int width, const TextMeasurer& measurer)
{
    wxSize full = measureWrappedParagraph(paragraph, width, measurer);
    // A total height of one "x" line means the paragraph already fits on one line; its own width
    // is returned unchanged.
    if (full.y == measurer.textExtent("x").y)
        return full.x;

    // hi always keeps the line count of the full width, and lo is the narrowest width still
    // possible. For width 800, the search runs from 100 to 800.
    int lo = width / 8;
    int hi = width;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (measureWrappedParagraph(paragraph, mid, measurer).y > full.y)
            lo = mid + 1;
        else
            hi = mid;
    }
    return hi;
}

wxString wrapMessageText(const wxString& text, const TextMeasurer& measurer, int width, bool balance,
                         wxSize* size)
{
    // '\0' as the escape character keeps backslashes as plain text.
    wxArrayString paragraphs = wxSplit(text, '\n', '\0');
    for (wxString& paragraph : paragraphs)
        paragraph.Trim(true);

    if (width < 1)
        width = 68 * measurer.textExtent("x").x;

    // All paragraphs share one width, the widest of their balanced widths, so none is wrapped
    // narrower than it needs. widest stays 0 when every paragraph is empty.
    if (balance) {
        int widest = 0;
        for (const wxString& paragraph : paragraphs)
            if (!paragraph.empty())
                widest = std::max(widest, findBalancedWidth(paragraph, width, measurer));
        if (widest != 0)
            width = widest;
    }

    wxString result;
    for (const wxString& paragraph : paragraphs) {
        if (!result.empty())
            result += "\n";
        // An empty paragraph after text still adds its "\n", so blank lines between texts survive.
        // Before any text, result is still empty and nothing is added.
        if (!paragraph.empty())
            result += wrapParagraph(paragraph, width, measurer);
    }
    if (size)
        *size = measurer.multiLineExtent(result);
    return result;
}
