/*
 * Implements the ruler model: turning sample text into display lines, keeping the scroll position
 * in range, mapping a mouse x to a column boundary and running the marker drag. Every pixel
 * position derives from the sizes setLayout stores, and every scroll change goes through
 * clampScroll. A marker drag runs pressLeft, dragTo, then releaseLeft or cancelDrag, with
 * markersAtDragStart holding the markers to compare against on release or to restore on cancel.
 */
#include "wizard/RulerModel.h"

#include "core/ShownText.h"

#include <algorithm>
#include <utility>

namespace {

// Floor division, also for negative numerators.
int floorDiv(int a, int b)
{
    // Integer division truncates toward zero; for a = -3, b = 2 it gives -1, the remainder is
    // nonzero and the signs differ, so q becomes -2, the floor of -1.5.
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

wxString RulerModel::expandTabs(const wxString& line) const
{
    // A negative tab size, or a line without tabs, comes back unchanged.
    if (tabSize < 0 || line.find('\t') == wxString::npos)
        return line;
    wxString out;
    out.reserve(line.length());
    size_t column = 0;
    for (wxUniChar c : line) {
        if (c != '\t') {
            out += c;
            ++column;
        } else if (tabSize > 0) {
            // With tabSize 4 at column 6 this appends 2 blanks and moves to column 8; with tabSize
            // 0 the tab is dropped and the column stays.
            const size_t blanks = tabSize - column % tabSize;
            out.append(blanks, ' ');
            column += blanks;
        }
    }
    return out;
}

void RulerModel::setText(const wxString& text)
{
    lines.clear();
    longestLine = 0;
    wxString line;
    bool pending = false;
    // An iterator rather than a range loop so that a CR followed by LF can step over both as one
    // line end.
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const wxUniChar c = *it;
        if (c == '\r' || c == '\n') {
            if (c == '\r') {
                wxString::const_iterator after = it;
                ++after;
                if (after != text.end() && *after == '\n')
                    it = after;
            }
            // Tabs are expanded before shownColumnText so blanks count as columns; "a\r\nb\r"
            // gives the lines "a" and "b", with no empty third line.
            lines.push_back(shownColumnText(expandTabs(line)));
            line.clear();
            pending = false;
        } else {
            line += c;
            pending = true;
        }
    }
    // Only a last line without its own line end is still pending here.
    if (pending)
        lines.push_back(shownColumnText(expandTabs(line)));
    for (const wxString& l : lines)
        longestLine = std::max<unsigned>(longestLine, static_cast<unsigned>(l.length()));
    // The old drag, scroll and current line may not fit the new lines, so all start over.
    dragMode = DragMode::none;
    dragShown = false;
    markersAtDragStart.clear();
    currentLine = 0;
    firstLine = 0;
    firstColumn = 0;
}

void RulerModel::setMarkers(const std::vector<int>& values)
{
    markers = values;
    std::sort(markers.begin(), markers.end());
    // unique needs the sort first; {5, 3, 5} becomes {3, 5}.
    markers.erase(std::unique(markers.begin(), markers.end()), markers.end());
}

void RulerModel::setLayout(int w, int h, int vBarWidth, int hBarHeight, int cw, int ch)
{
    width = w;
    height = h;
    vScrollBarWidth = vBarWidth;
    hScrollBarHeight = hBarHeight;
    // At least 1 so the divisions in visibleColumns, visibleLines and hitTest never divide by
    // zero.
    charWidth = std::max(cw, 1);
    charHeight = std::max(ch, 1);
    // A new size changes how many rows and columns fit, so the old scroll position may now be out
    // of range.
    clampScroll();
}

int RulerModel::visibleColumns() const
{
    // Width from the text's left edge to the vertical scroll bar, less margins, in whole
    // characters; at least 1 and at most the longest line.
    const int n = (vScrollBarX() - 4 * margin) / charWidth;
    return std::clamp(n, 1, std::max(static_cast<int>(longestLine), 1));
}

int RulerModel::visibleLines() const
{
    // The ruler band is taken off the height before counting rows.
    const int n = (hScrollBarY() - 4 * margin - bandHeight) / charHeight;
    return std::clamp(n, 1, lineRange());
}

void RulerModel::clampScroll()
{
    // With longestLine 100 (range 101) and 40 visible columns, firstColumn stays within 0 to 61.
    firstColumn = std::clamp(firstColumn, 0, std::max(columnRange() - visibleColumns(), 0));
    firstLine = std::clamp(firstLine, 0, std::max(lineRange() - visibleLines(), 0));
}

bool RulerModel::scrollColumnsTo(int column)
{
    const int before = firstColumn;
    firstColumn = column;
    clampScroll();
    return firstColumn != before;
}

bool RulerModel::scrollLinesTo(int line)
{
    const int before = firstLine;
    firstLine = line;
    clampScroll();
    return firstLine != before;
}

bool RulerModel::wheel(int rotation, int delta)
{
    if (dragMode == DragMode::marker || delta == 0)
        return false;
    // Integer division: one full delta of positive rotation moves one line toward the top; a
    // rotation below one delta moves nothing.
    return scrollLinesTo(firstLine - rotation / delta);
}

bool RulerModel::setCurrentLine(int line)
{
    if (lines.empty() || line == currentLine || line < 0)
        return false;
    const int last = static_cast<int>(lines.size()) - 1;
    currentLine = std::min(line, last);
    const int visible = visibleLines();
    // lastFirst is the first line of the last full page.
    const int lastFirst = std::max(static_cast<int>(lines.size()) - visible, 0);
    if (currentLine == last)
        firstLine = lastFirst;
    else // fewer lines than rows: 0 wins
        firstLine = std::max(0, std::min(currentLine - (visible - 1) / 2, lastFirst));
    return true;
}

RulerModel::Hit RulerModel::hitTest(int x) const
{
    // k is d / charWidth rounded with halves up, where d is x past the text start; with charWidth
    // 8, d 12 gives (24 + 8) / 16 = 2, d 11 gives 1, and d -5 gives floor(-2 / 16) = -1.
    const int k = floorDiv(2 * (x - textLeft() - margin) + charWidth, 2 * charWidth);
    Hit hit;
    hit.snapX = textLeft() + margin + k * charWidth;
    hit.column = firstColumn + k;
    // Column 0 and columns at or past the longest line take no marker, nor do boundaries outside
    // the text area.
    hit.valid = textLeft() <= hit.snapX && hit.snapX <= textRight() && hit.column > 0 &&
                hit.column < static_cast<int>(longestLine);
    return hit;
}

bool RulerModel::pressLeft(int x, int y)
{
    const Hit hit = hitTest(x);
    // This test comes first, so a press at or below the text's top edge starts a text drag,
    // settled on release, and only presses in the band can edit markers.
    if (x >= textLeft() && y >= textTop()) {
        dragMode = DragMode::text;
        return false;
    }
    if (textLeft() <= x && x <= textRight() && hit.valid && editable) {
        dragMode = DragMode::marker;
        // The snapshot is what releaseLeft compares with and cancelDrag restores.
        markersAtDragStart = markers;
        // A marker under the mouse is picked up; otherwise a new one starts.
        auto it = std::find(markers.begin(), markers.end(), hit.column);
        if (it != markers.end())
            markers.erase(it);
        dragColumn = hit.column;
        dragShown = true;
        return true;
    }
    dragMode = DragMode::none;
    return false;
}

bool RulerModel::dragTo(int x, int)
{
    if (dragMode != DragMode::marker)
        return false;
    const Hit hit = hitTest(x);
    const bool wasShown = dragShown;
    const int wasColumn = dragColumn;
    dragShown = hit.valid;
    if (hit.valid)
        dragColumn = hit.column;
    // Repaint only when the dragged marker appeared, vanished or moved.
    return dragShown != wasShown || dragColumn != wasColumn;
}

bool RulerModel::releaseLeft(int x, int y, bool& changed)
{
    changed = false;
    // The mode is read before the reset so that every path below leaves no drag behind.
    const DragMode mode = dragMode;
    dragMode = DragMode::none;
    dragShown = false;
    if (mode == DragMode::marker) {
        const Hit hit = hitTest(x);
        // Dropped outside the valid range, the marker is gone.
        if (hit.valid) {
            // lower_bound keeps the markers sorted and finds an existing marker, so the drop adds
            // no duplicate.
            auto it = std::lower_bound(markers.begin(), markers.end(), hit.column);
            if (it == markers.end() || *it != hit.column)
                markers.insert(it, hit.column);
        }
        // Picking a marker up and dropping it on its own column reports no change.
        changed = markers != markersAtDragStart;
        markersAtDragStart.clear();
    } else if (mode == DragMode::text) {
        if (textLeft() <= x && x <= textRight() && textTop() <= y && y <= textBottom()) {
            const int row = (y - textTop() - margin) / charHeight;
            const int line = firstLine + row;
            // Rows that fit, less half a row, truncated: a text height of 100 with charHeight 16
            // gives 5, so rows 0 to 5 are accepted.
            const int rowsShown = static_cast<int>((textBottom() - textTop() - margin) /
                                                   static_cast<double>(charHeight) - 0.5);
            // The margin strip above the first row is excluded, since its negative offset would
            // truncate into row 0.
            if (line != currentLine && y - textTop() - margin >= 0 && row <= rowsShown &&
                line < static_cast<int>(lines.size())) {
                currentLine = line;
                changed = true;
            }
        }
    }
    // Every release ends a drag, so the view is repainted each time.
    return true;
}

bool RulerModel::cancelDrag()
{
    if (dragMode == DragMode::none)
        return false;
    // Only a marker drag changed the markers; a text drag has nothing to restore.
    if (dragMode == DragMode::marker)
        markers = markersAtDragStart;
    markersAtDragStart.clear();
    dragMode = DragMode::none;
    dragShown = false;
    return true;
}

std::vector<RulerModel::Tick> RulerModel::ticks() const
{
    std::vector<Tick> out;
    const int w = charWidth;
    for (int b = firstColumn;; ++b) {
        const int x = textLeft() + margin + (b - firstColumn) * w;
        // Ticks stop where less than about a third of a character is left before the right edge.
        if (x >= textRight() - w / 3)
            break;
        Tick t{x, b % 5 == 0 ? 15 : 17, 0, x + w};
        // The label b + 1 sits at x + w, the boundary after this column, and is skipped when it
        // would reach the right edge; with firstColumn 0 the label 10 sits 80 pixels past the text
        // start at charWidth 8.
        if ((b + 1) % 10 == 0 && x < textRight() - w)
            t.label = b + 1;
        out.push_back(t);
    }
    return out;
}

int RulerModel::markerX(int column) const
{
    if (column < firstColumn)
        return -1;
    const int x = textLeft() + margin + (column - firstColumn) * charWidth;
    // The same right cut-off as the ticks, so a marker is never drawn where no tick is.
    return x < textRight() - charWidth / 3 ? x : -1;
}

int RulerModel::dragMarkerX() const
{
    if (dragMode != DragMode::marker || !dragShown)
        return -1;
    return markerX(dragColumn);
}

std::vector<RulerModel::VisibleLine> RulerModel::visibleText() const
{
    std::vector<VisibleLine> out;
    // Whole characters across the text width, less one.
    const int maxChars = std::max((textRight() - textLeft() - 2 * margin) / charWidth - 1, 0);
    for (int i = firstLine; i < static_cast<int>(lines.size()); ++i) {
        const int y = textTop() + margin + (i - firstLine) * charHeight;
        // A line that would not fit in full below the last row is not shown.
        if (y > textBottom() - margin - charHeight)
            break;
        const wxString& line = lines[i];
        VisibleLine shown{i, y,
                          static_cast<size_t>(firstColumn) < line.length() ? line.substr(firstColumn, maxChars)
                                                                            : wxString(),
                          {}};
        shown.cells.reserve(shown.text.length());
        // Cells step by exactly charWidth from the text start, whatever each glyph's own width.
        int x = textLeft() + margin;
        for (wxUniChar c : shown.text) {
            shown.cells.push_back({x, c});
            x += charWidth;
        }
        out.push_back(std::move(shown));
    }
    return out;
}
