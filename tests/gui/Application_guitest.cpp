/*
 * Tests the application's error handling and start-up: runLoopSurvivingExceptions, runStartUpStep,
 * handleFatalError, openMainWindow and the Application object. Cases that only show an ordinary
 * error box run in this process. There, wxTEST_DIALOG hands each modal message box to an
 * AnswerBox, which records the caption, message and style and returns a fixed answer. Cases that
 * can end the process go through runChild instead. It starts this same executable again with
 * QV_APPLICATION_CHILD set to one AppChild test's name and a gtest filter for that test. The
 * matching AppChild body runs only when isChild agrees, and the parent checks the child's exit
 * status and the BOX| lines it printed.
 */
#include "gui/Application.h"
#include "gui/MainFrame.h"
#include "wizard/MainWizard.h"

#include "core/Errors.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// What one message box showed; style keeps the wxMessageDialog style bits so a test can check the
// buttons and the icon.
struct ShownBox
{
    wxString caption;
    wxString message;
    long style = 0;
};

// Answers a message box and records what it showed. In a child process it
// also prints the box, since the process may end inside the box's caller.
class AnswerBox : public wxExpectModalBase<wxMessageDialog, AnswerBox>
{
public:
    // shown may be null, as in child processes where only the printed line is checked.
    // faultWhileShown makes the box call handleFatalError while it is still up.
    AnswerBox(int answer, std::vector<ShownBox>* shown, bool faultWhileShown = false)
        : answer(answer), shown(shown), faultWhileShown(faultWhileShown)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        // The box is recorded before anything else, so the vector holds it even if
        // handleFatalError below never returns.
        ShownBox box{dlg->GetCaption(), dlg->GetMessage(), dlg->GetMessageDialogStyle()};
        if (shown)
            shown->push_back(box);
        // Newlines become a literal backslash and n, so each box prints as exactly one output
        // line; fatalBox is written in this form.
        wxString oneLine = box.message;
        oneLine.Replace("\n", "\\n");
        // Line format BOX|caption|kind|message; kind is yesno only when both the wxYES and wxNO
        // bits are set, otherwise ok.
        printf("BOX|%s|%s|%s\n", (const char*)box.caption.utf8_str(),
               (box.style & wxYES_NO) == wxYES_NO ? "yesno" : "ok",
               (const char*)oneLine.utf8_str());
        // Flushed at once because the child can end by _exit or inside the fatal path, and
        // buffered output would then never reach the parent's pipe.
        fflush(stdout);
        // Enters the fatal handler again while this box is still showing; FaultWhileAsking expects
        // that to end the process without a second question.
        if (faultWhileShown)
            handleFatalError();
        return answer;
    }

private:
    int answer;
    std::vector<ShownBox>* shown;
    bool faultWhileShown;
};

// Names the AppChild body a child process should run; it is unset in a normal run.
const char* const childVariable = "QV_APPLICATION_CHILD";

bool isChild(const char* name)
{
    const char* v = std::getenv(childVariable);
    // True only when the variable is set and equals name exactly, so each child runs just its own
    // body.
    return v && std::strcmp(v, name) == 0;
}

struct ChildResult
{
    // Stays -1 when the executable path or the pipe cannot be had; otherwise it is the exit code,
    // or 128 plus the signal number.
    int status = -1;
    std::string output;
};

// Runs one AppChild test of this executable in a new process: the cases that
// end the process.
ChildResult runChild(const char* name)
{
    char exe[4096];
    // readlink writes no terminator, so one byte is kept free and the terminator goes at the
    // returned length; 0 or -1 returns the default result.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return {};
    exe[n] = 0;
    // The variable is set only for the child's environment, the path is single-quoted, and stderr
    // is merged so the child's gtest failures appear in output. For name Terminate:
    // QV_APPLICATION_CHILD=Terminate '<exe>' --gtest_filter=AppChild.Terminate 2>&1.
    std::string command = std::string(childVariable) + "=" + name + " '" + exe
        + "' --gtest_filter=AppChild." + name + " 2>&1";
    ChildResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    size_t got;
    // Reads until the child closes its output, which happens when it ends.
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, got);
    int status = pclose(pipe);
    // pclose gives a wait status. A death by signal 6 becomes 134, so it never matches the 0, 1, 3
    // or 7 the tests expect.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // Each search restarts one past the last hit, so overlapping matches count: "aa" in "aaa"
    // counts 2.
    for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1))
        ++count;
    return count;
}

// The complete line AnswerBox prints for the fatal-error question: the message's own newlines
// appear escaped, and the final real newline ends the line.
const char* const fatalBox = "BOX|Fatal error|yesno|A fatal error has occured. If you know how to\\n"
                             "reproduce the problem, please contact the author.\\n\\nThe program "
                             "can try to keep running so that you\\ncan save your data. Do you "
                             "wish to try?\\n\n";

class LoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A shown top-level window gives CallAfter a target and keeps each loop below from running
        // without a window.
        frame = new wxFrame(nullptr, wxID_ANY, "loop test");
        frame->Show();
    }
    void TearDown() override { frame->Destroy(); }

    // A command the way a menu pick or a button delivers it.
    void sendCommandLater(int id)
    {
        // Queued with CallAfter so the command is handled inside the loop started next, not before
        // that loop exists.
        frame->CallAfter([this, id] {
            wxCommandEvent e(wxEVT_MENU, id);
            // HandleWindowEvent reaches the handlers bound below, so an exception from one leaves
            // through the running loop.
            frame->HandleWindowEvent(e);
        });
    }

    wxFrame* frame = nullptr;
};

} // namespace

// The runner -------------------------------------------------------------------

TEST_F(LoopTest, ErrorsEscapingHandlersAreShownAndTheLoopGoesOn)
{
    int handled = 0;
    frame->Bind(wxEVT_MENU, [](wxCommandEvent&) { throw TovError("first failure"); }, 101);
    frame->Bind(wxEVT_MENU, [](wxCommandEvent&) { throw std::runtime_error("second failure"); }, 102);
    frame->Bind(wxEVT_MENU, [&](wxCommandEvent&) {
        ++handled;
        wxEventLoopBase::GetActive()->Exit(5);
    }, 103);

    int passes = 0;
    std::vector<ShownBox> shown;
    int result = -1;
    // Each pass queues one command and runs a fresh loop: pass 1 throws TovError, pass 2 throws
    // std::runtime_error, pass 3 exits with 5. Exactly two OK answers are expected, one per
    // failure.
    wxTEST_DIALOG(result = runLoopSurvivingExceptions([&] {
                      ++passes;
                      sendCommandLater(passes == 1 ? 101 : passes == 2 ? 102 : 103);
                      wxEventLoop loop;
                      return loop.Run();
                  }),
                  AnswerBox(wxID_OK, &shown), AnswerBox(wxID_OK, &shown));

    EXPECT_EQ(result, 5) << "the loop's own exit code is returned";
    EXPECT_EQ(passes, 3) << "the loop is entered again after each failure";
    EXPECT_EQ(handled, 1) << "commands still work after the failures";
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "Unexpected Error");
    EXPECT_EQ(shown[0].message, "first failure");
    // The error box offers OK alone, with neither Yes/No nor Cancel.
    EXPECT_EQ(shown[0].style & (wxOK | wxYES_NO | wxCANCEL), wxOK);
    EXPECT_TRUE(shown[0].style & wxICON_ERROR);
    EXPECT_EQ(shown[1].message, "second failure");
}

TEST_F(LoopTest, NonAsciiErrorTextReachesTheBoxIntact)
{
    frame->Bind(wxEVT_MENU, [](wxCommandEvent&) { throw TovError(wxString::FromUTF8("Spalte \xc3\xa4\xc3\xb6\xc3\xbc fehlt")); }, 101);
    int passes = 0;
    std::vector<ShownBox> shown;
    wxTEST_DIALOG(runLoopSurvivingExceptions([&] {
                      // Only the first pass fails; the second queues an exit so the loop ends
                      // after the single error box.
                      if (++passes == 1)
                          sendCommandLater(101);
                      else
                          frame->CallAfter([] { wxEventLoopBase::GetActive()->Exit(0); });
                      wxEventLoop loop;
                      return loop.Run();
                  }),
                  AnswerBox(wxID_OK, &shown));
    ASSERT_EQ(shown.size(), 1u);
    // Built from the same UTF-8 bytes as the thrown text, so any lossy conversion between throw
    // and box would make these differ.
    EXPECT_EQ(shown[0].message, wxString::FromUTF8("Spalte \xc3\xa4\xc3\xb6\xc3\xbc fehlt"));
}

TEST(StartUpStep, AFailureIsShownInsteadOfEndingTheProgram)
{
    std::vector<ShownBox> shown;
    bool ok = true;
    // A throwing step gives false and one error box with the exception's text; the step below
    // returns normally and gives true.
    wxTEST_DIALOG(ok = runStartUpStep([] { throw TovError("Setting 'server' is missing"); }),
                  AnswerBox(wxID_OK, &shown));
    EXPECT_FALSE(ok);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Unexpected Error");
    EXPECT_EQ(shown[0].message, "Setting 'server' is missing");

    bool ran = false;
    EXPECT_TRUE(runStartUpStep([&] { ran = true; }));
    EXPECT_TRUE(ran);
}

TEST(StartUp, MainWindowBecomesTheShownCentredTopWindow)
{
    // Image handlers must be registered before the main window loads its images; PNG and XPM are
    // both checked afterwards.
    registerImageHandlers();
    EXPECT_NE(wxImage::FindHandler(wxBITMAP_TYPE_PNG), nullptr);
    EXPECT_NE(wxImage::FindHandler(wxBITMAP_TYPE_XPM), nullptr);

    MainFrame* frame = openMainWindow(*wxTheApp);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(wxTheApp->GetTopWindow(), frame);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetTitle(), "Quorvane");
    const wxRect screen = wxDisplay(frame).GetGeometry();
    const wxRect rect = frame->GetRect();
    // The frame's centre must lie within 40 pixels of its display's centre on each axis.
    EXPECT_NEAR(rect.x + rect.width / 2, screen.x + screen.width / 2, 40);
    EXPECT_NEAR(rect.y + rect.height / 2, screen.y + screen.height / 2, 40);
    // The top window is cleared before the frame is destroyed, so the test application is not left
    // pointing at it.
    wxTheApp->SetTopWindow(nullptr);
    frame->Destroy();
}

// The fatal-error question, each case in its own process -------------------------

TEST(FatalError, NonStdExceptionFromAHandlerAsksAndNoEndsWithStatus1)
{
    // The child throws an int and answers No: status 1, one fatal line, and no NOT REACHED, since
    // No ends the process inside the loop.
    ChildResult child = runChild("NonStdExceptionFromAHandler");
    EXPECT_EQ(child.status, 1) << child.output;
    EXPECT_EQ(countOf(child.output, fatalBox), 1u) << child.output;
    EXPECT_EQ(countOf(child.output, "NOT REACHED"), 0u) << child.output;
}

TEST(FatalError, TerminateAsksAndNoEndsWithStatus1)
{
    ChildResult child = runChild("Terminate");
    EXPECT_EQ(child.status, 1) << child.output;
    EXPECT_EQ(countOf(child.output, fatalBox), 1u) << child.output;
}

TEST(FatalError, YesRunsTheLoopAgainAndEndsWithItsResult)
{
    // Yes makes handleFatalError run the loop again; the child's queued callback exits it with 7,
    // which becomes the process status.
    ChildResult child = runChild("AnswerYes");
    EXPECT_EQ(child.status, 7) << child.output;
    EXPECT_EQ(countOf(child.output, "LOOP RAN AGAIN"), 1u) << child.output;
}

TEST(FatalError, AFaultWhileAskingEndsAtOnceWithoutASecondQuestion)
{
    // The box faults while showing; the second handleFatalError must end with status 1 at once, so
    // the question appears only once.
    ChildResult child = runChild("FaultWhileAsking");
    EXPECT_EQ(child.status, 1) << child.output;
    EXPECT_EQ(countOf(child.output, "BOX|Fatal error"), 1u) << child.output;
}

// The failing command and "E&xit" in one batch of events: the loop must not
// be entered again without a window, or the process would never end.
TEST(ApplicationObject, StartsTheMainWindowAndSurvivesAnErrorUntilExit)
{
    // Status 3 would mean a failed check inside the child; 0 means every check passed and the loop
    // ended normally.
    ChildResult child = runChild("WholeApplication");
    EXPECT_EQ(child.status, 0) << child.output;
    EXPECT_EQ(countOf(child.output, "BOX|Unexpected Error|ok|boom\n"), 1u) << child.output;
    EXPECT_EQ(countOf(child.output, "LOOP RETURNED 0\n"), 1u) << child.output;
}

TEST(ApplicationObject, NonStdExceptionReachesTheFatalQuestion)
{
    ChildResult child = runChild("WholeApplicationNonStd");
    EXPECT_EQ(child.status, 1) << child.output;
    EXPECT_EQ(countOf(child.output, fatalBox), 1u) << child.output;
    EXPECT_EQ(countOf(child.output, "LOOP RETURNED"), 0u) << child.output;
}

// Bodies of the child processes; skipped in a normal run.

TEST_F(LoopTest, ChildBodiesAreSkippedInANormalRun)
{
    // If the variable leaked into a normal run, an AppChild body would run here instead of being
    // skipped.
    EXPECT_EQ(std::getenv(childVariable), nullptr);
}

TEST(AppChild, NonStdExceptionFromAHandler)
{
    // In a normal run every AppChild body is skipped at this check.
    if (!isChild("NonStdExceptionFromAHandler"))
        GTEST_SKIP();
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "child");
    frame->Show();
    frame->Bind(wxEVT_MENU, [](wxCommandEvent&) { throw 42; }, 101);
    frame->CallAfter([frame] {
        wxCommandEvent e(wxEVT_MENU, 101);
        frame->HandleWindowEvent(e);
    });
    // An int is no std::exception, so it goes to the fatal question; No ends the process before
    // the printf below.
    wxTEST_DIALOG(runLoopSurvivingExceptions([] {
                      wxEventLoop loop;
                      return loop.Run();
                  }),
                  AnswerBox(wxID_NO, nullptr));
    printf("NOT REACHED\n");
}

TEST(AppChild, Terminate)
{
    if (!isChild("Terminate"))
        GTEST_SKIP();
    // With handleFatalError as the terminate handler, std::terminate asks the fatal question
    // instead of aborting.
    std::set_terminate(handleFatalError);
    wxTEST_DIALOG(std::terminate(), AnswerBox(wxID_NO, nullptr));
}

TEST(AppChild, AnswerYes)
{
    if (!isChild("AnswerYes"))
        GTEST_SKIP();
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "child");
    frame->Show();
    // Queued before the question so the loop that Yes starts has a callback to end it with 7.
    frame->CallAfter([] {
        printf("LOOP RAN AGAIN\n");
        fflush(stdout);
        wxEventLoopBase::GetActive()->Exit(7);
    });
    wxTEST_DIALOG(handleFatalError(), AnswerBox(wxID_YES, nullptr));
}

TEST(AppChild, FaultWhileAsking)
{
    if (!isChild("FaultWhileAsking"))
        GTEST_SKIP();
    // Answers Yes, but the box first faults while it is shown.
    wxTEST_DIALOG(handleFatalError(), AnswerBox(wxID_YES, nullptr, true));
}

namespace {
// Cancels the setup wizard.
class CancelWizard : public wxExpectModalBase<MainWizard, CancelWizard>
{
protected:
    // Answers the setup wizard as if it were cancelled.
    int OnInvoked(MainWizard*) const override { return wxID_CANCEL; }
};

// The real application object, run the way the toolkit's entry runs it. It
// replaces the test application as the process's instance, so only in a
// child process, which leaves without the toolkit's clean-up.
void runWholeApplication(int answer, const std::function<void(MainFrame*)>& plan)
{
    // The assertion checks that the new object became the process's application instance, which is
    // why this runs only in a child.
    Application* app = new Application;
    ASSERT_EQ(wxApp::GetInstance(), app);
    // Start-up runs the wizard before the loop: cancelled here.
    bool started = false;
    // OnInit runs the start-up wizard before returning, so CancelWizard must be expected here.
    wxTEST_DIALOG(started = app->OnInit(), CancelWizard());
    ASSERT_TRUE(started);
    EXPECT_EQ(app->GetAppDisplayName(), "Quorvane") << "the name in box titles";
    MainFrame* frame = dynamic_cast<MainFrame*>(app->GetTopWindow());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_NE(frame->wizard, nullptr) << "the start-up wizard ran";
    EXPECT_FALSE(frame->inputTree->GetRootItem().IsOk()) << "cancelled: the window stays empty";
    // The plan queues its events now, so they are handled by the loop OnRun starts.
    plan(frame);
    int result = -1;
    // OnRun runs the loop with the application's own error handling; answer decides the one box a
    // failure brings.
    wxTEST_DIALOG(result = app->OnRun(), AnswerBox(answer, nullptr));
    printf("LOOP RETURNED %d\n", result);
    app->OnExit();
    fflush(stdout);
    // _exit skips destructors and the toolkit's clean-up, and gtest's own result is never reached,
    // so status 3 reports any failed check.
    _exit(::testing::Test::HasFailure() ? 3 : 0);
}
}

TEST(AppChild, WholeApplication)
{
    if (!isChild("WholeApplication"))
        GTEST_SKIP();
    runWholeApplication(wxID_OK, [](MainFrame* frame) {
        frame->Bind(wxEVT_MENU, [](wxCommandEvent&) { throw TovError("boom"); }, 4242);
        frame->CallAfter([frame] {
            wxCommandEvent e(wxEVT_MENU, 4242);
            frame->HandleWindowEvent(e);
        });
        // Queued after the failing command, so both arrive in one batch; the parent expects one
        // error box, LOOP RETURNED 0 and status 0.
        frame->CallAfter([frame] {
            wxCommandEvent e(wxEVT_MENU, idExit);
            frame->HandleWindowEvent(e);
        });
    });
}

TEST(AppChild, WholeApplicationNonStd)
{
    if (!isChild("WholeApplicationNonStd"))
        GTEST_SKIP();
    // No answers the fatal question, so the process must end inside OnRun: status 1 and no LOOP
    // RETURNED line.
    runWholeApplication(wxID_NO, [](MainFrame* frame) {
        // A local type not derived from std::exception, so no std::exception handler can catch it.
        struct NotAStdException {};
        frame->Bind(wxEVT_MENU, [](wxCommandEvent&) { throw NotAStdException(); }, 4242);
        frame->CallAfter([frame] {
            wxCommandEvent e(wxEVT_MENU, 4242);
            frame->HandleWindowEvent(e);
        });
    });
}
