#pragma once
// Every wizard control that is a project setting: its key (the control's
// window name), its kind and its default. The pages build their controls
// from this table, and the settings transfer reads and writes by kind.
#include <wx/string.h>

#include <vector>

enum class ControlKind { checkBox, radioButton, textField, comboBox, spinControl };

struct WizardSetting
{
    const char* key;
    ControlKind kind;
    // nullptr: computed when the wizard is built (see wizardDefault).
    const char* defaultValue;
};

const std::vector<WizardSetting>& wizardSettingTable();
// The row of a key, nullptr for a key that names no control.
const WizardSetting* findWizardSetting(const wxString& key);

// The default a control starts with: the table's, or for "server" the local
// machine's host name and for "password" the "defaultPassword" entry of the
// configuration file (empty when it has none: there is no built-in one).
wxString wizardDefault(const wxString& key);
wxString defaultServerName();
wxString defaultPassword();

// "marker_1", "marker_2" ...: the ruler's markers, counted from 1.
wxString markerKey(int number);
// Whether a key has that form ("marker_" and decimal digits).
bool isMarkerKey(const wxString& key);

// A file name typed while `folder` was the current folder, as the absolute
// path it named then, so that a project saved with it finds the file from
// any folder. An empty or absolute name, or an unknown folder (empty), stays
// as it is. Leading "./" go; nothing else is rewritten (".." after a link
// leads elsewhere than the text suggests).
wxString absoluteTypedPath(const wxString& typed, const wxString& folder);

// Saved form of flags.
inline wxString flagText(bool on)
{
    return on ? "1" : "0";
}
