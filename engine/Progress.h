#pragma once
// The progress sink of import and compare runs: the feeders step it once per
// record and stop when it reports a cancel.

#include <wx/progdlg.h>
#include <wx/string.h>

#include <cstdint>

class wxWindow;

class Progress
{
public:
    virtual ~Progress();

    // Advances by `count` records; true while the run may go on.
    virtual bool step(int count, const wxString& message) = 0;
    // Shows a message without advancing; true while the run may go on.
    virtual bool update(const wxString& message);
    virtual void setTotal(int records);
    virtual void cancel();
    virtual bool isCancelled() const;

    double getTotal() const { return total; }
    double getPosition() const { return position; }

    // Width of the scale the position moves on, whatever the record count.
    static constexpr int scale = 800;

protected:
    double total = 0;
    double position = 0;
    bool cancelled = false;
};

// The arithmetic of the progress scale, apart from any window.

// The position after `count` more records of `total`, never above the
// scale. An unknown total (0 or less) puts the bar at its end.
double advanceProgress(double position, double count, double total);
// What the window may be given while a run goes on: the position without
// its fraction, and always below the end of the scale (reaching the end
// hides an auto-hiding dialog, after which Cancel is no longer seen).
int shownProgress(double position);
// Steps at which a redraw may happen: each of the first 100, then every
// 20th. `stepCount` counts the step being made (1 for the first).
bool isProgressCheckPoint(int64_t stepCount);
// At a check point, a redraw is due when none happened yet (lastRedrawMs
// below 0) or at least progressRedrawIntervalMs have passed since the last.
bool isRedrawDue(int64_t stepCount, int64_t nowMs, int64_t lastRedrawMs);

// The clock redraws are timed on: milliseconds of the steady clock (which
// the wall clock's changes do not move) from a fixed origin.
int64_t steadyMilliseconds();

// A redraw costs about half a millisecond; drawing more often than this
// would dominate a fast run, while Cancel is still seen soon enough.
constexpr int64_t progressRedrawIntervalMs = 40;

// The run's progress window: the toolkit's progress dialog on the fixed
// scale, with Cancel, application-modal, showing the elapsed time.
class ProgressDialog : public Progress
{
public:
    // A source of milliseconds from any fixed origin; tests pass their own.
    using Clock = int64_t (*)();

    ProgressDialog(const wxString& title, const wxString& message, wxWindow* parent,
                   Clock clock = nullptr);
    ~ProgressDialog() override;

    bool step(int count, const wxString& message) override;
    bool update(const wxString& message) override;

    int64_t getStepCount() const { return stepCount; }
    wxProgressDialog& getDialog() { return dialog; }

private:
    bool redraw(const wxString& message);

    int64_t stepCount = 0;
    int64_t lastRedrawMs = -1;
    Clock clock;
    wxProgressDialog dialog;
};
