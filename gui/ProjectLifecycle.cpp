// Starting, applying and saving projects: the main window's side of the
// setup wizard and of project files.
#include "gui/ProjectLifecycle.h"

#include "core/DatabaseSession.h"
#include "core/Errors.h"
#include "core/ProjectSettings.h"
#include "gui/MainFrame.h"
#include "ibpp/ibpp.h"
#include "wizard/MainWizard.h"

#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>

#include <vector>

wxString projectTitle(const wxString& projectPath)
{
    if (projectPath.empty())
        return getAppTitle();
    return wxFileName(projectPath).GetFullName() + _(" - ") + getAppTitle();
}

wxString projectPathAfterWizard(const wxString& wizardPath, const wxString& lastProjectPath)
{
    return wizardPath == lastProjectPath ? wxString() : wizardPath;
}

wxString withProjectExtension(const wxString& path)
{
    if (path.empty() || wxFileName(path).HasExt())
        return path;
    return path + ".dip";
}

bool saveCommandsEnabled(bool settingsModified, bool inputLoaded)
{
    return settingsModified && inputLoaded;
}

InputLoader inputLoaderFor(bool xmlFlag, bool csvFlag)
{
    if (xmlFlag)
        return InputLoader::xml;
    return csvFlag ? InputLoader::delimited : InputLoader::fixedWidth;
}

bool settingsDifferFromSaved(const ProjectSettings& current, const ProjectSettings& saved)
{
    const auto compared = [](const wxString& key) { return key != "password" && key != "link"; };
    auto a = current.begin();
    auto b = saved.begin();
    for (;;) {
        while (a != current.end() && !compared(a->first))
            ++a;
        while (b != saved.end() && !compared(b->first))
            ++b;
        if (a == current.end() || b == saved.end())
            return a != current.end() || b != saved.end();
        if (a->first != b->first || a->second != b->second)
            return true;
        ++a;
        ++b;
    }
}

void dropSettingsMissingFrom(ProjectSettings& settings, const ProjectSettings& next)
{
    std::vector<wxString> gone;
    wxString unused;
    for (const auto& entry : settings)
        if (!next.lookup(entry.first, unused))
            gone.push_back(entry.first);
    for (const wxString& key : gone)
        settings.remove(key);
}

void MainFrame::setProjectPath(const wxString& path)
{
    projectPath = path;
    SetTitle(projectTitle(path));
}

bool MainFrame::inputLoaded() const
{
    return inputTree->GetRootItem().IsOk();
}

void MainFrame::showNoInput()
{
    inputTree->DeleteAllItems();
    // The tree sends no selection change for deleted items: without one the
    // grid is emptied here.
    fillPropertiesGrid();
    if (statusBar)
        statusBar->SetStatusText(wxString(), 0);
}

void MainFrame::startProject(bool loadExisting)
{
    // The project being replaced is kept as the previous run. Settings
    // whose input failed to load have no tree: saving them would drop every
    // mapping the previous run kept.
    if (settings.begin() != settings.end() && inputLoaded())
        settings.save(ProjectSettings::getLastProjectPath(), inputTree);

    if (wizard)
        wizard->Destroy();
    wizard = new MainWizard(this);

    bool finished = false;
    if (loadExisting) {
        if (!wizard->browseProjectFile())
            return;
        if (!wizard->loadProject(wxString())) {
            wxMessageBox(_("Cannot open project file."), _("Error"), wxOK | wxICON_ERROR, this);
            return;
        }
        finished = wizard->run(true);
    } else {
        finished = wizard->run(false);
    }
    if (finished)
        applyWizard();
    else
        getDatabaseSession().dropCandidate();
}

void MainFrame::applyWizard()
{
    try {
        {
            // Settings no control bears are handed on by the wizard: those of
            // the project being replaced must not stay behind.
            ProjectSettings next;
            wizard->saveSettings(next);
            dropSettingsMissingFrom(settings, next);
        }
        wizard->saveSettings(settings);
        const wxString path = wizard->getProjectPath();
        setProjectPath(projectPathAfterWizard(path, ProjectSettings::getLastProjectPath()));
        anyMappingCacheValid = false;
        getDatabaseSession().acceptCandidate();
        loadDatabaseTree();

        closeDataSampleWindows();
        showNoInput();
        const wxString inputFile = settings.getString("input_file");
        bool loaded = false;
        switch (inputLoaderFor(settings.getBool("formatXML"), settings.getBool("formatCSV"))) {
        case InputLoader::xml:
            loaded = loadXmlFile(inputFile);
            break;
        case InputLoader::delimited:
            loaded = loadCsvFile(inputFile);
            break;
        case InputLoader::fixedWidth:
            loaded = loadFixedWidthFile(inputFile);
            break;
        }
        if (!loaded) {
            // Nothing of a half-read input stays; Save stays off until an
            // input loads, and "last.dip" keeps the previous run.
            showNoInput();
            setProjectPath(wxString());
            anyMappingCacheValid = false;
            return;
        }

        const wxTreeItemId root = inputTree->GetRootItem();
        if (root.IsOk()) {
            if (!path.empty()) {
                restoreProjectMappings(path);
                // Reading the file's nodes cleared the modified flag, but the
                // wizard may have changed what the file holds.
                if (!projectPath.empty() && wizardChangedProject(path))
                    settings.markModified();
            }
            if (settings.getBool("link"))
                autoMapTree(root);
            updateItemTexts(root);
            inputTree->Expand(root);
            wxTreeItemIdValue cookie;
            const wxTreeItemId first = inputTree->GetFirstChild(root, cookie);
            if (first.IsOk()) {
                inputTree->SelectItem(first);
                if (inputTree->GetChildrenCount(root, false) == 1)
                    inputTree->Expand(first);
            }
            inputTree->SetFocus();
        }
        if (statusBar)
            statusBar->SetStatusText(inputFile, 0);
        settings.save(ProjectSettings::getLastProjectPath(), inputTree);
    } catch (const IBPP::Exception& e) {
        showDatabaseExceptionBox(e);
    } catch (const std::exception& e) {
        showUnexpectedExceptionBox(e);
    }
    // A yield during the loading may have answered from the old tree.
    anyMappingCacheValid = false;
}

void MainFrame::restoreProjectMappings(const wxString& path)
{
    settings.load(path, inputTree);
    const wxString missing = settings.getMissingNodes();
    if (!missing.empty())
        wxMessageBox(_("The following nodes have not been found in input:\r\n\r\n") + missing,
                     _("Input structure changed"), wxOK | wxICON_EXCLAMATION, this);
    // Without a database tree (its loading failed and was reported) every
    // mapping would look vanished; they stay as the project has them.
    if (!databaseTree->GetRootItem().IsOk())
        return;
    const wxString dropped = dropMissingMappings(inputTree->GetRootItem(), wxTreeItemId());
    if (!dropped.empty())
        wxMessageBox(_("The following table columns were matched to the input, but have been removed from "
                       "the database:\n\n") + dropped,
                     _("Mismatched columns"), wxOK | wxICON_EXCLAMATION, this);
}

bool MainFrame::wizardChangedProject(const wxString& path)
{
    ProjectSettings saved;
    saved.setWarningHandler(nullptr);
    // A file that cannot be read again is no longer what the window shows.
    if (!saved.load(path))
        return true;
    return settingsDifferFromSaved(settings, saved);
}

bool MainFrame::saveProjectTo(const wxString& path)
{
    if (settings.save(path, inputTree))
        return true;
    // The project stays modified, so Save stays enabled.
    wxMessageBox(_("Cannot save project file.") + "\n\n" + settings.getLastError(), _("Error"),
                 wxOK | wxICON_ERROR, this);
    return false;
}

void MainFrame::OnNewProject(wxCommandEvent&)
{
    startProject(false);
}

void MainFrame::OnLoadProject(wxCommandEvent&)
{
    startProject(true);
}

void MainFrame::OnSaveProject(wxCommandEvent& event)
{
    // Disabled then; a direct call must not write a project without its
    // mappings either.
    if (!inputLoaded())
        return;
    if (projectPath.empty()) {
        OnSaveProjectAs(event);
        return;
    }
    saveProjectTo(projectPath);
}

void MainFrame::OnSaveProjectAs(wxCommandEvent&)
{
    if (!inputLoaded())
        return;
    wxFileName current(projectPath);
    const wxString chosen = wxFileSelector(_("Select project file"), current.GetPath(wxPATH_GET_VOLUME),
                                           current.GetFullName(), "*.dip",
                                           _("Data Import Project (*.dip)|*.dip|All files (*.*)|*.*"),
                                           wxFD_SAVE | wxFD_OVERWRITE_PROMPT, this);
    if (chosen.empty())
        return;
    saveProjectAs(chosen);
}

bool MainFrame::saveProjectAs(const wxString& chosen)
{
    const wxString path = withProjectExtension(chosen);
    // The dialog asked about the name as typed, not about the one with the
    // extension added.
    if (path != chosen && wxFileExists(path) &&
        wxMessageBox(wxString::Format(_("%s already exists.\nDo you want to replace it?"), path), _("Save as"),
                     wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return false;
    // The window takes the name only once the file is written: neither the
    // title nor "Save project" ever names a file that was refused, not even
    // while the refusal's box is up.
    if (!saveProjectTo(path))
        return false;
    setProjectPath(path);
    return true;
}
