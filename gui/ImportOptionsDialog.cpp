/*
 * Builds the "Data import" dialog in code and keeps it consistent through update-UI handlers
 * rather than change handlers. Each group of tick boxes is enabled from its radio button, and
 * Start is enabled from ImportOptionsRules. All controls sit on one panel under nested box sizers,
 * with each option group indented by a fixed spacer. The caller reads the choices through
 * getRunOptions after the dialog closes.
 */
#include "gui/ImportOptionsDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

ImportOptionsDialog::ImportOptionsDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Data import"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE)
{
    panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    heading = new wxStaticText(panel, wxID_ANY, _("Select an option"));
    compareLabel = new wxStaticText(panel, wxID_ANY, _("Show input file records..."));
    quickImportRadio = new wxRadioButton(panel, wxID_ANY, _("&Quick data import"), wxDefaultPosition,
                                         wxDefaultSize, wxRB_GROUP);
    insertCheck = new wxCheckBox(panel, wxID_ANY, _("Ins&ert new records"));
    updateCheck = new wxCheckBox(panel, wxID_ANY, _("&Update existing records"));
    reportErrorsCheck = new wxCheckBox(panel, wxID_ANY, _("Repor&t errors"));
    compareRadio = new wxRadioButton(panel, wxID_ANY, _("C&ompare data and select records manually"));
    identicalCheck = new wxCheckBox(panel, wxID_ANY, _("...&identical to database table records"));
    differentCheck = new wxCheckBox(panel, wxID_ANY,
                                    _("...&different from database table records (same primary key)"));
    notFoundCheck = new wxCheckBox(panel, wxID_ANY, _("...&not found in database table"));
    missingInInputCheck = new wxCheckBox(panel, wxID_ANY,
                                         _("Sho&w database records not found in input file (can be slow)"));
    // The standard ids let the dialog's default handling end the modal run with wxID_OK or
    // wxID_CANCEL, so no click handlers are needed here.
    startButton = new wxButton(panel, wxID_OK, _("&Start"));
    cancelButton = new wxButton(panel, wxID_CANCEL, _("&Cancel"));

    // These defaults apply at every opening: a quick import that inserts new records and reports
    // errors. For a comparison, the "different" and "not found" statuses start ticked.
    quickImportRadio->SetValue(true);
    insertCheck->SetValue(true);
    reportErrorsCheck->SetValue(true);
    differentCheck->SetValue(true);
    notFoundCheck->SetValue(true);

    // A 5-pixel margin on every side but the right, shared by most of the option rows.
    const int topBottomLeft = wxTOP | wxBOTTOM | wxLEFT;
    wxBoxSizer* content = new wxBoxSizer(wxVERTICAL);
    content->Add(heading, 0, wxALL, 5);
    content->Add(15, 15);
    content->Add(quickImportRadio, 0, topBottomLeft, 5);

    wxBoxSizer* importRow = new wxBoxSizer(wxHORIZONTAL);
    // The 25-pixel spacer indents the quick-import boxes under their radio button. The same spacer
    // is used for the comparison boxes further down.
    importRow->Add(25, 5);
    wxBoxSizer* importOptions = new wxBoxSizer(wxVERTICAL);
    importOptions->Add(insertCheck, 0, topBottomLeft, 5);
    importOptions->Add(updateCheck, 0, topBottomLeft, 5);
    importOptions->Add(reportErrorsCheck, 0, topBottomLeft, 5);
    importRow->Add(importOptions, 1, wxEXPAND);
    content->Add(importRow, 0, wxEXPAND);

    content->Add(15, 15);
    content->Add(compareRadio, 0, wxALL, 5);

    wxBoxSizer* compareRow = new wxBoxSizer(wxHORIZONTAL);
    compareRow->Add(25, 5);
    wxBoxSizer* compareOptions = new wxBoxSizer(wxVERTICAL);
    compareOptions->Add(compareLabel, 0, topBottomLeft, 5);
    compareOptions->Add(identicalCheck, 0, topBottomLeft, 5);
    compareOptions->Add(differentCheck, 0, topBottomLeft, 5);
    compareOptions->Add(notFoundCheck, 0, wxALL, 5);
    // The spacer keeps a gap of at least 12 pixels between the status boxes and the slower
    // database-side option.
    compareOptions->Add(12, 12, 1, wxEXPAND);
    compareOptions->Add(missingInInputCheck, 0, wxALL, 5);
    compareRow->Add(compareOptions, 1, wxEXPAND);
    content->Add(compareRow, 0, wxEXPAND);

    content->Add(20, 20);
    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    // The stretch spacer pushes Start and Cancel to the right edge. The row's proportion of 1 lets
    // it take any extra height the dialog gets.
    buttons->AddStretchSpacer();
    buttons->Add(startButton, 0, wxALL, 5);
    buttons->Add(cancelButton, 0, wxALL, 5);
    content->Add(buttons, 1, wxEXPAND);

    wxBoxSizer* panelSizer = new wxBoxSizer(wxVERTICAL);
    panelSizer->Add(content, 1, wxEXPAND | wxALL, 10);
    panel->SetSizer(panelSizer);
    wxBoxSizer* dialogSizer = new wxBoxSizer(wxVERTICAL);
    dialogSizer->Add(panel, 1, wxEXPAND);
    SetSizer(dialogSizer);
    // No fixed size is given: fitting the panel and then the dialog sizes both from the controls'
    // best sizes.
    panelSizer->Fit(panel);
    dialogSizer->Fit(this);
    Layout();

    // The handler is bound on each control rather than on the dialog, so each update event carries
    // that control's id and Enable acts on it. All three boxes share one rule.
    for (wxWindow* w : {static_cast<wxWindow*>(insertCheck), static_cast<wxWindow*>(updateCheck),
                        static_cast<wxWindow*>(reportErrorsCheck)})
        w->Bind(wxEVT_UPDATE_UI, &ImportOptionsDialog::OnUpdateImportOptions, this);
    // The caption and all four comparison boxes follow compareRadio together.
    for (wxWindow* w : {static_cast<wxWindow*>(compareLabel), static_cast<wxWindow*>(identicalCheck),
                        static_cast<wxWindow*>(differentCheck), static_cast<wxWindow*>(notFoundCheck),
                        static_cast<wxWindow*>(missingInInputCheck)})
        w->Bind(wxEVT_UPDATE_UI, &ImportOptionsDialog::OnUpdateCompareOptions, this);
    // Start gets its own rule, which reads both groups.
    startButton->Bind(wxEVT_UPDATE_UI, &ImportOptionsDialog::OnUpdateStart, this);
}

// The controls are child windows, which the toolkit destroys with the dialog, so the member
// pointers are never deleted here.
ImportOptionsDialog::~ImportOptionsDialog() = default;

void ImportOptionsDialog::OnUpdateImportOptions(wxUpdateUIEvent& event)
{
    // The handler only reads the radio button; the rule lives in ImportOptionsRules so it can be
    // tested without controls.
    event.Enable(ImportOptionsRules::importOptionsEnabled(quickImportRadio->GetValue()));
}

void ImportOptionsDialog::OnUpdateCompareOptions(wxUpdateUIEvent& event)
{
    event.Enable(ImportOptionsRules::compareOptionsEnabled(compareRadio->GetValue()));
}

void ImportOptionsDialog::OnUpdateStart(wxUpdateUIEvent& event)
{
    // compareRadio decides the mode here. A quick import with neither insert nor update ticked
    // keeps Start disabled.
    event.Enable(ImportOptionsRules::startEnabled(compareRadio->GetValue(), insertCheck->GetValue(),
                                                  updateCheck->GetValue()));
}

RunOptions ImportOptionsDialog::getRunOptions() const
{
    RunOptions options;
    // compare is the negation of the quick-import radio. Every box is copied whichever mode is
    // chosen, and compare tells which group applies.
    options.compare = !quickImportRadio->GetValue();
    options.insertNew = insertCheck->GetValue();
    options.updateExisting = updateCheck->GetValue();
    options.reportErrors = reportErrorsCheck->GetValue();
    options.identical = identicalCheck->GetValue();
    options.different = differentCheck->GetValue();
    options.newRecords = notFoundCheck->GetValue();
    options.notInInput = missingInInputCheck->GetValue();
    return options;
}
