// The start page (how the project begins) and the database page (the
// connection, tested on Next).
#include "wizard/MainWizard.h"

#include "core/DatabaseSession.h"
#include "wizard/FileTextControl.h"
#include "wizard/WizardSettings.h"

#include <wx/app.h>
#include <wx/busyinfo.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/weakref.h>

// Builds the three start radios and the project file row. The file field is also given an empty
// name, so saveControlValues, which skips unnamed windows, never stores the field or the radios as
// settings.
wxWizardPageSimple* MainWizard::createStartPage()
{
    wxWizardPageSimple* page = new wxWizardPageSimple(this);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(page, wxID_ANY, _("Select an option")), 0, wxALL, 5);
    // The choice is never a setting: the radios carry no name.
    createNewRadio = new wxRadioButton(page, wxID_ANY, _("Cr&eate a new data import project"),
                                       wxDefaultPosition, wxDefaultSize, wxRB_GROUP,
                                       wxDefaultValidator, wxString());
    reuseRadio = new wxRadioButton(page, wxID_ANY, _("&Reuse settings from previous run"),
                                   wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, wxString());
    loadRadio = new wxRadioButton(page, wxID_ANY, _("&Load an existing project..."),
                                  wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, wxString());
    sizer->Add(createNewRadio, 0, wxALL, 5);
    sizer->Add(reuseRadio, 0, wxALL, 5);
    sizer->Add(loadRadio, 0, wxALL, 5);

    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    // A 20 by 20 spacer indents the file field and its button under the radios.
    row->Add(20, 20);
    projectFileText = new FileTextControl(page, wxString(), 0, wxString());
    row->Add(projectFileText, 1, wxALL, 5);
    projectBrowseButton = new wxButton(page, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize,
                                       wxBU_EXACTFIT);
    row->Add(projectBrowseButton, 0, wxALL, 5);
    sizer->Add(row, 0, wxEXPAND);
    page->SetSizer(sizer);

    page->Bind(wxEVT_WIZARD_PAGE_CHANGING, &MainWizard::OnPageChanging, this);
    // The field and its browse button share one update handler, so both are enabled or disabled
    // together, according to which start radio is selected.
    projectFileText->Bind(wxEVT_UPDATE_UI, &MainWizard::OnUpdateProjectFile, this);
    projectBrowseButton->Bind(wxEVT_UPDATE_UI, &MainWizard::OnUpdateProjectFile, this);
    projectBrowseButton->Bind(wxEVT_BUTTON, &MainWizard::OnBrowseProject, this);
    // This runs on every UI update, so the reuse radio follows whether the last project file
    // exists at that moment.
    reuseRadio->Bind(wxEVT_UPDATE_UI, &MainWizard::OnUpdateReuseSettings, this);
    return page;
}

wxWizardPageSimple* MainWizard::createDatabasePage()
{
    wxWizardPageSimple* page = new wxWizardPageSimple(this);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(page, wxID_ANY, _("Enter settings for Firebird database")), 0, wxALL, 5);
    sizer->Add(15, 15);

    // The widest dotted IPv4 address sets one width for the server, user and password fields, so
    // an address typed into the server field fits without scrolling.
    const int fieldWidth = page->GetTextExtent("255.255.255.255").GetWidth();
    const wxSize fieldSize(fieldWidth, -1);

    // This grid has two rows and three columns with 5 pixel gaps. The labels fill the first row
    // and the controls the second. Column 1 grows, so only the database path field takes extra
    // width.
    wxFlexGridSizer* first = new wxFlexGridSizer(2, 3, 5, 5);
    first->AddGrowableCol(1);
    first->Add(new wxStaticText(page, wxID_ANY, _("Server")));
    first->Add(new wxStaticText(page, wxID_ANY, _("Database path")));
    first->AddSpacer(0);
    // The window names given here ("server", "database_path", "user", ...) are the setting keys.
    // saveControlValues and setControlValue match them by name, so renaming a control changes the
    // key it is saved under.
    serverText = new wxTextCtrl(page, wxID_ANY, wizardDefault("server"), wxDefaultPosition, fieldSize,
                                0, wxDefaultValidator, "server");
    databasePathText = new FileTextControl(page, wizardDefault("database_path"), 0, "database_path");
    databaseBrowseButton = new wxButton(page, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize,
                                        wxBU_EXACTFIT);
    first->Add(serverText);
    first->Add(databasePathText, 1, wxEXPAND);
    first->Add(databaseBrowseButton);
    sizer->Add(first, 0, wxEXPAND | wxALL, 5);

    wxFlexGridSizer* second = new wxFlexGridSizer(2, 3, 5, 5);
    second->Add(new wxStaticText(page, wxID_ANY, _("Username")));
    second->Add(new wxStaticText(page, wxID_ANY, _("Password")));
    second->Add(new wxStaticText(page, wxID_ANY, _("Connection character set")));
    userText = new wxTextCtrl(page, wxID_ANY, wizardDefault("user"), wxDefaultPosition, fieldSize, 0,
                              wxDefaultValidator, "user");
    // wizardDefault("password") comes from the configuration file and is empty when the file has
    // no entry.
    passwordText = new wxTextCtrl(page, wxID_ANY, wizardDefault("password"), wxDefaultPosition,
                                  fieldSize, wxTE_PASSWORD, wxDefaultValidator, "password");
    // The combo is created with wxCB_DROPDOWN, so a character set missing from this list can still
    // be typed. wxCB_SORT shows the list sorted, whatever its order here.
    static const char* const charsets[] = {
        "NONE",       "ISO8859_1", "ISO8859_2", "ISO8859_3",   "ISO8859_4", "ISO8859_5", "ISO8859_6",
        "ISO8859_7",  "ISO8859_8", "ISO8859_9", "ISO8859_13",  "UNICODE_FSS", "UTF8",    "WIN1250",
        "WIN1251",    "WIN1252",   "WIN1253",   "WIN1254",     "WIN1255",   "WIN1256",   "WIN1257"};
    wxArrayString choices;
    for (const char* c : charsets)
        choices.Add(c);
    databaseCharsetCombo = new wxComboBox(page, wxID_ANY, wizardDefault("database_charset"),
                                          wxDefaultPosition, wxDefaultSize, choices,
                                          wxCB_DROPDOWN | wxCB_SORT, wxDefaultValidator,
                                          "database_charset");
    second->Add(userText);
    second->Add(passwordText);
    second->Add(databaseCharsetCombo);
    sizer->Add(second, 0, wxALL, 5);

    // This spacer has proportion 1, so the page's spare height goes here and pushes the note to
    // the bottom.
    sizer->Add(15, 15, 1);
    wxStaticText* note = new wxStaticText(
        page, wxID_ANY,
        _("Note: Using UTF8 character set for connection is recommended, even when your database "
          "columns use a different one. It only makes sense not to use UTF8 when using older "
          "versions of Firebird or NONE as character set."));
    note->Wrap(400);
    sizer->Add(note, 0, wxALL, 5);
    page->SetSizer(sizer);

    page->Bind(wxEVT_WIZARD_PAGE_CHANGING, &MainWizard::OnPageChanging, this);
    databaseBrowseButton->Bind(wxEVT_BUTTON, &MainWizard::OnBrowseDatabase, this);
    return page;
}

void MainWizard::OnUpdateProjectFile(wxUpdateUIEvent& event)
{
    event.Enable(projectFileEnabled(selectedStartChoice()));
}

void MainWizard::OnUpdateReuseSettings(wxUpdateUIEvent& event)
{
    event.Enable(reuseChoiceEnabled(wxFileExists(ProjectSettings::getLastProjectPath())));
}

// Splits the field's current text into a folder and a file name to start the dialog there. An
// empty result means the dialog was cancelled: the field is left as it was and false is returned.
// SetValue, unlike ChangeValue, sends the field's text event.
bool MainWizard::browseInto(wxTextCtrl* field, const wxString& title, const wxString& defaultExtension,
                            const wxString& wildcard, long style)
{
    wxFileName current(field->GetValue());
    const wxString path = wxFileSelector(title, current.GetPath(wxPATH_GET_VOLUME), current.GetFullName(),
                                         defaultExtension, wildcard, style, this);
    if (path.empty())
        return false;
    field->SetValue(path);
    return true;
}

bool MainWizard::browseProjectFile()
{
    return browseInto(projectFileText, _("Select project file"), "*.dip",
                      _("Data Import Project (*.dip)|*.dip|All files (*.*)|*.*"),
                      wxFD_OPEN | wxFD_FILE_MUST_EXIST);
}

void MainWizard::OnBrowseProject(wxCommandEvent&)
{
    runGuarded([this] { return browseProjectFile(); });
}

void MainWizard::OnBrowseDatabase(wxCommandEvent&)
{
    runGuarded([this] {
        return browseInto(databasePathText, _("Select database file"), "*.fdb",
                          _("Database files (*.fdb, *.gdb)|*.fdb;*.gdb|All files (*.*)|*.*"), wxFD_OPEN);
    });
}

// For a new project, the defaults are applied first and the previous project's trimmed copy is
// applied on top, so its connection values win. applySettings clears keptSettings on each call, so
// only what the trimmed copy leaves unmatched is kept afterwards.
bool MainWizard::leaveStartPage()
{
    const StartChoice choice = selectedStartChoice();
    if (choice == StartChoice::createNew) {
        const LinkState link = linkStateForNewProject();
        linkCheck->Enable(link.enabled);
        linkCheck->SetValue(link.ticked);
        applySettings(controlDefaults);
        projectPath.clear();
        const wxString last = ProjectSettings::getLastProjectPath();
        if (wxFileExists(last)) {
            // Only the previous connection and input file; an unreadable
            // copy just leaves the defaults.
            ProjectSettings previous;
            if (previous.load(last)) {
                previous.keepConnectionSettings();
                applySettings(previous);
            }
        }
        return true;
    }
    // Reuse loads the last project. Load passes an empty path, and loadProject then reads
    // projectFileText and selects the load radio. On failure an error box is shown and false is
    // returned.
    const wxString path = choice == StartChoice::reuseLast ? ProjectSettings::getLastProjectPath() : wxString();
    if (loadProject(path))
        return true;
    wxMessageBox(_("Cannot load project file."), _("Error"), wxOK | wxICON_ERROR, this);
    return false;
}

bool MainWizard::testConnection()
{
    // Disabling the windows takes the focus from the wizard, so the focus
    // cannot choose the boxes' parent, and the wizard takes it back after.
    wxWindow* focused = FindFocus();
    // The focused window is remembered only if it belongs to this wizard. The weak reference
    // becomes null if that window is destroyed while events are processed, and then the wizard
    // itself takes the focus.
    wxWeakRef<wxWindow> focusedBefore(focused && wxGetTopLevelParent(focused) == this ? focused : nullptr);
    bool connected = false;
    {
        // Nothing may be clicked while the thread blocks in the client library.
        wxWindowDisabler disableAll;
        wxBusyInfo busy(_("Connecting to database..."), this);
        // Lets the busy message paint before connect blocks the thread. The true argument makes
        // Yield do nothing if a yield is already running.
        wxTheApp->Yield(true);

        ProjectSettings values;
        // Only the controls of pages[1] are read into a fresh settings object, so the parameters
        // come from that page as currently typed. Nothing saved earlier is used.
        saveControlValues(pages[1], values);
        const ConnectionParameters p = connectionParameters(values);
        // The settings are saved from the controls: they keep the name tested.
        databaseCharsetCombo->ChangeValue(p.charset);
        // The session's result is kept, and the windows are enabled again when disableAll leaves
        // this scope, before focus is restored.
        connected = getDatabaseSession().connect(p.server, p.databasePath, p.user, p.password, p.charset, this);
    }
    // Without a window manager nothing else would put it back in front of
    // the main window. (Raising a hidden window would show it.)
    if (IsShown())
        Raise();
    if (focusedBefore)
        focusedBefore->SetFocus();
    else
        SetFocus();
    return connected;
}
