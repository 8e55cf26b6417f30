#pragma once
// A fresh home folder for one test: HOME points at a temporary folder until
// the object goes, so the per-user folder and its files are the test's own.
#include <cstdlib>
#include <string>

#include <wx/app.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/string.h>

#include "core/Config.h"

class TempHome
{
public:
    TempHome()
    {
        releaseConfig();
        const char* old = std::getenv("HOME");
        hadHome = old != nullptr;
        if (hadHome)
            oldHome = old;
        // Under TMPDIR when set: the toolkit may write into the home again
        // after the folder is removed, and the test command removes TMPDIR.
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qv-home-XXXXXX";
        if (const char* made = mkdtemp(&pattern[0]))
            path = made;
        setenv("HOME", path.c_str(), 1);
    }
    ~TempHome()
    {
        releaseConfig();
        if (hadHome)
            setenv("HOME", oldHome.c_str(), 1);
        else
            unsetenv("HOME");
        if (!path.empty())
            wxFileName::Rmdir(wxString::FromUTF8(path), wxPATH_RMDIR_RECURSIVE);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    wxString home() const { return wxString::FromUTF8(path); }
    // The per-user folder as the program derives it: home, "/." and the
    // executable's base name.
    wxString userFolder() const { return home() + "/." + wxAppConsole::GetInstance()->GetAppName() + "/"; }
    wxString configFile() const { return userFolder() + "quorvane.conf"; }

    // Writes the configuration file as raw UTF-8 bytes.
    bool writeConfig(const std::string& bytes) const
    {
        wxFileName::Mkdir(userFolder(), 0777, wxPATH_MKDIR_FULL);
        wxFFile file(configFile(), "wb");
        return file.IsOpened() && file.Write(bytes.data(), bytes.size()) == bytes.size() && file.Close();
    }

private:
    std::string path;
    std::string oldHome;
    bool hadHome = false;
};
