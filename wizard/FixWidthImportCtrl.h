#pragma once
// The fixed-width column ruler: sample lines in a fixed-pitch font under a
// band with a tick per character column; markers (field starts) are set,
// moved and removed with the mouse in the band, a click in the text makes a
// line current. The behaviour lives in RulerModel; this draws it.
#include "wizard/RulerModel.h"

#include <wx/control.h>
#include <wx/font.h>

#include <map>
#include <unordered_map>

class wxMBConv;
class wxScrollBar;
class wxDC;

// Posted (never sent) whenever the markers, the text or the current line
// change; the event object is the control.
wxDECLARE_EVENT(wxEVT_FIXWIDTH_CHANGED, wxCommandEvent);

class wxFixWidthImportCtrl : public wxControl
{
public:
    wxFixWidthImportCtrl() { init(); }
    wxFixWidthImportCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                         const wxSize& size = wxDefaultSize, long style = 0,
                         const wxString& name = "wxFixWidthImportCtrl");
    bool create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0,
                const wxString& name = "wxFixWidthImportCtrl");

    void setText(const wxString& text);
    bool loadFile(const wxString& path, const wxMBConv& converter);
    void setMarkers(const std::vector<int>& values);
    const std::vector<int>& getMarkers() const { return model.getMarkers(); }
    void setCurrentLine(int line);
    void setTabSize(int n) { model.setTabSize(n); }
    void setMarkerColour(unsigned char red, unsigned char green, unsigned char blue);
    void setCurrentLineColour(unsigned char red, unsigned char green, unsigned char blue);
    void setEditable(bool flag);
    const RulerModel& getModel() const { return model; }
    // The font the sample lines are drawn in.
    const wxFont& getTextFont() const { return textFont; }

    bool Enable(bool enable = true) override;
    bool Show(bool show = true) override;
    bool Destroy() override;

    // Draws the control as it is now onto dc (the paint handler's body; a
    // bitmap's DC gives a picture of the control).
    void draw(wxDC& dc);

    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnScroll(wxScrollEvent& event);
    void OnSize(wxSizeEvent& event);

    wxScrollBar* hScrollBar = nullptr;
    wxScrollBar* vScrollBar = nullptr;

protected:
    wxSize DoGetBestSize() const override;

private:
    void init();
    void layout();
    void updateScrollbars();
    void postChange();
    void drawMarker(wxDC& dc, int x);
    // One character in its column cell.
    void drawCell(wxDC& dc, const RulerModel::Cell& cell, int y);
    // Whether the text font sets printable ASCII exactly one column apart,
    // measured once.
    bool asciiSetsColumns(wxDC& dc);
    // The width of c's glyph in the text font, measured once.
    int glyphAdvance(wxDC& dc, wxUniChar c);
    struct NarrowFont
    {
        wxFont font;
        int baselineShift;
    };
    // The text font narrowed for glyphs `advance` pixels wide.
    const NarrowFont& narrowFont(wxDC& dc, int advance);

    RulerModel model;
    int hScrollBarHeight = 0;
    int vScrollBarWidth = 0;
    wxFont textFont;
    wxFont rulerFont;
    wxColour markerColour{0, 255, 0};
    wxColour currentLineColour{0, 0, 255};
    wxEventType lastScrollEventType = 0;
    std::unordered_map<wxUniChar::value_type, int> glyphAdvances;
    std::map<int, NarrowFont> narrowFonts;
    int asciiColumns = -1; // unknown

    wxDECLARE_DYNAMIC_CLASS(wxFixWidthImportCtrl);
    wxDECLARE_EVENT_TABLE();
};
