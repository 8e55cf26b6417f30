// The column ruler as a real control: mouse capture, painting during a
// drag, scroll bars and its change event.
#include "wizard/FixWidthImportCtrl.h"

#include "support/ToolkitCriticals.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>

namespace {

class RulerControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "ruler", wxDefaultPosition, wxSize(600, 400));
        ruler = new wxFixWidthImportCtrl(frame, wxID_ANY);
        wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(ruler, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        ruler->Bind(wxEVT_FIXWIDTH_CHANGED, [this](wxCommandEvent& e) {
            ++changes;
            EXPECT_EQ(e.GetEventObject(), ruler);
        });
        ruler->setText(text());
        ruler->setMarkers({5, 10, 20});
        settle();
        changes = 0;
    }
    void TearDown() override
    {
        if (ruler->HasCapture())
            ruler->ReleaseMouse();
        frame->Destroy();
    }
    static wxString text()
    {
        wxString t;
        for (int i = 0; i < 40; ++i)
            t << wxString('x', 200) << "\n";
        return t;
    }
    // Posted events and paints are delivered.
    void settle()
    {
        wxTheApp->ProcessPendingEvents();
        ruler->Update();
    }
    int xOf(int column) const
    {
        const RulerModel& m = ruler->getModel();
        return m.textLeft() + m.getMargin() + (column - m.getFirstColumn()) * m.getCharWidth();
    }
    void mouse(wxEventType type, int x, int y, bool leftDown)
    {
        wxMouseEvent e(type);
        e.SetPosition(wxPoint(x, y));
        e.SetLeftDown(leftDown);
        e.SetEventObject(ruler);
        ruler->GetEventHandler()->ProcessEvent(e);
    }

    wxFrame* frame = nullptr;
    wxFixWidthImportCtrl* ruler = nullptr;
    int changes = 0;
    static constexpr int bandY = 10;
};

TEST_F(RulerControlTest, CreatedAsTheWizardNeedsIt)
{
    EXPECT_EQ(ruler->GetName(), "wxFixWidthImportCtrl");
    EXPECT_EQ(ruler->hScrollBar->GetName(), "scrollBar");
    EXPECT_EQ(ruler->vScrollBar->GetName(), "scrollBar");
    EXPECT_EQ(ruler->hScrollBar->GetId(), 2);
    EXPECT_EQ(ruler->vScrollBar->GetId(), 1);
    wxObject* byName = wxCreateDynamicObject("wxFixWidthImportCtrl");
    ASSERT_NE(byName, nullptr) << "creatable by class name";
    EXPECT_TRUE(byName->IsKindOf(wxCLASSINFO(wxControl)));
    delete byName;
    const wxSize best = ruler->GetBestSize();
    EXPECT_GT(best.GetWidth(), 100);
    EXPECT_GT(best.GetHeight(), RulerModel::bandHeight);
    EXPECT_EQ(ruler->vScrollBar->GetRange(), 40);
    EXPECT_EQ(ruler->hScrollBar->GetRange(), 201);
}

TEST_F(RulerControlTest, DragHoldsTheMouseOnlyUntilReleaseAndSurvivesARepaint)
{
    mouse(wxEVT_LEFT_DOWN, xOf(5), bandY, true);
    EXPECT_TRUE(ruler->HasCapture());
    EXPECT_TRUE(ruler->getModel().isDraggingMarker());
    mouse(wxEVT_MOTION, xOf(8), bandY, true);
    ruler->Refresh();
    ruler->Update(); // a paint in the middle of the drag
    EXPECT_TRUE(ruler->getModel().isDraggingMarker()) << "painting draws the drag, it does not end it";
    EXPECT_EQ(ruler->getModel().dragMarkerX(), xOf(8));
    mouse(wxEVT_LEFT_UP, xOf(8), bandY, false);
    EXPECT_FALSE(ruler->HasCapture()) << "the mouse is never kept";
    EXPECT_EQ(ruler->getMarkers(), (std::vector<int>{8, 10, 20}));
    settle();
    EXPECT_EQ(changes, 1);

    mouse(wxEVT_LEFT_DOWN, xOf(8), bandY, true);
    mouse(wxEVT_LEFT_UP, xOf(8), bandY, false);
    settle();
    EXPECT_EQ(changes, 1) << "dropped where it was: no change event";
    EXPECT_FALSE(ruler->HasCapture());
}

TEST_F(RulerControlTest, LostCaptureAbandonsTheDrag)
{
    mouse(wxEVT_LEFT_DOWN, xOf(10), bandY, true);
    mouse(wxEVT_MOTION, xOf(30), bandY, true);
    ASSERT_TRUE(ruler->HasCapture());
    ruler->ReleaseMouse(); // as the toolkit does before it reports the loss
    wxMouseCaptureLostEvent lost(ruler->GetId());
    lost.SetEventObject(ruler);
    ruler->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(ruler->getModel().isDragging());
    EXPECT_EQ(ruler->getMarkers(), (std::vector<int>{5, 10, 20})) << "as before the drag";
    mouse(wxEVT_LEFT_UP, xOf(30), bandY, false);
    settle();
    EXPECT_EQ(changes, 0) << "a release after the loss changes nothing";
}

TEST_F(RulerControlTest, ScrollBarsWheelAndCurrentLine)
{
    auto scroll = [this](wxEventType type, int id, int pos) {
        wxScrollEvent e(type, id, pos, id == 2 ? wxHORIZONTAL : wxVERTICAL);
        e.SetEventObject(id == 2 ? static_cast<wxWindow*>(ruler->hScrollBar) : ruler->vScrollBar);
        ruler->GetEventHandler()->ProcessEvent(e);
    };
    scroll(wxEVT_SCROLL_THUMBTRACK, 2, 10);
    EXPECT_EQ(ruler->getModel().getFirstColumn(), 10);
    scroll(wxEVT_SCROLL_THUMBRELEASE, 2, 12);
    EXPECT_EQ(ruler->getModel().getFirstColumn(), 12);
    scroll(wxEVT_SCROLL_CHANGED, 2, 3);
    EXPECT_EQ(ruler->getModel().getFirstColumn(), 12) << "the echo after a thumb release is ignored";
    scroll(wxEVT_SCROLL_LINEDOWN, 1, 2);
    EXPECT_EQ(ruler->getModel().getFirstLine(), 2);

    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = 120;
    wheel.m_wheelDelta = 120;
    ruler->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(ruler->getModel().getFirstLine(), 1);
    EXPECT_EQ(ruler->vScrollBar->GetThumbPosition(), 1);

    ruler->setCurrentLine(30);
    settle();
    EXPECT_EQ(ruler->getModel().getCurrentLine(), 30);
    EXPECT_EQ(changes, 1);
    ruler->setCurrentLine(30);
    settle();
    EXPECT_EQ(changes, 1) << "already current";
}

TEST_F(RulerControlTest, DisabledRulerIsNotEditable)
{
    ruler->Enable(false);
    EXPECT_FALSE(ruler->hScrollBar->IsEnabled());
    EXPECT_FALSE(ruler->getModel().isEditable());
    mouse(wxEVT_LEFT_DOWN, xOf(7), bandY, true);
    mouse(wxEVT_LEFT_UP, xOf(7), bandY, false);
    EXPECT_EQ(ruler->getMarkers(), (std::vector<int>{5, 10, 20}));
    EXPECT_FALSE(ruler->HasCapture());
    ruler->Enable(true);
    EXPECT_TRUE(ruler->getModel().isEditable());
}

} // namespace

namespace {

// Each character of a sample line stands in one column of the ruler: the
// line as the control draws it, in its text font, is as wide as as many
// columns. GTK draws a control character as a box of hex digits about two
// columns wide, and a glyph the fonts lack (the picture of NUL) likewise,
// so everything after one stood off its column.
TEST_F(RulerControlTest, EveryCharacterTakesOneColumnOnScreen)
{
    FailOnToolkitCriticals criticals;
    struct Row { wxString line; const char* why; };
    const Row rows[] = {
        {wxString(L"A\0B\x01" L"C\x1b" L"D\x7f" L"E\tF", 11), "NUL, 0x01, ESC, DEL and a tab in one line"},
        {wxString(L"ab\0cd", 5), "NUL alone"},
        {L"x\x01\x02\x03\x04\x05\x06\x07\x08y", "0x01-0x08"},
        {L"x\x0b\x0c\x0e\x0f\x10\x11\x12\x13y", "vertical tab, form feed, 0x0E-0x13"},
        {L"x\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1fy", "0x14-0x1F"},
        {L"x\x80\x85\x9f\x7fy", "C1 controls (a single-byte set's 0x80-0x9F) and DEL"},
        {L"plain text 0123", "printable ASCII, the measure itself"},
    };
    ruler->setTabSize(1); // as the wizard has it: a tab is one column
    wxClientDC dc(ruler);
    dc.SetFont(ruler->getTextFont());
    const int column = ruler->getModel().getCharWidth();
    ASSERT_EQ(column, dc.GetTextExtent("x").GetWidth()) << "the ruler's column is the font's character";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        ruler->setText(r.line + "\n");
        settle(); // drawn for real
        const std::vector<RulerModel::VisibleLine> shown = ruler->getModel().visibleText();
        ASSERT_FALSE(shown.empty());
        const wxString& drawn = shown.front().text;
        EXPECT_EQ(drawn.length(), r.line.length()) << "one character for each the reader counts";
        EXPECT_EQ(dc.GetTextExtent(drawn).GetWidth(), int(drawn.length()) * column)
            << "drawn: " << drawn.utf8_string();
    }
}

} // namespace
