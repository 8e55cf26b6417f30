/*
 * Checks the wizard's page logic and its settings table as plain functions, with no window: which
 * format the radios mean, which page comes next or before, what each page checks when left
 * forward, how the start page enables its controls and the automatic-mapping box, when an other
 * delimiter is complete, and how connection parameters come out of project settings. The settings
 * tests cover where the default password comes from, each control's default value and kind, and
 * which keys name ruler markers. Each test feeds a table of rows to one or two functions and
 * compares the results, and each row's why text names the case that failed.
 */
#include <gtest/gtest.h>

#include "core/ProjectSettings.h"
#include "core/TempHome.h"
#include "wizard/WizardPageFlow.h"
#include "wizard/WizardSettings.h"

namespace {

using P = WizardPageId;
using F = InputFormat;

// Turns a page id into text so a failed comparison prints names; any value outside the listed ids
// gives ?.
const char* name(P p)
{
    switch (p) {
    case P::none: return "none";
    case P::start: return "start";
    case P::database: return "database";
    case P::inputFile: return "inputFile";
    case P::fixedWidth: return "fixedWidth";
    case P::delimited: return "delimited";
    case P::fieldDefaults: return "fieldDefaults";
    case P::final: return "final";
    }
    return "?";
}

TEST(WizardPageFlow, InputFormatFromTheThreeRadios)
{
    struct Row { bool xml, csv; F expected; const char* why; };
    const Row rows[] = {
        {true, false, F::xml, "XML selected"},
        {false, true, F::delimited, "delimited selected"},
        {false, false, F::fixedWidth, "neither XML nor delimited: fixed-width"},
        {true, true, F::xml, "XML is asked first"},
    };
    // With both radios set the result is XML because XML is tested first; with neither,
    // fixed-width follows, having no argument of its own.
    for (const Row& r : rows)
        EXPECT_EQ(inputFormatOf(r.xml, r.csv), r.expected) << r.why;
}

TEST(WizardPageFlow, PageGraphForwardAndBack)
{
    struct Row { P page; F format; P next; P back; const char* why; };
    const Row rows[] = {
        {P::start, F::xml, P::database, P::none, "the start page has no Back"},
        {P::database, F::delimited, P::inputFile, P::start, "database always leads to the input file"},
        {P::inputFile, F::xml, P::fieldDefaults, P::database, "XML skips both format pages"},
        {P::inputFile, F::delimited, P::delimited, P::database, "delimited input gets its page"},
        {P::inputFile, F::fixedWidth, P::fixedWidth, P::database, "fixed-width input gets the ruler"},
        {P::delimited, F::delimited, P::fieldDefaults, P::inputFile, "delimited page returns to input"},
        {P::fixedWidth, F::fixedWidth, P::fieldDefaults, P::inputFile, "ruler page returns to input"},
        {P::fieldDefaults, F::delimited, P::final, P::inputFile,
         "Back from field defaults lands on the input file page, not the format page"},
        {P::fieldDefaults, F::fixedWidth, P::final, P::inputFile, "the same for fixed-width"},
        {P::final, F::xml, P::none, P::fieldDefaults, "the final page only finishes"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_STREQ(name(nextPage(r.page, r.format)), name(r.next));
        // previousPage takes no format, so Back from field defaults cannot tell which format page
        // was used and goes to the input file page for every format.
        EXPECT_STREQ(name(previousPage(r.page)), name(r.back));
    }
}

TEST(WizardPageFlow, ForwardChecksPerPage)
{
    struct Row {
        P leaving;
        WizardChoices choices;
        ForwardCheck::Kind kind;
        int64_t offset;
        unsigned length;
        const char* why;
    };
    // Sets the start choice, the format and the three fixed-width values; every other field keeps
    // the default WizardChoices gives it.
    auto choices = [](StartChoice s, F f, bool fixed, long len, long off) {
        WizardChoices c;
        c.startChoice = s;
        c.format = f;
        c.fixedRecordLength = fixed;
        c.recordLength = len;
        c.firstRecordOffset = off;
        return c;
    };
    // Sample offset and record length are non-zero only when leaving the input file page for
    // fixed-width input: a fixed record length gives length 100 and offset 50; records by lines
    // keep offset 7 with length 0, meaning uncut; delimited input ignores the fixed-width values;
    // negative spin values become 0.
    const Row rows[] = {
        {P::start, choices(StartChoice::loadFile, F::xml, false, 0, 0), ForwardCheck::loadProjectFromText, 0, 0,
         "load: the file named in the field"},
        {P::start, choices(StartChoice::reuseLast, F::xml, false, 0, 0), ForwardCheck::loadLastProject, 0, 0,
         "reuse: last.dip"},
        {P::start, choices(StartChoice::createNew, F::xml, false, 0, 0), ForwardCheck::startNewProject, 0, 0,
         "new: reset the controls"},
        {P::database, choices(StartChoice::createNew, F::xml, false, 0, 0), ForwardCheck::testConnection, 0, 0,
         "the database page always tests the connection"},
        {P::inputFile, choices(StartChoice::createNew, F::xml, true, 100, 50), ForwardCheck::none, 0, 0,
         "XML input gets no sample test"},
        {P::inputFile, choices(StartChoice::createNew, F::delimited, true, 100, 50), ForwardCheck::loadSample, 0, 0,
         "delimited input samples from byte 0 uncut, whatever the fixed-width controls hold"},
        {P::inputFile, choices(StartChoice::createNew, F::fixedWidth, true, 100, 50), ForwardCheck::loadSample, 50,
         100, "fixed length: record length and offset"},
        {P::inputFile, choices(StartChoice::createNew, F::fixedWidth, false, 100, 7), ForwardCheck::loadSample, 7, 0,
         "records by lines: no cutting, offset still counts"},
        {P::inputFile, choices(StartChoice::createNew, F::fixedWidth, true, -3, -1), ForwardCheck::loadSample, 0, 0,
         "negative spin values count as none"},
        {P::delimited, choices(StartChoice::createNew, F::delimited, false, 0, 0), ForwardCheck::checkDelimiter, 0,
         0, "the delimited page checks its \"other\" delimiter"},
        {P::fixedWidth, choices(StartChoice::createNew, F::fixedWidth, true, 100, 0), ForwardCheck::none, 0, 0,
         "the ruler page has no check"},
        {P::fieldDefaults, choices(StartChoice::createNew, F::xml, false, 0, 0), ForwardCheck::checkFormats, 0, 0,
         "the field defaults page checks its date and time formats"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        const ForwardCheck c = forwardCheck(r.leaving, r.choices);
        EXPECT_EQ(c.kind, r.kind);
        EXPECT_EQ(c.sampleOffset, r.offset);
        EXPECT_EQ(c.sampleRecordLength, r.length);
    }
}

TEST(WizardPageFlow, StartPageEnablingAndAutomaticMapping)
{
    // The argument tells whether a last.dip is present; reuse is preselected and enabled only
    // then.
    EXPECT_EQ(initialStartChoice(true), StartChoice::reuseLast) << "last.dip preselects reuse";
    EXPECT_EQ(initialStartChoice(false), StartChoice::createNew) << "without it, a new project";
    EXPECT_TRUE(reuseChoiceEnabled(true));
    EXPECT_FALSE(reuseChoiceEnabled(false)) << "nothing to reuse";

    // As the row texts read, LinkState's first member is whether automatic mapping is ticked and
    // its second whether the box can be changed; the project file field is enabled only for the
    // load choice.
    struct Row { StartChoice choice; bool fileEnabled; LinkState afterLoad; const char* why; };
    const Row rows[] = {
        {StartChoice::loadFile, true, {false, false},
         "a loaded project keeps its own mappings: automatic mapping off and locked"},
        {StartChoice::reuseLast, false, {false, true}, "the previous run: off but changeable"},
        {StartChoice::createNew, false, {true, true}, "a load while new is selected ticks it"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(projectFileEnabled(r.choice), r.fileEnabled);
        EXPECT_EQ(linkStateAfterLoad(r.choice), r.afterLoad);
    }
    // Starting a new project gives the same ticked, changeable state as a load while new is
    // selected.
    EXPECT_EQ(linkStateForNewProject(), (LinkState{true, true}));
}

TEST(WizardPageFlow, OtherDelimiterNeedsItsText)
{
    struct Row { bool other; const char* text; bool complete; const char* why; };
    // Only the other delimiter needs text, and a single blank is enough, so the text is not
    // trimmed before the check.
    const Row rows[] = {
        {false, "", true, "a fixed delimiter needs no text"},
        {true, "|", true, "other with its text"},
        {true, " ", true, "a blank is a delimiter too"},
        {true, "", false, "an empty other delimiter would make one field per record"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(delimiterChoiceComplete(r.other, r.text), r.complete) << r.why;
}

TEST(WizardPageFlow, ConnectionParametersFromControlValues)
{
    ProjectSettings values;
    values.set("server", "db.example");
    values.set("database_path", "/data/a b.fdb");
    values.set("user", "ann");
    values.set("password", "p;w\"d");
    values.set("database_charset", "WIN1252");
    values.set("input_file", "not a connection key");
    // Only the five connection keys are read; input_file is set to show that other keys are
    // ignored.
    const ConnectionParameters p = connectionParameters(values);
    EXPECT_EQ(p.server, "db.example");
    EXPECT_EQ(p.databasePath, "/data/a b.fdb");
    EXPECT_EQ(p.user, "ann");
    EXPECT_EQ(p.password, "p;w\"d") << "passed on exactly, never trimmed or quoted";
    EXPECT_EQ(p.charset, "WIN1252");
    // The character set alone is trimmed, " latin1 " becoming latin1, while the password above is
    // passed on as stored.
    values.set("database_charset", " latin1 ");
    EXPECT_EQ(connectionParameters(values).charset, "latin1")
        << "the server refuses a character set with blanks around it";

    // A settings object with no keys at all.
    ProjectSettings empty;
    const ConnectionParameters e = connectionParameters(empty);
    EXPECT_TRUE(e.server.empty() && e.databasePath.empty() && e.user.empty() && e.password.empty() &&
                e.charset.empty())
        << "missing keys read as empty (embedded engine, no password)";
}

TEST(WizardSettingsTable, DefaultPasswordComesOnlyFromTheConfiguration)
{
    struct Row { const char* config; const char* expected; const char* why; };
    const Row rows[] = {
        {"", "", "no configuration file: no password at all (none is built in)"},
        {"centerDialogOnParent=0\n", "", "a file without the key"},
        {"defaultPassword=s3cret\n", "s3cret", "the key gives the field's default"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        // A fresh TempHome per row, with a configuration file written only when the row has text,
        // so the first row runs with none.
        TempHome home;
        if (*r.config) {
            ASSERT_TRUE(home.writeConfig(r.config));
        }
        // The wizard's default for the password field has to match defaultPassword() in every
        // case.
        EXPECT_EQ(defaultPassword(), r.expected);
        EXPECT_EQ(wizardDefault("password"), r.expected);
    }
}

TEST(WizardSettingsTable, DefaultsAndKinds)
{
    struct Row { const char* key; ControlKind kind; const char* value; };
    // The defaults a new project starts with; the date and time formats end
    // in three blanks.
    const Row rows[] = {
        {"database_path", ControlKind::textField, "c:\\example\\database.fdb"},
        {"user", ControlKind::textField, "SYSDBA"},
        {"database_charset", ControlKind::comboBox, "UTF8"},
        {"formatXML", ControlKind::radioButton, "1"},
        {"formatCSV", ControlKind::radioButton, "0"},
        {"input_file", ControlKind::textField, ""},
        {"file_charset", ControlKind::comboBox, "UTF-8"},
        {"link", ControlKind::checkBox, "1"},
        {"date", ControlKind::textField, "%Y-%m-%d   "},
        {"time", ControlKind::textField, "%H:%M:%S   "},
        {"tstmp", ControlKind::textField, "%Y-%m-%dT%H:%M:%S"},
        {"decsep", ControlKind::textField, "."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        // ASSERT stops the row on a missing entry, since s is dereferenced next.
        const WizardSetting* s = findWizardSetting(r.key);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->kind, r.kind);
        EXPECT_EQ(wizardDefault(r.key), r.value);
    }
    EXPECT_EQ(findWizardSetting("marker_1"), nullptr) << "markers are no control";
    EXPECT_EQ(findWizardSetting("Server"), nullptr) << "keys are case-sensitive";
    // The server default comes from the machine, so only its being non-empty is checked.
    EXPECT_FALSE(wizardDefault("server").empty()) << "the local machine's name";
}

TEST(WizardSettings, MarkerKeys)
{
    struct Row { const char* key; bool marker; const char* why; };
    const Row rows[] = {
        {"marker_1", true, "the first marker"},
        {"marker_12", true, "several digits"},
        {"marker_", false, "no number"},
        {"marker_1a", false, "not all digits"},
        {"marker_-1", false, "a sign is no digit"},
        {"Marker_1", false, "keys are case-sensitive"},
        {"xmarker_1", false, "the prefix starts the key"},
        {"server", false, "a control's key"},
    };
    // A marker key is marker_ in lower case followed by one or more digits and nothing else.
    for (const Row& r : rows)
        EXPECT_EQ(isMarkerKey(r.key), r.marker) << r.key << ": " << r.why;
    // markerKey has to build keys isMarkerKey accepts, here for marker number 3.
    EXPECT_TRUE(isMarkerKey(markerKey(3)));
}

} // namespace
