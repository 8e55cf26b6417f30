/*
 * Drives the modal message box through showAdvancedMessage and inspects it from inside its own
 * modal loop. runBox queues a callback with CallAfter before the blocking call, so the callback
 * runs once the box is modal. findOpenBox finds the box among the top-level windows, and small
 * helpers click a button, send Escape, read the button row or measure wrapped text. The tests
 * check button order, the default button and the returned answer, what Escape and the close box
 * answer, and that the check box state is written back to the caller. They also check the icon,
 * title, fonts and wrapping of the layout.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "TempHome.h"
#include "core/AdvancedMessageDialog.h"

namespace {

// Returns the first top-level AdvancedMessageDialog that is currently modal, or null when there is
// none; a box of that type that is not modal is skipped.
AdvancedMessageDialog* findOpenBox()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* box = dynamic_cast<AdvancedMessageDialog*>(window))
            if (box->IsModal())
                return box;
    return nullptr;
}

// Runs the box through showAdvancedMessage; the action acts on the open box.
int runBox(const MessageButtons& buttons, std::function<void(AdvancedMessageDialog*)> action,
           bool* checked = nullptr, const wxString& checkLabel = wxEmptyString, wxWindow* parent = nullptr)
{
    // Captured by reference; the call below blocks in the box's modal loop, where pending
    // CallAfter calls are dispatched, so false afterwards means the box returned without the
    // callback running.
    bool ran = false;
    // Queued before the blocking call, so it can only run once an event loop, here the box's modal
    // loop, handles pending calls.
    wxTheApp->CallAfter([&] {
        AdvancedMessageDialog* box = findOpenBox();
        ran = true;
        if (!box) {
            ADD_FAILURE() << "no modal message box";
            return;
        }
        action(box);
        // Ending with -99 keeps a failed or passive action from blocking the test forever, and it
        // makes the returned answer visibly wrong.
        if (box->IsModal())  // the action did not end it: do not hang
            box->EndModal(-99);
    });
    int answer = showAdvancedMessage(parent, wxICON_WARNING, "Heading", "Message text.", buttons, checked, checkLabel);
    EXPECT_TRUE(ran);
    return answer;
}

// Makes a click: a wxEVT_BUTTON event whose source is the button with the given id, processed
// through that button's handlers.
void click(AdvancedMessageDialog* box, int id)
{
    wxWindow* button = box->FindWindow(id);
    // An ASSERT in a void helper only leaves the helper; the failure is still recorded against the
    // test.
    ASSERT_NE(button, nullptr) << "button " << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// Escape reaches the box as a wxEVT_CHAR_HOOK key event sent directly to the box.
void pressEscape(AdvancedMessageDialog* box)
{
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = WXK_ESCAPE;
    event.SetEventObject(box);
    box->ProcessWindowEvent(event);
}

// The ids of the button row from left to right.
std::vector<int> rowIds(AdvancedMessageDialog* box, int anyButtonId)
{
    std::vector<int> ids;
    // Reads the sizer that holds the given button, so anyButtonId must exist in the box; spacers
    // in that row are skipped, leaving only window ids.
    wxSizer* row = box->FindWindow(anyButtonId)->GetContainingSizer();
    for (wxSizerItem* item : row->GetChildren())
        if (item->IsWindow())
            ids.push_back(item->GetWindow()->GetId());
    return ids;
}

// Pixel width of the longest line of a wrapped label in the given font; passing '\0' as the escape
// character turns off escaping in the split.
int widestLine(const wxString& text, const wxFont& font)
{
    ScreenTextMeasurer measurer(font);
    int widest = 0;
    for (const wxString& line : wxSplit(text, '\n', '\0'))
        widest = std::max(widest, measurer.textExtent(line).x);
    return widest;
}

// Button sets built from labels alone; the first test checks that they hold one, two and three
// buttons and that a default-constructed set holds none.
const MessageButtons okOnly("OK");
const MessageButtons okCancel("OK", "Cancel");
const MessageButtons yesNoCancel("Yes", "No", "Cancel");

}

// Each case lists the row from left to right, the default button, the button to click and the
// expected answer. The answer is a style flag such as wxOK or wxYES, not the clicked id, and the
// affirmative button is always rightmost.
TEST(AdvancedMessageDialog, ButtonFormsOrderDefaultsAndAnswers)
{
    TempHome home;
    struct Case { const MessageButtons* buttons; std::vector<int> row; int defaultId; int click; int answer; };
    const Case cases[] = {
        {&okOnly, {wxID_OK}, wxID_OK, wxID_OK, wxOK},
        {&okCancel, {wxID_CANCEL, wxID_OK}, wxID_OK, wxID_OK, wxOK},
        {&okCancel, {wxID_CANCEL, wxID_OK}, wxID_OK, wxID_CANCEL, wxCANCEL},
        {&yesNoCancel, {wxID_NO, wxID_CANCEL, wxID_YES}, wxID_YES, wxID_YES, wxYES},
        {&yesNoCancel, {wxID_NO, wxID_CANCEL, wxID_YES}, wxID_YES, wxID_NO, wxNO},
        {&yesNoCancel, {wxID_NO, wxID_CANCEL, wxID_YES}, wxID_YES, wxID_CANCEL, wxCANCEL},
    };
    EXPECT_EQ(okOnly.count(), 1);
    EXPECT_EQ(okCancel.count(), 2);
    EXPECT_EQ(yesNoCancel.count(), 3);
    EXPECT_EQ(MessageButtons().count(), 0);
    for (const Case& c : cases) {
        // The checks run inside the modal loop while the box still exists; rowIds gets the default
        // id because that button is always in the row.
        int answer = runBox(*c.buttons, [&](AdvancedMessageDialog* box) {
            EXPECT_EQ(rowIds(box, c.defaultId), c.row);
            EXPECT_EQ(box->GetDefaultItem(), box->FindWindow(c.defaultId));
            EXPECT_EQ(box->FindWindow(c.defaultId)->GetName(), "button");
            click(box, c.click);
        });
        EXPECT_EQ(answer, c.answer) << "clicked " << c.click;
    }
}

// setFirst and setSecond give explicit ids for the Yes/No and lone Yes sets. Both ways of
// dismissing must answer the same: Cancel where there is one, No for yes/no, OK for a lone OK, and
// Cancel even for a lone Yes that has no Cancel button.
TEST(AdvancedMessageDialog, EscapeAndTheCloseBoxNeverAnswerYes)
{
    TempHome home;
    MessageButtons yesNo;
    yesNo.setFirst(wxID_YES, "Yes");
    yesNo.setSecond(wxID_NO, "No");
    MessageButtons yesOnly;
    yesOnly.setFirst(wxID_YES, "Yes");
    struct Case { const char* name; MessageButtons buttons; int answer; };
    const Case cases[] = {
        {"yes/no/cancel", yesNoCancel, wxCANCEL},
        {"ok/cancel", okCancel, wxCANCEL},
        {"yes/no", yesNo, wxNO},
        {"ok", okOnly, wxOK},
        {"yes", yesOnly, wxCANCEL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(runBox(c.buttons, pressEscape), c.answer) << "Escape: " << c.name;
        EXPECT_EQ(runBox(c.buttons, [](AdvancedMessageDialog* box) { box->Close(); }), c.answer)
            << "close box: " << c.name;
    }
}

// checked starts as the opposite of the tick that will be set, so a match afterwards proves the
// dialog wrote it; the box itself must start unticked whatever the caller passed.
TEST(AdvancedMessageDialog, CheckBoxStateReachesTheCaller)
{
    TempHome home;
    for (bool tick : {false, true}) {
        bool checked = !tick;
        runBox(okCancel, [&](AdvancedMessageDialog* box) {
            auto* check = dynamic_cast<wxCheckBox*>(box->FindWindow("check"));
            ASSERT_NE(check, nullptr);
            EXPECT_FALSE(check->GetValue()) << "starts unticked";
            EXPECT_EQ(check->GetLabel(), "Do not show this warning again");
            check->SetValue(tick);
            click(box, wxID_OK);
        }, &checked, "Do not show this warning again");
        EXPECT_EQ(checked, tick);
    }

    // Without a check label no check box is made, yet the caller's flag is still written, as
    // false.
    bool checked = true;
    runBox(okOnly, [&](AdvancedMessageDialog* box) {
        EXPECT_EQ(box->FindWindow("check"), nullptr) << "no label, no check box";
        click(box, wxID_OK);
    }, &checked);
    EXPECT_FALSE(checked);
}

TEST(AdvancedMessageDialog, LayoutIconHeadingAndTexts)
{
    TempHome home;
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "parent");

    struct ArtCase { long style; wxArtID art; };
    // The table maps the question style and a zero style to the warning art.
    for (ArtCase c : {ArtCase{wxICON_ERROR, wxART_ERROR}, ArtCase{wxICON_INFORMATION, wxART_INFORMATION},
                      ArtCase{wxICON_QUESTION, wxART_WARNING}, ArtCase{wxICON_WARNING, wxART_WARNING},
                      ArtCase{0, wxART_WARNING}})
        EXPECT_EQ(messageArtId(c.style), c.art) << c.style;

    {
        // The program's display name, not its file's name.
        const wxString displayName = wxTheApp->GetAppDisplayName();
        // The display name is set before the box is built and restored right after, so the title
        // check shows it is taken at construction.
        wxTheApp->SetAppDisplayName("Quorvane Test");
        AdvancedMessageDialog box(frame, wxART_ERROR, "Short heading", "Tom & Jerry's file.", okOnly, "");
        wxTheApp->SetAppDisplayName(displayName);
        EXPECT_EQ(box.GetTitle(), "Quorvane Test");
        EXPECT_FALSE(box.HasFlag(wxRESIZE_BORDER));
        auto* icon = dynamic_cast<wxStaticBitmap*>(box.FindWindow("staticBitmap"));
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(icon->GetBitmap().IsOk());

        std::vector<wxStaticText*> texts;
        for (wxWindow* child : box.getControlsPanel()->GetChildren())
            if (child->GetName() == "staticText")
                texts.push_back(static_cast<wxStaticText*>(child));
        ASSERT_EQ(texts.size(), 2u);
        wxFont normal = texts[1]->GetFont();
        EXPECT_EQ(texts[0]->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
        // The heading is bold and four thirds the message size in integer arithmetic: a 9-point
        // message font gives a 12-point heading.
        EXPECT_EQ(texts[0]->GetFont().GetPointSize(), normal.GetPointSize() * 4 / 3);
        EXPECT_EQ(texts[0]->GetLabelText(), "Short heading") << "short texts keep their line";
        // GetLabelText strips mnemonic markers, so getting the ampersand back shows it was not
        // treated as one.
        EXPECT_EQ(texts[1]->GetLabelText(), "Tom & Jerry's file.") << "shown as written";
        EXPECT_LT(texts[0]->GetPosition().y, texts[1]->GetPosition().y);
        // GetRight is the icon's last pixel; with it at 47, the heading must start at x 59 or
        // later.
        EXPECT_GT(texts[0]->GetPosition().x, icon->GetRect().GetRight() + 12 - 1) << "gap after the icon";
    }

    {
        // Very different lengths end up at one width.
        wxString heading, message;
        // Twenty words of heading against eighty of message force both labels to wrap.
        for (int i = 0; i < 20; ++i)
            heading += (i ? " " : "") + wxString("alpha");
        for (int i = 0; i < 80; ++i)
            message += (i ? " " : "") + wxString("beta");
        AdvancedMessageDialog box(frame, wxART_WARNING, heading, message, okCancel, "");
        std::vector<wxStaticText*> texts;
        for (wxWindow* child : box.getControlsPanel()->GetChildren())
            if (child->GetName() == "staticText")
                texts.push_back(static_cast<wxStaticText*>(child));
        ASSERT_EQ(texts.size(), 2u);
        wxString headingLabel = texts[0]->GetLabelText();
        wxString messageLabel = texts[1]->GetLabelText();
        // The heading must wrap at least once and the message at least twice.
        EXPECT_GT(headingLabel.Freq('\n'), 0);
        EXPECT_GT(messageLabel.Freq('\n'), 1);
        int headingWidth = widestLine(headingLabel, texts[0]->GetFont());
        int messageWidth = widestLine(messageLabel, texts[1]->GetFont());
        // The widest lines may differ by at most the width of one heading word and its space.
        int slack = ScreenTextMeasurer(texts[0]->GetFont()).textExtent("alpha ").x;
        EXPECT_NEAR(headingWidth, messageWidth, slack);
        // Joining the lines with spaces must give back the original text, so wrapping only turned
        // spaces into line breaks and split or lost no word.
        wxString rejoined = messageLabel;
        rejoined.Replace("\n", " ");
        EXPECT_EQ(rejoined, message);
    }
    // The boxes in the blocks above were destroyed at the end of their blocks; this removes the
    // frame they used as parent.
    frame->Destroy();
}
