/*
 * Maps 64-bit progress values onto the int range of wxProgressDialog and limits how often that
 * dialog is redrawn. progressRange picks the dialog's maximum, and scaleProgress maps each value
 * into it. ProgressDialogMonitor passes a value to the dialog only when redrawInterval has elapsed
 * or a message is given. It remembers a cancel so that every later call returns false.
 * boxParentAbove and allowBoxesAbove together let message boxes appear above a shown progress
 * dialog.
 */
#include "core/ProgressMonitor.h"

#include <wx/progdlg.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <climits>

namespace {
// Fine enough for any bar, far from int's limit.
constexpr int scaledRange = 1 << 20;
}

int progressRange(int64_t maximum)
{
    // For example, a maximum of 0 gives a range of 1.
    if (maximum <= 0)
        return 1;   // a zero maximum makes the dialog assert or finish at once
    if (maximum <= INT_MAX)
        return static_cast<int>(maximum);
    // For example, a maximum of 2^33 gets a range of 1048576.
    return scaledRange;
}

int scaleProgress(int64_t value, int64_t maximum)
{
    const int range = progressRange(maximum);
    if (value <= 0)
        return 0;
    if (maximum <= 0)
        return 0;
    // Values at or past the maximum fill the bar.
    if (value >= maximum)
        return range;
    if (maximum <= INT_MAX)
        return static_cast<int>(value);
    // value < maximum, so value * range / maximum < range; long double keeps
    // the product exact enough for a bar.
    const long double share = static_cast<long double>(value) / static_cast<long double>(maximum);
    // Worked example: value 2^32 with maximum 2^33 gives a share of 0.5, which becomes 524288.
    // std::min guards against rounding up to past the range.
    return std::min(range, static_cast<int>(share * range));
}

wxWindow* boxParentAbove(wxWindow* fallback)
{
    // Walks the list from its end backwards, so the last listed progress dialog that is shown and
    // not being deleted wins.
    for (auto node = wxTopLevelWindows.GetLast(); node; node = node->GetPrevious()) {
        wxWindow* w = node->GetData();
        if (dynamic_cast<wxGenericProgressDialog*>(w) && w->IsShown() && !w->IsBeingDeleted())
            return w;
    }
    return fallback;
}

void allowBoxesAbove(wxWindow* progressWindow)
{
    // A box is modal and gone before the progress window can close.
    progressWindow->SetExtraStyle(progressWindow->GetExtraStyle() & ~wxWS_EX_TRANSIENT);
}

ProgressDialogMonitor::ProgressDialogMonitor(const wxString& title, const wxString& message,
                                             int64_t maximum, wxWindow* parent, Clock clock)
    : dialog(new wxProgressDialog(title, message, progressRange(maximum), parent,
                                  wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME)),
      maximum(maximum),
      clock(clock ? clock : std::chrono::steady_clock::now),
      lastRedraw(this->clock())
{
    allowBoxesAbove(dialog.get());
}

ProgressDialogMonitor::~ProgressDialogMonitor() = default;

bool ProgressDialogMonitor::update(int64_t value, const wxString& message)
{
    // After a cancel the dialog is not touched again.
    if (cancelled)
        return false;
    const auto now = clock();
    // For example, a call 30 ms after the last redraw with no message returns true without
    // redrawing.
    if (message.empty() && now - lastRedraw < redrawInterval)
        return true;
    lastRedraw = now;
    // Update returns false once the user has pressed Cancel.
    if (!dialog->Update(scaleProgress(value, maximum), message))
        cancelled = true;
    return !cancelled;
}

bool ProgressDialogMonitor::isDue() const
{
    // A cancelled monitor counts as due, so the caller reaches update and learns of the cancel.
    return cancelled || clock() - lastRedraw >= redrawInterval;
}

ProgressFactory progressDialogFactory()
{
    return [](const wxString& title, const wxString& message, int64_t maximum) {
        // No parent, and the default steady clock.
        return std::unique_ptr<ProgressMonitor>(new ProgressDialogMonitor(title, message, maximum));
    };
}
