// Bad and awkward input files through the whole import, as a user meets
// them: the file loaded by the main window's loader, the nodes mapped, the
// run started by its command, every box and record prompt answered, and the
// committed rows read back on a connection of their own. Each case states
// what the user must see and what must end up in the table; a hang, a crash
// or a toolkit assertion fails the test by itself.
#include "gui/RunTestSupport.h"

#include "core/AdvancedMessageDialog.h"
#include "core/InputAnalysis.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/regex.h>
#include <wx/stattext.h>

#include <string>
#include <vector>

namespace {

// Builds the path of a checked-in case file under the hostile folder of the test data directory
// set at build time. Generated inputs do not come through here: runCase is given their folder
// directly.
wxString hostileFile(const wxString& name)
{
    return wxString(QV_TEST_DATA_DIR) + "/hostile/" + name;
}

// Control characters shown by name, so that a failure prints readably;
// the clock time the toolkit's log puts before a parser message as {time}.
wxString visible(const wxString& text)
{
    // Compiled once and shared by every call. It matches an hh:mm:ss: prefix at the start of the
    // text or right after a newline, which is where the toolkit's log puts its clock time before a
    // parser message.
    static wxRegEx clock("(^|\n)[0-9][0-9]:[0-9][0-9]:[0-9][0-9]: ");
    wxString out;
    // NUL and CR are replaced by names so that a failure message prints readably. LF is copied as
    // it is, because the expected strings spell it out as \n.
    for (wxUniChar c : text) {
        if (c == 0)
            out += "<NUL>";
        else if (c == '\r')
            out += "<CR>";
        else
            out += c;
    }
    // Group 1 keeps the newline that preceded the clock, so the line layout survives. For example,
    // "...\n\n12:34:56: Error: XML parsing error" becomes "...\n\n{time}: Error: XML parsing
    // error", which matches the XML cases' expected boxes whatever the time of the run.
    clock.ReplaceAll(&out, "\\1{time}: ");
    return out;
}

// Walks the window tree depth first, appending each static text's label in child order. The
// recursion also enters every child that is not a static text, so texts on nested panels are found
// too. For example, a box with a title and a message gives "Inconsistent lines | Row 2 contains 2
// values, while previous rows had 3 values.".
void collectTexts(wxWindow* window, wxString& out)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child)) {
            wxString label = text->GetLabel();
            // The box wraps its texts itself; compare them unwrapped.
            label.Replace("\n", " ");
            // The separator goes only between labels, so a box with a single text yields that text
            // alone.
            if (!out.empty())
                out += " | ";
            out += label;
        }
        collectTexts(child, out);
    }
}

// Any box the program shows, recorded as "Caption: message" and answered as
// a user who reads it and goes on: Yes to a question, OK (or Continue) to
// the rest. The options dialog starts a quick import that inserts new
// records and reports errors.
class AnyBox : public wxModalExpectation
{
public:
    // Marking the expectation optional lets wxTEST_DIALOG accept fewer dialogs than the AnyBox
    // objects passed to it. That is why every call site can list a fixed number of them, whether
    // the step shows no box or several.
    explicit AnyBox(std::vector<wxString>* seen) : seen(seen) { m_isOptional = true; }

    // The value returned becomes the dialog's modal result. The plain message box is tried first,
    // then the program's advanced box, then the options dialog. Any other dialog gets wxID_NONE
    // and is not recorded in the list.
    int Invoke(wxDialog* dlg) const override
    {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dlg)) {
            seen->push_back(box->GetCaption() + ": " + visible(box->GetMessage()));
            // A box with Yes and No buttons, such as "Do you wish to commit?", is answered Yes, so
            // the run commits whatever it imported. Any other message box is answered OK.
            return (box->GetMessageDialogStyle() & wxYES_NO) ? wxID_YES : wxID_OK;
        }
        if (auto* box = dynamic_cast<AdvancedMessageDialog*>(dlg)) {
            wxString texts;
            collectTexts(box, texts);
            // The "[box] " prefix tells these apart from plain message boxes in the expected
            // lists, which carry "Caption: message" instead.
            seen->push_back("[box] " + visible(texts));
            return wxOK;
        }
        if (auto* options = dynamic_cast<ImportOptionsDialog*>(dlg)) {
            // The quick-import settings are applied to the live dialog before it is closed with
            // OK. "[options]" is recorded so that runCase can check where the dialog came in the
            // sequence of boxes.
            quickImport(true, false, true)(options);
            seen->push_back("[options]");
            return wxID_OK;
        }
        return wxID_NONE;
    }

protected:
    // This text is what the testing hook names when it reports an expectation that did not match.
    wxString GetDefaultDescription() const override { return "a box of the program"; }

private:
    // The pointer is not owned. The vector belongs to the caller and must outlive the
    // wxTEST_DIALOG call that uses this object.
    std::vector<wxString>* seen;
};

// Chooses which loader load() calls for a case.
enum class Format { delimited, fixedWidth, xml };

// For delimited and fixed-width files, runCase puts the table node's name (the file name without
// its extension) in front of the path. XML paths are used as they are written.
struct Mapping
{
    const char* path;     // below the input tree's root; for a text file "" is its table node
    const char* column;   // table or column name
    // Passed to map() with the column, so the node becomes part of the key. The key decides
    // whether rows are updated or inserted.
    bool key;
};

// A single row of a case table, written as an aggregate in the member order below. The `why` text
// is what SCOPED_TRACE prints on any failure.
struct HostileCase
{
    const char* file;   // in tests/data/hostile, or made by the test's generator
    Format format;
    std::vector<std::pair<const char*, const char*>> settings;   // over the group's defaults
    // An empty mapping also means that no run is started, and that only the load boxes and the
    // still-empty table are checked.
    std::vector<Mapping> mapping;   // empty: the file must not load
    std::vector<const char*> loadBoxes;   // "Caption: message", {file} for the input's path
    // The answers are copied into the fixture's queue just before the run and are used one per
    // record prompt, in order.
    std::vector<RecordDialog::Answer> answers;   // in prompt order; Skip for the rest
    std::vector<const char*> prompts;     // "CODE: message [COLUMN=value]"
    // These boxes leave out "[options]": runCase inserts it where the options dialog is expected
    // to appear.
    std::vector<const char*> runBoxes;    // of the run; the options dialog's place is added
    const char* rows;   // the committed rows as the group's listing gives them
    const char* why;
};

// Answers for record prompts. In the big-integers case, the first prompt is answered with setNull
// and the next two with skip, which is how three of its five records end up imported.
const RecordDialog::Answer skip{wxID_OK, true};
const RecordDialog::Answer setNull{wxID_APPLY, true};

// Converts each UTF-8 literal and puts the path actually loaded in place of every "{file}".
// Generated and temporary files live in a per-run folder, so their paths cannot be written into
// the cases.
std::vector<wxString> expand(const std::vector<const char*>& texts, const wxString& file)
{
    std::vector<wxString> out;
    for (const char* t : texts) {
        wxString s = wxString::FromUTF8(t);
        s.Replace("{file}", file);
        out.push_back(s);
    }
    return out;
}

// Puts each text on its own indented line, so that a failed EXPECT_EQ shows the two lists one
// entry per line. For example, {"a", "b"} gives "\n    a\n    b". An empty list becomes "(none)"
// rather than an empty string.
wxString joined(const std::vector<wxString>& texts)
{
    wxString out;
    for (const wxString& t : texts)
        out += "\n    " + t;
    return out.empty() ? wxString("\n    (none)") : out;
}

// Replaces the base fixture's per-test setup with one setup per case. Several cases therefore run
// inside one test against a single database.
class HostileInputTest : public RunImportFixture
{
protected:
    // Each case gets its own main window, session and tables; the cases of
    // a test share its database.
    void SetUp() override {}
    // A case stopped by a failed ASSERT still has its main window. It is ended here before the
    // database is released.
    void TearDown() override
    {
        if (frame)
            endCase();
        // The database is released only after endCase, since the session must first let go of the
        // tables.
        database.reset();
    }

    // A new main window and session over tables made afresh, as after
    // starting the program and finishing the wizard.
    void startCase(const char* connectionCharset)
    {
        // This leaves frame set when a case returned early, so the leftover window and session are
        // torn down before new ones are made.
        if (frame)
            endCase();   // after a case that stopped half-way
        // The base setup makes the main window and session that this case will use.
        RunImportFixture::SetUp();
        // For any character set other than UTF8, the session is connected again with that set. An
        // ASSERT here returns from startCase only, which is why runCase checks HasFatalFailure
        // afterwards.
        if (std::string(connectionCharset) != "UTF8") {
            DatabaseSession& s = getDatabaseSession();
            const TempDatabase& t = *database;
            ASSERT_TRUE(s.connect(stdToWx(t.server()), stdToWx(t.path()), stdToWx(t.user()),
                                  stdToWx(t.password()), connectionCharset));
            s.acceptCandidate();
        }
        // Several cases expect the inconsistent-lines warnings among their load boxes, so that
        // warning's state is reset for each case.
        resetInconsistentLinesWarning();
        seenPrompts.clear();
        // Records each record prompt as "CODE: message [COLUMN=value ...]", with the values in the
        // order p.values yields them. A value that getValue does not supply is shown as [null],
        // and NUL and CR are named by visible(). One such entry is "INVALID_VALUE: ... INTEGER
        // (32bit). [QTY=2<NUL>0]".
        onPrompt = [this](const RecordDialog::Prompt& p) {
            wxString values;
            if (p.values)
                for (const auto& entry : *p.values) {
                    wxString value;
                    if (!p.values->getValue(entry.first, value))
                        value = "[null]";
                    values += (values.empty() ? "" : " ") + entry.first->getDbName() + "=" + value;
                }
            seenPrompts.push_back(p.code + ": " + p.message + " [" + visible(values) + "]");
        };
    }

    // Clearing frame keeps TearDown and the next startCase from ending this case a second time.
    // Clearing prompts and answers keeps unused answers out of the next case.
    void endCase()
    {
        // The session lets go of the tables, so the next case can make them anew.
        RunImportFixture::TearDown();
        frame = nullptr;
        prompts.clear();
        answers.clear();
    }

    // Loads as the wizard's end does: a failed load leaves no input tree.
    bool load(Format format, const wxString& file)
    {
        // The switch covers every Format value, so `loaded` is only false when the chosen loader
        // fails.
        bool loaded = false;
        switch (format) {
        case Format::delimited: loaded = loadCsv(file); break;
        case Format::fixedWidth: loaded = loadFixedWidth(file); break;
        case Format::xml: loaded = loadXml(file); break;
        }
        // Emptying the tree on failure leaves nothing to map, and runCase then expects the run
        // command to be disabled.
        if (!loaded)
            frame->inputTree->DeleteAllItems();
        return loaded;
    }

    // Settings are applied in two layers: first the group's defaults, then the case's own
    // settings, so a case overrides its group. The sequence is: load and check the boxes, map and
    // run, compare the boxes and prompts, then read back the committed rows.
    void runCase(const HostileCase& c, const wxString& file, const char* tables, const char* listing,
                 const std::vector<std::pair<const char*, const char*>>& defaults,
                 const char* connectionCharset = "UTF8")
    {
        // Each failure inside this case is labelled with the case's file and its `why` text.
        SCOPED_TRACE(wxString::Format("%s: %s", c.file, c.why).utf8_str().data());
        startCase(connectionCharset);
        // A failed connect in startCase leaves no session to work with, so the case stops here.
        if (HasFatalFailure())
            return;
        createTables(tables);
        for (const auto& s : defaults)
            frame->settings.set(s.first, s.second);
        for (const auto& s : c.settings)
            frame->settings.set(s.first, s.second);

        std::vector<wxString> loadSeen;
        bool loaded = false;
        // Four optional boxes are offered during the load. The cases expect at most two, so any
        // unexpected extra box is still answered and recorded, and shows up in the comparison that
        // follows.
        wxTEST_DIALOG(loaded = load(c.format, file), AnyBox(&loadSeen), AnyBox(&loadSeen), AnyBox(&loadSeen),
                      AnyBox(&loadSeen));
        EXPECT_EQ(joined(loadSeen), joined(expand(c.loadBoxes, file))) << "boxes while loading";
        // A case with a mapping is expected to load, and a case without one is expected to fail.
        EXPECT_EQ(loaded, !c.mapping.empty()) << "whether the file loads";
        // Takes the absent node's parent from the part before the last slash, and checks that none
        // of its children has the last part as its text. For "people/person/secret", the children
        // of "people/person" must not include "secret".
        if (loaded && absentNode) {
            const wxTreeItemId person = item(wxString(absentNode).BeforeLast('/'));
            wxTreeItemIdValue cookie;
            for (wxTreeItemId i = frame->inputTree->GetFirstChild(person, cookie); i.IsOk();
                 i = frame->inputTree->GetNextChild(person, cookie))
                EXPECT_NE(frame->inputTree->GetItemText(i), wxString(absentNode).AfterLast('/'));
        }

        std::vector<wxString> runSeen;
        if (loaded && !c.mapping.empty()) {
            // The table node is named after the file without its extension. For ragged-short.csv
            // the path "" maps "ragged-short" itself, and "id" becomes "ragged-short/id".
            const wxString table = wxFileName(file).GetName();
            for (const Mapping& m : c.mapping) {
                wxString path = wxString::FromUTF8(m.path);
                if (c.format != Format::xml)
                    path = path.empty() ? table : table + "/" + path;
                // A failed mapping returns from runCase with frame still set. TearDown, or the
                // next startCase, then ends that case.
                ASSERT_NE(map(path, wxString::FromUTF8(m.column), m.key), nullptr) << path;
            }
            EXPECT_TRUE(frame->isCommandEnabled(idRunImport));
            // These are consumed by the fixture's record prompts in order. Per the case's own
            // rule, prompts beyond the list are skipped.
            answers.assign(c.answers.begin(), c.answers.end());
            wxTEST_DIALOG(runCommand(), AnyBox(&runSeen), AnyBox(&runSeen), AnyBox(&runSeen),
                          AnyBox(&runSeen));
            // The options dialog comes first, after the warning of short columns.
            std::vector<wxString> expected = expand(c.runBoxes, file);
            // When the truncated-data warning is expected first, the options dialog is expected
            // right after it, at index 1, and otherwise at index 0. For long-value.csv, the
            // expected list becomes the warning, then "[options]", then "Partial import: 1 of 2
            // records imported...".
            const bool shortColumns = !expected.empty() && expected[0].StartsWith("[box] Possible truncated data");
            expected.insert(expected.begin() + (shortColumns ? 1 : 0), "[options]");
            EXPECT_EQ(joined(runSeen), joined(expected)) << "boxes of the run";
            EXPECT_EQ(joined(seenPrompts), joined(expand(c.prompts, file))) << "record prompts";
            // Whether the run completed, stopped or was partial, its transaction must be closed by
            // the time runCommand returns.
            EXPECT_FALSE(runTransactionOpen()) << "the run's transaction is ended";
        } else {
            // A file that does not load leaves no mapping, so the run command must stay disabled.
            EXPECT_FALSE(frame->isCommandEnabled(idRunImport)) << "nothing to run";
        }
        EXPECT_EQ(wxString::FromUTF8(committed(listing).c_str()), wxString::FromUTF8(c.rows)) << "committed rows";
        endCase();
    }

    // Filled by the onPrompt handler set in startCase, and cleared at the start of each case.
    std::vector<wxString> seenPrompts;
    // A path of the input tree that must not exist after the load.
    const char* absentNode = nullptr;
};

// The people of a text file: id, name, qty.
const char* const peopleTable =
    "recreate table PEOPLE (ID integer not null primary key, NAME varchar(40), QTY integer)";
const char* const peopleRows =
    "select coalesce(cast(list(ID || '=' || replace(coalesce(NAME, '<null>'), ascii_char(0), '<NUL>') || ':' || "
    "coalesce(QTY, '<null>'), ';') as varchar(2000)), '<none>') from (select * from PEOPLE order by ID)";
// The empty path maps the file's table node to PEOPLE, and id is the key.
const std::vector<Mapping> peopleMapping = {{"", "PEOPLE", false}, {"id", "ID", true}, {"name", "NAME", false},
                                            {"qty", "QTY", false}};

// With no defaults, the delimited cases run with the settings the main window starts with, apart
// from those each case sets.
const std::vector<std::pair<const char*, const char*>> delimitedDefaults = {};

const char* const readFailed = "Failed to convert data at offset %d.\nIt seems that the input file is not encoded "
                               "with UTF-8 encoding.\n\nPlease try with some other character set";

} // namespace

// Each case recreates PEOPLE, so no rows from one case are carried into the next.
TEST_F(HostileInputTest, DelimitedFiles)
{
    // The fields in each row follow HostileCase's order: file, format, settings, mapping,
    // loadBoxes, answers, prompts, runBoxes, rows, why.
    const HostileCase cases[] = {
        {"empty.csv", Format::delimited, {}, {},
         {"Warning: The input file is empty."}, {}, {}, {}, "<none>",
         "an empty file has nothing to map"},
        {"header-only.csv", Format::delimited, {}, {},
         {"Warning: No data found in input file (only column names)"}, {}, {}, {}, "<none>",
         "column names alone are no data"},
        {"bom-utf8.csv", Format::delimited, {}, peopleMapping, {}, {}, {},
         {"Import complete: All 2 records imported.\nDo you wish to commit?"}, "1=Ann:10;2=Bob:20",
         "a UTF-8 byte-order mark must not become part of the first column's name or value"},
        {"bom-utf8-qualified.csv", Format::delimited, {}, peopleMapping, {}, {}, {},
         {"Import complete: All 1 records imported.\nDo you wish to commit?"}, "1=Ann:10",
         "after the mark the first field is still qualified"},
        {"bom-utf16le.csv", Format::delimited, {{"file_charset", "UTF-16LE"}}, peopleMapping, {}, {}, {},
         {"Import complete: All 2 records imported.\nDo you wish to commit?"}, u8"1=Ann:10;2=Björn:20",
         "UTF-16 LE with its mark"},
        {"bom-utf16be.csv", Format::delimited, {{"file_charset", "UTF-16BE"}}, peopleMapping, {}, {}, {},
         {"Import complete: All 2 records imported.\nDo you wish to commit?"}, u8"1=Ann:10;2=Björn:20",
         "UTF-16 BE with its mark"},
        {"utf16le-nobom.csv", Format::delimited, {{"file_charset", "UTF-16LE"}}, peopleMapping, {}, {}, {},
         {"Import complete: All 2 records imported.\nDo you wish to commit?"}, u8"1=Ann:10;2=Björn:20",
         "UTF-16 LE without a mark, as the user declared it"},
        {"latin1-as-utf8.csv", Format::delimited, {}, {},
         {"Warning: Failed to convert data at offset 0.\nIt seems that the input file is not encoded with UTF-8 "
          "encoding.\n\nPlease try with some other character set"},
         {}, {}, {}, "<none>", "Latin-1 bytes declared as UTF-8 in the first block: nothing loads, one box"},
        {"latin1-late.csv", Format::delimited, {}, peopleMapping,
         {"Warning: Failed to convert data at offset 1024.\nIt seems that the input file is not encoded with UTF-8 "
          "encoding.\n\nPlease try with some other character set"},
         {}, {},
         {"Import stopped: The input file {file} could not be read past record 79.\n\nFailed to convert data at "
          "offset 1024.\nIt seems that the input file is not encoded with UTF-8 encoding.\n\nPlease try with some "
          "other character set"},
         "<none>", "a Latin-1 byte past the first block: the run stops and commits nothing"},
        {"utf8-cut-at-end.csv", Format::delimited, {}, peopleMapping,
         {"Warning: Failed to convert data at offset 35.\nIt seems that the input file is not encoded with UTF-8 "
          "encoding.\n\nPlease try with some other character set"},
         {}, {},
         {"Import stopped: The input file {file} could not be read past record 2.\n\nFailed to convert data at "
          "offset 35.\nIt seems that the input file is not encoded with UTF-8 encoding.\n\nPlease try with some "
          "other character set"},
         "<none>", "a character cut by the end of the file is an error, not a lost last record"},
        {"nul-bytes.csv", Format::delimited, {}, peopleMapping, {}, {},
         {"INVALID_VALUE: Cannot convert value to target datatype: INTEGER (32bit). [QTY=2<NUL>0]"},
         {"Partial import: 2 of 3 records imported.\nDo you wish to commit?"}, "1=A<NUL>B:10;3=Cid:30",
         "a NUL byte is kept in text and refused in a number"},
        {"unclosed-qualifier.csv", Format::delimited, {}, peopleMapping,
         {"Warning: The text qualifier of the field that starts at offset 23 is never closed.\nThe rest of the "
          "file cannot be read as records."},
         {}, {},
         {"Import stopped: The input file {file} could not be read past record 1.\n\nThe text qualifier of the "
          "field that starts at offset 23 is never closed.\nThe rest of the file cannot be read as records."},
         "<none>", "an unclosed qualifier would swallow the rest of the file"},
        {"ragged-short.csv", Format::delimited, {}, peopleMapping,
         {"[box] Inconsistent lines | Row 2 contains 2 values, while previous rows had 3 values.",
          "[box] Inconsistent lines | Row 3 contains 1 values, while previous rows had 3 values."},
         {}, {}, {"Import complete: All 4 records imported.\nDo you wish to commit?"},
         "1=Ann:10;2=Bob:<null>;3=<null>:<null>;4=Dan:40", "missing fields are NULL, after a warning"},
        {"ragged-long.csv", Format::delimited, {}, peopleMapping,
         {"[box] Inconsistent lines | Row 2 contains 5 values, while previous rows had 3 values.",
          "[box] Inconsistent lines | Row 3 contains 3 values, while previous rows had 5 values."},
         {}, {}, {"Import complete: All 3 records imported.\nDo you wish to commit?"}, "1=Ann:10;2=Bob:20;3=Cid:30",
         "extra fields are unmapped columns, after a warning"},
        {"cr-only.csv", Format::delimited, {{"record_separator", "auto-detect"}}, peopleMapping, {}, {}, {},
         {"Import complete: All 2 records imported.\nDo you wish to commit?"}, "1=Ann:10;2=Bob:20",
         "CR alone ends lines when the separator is detected"},
        {"separator-never-occurs.csv", Format::delimited, {}, {},
         {"Warning: No data found in input file (only column names)"}, {}, {}, {}, "<none>",
         "LF chosen for a CR file: one long record, no data"},
        {"crlf-no-final-end.csv", Format::delimited, {{"record_separator", "auto-detect"}}, peopleMapping, {}, {},
         {}, {"Import complete: All 2 records imported.\nDo you wish to commit?"}, "1=Ann:10;2=Bob:20",
         "the last record needs no line end"},
        {"doubled-qualifiers.csv", Format::delimited, {}, peopleMapping, {}, {}, {},
         {"Import complete: All 3 records imported.\nDo you wish to commit?"},
         "1=Smith, \"Bob\":10;2=line\nbreak:20;3=ab\"c:30",
         "doubled qualifiers, a line break inside a qualified field, a stray qualifier"},
        {"long-value.csv", Format::delimited, {}, peopleMapping, {}, {},
         {"RECORD_FAIL: Record cannot be imported\n\nStatement::Execute: the statement failed\nEngine Message :\n"
          "arithmetic exception, numeric overflow, or string truncation\nstring right truncation\n"
          "expected length 40, actual 50 [ID=1 NAME=xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx QTY=10]"},
         {"[box] Possible truncated data | The following database columns are shorter than data found in input "
          "file: PEOPLE.NAME  Firebird will either report an error or automatically truncate input to column size.",
          "Partial import: 1 of 2 records imported.\nDo you wish to commit?"},
         "2=Bob:20", "a value longer than its column: warned before the run, refused by the database, never cut"},
        {"duplicate-headings.csv", Format::delimited, {},
         {{"", "PEOPLE", false}, {"id", "ID", true}, {"name #2", "NAME", false}},
         {}, {}, {}, {"Import complete: All 1 records imported.\nDo you wish to commit?"}, "1=Other:<null>",
         "a repeated heading gets a node of its own that reads its own field"},
    };
    // Every case here reads from the checked-in hostile folder and uses the people table and
    // listing.
    for (const HostileCase& c : cases)
        runCase(c, hostileFile(c.file), peopleTable, peopleRows, delimitedDefaults);
}

// Four groups, each with its own table and listing, feed values that a column type cannot hold.
// The last group also connects with another character set.
TEST_F(HostileInputTest, ValuesTheColumnsCannotTake)
{
    const char* const eventsTable = "recreate table EVENTS (ID integer not null primary key, HELD date)";
    const char* const eventsRows = "select coalesce(cast(list(ID || '=' || coalesce(HELD, '<null>'), ';') as "
                                   "varchar(2000)), '<none>') from (select * from EVENTS order by ID)";
    const std::vector<Mapping> eventsMapping = {{"", "EVENTS", false}, {"id", "ID", true}, {"day", "HELD", false}};
    // No answers are given, so each of the four refused dates is skipped at its prompt. That
    // leaves 3 of the 7 records, and the empty date is stored as NULL.
    const HostileCase dates[] = {
        {"dates.csv", Format::delimited, {}, eventsMapping, {}, {},
         {"INVALID_VALUE: Cannot convert value to target datatype: DATE. [HELD=2023-02-29]",
          "INVALID_VALUE: Cannot convert value to target datatype: DATE. [HELD=2024-13-01]",
          "INVALID_VALUE: Cannot convert value to target datatype: DATE. [HELD=31/12/2024]",
          "INVALID_VALUE: Cannot convert value to target datatype: DATE. [HELD=0000-01-01]"},
         {"Partial import: 3 of 7 records imported.\nDo you wish to commit?"}, "1=2024-02-29;6=2024-05-17;7=<null>",
         "dates out of range or in another format are refused, each by its own prompt; a time after the date "
         "is read past, as documented; an empty field is NULL"},
    };
    // The cases run in turn against EVENTS, which each case recreates.
    for (const HostileCase& c : dates)
        runCase(c, hostileFile(c.file), eventsTable, eventsRows, {});

    // The time column is named AT_ as written, and the listing has to use that same name.
    const char* const timesTable = "recreate table TIMES (ID integer not null primary key, AT_ time, STAMP timestamp)";
    const char* const timesRows = "select coalesce(cast(list(ID || '=' || coalesce(AT_, '<null>') || '/' || "
                                  "coalesce(STAMP, '<null>'), ';') as varchar(2000)), '<none>') "
                                  "from (select * from TIMES order by ID)";
    // Four of the six records are refused, two for TIME and two for TIMESTAMP, so the two with
    // valid values are committed.
    const HostileCase times[] = {
        {"times.csv", Format::delimited, {},
         {{"", "TIMES", false}, {"id", "ID", true}, {"at", "AT_", false}, {"stamp", "STAMP", false}}, {}, {},
         {"INVALID_VALUE: Cannot convert value to target datatype: TIME. [AT_=24:00:00]",
          "INVALID_VALUE: Cannot convert value to target datatype: TIME. [AT_=12:60:00]",
          "INVALID_VALUE: Cannot convert value to target datatype: TIMESTAMP. [STAMP=2024-02-30 10:00:00]",
          "INVALID_VALUE: Cannot convert value to target datatype: TIMESTAMP. [STAMP=2024-01-01 25:00:00]"},
         {"Partial import: 2 of 6 records imported.\nDo you wish to commit?"},
         "1=23:59:59.0000/2024-02-29 23:59:59.0000;6=07:05:03.0000/2024-01-02 03:04:05.0000",
         "times and timestamps out of range are refused; short numbers are read"},
    };
    // The cases run in turn against TIMES, which each case recreates.
    for (const HostileCase& c : times)
        runCase(c, hostileFile(c.file), timesTable, timesRows, {});

    // The four value columns cover 32-bit and 64-bit integers, fixed-point and double, so that
    // each case can show which types refuse which forms.
    const char* const numbersTable = "recreate table NUMS (ID integer not null primary key, I32 integer, I64 bigint, "
                                     "NUM numeric(15,2), DBL double precision)";
    const char* const numbersRows =
        "select coalesce(cast(list(ID || '=' || coalesce(I32, '<null>') || ':' || coalesce(I64, '<null>') || ':' || "
        "coalesce(NUM, '<null>') || ':' || coalesce(DBL, '<null>'), ';') as varchar(2000)), '<none>') "
        "from (select * from NUMS order by ID)";
    // In big-integers, the first prompt is answered setNull, so record 2 goes in with I32 NULL,
    // and the next two are skipped: 3 of 5 are imported. In number-forms, ten prompts cover three
    // bad records plus the infinity one, and every one of them is skipped, leaving record 11
    // alone.
    const HostileCase numbers[] = {
        {"big-integers.csv", Format::delimited, {},
         {{"", "NUMS", false}, {"id", "ID", true}, {"i32", "I32", false}, {"i64", "I64", false},
          {"num", "NUM", false}, {"dbl", "DBL", false}},
         {}, {setNull, skip, skip},
         {"INVALID_VALUE: Cannot convert value to target datatype: INTEGER (32bit). [I32=2147483648]",
          "INVALID_VALUE: Cannot convert value to target datatype: INTEGER (64bit). [I64=12345678901234567890]",
          "INVALID_VALUE: Cannot convert value to target datatype: DOUBLE. [NUM=12345678901234567890]"},
         {"Partial import: 3 of 5 records imported.\nDo you wish to commit?"},
         "1=2147483647:9223372036854775807:12345678901234.56:1.234567890123457e+19;"
         "2=<null>:1:1.00:1.000000000000000;"
         "5=-2147483648:-9223372036854775808:-0.01:-1.000000000000000",
         "20-digit integers overflow every integer column: a prompt, never a wrapped value"},
        {"number-forms.csv", Format::delimited, {},
         {{"", "NUMS", false}, {"id", "ID", true}, {"i32", "I32", false}, {"num", "NUM", false},
          {"dbl", "DBL", false}},
         {}, {},
         {"INVALID_VALUE: Cannot convert value to target datatype: INTEGER (32bit). [I32=1e5]",
          "INVALID_VALUE: Cannot convert value to target datatype: DOUBLE. [NUM=1e5]",
          "INVALID_VALUE: Cannot convert value to target datatype: DOUBLE. [DBL=1e5]",
          "INVALID_VALUE: Cannot convert value to target datatype: INTEGER (32bit). [I32=nan]",
          "INVALID_VALUE: Cannot convert value to target datatype: DOUBLE. [NUM=nan]",
          "INVALID_VALUE: Cannot convert value to target datatype: DOUBLE. [DBL=nan]",
          "INVALID_VALUE: Cannot convert value to target datatype: INTEGER (32bit). [I32=0x10]",
          "INVALID_VALUE: Cannot convert value to target datatype: DOUBLE. [NUM=0x10]",
          "INVALID_VALUE: Cannot convert value to target datatype: DOUBLE. [DBL=0x10]",
          "INVALID_VALUE: Cannot convert value to target datatype: DOUBLE. [DBL=inf]"},
         {"Partial import: 1 of 11 records imported.\nDo you wish to commit?"},
         "11=42:<null>:7.50:-0.5000000000000000",
         "exponents, NaN, infinity and hexadecimal are no plain decimal numbers: each is asked about"},
    };
    // Both numeric cases share the NUMS table and its listing; each case recreates the table.
    for (const HostileCase& c : numbers)
        runCase(c, hostileFile(c.file), numbersTable, numbersRows, {});

    // Only the character-set case goes through a WIN1252 connection, which is set by runCase's
    // last argument.
    const HostileCase charset[] = {
        {"charset-win1252.csv", Format::delimited, {}, peopleMapping, {}, {},
         {u8"INVALID_VALUE: Cannot write field NAME: the character \"中\" (U+4E2D) cannot be "
          u8"represented in the character set WIN1252. [NAME=中文]"},
         {"Partial import: 2 of 3 records imported.\nDo you wish to commit?"}, u8"1=José:10;3=€5:30",
         "a WIN1252 connection cannot hold Chinese text: asked, never stored empty or as question marks"},
    };
    // Passing "WIN1252" makes startCase reconnect the session with that set before the tables are
    // made.
    for (const HostileCase& c : charset)
        runCase(c, hostileFile(c.file), peopleTable, peopleRows, {}, "WIN1252");
}

TEST_F(HostileInputTest, FixedWidthFiles)
{
    // CODE is char(4), so shorter codes are padded. The listing trims them, and shows NUL
    // characters as <NUL>.
    const char* const stockTable = "recreate table STOCK (CODE char(4) not null primary key, QTY integer)";
    const char* const stockRows =
        "select coalesce(cast(list(replace(trim(CODE), ascii_char(0), '<NUL>') || '=' || coalesce(QTY, '<null>'), ';') "
        "as varchar(2000)), '<none>') from (select * from STOCK order by CODE)";
    // With no heading line and a single marker at 4, each line splits into characters 0 to 3 and
    // characters 4 onward. The tree names these Column1 and Column2, and trimming strips their
    // padding.
    const std::vector<std::pair<const char*, const char*>> defaults = {
        {"firstlinecolnames", "0"}, {"trim", "1"}, {"marker_1", "4"}};
    // Column1 is the key. A line with no CODE therefore fails at the database, as
    // fw-short-lines.txt expects.
    const std::vector<Mapping> stockMapping = {
        {"", "STOCK", false}, {"Column1", "CODE", true}, {"Column2", "QTY", false}};
    // fw-bom-offset0.txt is used three times, with first-record offsets of 0, 3 and 1000. Each use
    // is a separate case with its own window.
    const HostileCase cases[] = {
        {"fw-empty.txt", Format::fixedWidth, {}, {}, {"Warning: The input file is empty."}, {}, {},
         {}, "<none>", "an empty file has nothing to map"},
        {"fw-short-lines.txt", Format::fixedWidth, {}, stockMapping,
         {"[box] Inconsistent lines | Row 2 contains 1 values, while previous rows had 2 values.",
          "[box] Inconsistent lines | Row 3 contains 0 values, while previous rows had 2 values."},
         {}, {"RECORD_FAIL: Record cannot be imported\n\nStatement::Execute: the statement failed\nEngine Message :\n"
              "validation error for column \"STOCK\".\"CODE\", value \"*** null ***\" []"},
         {"Partial import: 3 of 4 records imported.\nDo you wish to commit?"},
         "A001=12;B0=<null>;C003=150", "a short line lacks its later fields; an empty line has no key"},
        {"fw-multibyte-cut.txt", Format::fixedWidth, {}, stockMapping, {}, {}, {},
         {"Import complete: All 3 records imported.\nDo you wish to commit?"},
         u8"Ä001=12;Ö0é2=7;中文中文=99", "columns count characters: no multi-byte character is cut"},
        {"fw-nul-byte.txt", Format::fixedWidth, {}, stockMapping, {}, {}, {},
         {"Import complete: All 2 records imported.\nDo you wish to commit?"}, "A<NUL>B1=12;C003=7",
         "a NUL byte is one column, kept in the text"},
        {"fw-records-multibyte.txt", Format::fixedWidth, {{"fixed_record_lenght", "1"}, {"flat_rec_len", "8"}},
         stockMapping, {}, {}, {}, {"Import complete: All 3 records imported.\nDo you wish to commit?"},
         u8"Ä001=12;Ö002=7;Ü003=150", "a record length counts characters too"},
        {"fw-bom-offset0.txt", Format::fixedWidth, {}, stockMapping, {}, {}, {},
         {"Import complete: All 2 records imported.\nDo you wish to commit?"}, "A001=12;B002=7",
         "with a first-record offset of 0 the mark must not shift the first record's columns"},
        {"fw-bom-offset0.txt", Format::fixedWidth, {{"first_record_offset", "3"}}, stockMapping, {}, {}, {},
         {"Import complete: All 2 records imported.\nDo you wish to commit?"}, "A001=12;B002=7",
         "an offset of 3 skips the mark"},
        {"fw-bom-offset0.txt", Format::fixedWidth, {{"first_record_offset", "1000"}}, {},
         {"Warning: Cannot load first line from input file."}, {}, {}, {}, "<none>",
         "an offset past the end of the file leaves nothing"},
        {"fw-bom-utf16le.txt", Format::fixedWidth, {{"file_charset", "UTF-16LE"}}, stockMapping, {}, {}, {},
         {"Import complete: All 2 records imported.\nDo you wish to commit?"}, "A001=12;B002=7",
         "the UTF-16 mark, offset 0"},
        {"fw-crlf-no-final-end.txt", Format::fixedWidth, {}, stockMapping, {}, {}, {},
         {"Import complete: All 2 records imported.\nDo you wish to commit?"}, "A001=12;B002=7",
         "CR LF line ends are no part of the last field, and the last line needs none"},
        {"fw-latin1-as-utf8.txt", Format::fixedWidth, {}, {},
         {"Warning: Failed to convert data at offset 0.\nIt seems that the input file is not encoded with UTF-8 "
          "encoding.\n\nPlease try with some other character set"},
         {}, {}, {}, "<none>", "Latin-1 bytes declared as UTF-8, one box"},
        {"fw-cr-only.txt", Format::fixedWidth, {}, {},
         {"Warning: The lines of the input file end in CR only (the first at offset 8).\nOne record per line needs "
          "lines that end in LF or CR LF: from there on the file cannot be read as records."},
         {}, {}, {}, "<none>", "lines that end in CR alone are refused in one box, not loaded as one record"},
        {"fw-cr-after-lf.txt", Format::fixedWidth, {}, stockMapping,
         {"Warning: The lines of the input file end in CR only (the first at offset 17).\nOne record per line needs "
          "lines that end in LF or CR LF: from there on the file cannot be read as records."},
         {}, {},
         {"Import stopped: The input file {file} could not be read past record 1.\n\nThe lines of the input file end "
          "in CR only (the first at offset 17).\nOne record per line needs lines that end in LF or CR LF: from "
          "there on the file cannot be read as records."},
         "<none>", "CR-only lines after an LF line: the run stops and commits nothing"},
    };
    // All fixed-width cases share the same defaults, table and listing.
    for (const HostileCase& c : cases)
        runCase(c, hostileFile(c.file), stockTable, stockRows, defaults);
}

// The file is loaded with LF line ends and then written again with CR alone
// before the run: the run must not take its lines for one record.
TEST_F(HostileInputTest, FixedWidthFileWithCrOnlyLinesAtRunTimeStopsTheRun)
{
    // This test builds its own case by hand, because the file has to change between the load and
    // the run.
    startCase("UTF8");
    ASSERT_FALSE(HasFatalFailure());
    createTables("recreate table LINES_ (CODE varchar(2) not null primary key, REST varchar(40))");
    frame->settings.set("firstlinecolnames", "0");
    // A marker at 2 splits "AB123" into CODE "AB" and REST "123".
    frame->settings.set("marker_1", "2");
    // A fresh file in the test home, so the path is known only at run time and appears in the
    // expected message through concatenation.
    const wxString file = wxFileName::CreateTempFileName(home.home() + "/cr");
    // Mode "wb" writes the bytes unchanged, with no line-end translation. An ASSERT in the lambda
    // returns only from the lambda.
    auto write = [&](const std::string& bytes) {
        wxFFile f(file, "wb");
        ASSERT_TRUE(f.IsOpened());
        ASSERT_TRUE(f.Write(bytes.data(), bytes.size()));
    };
    // With LF line ends, the load sees three records.
    write("AB123\nCD456\nEF789\n");
    std::vector<wxString> loadSeen;
    bool loaded = false;
    // No box is expected. Any box that does appear is printed with the failed ASSERT.
    wxTEST_DIALOG(loaded = loadFixedWidth(file), AnyBox(&loadSeen), AnyBox(&loadSeen));
    ASSERT_TRUE(loaded) << joined(loadSeen);
    const wxString table = wxFileName(file).GetName();
    ASSERT_NE(map(table, "LINES_"), nullptr);
    ASSERT_NE(map(table + "/Column1", "CODE", true), nullptr);
    ASSERT_NE(map(table + "/Column2", "REST"), nullptr);

    // Same length, but with CR alone as line end, written after the mapping so that only the run
    // reads it. The first CR is at offset 5, right after the five bytes "AB123".
    write("AB123\rCD456\rEF789\r");
    std::vector<wxString> runSeen;
    // Three optional boxes; only the options dialog and the stop message are expected.
    wxTEST_DIALOG(runCommand(), AnyBox(&runSeen), AnyBox(&runSeen), AnyBox(&runSeen));
    EXPECT_EQ(joined(runSeen),
              joined({"[options]", "Import stopped: The input file " + file +
                                       " could not be read past record 0.\n\nThe lines of the input file end in CR "
                                       "only (the first at offset 5).\nOne record per line needs lines that end in "
                                       "LF or CR LF: from there on the file cannot be read as records."}));
    EXPECT_TRUE(seenPrompts.empty()) << joined(seenPrompts);
    EXPECT_FALSE(runTransactionOpen());
    // CR in REST is shown as <CR>, so that three lines merged into one record would be visible in
    // a failure.
    EXPECT_EQ(committed("select coalesce(cast(list(CODE || '=' || replace(REST, ascii_char(13), '<CR>'), ';') as "
                        "varchar(2000)), '<none>') from LINES_"),
              "<none>")
        << "nothing is imported, least of all the three lines as one record";
}

// Every case expects either a failed load or the named people rows. Only the last one, the
// DTD-defaults case, also checks the tree for an absent node.
TEST_F(HostileInputTest, XmlFiles)
{
    const std::vector<Mapping> personMapping = {{"people/person", "PEOPLE", false},
                                                {"people/person/id", "ID", true},
                                                {"people/person/name", "NAME", false}};
// These macros build the expected messages by joining string literals, and are undefined once the
// array is written.
#define QV_XML_ERROR "XML error: Document could not be loaded.\nMaybe XML syntax is invalid or file uses a different character set?\n\n"
#define QV_ENTITY(name) QV_XML_ERROR "An element's text uses the entity &" name ";, which is not read: only the " \
    "entities &amp; &lt; &gt; &quot; &apos; and character references are."
    const HostileCase cases[] = {
        {"malformed.xml", Format::xml, {}, {}, {QV_XML_ERROR "{time}: Error: XML parsing error: 'mismatched tag' at line 2"}, {},
         {}, {}, "<none>", "mismatched tags"},
        {"truncated.xml", Format::xml, {}, {}, {QV_XML_ERROR "{time}: Error: XML parsing error: 'unclosed token' at line 2"}, {},
         {}, {}, "<none>", "the document ends inside an element"},
        {"latin1-declared-utf8.xml", Format::xml, {}, {},
         {QV_XML_ERROR "{time}: Error: XML parsing error: 'not well-formed (invalid token)' at line 2"}, {}, {}, {}, "<none>",
         "Latin-1 bytes in a document that declares UTF-8"},
        {"nul-byte.xml", Format::xml, {}, {},
         {QV_XML_ERROR "{time}: Error: XML parsing error: 'not well-formed (invalid token)' at line 2"}, {}, {}, {}, "<none>",
         "NUL is no XML character"},
        {"billion-laughs.xml", Format::xml, {}, {}, {QV_ENTITY("lol9")}, {}, {}, {}, "<none>",
         "entity expansion in element text is neither carried out nor dropped without a word"},
        {"billion-laughs-attribute.xml", Format::xml, {}, {},
         {QV_XML_ERROR "{time}: Error: XML parsing error: 'limit on input amplification factor (from DTD and entities) breached' "
                       "at line 14"},
         {}, {}, {}, "<none>", "exponential expansion in an attribute is stopped by the parser"},
        {"external-dtd.xml", Format::xml, {}, {}, {QV_ENTITY("secret")}, {}, {}, {}, "<none>",
         "an entity of a DTD file that is never read: refused, not imported as empty text"},
        {"external-entity.xml", Format::xml, {}, {}, {QV_ENTITY("secret")}, {}, {}, {}, "<none>",
         "an external entity's file is never read"},
        {"internal-entity.xml", Format::xml, {}, {}, {QV_ENTITY("co")}, {}, {}, {}, "<none>",
         "the parser drops an entity the document declares: refused rather than imported as empty text"},
        {"attribute-entity.xml", Format::xml, {},
         {{"people/person", "PEOPLE", false}, {"people/person/id", "ID", true}, {"people/person/name", "NAME", false}},
         {}, {}, {}, {"Import complete: All 1 records imported.\nDo you wish to commit?"}, "1=Acme & Co:<null>",
         "in an attribute value a declared entity is expanded"},
        {"split-text.xml", Format::xml, {}, personMapping, {}, {}, {},
         {"Import complete: All 3 records imported.\nDo you wish to commit?"},
         "1=Anne:<null>;2=Smith & <Sons> Ltd:<null>;3=CD:<null>",
         "a comment, CDATA section or processing instruction inside a text must not cut it short"},
        {"bom-utf16le.xml", Format::xml, {}, personMapping, {}, {}, {},
         {"Import complete: All 1 records imported.\nDo you wish to commit?"}, u8"1=Björn:<null>",
         "a UTF-16 document with its mark"},
    };
#undef QV_ENTITY
#undef QV_XML_ERROR
    // These settings select XML over CSV for the group, and are applied before each case's own
    // settings.
    const std::vector<std::pair<const char*, const char*>> xmlSettings = {{"formatXML", "1"}, {"formatCSV", "0"}};
    for (const HostileCase& c : cases)
        runCase(c, hostileFile(c.file), peopleTable, peopleRows, xmlSettings);

    // Were the named DTD read, every person would carry its default attribute.
    absentNode = "people/person/secret";
    // absentNode is set only after the loop, so that only this case checks the tree. It stays set
    // until the fixture is destroyed.
    const HostileCase dtd{"external-dtd-defaults.xml", Format::xml, {}, personMapping, {}, {}, {},
                          {"Import complete: All 1 records imported.\nDo you wish to commit?"}, "1=Ann:<null>",
                          "a DTD file named by the document is never read"};
    runCase(dtd, hostileFile(dtd.file), peopleTable, peopleRows, xmlSettings);
}

TEST_F(HostileInputTest, GeneratedLargeInputs)
{
    // Made here rather than kept in the repository.
    const wxString folder = home.home();
    // Mode "wb" writes the bytes as given. An ASSERT returns only from the lambda.
    auto write = [](const wxString& path, const std::string& bytes) {
        wxFFile out(path, "wb");
        ASSERT_TRUE(out.IsOpened());
        ASSERT_TRUE(out.Write(bytes.data(), bytes.size()));
    };

    // Ten megabytes in one qualified field, a doubled qualifier in its middle.
    const size_t fieldSize = 10 * 1000 * 1000;
    // Two bytes more than the field, so appending does not reallocate.
    std::string field;
    field.reserve(fieldSize + 2);
    // 10,000,000 is a multiple of ten, so exactly one million appends reach the size with nothing
    // left over.
    while (field.size() < fieldSize)
        field += "0123456789";
    // Position 5,000,000 is a multiple of ten, so the characters "01" there become a doubled
    // qualifier. Read back, the field is 9,999,999 characters long. Positions 4,999,999 to
    // 5,000,002 (1-based) then read 8, 9, the quote, 2, which gives the expected "89\"2".
    field.replace(fieldSize / 2, 2, "\"\"");
    // A header, the big qualified field as record 1, and a short record 2.
    write(folder + "/big-field.csv", "id,note\n1,\"" + field + "\"\n2,short\n");
    // A text blob, since ten megabytes exceed any varchar.
    const char* const notesTable = "recreate table NOTES (ID integer not null primary key, NOTE blob sub_type text)";
    // For each row the listing gives: the length, the first five characters, four around the
    // middle, and the last five. For "short", the substrings beyond its end are empty, which gives
    // "2=5:short::".
    const char* const notesRows =
        "select coalesce(cast(list(ID || '=' || char_length(NOTE) || ':' || substring(NOTE from 1 for 5) || ':' || "
        "substring(NOTE from 4999999 for 4) || ':' || substring(NOTE from 9999995 for 5), ';') as varchar(2000)), "
        "'<none>') from (select * from NOTES order by ID)";
    // Expects both records in whole, with nothing cut from the big field.
    const HostileCase big[] = {
        {"big-field.csv", Format::delimited, {}, {{"", "NOTES", false}, {"id", "ID", true}, {"note", "NOTE", false}},
         {}, {}, {}, {"Import complete: All 2 records imported.\nDo you wish to commit?"},
         "1=9999999:01234:89\"2:56789;2=5:short::", "a 10 MB field goes whole into a text blob"},
    };
    // Generated files are passed with the test home's folder rather than the hostile folder.
    for (const HostileCase& c : big)
        runCase(c, folder + "/" + c.file, notesTable, notesRows, {});

    // The same field never closed: ten megabytes of text and no record end.
    write(folder + "/big-unclosed.csv", "id,note\n1,\"" + field + "\n2,short\n");
    // The qualifier is at offset 10: "id,note\n" takes 8 bytes and "1," takes 2.
    const HostileCase unclosed[] = {
        {"big-unclosed.csv", Format::delimited, {}, {},
         {"Warning: The text qualifier of the field that starts at offset 10 is never closed.\nThe rest of the file "
          "cannot be read as records."},
         {}, {}, {}, "<none>", "a qualifier left open over 10 MB fails once, without rescanning the text"},
    };
    // This case fails at load, so no run is started and NOTES stays empty.
    for (const HostileCase& c : unclosed)
        runCase(c, folder + "/" + c.file, notesTable, notesRows, {});

    // Ten thousand nested elements.
    std::string deep = "<?xml version=\"1.0\"?>\n";
    // 10,000 opening tags, one text character, then 10,000 closing tags: a well-formed document
    // that is ten times deeper than the expected limit of 1000.
    for (int i = 0; i < 10000; ++i)
        deep += "<e>";
    deep += "x";
    for (int i = 0; i < 10000; ++i)
        deep += "</e>";
    // Written as plain ASCII, with no byte-order mark.
    write(folder + "/deep.xml", deep);
    const HostileCase nested[] = {
        {"deep.xml", Format::xml, {}, {},
         {"XML error: Document could not be loaded.\nMaybe XML syntax is invalid or file uses a different character "
          "set?\n\nElements are nested more than 1000 levels deep."},
         {}, {}, {}, "<none>", "nesting 10,000 deep is refused before it can exhaust the stack"},
    };
    // Run with the XML format settings, against the people table, which stays empty because the
    // load is refused.
    for (const HostileCase& c : nested)
        runCase(c, folder + "/" + c.file, peopleTable, peopleRows, {{"formatXML", "1"}, {"formatCSV", "0"}});
}
