// Texts from files and tables as they go to the screen.
#include "core/ShownText.h"

#include <gtest/gtest.h>

// shownText swaps only NUL for shownNulMark, one character for one, so the length and the column
// count stay as read. Every other character passes through unchanged, including control characters
// and U+2400.
TEST(ShownText, Table)
{
    // Built from wxUniChar(0) because a NUL inside a string literal would end the text there.
    const wxString nul(wxUniChar(0));
    const wxString mark{wxUniChar(shownNulMark)};
    struct Row { wxString text; wxString shown; const char* why; };
    const Row rows[] = {
        {"", "", "nothing"},
        {"a;b\r\n", "a;b\r\n", "no NUL: as it is"},
        {"A" + nul + "B", "A" + mark + "B", "a NUL inside a line: one mark, the rest of the line kept"},
        {nul + nul + "x", mark + mark + "x", "each NUL its own mark, also at the start"},
        {"x" + nul, "x" + mark, "a NUL at the end"},
        {L"\x01\t\x1f\x7f", L"\x01\t\x1f\x7f", "other control characters go to the screen as they are"},
        {L"\u2400", L"\u2400", "the picture of NUL, a character of its own, stays"},
        {L"\u2205", L"\u2205", "a real empty set sign stays"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(shownText(r.text), r.shown);
        EXPECT_EQ(shownText(r.text).length(), r.text.length()) << "columns count as the reader cuts";
    }
    EXPECT_EQ(shownNulMark, 0x2205u) << "the mark the installed fonts have, one column wide";
}

// shownColumnText goes further than shownText. Besides NUL, the C0 controls tested here, DEL and
// the C1 range 0x80 to 0x9F each become shownControlMark, one for one. Tab, CR, LF and printable
// characters stay as they are.
TEST(ShownText, ColumnTable)
{
    const wxString nul(wxUniChar(0));
    const wxString mark{wxUniChar(shownNulMark)};
    const wxString box{wxUniChar(shownControlMark)};
    struct Row { wxString text; wxString shown; const char* why; };
    const Row rows[] = {
        {"", "", "nothing"},
        {"AB 12", "AB 12", "printable characters as they are"},
        {"A" + nul + "B", "A" + mark + "B", "NUL has its own mark here too"},
        {L"\x01x\x1b\x1f\x7f", box + "x" + box + box + box,
         "C0 controls and DEL: one column each instead of GTK's hex box"},
        {L"\x0b\x0c", box + box, "vertical tab and form feed end no record for the reader"},
        {L"\x80\x85\x9f", box + box + box, "C1 controls, as a single-byte set decodes 0x80-0x9F"},
        {L"a\tb\r\n", L"a\tb\r\n", "tab, CR and LF are left to the view, which handles them"},
        {L"\u00a0\u00e9\u25af", L"\u00a0\u00e9\u25af", "printable characters beyond ASCII stay"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(shownColumnText(r.text), r.shown);
        // Equal lengths show that no control character turns into more than one shown character.
        EXPECT_EQ(shownColumnText(r.text).length(), r.text.length()) << "one character for one";
    }
}
