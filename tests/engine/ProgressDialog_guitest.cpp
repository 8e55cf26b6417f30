// The run's progress window: what it shows, when it redraws, Cancel, and
// that it stays up to the end of the run.
#include "engine/Progress.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>

namespace {

// A settable clock shared by every test in this file; the fixture sets it to 1000 so no test sees
// another's time.
int64_t fakeNow = 0;
int64_t fakeClock()
{
    return fakeNow;
}

class RunProgress : public ::testing::Test
{
protected:
    RunProgress() : frame(new wxFrame(nullptr, wxID_ANY, "main"))
    {
        fakeNow = 1000;
        frame->Show();
    }
    ~RunProgress() override { frame->Destroy(); }

    // Presses Cancel by sending its click event straight to the button. ASSERT_NE returns only
    // from this helper, not from the calling test.
    static void pressCancel(ProgressDialog& p)
    {
        wxWindow* button = p.getDialog().FindWindow(wxID_CANCEL);
        ASSERT_NE(button, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    wxFrame* frame;
};

} // namespace

TEST_F(RunProgress, RedrawsOnlyAtCheckPointsFortyMillisecondsApart)
{
    ProgressDialog p("Importing records...", "Preparing the database transaction and statements...",
                     frame, fakeClock);
    // The bar's range is 800, so with a total of 8 each step adds 100.
    EXPECT_EQ(p.getDialog().GetRange(), 800);
    EXPECT_EQ(p.getDialog().GetTitle(), "Importing records...");
    p.setTotal(8);

    EXPECT_TRUE(p.step(1, "one"));
    EXPECT_EQ(p.getDialog().GetValue(), 100) << "the first step draws";
    EXPECT_EQ(p.getDialog().GetMessage(), "one");

    // At 1039 the step comes 39 ms after the redraw at 1000, under the 40 ms limit.
    fakeNow += 39;
    EXPECT_TRUE(p.step(1, "two"));
    EXPECT_EQ(p.getDialog().GetValue(), 100) << "39 ms later: not drawn";
    EXPECT_EQ(p.getDialog().GetMessage(), "one") << "the last message shown stays";
    EXPECT_EQ(p.getPosition(), 200) << "the position moves all the same";

    // At 1040 exactly 40 ms have passed, so this step draws position 300.
    fakeNow += 1;
    EXPECT_TRUE(p.step(1, "three"));
    EXPECT_EQ(p.getDialog().GetValue(), 300);
    EXPECT_EQ(p.getDialog().GetMessage(), "three");

    EXPECT_TRUE(p.update("message only"));
    EXPECT_EQ(p.getDialog().GetMessage(), "message only") << "update always draws";
    EXPECT_EQ(p.getDialog().GetValue(), 300);
    // update is not counted as a step, so three steps have been made.
    EXPECT_EQ(p.getStepCount(), 3);
}

TEST_F(RunProgress, StaysShownWithCancelWorkingAtTheLastRecord)
{
    ProgressDialog p("Importing records...", "Preparing", frame, fakeClock);
    p.setTotal(8);
    for (int i = 0; i < 8; ++i) {
        // Each step comes 100 ms after the one before, so every step draws.
        fakeNow += 100;
        EXPECT_TRUE(p.step(1, "record"));
    }
    EXPECT_EQ(p.getPosition(), 800);
    EXPECT_EQ(p.getDialog().GetValue(), 799) << "the maximum would hide the dialog";
    EXPECT_TRUE(p.getDialog().IsShown());
    EXPECT_FALSE(frame->IsEnabled()) << "the main window stays disabled during the run";

    // Records beyond the total still see Cancel.
    pressCancel(p);
    fakeNow += 100;
    EXPECT_FALSE(p.step(1, "one more"));
}

TEST_F(RunProgress, CancelIsSeenAtTheNextRedrawAndStays)
{
    ProgressDialog p("Importing records...", "Preparing", frame, fakeClock);
    p.setTotal(1000);
    EXPECT_TRUE(p.step(1, "first"));
    pressCancel(p);
    // No time has passed since the redraw at 1000, so Cancel is not looked at yet. At 1040 the
    // next step redraws and returns false.
    EXPECT_TRUE(p.step(1, "too soon to look")) << "Cancel is seen only at a redraw";
    fakeNow += 40;
    EXPECT_FALSE(p.step(1, "seen"));
    EXPECT_TRUE(p.isCancelled());
    fakeNow += 1000;
    EXPECT_FALSE(p.step(1, "after"));
    EXPECT_FALSE(p.update("after"));
}

TEST_F(RunProgress, UnknownTotalNeitherDividesByZeroNorHides)
{
    ProgressDialog p("Importing records...", "Preparing", frame, fakeClock);
    EXPECT_TRUE(p.step(1, "a"));
    fakeNow += 50;
    // No total was set, so the bar goes to its end, shown as 799.
    EXPECT_TRUE(p.step(5, "b"));
    EXPECT_EQ(p.getDialog().GetValue(), 799);
    EXPECT_TRUE(p.getDialog().IsShown());
}

TEST_F(RunProgress, ProgramCancelEndsTheRunWithoutTheWindow)
{
    ProgressDialog p("Importing records...", "Preparing", frame, fakeClock);
    p.setTotal(10);
    // cancel from code ends the run without any click on the window.
    p.cancel();
    EXPECT_FALSE(p.step(1, "x"));
    EXPECT_TRUE(p.isCancelled());
}
