/*
 * Keeps one table of the wizard's settings, each a key, a control kind and a default text, and
 * answers lookups by key. wizardDefault gives a control's starting text, computing the server from
 * the host name and the password from the program configuration instead of reading the table. The
 * marker helpers build and recognise numbered keys, and absoluteTypedPath joins a typed relative
 * path to a folder.
 */
#include "wizard/WizardSettings.h"

#include "core/Config.h"

#include <wx/utils.h>

const std::vector<WizardSetting>& wizardSettingTable()
{
    using K = ControlKind;
    // Built once, on the first call; a null default and an empty one both give empty text from
    // wizardDefault.
    static const std::vector<WizardSetting> table = {
        // database page
        {"server", K::textField, nullptr},
        {"database_path", K::textField, "c:\\example\\database.fdb"},
        {"user", K::textField, "SYSDBA"},
        {"password", K::textField, nullptr},
        {"database_charset", K::comboBox, "UTF8"},
        // input-file page
        {"formatXML", K::radioButton, "1"},
        {"formatCSV", K::radioButton, "0"},
        {"formatFlatFile", K::radioButton, "0"},
        {"input_file", K::textField, ""},
        {"file_charset", K::comboBox, "UTF-8"},
        // delimited page
        {"delimtab", K::radioButton, "1"},
        {"delimcomma", K::radioButton, "0"},
        {"delimsemicolon", K::radioButton, "0"},
        {"delimother", K::radioButton, "0"},
        {"delimothertext", K::textField, ""},
        {"qualnone", K::radioButton, "1"},
        {"qualdbl", K::radioButton, "0"},
        {"qualsingle", K::radioButton, "0"},
        {"qualother", K::radioButton, "0"},
        {"qualothertext", K::textField, ""},
        {"record_separator", K::comboBox, "auto-detect"},
        {"firstlinecolnames", K::checkBox, "0"},
        // fixed-width page
        {"flat_records_newlines", K::radioButton, "1"},
        {"fixed_record_lenght", K::radioButton, "0"},
        {"flat_rec_len", K::spinControl, "100"},
        {"first_record_offset", K::spinControl, "0"},
        {"flat_colnames_first_line", K::checkBox, "0"},
        // field defaults page
        {"empty_as_null", K::checkBox, "1"},
        {"trim", K::checkBox, "1"},
        {"link", K::checkBox, "1"},
        {"case", K::checkBox, "1"},
        {"date", K::textField, "%Y-%m-%d   "},
        {"time", K::textField, "%H:%M:%S   "},
        {"tstmp", K::textField, "%Y-%m-%dT%H:%M:%S"},
        {"decsep", K::textField, "."},
    };
    return table;
}

const WizardSetting* findWizardSetting(const wxString& key)
{
    // A linear search returns the first entry whose key matches, or null for an unknown key.
    for (const WizardSetting& s : wizardSettingTable())
        if (key == s.key)
            return &s;
    return nullptr;
}

wxString defaultServerName()
{
    return wxGetHostName();
}

wxString defaultPassword()
{
    wxString value;
    // Without a configured value the password starts empty.
    if (!getConfig().getValue("defaultPassword", value))
        value.clear();
    return value;
}

wxString wizardDefault(const wxString& key)
{
    if (key == "server")
        return defaultServerName();
    if (key == "password")
        return defaultPassword();
    const WizardSetting* s = findWizardSetting(key);
    return s && s->defaultValue ? wxString::FromUTF8(s->defaultValue) : wxString();
}

wxString markerKey(int number)
{
    // For example, 3 gives "marker_3".
    return wxString::Format("marker_%d", number);
}

// True for "marker_12"; false for "marker_", "marker_1a" or "marker_-1".
bool isMarkerKey(const wxString& key)
{
    wxString digits;
    if (!key.StartsWith("marker_", &digits) || digits.empty())
        return false;
    for (wxUniChar c : digits)
        if (c < '0' || c > '9')
            return false;
    return true;
}

wxString absoluteTypedPath(const wxString& typed, const wxString& folder)
{
    // Empty text, a path starting with "/", or an empty folder returns the text unchanged.
    if (typed.empty() || typed[0] == '/' || folder.empty())
        return typed;
    wxString rest = typed;
    // Leading "./" parts and any slashes left after them are dropped, so ".//x" becomes "x", while
    // "../x" is kept as it is.
    while (rest.StartsWith("./"))
        rest.erase(0, 2);
    while (rest.StartsWith("/")) // "./" doubled as ".//"
        rest.erase(0, 1);
    // Typed "." or "./" names the folder itself.
    if (rest.empty() || rest == ".")
        return folder;
    // With folder "/w", "a/b" gives "/w/a/b"; folder "/w/" gives the same result without a doubled
    // slash.
    return folder.EndsWith("/") ? folder + rest : folder + "/" + rest;
}
