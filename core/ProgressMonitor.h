#pragma once
// Progress with Cancel for long loads, behind a small interface so that the
// loaders run the same with the real dialog and with a test's stand-in.

#include <wx/string.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class wxProgressDialog;
class wxWindow;

class ProgressMonitor
{
public:
    virtual ~ProgressMonitor() = default;
    // A check point at value (0 .. the maximum given at opening). A non-empty
    // message replaces the shown one. False once the user asked to cancel.
    virtual bool update(int64_t value, const wxString& message = wxString()) = 0;
    // Whether an update now would be looked at; a caller whose value costs
    // something to find (a system call) asks first and skips the check point
    // when it would not.
    virtual bool isDue() const { return true; }
};

// Opens a monitor with a title, a first message and a maximum.
using ProgressFactory = std::function<std::unique_ptr<ProgressMonitor>(
    const wxString& title, const wxString& message, int64_t maximum)>;

// The range a dialog gets for a maximum: the maximum itself while it fits
// the dialog's int, else a fixed range that values are scaled into.
int progressRange(int64_t maximum);
// A value scaled to that range and kept inside it.
int scaleProgress(int64_t value, int64_t maximum);

// The toolkit's progress dialog: application-modal, Cancel button, elapsed
// time, hidden at the end. Redrawn (which is also when Cancel is seen) only
// when redrawInterval has passed since the last redraw, or when the message
// changes: a redraw costs about a third of a millisecond, far more than the
// work between two check points.
class ProgressDialogMonitor : public ProgressMonitor
{
public:
    // The time redraws are measured on; tests pass their own.
    using Clock = std::chrono::steady_clock::time_point (*)();

    ProgressDialogMonitor(const wxString& title, const wxString& message, int64_t maximum,
                          wxWindow* parent = nullptr, Clock clock = nullptr);
    ~ProgressDialogMonitor() override;

    bool update(int64_t value, const wxString& message = wxString()) override;
    bool isDue() const override;

    wxProgressDialog* getDialog() const { return dialog.get(); }

    static constexpr std::chrono::milliseconds redrawInterval{50};

private:
    std::unique_ptr<wxProgressDialog> dialog;
    int64_t maximum;
    Clock clock;
    std::chrono::steady_clock::time_point lastRedraw;
    bool cancelled = false;
};

// The window a box shown now stands above: the progress window shown last,
// else `fallback`. A box parented to the main window while a progress window
// is up opens behind that progress window.
wxWindow* boxParentAbove(wxWindow* fallback);
// Lets the boxes shown while a progress window is up be its children: the
// toolkit's progress dialog refuses to parent a dialog, which then goes
// under the main window, behind the progress.
void allowBoxesAbove(wxWindow* progressWindow);

// Opens ProgressDialogMonitor windows without a parent.
ProgressFactory progressDialogFactory();
