// The wizard's controls to project settings and back, and loading a project
// file into the controls.
#include "wizard/MainWizard.h"

#include "wizard/FileTextControl.h"
#include "wizard/FixWidthImportCtrl.h"
#include "wizard/WizardSettings.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>

#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

namespace {

// The value of a setting control, false for any other window.
bool controlValue(wxWindow* w, wxString& value)
{
    if (auto* check = dynamic_cast<wxCheckBox*>(w))
        value = flagText(check->GetValue());
    else if (auto* radio = dynamic_cast<wxRadioButton*>(w))
        value = flagText(radio->GetValue());
    else if (auto* combo = dynamic_cast<wxComboBox*>(w))
        value = combo->GetValue();
    else if (auto* text = dynamic_cast<wxTextCtrl*>(w))
        value = text->GetValue();
    else if (auto* spin = dynamic_cast<wxSpinCtrl*>(w))
        value = wxString::Format("%d", spin->GetValue());
    else
        return false;
    return true;
}

// Puts a value into a setting control without sending its change events;
// false for any other window.
bool putControlValue(wxWindow* w, const wxString& value)
{
    if (auto* check = dynamic_cast<wxCheckBox*>(w))
        check->SetValue(value == "1");
    else if (auto* radio = dynamic_cast<wxRadioButton*>(w)) {
        // Only selecting another button of the group clears one.
        if (value == "1")
            radio->SetValue(true);
    } else if (auto* combo = dynamic_cast<wxComboBox*>(w))
        combo->ChangeValue(value);
    else if (auto* text = dynamic_cast<wxTextCtrl*>(w))
        text->ChangeValue(value);
    else if (auto* spin = dynamic_cast<wxSpinCtrl*>(w))
        spin->SetValue(value);
    else
        return false;
    return true;
}

} // namespace

void MainWizard::saveControlValues(wxWindow* parent, ProjectSettings& target)
{
    for (wxWindow* child : parent->GetChildren()) {
        wxString value;
        if (!child->GetName().empty() && controlValue(child, value))
            target.set(child->GetName(), value);
        saveControlValues(child, target);
    }
}

bool MainWizard::setControlValue(wxWindow* parent, const wxString& name, const wxString& value)
{
    for (wxWindow* child : parent->GetChildren()) {
        if (!name.empty() && child->GetName() == name && putControlValue(child, value))
            return true;
        if (setControlValue(child, name, value))
            return true;
    }
    return false;
}

void MainWizard::saveSettings(ProjectSettings& target)
{
    for (wxWizardPageSimple* page : pages)
        saveControlValues(page, target);
    saveControlValues(inputFilePage, target);
    target.set("input_file", inputFilePath());

    const std::vector<int>& markers = ruler->getMarkers();
    int i = 1;
    for (int m : markers)
        target.set(markerKey(i++), wxString::Format("%d", m));
    // Keys beyond the last marker would still cut columns at old offsets.
    for (wxString stale; target.lookup(markerKey(i), stale); ++i)
        target.remove(markerKey(i));

    for (const auto& [key, value] : keptSettings)
        target.set(key, value);
}

void MainWizard::applySettings(const ProjectSettings& values)
{
    keptSettings.clear();
    // A name from settings means what it meant when they were saved.
    wxString unused;
    if (values.lookup("input_file", unused))
        inputTypedFolder.clear();
    for (const auto& [key, value] : values) {
        if (key.empty() || setControlValue(inputFilePage, key, value))
            continue;
        bool applied = false;
        for (wxWizardPageSimple* page : pages)
            if (setControlValue(page, key, value)) {
                applied = true;
                break;
            }
        // The ruler takes the markers below.
        if (!applied && !isMarkerKey(key))
            keptSettings[key] = value;
    }
    const std::set<unsigned> markers =
        values.getMarkers([](const wxString&, const wxString&) { ProjectSettings::showBadMarkerBox(); });
    ruler->setMarkers(std::vector<int>(markers.begin(), markers.end()));
}

bool MainWizard::loadProject(const wxString& path)
{
    wxString file = path;
    if (file.empty()) {
        file = projectFileText->GetValue();
        loadRadio->SetValue(true);
    }
    ProjectSettings loaded;
    if (!loaded.load(file))
        return false;
    applySettings(loaded);
    projectPath = file;
    const LinkState link = linkStateAfterLoad(selectedStartChoice());
    linkCheck->SetValue(link.ticked);
    linkCheck->Enable(link.enabled);
    return true;
}
