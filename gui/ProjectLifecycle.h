#pragma once
// The decisions of a project's life in the main window, apart from it.
#include <wx/string.h>

class ProjectSettings;

// "orders.dip - Quorvane", or the application's title without a project file.
wxString projectTitle(const wxString& projectPath);
// The project path the window keeps after the wizard: the automatic copy
// "last.dip" never becomes the project's own file.
wxString projectPathAfterWizard(const wxString& wizardPath, const wxString& lastProjectPath);
// A name chosen for "Save as" without an extension gets ".dip".
wxString withProjectExtension(const wxString& path);

enum class InputLoader { xml, delimited, fixedWidth };
// "&Save project" and "Save &as..." need modified settings and a loaded
// input: without the input tree a saved project would hold none of the
// mappings its file had.
bool saveCommandsEnabled(bool settingsModified, bool inputLoaded);

// Which loader reads the input file, from the "formatXML" and "formatCSV"
// flags.
InputLoader inputLoaderFor(bool xmlFlag, bool csvFlag);

// Whether the settings the wizard produced differ from those saved in a
// project file. "password" is never saved, and "link" is the wizard's own
// one-off choice that loading a project always unticks.
bool settingsDifferFromSaved(const ProjectSettings& current, const ProjectSettings& saved);

// Removes from `settings` every key that `next` does not hold, so that a
// setting of the project being replaced does not live on in the next one.
void dropSettingsMissingFrom(ProjectSettings& settings, const ProjectSettings& next);
