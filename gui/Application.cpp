#include "gui/Application.h"

#include "core/Config.h"
#include "core/DatabaseSession.h"
#include "core/PrintableHtmlWindow.h"
#include "core/ServerText.h"
#include "core/TerminationSignals.h"
#include "gui/MainFrame.h"

#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <unistd.h>

void handleFatalError()
{
    // A second fault while the question is up (or inside it) must not ask
    // again: the state is too broken for another dialog.
    static std::atomic<bool> asking{false};
    if (asking.exchange(true))
        _exit(1);

    const int answer = wxMessageBox(
        _("A fatal error has occured. If you know how to\nreproduce the problem, please "
          "contact the author.\n\nThe program can try to keep running so that you\ncan save "
          "your data. Do you wish to try?\n"),
        _("Fatal error"), wxYES_NO | wxICON_ERROR, nullptr);
    if (answer != wxYES)
        exit(1);

    wxAppConsole* app = wxApp::GetInstance();
    if (!app)
        exit(1);
    asking = false;
    exit(app->OnRun());
}

void showLoopErrorBox(const std::exception& e)
{
    wxMessageBox(exceptionText(e), _("Unexpected Error"), wxOK | wxICON_ERROR, nullptr);
}

int runLoopSurvivingExceptions(const std::function<int()>& runLoop)
{
    for (;;) {
        try {
            return runLoop();
        } catch (const std::exception& e) {
            showLoopErrorBox(e);
        } catch (...) {
            // The toolkit's entry would swallow it; the user gets the choice
            // the terminate handler offers.
            handleFatalError();
        }
    }
}

bool runStartUpStep(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        showLoopErrorBox(e);
    } catch (...) {
        handleFatalError();
    }
    return false;
}

namespace {

class TerminationWatch : public wxEventLoopSourceHandler
{
public:
    void OnReadWaiting() override
    {
        char bytes[64];
        while (::read(terminationPipe(), bytes, sizeof bytes) > 0) {
        }
        if (const int signal = terminationSignal())
            endAfterTerminationSignal(signal);
    }
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override {}
};

} // namespace

bool watchTerminationSignals()
{
    static bool watching = false;
    if (watching)
        return true;
    // A handler that is in writes to the pipe even when the rest of the
    // set-up failed (the connect watcher's thread): the pipe is read anyway.
    installTerminationHandlers();
    if (terminationPipe() < 0)
        return false;
    // Lives as long as the process: the pipe is watched by every event
    // loop, nested ones (progress windows, modal dialogs) included.
    static TerminationWatch watch;
    watching = wxEventLoopBase::AddSourceForFD(terminationPipe(), &watch, wxEVENT_SOURCE_INPUT) != nullptr;
    return watching;
}

void registerImageHandlers()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_XPM))
        wxImage::AddHandler(new wxXPMHandler);
}

MainFrame* openMainWindow(wxApp& app)
{
    MainFrame* frame = new MainFrame();
    app.SetTopWindow(frame);
    frame->CentreOnScreen(wxBOTH);
    frame->Show();
    return frame;
}

// The toolkit's own OnInit is not called: its command-line parsing would
// act on arguments, and the program takes none.
bool Application::OnInit()
{
    wxHandleFatalExceptions(true);
    std::set_terminate(handleFatalError);
    watchTerminationSignals();
    // Box titles name the program as the user knows it, not its file.
    SetAppDisplayName(getAppTitle());
    registerImageHandlers();

    MainFrame* frame = nullptr;
    runStartUpStep([&] { frame = openMainWindow(*this); });
    // Without its window the program has nothing to run.
    if (!frame)
        return false;
    // Every project starts in the wizard; a cancel leaves the window empty.
    runStartUpStep([&] { frame->startProject(false); });
    return true;
}

int Application::OnRun()
{
    return runLoopSurvivingExceptions([this] {
        // The round that failed may also have closed the last window; a loop
        // entered without one would never end.
        if (wxTopLevelWindows.empty())
            return 0;
        return wxApp::OnRun();
    });
}

bool Application::OnExceptionInMainLoop()
{
    // Out of the loop, into the handler of OnRun.
    throw;
}

void Application::OnFatalException()
{
    handleFatalError();
}

int Application::OnExit()
{
    // These hold toolkit and database handles: gone before the toolkit and
    // the client library shut down.
    releaseHtmlPrinter();
    releaseDatabaseSession();
    releaseConfig();
    return wxApp::OnExit();
}
