/*
 * Tests ProjectSettings in two layers: the in-memory store (modified flag, typed and derived
 * getters, markers, pruning) and the project file it saves and loads through writeFileAtomically.
 * The file-level tests use the ProjectFileTest fixture, which gives each test its own TempHome and
 * an empty projects folder. Raw bytes are read and written directly to prove what reaches disk and
 * to plant damaged or hand-edited files. ScopedCountingLog redirects toolkit logging so tests can
 * prove that failures are reported only through getLastError or the warning handler, not through a
 * log box.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <utime.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "TempHome.h"
#include "core/AtomicFile.h"
#include "core/Errors.h"
#include "core/ProjectSettings.h"

namespace {

// Reads in binary mode so CR and LF bytes compare exactly. A file that cannot be opened yields an
// empty string.
std::string readBytes(const wxString& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Truncates any existing file, so a case always starts from exactly these bytes. Returns the
// stream state after the write.
bool writeBytes(const wxString& path, const std::string& bytes)
{
    std::ofstream out(path.utf8_string(), std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

// Every entry except "." and "..", so a count of 1 proves that no temporary file sits beside the
// project file. A folder that cannot be opened gives an empty list.
std::vector<std::string> folderEntries(const wxString& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.utf8_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

// Copies the settings' iteration range into a Map, so the whole contents compare in one EXPECT_EQ,
// including absent and extra keys.
ProjectSettings::Map asMap(const ProjectSettings& settings)
{
    return ProjectSettings::Map(settings.begin(), settings.end());
}

// Counts every message the toolkit would show or print.
class CountingLog : public wxLog
{
public:
    int count = 0;

protected:
    // Each record counts, whatever its level, so a count of zero means nothing was logged at all.
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override { ++count; }
};

class ScopedCountingLog
{
public:
    // Installs the counter as the active target and remembers the one it replaced.
    ScopedCountingLog() { previous = wxLog::SetActiveTarget(&log); }
    // The destructor body runs before the member log is destroyed, so the previous target is
    // restored while the counter is still alive.
    ~ScopedCountingLog() { wxLog::SetActiveTarget(previous); }
    CountingLog log;

private:
    wxLog* previous = nullptr;
};

// The wizard's defaults for the settings the derived getters read.
ProjectSettings wizardDefaults()
{
    // XML format, tab delimiter, no qualifier, auto-detected separator and no column-name line:
    // enough keys for every derived getter to run without throwing.
    ProjectSettings s;
    const char* const pairs[][2] = {
        {"formatXML", "1"}, {"formatCSV", "0"}, {"formatFlatFile", "0"},
        {"delimtab", "1"}, {"delimcomma", "0"}, {"delimsemicolon", "0"}, {"delimother", "0"},
        {"delimothertext", ""}, {"qualnone", "1"}, {"qualdbl", "0"}, {"qualsingle", "0"},
        {"qualother", "0"}, {"qualothertext", ""}, {"record_separator", "auto-detect"},
        {"firstlinecolnames", "0"}, {"flat_colnames_first_line", "0"}};
    for (const auto& p : pairs)
        s.set(p[0], p[1]);
    return s;
}

// Members are initialised in declaration order: folder is built from home and path from folder, so
// reordering them would read an unconstructed member.
class ProjectFileTest : public ::testing::Test
{
protected:
    TempHome home;
    wxString folder = home.home() + "/projects";
    wxString path = folder + "/orders.dip";

    // An ASSERT in SetUp aborts the test before its body runs, so no test writes into a missing
    // folder.
    void SetUp() override { ASSERT_TRUE(wxFileName::Mkdir(folder, 0777)); }
};

} // namespace

TEST(ProjectSettingsStore, SetMarksModifiedOnlyForANewValue)
{
    ProjectSettings s;
    EXPECT_FALSE(s.isModified());
    s.set("user", "SYSDBA");
    EXPECT_TRUE(s.isModified()) << "a new key must mark the project modified";

    // A save to a named file clears the flag, so the next set can be seen not to raise it again.
    TempHome home;
    ASSERT_TRUE(s.save(home.home() + "/p.dip"));
    ASSERT_FALSE(s.isModified());
    s.set("user", "SYSDBA");
    EXPECT_FALSE(s.isModified()) << "storing the value already held is no change";
    s.set("user", "sysdba");
    EXPECT_TRUE(s.isModified()) << "values are compared with case";
}

// getBool accepts only "1". Missing keys throw TovError from every getter, not a default value.
TEST(ProjectSettingsStore, TypedGettersReadTheSavedForms)
{
    ProjectSettings s;
    s.set("flag", "1");
    s.set("word", "true");
    s.set("n", "-42");
    EXPECT_TRUE(s.getBool("flag"));
    EXPECT_FALSE(s.getBool("word")) << "only \"1\" is true";
    EXPECT_EQ(s.getInt("n"), -42);

    wxString value;
    EXPECT_FALSE(s.lookup("missing", value));
    try {
        s.getString("missing");
        FAIL() << "a missing key must throw";
    } catch (const TovError& e) {
        EXPECT_STREQ(e.what(), "Setting not found: missing");
    }
    EXPECT_THROW(s.getBool("missing"), TovError);
    EXPECT_THROW(s.getInt("missing"), TovError);
}

// Each text must throw with the value, not the key, in the message. The two boundary values
// afterwards must still convert.
TEST(ProjectSettingsStore, GetIntRefusesTextsThatAreNotAnInt)
{
    // Values beyond int must not be cut down to some other number.
    for (const char* bad : {"12a", "", "abc", "3000000000", "-2147483649", "1.5", "12 "}) {
        ProjectSettings s;
        s.set("flat_rec_len", bad);
        try {
            s.getInt("flat_rec_len");
            ADD_FAILURE() << "accepted \"" << bad << "\"";
        } catch (const TovError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Cannot convert value to number: ") + bad)
                << "the message ends in the value, not the key";
        }
    }
    ProjectSettings s;
    s.set("a", "2147483647");
    s.set("b", "-2147483648");
    EXPECT_EQ(s.getInt("a"), 2147483647);
    // Written as -2147483647 - 1 because the literal 2147483648 is not an int before negation.
    EXPECT_EQ(s.getInt("b"), -2147483647 - 1);
}

TEST(ProjectSettingsStore, RecordSeparatorNamesBecomeCharacters)
{
    const struct {
        const char* stored;
        const char* expected;
    } cases[] = {{"auto-detect", ""}, {"CRLF", "\r\n"}, {"CR", "\r"}, {"LF", "\n"}, {"|", "|"}, {"crlf", "crlf"}};
    for (const auto& c : cases) {
        ProjectSettings s = wizardDefaults();
        s.set("record_separator", c.stored);
        EXPECT_EQ(s.getRecordSeparator(), c.expected) << c.stored;
    }
}

// Choices are tested in a fixed order and the first ticked one wins. With tab off and semicolon on
// the result is ";", and ticking comma as well gives "," because comma is tested first.
TEST(ProjectSettingsStore, DelimiterAndQualifierFollowTheFirstTickedChoice)
{
    ProjectSettings s = wizardDefaults();
    EXPECT_EQ(s.getFieldDelimiter(), "\t");
    EXPECT_EQ(s.getTextQualifier(), "");

    s.set("delimtab", "0");
    s.set("delimsemicolon", "1");
    EXPECT_EQ(s.getFieldDelimiter(), ";");
    s.set("delimcomma", "1");
    EXPECT_EQ(s.getFieldDelimiter(), ",") << "comma is looked at before semicolon";
    s.set("delimcomma", "0");
    s.set("delimsemicolon", "0");
    s.set("delimother", "1");
    s.set("delimothertext", " ");
    EXPECT_EQ(s.getFieldDelimiter(), " ");

    s.set("qualnone", "0");
    s.set("qualsingle", "1");
    EXPECT_EQ(s.getTextQualifier(), "'");
    s.set("qualdbl", "1");
    EXPECT_EQ(s.getTextQualifier(), "\"");
    s.set("qualdbl", "0");
    s.set("qualsingle", "0");
    // No qualifier choice is ticked any more (qualother is still "0" from the defaults), and the
    // other text is returned.
    s.set("qualothertext", "~");
    EXPECT_EQ(s.getTextQualifier(), "~");

    // The derived getters read their keys through the throwing getters, so an empty store throws
    // rather than returning a default.
    ProjectSettings empty;
    EXPECT_THROW(empty.getFieldDelimiter(), TovError);
    EXPECT_THROW(empty.getTextQualifier(), TovError);
    EXPECT_THROW(empty.getRecordSeparator(), TovError);
}

// With formatCSV "1" the answer is firstlinecolnames; otherwise it is flat_colnames_first_line.
// The first check is false because the defaults leave formatCSV "0".
TEST(ProjectSettingsStore, ColumnNamesLineFlagDependsOnTheFormat)
{
    ProjectSettings s = wizardDefaults();
    s.set("firstlinecolnames", "1");
    EXPECT_FALSE(s.hasColumnNamesLine()) << "not a delimited file: the fixed-width flag applies";
    s.set("formatCSV", "1");
    EXPECT_TRUE(s.hasColumnNamesLine());
    s.set("firstlinecolnames", "0");
    s.set("flat_colnames_first_line", "1");
    EXPECT_FALSE(s.hasColumnNamesLine());
}

// Markers are read from marker_1 upward and stop at the first missing number. Here marker_3 is
// absent, so marker_4 (20) is never reached and the result is {5, 10}.
TEST(ProjectSettingsStore, MarkersStopAtTheFirstGapAndSkipBadValues)
{
    ProjectSettings s;
    s.set("marker_1", "10");
    s.set("marker_2", "5");
    s.set("marker_4", "20");
    std::vector<wxString> reported;
    auto report = [&](const wxString& key, const wxString&) { reported.push_back(key); };
    EXPECT_EQ(s.getMarkers(report), (std::set<unsigned>{5, 10}));
    EXPECT_TRUE(reported.empty());

    // Every kind of bad value is reported once and skipped; the rest apply.
    ProjectSettings bad;
    // Keys 1 to 7: "7" is kept. "x", "-3", "99999999999" and "" are each reported and skipped. The
    // second "7" collapses into the set without a report, and "12" is kept, giving {7, 12}.
    const char* const values[] = {"7", "x", "-3", "99999999999", "", "7", "12"};
    for (int i = 0; i < 7; ++i)
        bad.set(wxString::Format("marker_%d", i + 1), values[i]);
    EXPECT_EQ(bad.getMarkers(report), (std::set<unsigned>{7, 12}));
    EXPECT_EQ(reported, (std::vector<wxString>{"marker_2", "marker_3", "marker_4", "marker_5"}));
}

// The save first clears the flag, so the test can show that pruning leaves it clear. marker_1 and
// the wizard defaults must disappear.
TEST(ProjectSettingsStore, KeepConnectionSettingsDropsEverythingElse)
{
    ProjectSettings s = wizardDefaults();
    const char* const kept[] = {"database_charset", "database_path", "file_charset", "formatCSV",
                                "formatFlatFile", "formatXML", "input_file", "server", "user"};
    for (const char* key : kept)
        s.set(key, wxString("v-") + key);
    s.set("marker_1", "4");
    TempHome home;
    ASSERT_TRUE(s.save(home.home() + "/p.dip"));
    ASSERT_FALSE(s.isModified());

    s.keepConnectionSettings();
    ProjectSettings::Map expected;
    for (const char* key : kept)
        expected[key] = wxString("v-") + key;
    EXPECT_EQ(asMap(s), expected) << "nine pairs without a password; no key is added";
    EXPECT_FALSE(s.isModified()) << "dropping settings does not touch the flag";

    // A password, when present, survives pruning as a tenth kept key.
    s.set("password", "secret");
    s.keepConnectionSettings();
    EXPECT_EQ(asMap(s).count("password"), 1u);
}

// Asking for the path creates the per-user folder as a side effect, even before anything is saved.
TEST(ProjectSettingsStore, LastProjectPathIsInTheCreatedPerUserFolder)
{
    TempHome home;
    wxString path = ProjectSettings::getLastProjectPath();
    EXPECT_EQ(path, home.userFolder() + "last.dip");
    EXPECT_TRUE(wxDirExists(home.userFolder()));
}

// Values that stress XML storage: markup characters, a character outside the BMP, mixed CR/LF,
// leading and trailing blanks, a CDATA terminator and text that looks like entity references. All
// must come back byte for byte.
TEST_F(ProjectFileTest, AwkwardSettingValuesRoundTripExactly)
{
    ProjectSettings s;
    const struct {
        const char* key;
        const wchar_t* value;
    } values[] = {
        {"empty", L""}, {"blank", L" "}, {"delimothertext", L"\t"}, {"date", L"%Y-%m-%d   "},
        {"markup", L"<&>\"'"}, {"nonascii", L"\u00e9\u00df\u20ac\U0001F600"}, {"lines", L"a\r\nb\rc\nd"},
        {"edges", L"  lead and trail  "}, {"cdataEnd", L"]]>"}, {"blanks", L" \t\r\n "},
        {"reference", L"&amp;&#65;"},
    };
    for (const auto& v : values)
        s.set(v.key, v.value);
    ASSERT_TRUE(s.save(path)) << s.getLastError();

    ProjectSettings loaded;
    ASSERT_TRUE(loaded.load(path)) << loaded.getLastError();
    EXPECT_EQ(asMap(loaded), asMap(s));
    EXPECT_FALSE(loaded.isModified()) << "loading a named project clears the flag";

    std::string bytes = readBytes(path);
    // Without an input tree no node elements are written; the document's root element is root.
    EXPECT_EQ(bytes.find("<node"), std::string::npos) << "no input tree given: no nodes";
    EXPECT_NE(bytes.find("<root>"), std::string::npos);
}

// The first save must leave out both the password value and its key name.
TEST_F(ProjectFileTest, PasswordIsNeverWrittenButStillReadFromOldFiles)
{
    ProjectSettings s;
    s.set("user", "SYSDBA");
    s.set("password", "masterkey");
    ASSERT_TRUE(s.save(path));
    EXPECT_EQ(readBytes(path).find("masterkey"), std::string::npos);
    EXPECT_EQ(readBytes(path).find("password"), std::string::npos);

    // A hand-written file in the older layout, holding a password and a key unknown to the wizard.
    ASSERT_TRUE(writeBytes(path, "<?xml version=\"1.0\"?>\n<root><wizard><user>u</user>"
                                 "<password>old-secret</password><custom>c</custom></wizard></root>"));
    ProjectSettings old;
    ASSERT_TRUE(old.load(path));
    wxString value;
    ASSERT_TRUE(old.lookup("password", value));
    EXPECT_EQ(value, "old-secret") << "an older file's password still fills the settings";
    ASSERT_TRUE(old.lookup("custom", value)) << "keys that no control bears are taken too";

    // Re-saving the loaded settings drops the password again.
    ASSERT_TRUE(old.save(path));
    EXPECT_EQ(readBytes(path).find("old-secret"), std::string::npos);
}

// Saving to or loading from the last-project path does not count as naming the project, so the
// flag survives both. A named path clears it.
TEST_F(ProjectFileTest, ModifiedFlagIsClearedByNamedFilesOnly)
{
    ProjectSettings s;
    s.set("user", "a");
    ASSERT_TRUE(s.save(ProjectSettings::getLastProjectPath()));
    EXPECT_TRUE(s.isModified()) << "saving last.dip keeps the project modified";
    ASSERT_TRUE(s.save(path));
    EXPECT_FALSE(s.isModified());

    s.set("user", "b");
    ASSERT_TRUE(s.load(ProjectSettings::getLastProjectPath()));
    EXPECT_TRUE(s.isModified()) << "loading last.dip with different values leaves the flag set";
    ASSERT_TRUE(s.load(path));
    EXPECT_FALSE(s.isModified());

    EXPECT_TRUE(s.markModified());
    EXPECT_TRUE(s.isModified());
    // The last-project file lives in the per-user folder, never beside the named project.
    EXPECT_FALSE(wxFileExists(home.home() + "/projects/last.dip"));
}

// Each case first saves a valid project so the flag is clear. A refused load must then leave the
// values, the flag and the log untouched and set an error text.
TEST_F(ProjectFileTest, RefusedFilesChangeNothingAndLogNothing)
{
    const struct {
        const char* what;
        const char* bytes; // null: no file at all
    } cases[] = {
        {"missing file", nullptr},
        {"empty file", ""},
        {"wrong root", "<?xml version=\"1.0\"?><project><wizard><user>x</user></wizard></project>"},
        {"truncated", "<?xml version=\"1.0\"?>\n<root>\n <wizard>\n  <user>x</user>\n  <serv"},
        {"not XML", "user=x\n"},
    };
    for (const auto& c : cases) {
        wxString file = folder + "/refused.dip";
        // Removes the previous case's file, which the missing-file case depends on.
        wxRemoveFile(file);
        if (c.bytes) {
            ASSERT_TRUE(writeBytes(file, c.bytes));
        }
        ProjectSettings s;
        s.set("user", "kept");
        ASSERT_TRUE(s.save(path));
        ScopedCountingLog log;
        EXPECT_FALSE(s.load(file)) << c.what;
        EXPECT_EQ(log.log.count, 0) << c.what << ": the caller reports it, not a toolkit log box";
        EXPECT_EQ(s.getString("user"), "kept") << c.what;
        EXPECT_FALSE(s.isModified()) << c.what;
        EXPECT_FALSE(s.getLastError().empty()) << c.what;
    }
    ProjectSettings s;
    ScopedCountingLog log;
    // A directory path is refused too, again without logging.
    EXPECT_FALSE(s.load(folder)) << "a folder is no project file";
    EXPECT_EQ(log.log.count, 0);
}

// Values XML 1.0 cannot carry (the control characters 0x1F and 0x01, the non-character U+FFFE) and
// keys that are not valid element names (a space, a leading digit, empty).
TEST_F(ProjectFileTest, TextsXmlCannotHoldAreRefusedAndTheOldFileKept)
{
    ProjectSettings s;
    s.set("user", "a");
    ASSERT_TRUE(s.save(path));
    const std::string before = readBytes(path);

    const struct {
        const char* key;
        wxString value;
    } cases[] = {
        {"delimothertext", wxString(wxUniChar(0x1F))},
        {"user", wxString("a") + wxUniChar(0x01) + "b"},
        {"qualothertext", wxString(wxUniChar(0xFFFE))},
        {"bad key", "1"},
        {"1digit", "1"},
        {"", "1"},
    };
    for (const auto& c : cases) {
        ProjectSettings t;
        t.set("user", "b");
        t.set(c.key, c.value);
        ASSERT_TRUE(t.isModified());
        ScopedCountingLog log;
        EXPECT_FALSE(t.save(path)) << c.key;
        EXPECT_TRUE(t.isModified()) << c.key << ": a failed save keeps the flag";
        EXPECT_TRUE(t.getLastError().Contains("cannot store")) << t.getLastError();
        // The earlier file must be byte-identical, so a refused save never reaches the rename.
        EXPECT_EQ(readBytes(path), before) << c.key;
        EXPECT_EQ(log.log.count, 0);
    }
    // Only orders.dip remains after all six refusals.
    EXPECT_EQ(folderEntries(folder).size(), 1u) << "no temporary file is left";
}

// A regular file sits where a parent folder is needed, so the folder cannot be created and the
// save must fail.
TEST_F(ProjectFileTest, SaveIntoAFolderThatCannotBeMadeFails)
{
    ASSERT_TRUE(writeBytes(folder + "/plain", "a file, not a folder"));
    ProjectSettings s;
    s.set("user", "a");
    ScopedCountingLog log;
    EXPECT_FALSE(s.save(folder + "/plain/sub/p.dip"));
    EXPECT_TRUE(s.isModified());
    EXPECT_FALSE(s.getLastError().empty());
    EXPECT_EQ(log.log.count, 0);
}

TEST_F(ProjectFileTest, SaveIntoAReadOnlyFolderFailsAndKeepsTheOldFile)
{
    ProjectSettings s;
    s.set("user", "old");
    ASSERT_TRUE(s.save(path));
    const std::string before = readBytes(path);
    // The home folder stays traversable so the unprivileged child can reach the read-only projects
    // folder.
    ASSERT_EQ(::chmod(home.home().utf8_str(), 0755), 0);
    ASSERT_EQ(::chmod(folder.utf8_str(), 0555), 0);

    // Root writes anywhere: the save runs in a child that gave that up.
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(3);
            ProjectSettings t;
            t.set("user", "new");
            bool saved = t.save(path);
            ::_exit(saved ? 1 : (t.isModified() ? 0 : 2));
        },
        ::testing::ExitedWithCode(0), "");
    ::chmod(folder.utf8_str(), 0755);
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(folderEntries(folder).size(), 1u);
}

// The fourth argument runs after the data is written and before the rename. Returning false
// abandons the write.
TEST_F(ProjectFileTest, WriteStoppedBeforeTheRenameLeavesTheOldFile)
{
    ASSERT_TRUE(writeBytes(path, "old contents"));

    wxString error;
    EXPECT_FALSE(writeFileAtomically(path, "new contents", &error, [] { return false; }));
    EXPECT_EQ(readBytes(path), "old contents");
    EXPECT_EQ(folderEntries(folder).size(), 1u) << "an abandoned write removes its temporary file";
    EXPECT_FALSE(error.empty());

    // A process that dies between writing and renaming.
    EXPECT_EXIT(writeFileAtomically(path, "new contents", nullptr, [] { ::_exit(0); return true; }),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readBytes(path), "old contents");

    // With the default arguments the write completes and replaces the contents.
    ASSERT_TRUE(writeFileAtomically(path, "new contents"));
    EXPECT_EQ(readBytes(path), "new contents");
}

// Replacing an existing 0640 file keeps 0640. A newly created file gets 0666 masked by the umask.
TEST_F(ProjectFileTest, ReplacedFileKeepsItsPermissions)
{
    ASSERT_TRUE(writeBytes(path, "old"));
    ASSERT_EQ(::chmod(path.utf8_str(), 0640), 0);
    ProjectSettings s;
    s.set("user", "a");
    ASSERT_TRUE(s.save(path));
    struct stat info {};
    ASSERT_EQ(::stat(path.utf8_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    wxString fresh = folder + "/fresh.dip";
    ASSERT_TRUE(s.save(fresh));
    ASSERT_EQ(::stat(fresh.utf8_str(), &info), 0);
    // The umask can only be read by setting it, so it is set to 0 and immediately restored. With a
    // mask of 022 the expected mode is 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask) << "a new project file is not private to a temp-file mode";
}

TEST_F(ProjectFileTest, ConfigurationFileIsNeverTouched)
{
    ASSERT_TRUE(home.writeConfig("centerDialogOnParent=0\n"));
    // The configuration file is backdated to 1000000000 seconds, so any rewrite shows up as a
    // changed mtime.
    utimbuf old{1000000000, 1000000000};
    ASSERT_EQ(::utime(home.configFile().utf8_str(), &old), 0);

    ProjectSettings s;
    s.set("user", "a");
    ASSERT_TRUE(s.markModified());
    ASSERT_TRUE(s.save(ProjectSettings::getLastProjectPath()));
    ASSERT_TRUE(s.load(ProjectSettings::getLastProjectPath()));
    // The file is checked only after releaseConfig() has run as well.
    releaseConfig();

    struct stat info {};
    ASSERT_EQ(::stat(home.configFile().utf8_str(), &info), 0);
    EXPECT_EQ(info.st_mtime, 1000000000);
    EXPECT_EQ(readBytes(home.configFile()), "centerDialogOnParent=0\n");
}

// Each refused name is written into a hand-made file next to ordinary user and date keys.
TEST_F(ProjectFileTest, LoadedKeysThatSaveRefusesAreLeftOutWithAWarning)
{
    // Names the parser takes but no project file may hold: with one, every
    // later save (last.dip included) would fail.
    const struct
    {
        const char* key;
        const char* why;
    } refused[] = {
        {"x:date", "a namespace prefix from a hand-edited file"},
        {":lead", "a colon first"},
        {"trail:", "a colon last"},
        {"a:b:c", "two colons"},
    };
    std::string wizard = "<user>u</user>";
    for (const auto& r : refused)
        wizard += std::string("<") + r.key + ">v</" + r.key + ">";
    wizard += "<date>%d.%m.%Y</date>";
    ASSERT_TRUE(writeBytes(path, "<?xml version=\"1.0\"?>\n<root><wizard>" + wizard + "</wizard></root>"));

    ProjectSettings s;
    std::vector<wxString> warnings;
    s.setWarningHandler([&warnings](const wxString& message) { warnings.push_back(message); });
    // The load succeeds, dropping each colon key with one warning that names the key in quotes and
    // the file path.
    ASSERT_TRUE(s.load(path)) << s.getLastError();
    ASSERT_EQ(warnings.size(), std::size(refused));
    for (size_t i = 0; i < std::size(refused); ++i) {
        SCOPED_TRACE(refused[i].why);
        wxString value;
        EXPECT_FALSE(s.lookup(refused[i].key, value));
        EXPECT_TRUE(warnings[i].Contains(wxString("\"") + refused[i].key + "\"")) << warnings[i];
        EXPECT_TRUE(warnings[i].Contains(path)) << warnings[i];
    }
    EXPECT_EQ(s.getString("user"), "u") << "the other settings load as before";
    EXPECT_EQ(s.getString("date"), "%d.%m.%Y");

    // Saving works, twice, under its own name and as last.dip.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(s.save(path)) << s.getLastError();
        EXPECT_TRUE(s.save(ProjectSettings::getLastProjectPath())) << s.getLastError();
        s.set("user", round == 0 ? "second" : "third");
    }
    ProjectSettings again;
    // Any warning here fails the test, proving the saved file holds none of the dropped keys.
    again.setWarningHandler([](const wxString& message) { ADD_FAILURE() << message.utf8_string(); });
    ASSERT_TRUE(again.load(path));
    EXPECT_EQ(again.getString("user"), "second");

    // Without a handler of its own the warning is logged here (no GUI).
    ProjectSettings logged;
    ASSERT_TRUE(writeBytes(path, "<root><wizard><x:y>1</x:y></wizard></root>"));
    ScopedCountingLog log;
    ASSERT_TRUE(logged.load(path));
    EXPECT_EQ(log.log.count, 1);
}

TEST_F(ProjectFileTest, DeepFileIsRefusedAsDamaged)
{
    // Deep enough that building and freeing the document would overflow the
    // stack: it must never reach the parser whole.
    std::string deep = "<?xml version=\"1.0\"?>\n<root><wizard><user>x</user></wizard>";
    // 300000 nested unclosed node tags. The load must fail with a "damaged" error, keep the
    // existing value and log nothing.
    for (int i = 0; i < 300000; ++i)
        deep += "<node name=\"n\" type=\"1\">";
    ASSERT_TRUE(writeBytes(path, deep));
    ProjectSettings s;
    s.set("user", "kept");
    ScopedCountingLog log;
    EXPECT_FALSE(s.load(path));
    EXPECT_TRUE(s.getLastError().Contains("damaged")) << s.getLastError();
    EXPECT_EQ(s.getString("user"), "kept");
    EXPECT_EQ(log.log.count, 0) << "the caller reports it";
}
