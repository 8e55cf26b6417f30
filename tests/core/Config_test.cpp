/*
 * Tests the per-user configuration store in a temporary home folder set up by TempHome.
 * getConfig() hands out the shared Config for that home, and releaseConfig() ends it; values set
 * before a release are read back by the next getConfig(). The tests cover where the folder and
 * file live, lookups that fall back along slash-separated key paths, and the parsing of typed
 * values. They also check that reading never creates, rewrites or logs anything, and that the
 * writers' text forms survive a release and reread.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <climits>
#include <fstream>
#include <sstream>

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "TempHome.h"
#include "core/Config.h"

namespace {

// Binary mode keeps line ends and a missing final line feed as they are, so the file can be
// compared byte for byte.
std::string readBytes(const wxString& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Counts every message the toolkit would show or print.
class CountingLog : public wxLog
{
public:
    int count = 0;

protected:
    // Every record is counted whatever its level, so even an informational message fails the
    // silence check.
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override { ++count; }
};

class ScopedCountingLog
{
public:
    // The destructor restores the previous target before the member log is destroyed, so the
    // toolkit never keeps a pointer to a dead log.
    ScopedCountingLog() { previous = wxLog::SetActiveTarget(&log); }
    ~ScopedCountingLog() { wxLog::SetActiveTarget(previous); }
    CountingLog log;

private:
    wxLog* previous = nullptr;
};

// There is no a/b/k and no c group, so lookups of those paths can only succeed by falling back to
// a/k or k.
const char* const layeredFile =
    "k=top\n"
    "only=top-only\n"
    "[a]\n"
    "k=in-a\n"
    "[a/b]\n"
    "own=in-a-b\n"
    "[x/y]\n"
    "k=in-x-y\n";

}

TEST(Config, PerUserFolderIsHomeDotAppNameAndIsCreatedWithoutAFile)
{
    TempHome home;
    Config& config = getConfig();
    EXPECT_EQ(config.getUserFolder(), home.userFolder());
    EXPECT_EQ(config.getConfigFileName(), home.configFile());

    struct stat info {};
    ASSERT_EQ(::stat(home.userFolder().utf8_str(), &info), 0) << "the first use must create the folder";
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The umask can only be read by setting it, so it is set to zero and restored at once.
    mode_t mask = ::umask(0);
    ::umask(mask);
    // With a umask of 022 the expected mode is 0777 & ~022 = 0755.
    EXPECT_EQ(info.st_mode & 0777, 0777 & ~mask) << "folder made with mode 0777 (less the umask)";

    wxString value;
    EXPECT_FALSE(config.getValue("centerDialogOnParent", value));
    releaseConfig();
    // The folder was created above, but reading alone must not bring a file into existence.
    EXPECT_FALSE(wxFileExists(home.configFile())) << "the configuration file must never be created";
}

TEST(Config, ToolkitGlobalConfigurationIsNeverCreatedOnDemand)
{
    TempHome home;
    getConfig();
    // With auto-creation the toolkit would make ~/.<appname> a file: the same
    // path as the per-user folder.
    EXPECT_EQ(wxConfigBase::Get(true), nullptr);
    EXPECT_TRUE(wxDirExists(home.userFolder()));
}

TEST(Config, GetValueFallsBackAlongTheKeyPath)
{
    TempHome home;
    ASSERT_TRUE(home.writeConfig(layeredFile));
    Config& config = getConfig();

    struct Case { const char* key; bool found; const char* value; };
    // The fallback keeps the last name and drops group segments from the end: a/b/c/k tries
    // a/b/c/k, a/b/k, then a/k and stops there. It never searches a deeper group, so a/own misses
    // a/b/own.
    const Case cases[] = {
        {"k", true, "top"},
        {"a/k", true, "in-a"},
        {"a/b/k", true, "in-a"},         // a/b/k missing: a/k comes before k
        {"a/b/c/k", true, "in-a"},       // a/b/k, then a/k
        {"c/d/k", true, "top"},          // c/k missing too: the bare name
        {"x/y/k", true, "in-x-y"},       // found at once
        {"x/k", true, "top"},
        {"a/b/own", true, "in-a-b"},
        {"a/own", false, ""},            // falling back never goes down a level
        {"a/b/only", true, "top-only"},
        {"missing", false, ""},
        {"a/b/missing", false, ""},
        {"a/b/", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        wxString value = "unchanged";
        EXPECT_EQ(config.getValue(c.key, value), c.found) << c.key;
        EXPECT_EQ(value, c.found ? wxString(c.value) : wxString("unchanged")) << c.key;
        // Only the four keys written exactly as in the file exist; keyExists applies no fallback.
        EXPECT_EQ(config.keyExists(c.key), wxString(c.key) == "k" || wxString(c.key) == "a/k"
                                               || wxString(c.key) == "x/y/k" || wxString(c.key) == "a/b/own")
            << "keyExists does not fall back: " << c.key;
    }
}

TEST(Config, TypedReadersParseTheirTextForms)
{
    TempHome home;
    ASSERT_TRUE(home.writeConfig("one=1\nzero=0\nyes=yes\nempty=\n"
                                 "int=42\nneg=-7\nmax=2147483647\nmin=-2147483648\n"
                                 "over=2147483648\nunder=-2147483649\nbig=3000000000\n"
                                 "junk=12abc\nreal=1.5\nexp=2e3\n"
                                 "list=a,,b,\nnonascii=Z\xc3\xbcrich\n"));
    Config& config = getConfig();

    struct BoolCase { const char* key; bool found; bool value; };
    // Only "1" reads as true: "yes" and an empty value are found but false. A missing key leaves
    // the caller's true in place.
    for (const BoolCase& c : {BoolCase{"one", true, true}, BoolCase{"zero", true, false},
                              BoolCase{"yes", true, false}, BoolCase{"empty", true, false},
                              BoolCase{"missing", false, true}}) {
        bool value = true;
        EXPECT_EQ(config.getBool(c.key, value), c.found) << c.key;
        EXPECT_EQ(value, c.value) << c.key;
    }

    struct IntCase { const char* key; bool ok; int value; };
    // "over" is INT_MAX + 1 and "under" is INT_MIN - 1; both are refused, and every failed read
    // leaves the 99 untouched.
    for (const IntCase& c : {IntCase{"int", true, 42}, IntCase{"neg", true, -7},
                             IntCase{"max", true, INT_MAX}, IntCase{"min", true, INT_MIN},
                             IntCase{"over", false, 99}, IntCase{"under", false, 99},
                             IntCase{"big", false, 99}, IntCase{"junk", false, 99},
                             IntCase{"empty", false, 99}, IntCase{"missing", false, 99}}) {
        int value = 99;
        EXPECT_EQ(config.getInt(c.key, value), c.ok) << c.key << ": values outside int are refused, not truncated";
        EXPECT_EQ(value, c.value) << c.key;
    }

    double real = 0;
    EXPECT_TRUE(config.getDouble("real", real));
    EXPECT_DOUBLE_EQ(real, 1.5);
    EXPECT_TRUE(config.getDouble("exp", real));
    EXPECT_DOUBLE_EQ(real, 2000.0);
    real = 7;
    // Trailing junk makes the read fail without overwriting the earlier value.
    EXPECT_FALSE(config.getDouble("junk", real));
    EXPECT_DOUBLE_EQ(real, 7);

    wxArrayString list;
    list.Add("stale");
    EXPECT_TRUE(config.getStringList("list", list));
    // "a,,b," gives just a and b: the stale entry is dropped and the empty items between and after
    // commas are skipped.
    ASSERT_EQ(list.size(), 2u) << "the list is cleared and empty items are skipped";
    EXPECT_EQ(list[0], "a");
    EXPECT_EQ(list[1], "b");

    wxString text;
    EXPECT_TRUE(config.getValue("nonascii", text));
    EXPECT_EQ(text, wxString::FromUTF8("Z\xc3\xbcrich"));
}

TEST(Config, CentringFlagIsMissingZeroOrOne)
{
    struct Case { const char* file; bool found; bool value; };
    const Case cases[] = {
        {"", false, true},
        {"centerDialogOnParent=0\n", true, false},
        {"centerDialogOnParent=1\n", true, true},
        {"centerDialogOnParent=true\n", true, false},
    };
    for (const Case& c : cases) {
        TempHome home;
        if (*c.file) {
            ASSERT_TRUE(home.writeConfig(c.file));
        }
        bool centre = true;  // callers start from "centre"
        EXPECT_EQ(getConfig().getBool("centerDialogOnParent", centre), c.found) << c.file;
        EXPECT_EQ(centre, c.value) << c.file;
    }
}

TEST(Config, UsingTheStoreLeavesTheFileUntouched)
{
    TempHome home;
    // Spacing, a comment and no final line feed: any rewrite would show.
    const std::string bytes = "; my settings\ncenterDialogOnParent = 0\n[grp]\n  k=v\t\nlast=1";
    ASSERT_TRUE(home.writeConfig(bytes));
    // An old fixed timestamp makes any rewrite show in st_mtime, even one made within the same
    // second.
    struct utimbuf old { 1000000000, 1000000000 };
    ASSERT_EQ(::utime(home.configFile().utf8_str(), &old), 0);

    {
        Config& config = getConfig();
        wxString text;
        bool flag = true;
        int number = 0;
        config.getBool("centerDialogOnParent", flag);
        config.getValue("grp/sub/k", text);
        config.getValue("missing/key", text);
        config.getInt("last", number);
        config.keyExists("grp/k");
        releaseConfig();
    }

    EXPECT_EQ(readBytes(home.configFile()), bytes);
    struct stat info {};
    ASSERT_EQ(::stat(home.configFile().utf8_str(), &info), 0);
    EXPECT_EQ(info.st_mtime, old.modtime) << "the file must not be rewritten";
}

TEST(Config, ValuesAreTakenLiterallyAndBadFilesStaySilent)
{
    TempHome home;
    ScopedCountingLog logs;
    // Unclosed and empty group headers, lines without a key or an equals sign, and a name in
    // invalid UTF-8 surround the two lines that are checked.
    ASSERT_TRUE(home.writeConfig("path=$HOME/x ${USER}\n[unclosed\n=novalue\n = \nbroken line without equals\n"
                                 "[]\nx=1\n[/]\n[a/../..]\ny=2\n[ok]\nk=v\n\xff\xfe=bad utf8\n"));
    Config& config = getConfig();
    wxString value;
    ASSERT_TRUE(config.getValue("path", value));
    EXPECT_EQ(value, "$HOME/x ${USER}") << "environment variables must not be expanded";
    EXPECT_TRUE(config.getValue("ok/k", value));
    EXPECT_EQ(value, "v");
    // Flushing pushes any buffered messages to the counter before the count is read.
    wxLog::FlushActive();
    EXPECT_EQ(logs.log.count, 0) << "a malformed file must not produce messages";
}

TEST(Config, WritersStoreTheirTextForms)
{
    TempHome home;
    Config& config = getConfig();
    wxArrayString items;
    items.Add("a");
    items.Add("b c");
    EXPECT_TRUE(config.setBool("flag", false));
    EXPECT_TRUE(config.setInt("count", -12));
    EXPECT_TRUE(config.setDouble("ratio", 0.25));
    EXPECT_TRUE(config.setStringList("items", items));
    // Releasing before the reread makes the values come from a new Config, not from the one that
    // wrote them.
    releaseConfig();

    Config& reread = getConfig();
    wxString text;
    EXPECT_TRUE(reread.getValue("flag", text));
    // false is written as "0", the same form the bool reader takes as false.
    EXPECT_EQ(text, "0");
    EXPECT_TRUE(reread.getValue("count", text));
    EXPECT_EQ(text, "-12");
    EXPECT_TRUE(reread.getValue("ratio", text));
    EXPECT_EQ(text, "0.25");
    EXPECT_TRUE(reread.getValue("items", text));
    // The items are joined with commas as they are, so the blank inside "b c" stays.
    EXPECT_EQ(text, "a,b c");
}
