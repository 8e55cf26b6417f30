/*
 * Tests the layout shared by dialogs: the style guide's button row and BaseDialog's placement of
 * controls and buttons. makeDialog builds a dialog at (5, 7) holding a 200 by 40 text and an OK
 * button and passes both sizers to layoutSizers; the tests then read the resulting rectangles.
 * They check 12-pixel margins, where extra height goes, and when showing the dialog centres it on
 * its parent, which a config file written through TempHome can turn off.
 */
#include <gtest/gtest.h>

#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "TempHome.h"
#include "core/BaseDialog.h"
#include "core/StyleGuide.h"

namespace {

// What a button row holds, left to right: a button's id, "gap WxH" or
// "stretch".
std::vector<wxString> describeRow(wxSizer* row)
{
    std::vector<wxString> items;
    // Proportion separates the flexible spacer from fixed gaps; a nested sizer or any other item
    // is listed as other.
    for (wxSizerItem* item : row->GetChildren()) {
        if (item->IsWindow())
            items.push_back(wxString::Format("button %d", item->GetWindow()->GetId()));
        else if (item->IsSpacer() && item->GetProportion() > 0)
            items.push_back("stretch");
        else if (item->IsSpacer())
            items.push_back(wxString::Format("gap %dx%d", item->GetSize().x, item->GetSize().y));
        else
            items.push_back("other");
    }
    return items;
}

// Owns a 700 by 500 parent frame at (100, 80) for one test; the destructor calls Destroy to remove
// the frame.
struct ParentFrame
{
    wxFrame* frame;
    ParentFrame() : frame(new wxFrame(nullptr, wxID_ANY, "parent", wxPoint(100, 80), wxSize(700, 500))) {}
    ~ParentFrame() { frame->Destroy(); }
};

// A dialog with one fixed-size control and an OK button.
BaseDialog* makeDialog(wxWindow* parent, bool stretch, wxWindow** control, wxButton** ok)
{
    // The requested position (5, 7) is what the centring tests use to tell whether the dialog
    // moved.
    BaseDialog* dialog = new BaseDialog(parent, wxID_ANY, "test", wxPoint(5, 7));
    wxPanel* panel = dialog->getControlsPanel();
    *control = new wxStaticText(panel, wxID_ANY, "some text", wxDefaultPosition, wxSize(200, 40));
    *ok = new wxButton(panel, wxID_OK, "OK");
    wxBoxSizer* controls = new wxBoxSizer(wxVERTICAL);
    // Proportion 1 with wxEXPAND lets the control take spare height when layoutSizers is asked to
    // stretch.
    controls->Add(*control, 1, wxEXPAND);
    dialog->layoutSizers(controls, getStyleGuide().createButtonSizer(*ok, nullptr, nullptr), stretch);
    return dialog;
}

}

// Each expected row starts with the flexible spacer, which pushes the buttons to the right. The
// buttons that exist follow, split by 6 by 6 gaps, with the affirmative one last. With no buttons,
// only the spacer remains.
TEST(StyleGuide, ButtonRowIsRightAlignedWithTheAffirmativeButtonLast)
{
    ParentFrame parent;
    struct Case { bool affirmative, cancel, negative; std::vector<wxString> row; };
    const std::vector<Case> cases = {
        {true, false, false, {"stretch", "button 5100"}},
        {true, true, false, {"stretch", "button 5101", "gap 6x6", "button 5100"}},
        {true, true, true, {"stretch", "button 5104", "gap 6x6", "button 5101", "gap 6x6", "button 5100"}},
        {true, false, true, {"stretch", "button 5104", "gap 6x6", "button 5100"}},
        {false, false, false, {"stretch"}},
    };
    for (const Case& c : cases) {
        wxButton* ok = c.affirmative ? new wxButton(parent.frame, wxID_OK, "OK") : nullptr;
        wxButton* cancel = c.cancel ? new wxButton(parent.frame, wxID_CANCEL, "Cancel") : nullptr;
        wxButton* no = c.negative ? new wxButton(parent.frame, wxID_NO, "No") : nullptr;
        wxSizer* row = getStyleGuide().createButtonSizer(ok, cancel, no);
        EXPECT_EQ(describeRow(row), c.row);
        // Spacing comes from the spacers alone: no item has a border.
        for (wxSizerItem* item : row->GetChildren())
            EXPECT_EQ(item->GetBorder(), 0);
        // The sizer is attached to no window, so the test deletes it; the buttons are windows and
        // are destroyed separately.
        delete row;
        for (wxButton* button : {ok, cancel, no})
            if (button)
                button->Destroy();
    }
    EXPECT_EQ(&getStyleGuide(), &getStyleGuide()) << "one shared instance";
}

TEST(BaseDialog, ControlsSitAboveTheButtonsInsideTheMargins)
{
    TempHome home;
    ParentFrame parent;
    wxWindow* control = nullptr;
    wxButton* ok = nullptr;
    BaseDialog* dialog = makeDialog(parent.frame, false, &control, &ok);
    EXPECT_EQ(dialog->GetName(), "dialog");
    EXPECT_EQ(dialog->getControlsPanel()->GetName(), "panel");
    EXPECT_EQ(control->GetParent(), dialog->getControlsPanel());

    dialog->getControlsPanel()->Layout();
    wxRect c = control->GetRect();
    wxRect b = ok->GetRect();
    wxSize client = dialog->getControlsPanel()->GetClientSize();
    // The control sits at the 12-pixel top-left margin and the button 12 pixels in from the right
    // and bottom edges; GetRight and GetBottom give the last pixel, hence the + 1.
    EXPECT_EQ(c.x, 12);
    EXPECT_EQ(c.y, 12);
    EXPECT_GE(b.y, c.GetBottom() + 1 + 12) << "a bottom margin between controls and buttons";
    EXPECT_EQ(b.GetRight() + 1 + 12, client.x) << "buttons right-aligned inside the margin";
    EXPECT_EQ(b.GetBottom() + 1 + 12, client.y);
    // The minimum width covers the 200-pixel control plus a 12-pixel margin on each side: 224.
    EXPECT_GE(dialog->GetMinSize().x, 200 + 24) << "the dialog may not shrink below its contents";
    dialog->Destroy();
}

TEST(BaseDialog, EnlargingGivesTheSpareHeightToControlsOnlyWhenStretching)
{
    TempHome home;
    ParentFrame parent;
    for (bool stretch : {false, true}) {
        wxWindow* control = nullptr;
        wxButton* ok = nullptr;
        BaseDialog* dialog = makeDialog(parent.frame, stretch, &control, &ok);
        dialog->getControlsPanel()->Layout();
        wxRect controlBefore = control->GetRect();
        wxRect buttonBefore = ok->GetRect();

        wxSize panelSize = dialog->getControlsPanel()->GetSize();
        // The panel grows by 100 pixels; in both modes the buttons follow the bottom edge, and the
        // control takes the extra height only when stretch is on.
        dialog->getControlsPanel()->SetSize(panelSize + wxSize(0, 100));
        dialog->getControlsPanel()->Layout();

        EXPECT_EQ(ok->GetRect().y, buttonBefore.y + 100) << "buttons stay at the bottom; stretch " << stretch;
        EXPECT_EQ(control->GetRect().y, controlBefore.y);
        EXPECT_EQ(control->GetRect().height, controlBefore.height + (stretch ? 100 : 0)) << "stretch " << stretch;
        dialog->Destroy();
    }
}

TEST(BaseDialog, ShowCentresOnTheParentUnlessConfiguredOff)
{
    // No file or a value of 1 centres the dialog; 0 and yes do not.
    struct Case { const char* file; bool centred; };
    const Case cases[] = {
        {nullptr, true},
        {"centerDialogOnParent=1\n", true},
        {"centerDialogOnParent=0\n", false},
        {"centerDialogOnParent=yes\n", false},
    };
    for (const Case& c : cases) {
        // A fresh TempHome for each case keeps one case's config file from affecting the next.
        TempHome home;
        if (c.file) {
            // ASSERT ends the whole test if the config file cannot be written.
            ASSERT_TRUE(home.writeConfig(c.file));
        }
        ParentFrame parent;
        wxWindow* control = nullptr;
        wxButton* ok = nullptr;
        BaseDialog* dialog = makeDialog(parent.frame, false, &control, &ok);
        dialog->Show();
        wxRect p = parent.frame->GetRect();
        wxRect d = dialog->GetRect();
        if (c.centred) {
            // Centres are compared within one pixel because halving an odd width or height drops a
            // pixel.
            EXPECT_NEAR(d.x + d.width / 2, p.x + p.width / 2, 1) << (c.file ? c.file : "no file");
            EXPECT_NEAR(d.y + d.height / 2, p.y + p.height / 2, 1) << (c.file ? c.file : "no file");
        } else {
            // When not centred, the dialog stays where it was constructed.
            EXPECT_EQ(d.GetPosition(), wxPoint(5, 7)) << c.file;
        }
        dialog->Destroy();
    }
}

TEST(BaseDialog, ShowModalCentresToo)
{
    TempHome home;
    ParentFrame parent;
    wxWindow* control = nullptr;
    wxButton* ok = nullptr;
    BaseDialog* dialog = makeDialog(parent.frame, false, &control, &ok);
    wxPoint seen;
    // Runs inside the modal loop: records where the modal dialog was placed, then ends it with
    // wxID_OK so ShowModal returns.
    wxTheApp->CallAfter([&] {
        seen = dialog->GetPosition();
        dialog->EndModal(wxID_OK);
    });
    EXPECT_EQ(dialog->ShowModal(), wxID_OK);
    EXPECT_NE(seen, wxPoint(5, 7));
    wxRect p = parent.frame->GetRect();
    EXPECT_NEAR(seen.x + dialog->GetSize().x / 2, p.x + p.width / 2, 1);
    dialog->Destroy();
}
