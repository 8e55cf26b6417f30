// The input-file page and the two format pages behind it.
#include "wizard/MainWizard.h"

#include "wizard/FileTextControl.h"
#include "wizard/WizardSettings.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

InputFilePage* MainWizard::createInputFilePage(wxWizardPage* previous)
{
    InputFilePage* page = new InputFilePage(this, previous);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(page, wxID_ANY, _("Select input file type")), 0, wxALL, 5);

    auto radio = [&](const wxString& label, const char* key, long style) {
        wxRadioButton* r = new wxRadioButton(page, wxID_ANY, label, wxDefaultPosition, wxDefaultSize,
                                             style, wxDefaultValidator, key);
        r->SetValue(wizardDefault(key) == "1");
        sizer->Add(r, 0, wxALL, 5);
        return r;
    };
    formatXmlRadio = radio(_("&XML (eXtensible Markup Language)"), "formatXML", wxRB_GROUP);
    formatCsvRadio = radio(_("C&SV (Comma, tab, semicolon Separated Values)"), "formatCSV", 0);
    formatFlatFileRadio = radio(_("&Textual file with fixed width columns"), "formatFlatFile", 0);
    sizer->Add(20, 20);

    sizer->Add(new wxStaticText(page, wxID_ANY, _("Select input file")), 0, wxALL, 5);
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    inputFileText = new FileTextControl(page, wizardDefault("input_file"), 0, "input_file");
    row->Add(inputFileText, 1);
    inputBrowseButton = new wxButton(page, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize,
                                     wxBU_EXACTFIT);
    row->Add(inputBrowseButton, 0, wxLEFT, 5);
    sizer->Add(row, 0, wxEXPAND | wxALL, 5);

    sizer->Add(new wxStaticText(page, wxID_ANY, _("Input file character set")), 0, wxALL, 5);
    static const char* const charsets[] = {
        "CP1250",     "CP1251",     "CP1252",     "CP1253",     "CP1254",     "CP1255",     "CP1256",
        "CP1257",     "ISO-8859-1", "ISO-8859-2", "ISO-8859-3", "ISO-8859-4", "ISO-8859-5", "ISO-8859-6",
        "ISO-8859-7", "ISO-8859-8", "ISO-8859-9", "ISO-8859-13", "UTF-8"};
    wxArrayString choices;
    for (const char* c : charsets)
        choices.Add(c);
    fileCharsetCombo = new wxComboBox(page, wxID_ANY, wizardDefault("file_charset"), wxDefaultPosition,
                                      wxDefaultSize, choices, wxCB_DROPDOWN | wxCB_SORT,
                                      wxDefaultValidator, "file_charset");
    sizer->Add(fileCharsetCombo, 0, wxALL, 5);
    sizer->Add(new wxStaticText(page, wxID_ANY, _("Note: Character encoding info should be stored in XML files.")),
               0, wxALL, 5);
    page->SetSizer(sizer);

    page->Bind(wxEVT_WIZARD_PAGE_CHANGING, &MainWizard::OnPageChanging, this);
    inputBrowseButton->Bind(wxEVT_BUTTON, &MainWizard::OnBrowseInputFile, this);
    fileCharsetCombo->Bind(wxEVT_UPDATE_UI, &MainWizard::OnUpdateFileCharset, this);
    return page;
}

void MainWizard::OnUpdateFileCharset(wxUpdateUIEvent& event)
{
    // XML names its own encoding; the choice keeps its value meanwhile.
    event.Enable(!formatXmlRadio->GetValue());
}

void MainWizard::OnBrowseInputFile(wxCommandEvent&)
{
    runGuarded([this] {
        return browseInto(inputFileText, _("Select input file"), "*.xml",
                          _("Data files (*.xml, *.csv, *.txt)|*.xml;*.csv;*.txt|All files (*.*)|*.*"),
                          wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    });
}

wxWizardPageSimple* MainWizard::createFixedWidthPage()
{
    return new wxWizardPageSimple(this);
}

wxWizardPageSimple* MainWizard::createCsvPage()
{
    return new wxWizardPageSimple(this);
}
