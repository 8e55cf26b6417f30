// The field-defaults page and the final page.
#include "wizard/MainWizard.h"
#include "core/DateFormatMatcher.h"

#include "wizard/WizardSettings.h"

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Builds the page top to bottom: a title, four check boxes with the case box indented under the
// mapping box, a three-column grid of format fields, then a note pushed to the bottom by a
// stretching spacer.
wxWizardPageSimple* MainWizard::createFieldDefaultsPage()
{
    wxWizardPageSimple* page = new wxWizardPageSimple(this);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(page, wxID_ANY, _("Default field settings")), 0, wxALL, 5);
    sizer->Add(10, 10);

    // Each control's window name is its setting key, the same key that supplies its starting
    // value; a default of exactly "1" ticks the box, and anything else leaves it clear.
    auto check = [&](const wxString& label, const char* key) {
        wxCheckBox* c = new wxCheckBox(page, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                                       wxDefaultValidator, key);
        c->SetValue(wizardDefault(key) == "1");
        return c;
    };
    emptyAsNullCheck = check(_("&Treat empty strings as NULL"), "empty_as_null");
    trimCheck = check(_("T&rim input data (remove spaces)"), "trim");
    linkCheck = check(_("&Automatically map tables and columns after loading"), "link");
    caseCheck = check(_("&Use case-insensitive comparison for object names"), "case");
    sizer->Add(emptyAsNullCheck, 0, wxALL, 5);
    sizer->Add(trimCheck, 0, wxALL, 5);
    sizer->Add(linkCheck, 0, wxALL, 5);
    wxBoxSizer* indented = new wxBoxSizer(wxHORIZONTAL);
    indented->Add(15, 5);
    indented->Add(caseCheck, 0, wxALL, 5);
    sizer->Add(indented);

    auto text = [&](const char* key) {
        return new wxTextCtrl(page, wxID_ANY, wizardDefault(key), wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, key);
    };
    // Three columns with no gaps; growth proportions 2, 1 and 1 give the timestamp column twice
    // the extra width of the date or of the time column.
    wxFlexGridSizer* grid = new wxFlexGridSizer(3, 0, 0);
    grid->AddGrowableCol(0, 2);
    grid->AddGrowableCol(1, 1);
    grid->AddGrowableCol(2, 1);
    grid->Add(new wxStaticText(page, wxID_ANY, _("Timestamp format")), 0, wxALL, 5);
    grid->Add(new wxStaticText(page, wxID_ANY, _("Date format")), 0, wxALL, 5);
    grid->Add(new wxStaticText(page, wxID_ANY, _("Time format")), 0, wxALL, 5);
    timestampText = text("tstmp");
    dateText = text("date");
    timeText = text("time");
    grid->Add(timestampText, 1, wxEXPAND | wxALL, 5);
    grid->Add(dateText, 1, wxEXPAND | wxALL, 5);
    grid->Add(timeText, 1, wxEXPAND | wxALL, 5);
    grid->Add(new wxStaticText(page, wxID_ANY, _("Alternative decimal separator")), 0, wxALL, 5);
    // Two empty cells finish the label's row, so the separator field lands under its label in the
    // first column.
    grid->AddSpacer(0);
    grid->AddSpacer(0);
    decimalSeparatorText = text("decsep");
    grid->Add(decimalSeparatorText, 0, wxALL, 5);
    sizer->Add(grid, 0, wxEXPAND);

    sizer->Add(15, 15, 1);
    sizer->Add(new wxStaticText(page, wxID_ANY, _("Note: You can later override these settings for each field")),
               0, wxALL, 5);
    page->SetSizer(sizer);

    // Update-UI events re-evaluate the case box's enabled state whenever the mapping box changes.
    caseCheck->Bind(wxEVT_UPDATE_UI, &MainWizard::OnUpdateCaseInsensitive, this);
    page->Bind(wxEVT_WIZARD_PAGE_CHANGING, &MainWizard::OnPageChanging, this);
    return page;
}

// Checks the timestamp, date and time fields in that order and stops at the first one that fails,
// showing the hint from isUsableDateTimeFormat and moving focus to that field; false keeps the
// wizard on this page.
bool MainWizard::leaveFieldDefaultsPage()
{
    // A format the toolkit's parser cannot take would fail every value of
    // the columns that get it: refuse it here, naming the field.
    for (wxTextCtrl* field : {timestampText, dateText, timeText}) {
        wxString hint;
        if (!isUsableDateTimeFormat(field->GetValue(), &hint)) {
            wxMessageBox(wxString::Format(_("The format \"%s\" cannot be used.\n\n%s"), field->GetValue(), hint),
                         _("Error"), wxOK | wxICON_ERROR, this);
            field->SetFocus();
            return false;
        }
    }
    return true;
}

void MainWizard::OnUpdateCaseInsensitive(wxUpdateUIEvent& event)
{
    // Keeps and saves its value while disabled.
    event.Enable(linkCheck->GetValue());
}

wxWizardPageSimple* MainWizard::createFinalPage()
{
    wxWizardPageSimple* page = new wxWizardPageSimple(this);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    wxStaticText* text = new wxStaticText(
        page, wxID_ANY,
        _("Wizard will now load the data from input file to check for different datatypes that might be "
          "found in it and allow you to map the data from input file to tables and columns in Firebird "
          "database.\n\nOnce you set up all the columns, select the \"Run Data Import\" option in the "
          "toolbar."));
    // Wrapped at 350 pixels and centred between two stretching spacers, the text sits in the
    // middle of the page both ways.
    text->Wrap(350);
    sizer->AddStretchSpacer();
    sizer->Add(text, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    sizer->AddStretchSpacer();
    page->SetSizer(sizer);
    return page;
}
