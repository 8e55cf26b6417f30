/*
 * Keeps the project settings as string keys and values in `settings`, with a modified flag that
 * every real change sets. The typed getters go through getString, which throws TovError for a
 * missing key. getInt also throws for a value that is not an int. The format getters turn groups
 * of "1"/"0" option keys into the actual delimiter, qualifier and record separator strings,
 * testing each group in a fixed order. Markers are read as the consecutive keys marker_1, marker_2
 * and so on.
 */
#include "core/ProjectSettings.h"

#include "core/Config.h"
#include "core/Errors.h"

#include <climits>
#include <sys/stat.h>
#include <sys/types.h>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

bool ProjectSettings::lookup(const wxString& key, wxString& value) const
{
    // Unlike getString, a missing key only returns false and leaves value unchanged.
    auto it = settings.find(key);
    if (it == settings.end())
        return false;
    value = it->second;
    return true;
}

wxString ProjectSettings::getString(const wxString& key) const
{
    wxString value;
    if (!lookup(key, value))
        throw TovError(_("Setting not found: ") + key);
    return value;
}

bool ProjectSettings::getBool(const wxString& key) const
{
    // Any value other than exactly "1" is false, including "true"; a missing key throws.
    return getString(key) == "1";
}

int ProjectSettings::getInt(const wxString& key) const
{
    wxString value = getString(key);
    long number = 0;
    // ToLong is 64-bit here: a value beyond int must not be cut down.
    if (!value.ToLong(&number, 10) || number < INT_MIN || number > INT_MAX)
        throw TovError(_("Cannot convert value to number: ") + value);
    return static_cast<int>(number);
}

void ProjectSettings::set(const wxString& key, const wxString& value)
{
    auto it = settings.find(key);
    // Setting the value a key already has leaves modified as it was.
    if (it != settings.end() && it->second == value)
        return;
    settings[key] = value;
    modified = true;
}

void ProjectSettings::remove(const wxString& key)
{
    // erase returns 0 for an absent key, which marks nothing.
    if (settings.erase(key) > 0)
        modified = true;
}

bool ProjectSettings::markModified(wxTreeCtrl* inputTree)
{
    // Without a tree nothing is saved, and the result is true.
    bool saved = true;
    if (inputTree)
        saved = save(getLastProjectPath(), inputTree);
    // Set after save, so the flag ends up true whether or not the save to the last project path
    // succeeded.
    modified = true;
    return saved;
}

void ProjectSettings::keepConnectionSettings()
{
    static const wchar_t* const kept[] = {
        L"database_charset", L"database_path", L"file_charset", L"formatCSV", L"formatFlatFile",
        L"formatXML", L"input_file", L"password", L"server", L"user"};
    Map connection;
    for (const wchar_t* key : kept) {
        auto it = settings.find(key);
        if (it != settings.end())
            connection.insert(*it);
    }
    // Every other key is dropped; modified is not changed by this.
    settings.swap(connection);
}

wxString ProjectSettings::getLastProjectPath()
{
    wxString path = getConfig().getUserFolder() + "last.dip";
    wxString folder = wxFileName(path).GetPath();
    if (!wxDirExists(folder))
        ::mkdir(folder.fn_str(), 0777); // one level; a failure shows when saving
    return path;
}

bool ProjectSettings::hasColumnNamesLine() const
{
    // Both branches throw if the flag they read is missing.
    if (getBool("formatCSV"))
        return getBool("firstlinecolnames");
    return getBool("flat_colnames_first_line");
}

wxString ProjectSettings::getTextQualifier() const
{
    // The first flag that is "1" wins, in the order none, double, single; only then is the free
    // text used. A missing flag throws before later flags are checked.
    if (getBool("qualnone"))
        return wxString();
    if (getBool("qualdbl"))
        return "\"";
    if (getBool("qualsingle"))
        return "'";
    return getString("qualothertext");
}

wxString ProjectSettings::getRecordSeparator() const
{
    wxString value = getString("record_separator");
    // Compared with the translated label, as the setting stores the text shown to the user.
    if (value == _("auto-detect"))
        return wxString();
    if (value == "CRLF")
        return "\r\n";
    if (value == "CR")
        return "\r";
    if (value == "LF")
        return "\n";
    // Any other value is returned as written, as a custom separator.
    return value;
}

wxString ProjectSettings::getFieldDelimiter() const
{
    if (getBool("delimtab"))
        return "\t";
    if (getBool("delimcomma"))
        return ",";
    if (getBool("delimsemicolon"))
        return ";";
    return getString("delimothertext");
}

bool ProjectSettings::parseMarker(const wxString& text, unsigned& column)
{
    long number = 0;
    // Rejects negatives and values beyond INT_MAX; for example, "-1" gives false and leaves column
    // unchanged.
    if (!text.ToLong(&number, 10) || number < 0 || number > INT_MAX)
        return false;
    column = static_cast<unsigned>(number);
    return true;
}

void ProjectSettings::showBadMarkerBox()
{
    wxMessageBox(_("Cannot convert numeric value for marker"), _("Error"), wxOK | wxICON_ERROR, nullptr);
}

std::set<unsigned> ProjectSettings::getMarkers() const
{
    // The default handler shows one error box for each unreadable marker.
    return getMarkers([](const wxString&, const wxString&) { showBadMarkerBox(); });
}

std::set<unsigned> ProjectSettings::getMarkers(const BadMarkerHandler& onBadMarker) const
{
    std::set<unsigned> markers;
    // Stops at the first missing number: with marker_1, marker_2 and marker_4 present, marker_4 is
    // never read. The set sorts the columns and drops duplicates.
    for (int n = 1;; ++n) {
        wxString key = wxString::Format("marker_%d", n);
        wxString value;
        if (!lookup(key, value))
            break;
        unsigned column = 0;
        if (parseMarker(value, column))
            markers.insert(column);
        else if (onBadMarker)
            onBadMarker(key, value);
    }
    return markers;
}
