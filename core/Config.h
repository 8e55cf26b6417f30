#pragma once
// The per-user preferences: an INI-style file in the per-user folder, which
// also holds the automatic project copy. The program only reads the file.
#include <memory>
#include <wx/arrstr.h>
#include <wx/string.h>

class wxFileConfig;
class wxStandardPaths;

class Config
{
public:
    Config();
    virtual ~Config();
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    virtual bool keyExists(const wxString& key);
    // Looks the key up; a missing key with a path falls back to the same name
    // one group up, until the bare name at the top was tried.
    virtual bool getValue(const wxString& key, wxString& value);
    virtual bool setValue(const wxString& key, const wxString& value);

    // Folders end with "/".
    wxString getUserFolder() const;
    wxString getDataFolder() const;
    wxString getConfigFileName() const;
    wxFileConfig* getFileConfig();

    // Readers return whether the key was found (and parsed); a reader that
    // fails leaves its out value unchanged.
    bool getBool(const wxString& key, bool& value);
    bool setBool(const wxString& key, bool value);
    bool getInt(const wxString& key, int& value);
    bool setInt(const wxString& key, int value);
    bool getDouble(const wxString& key, double& value);
    bool setDouble(const wxString& key, double value);
    bool getStringList(const wxString& key, wxArrayString& value);
    bool setStringList(const wxString& key, const wxArrayString& value);

private:
    std::unique_ptr<wxFileConfig> fileConfig;
    wxStandardPaths& standardPaths;
    wxString dataFolderOverride;
    wxString userFolderOverride;
};

// The process-wide store, created on first use.
Config& getConfig();
// Deletes the process-wide store; call before the toolkit shuts down. A later
// getConfig() opens the file again.
void releaseConfig();
