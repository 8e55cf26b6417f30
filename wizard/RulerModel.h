#pragma once
// What the fixed-width column ruler shows and how the mouse edits it,
// without a window: the sample lines, the markers (a marker at n means a
// field starts at character n of a record, the reader's cut offset), the
// scroll position, the current line, hit tests at a character width and the
// marker drag. wxFixWidthImportCtrl draws this and feeds it mouse positions.
#include <wx/string.h>

#include <vector>

class RulerModel
{
public:
    // Height of the ruler band above the text area, in pixels.
    static constexpr int bandHeight = 32;
    static constexpr int markerSquareY = 27;

    // Tab handling for text set later: negative keeps tabs, 0 removes them,
    // n replaces each by blanks up to the next multiple of n.
    void setTabSize(int n) { tabSize = n; }
    int getTabSize() const { return tabSize; }
    wxString expandTabs(const wxString& line) const;

    // LF, CR and CR LF end lines; a final line end adds no empty line.
    // Every other character is one column: the lines are kept as shown
    // (shownColumnText), so a control character is one mark.
    // Resets the scroll position, the current line and any drag.
    void setText(const wxString& text);
    const std::vector<wxString>& getLines() const { return lines; }
    unsigned getLongestLine() const { return longestLine; }

    // Sorted, duplicates dropped.
    void setMarkers(const std::vector<int>& values);
    const std::vector<int>& getMarkers() const { return markers; }

    bool isEditable() const { return editable; }
    void setEditable(bool flag) { editable = flag; }

    // The window's layout: client size, scroll bar sizes and the character
    // cell of the text font. Keeps the scroll position within range.
    void setLayout(int width, int height, int vScrollBarWidth, int hScrollBarHeight, int charWidth,
                   int charHeight);
    int getMargin() const { return margin; }
    int getCharWidth() const { return charWidth; }
    int getCharHeight() const { return charHeight; }
    int textLeft() const { return margin; }
    int textRight() const { return vScrollBarX() - margin; }
    int textTop() const { return margin + bandHeight; }
    int textBottom() const { return hScrollBarY() - margin; }
    int vScrollBarX() const { return width - vScrollBarWidth - 2 * margin; }
    int hScrollBarY() const { return height - hScrollBarHeight - 2 * margin; }

    // Scroll bars: position, thumb and range of each.
    int visibleColumns() const;
    int visibleLines() const;
    int columnRange() const { return static_cast<int>(longestLine) + 1; }
    int lineRange() const { return lines.empty() ? 1 : static_cast<int>(lines.size()); }
    int getFirstColumn() const { return firstColumn; }
    int getFirstLine() const { return firstLine; }
    // Each returns whether the view moved.
    bool scrollColumnsTo(int column);
    bool scrollLinesTo(int line);
    // Wheel rotation in the toolkit's units; never above the first line or
    // beyond the last full page; ignored while a marker is dragged.
    bool wheel(int rotation, int delta);

    int getCurrentLine() const { return currentLine; }
    // Makes a line current and scrolls it into the middle of the view;
    // false when nothing changed.
    bool setCurrentLine(int line);

    // The column boundary nearest to x (halves going up) and whether a marker
    // may sit there.
    struct Hit
    {
        int snapX;
        int column;
        bool valid;
    };
    Hit hitTest(int x) const;

    // Mouse. Each returns whether the view must be repainted; `changed` tells
    // whether the markers or the current line changed (the change event).
    bool pressLeft(int x, int y);
    bool dragTo(int x, int y);
    bool releaseLeft(int x, int y, bool& changed);
    // The mouse went elsewhere (capture lost): the drag is abandoned and the
    // markers are as before it.
    bool cancelDrag();
    bool isDragging() const { return dragMode != DragMode::none; }
    bool isDraggingMarker() const { return dragMode == DragMode::marker; }

    // What the paint handler draws.
    struct Tick
    {
        int x;
        int top;      // the tick runs from y 22 up to here
        int label;    // the number drawn centred on labelX, 0 for none
        int labelX;
    };
    std::vector<Tick> ticks() const;
    // x of a marker column, or -1 when it is out of view.
    int markerX(int column) const;
    // The marker being dragged, when it is shown; -1 otherwise.
    int dragMarkerX() const;
    // The visible lines: index, the characters shown and the cell of each.
    // Every character the reader counts has a column cell of its own at its
    // column's x, so no glyph's width (a mark or a full-width character in a
    // wider font) can move the characters after it off their columns.
    struct Cell
    {
        int x;
        wxUniChar character;
    };
    struct VisibleLine
    {
        int index;
        int y;
        wxString text;
        std::vector<Cell> cells; // one per character of text, cell x ascending
    };
    std::vector<VisibleLine> visibleText() const;

private:
    enum class DragMode { none, marker, text };

    void clampScroll();

    std::vector<wxString> lines;
    unsigned longestLine = 0;
    int tabSize = -1;
    std::vector<int> markers;
    std::vector<int> markersAtDragStart;
    int firstColumn = 0;
    int firstLine = 0;
    int currentLine = 0;
    int margin = 2;
    int width = 0, height = 0, vScrollBarWidth = 0, hScrollBarHeight = 0;
    int charWidth = 8, charHeight = 16;
    DragMode dragMode = DragMode::none;
    int dragColumn = 0;
    bool dragShown = false;
    bool editable = true;
};
