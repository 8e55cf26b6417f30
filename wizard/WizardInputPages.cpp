// The input-file page and the two format pages behind it.
#include "wizard/MainWizard.h"

#include "wizard/FileTextControl.h"
#include "wizard/WizardSettings.h"

#include "wizard/FixWidthImportCtrl.h"
#include "wizard/InputSample.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

// Lays out the type radios, the file row with its browse button, and the character-set box; the
// radios, the file field and the combo take their starting values and their window names from the
// same setting keys.
InputFilePage* MainWizard::createInputFilePage(wxWizardPage* previous)
{
    InputFilePage* page = new InputFilePage(this, previous);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(page, wxID_ANY, _("Select input file type")), 0, wxALL, 5);

    // The first radio passes wxRB_GROUP, so the three form one group; a default of exactly "1"
    // selects a radio, and with the table defaults that is the XML one.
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
    // wxCB_DROPDOWN lets the user type a name that is not in the list; wxCB_SORT shows the list
    // sorted rather than in this order.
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
    // Every change of the file field's text records the current folder; wxEVT_TEXT also comes from
    // SetValue, though not from ChangeValue.
    inputFileText->Bind(wxEVT_TEXT, &MainWizard::OnInputFileTyped, this);
    fileCharsetCombo->Bind(wxEVT_UPDATE_UI, &MainWizard::OnUpdateFileCharset, this);
    return page;
}

void MainWizard::OnUpdateFileCharset(wxUpdateUIEvent& event)
{
    // XML names its own encoding; the choice keeps its value meanwhile.
    event.Enable(!formatXmlRadio->GetValue());
}

void MainWizard::OnInputFileTyped(wxCommandEvent& event)
{
    // Skip lets the event travel on to any other handler of the field after the folder is noted.
    event.Skip();
    // A relative name means the folder of this moment; a project saved with
    // it is loaded later from wherever the program is started.
    inputTypedFolder = wxGetCwd();
}

// Until the field has been typed into, the folder is empty and the text is taken as it stands;
// afterwards a relative name is joined to that folder, so "data/in.csv" typed in "/work" gives
// "/work/data/in.csv" even if the current folder has changed since.
wxString MainWizard::inputFilePath() const
{
    return inputTypedFolder.empty() ? inputFileText->GetValue()
                                    : absoluteTypedPath(inputFileText->GetValue(), inputTypedFolder);
}

void MainWizard::OnBrowseInputFile(wxCommandEvent&)
{
    // browseInto fills the file field from an open dialog that starts on "*.xml" and accepts only
    // an existing file; its result is what the lambda hands to runGuarded.
    runGuarded([this] {
        return browseInto(inputFileText, _("Select input file"), "*.xml",
                          _("Data files (*.xml, *.csv, *.txt)|*.xml;*.csv;*.txt|All files (*.*)|*.*"),
                          wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    });
}

// Shows a help line, then the marker ruler filling the spare height, then a two-by-two grid of
// record settings; every control is named by its setting key.
wxWizardPageSimple* MainWizard::createFixedWidthPage()
{
    wxWizardPageSimple* page = new wxWizardPageSimple(this);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    wxStaticText* help = new wxStaticText(
        page, wxID_ANY,
        _("Click on the ruler to set up markers for column boundaries. You can drag markers around. To "
          "remove a marker, drag it off-screen."));
    help->Wrap(450);
    sizer->Add(help, 0, wxALL, 5);
    ruler = new wxFixWidthImportCtrl(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE,
                                     "wxFixWidthImportCtrl");
    ruler->setMarkerColour(182, 17, 0);
    // Each tab one column, so positions stay those of the file.
    ruler->setTabSize(1);
    sizer->Add(ruler, 1, wxEXPAND | wxALL, 5);

    // Two rows by two columns with 15 pixels between columns, filled row by row: the newline radio
    // and the offset, then the record length and the column-names box.
    wxFlexGridSizer* grid = new wxFlexGridSizer(2, 2, 0, 15);
    grid->AddGrowableCol(0);
    grid->AddGrowableCol(1);
    // The only radios of the page: one group, the first selected.
    flatRecordsNewlinesRadio = new wxRadioButton(page, wxID_ANY, _("Records separated by newlines"),
                                                 wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                                 "flat_records_newlines");
    // Without wxRB_GROUP this radio joins the newline radio's group.
    fixedRecordLengthRadio = new wxRadioButton(page, wxID_ANY, _("Fixed record length:"), wxDefaultPosition,
                                               wxDefaultSize, 0, wxDefaultValidator, "fixed_record_lenght");
    flatRecordsNewlinesRadio->SetValue(wizardDefault("flat_records_newlines") == "1");
    // One variable serves both spins; each default is parsed from the setting text, "100" for the
    // record length, and the spin range holds it to 0 through 100000.
    long value = 0;
    wizardDefault("flat_rec_len").ToLong(&value);
    flatRecLenSpin = new wxSpinCtrl(page, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                    wxSP_ARROW_KEYS, 0, 100000, static_cast<int>(value), "flat_rec_len");
    // The same variable now takes the offset default, which this spin holds to 0 through 2000000.
    wizardDefault("first_record_offset").ToLong(&value);
    firstRecordOffsetSpin = new wxSpinCtrl(page, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                           wxSP_ARROW_KEYS, 0, 2000000, static_cast<int>(value),
                                           "first_record_offset");
    flatColnamesFirstLineCheck = new wxCheckBox(page, wxID_ANY, _("C&olumn names on first line"),
                                                wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                                "flat_colnames_first_line");
    flatColnamesFirstLineCheck->SetValue(wizardDefault("flat_colnames_first_line") == "1");

    grid->Add(flatRecordsNewlinesRadio, 0, wxALIGN_CENTER_VERTICAL);
    wxBoxSizer* offsetRow = new wxBoxSizer(wxHORIZONTAL);
    offsetRow->Add(new wxStaticText(page, wxID_ANY, _("First record offset:")), 0,
                   wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    offsetRow->Add(firstRecordOffsetSpin);
    grid->Add(offsetRow);
    wxBoxSizer* lengthRow = new wxBoxSizer(wxHORIZONTAL);
    lengthRow->Add(fixedRecordLengthRadio, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    lengthRow->Add(flatRecLenSpin);
    grid->Add(lengthRow);
    grid->Add(flatColnamesFirstLineCheck, 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    page->SetSizer(sizer);

    // Changing the record mode, the length or the offset reloads the ruler's sample at once
    // through OnRecordModeSelected.
    flatRecordsNewlinesRadio->Bind(wxEVT_RADIOBUTTON, &MainWizard::OnRecordModeSelected, this);
    fixedRecordLengthRadio->Bind(wxEVT_RADIOBUTTON, &MainWizard::OnRecordModeSelected, this);
    flatRecLenSpin->Bind(wxEVT_SPINCTRL, &MainWizard::OnRecordSpinChanged, this);
    firstRecordOffsetSpin->Bind(wxEVT_SPINCTRL, &MainWizard::OnRecordSpinChanged, this);
    // The length spin is enabled only in fixed-length mode.
    flatRecLenSpin->Bind(wxEVT_UPDATE_UI, &MainWizard::OnUpdateRecordLength, this);
    return page;
}

// Delimiter choices fill the left column and qualifier choices the right, with the record
// separator and the column-names box below them and a read-only file sample filling the rest.
wxWizardPageSimple* MainWizard::createCsvPage()
{
    wxWizardPageSimple* page = new wxWizardPageSimple(this);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    // Two columns, 1 pixel between rows and 20 between columns; cells go in row by row, so each
    // Add below alternates between the delimiter column and the qualifier column.
    wxFlexGridSizer* grid = new wxFlexGridSizer(2, 1, 20);
    grid->AddGrowableCol(0);
    grid->AddGrowableCol(1);

    auto radio = [&](const wxString& label, const char* key, long style) {
        wxRadioButton* r = new wxRadioButton(page, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, style,
                                             wxDefaultValidator, key);
        r->SetValue(wizardDefault(key) == "1");
        return r;
    };
    // The "other" fields are about four wide letters across and keep the default height.
    const wxSize smallText(page->GetTextExtent("WWWW").GetWidth(), -1);
    auto text = [&](const char* key) {
        return new wxTextCtrl(page, wxID_ANY, wizardDefault(key), wxDefaultPosition, smallText, 0,
                              wxDefaultValidator, key);
    };
    // Created column by column so that each group's radios follow each other.
    delimTabRadio = radio(_("&Tab"), "delimtab", wxRB_GROUP);
    delimCommaRadio = radio(_("&Comma (,)"), "delimcomma", 0);
    delimSemicolonRadio = radio(_("&Semi-colon (;)"), "delimsemicolon", 0);
    delimOtherRadio = radio(_("&Other"), "delimother", 0);
    delimOtherText = text("delimothertext");
    // wxRB_GROUP here starts the qualifier group and ends the delimiter one.
    qualNoneRadio = radio(_("Non&e"), "qualnone", wxRB_GROUP);
    qualDoubleRadio = radio(_("&Double quote (\")"), "qualdbl", 0);
    qualSingleRadio = radio(_("S&ingle quote (')"), "qualsingle", 0);
    qualOtherRadio = radio(_("Othe&r"), "qualother", 0);
    qualOtherText = text("qualothertext");

    grid->Add(new wxStaticText(page, wxID_ANY, _("Field delimiter")));
    grid->Add(new wxStaticText(page, wxID_ANY, _("Text qualifier")));
    grid->Add(delimTabRadio);
    grid->Add(qualNoneRadio);
    grid->Add(delimCommaRadio);
    grid->Add(qualDoubleRadio);
    grid->Add(delimSemicolonRadio);
    grid->Add(qualSingleRadio);
    wxBoxSizer* delimOtherRow = new wxBoxSizer(wxHORIZONTAL);
    delimOtherRow->Add(delimOtherRadio, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    delimOtherRow->Add(delimOtherText);
    grid->Add(delimOtherRow);
    wxBoxSizer* qualOtherRow = new wxBoxSizer(wxHORIZONTAL);
    qualOtherRow->Add(qualOtherRadio, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    qualOtherRow->Add(qualOtherText);
    grid->Add(qualOtherRow);
    // Two spacers make an empty row; after it the separator label and the column-names box share a
    // row, and the separator combo sits under its label.
    grid->Add(10, 10);
    grid->Add(10, 10);
    grid->Add(new wxStaticText(page, wxID_ANY, _("Record separator")));
    firstLineColNamesCheck = new wxCheckBox(page, wxID_ANY, _("Col&umn names on first line"), wxDefaultPosition,
                                            wxDefaultSize, 0, wxDefaultValidator, "firstlinecolnames");
    firstLineColNamesCheck->SetValue(wizardDefault("firstlinecolnames") == "1");
    grid->Add(firstLineColNamesCheck);
    wxArrayString separators;
    // wxCB_SORT orders this list alphabetically; the table default "auto-detect" is the starting
    // text.
    for (const char* s : {"auto-detect", "CRLF", "CR", "LF"})
        separators.Add(s);
    recordSeparatorCombo = new wxComboBox(page, wxID_ANY, wizardDefault("record_separator"), wxDefaultPosition,
                                          wxDefaultSize, separators, wxCB_DROPDOWN | wxCB_SORT,
                                          wxDefaultValidator, "record_separator");
    grid->Add(recordSeparatorCombo, 0, wxEXPAND);
    grid->Add(10, 10);
    sizer->Add(grid, 0, wxEXPAND | wxALL, 10);

    sizer->Add(new wxStaticText(page, wxID_ANY, _("File sample")), 0, wxLEFT | wxRIGHT, 5);
    // No name: the sample is no setting.
    csvSample = new wxTextCtrl(page, wxID_ANY, "first\nsecond\nthird", wxDefaultPosition, wxDefaultSize,
                               wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL, wxDefaultValidator, wxString());
    // The inactive-border system colour marks the sample as display only.
    csvSample->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVEBORDER));
    sizer->Add(csvSample, 1, wxEXPAND | wxALL, 5);
    page->SetSizer(sizer);

    page->Bind(wxEVT_WIZARD_PAGE_CHANGING, &MainWizard::OnPageChanging, this);
    // Each "other" field is enabled only while its own radio is selected.
    delimOtherText->Bind(wxEVT_UPDATE_UI, &MainWizard::OnUpdateDelimiterText, this);
    qualOtherText->Bind(wxEVT_UPDATE_UI, &MainWizard::OnUpdateQualifierText, this);
    return page;
}

void MainWizard::OnUpdateDelimiterText(wxUpdateUIEvent& event)
{
    event.Enable(delimOtherRadio->GetValue());
}

void MainWizard::OnUpdateQualifierText(wxUpdateUIEvent& event)
{
    event.Enable(qualOtherRadio->GetValue());
}

void MainWizard::OnUpdateRecordLength(wxUpdateUIEvent& event)
{
    event.Enable(fixedRecordLengthRadio->GetValue());
}

// Reloads the sample with the current page values: forwardCheck for the input-file page yields the
// offset and record length, which stay 0 unless the choices read fixed-width. Passing false sends
// a decode failure to the ruler instead of a message box, and the lambda returns true whatever the
// load did.
void MainWizard::OnRecordModeSelected(wxCommandEvent&)
{
    runGuarded([this] {
        // The busy cursor lasts until the lambda returns.
        wxBusyCursor busy;
        const ForwardCheck c = forwardCheck(WizardPageId::inputFile, currentChoices());
        // A failure shows as the ruler's error line; the page stays usable.
        loadInputSample(false, c.sampleOffset, c.sampleRecordLength);
        return true;
    });
}

// Both spins reuse the radio handler; it ignores its event, so an empty one serves.
void MainWizard::OnRecordSpinChanged(wxSpinEvent&)
{
    wxCommandEvent unused;
    OnRecordModeSelected(unused);
}

// A selected "other" delimiter with empty text keeps the wizard here and moves focus to that text;
// any other choice passes.
bool MainWizard::leaveDelimitedPage()
{
    if (!delimiterChoiceComplete(delimOtherRadio->GetValue(), delimOtherText->GetValue())) {
        wxMessageBox(_("Please enter the field delimiter in the box next to \"Other\", or choose one of "
                       "the other delimiters."),
                     _("Error"), wxOK | wxICON_ERROR, this);
        delimOtherText->SetFocus();
        return false;
    }
    return true;
}

// Loads a sample of the input file with the combo's character set and the resolved path, then
// reports by status. The global scope operator picks the free loader, which this member of the
// same name would otherwise hide.
bool MainWizard::loadInputSample(bool warn, int64_t offset, unsigned recordLength)
{
    const wxString charset = fileCharsetCombo->GetValue();
    const wxString path = inputFilePath();
    const InputSample sample = ::loadInputSample(path, charset, offset, recordLength);
    switch (sample.status) {
    // On success the decoded text goes to the CSV sample and the sample text to the ruler, so both
    // format pages get it; ChangeValue raises no text event.
    case SampleStatus::ok:
        csvSample->ChangeValue(sample.decoded);
        ruler->setText(sample.text);
        return true;
    // An open failure always shows a message box, whatever warn says.
    case SampleStatus::cannotOpen:
        // Named in full: a relative name is opened from the current folder.
        wxMessageBox(_("Cannot open input file!") + "\n" + absoluteTypedPath(path, wxGetCwd()), _("Error"),
                     wxOK | wxICON_ERROR, this);
        return false;
    // A seek failure only ever shows on the ruler.
    case SampleStatus::cannotSeek:
        ruler->setText(_("ERROR: seek past end of file"));
        return false;
    case SampleStatus::cannotDecode:
        // With warn the message box has no parent window; without it the message goes to the
        // ruler.
        if (warn)
            wxMessageBox(wxString::Format(_("It seems that the input file is not encoded with %s encoding.\n\n"
                                            "Please try with some other character set."),
                                          charset),
                         _("Warning"), wxOK | wxICON_EXCLAMATION);
        else
            ruler->setText(wxString::Format(_("ERROR: cannot convert input to %s encoding. Ajdust settings."),
                                            charset));
        return false;
    }
    // Reached only for a status outside the listed cases.
    return false;
}
