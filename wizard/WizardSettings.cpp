#include "wizard/WizardSettings.h"

#include "core/Config.h"

#include <wx/utils.h>

const std::vector<WizardSetting>& wizardSettingTable()
{
    using K = ControlKind;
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
