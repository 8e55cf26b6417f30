/*
 * Checks the plain helpers behind the main window's project lifecycle: the window title, which
 * file the wizard leaves as the project's own, adding the extension on Save As, choosing an input
 * loader, enabling the save commands, and comparing or pruning wizard settings against saved ones.
 * Most tests are tables of rows, each with its input, the expected result and a reason. The reason
 * is streamed after the expectation so a failing row names itself. The settings tests build
 * `ProjectSettings` from brace lists with `make`, so each row can spell its keys inline.
 */
#include <gtest/gtest.h>

#include "core/ProjectSettings.h"
#include "gui/ProjectLifecycle.h"

#include <initializer_list>
#include <map>
#include <utility>

namespace {

TEST(ProjectLifecycle, TitlesAndPaths)
{
    // `path` is the project file's path, and an empty string means no project file; `title` is the
    // exact window title expected for it.
    struct Row { const char* path; const char* title; const char* why; };
    const Row rows[] = {
        {"", "Quorvane", "no project file"},
        {"/home/u/work/orders.dip", "orders.dip - Quorvane", "the file's name with its extension"},
        {"/tmp/a b/x.y.dip", "x.y.dip - Quorvane", "any folder, dots in the name"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(projectTitle(r.path), r.title) << r.why;

    const wxString last = "/home/u/.quorvane/last.dip";
    // When the wizard's path equals the automatic copy's path, the result is empty, so the project
    // stays untitled rather than being saved over the automatic copy.
    EXPECT_EQ(projectPathAfterWizard(last, last), "") << "the automatic copy is never the project's file";
    EXPECT_EQ(projectPathAfterWizard("/p/orders.dip", last), "/p/orders.dip");
    EXPECT_EQ(projectPathAfterWizard("", last), "") << "a new project";
    // This path differs from `last` only in the case of one letter, so an exact comparison keeps
    // it as the project's file.
    EXPECT_EQ(projectPathAfterWizard("/home/u/.quorvane/Last.dip", last), "/home/u/.quorvane/Last.dip")
        << "compared exactly";
}

TEST(ProjectLifecycle, SaveAsAddsTheExtensionOnlyWhenMissing)
{
    struct Row { const char* chosen; const char* saved; const char* why; };
    // Only the file name part is checked for an extension: a dot in a folder, as in /p.d/orders,
    // still gets .dip appended. An empty choice stays empty, so a cancelled dialog saves nothing.
    const Row rows[] = {
        {"/p/orders", "/p/orders.dip", "typed without extension"},
        {"/p/orders.dip", "/p/orders.dip", "already a project file"},
        {"/p/orders.xml", "/p/orders.xml", "an extension of the user's choice stays"},
        {"/p.d/orders", "/p.d/orders.dip", "a dot in the folder is no extension"},
        {"", "", "cancelled"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(withProjectExtension(r.chosen), r.saved) << r.why;
}

TEST(ProjectLifecycle, InputLoaderFromTheFormatFlags)
{
    // The first flag selects XML and the second selects delimited input. When both are set, XML
    // wins; when neither is set, the loader falls back to fixed width.
    EXPECT_EQ(inputLoaderFor(true, false), InputLoader::xml);
    EXPECT_EQ(inputLoaderFor(true, true), InputLoader::xml) << "XML is asked first";
    EXPECT_EQ(inputLoaderFor(false, true), InputLoader::delimited);
    EXPECT_EQ(inputLoaderFor(false, false), InputLoader::fixedWidth);
}

TEST(ProjectLifecycle, SaveCommandsNeedChangesAndALoadedInput)
{
    // Saving needs both flags: a modified project without its loaded input tree keeps the save
    // commands disabled.
    struct Row { bool modified; bool inputLoaded; bool enabled; const char* why; };
    const Row rows[] = {
        {true, true, true, "a changed project with its input"},
        {false, true, false, "nothing to save"},
        {true, false, false, "without its tree the file would lose every mapping"},
        {false, false, false, "no project at all"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(saveCommandsEnabled(r.modified, r.inputLoaded), r.enabled) << r.why;
}

using Pairs = std::initializer_list<std::pair<const char*, const char*>>;

// Builds settings by calling `set` for each pair in list order, so each table row can spell its
// settings inline.
ProjectSettings make(Pairs pairs)
{
    ProjectSettings s;
    for (const auto& [key, value] : pairs)
        s.set(key, value);
    return s;
}

TEST(ProjectLifecycle, WizardSettingsAgainstTheSavedOnes)
{
    // `current` plays the wizard's settings and `saved` plays the file's. A key present on only
    // one side counts as a difference, except `password` and `link`, which the rows show are left
    // out of the comparison.
    struct Row { Pairs current; Pairs saved; bool differ; const char* why; };
    const Row rows[] = {
        {{{"date", "%Y"}, {"input_file", "a.csv"}}, {{"date", "%Y"}, {"input_file", "a.csv"}}, false, "the same"},
        {{{"date", "%d.%m"}, {"input_file", "a.csv"}}, {{"date", "%Y"}, {"input_file", "a.csv"}}, true,
         "a value changed"},
        {{{"date", "%Y"}, {"marker_3", "9"}}, {{"date", "%Y"}}, true, "a key only the wizard has"},
        {{{"date", "%Y"}}, {{"date", "%Y"}, {"marker_3", "9"}}, true, "a key only the file has"},
        {{{"date", "%Y"}, {"password", "secret"}}, {{"date", "%Y"}}, false, "the password is never saved"},
        {{{"link", "0"}, {"date", "%Y"}}, {{"date", "%Y"}, {"link", "1"}}, false,
         "loading a project always unticks link"},
        {{{"link", "0"}}, {}, false, "nothing but link"},
        {{{"a", "1"}}, {{"b", "1"}}, true, "other keys"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(settingsDifferFromSaved(make(r.current), make(r.saved)), r.differ) << r.why;
}

TEST(ProjectLifecycle, SettingsOfTheReplacedProjectGo)
{
    struct Row { Pairs current; Pairs next; Pairs left; const char* why; };
    const Row rows[] = {
        {{{"date", "%Y"}, {"future", "1"}}, {{"date", "%d"}}, {{"date", "%Y"}},
         "a key the next project lacks goes; values are left to the wizard"},
        {{{"date", "%Y"}, {"future", "1"}}, {{"date", "%Y"}, {"future", "2"}}, {{"date", "%Y"}, {"future", "1"}},
         "keys both hold stay"},
        {{}, {{"date", "%Y"}}, {}, "nothing to drop"},
    };
    // Each row starts from a fresh copy of `current`, so one row's pruning cannot leak into the
    // next.
    for (const Row& r : rows) {
        ProjectSettings settings = make(r.current);
        // Removes from `settings` every key that `next` lacks. Keys both hold keep the current
        // value, not the next one.
        dropSettingsMissingFrom(settings, make(r.next));
        // Copying into a sorted map makes the comparison independent of the order in which
        // `ProjectSettings` iterates.
        const std::map<wxString, wxString> left(settings.begin(), settings.end());
        std::map<wxString, wxString> expected;
        for (const auto& [key, value] : r.left)
            expected[key] = value;
        EXPECT_EQ(left, expected) << r.why;
    }
}

} // namespace
