// The column ruler's behaviour without a window. Layout used throughout:
// a 400 x 200 client area, 10-pixel scroll bars, 10 x 20 character cells;
// the text area then spans x 2..384 and y 34..184, and the boundary before
// column k lies at x = 4 + 10 k.
#include <gtest/gtest.h>

#include "wizard/RulerModel.h"

#include <vector>

namespace {

// Gives the x of the boundary before a column under the layout ruler() sets; for example xOf(3) is
// 4 + 30 = 34.
int xOf(int column)
{
    return 4 + 10 * column;
}
const int bandY = 10; // inside the ruler band

// Builds a model with the shared layout, then the text, then the markers; markers default to none,
// so a call with only text gives a ruler without markers.
RulerModel ruler(const wxString& text, std::vector<int> markers = {})
{
    RulerModel m;
    m.setLayout(400, 200, 10, 10, 10, 20);
    m.setText(text);
    m.setMarkers(markers);
    return m;
}

// Makes count lines of length 'x' characters, each ended by LF; lines(3, 30) gives three
// 30-character lines, and the trailing LF adds no empty fourth line when the text is split.
wxString lines(int count, int length = 30)
{
    wxString text;
    for (int i = 0; i < count; ++i)
        text << wxString('x', length) << '\n';
    return text;
}

TEST(RulerModel, SplitsLinesAndHandlesTabs)
{
    // Each row gives the text, the tab size set before the text, the expected lines and the
    // longest line's length after tab handling. With tab size 4, 'a' fills column 0 and the tab
    // pads to column 4, so "a\tb" becomes 'a', three blanks and 'b', five characters.
    struct Row { wxString text; int tabSize; std::vector<wxString> lines; unsigned longest; const char* why; };
    const Row rows[] = {
        {"ABC\r\nABCDEF\nAB\r", -1, {"ABC", "ABCDEF", "AB"}, 6, "CR LF, LF and a lone CR each end one line"},
        {"A\rB", -1, {"A", "B"}, 1, "a lone CR starts the next line with the character after it"},
        {"last", -1, {"last"}, 4, "a final line without a line end counts"},
        {"one\n\ntwo\n", -1, {"one", "", "two"}, 3, "an empty line inside counts, the final end adds none"},
        {"a\tb", 4, {"a   b"}, 5, "tab to the next multiple of 4"},
        {"a\tb", 1, {"a b"}, 3, "tab size 1 keeps the file's positions"},
        {"a\tb", 0, {"ab"}, 2, "tab size 0 removes tabs"},
        {"a\tb", -1, {"a\tb"}, 3, "negative keeps tabs"},
        {"", -1, {}, 0, "no text, no lines"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        // A fresh model per row with no layout at all: splitting and tab handling are checked
        // without setLayout.
        RulerModel m;
        m.setTabSize(r.tabSize);
        m.setText(r.text);
        EXPECT_EQ(m.getLines(), r.lines);
        EXPECT_EQ(m.getLongestLine(), r.longest);
    }
}

TEST(RulerModel, MarkersAreSortedWithoutDuplicates)
{
    RulerModel m;
    m.setMarkers({10, 5, 10, 20});
    EXPECT_EQ(m.getMarkers(), (std::vector<int>{5, 10, 20}));
}

TEST(RulerModel, HitTestRoundsHalvesUpAndKeepsColumnsInsideTheText)
{
    // The longest line here has 6 characters, so only columns 1 to 5 are valid marker positions.
    RulerModel m = ruler("ABC\r\nABCDEF\nAB\r");
    struct Row { int x; int column; bool valid; const char* why; };
    // The column is (x - 4) / 10 rounded to the nearest with halves up: xOf(3) + 4 = 38 gives 3.4,
    // so 3; 39 gives 3.5, so 4; x = -30 gives -3.4, so -3, which is still reported although
    // invalid.
    const Row rows[] = {
        {xOf(3), 3, true, "on a boundary"},
        {xOf(3) + 4, 3, true, "less than half a cell to the right"},
        {xOf(3) + 5, 4, true, "exactly half goes up"},
        {xOf(5), 5, true, "the last inner boundary of a 6-character line"},
        {xOf(6), 6, false, "the end of the longest line is no field start"},
        {xOf(0), 0, false, "column 0 is never a marker"},
        {-30, -3, false, "left of the text"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        const RulerModel::Hit hit = m.hitTest(r.x);
        EXPECT_EQ(hit.column, r.column);
        EXPECT_EQ(hit.valid, r.valid);
    }
}

TEST(RulerModel, DraggingMarkers)
{
    struct Row {
        bool editable;
        int pressX, dragX, releaseX;
        std::vector<int> markers;
        bool changed;
        const char* why;
    };
    // Every row starts from three 30-character lines with markers 5, 10 and 20, so column 35 lies
    // beyond the longest line; press, drag and release all fall in the band at y 10.
    const Row rows[] = {
        {true, xOf(5), xOf(8), xOf(8), {8, 10, 20}, true, "a marker moved"},
        {true, xOf(5), xOf(8), xOf(5), {5, 10, 20}, false, "dropped back where it was: no change"},
        {true, xOf(5), xOf(10), xOf(10), {10, 20}, true, "dropped on another marker: they merge"},
        {true, xOf(5), -40, -40, {10, 20}, true, "dragged off to the left: deleted"},
        {true, xOf(5), xOf(35), xOf(35), {10, 20}, true, "dragged beyond the longest line: deleted"},
        {true, xOf(7), xOf(7), xOf(7), {5, 7, 10, 20}, true, "a click where no marker is adds one"},
        {true, 0, xOf(7), xOf(7), {5, 10, 20}, false, "a press left of the text starts nothing"},
        {true, xOf(0), xOf(0), xOf(0), {5, 10, 20}, false, "a click at column 0 adds no marker"},
        {false, xOf(7), xOf(7), xOf(7), {5, 10, 20}, false, "not editable: the band does nothing"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        // A new model per row, since each gesture may change the markers.
        RulerModel m = ruler(lines(3, 30), {5, 10, 20});
        m.setEditable(r.editable);
        m.pressLeft(r.pressX, bandY);
        m.dragTo(r.dragX, bandY);
        bool changed = false;
        m.releaseLeft(r.releaseX, bandY, changed);
        EXPECT_EQ(m.getMarkers(), r.markers);
        EXPECT_EQ(changed, r.changed);
        // Whatever the outcome, the release has to end the drag.
        EXPECT_FALSE(m.isDragging());
    }
}

TEST(RulerModel, DragFeedbackAndAbandonedDrag)
{
    RulerModel m = ruler(lines(3, 30), {5, 10, 20});
    // Pressing on marker 5 lifts it out of the list until the release or a cancel, while
    // dragMarkerX reports where the held marker is drawn.
    m.pressLeft(xOf(5), bandY);
    EXPECT_TRUE(m.isDraggingMarker());
    EXPECT_EQ(m.getMarkers(), (std::vector<int>{10, 20})) << "the marker is picked up";
    EXPECT_EQ(m.dragMarkerX(), xOf(5)) << "and shown where it is held";
    m.dragTo(-40, bandY);
    EXPECT_EQ(m.dragMarkerX(), -1) << "no marker shown outside the valid range";
    m.dragTo(xOf(12), bandY);
    EXPECT_EQ(m.dragMarkerX(), xOf(12));
    // cancelDrag puts the lifted marker back and returns true only while a drag is in progress, as
    // the second call below shows.
    EXPECT_TRUE(m.cancelDrag()) << "the capture was lost";
    EXPECT_FALSE(m.isDragging());
    EXPECT_EQ(m.getMarkers(), (std::vector<int>{5, 10, 20})) << "markers as before the drag";
    EXPECT_EQ(m.dragMarkerX(), -1);
    EXPECT_FALSE(m.cancelDrag()) << "nothing left to cancel";
}

TEST(RulerModel, ClickInTheTextMakesALineCurrent)
{
    // The model persists over the rows, so each row's expected current line and changed flag
    // follow from the row before it; every row presses on the first visible line and only the
    // release point differs.
    RulerModel m = ruler(lines(10));
    // A y five pixels into a row, taking rows as 20 pixels tall from y 36; row 2 gives 81.
    auto yOfRow = [](int row) { return 36 + 20 * row + 5; };
    struct Row { int y; int x; int current; bool changed; const char* why; };
    // x 395 lies right of the text area's right edge at 384, and y 190 below its bottom at 184.
    const Row rows[] = {
        {yOfRow(2), 50, 2, true, "the third visible line"},
        {yOfRow(2), 50, 2, false, "already current"},
        {yOfRow(0), 50, 0, true, "the first line"},
        {yOfRow(0), 395, 0, false, "released right of the text area"},
        {190, 50, 0, false, "released below the text area"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        m.pressLeft(50, yOfRow(0));
        bool changed = false;
        m.releaseLeft(r.x, r.y, changed);
        EXPECT_EQ(m.getCurrentLine(), r.current);
        EXPECT_EQ(changed, r.changed);
    }
    RulerModel few = ruler(lines(2));
    few.pressLeft(50, yOfRow(0));
    // changed starts true so the check shows releaseLeft clears it when the release falls below
    // the only two lines.
    bool changed = true;
    few.releaseLeft(50, yOfRow(4), changed);
    EXPECT_FALSE(changed) << "below the last line";
}

TEST(RulerModel, ScrollingAndTheWheelStayInRange)
{
    // Ten lines in a text area 150 pixels high with 20-pixel rows: seven whole rows fit, so the
    // first line can range from 0 to 10 - 7 = 3.
    RulerModel m = ruler(lines(10));
    EXPECT_EQ(m.visibleLines(), 7);
    EXPECT_EQ(m.lineRange(), 10);
    // Negative deltas scroll down and positive ones up; each loop goes further than the range to
    // show the clamping at both ends.
    for (int i = 0; i < 5; ++i)
        m.wheel(-120, 120);
    EXPECT_EQ(m.getFirstLine(), 3) << "never beyond the last full page";
    for (int i = 0; i < 10; ++i)
        m.wheel(120, 120);
    EXPECT_EQ(m.getFirstLine(), 0) << "never above the first line";
    // A press in the band begins a marker drag, and while it lasts wheel refuses and returns
    // false.
    m.pressLeft(xOf(5), bandY);
    EXPECT_FALSE(m.wheel(-120, 120)) << "no wheel scrolling while a marker is dragged";

    // Two 100-character lines, wide enough to scroll ten columns right; asking again for the same
    // first column returns false because nothing changes.
    RulerModel wide = ruler(lines(2, 100));
    EXPECT_TRUE(wide.scrollColumnsTo(10));
    EXPECT_FALSE(wide.scrollColumnsTo(10));
    // Ticks start at the first visible column: column 10, a multiple of 5, gets a tick from y 15,
    // and column 11 a shorter one from y 17.
    const std::vector<RulerModel::Tick> ticks = wide.ticks();
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks[0].top, 15) << "column 10 is a multiple of 5: a long tick";
    EXPECT_EQ(ticks[1].top, 17);
    int firstLabel = 0;
    for (const RulerModel::Tick& t : ticks)
        if (t.label) {
            firstLabel = t.label;
            EXPECT_EQ(t.labelX, xOf(10)) << "centred on the boundary after column 19 (view column 10)";
            break;
        }
    EXPECT_EQ(firstLabel, 20);
    // markerX subtracts the first column: marker 12 lands at view column 2, x 24, while marker 5
    // lies left of the view and gives -1.
    EXPECT_EQ(wide.markerX(5), -1) << "a marker scrolled out of view is not drawn";
    EXPECT_EQ(wide.markerX(12), xOf(2));
    EXPECT_EQ(wide.visibleText()[0].text.length(), 36u) << "37 cells fit; one less is shown";
}

TEST(RulerModel, EachVisibleCharacterHasTheCellOfItsColumn)
{
    // 62 different characters, so each cell's character shows which column it came from.
    const wxString digits = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    struct Row { wxString text; int tabSize; int firstColumn; wxString cells; const char* why; };
    // The first text is built with its length, 11, because the embedded NUL would otherwise end
    // it; the literal is split after each hex escape so the next letter is not read as more hex
    // digits.
    const Row rows[] = {
        {wxString(L"A\0B\x01" L"C\x1b" L"D\x7f" L"E\tF", 11), 1, 0, L"A\u2205B\u25afC\u25afD\u25afE F",
         "NUL, 0x01, ESC and DEL are one mark each, the tab one blank: each in its own column"},
        {L"ab\u6f22\u5b57cd", 1, 0, L"ab\u6f22\u5b57cd",
         "a full-width character is drawn in one cell, so what follows keeps its column"},
        {L"a\tb", -1, 0, L"a\tb", "a tab kept in the text is one cell, not a tab stop"},
        {L"x\x80\x85\x9fy", 1, 0, L"x\u25af\u25af\u25afy", "C1 controls"},
        {digits, 1, 10, digits.substr(10, 36), "scrolled: the first cell holds the first visible column"},
        {digits, 1, 0, digits.substr(0, 36), "only the columns that fit are drawn"},
        {"", 1, 0, "", "an empty line has no cells"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        RulerModel m;
        m.setLayout(400, 200, 10, 10, 10, 20);
        m.setTabSize(r.tabSize);
        // Each text is followed by a second line of five digits, to check how a short line is
        // clipped.
        m.setText(r.text + "\n" + digits.substr(0, 5) + "\n");
        m.scrollColumnsTo(r.firstColumn);
        // The scroll must take hold for the row to mean anything; the 62-character digit line
        // allows a first column of 10.
        ASSERT_EQ(m.getFirstColumn(), r.firstColumn);
        const std::vector<RulerModel::VisibleLine> shown = m.visibleText();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].text, r.cells);
        ASSERT_EQ(shown[0].cells.size(), r.cells.length());
        for (size_t i = 0; i < shown[0].cells.size(); ++i) {
            // Cell i sits at the boundary before view column i, whatever the first column is.
            EXPECT_EQ(shown[0].cells[i].x, xOf(static_cast<int>(i))) << "cell " << i;
            EXPECT_EQ(shown[0].cells[i].character, r.cells[i]) << "cell " << i;
        }
        // The short line holds columns 0 to 4: with first column 0 all five show, with first
        // column 10 none do.
        const size_t second = r.firstColumn < 5 ? static_cast<size_t>(5 - r.firstColumn) : 0;
        EXPECT_EQ(shown[1].cells.size(), second) << "the second, short line: only what lies in view";
    }
}

TEST(RulerModel, CurrentLineIsScrolledIntoTheMiddle)
{
    struct Row { int lineCount; int line; int current; int first; const char* why; };
    const Row rows[] = {
        {20, 10, 10, 7, "middle of seven rows"},
        {20, 19, 19, 13, "the last line: the last page"},
        {20, 50, 19, 13, "beyond the end: the last line"},
        {20, 1, 1, 0, "near the top: no negative first line"},
        {3, 2, 2, 0, "fewer lines than rows: the first line stays 0"},
        {3, 1, 1, 0, "the same in the middle"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        RulerModel m = ruler(lines(r.lineCount));
        EXPECT_TRUE(m.setCurrentLine(r.line));
        EXPECT_EQ(m.getCurrentLine(), r.current);
        EXPECT_EQ(m.getFirstLine(), r.first);
    }
    RulerModel empty = ruler("");
    EXPECT_FALSE(empty.setCurrentLine(1)) << "no lines";
}

} // namespace
