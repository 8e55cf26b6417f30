#pragma once
// The toolkit application object: starts the main window, runs the event
// loop so that it survives exceptions escaping from event handlers, and owns
// the last line of defence against fatal faults.
#include <wx/app.h>

#include <functional>

class MainFrame;

class Application : public wxApp
{
public:
    bool OnInit() override;
    int OnRun() override;
    void OnFatalException() override;
    bool OnExceptionInMainLoop() override;
    int OnExit() override;
};

// The "Fatal error" question. No ends the process with status 1; Yes runs the
// application's event loop again and ends the process with its result. A
// fault while the question shows ends the process with status 1 at once.
[[noreturn]] void handleFatalError();

// Runs runLoop until it returns normally and returns its result. A
// std::exception escaping from it is shown in the "Unexpected Error" box and
// the loop is entered again; anything else leads to handleFatalError.
int runLoopSurvivingExceptions(const std::function<int()>& runLoop);

// Runs a start-up step that may fail before the event loop exists; failures
// reach the user as they would in the loop. Returns whether the step ended
// normally.
bool runStartUpStep(const std::function<void()>& step);

// The "Unexpected Error" box of the event loop, without parent.
void showLoopErrorBox(const std::exception& e);

// SIGTERM, SIGINT and SIGHUP end the program from whichever event loop runs
// when they come (see core/TerminationSignals.h). False when they could not
// be watched.
bool watchTerminationSignals();

// Registers the PNG and XPM image handlers unless already there.
void registerImageHandlers();

// Creates the main window, makes it the application's top window, centres it
// on the screen and shows it.
MainFrame* openMainWindow(wxApp& app);
