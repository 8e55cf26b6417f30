/*
 * Keeps the program's settings in one per-user file store that is opened lazily, and hands out a
 * single shared Config object. Reads go through getValue, which falls back from a nested key to
 * the same name one level up until it reaches the top level. The typed getters and setters convert
 * text: "1"/"0" for booleans, decimal ints, "%g" doubles and comma lists. Every write is flushed
 * at once. A module turns off the toolkit's on-demand global config at startup and drops the
 * shared instance at exit.
 */
#include "core/Config.h"

#include <climits>
#include <sys/stat.h>
#include <sys/types.h>

#include <wx/config.h>
#include <wx/convauto.h>
#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/module.h>
#include <wx/stdpaths.h>

namespace {

std::unique_ptr<Config>& configInstance()
{
    static std::unique_ptr<Config> instance;
    return instance;
}

// Base-10 only; on failure value is left untouched, e.g. "3000000000" returns false.
bool parseInt(const wxString& text, int& value)
{
    long parsed = 0;
    // ToLong is 64-bit here: a value outside int must not wrap around.
    if (!text.ToLong(&parsed, 10) || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// Callers append file names directly, so a slash is always added, even when the folder already
// ends in one.
wxString withSlash(const wxString& folder)
{
    return folder + "/";
}

// The toolkit's own global configuration object would live in ~/.<appname>,
// which is the per-user folder itself: it must never be created on demand.
class ConfigModule : public wxModule
{
public:
    bool OnInit() override
    {
        wxConfigBase::DontCreateOnDemand();
        return true;
    }
    void OnExit() override { releaseConfig(); }

private:
    wxDECLARE_DYNAMIC_CLASS(ConfigModule);
};

wxIMPLEMENT_DYNAMIC_CLASS(ConfigModule, wxModule);

}

Config::Config()
    : standardPaths(wxStandardPaths::Get())
{
    wxConfigBase::DontCreateOnDemand();
    standardPaths.SetInstallPrefix("/opt/quorvane");
    // Opens the store here already; with expansion off, a stored "$HOME" reads back literally.
    getFileConfig()->SetExpandEnvVars(false);
}

Config::~Config() = default;

wxString Config::getUserFolder() const
{
    // An override, when set, wins over the standard path.
    if (!userFolderOverride.empty())
        return withSlash(userFolderOverride);
    return withSlash(standardPaths.GetUserDataDir());
}

wxString Config::getDataFolder() const
{
    if (!dataFolderOverride.empty())
        return withSlash(dataFolderOverride);
    return withSlash(standardPaths.GetDataDir());
}

wxString Config::getConfigFileName() const
{
    return getUserFolder() + "quorvane.conf";
}

wxFileConfig* Config::getFileConfig()
{
    // Built once and cached, so every later call returns the same store.
    if (fileConfig)
        return fileConfig.get();

    wxFileName fileName(getConfigFileName());
    wxString folder = fileName.GetPath();
    if (!wxDirExists(folder))
        ::mkdir(folder.fn_str(), 0777);  // one level; failure leaves an empty store

    // A missing, unreadable or malformed file is an empty store, never a
    // message to the user. Some malformed lines (an empty key) trip a toolkit
    // assertion, which would open a dialog: the parser runs without them.
    wxLogNull noLog;
    // The previous handler is restored right after parsing, so later assertions are reported
    // again.
    wxAssertHandler_t assertHandler = wxSetAssertHandler(nullptr);
    fileConfig = std::make_unique<wxFileConfig>(wxEmptyString, wxEmptyString, fileName.GetFullPath(),
                                                wxEmptyString, wxCONFIG_USE_LOCAL_FILE, wxConvAuto());
    wxSetAssertHandler(assertHandler);
    return fileConfig.get();
}

bool Config::keyExists(const wxString& key)
{
    // An empty key or a group path ending in a slash is never an entry.
    if (key.empty() || key.EndsWith("/"))
        return false;
    return getFileConfig()->HasEntry(key);
}

bool Config::getValue(const wxString& key, wxString& value)
{
    if (keyExists(key))
        return getFileConfig()->Read(key, &value);
    if (!key.Contains("/"))
        return false;

    // Fallback trace: "a/b/c" is tried, then "a/c", then "c", which returns false if it is
    // missing.
    wxString path = key.BeforeLast('/');
    wxString name = key.AfterLast('/');
    if (!path.Contains("/"))
        return getValue(name, value);
    return getValue(path.BeforeLast('/') + "/" + name, value);
}

bool Config::setValue(const wxString& key, const wxString& value)
{
    wxFileConfig* store = getFileConfig();
    wxLogNull noLog;
    // The flush is attempted even after a failed write; either failure makes the result false.
    bool written = store->Write(key, value);
    return store->Flush() && written;
}

bool Config::getBool(const wxString& key, bool& value)
{
    wxString text;
    if (!getValue(key, text))
        return false;
    // Any text other than "1", such as "true", reads as false, yet the call still succeeds.
    value = (text == "1");
    return true;
}

bool Config::setBool(const wxString& key, bool value)
{
    return setValue(key, value ? "1" : "0");
}

bool Config::getInt(const wxString& key, int& value)
{
    wxString text;
    return getValue(key, text) && parseInt(text, value);
}

bool Config::setInt(const wxString& key, int value)
{
    return setValue(key, wxString::Format("%d", value));
}

bool Config::getDouble(const wxString& key, double& value)
{
    wxString text;
    double parsed = 0;
    if (!getValue(key, text) || !text.ToDouble(&parsed))
        return false;
    value = parsed;
    return true;
}

bool Config::setDouble(const wxString& key, double value)
{
    // "%g" keeps six significant digits, so 1234567.0 is saved as "1.23457e+06".
    return setValue(key, wxString::Format("%g", value));
}

bool Config::getStringList(const wxString& key, wxArrayString& value)
{
    wxString text;
    if (!getValue(key, text))
        return false;
    value.Clear();
    // The '\0' escape disables escaping, and empty items are dropped, so "a,,b" yields a and b.
    for (const wxString& item : wxSplit(text, ',', '\0'))
        if (!item.empty())
            value.Add(item);
    return true;
}

bool Config::setStringList(const wxString& key, const wxArrayString& value)
{
    return setValue(key, wxJoin(value, ',', '\0'));
}

Config& getConfig()
{
    std::unique_ptr<Config>& instance = configInstance();
    // Created on first use; after releaseConfig the next call builds a fresh instance.
    if (!instance)
        instance = std::make_unique<Config>();
    return *instance;
}

void releaseConfig()
{
    configInstance().reset();
}
