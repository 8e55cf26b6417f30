/*
 * Implements the progress base, which only keeps a cancel flag, and the window-free arithmetic of
 * the scale. It also implements the dialog, which redraws at a limited rate. step moves the
 * position in proportion to the total, counts the step, and redraws only at check points once the
 * interval has passed on the clock it was given. Each redraw passes pending events to the toolkit
 * dialog, and its Cancel sets the shared cancelled flag that step and update then report.
 */
#include "engine/Progress.h"

#include "core/ProgressMonitor.h"

#include <algorithm>
#include <chrono>
#include <cmath>

Progress::~Progress() = default;

bool Progress::update(const wxString&)
{
    // The base update shows nothing; it only reports whether cancel() was called.
    return !cancelled;
}

void Progress::setTotal(int records)
{
    total = records;
}

void Progress::cancel()
{
    cancelled = true;
}

bool Progress::isCancelled() const
{
    return cancelled;
}

double advanceProgress(double position, double count, double total)
{
    // Written as !(total > 0) so that NaN also lands here.
    if (!(total > 0))
        return Progress::scale;
    // Example: with a total of 200, one record moves the position by 800 / 200 = 4.
    return std::min(position + count * Progress::scale / total, double(Progress::scale));
}

int shownProgress(double position)
{
    if (!(position > 0))
        return 0;
    // Example: 1000.5 shows as 799 and 12.9 as 12.
    return static_cast<int>(std::min(std::floor(position), double(Progress::scale - 1)));
}

bool isProgressCheckPoint(int64_t stepCount)
{
    return stepCount <= 100 || stepCount % 20 == 0;
}

bool isRedrawDue(int64_t stepCount, int64_t nowMs, int64_t lastRedrawMs)
{
    if (!isProgressCheckPoint(stepCount))
        return false;
    return lastRedrawMs < 0 || nowMs - lastRedrawMs >= progressRedrawIntervalMs;
}

int64_t steadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

ProgressDialog::ProgressDialog(const wxString& title, const wxString& message, wxWindow* parent,
                               Clock clock)
    : clock(clock ? clock : steadyMilliseconds),
      dialog(title, message, scale, parent,
             wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME)
{
    // The record prompts and warnings of the run stand above it.
    allowBoxesAbove(&dialog);
}

ProgressDialog::~ProgressDialog() = default;

bool ProgressDialog::step(int count, const wxString& message)
{
    position = advanceProgress(position, count, total);
    ++stepCount;
    if (!cancelled && isProgressCheckPoint(stepCount) && isRedrawDue(stepCount, clock(), lastRedrawMs))
        redraw(message);
    return !cancelled;
}

bool ProgressDialog::update(const wxString& message)
{
    if (!cancelled)
        redraw(message);
    return !cancelled;
}

bool ProgressDialog::redraw(const wxString& message)
{
    // Each Update lets pending events through: the Cancel button is served here.
    if (!dialog.Update(shownProgress(position), message))
        cancelled = true;
    // The time is taken after Update returns, so the interval counts from the end of the drawing.
    lastRedrawMs = clock();
    return !cancelled;
}
