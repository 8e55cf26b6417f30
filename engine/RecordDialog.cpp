/*
 * Shows a modal warning about one record, with its columns in a read-only grid, and turns the
 * user's choice into skip, set null or stop. ask first returns any answer remembered for the
 * message code. Otherwise it takes an answer from an installed answer source or from the dialog.
 * Stop, or closing the dialog, throws StopImportException. An answer given with the always-show
 * box cleared is remembered for later records with the same code. The remembered answers and the
 * answer source are both process-wide statics; resetAnswers clears the first and setAnswerSource
 * swaps the second.
 */
#include "engine/RecordDialog.h"

#include "core/NodeData.h"
#include "core/ShownText.h"
#include "engine/RecordValues.h"
#include "engine/StopImportException.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcscreen.h>
#include <wx/grid.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <map>

namespace {

std::map<wxString, int>& rememberedAnswers()
{
    // Keyed by message code; each value is the button answered, wxID_OK or wxID_APPLY.
    static std::map<wxString, int> answers;
    return answers;
}

RecordDialog::AnswerSource& answerSource()
{
    static RecordDialog::AnswerSource source;
    return source;
}

// A window waiting for deletion would delete the prompt with it when the
// prompt's loop idles, and the prompt lives on the stack.
bool dying(wxWindow* w)
{
    return w->IsBeingDeleted() || (wxTheApp && wxTheApp->IsScheduledForDestruction(w));
}

bool takesInput(wxWindow* w)
{
    return w && w->IsShown() && w->IsEnabled() && !dying(w);
}

} // namespace

wxWindow* recordPromptParent()
{
    // Tries the active window's top-level parent first, then the most recently listed top-level
    // window that takes input. Last comes the application's top window even if it is hidden or
    // disabled; nullptr leaves the dialog without a parent.
    if (wxWindow* active = wxGetActiveWindow()) {
        wxWindow* top = wxGetTopLevelParent(active);
        if (takesInput(top))
            return top;
    }
    for (auto node = wxTopLevelWindows.GetLast(); node; node = node->GetPrevious()) {
        if (takesInput(node->GetData()))
            return node->GetData();
    }
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    return top && !dying(top) ? top : nullptr;
}

RecordDialog::RecordDialog(const RecordValues* values, const wxString& message, bool keysOnly,
                           bool allowSetNull)
    : wxDialog(recordPromptParent(), wxID_ANY, _("Warning"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE)
{
    panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                        wxTAB_TRAVERSAL | wxBORDER_NONE);
    messageText = new wxStaticText(panel, wxID_ANY, shownText(message));
    // Wrapped at 500 pixels, so a long message makes the dialog taller rather than wider.
    messageText->Wrap(500);

    grid = new wxGrid(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN);
    grid->CreateGrid(0, 1);
    grid->EnableEditing(false);
    grid->EnableGridLines(true);
    grid->SetMargins(0, 0);
    grid->EnableDragColSize(true);
    // A label height of 1 all but hides the single empty column header.
    grid->SetColLabelSize(1);
    grid->SetColLabelValue(0, wxString());
    grid->SetColLabelAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    grid->SetRowLabelAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
    wxFont labelFont = grid->GetLabelFont();
    labelFont.SetWeight(wxFONTWEIGHT_NORMAL);
    grid->SetLabelFont(labelFont);

    wxScreenDC dc;
    dc.SetFont(labelFont);
    int labelWidth = 0;
    int rows = 0;
    for (const auto& [name, value] : shownRows(values, keysOnly)) {
        grid->AppendRows(1);
        grid->SetRowLabelValue(rows, name);
        grid->SetCellValue(rows, 0, value);
        // Each name is measured in the label font with two extra W's as margin.
        labelWidth = std::max(labelWidth, dc.GetTextExtent(name + "WW").GetWidth());
        // Layout runs once: after rowsBeforeLayout rows, or after the loop when fewer rows came.
        // Any later rows are appended to a dialog that is already sized.
        if (++rows == rowsBeforeLayout)
            doLayout(grid, labelWidth, allowSetNull);
    }
    if (rows < rowsBeforeLayout)
        doLayout(grid, labelWidth, allowSetNull);
}

RecordDialog::~RecordDialog() = default;

std::vector<std::pair<wxString, wxString>> RecordDialog::shownRows(const RecordValues* values, bool keysOnly)
{
    std::vector<std::pair<wxString, wxString>> rows;
    if (!values)
        return rows;
    for (const auto& entry : *values) {
        const NodeData* node = entry.first;
        // Entries with no node or an empty database name are not shown.
        if (!node || node->getDbName().empty())
            continue;
        if (keysOnly && !node->isPrimaryKey())
            continue;
        wxString value;
        // A value that getValue does not give is shown as [null].
        if (!values->getValue(node, value))
            value = "[null]";
        rows.emplace_back(shownText(node->getDbName()), shownText(value));
    }
    return rows;
}

void RecordDialog::doLayout(wxGrid* grid, int labelWidth, bool allowSetNull)
{
    grid->SetRowLabelSize(labelWidth);
    grid->AutoSize();
    grid->SetDefaultCellAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
    grid->SetDefaultCellBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVEBORDER));

    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    panelSizer->Add(messageText, 0, wxALL, 5);
    panelSizer->Add(grid, 1, wxEXPAND | wxALL, 5);
    alwaysShowCheck = new wxCheckBox(panel, wxID_ANY, _("&Always show this type of message"));
    // Checked by default; when the user clears it, ask remembers this answer.
    alwaysShowCheck->SetValue(true);
    panelSizer->Add(alwaysShowCheck, 0, wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    // wxID_OK and wxID_CANCEL end the modal loop through the dialog's standard handling; only Set
    // null needs its own binding.
    buttons->Add(new wxButton(panel, wxID_OK, _("S&kip record")), 0, wxALL, 5);
    if (allowSetNull) {
        buttons->Add(new wxButton(panel, wxID_APPLY, _("Set &null")), 0, wxALL, 5);
        Bind(wxEVT_BUTTON, &RecordDialog::OnSetNull, this, wxID_APPLY);
    }
    buttons->Add(new wxButton(panel, wxID_CANCEL, _("&Stop")), 0, wxALL, 5);
    panelSizer->Add(buttons, 0, wxEXPAND);

    panel->SetSizer(panelSizer);
    panel->Layout();
    panelSizer->Fit(panel);

    auto* dialogSizer = new wxBoxSizer(wxVERTICAL);
    dialogSizer->Add(panel, 1, wxEXPAND | wxALL, 5);
    SetSizerAndFit(dialogSizer);
}

void RecordDialog::OnSetNull(wxCommandEvent&)
{
    EndModal(wxID_APPLY);
}

bool RecordDialog::isAlwaysShowChecked() const
{
    // The box is null until doLayout has run.
    return alwaysShowCheck && alwaysShowCheck->GetValue();
}

RecordDialog::AnswerSource RecordDialog::setAnswerSource(AnswerSource source)
{
    // The old source is returned so a caller can put it back; an empty source brings back the real
    // dialog.
    AnswerSource previous = std::move(answerSource());
    answerSource() = std::move(source);
    return previous;
}

int RecordDialog::ask(const RecordValues* values, const wxString& message, const wxString& code,
                      bool keysOnly, bool allowSetNull, bool reset)
{
    auto& answers = rememberedAnswers();
    // reset clears every remembered answer and returns 0 without prompting.
    if (reset) {
        answers.clear();
        return 0;
    }
    auto known = answers.find(code);
    if (known != answers.end())
        return known->second;

    Answer answer{wxID_CANCEL, true};
    if (answerSource()) {
        answer = answerSource()(
            Prompt{values, shownText(message), code, keysOnly, allowSetNull, shownRows(values, keysOnly)});
    } else {
        RecordDialog dialog(values, message, keysOnly, allowSetNull);
        answer.button = dialog.ShowModal();
        answer.alwaysShow = dialog.isAlwaysShowChecked();
    }
    // Any answer but Skip or Set null, closing the window included, stops the run by exception.
    if (answer.button != wxID_OK && answer.button != wxID_APPLY)
        throw StopImportException();
    // A Set null reply where none was offered, as a source could give, counts as Skip.
    if (answer.button == wxID_APPLY && !allowSetNull)
        answer.button = wxID_OK;
    // Only a cleared box stores the answer; later prompts with this code then return it without
    // asking.
    if (!answer.alwaysShow)
        answers[code] = answer.button;
    return answer.button;
}

void RecordDialog::resetAnswers()
{
    // With reset true, ask clears the map and returns before any other argument is used.
    ask(nullptr, wxString(), wxString(), false, false, true);
}
