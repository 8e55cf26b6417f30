/*
 * Tests the message-text wrapper with a fixed-pitch measurer, so every width is an exact number of
 * characters times 7. wrapParagraph and measureWrappedParagraph must break at the same places.
 * wrapMessageText wraps each paragraph, optionally balances the lines and reports the resulting
 * size. A word wider than the line is kept whole, and empty lines and line ends are normalized.
 * FixedPitch stands in for real text measurement, while linesOf and words build and split the
 * texts being compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <wx/arrstr.h>

#include "core/MessageTextWrap.h"

namespace {

// A width of n characters is n * 7 pixels, so 7 characters are 49 wide.
const int charWidth = 7;
const int lineHeight = 10;

// Every character is 7 wide and every line 10 high.
class FixedPitch : public TextMeasurer
{
public:
    wxSize textExtent(const wxString& line) const override
    {
        // Every character counts the same, blanks and tabs included, and the height is one line
        // whatever the content.
        return wxSize(int(line.length()) * charWidth, lineHeight);
    }
    wxSize multiLineExtent(const wxString& text) const override
    {
        // The escape character '\0' turns escaping off, so backslashes stay literal. The extent is
        // the widest line times 7 by the line count times 10, so "ab\ncde" measures 21 by 20.
        wxArrayString lines = wxSplit(text, '\n', '\0');
        int widest = 0;
        for (const wxString& line : lines)
            widest = std::max(widest, int(line.length()));
        return wxSize(widest * charWidth, int(lines.size()) * lineHeight);
    }
};

std::vector<wxString> linesOf(const wxString& text)
{
    wxArrayString parts = wxSplit(text, '\n', '\0');
    return std::vector<wxString>(parts.begin(), parts.end());
}

// Joins count copies of word with single blanks, so words(3) is 14 characters and words(10) is 49.
wxString words(int count, const wxString& word = "word")
{
    wxString text;
    for (int i = 0; i < count; ++i)
        text += (i ? " " : "") + word;
    return text;
}

}

TEST(MessageTextWrap, ParagraphsFillLinesGreedilyAndDropBreakingBlanks)
{
    FixedPitch pitch;
    struct Case { const char* text; int chars; const char* wrapped; };
    const Case cases[] = {
        {"aaa bbb ccc ddd", 7, "aaa bbb\nccc ddd"},
        {"aaa bbb ccc ddd", 6, "aaa\nbbb\nccc\nddd"},
        {"aaa   bbb", 3, "aaa\nbbb"},               // blanks at a break go
        {"aaa\tbbb ccc", 7, "aaa\tbbb\nccc"},        // a tab separates words and stays inside a line
        {"  indented text", 10, "  indented\ntext"},
        {"toolongword x", 4, "toolongword\nx"},     // a wide word stands alone
        {"x toolongword", 4, "x\ntoolongword"},
        {"", 10, ""},
    };
    for (const Case& c : cases) {
        // The width in pixels is the case's character count times charWidth.
        EXPECT_EQ(wrapParagraph(c.text, c.chars * charWidth, pitch), c.wrapped) << c.text << " at " << c.chars;
        // The expected size is derived from the expected wrapping: the widest line times 7 by the
        // line count times 10. For "aaa bbb\nccc ddd" at 7 characters that gives 49 by 20. Empty
        // text must measure 0 by 0 rather than one empty line.
        std::vector<wxString> lines = linesOf(c.wrapped);
        int widest = 0;
        for (const wxString& line : lines)
            widest = std::max(widest, int(line.length()) * charWidth);
        EXPECT_EQ(measureWrappedParagraph(c.text, c.chars * charWidth, pitch),
                  *c.text ? wxSize(widest, int(lines.size()) * lineHeight) : wxSize(0, 0))
            << "measuring follows the same breaks: " << c.text;
    }
}

TEST(MessageTextWrap, MessagesAreWrappedAndBalanced)
{
    FixedPitch pitch;
    // 68 characters, 476 pixels. A width of 0 passed below is expected to wrap at this default.
    const int defaultWidth = 68 * charWidth;

    // A short line keeps its own width.
    wxSize size;
    EXPECT_EQ(wrapMessageText("Short message.", pitch, 0, true, &size), "Short message.");
    // "Short message." has 14 characters, so its size is 98 by 10.
    EXPECT_EQ(size, wxSize(14 * charWidth, lineHeight));

    // 30 words of 4 (149 characters) need three lines at 68: balanced, they
    // keep three lines of 10 words each instead of 13, 13 and 4.
    wxString paragraph = words(30);
    EXPECT_EQ(linesOf(wrapMessageText(paragraph, pitch, 0, false)).size(), 3u);
    std::vector<wxString> balanced = linesOf(wrapMessageText(paragraph, pitch, 0, true, &size));
    ASSERT_EQ(balanced.size(), 3u);
    for (const wxString& line : balanced)
        EXPECT_EQ(line, words(10));
    EXPECT_EQ(size, wxSize(49 * charWidth, 3 * lineHeight));

    // The widest balanced paragraph sets the width for all.
    wxString text = words(30) + "\n" + words(3);
    // The 3-word paragraph is not spread out to match the first one's balanced width. It stays one
    // line, making four lines in all.
    std::vector<wxString> lines = linesOf(wrapMessageText(text, pitch, 0, true));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], words(3));

    // An explicit width is used as given without balancing.
    EXPECT_EQ(wrapMessageText("aaa bbb ccc", pitch, 7 * charWidth, false), "aaa bbb\nccc");
    // The balanced lines are 343 pixels wide, narrower than the 476 a greedy fill would allow.
    EXPECT_LT(balanced[0].length() * charWidth, size_t(defaultWidth));
}

TEST(MessageTextWrap, AWordWiderThanTheLineFinishes)
{
    FixedPitch pitch;
    wxString longWord(wxUniChar('w'), 200);
    for (bool balance : {false, true}) {
        wxSize size;
        wxString wrapped = wrapMessageText("Cannot read " + longWord + " because it is gone.", pitch, 0, balance, &size);
        std::vector<wxString> lines = linesOf(wrapped);
        ASSERT_GE(lines.size(), 3u) << "balance " << balance;
        EXPECT_NE(std::find(lines.begin(), lines.end(), longWord), lines.end()) << "the word stands alone, whole";
        // The 1400-pixel word, wider than the default line, sets the reported width.
        EXPECT_EQ(size.x, 200 * charWidth);
        wxString rejoined = wrapped;
        // Turning every line break back into a blank must restore the input, so each break
        // replaced exactly one blank.
        rejoined.Replace("\n", " ");
        EXPECT_EQ(rejoined, "Cannot read " + longWord + " because it is gone.") << "nothing lost or reordered";
    }
}

TEST(MessageTextWrap, EmptyParagraphsAndLineEnds)
{
    FixedPitch pitch;
    struct Case { const char* text; const char* wrapped; };
    // Leading empty lines are dropped and inner empty lines kept. Carriage returns and trailing
    // blanks or tabs are stripped, with and without balancing.
    const Case cases[] = {
        {"\nfirst", "first"},                     // leading empty lines vanish
        {"\n\nfirst\n\nsecond", "first\n\nsecond"}, // an empty line between paragraphs stays
        {"one\r\ntwo", "one\ntwo"},              // a carriage return goes with the line end
        {"one   \ntwo\t", "one\ntwo"},
        {"", ""},
    };
    for (const Case& c : cases)
        for (bool balance : {false, true})
            EXPECT_EQ(wrapMessageText(c.text, pitch, 0, balance), c.wrapped) << c.text;
}
