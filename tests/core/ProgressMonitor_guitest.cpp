// The loaders' real progress window: when it redraws, what it shows, and that
// Cancel reaches the loader.
#include "core/ProgressMonitor.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/progdlg.h>

namespace {

using namespace std::chrono_literals;

std::chrono::steady_clock::time_point fakeNow;
// The monitors read this clock, so time moves only when a test adds to fakeNow. Every redraw
// decision is then exact to the millisecond, whatever the machine's speed.
std::chrono::steady_clock::time_point fakeClock()
{
    return fakeNow;
}

class LoadProgress : public ::testing::Test
{
protected:
    // fakeNow is global and outlives each test, so each fixture puts it back at 10 s. The frame is
    // shown and made the top window so the dialog has a live parent. The factory test relies on
    // this when it checks that the frame is disabled while the dialog is up.
    LoadProgress() : frame(new wxFrame(nullptr, wxID_ANY, "main"))
    {
        fakeNow = std::chrono::steady_clock::time_point(10s);
        frame->Show();
        wxTheApp->SetTopWindow(frame);
    }
    // Destroy rather than delete, as wxWidgets expects for top-level windows; the frame's children
    // go with it.
    ~LoadProgress() override { frame->Destroy(); }

    // Sends a button event through the Cancel button's own handler, the path a real click takes,
    // so no user or event loop is needed. The tests show the monitor only notices the click at its
    // next redraw.
    static void pressCancel(ProgressDialogMonitor& monitor)
    {
        wxWindow* button = monitor.getDialog()->FindWindow(wxID_CANCEL);
        // ASSERT_NE in a void helper returns from the helper only; the calling test goes on with
        // the failure recorded.
        ASSERT_NE(button, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    wxFrame* frame;
};

} // namespace

TEST_F(LoadProgress, RedrawsOnlyWhenTheIntervalPassedOrTheMessageChanges)
{
    ProgressDialogMonitor monitor("Analyzing file", "Reading", 1000, frame, fakeClock);
    wxProgressDialog& dialog = *monitor.getDialog();
    EXPECT_EQ(dialog.GetRange(), 1000);
    EXPECT_EQ(dialog.GetTitle(), "Analyzing file");
    // The rows' timings assume a 50 ms interval. If the constant changes, this stops the test
    // before the rows fail for the wrong reason.
    ASSERT_EQ(ProgressDialogMonitor::redrawInterval, 50ms) << "the rows below are timed for it";

    struct Row {
        std::chrono::milliseconds later;   // since the previous row
        int64_t value;
        const char* message;
        bool dueBefore;                    // isDue() just before the update
        int shownValue;                    // what the bar shows after it
        const char* shownMessage;
        const char* why;
    };
    // The clock opens at 10 s. Row two is 49 ms later and not due, so the bar stays at 0. Row
    // three brings the total to 50 ms, so it is due and the bar shows 300.
    const Row rows[] = {
        {0ms, 100, "", false, 0, "Reading", "the window was just drawn when it opened"},
        {49ms, 200, "", false, 0, "Reading", "49 ms after opening: still too soon"},
        {1ms, 300, "", true, 300, "Reading", "50 ms after opening: drawn"},
        {10ms, 350, "", false, 300, "Reading", "the interval starts again at each redraw"},
        {0ms, 400, "Second table", false, 400, "Second table", "a new message is drawn at once"},
        {49ms, 450, "", false, 400, "Second table", "the message's redraw restarted the interval"},
        {1ms, 500, "", true, 500, "Second table", "the interval passed: an empty message keeps the shown one"},
        {1h, 900, "", true, 900, "Second table", "any later time is due"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        fakeNow += row.later;
        // isDue is checked before update because a drawing update restarts the interval and would
        // change the answer.
        EXPECT_EQ(monitor.isDue(), row.dueBefore);
        EXPECT_TRUE(monitor.update(row.value, row.message)) << "no Cancel was pressed";
        EXPECT_EQ(dialog.GetValue(), row.shownValue);
        EXPECT_EQ(dialog.GetMessage(), row.shownMessage);
    }
}

TEST_F(LoadProgress, CancelIsSeenAtTheNextRedrawAndStays)
{
    ProgressDialogMonitor monitor("Analyzing file", "Reading", 1000, frame, fakeClock);
    pressCancel(monitor);

    // Cancel was pressed but the monitor reads the dialog only when it redraws. 0 ms have passed,
    // so update(10) draws nothing and still reports success.
    EXPECT_TRUE(monitor.update(10)) << "between redraws the window is not looked at";
    EXPECT_FALSE(monitor.isDue());
    fakeNow += ProgressDialogMonitor::redrawInterval;
    // Exactly one interval has passed, so this update redraws and returns false.
    EXPECT_FALSE(monitor.update(20)) << "the next redraw sees Cancel";

    EXPECT_TRUE(monitor.isDue()) << "a cancelled load is always due, so callers ask at once";
    EXPECT_FALSE(monitor.update(30)) << "Cancel stays without another redraw";
    EXPECT_FALSE(monitor.update(40, "Another message"));
    EXPECT_EQ(monitor.getDialog()->GetMessage(), "Reading") << "nothing is drawn after Cancel was seen";
}

TEST_F(LoadProgress, CancelIsSeenAtOnceWithANewMessage)
{
    ProgressDialogMonitor monitor("Analyzing file", "Reading", 1000, frame, fakeClock);
    pressCancel(monitor);
    // With no time passed, only the new message forces the redraw that reads the pressed Cancel.
    EXPECT_FALSE(monitor.update(10, "Next table")) << "a message forces the redraw that sees Cancel";
}

TEST_F(LoadProgress, LargeMaximumIsScaledIntoTheBar)
{
    // 2^40 does not fit the int range that wxProgressDialog takes, so the monitor gives the dialog
    // progressRange(maximum) instead and scales values into it.
    const int64_t maximum = int64_t(1) << 40;   // a file far beyond int's range
    ProgressDialogMonitor monitor("Analyzing file", "Reading", maximum, frame, fakeClock);
    wxProgressDialog& dialog = *monitor.getDialog();
    const int range = dialog.GetRange();
    EXPECT_EQ(range, progressRange(maximum));
    // One second is well past the interval, so the next update draws.
    fakeNow += 1s;
    EXPECT_TRUE(monitor.update(maximum / 4));
    // A quarter of the maximum is expected to show as a quarter of the scaled range.
    EXPECT_EQ(dialog.GetValue(), range / 4);
    EXPECT_TRUE(dialog.IsShown()) << "a value short of the end keeps the window up";
}

TEST_F(LoadProgress, FactoryOpensTheWindowOnTheSteadyClock)
{
    // The factory's monitor uses the real steady clock. The test therefore checks the value only
    // after a message update, which draws whatever time has passed.
    const ProgressFactory factory = progressDialogFactory();
    std::unique_ptr<ProgressMonitor> monitor = factory("Analyzing XML file structure", "Reading", 100);
    auto* real = dynamic_cast<ProgressDialogMonitor*>(monitor.get());
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->getDialog()->GetTitle(), "Analyzing XML file structure");
    EXPECT_EQ(real->getDialog()->GetMessage(), "Reading");
    EXPECT_FALSE(frame->IsEnabled()) << "the window is application-modal";
    EXPECT_TRUE(monitor->update(50, "Halfway")) << "a message redraws whatever the clock says";
    EXPECT_EQ(real->getDialog()->GetValue(), 50);
    // Destroying the monitor closes its dialog, which ends the modal state.
    monitor.reset();
    EXPECT_TRUE(frame->IsEnabled()) << "closing gives the main window back";
}
