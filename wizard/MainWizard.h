#pragma once
// "Data import wizard": collects the connection, the input file with its
// format and the default field settings of a project, and hands them to the
// main window as one ProjectSettings plus the path of a loaded project file.
//
//   MainWizard* w = new MainWizard(frame);   // owned by the frame
//   if (w->run(false)) {                     // from the start page
//       w->saveSettings(settings);
//       path = w->getProjectPath();
//       getDatabaseSession().acceptCandidate(); // the tested connection
//   }
//
// Every check box, radio button, text field, combo box and spin control with
// a window name is a setting under that name; everything else has an empty
// name or a fixed one ("staticText", "button").
#include "core/ProjectSettings.h"
#include "wizard/WizardPageFlow.h"

#include <wx/wizard.h>

#include <functional>

class FileTextControl;
class InputFilePage;
class wxButton;
class wxCheckBox;
class wxComboBox;
class wxRadioButton;
class wxFixWidthImportCtrl;
class wxSpinCtrl;
class wxSpinEvent;
class wxTextCtrl;

class MainWizard : public wxWizard
{
public:
    explicit MainWizard(wxWindow* parent);
    ~MainWizard() override;

    // Runs modally from the start page, or from the database page (after the
    // main frame loaded a project). True after Finish, false after Cancel.
    bool run(bool fromDatabasePage);

    // Lets the user pick a project file into the project-file field.
    bool browseProjectFile();
    // Applies a project file's wizard settings to the controls; an empty path
    // takes the project-file field's text and selects "load".
    bool loadProject(const wxString& path);

    // Writes every control's value, and the kept settings, into target.
    void saveSettings(ProjectSettings& target);
    // Puts the values into the controls; the values no control bears are
    // kept (replacing those kept before).
    void applySettings(const ProjectSettings& values);
    wxString getProjectPath() const { return projectPath; }

    wxWizardPage* getPageAfterInputFile();
    // The page of an identifier, nullptr for none.
    wxWizardPage* getPage(WizardPageId id);
    WizardPageId getPageId(const wxWizardPage* page) const;

    // Controls below a window into settings, and one value into a control.
    static void saveControlValues(wxWindow* parent, ProjectSettings& target);
    static bool setControlValue(wxWindow* parent, const wxString& name, const wxString& value);

    // What the controls say for the page-flow decisions.
    WizardChoices currentChoices() const;
    StartChoice selectedStartChoice() const;

    void OnPageChanging(wxWizardEvent& event);
    void OnUpdateProjectFile(wxUpdateUIEvent& event);
    void OnUpdateReuseSettings(wxUpdateUIEvent& event);
    void OnUpdateFileCharset(wxUpdateUIEvent& event);
    void OnUpdateCaseInsensitive(wxUpdateUIEvent& event);
    void OnBrowseProject(wxCommandEvent& event);
    void OnBrowseDatabase(wxCommandEvent& event);
    void OnBrowseInputFile(wxCommandEvent& event);

    // The checks behind Next; each reports its own failure.
    bool leaveStartPage();
    bool testConnection();

    ProjectSettings controlDefaults;
    wxString projectPath;
    // The applied settings that no control bears (a later version's, say):
    // saveSettings hands them on unchanged, so a save keeps them.
    ProjectSettings::Map keptSettings;
    // The current folder when the input file's name was last typed; empty
    // while the name is one that was applied from settings.
    wxString inputTypedFolder;
    // The input file as the settings keep it: a typed relative name as the
    // absolute path it named when it was typed.
    wxString inputFilePath() const;
    void OnInputFileTyped(wxCommandEvent& event);

    // Input-file page.
    wxRadioButton* formatXmlRadio = nullptr;
    wxRadioButton* formatCsvRadio = nullptr;
    wxRadioButton* formatFlatFileRadio = nullptr;
    FileTextControl* inputFileText = nullptr;
    wxComboBox* fileCharsetCombo = nullptr;
    wxButton* inputBrowseButton = nullptr;
    // Field defaults page.
    wxCheckBox* emptyAsNullCheck = nullptr;
    wxCheckBox* trimCheck = nullptr;
    wxCheckBox* linkCheck = nullptr;
    wxCheckBox* caseCheck = nullptr;
    wxTextCtrl* dateText = nullptr;
    wxTextCtrl* timeText = nullptr;
    wxTextCtrl* timestampText = nullptr;
    wxTextCtrl* decimalSeparatorText = nullptr;
    // Database page.
    wxTextCtrl* serverText = nullptr;
    FileTextControl* databasePathText = nullptr;
    wxTextCtrl* userText = nullptr;
    wxTextCtrl* passwordText = nullptr;
    wxComboBox* databaseCharsetCombo = nullptr;
    wxButton* databaseBrowseButton = nullptr;
    // Delimited page.
    wxRadioButton* delimTabRadio = nullptr;
    wxRadioButton* delimCommaRadio = nullptr;
    wxRadioButton* delimSemicolonRadio = nullptr;
    wxRadioButton* delimOtherRadio = nullptr;
    wxRadioButton* qualNoneRadio = nullptr;
    wxRadioButton* qualDoubleRadio = nullptr;
    wxRadioButton* qualSingleRadio = nullptr;
    wxRadioButton* qualOtherRadio = nullptr;
    wxComboBox* recordSeparatorCombo = nullptr;
    wxCheckBox* firstLineColNamesCheck = nullptr;
    wxTextCtrl* delimOtherText = nullptr;
    wxTextCtrl* qualOtherText = nullptr;

    // Start, database, fixed-width, delimited, field defaults, final.
    wxWizardPageSimple* pages[6] = {};
    InputFilePage* inputFilePage = nullptr;

    // Start page.
    wxRadioButton* createNewRadio = nullptr;
    wxRadioButton* reuseRadio = nullptr;
    wxRadioButton* loadRadio = nullptr;
    FileTextControl* projectFileText = nullptr;
    wxButton* projectBrowseButton = nullptr;

    // The delimited page's sample and the fixed-width page's ruler.
    wxTextCtrl* csvSample = nullptr;
    wxFixWidthImportCtrl* ruler = nullptr;
    // Fixed-width page.
    wxSpinCtrl* firstRecordOffsetSpin = nullptr;
    wxRadioButton* flatRecordsNewlinesRadio = nullptr;
    wxRadioButton* fixedRecordLengthRadio = nullptr;
    wxSpinCtrl* flatRecLenSpin = nullptr;
    wxCheckBox* flatColnamesFirstLineCheck = nullptr;

    // Shows the beginning of the input file in the delimited page's sample
    // and under the ruler; false (reported) when the file cannot be opened,
    // sought or decoded.
    bool loadInputSample(bool warn, int64_t offset, unsigned recordLength);
    void OnUpdateDelimiterText(wxUpdateUIEvent& event);
    void OnUpdateQualifierText(wxUpdateUIEvent& event);
    void OnUpdateRecordLength(wxUpdateUIEvent& event);
    void OnRecordModeSelected(wxCommandEvent& event);
    void OnRecordSpinChanged(wxSpinEvent& event);
    // The format pages' own checks on Next.
    bool leaveDelimitedPage();
    bool leaveFieldDefaultsPage();

private:
    void createPages();
    wxWizardPageSimple* createStartPage();
    wxWizardPageSimple* createDatabasePage();
    InputFilePage* createInputFilePage(wxWizardPage* previous);
    wxWizardPageSimple* createFixedWidthPage();
    wxWizardPageSimple* createCsvPage();
    wxWizardPageSimple* createFieldDefaultsPage();
    wxWizardPageSimple* createFinalPage();

    // A file selector over the text of a file-name field.
    bool browseInto(wxTextCtrl* field, const wxString& title, const wxString& defaultExtension,
                    const wxString& wildcard, long style);
};

// Runs the work of a wizard handler: an exception is shown in its box
// (database or unexpected error) and gives false, so nothing escapes into the
// wizard's modal loop, which it would end.
bool runGuarded(const std::function<bool()>& work);

// The input-file page: its successor depends on the input type.
class InputFilePage : public wxWizardPage
{
public:
    InputFilePage(MainWizard* wizard, wxWizardPage* previousPage);
    wxWizardPage* GetPrev() const override { return previousPage; }
    wxWizardPage* GetNext() const override { return wizard->getPageAfterInputFile(); }

    wxWizardPage* previousPage;
    MainWizard* wizard;
};
