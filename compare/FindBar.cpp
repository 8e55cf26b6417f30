// The find bar of a comparer page: a column (or any), an operator and a
// text; Next and Previous move the grid cursor to the next shown text that
// matches and highlight it.
#include "compare/ComparePanel.h"

#include "compare/DataGrid.h"
#include "compare/FindCell.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

void ComparePanel::createFindBar()
{
    // The bar is one row of seven cells; column 1, which holds the column choice, grows with the
    // panel.
    findBar = new wxFlexGridSizer(1, 7, 0, 5);
    findBar->AddGrowableCol(1);

    findLabel = new wxStaticText(this, wxID_ANY, _("Find:"), wxDefaultPosition, wxDefaultSize, 0,
                                 "staticText");
    findLabel->Wrap(-1);
    findBar->Add(findLabel, 0, wxALIGN_CENTER_VERTICAL, 5);

    wxBoxSizer* columnSizer = new wxBoxSizer(wxHORIZONTAL);
    wxArrayString columns;
    // Entry 0 means any column, so choice index i names grid column i - 1; findMatchingCell undoes
    // this offset.
    columns.Add(_("[any column]"));
    for (int c = 0; c < grid->GetNumberCols(); ++c)
        columns.Add(grid->GetColLabelValue(c));
    columnChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, columns, 0,
                                wxDefaultValidator, "choice");
    columnChoice->SetSelection(0);
    columnSizer->Add(columnChoice, 1, wxALIGN_CENTER_VERTICAL, 5);
    findBar->Add(columnSizer, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, 5);

    wxArrayString operators;
    // These entries must stay in FindOperator's order, from Contains = 0 to MoreThan = 4, because
    // the chosen index is cast straight to that enum.
    operators.Add(_("contains"));
    operators.Add(_("starts with"));
    operators.Add(_("equals"));
    operators.Add(_("is less than"));
    operators.Add(_("is more than"));
    operatorChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, operators, 0,
                                  wxDefaultValidator, "choice");
    operatorChoice->SetSelection(0);
    findBar->Add(operatorChoice, 0, wxALIGN_CENTER_VERTICAL, 0);

    findText = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "text");
    findBar->Add(findText, 0, wxALIGN_CENTER_VERTICAL, 5);

    caseSensitiveCheck = new wxCheckBox(this, wxID_ANY, _("Case sensitive"), wxDefaultPosition,
                                        wxDefaultSize, 0, wxDefaultValidator, "check");
    findBar->Add(caseSensitiveCheck, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxRIGHT, 5);

    nextButton = new wxButton(this, wxID_ANY, _("&Next"), wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "button");
    findBar->Add(nextButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    previousButton = new wxButton(this, wxID_ANY, _("&Previous"), wxDefaultPosition, wxDefaultSize,
                                  0, wxDefaultValidator, "button");
    findBar->Add(previousButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);

    // Both buttons share one handler, which tells them apart by the event object. They are enabled
    // only while the find text is not empty.
    for (wxButton* button : {nextButton, previousButton}) {
        button->Bind(wxEVT_BUTTON, &ComparePanel::OnNextPrevious, this);
        button->Bind(wxEVT_UPDATE_UI, &ComparePanel::OnUpdateNextPrevious, this);
    }
}

void ComparePanel::OnSearch(wxCommandEvent&)
{
    // The search command toggles the bar. Hiding it also clears the found highlight, so no stale
    // cell stays marked.
    const bool show = !mainSizer->IsShown(findBar);
    mainSizer->Show(findBar, show);
    mainSizer->Layout();
    if (!show) {
        if (DataGridTable* table = grid->getDataGridTable())
            table->setFoundCell(-1, -1);
        grid->Refresh();
    }
}

void ComparePanel::OnUpdateNextPrevious(wxUpdateUIEvent& event)
{
    event.Enable(!findText->GetValue().empty());
}

bool ComparePanel::findMatchingCell(int& row, int& col, int direction)
{
    DataGridTable* table = grid->getDataGridTable();
    if (!table)
        return false;
    FindGrid view;
    view.rowCount = grid->GetNumberRows();
    view.colCount = grid->GetNumberCols();
    view.value = [table](int r, int c) { return table->GetValue(r, c); };
    view.covered = [table](int r, int c) { return table->isCoveredCell(r, c); };
    FindQuery query;
    const int chosen = columnChoice->GetSelection();
    // Selection 0 (any) or -1 (nothing chosen) becomes -1, meaning any column; selection 3 becomes
    // column 2.
    query.column = chosen > 0 ? chosen - 1 : -1;
    const int op = operatorChoice->GetSelection();
    // A selection outside the enum's range, such as -1, falls back to Contains.
    query.op = op >= 0 && op <= int(FindOperator::MoreThan) ? FindOperator(op) : FindOperator::Contains;
    query.text = findText->GetValue();
    query.caseSensitive = caseSensitiveCheck->GetValue();
    // The search starts from the grid cursor. A found cell becomes the cursor, so pressing Next
    // again moves on from it.
    return ::findMatchingCell(view, query, grid->GetGridCursorRow(), grid->GetGridCursorCol(),
                              direction, row, col);
}

void ComparePanel::OnNextPrevious(wxCommandEvent& event)
{
    const int direction = event.GetEventObject() == nextButton ? 1 : -1;
    int row = -1, col = -1;
    bool found;
    {
        wxBusyCursor busy;
        found = findMatchingCell(row, col, direction);
    }
    if (!found) {
        wxMessageBox(_("Data not found."), _("Search"), wxOK | wxICON_INFORMATION, this);
        return;
    }
    // The highlight is set before the cursor moves; MakeCellVisible scrolls to the cell and
    // Refresh paints the new look.
    if (DataGridTable* table = grid->getDataGridTable())
        table->setFoundCell(row, col);
    grid->SetGridCursor(row, col);
    grid->MakeCellVisible(row, col);
    grid->Refresh();
}
