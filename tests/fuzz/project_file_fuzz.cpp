// The project-file reader on any bytes, without an input tree (the tree's
// nodes need a window and so a display). A file it accepts must come back
// unchanged through save and load, and the readers' settings taken from it
// must answer or refuse cleanly.
#include "fuzz/FuzzSupport.h"

#include "core/Errors.h"
#include "core/InputAnalysis.h"
#include "core/ProjectSettings.h"

namespace {

void readSettings(const ProjectSettings& settings)
{
    // Each getter alone: a missing or bad setting is the store's error.
    auto attempt = [](auto&& get) {
        try {
            get();
        } catch (const TovError&) {
        }
    };
    attempt([&] { settings.hasColumnNamesLine(); });
    attempt([&] { settings.getTextQualifier(); });
    attempt([&] { settings.getRecordSeparator(); });
    attempt([&] { settings.getFieldDelimiter(); });
    attempt([&] { settings.getInt("flat_rec_len"); });
    attempt([&] { FieldDefaults::fromSettings(settings); });
    settings.getMarkers(ProjectSettings::BadMarkerHandler());
}

wxString differences(const ProjectSettings& a, const ProjectSettings& b)
{
    wxString text;
    for (const auto& [key, value] : a) {
        wxString other;
        if (key == "password")
            continue;
        if (!b.lookup(key, other))
            text += "lost " + key + "\n";
        else if (other != value)
            text += "changed " + key + ": \"" + value + "\" -> \"" + other + "\"\n";
    }
    for (const auto& [key, value] : b)
        if (wxString ignored; !a.lookup(key, ignored))
            text += "added " + key + "\n";
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzInit();
    const wxString path = fuzzWriteFile("project.dip", data, size);
    ProjectSettings settings;
    settings.setWarningHandler([](const wxString&) {});
    if (!settings.load(path)) {
        FUZZ_CHECK(!settings.getLastError().empty(), "a refused file without a reason");
        return 0;
    }
    readSettings(settings);

    // What load accepted, save writes and load reads back alike.
    const wxString copy = fuzzFolder() + "copy.dip";
    FUZZ_CHECK(settings.save(copy), settings.getLastError());
    ProjectSettings again;
    again.setWarningHandler([](const wxString& message) { fuzzFail("warning on reloading", message); });
    FUZZ_CHECK(again.load(copy), again.getLastError());
    const wxString changed = differences(settings, again);
    FUZZ_CHECK(changed.empty(), changed);
    return 0;
}
