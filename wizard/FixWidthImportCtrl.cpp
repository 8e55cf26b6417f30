/*
 * Draws a RulerModel and feeds it input; the model holds the text, markers, scroll position and
 * geometry. create builds the two child scroll bars and the fonts, and layout then gives the model
 * the client size and the measured character cell and places the bars at the coordinates the model
 * computes. Mouse, wheel and scroll events go to the model, and its boolean results decide whether
 * to repaint; changes to the text, the markers or the current line post wxEVT_FIXWIDTH_CHANGED.
 * draw paints the ruler ticks, the visible lines and the markers, using per-layout caches of glyph
 * widths and narrowed fonts.
 */
#include "wizard/FixWidthImportCtrl.h"

#include <wx/dcbuffer.h>
#include <wx/scrolbar.h>
#include <wx/settings.h>
#include <wx/textfile.h>

#include <algorithm>

wxDEFINE_EVENT(wxEVT_FIXWIDTH_CHANGED, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(wxFixWidthImportCtrl, wxControl);

namespace {
// The event table routes both bars to OnScroll by these ids, and OnScroll uses them to tell the
// two bars apart.
const int verticalBarId = 1;
const int horizontalBarId = 2;

// Space through tilde, the only characters the draw loop may join into one DrawText call.
bool isPrintableAscii(wxUniChar c)
{
    return c.GetValue() >= 0x20 && c.GetValue() < 0x7F;
}
}

wxBEGIN_EVENT_TABLE(wxFixWidthImportCtrl, wxControl)
    EVT_PAINT(wxFixWidthImportCtrl::OnPaint)
    EVT_MOUSE_EVENTS(wxFixWidthImportCtrl::OnMouse)
    EVT_MOUSE_CAPTURE_LOST(wxFixWidthImportCtrl::OnCaptureLost)
    EVT_COMMAND_SCROLL(verticalBarId, wxFixWidthImportCtrl::OnScroll)
    EVT_COMMAND_SCROLL(horizontalBarId, wxFixWidthImportCtrl::OnScroll)
    EVT_SIZE(wxFixWidthImportCtrl::OnSize)
wxEND_EVENT_TABLE()

wxFixWidthImportCtrl::wxFixWidthImportCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                           const wxSize& size, long style, const wxString& name)
{
    // Both constructors run init, so the one-step and two-step forms start from the same model.
    init();
    create(parent, id, pos, size, style, name);
}

void wxFixWidthImportCtrl::init()
{
    model = RulerModel();
}

bool wxFixWidthImportCtrl::create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                  long style, const wxString& name)
{
    // This is set before Create because OnPaint clears and paints the whole window itself through
    // a buffered DC.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The control is created at the default size; the requested size is applied only after the
    // bars exist, because DoGetBestSize measures them.
    if (!wxControl::Create(parent, id, pos, wxDefaultSize, style | wxBORDER_NONE, wxDefaultValidator, name))
        return false;
    hScrollBar = new wxScrollBar(this, horizontalBarId, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL,
                                 wxDefaultValidator, "scrollBar");
    vScrollBar = new wxScrollBar(this, verticalBarId, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL,
                                 wxDefaultValidator, "scrollBar");
    // Only the bars' thickness is kept here; layout sets their length and position.
    hScrollBarHeight = hScrollBar->GetSize().GetHeight();
    vScrollBarWidth = vScrollBar->GetSize().GetWidth();

    // The fonts follow the control's point size, or 10 points without a valid font; the ruler font
    // is 88% of that size and at least 1 point, so 10 points gives int(8.8) = 8.
    const int points = GetFont().IsOk() ? GetFont().GetPointSize() : 10;
    textFont = wxFont(wxFontInfo(points).Family(wxFONTFAMILY_MODERN));
    rulerFont = wxFont(wxFontInfo(std::max(static_cast<int>(points * 0.88), 1)).Family(wxFONTFAMILY_MODERN));

    wxSize initial = size;
    // Each dimension that is zero or negative in the requested size is replaced separately by the
    // best size.
    const wxSize best = DoGetBestSize();
    if (initial.GetWidth() <= 0)
        initial.SetWidth(best.GetWidth());
    if (initial.GetHeight() <= 0)
        initial.SetHeight(best.GetHeight());
    SetSize(initial);
    SetInitialSize(initial);
    model.setEditable(true);
    layout();
    return true;
}

wxSize wxFixWidthImportCtrl::DoGetBestSize() const
{
    // Until create has made the bars there is nothing to measure, so a fixed 200 by 100 is
    // returned.
    if (!hScrollBar || !vScrollBar)
        return wxSize(200, 100);
    // A bar's minimum size is used when both of its dimensions are set; otherwise its best size is
    // used.
    auto barSize = [](wxScrollBar* bar) {
        const wxSize min = bar->GetMinSize();
        return min.IsFullySpecified() ? min : bar->GetBestSize();
    };
    const int points = textFont.IsOk() ? textFont.GetPointSize() : 10;
    // The text area gets 30 pixels across and 3 down for each point of font size, so a 10-point
    // font adds 300 by 30 to the bars and the ruler band.
    return wxSize(barSize(hScrollBar).GetWidth() + vScrollBarWidth + 30 * points,
                  barSize(vScrollBar).GetHeight() + hScrollBarHeight + 3 * points + RulerModel::bandHeight);
}

void wxFixWidthImportCtrl::OnSize(wxSizeEvent& event)
{
    layout();
    event.Skip();
}

void wxFixWidthImportCtrl::layout()
{
    if (!hScrollBar || !vScrollBar)
        return;
    const wxSize client = GetClientSize();
    // These are the fallback cell sizes used when the text font is not valid.
    int charWidth = 8, charHeight = 16;
    if (textFont.IsOk()) {
        wxClientDC dc(this);
        dc.SetFont(textFont);
        charWidth = dc.GetCharWidth();
        charHeight = dc.GetCharHeight();
    }
    // Glyph widths, narrowed fonts and the ASCII check all depend on the cell width, so they are
    // dropped here and measured again on the next paint.
    glyphAdvances.clear();
    narrowFonts.clear();
    asciiColumns = -1;
    model.setLayout(client.GetWidth(), client.GetHeight(), vScrollBarWidth, hScrollBarHeight, charWidth,
                    charHeight);
    const int m = model.getMargin();
    // Bar lengths are clamped to at least 1 pixel, so a very small control never passes a zero or
    // negative size.
    hScrollBar->SetSize(m, model.hScrollBarY(), std::max(client.GetWidth() - vScrollBarWidth - 3 * m, 1),
                        hScrollBarHeight);
    vScrollBar->SetSize(model.vScrollBarX(), RulerModel::bandHeight - m, vScrollBarWidth,
                        std::max(client.GetHeight() - hScrollBarHeight - 2 * m - RulerModel::bandHeight, 1));
    updateScrollbars();
    Refresh();
}

void wxFixWidthImportCtrl::updateScrollbars()
{
    if (!hScrollBar || !vScrollBar)
        return;
    const int columns = model.visibleColumns();
    // The arguments are position, thumb size (the visible count), range, and a page step one less
    // than the visible count but at least 1; with 40 visible columns, a page scroll moves 39 and
    // keeps one column in view.
    hScrollBar->SetScrollbar(model.getFirstColumn(), columns, model.columnRange(), std::max(columns - 1, 1));
    const int rows = model.visibleLines();
    vScrollBar->SetScrollbar(model.getFirstLine(), rows, model.lineRange(), std::max(rows - 1, 1));
}

void wxFixWidthImportCtrl::postChange()
{
    wxCommandEvent event(wxEVT_FIXWIDTH_CHANGED, GetId());
    event.SetEventObject(this);
    // The event is queued rather than processed now, so handlers run after the current model
    // change and mouse handling have returned.
    GetEventHandler()->AddPendingEvent(event);
}

void wxFixWidthImportCtrl::setText(const wxString& text)
{
    // The mouse capture is released first, so no drag stays tied to the mouse across the text
    // replacement.
    if (HasCapture())
        ReleaseMouse();
    model.setText(text);
    updateScrollbars();
    Refresh();
    postChange();
}

bool wxFixWidthImportCtrl::loadFile(const wxString& path, const wxMBConv& converter)
{
    wxTextFile file;
    // If the file cannot be opened, the current text stays as it was and false is returned.
    if (!file.Open(path, converter))
        return false;
    wxString text;
    // wxTextFile strips line endings, so each line gets '\n' whatever it ended with, the last line
    // included.
    for (size_t i = 0; i < file.GetLineCount(); ++i)
        text << file.GetLine(i) << '\n';
    setText(text);
    return true;
}

void wxFixWidthImportCtrl::setMarkers(const std::vector<int>& values)
{
    model.setMarkers(values);
    Refresh();
    postChange();
}

void wxFixWidthImportCtrl::setCurrentLine(int line)
{
    // When the model reports no change, nothing is repainted and no event is posted.
    if (!model.setCurrentLine(line))
        return;
    updateScrollbars();
    Refresh();
    postChange();
}

void wxFixWidthImportCtrl::setMarkerColour(unsigned char red, unsigned char green, unsigned char blue)
{
    markerColour.Set(red, green, blue);
    Refresh();
}

void wxFixWidthImportCtrl::setCurrentLineColour(unsigned char red, unsigned char green, unsigned char blue)
{
    currentLineColour.Set(red, green, blue);
    Refresh();
}

void wxFixWidthImportCtrl::setEditable(bool flag)
{
    model.setEditable(flag);
    Refresh();
}

bool wxFixWidthImportCtrl::Enable(bool enable)
{
    // The base class returns false when the state does not change, and then the bars and the model
    // are left as they are.
    if (!wxControl::Enable(enable))
        return false;
    if (hScrollBar)
        hScrollBar->Enable(enable);
    if (vScrollBar)
        vScrollBar->Enable(enable);
    // Disabling makes the model read-only, which greys the text and hides the markers in draw;
    // enabling turns editing back on whatever setEditable set before.
    model.setEditable(enable);
    Refresh();
    return true;
}

bool wxFixWidthImportCtrl::Show(bool show)
{
    if (!wxControl::Show(show))
        return false;
    if (hScrollBar)
        hScrollBar->Show(show);
    if (vScrollBar)
        vScrollBar->Show(show);
    return true;
}

bool wxFixWidthImportCtrl::Destroy()
{
    // The capture is released and the bars are destroyed first; clearing both pointers makes
    // layout and the bar checks see no bars from then on.
    if (HasCapture())
        ReleaseMouse();
    if (hScrollBar)
        hScrollBar->Destroy();
    if (vScrollBar)
        vScrollBar->Destroy();
    hScrollBar = vScrollBar = nullptr;
    return wxControl::Destroy();
}

void wxFixWidthImportCtrl::drawCell(wxDC& dc, const RulerModel::Cell& cell, int y)
{
    // Blanks and tabs leave the cell empty, and the white text area already shows that.
    if (cell.character == ' ' || cell.character == '\t')
        return;
    const int cellWidth = model.getCharWidth();
    const wxString glyph(cell.character);
    // A glyph exactly one cell wide is drawn at the cell's left edge with no clipping.
    const int advance = glyphAdvance(dc, cell.character);
    if (advance == cellWidth) {
        dc.DrawText(glyph, cell.x, y);
        return;
    }
    // A glyph of another width (a mark or a full-width character, often
    // from a fallback font) is centred in its cell, narrowed when wider,
    // and never drawn outside the cell.
    wxDCClipper clip(dc, cell.x, y, cellWidth, model.getCharHeight());
    if (advance > cellWidth) {
        // The narrowed font is lowered by its baseline shift to sit on the text baseline, and the
        // text font is restored for the following cells.
        const NarrowFont& narrow = narrowFont(dc, advance);
        dc.SetFont(narrow.font);
        dc.DrawText(glyph, cell.x, y + narrow.baselineShift);
        dc.SetFont(textFont);
    } else {
        // A glyph narrower than the cell is centred in it; for example, a 4-pixel glyph in an
        // 8-pixel cell starts 2 pixels in.
        dc.DrawText(glyph, cell.x + (cellWidth - advance) / 2, y);
    }
}

bool wxFixWidthImportCtrl::asciiSetsColumns(wxDC& dc)
{
    // -1 means not yet measured; after measuring, the value is 1 or 0 from the comparison, so the
    // check runs once per layout.
    if (asciiColumns < 0) {
        wxString ascii;
        for (wxUniChar::value_type c = 0x20; c < 0x7F; ++c)
            ascii += wxUniChar(c);
        // The 95 printable characters together must span exactly 95 cells, for example 760 pixels
        // with an 8-pixel cell; any other total turns batching off.
        asciiColumns = dc.GetTextExtent(ascii).GetWidth() ==
                       static_cast<int>(ascii.length()) * model.getCharWidth();
    }
    return asciiColumns > 0;
}

int wxFixWidthImportCtrl::glyphAdvance(wxDC& dc, wxUniChar c)
{
    // Widths are cached by code point in the font currently set on dc, which is the text font when
    // called from draw.
    const auto known = glyphAdvances.find(c.GetValue());
    if (known != glyphAdvances.end())
        return known->second;
    const int advance = dc.GetTextExtent(wxString(c)).GetWidth();
    glyphAdvances.emplace(c.GetValue(), advance);
    return advance;
}

const wxFixWidthImportCtrl::NarrowFont& wxFixWidthImportCtrl::narrowFont(wxDC& dc, int advance)
{
    const auto known = narrowFonts.find(advance);
    if (known != narrowFonts.end())
        return known->second;
    // The text font scaled so that a glyph this wide fits one cell, on the
    // text font's baseline.
    const float scale = static_cast<float>(model.getCharWidth()) / static_cast<float>(advance);
    // The scale is the cell width over the glyph advance, so a 16-pixel glyph in an 8-pixel cell
    // gets the text font at half size.
    NarrowFont narrow{textFont.Scaled(scale), 0};
    int width = 0, height = 0, descent = 0;
    // The ascent of "x" (height minus descent) is taken in both fonts; the difference moves the
    // smaller font down onto the text baseline and is never negative.
    dc.GetTextExtent("x", &width, &height, &descent, nullptr, &textFont);
    const int ascent = height - descent;
    dc.GetTextExtent("x", &width, &height, &descent, nullptr, &narrow.font);
    narrow.baselineShift = std::max(ascent - (height - descent), 0);
    // Fonts are cached by advance, so each distinct over-wide width builds its font once; std::map
    // keeps the returned reference valid across later inserts.
    return narrowFonts.emplace(advance, narrow).first->second;
}

void wxFixWidthImportCtrl::drawMarker(wxDC& dc, int x)
{
    dc.SetPen(wxPen(markerColour, 1));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // A line runs from the bottom of the text area up to the ruler band, ending in a hollow 6 by 6
    // square centred on x.
    dc.DrawLine(x, model.textBottom(), x, RulerModel::markerSquareY);
    dc.DrawRectangle(x - 3, RulerModel::markerSquareY - 3, 6, 6);
}

void wxFixWidthImportCtrl::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    draw(dc);
}

void wxFixWidthImportCtrl::draw(wxDC& dc)
{
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    const bool editable = model.isEditable();
    // Grey text and a grey frame show that the control is not editable.
    const wxColour textColour = editable ? *wxBLACK : wxColour(128, 128, 128);

    dc.SetPen(editable ? *wxBLACK_PEN : *wxGREY_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(model.textLeft(), model.textTop(), model.textRight() - model.textLeft(),
                     model.textBottom() - model.textTop());

    dc.SetPen(*wxBLACK_PEN);
    dc.SetFont(rulerFont);
    dc.SetTextForeground(*wxBLACK);
    for (const RulerModel::Tick& t : model.ticks()) {
        // Each tick runs from y 22 to its own top; a tick with a non-zero label has the number
        // centred on labelX, 2 pixels from the top, in the ruler font.
        dc.DrawLine(t.x, 22, t.x, t.top);
        if (t.label) {
            const wxString number = wxString::Format("%d", t.label);
            const wxSize extent = dc.GetTextExtent(number);
            dc.DrawText(number, t.labelX - extent.GetWidth() / 2, 2);
        }
    }

    dc.SetFont(textFont);
    const bool asciiRuns = asciiSetsColumns(dc);
    for (const RulerModel::VisibleLine& line : model.visibleText()) {
        // Only the current line takes currentLineColour; the other lines use black, or grey when
        // not editable.
        dc.SetTextForeground(line.index == model.getCurrentLine() ? currentLineColour : textColour);
        const std::vector<RulerModel::Cell>& cells = line.cells;
        for (size_t i = 0; i < cells.size();) {
            // Printable ASCII goes as one text when the font sets it exactly
            // a column apart: a character at a time is ten times slower.
            size_t end = i;
            // With batching off, end stays at i, so every cell goes through drawCell.
            while (asciiRuns && end < cells.size() && isPrintableAscii(cells[end].character))
                ++end;
            if (end > i) {
                // The run is cut from line.text at the cells' own indexes, so this relies on cell
                // i being character i of the text.
                dc.DrawText(line.text.substr(i, end - i), cells[i].x, line.y);
                i = end;
            } else {
                drawCell(dc, cells[i++], line.y);
            }
        }
    }

    if (editable) {
        for (int m : model.getMarkers()) {
            // A negative x is not drawn.
            const int x = model.markerX(m);
            if (x >= 0)
                drawMarker(dc, x);
        }
        // The marker being dragged is drawn here, not by XOR drawing on
        // the screen, which GTK 3 does not support.
        const int dragX = model.dragMarkerX();
        if (dragX >= 0)
            drawMarker(dc, dragX);
    }
}

void wxFixWidthImportCtrl::OnMouse(wxMouseEvent& event)
{
    if (event.GetEventType() == wxEVT_MOUSEWHEEL) {
        // The wheel does nothing during a drag; otherwise only the vertical thumb follows the
        // model's new first line.
        if (!HasCapture() && model.wheel(event.GetWheelRotation(), event.GetWheelDelta())) {
            vScrollBar->SetThumbPosition(model.getFirstLine());
            Refresh();
        }
        return;
    }
    const int x = event.GetX();
    const int y = event.GetY();
    if (event.LeftDown()) {
        // The capture keeps drag and release events arriving when the pointer leaves the control.
        if (!HasCapture())
            CaptureMouse();
        if (model.pressLeft(x, y))
            Refresh();
    } else if (event.Dragging() && event.LeftIsDown()) {
        if (model.dragTo(x, y))
            Refresh();
    } else if (event.LeftUp()) {
        // A release always repaints, since it may end a drag whose marker was drawn separately; an
        // event is posted only when the model reports a change.
        if (HasCapture())
            ReleaseMouse();
        SetFocus();
        bool changed = false;
        model.releaseLeft(x, y, changed);
        if (changed)
            postChange();
        Refresh();
    } else {
        // Other mouse events, such as moves with no button pressed, go on to default handling.
        event.Skip();
    }
}

void wxFixWidthImportCtrl::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // The toolkit took the mouse away: the drag ends as if it never began.
    if (model.cancelDrag())
        Refresh();
}

void wxFixWidthImportCtrl::OnScroll(wxScrollEvent& event)
{
    const wxEventType type = event.GetEventType();
    // A CHANGED event that comes directly after THUMBRELEASE is taken as an echo of that release
    // and is not applied again.
    const bool echo = type == wxEVT_SCROLL_CHANGED && lastScrollEventType == wxEVT_SCROLL_THUMBRELEASE;
    lastScrollEventType = type;
    if (!echo) {
        // The bar's new position becomes the first column or first line; the id of the bar decides
        // which one.
        const bool moved = event.GetId() == horizontalBarId ? model.scrollColumnsTo(event.GetPosition())
                                                            : model.scrollLinesTo(event.GetPosition());
        if (moved)
            Refresh();
    }
    // Focus returns to the control after every scroll event, echoes included.
    SetFocus();
}
