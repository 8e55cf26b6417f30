// The import processor against a real embedded database: value binding by
// column type, INSERT/UPDATE with the duplicate-key fallback, the record
// prompts it raises and what it leaves in the table.
#include "core/DateTimeParser.h"
#include "core/ShownText.h"
#include "engine/RecordProcessor.h"
#include "engine/StopImportException.h"
#include "tests/engine/ImportFixture.h"

#include <gtest/gtest.h>

namespace {

// One column of each type the binding cases cover. ID is the only NOT NULL column, so each case's
// insert names just ID and the one column under test, and every other column stays NULL.
const char* allTypesTable =
    "create table ALLTYPES (ID integer not null primary key, I integer, S smallint, B bigint, "
    "N numeric(15,2), N18 numeric(18,4), D double precision, F float, BO boolean, DA date, "
    "TI time, TS timestamp, V varchar(20), BL blob sub_type text)";

// One text bound into one ALLTYPES column through a node with the given trim and empty-as-null
// flags. converts says whether bindValue should accept it; typeName is checked only on refusal and
// stored only on acceptance.
struct BindCase
{
    const char* column;
    const wchar_t* text;
    bool trim;
    bool emptyAsNull;
    bool converts;
    const char* typeName;   // shown when it does not convert
    const char* stored;     // cast to varchar; "[null]" for NULL
};

// Takes the connection charset so that subclasses can run the same helper over another character
// set.
class Binding : public ImportFixture
{
protected:
    // The charset reaches ImportFixture, which connects the session with it; UTF8 unless a
    // subclass passes another.
    explicit Binding(const std::string& charset = "UTF8") : ImportFixture(charset) {}

    // Binds one text into column `col` of a new row and reads back what the
    // database stored. Returns false (nothing executed) when it did not convert.
    bool bindAndStore(const BindCase& c, int id, wxString& typeName, std::string& stored,
                      const wxString& decimalSeparator = ".", const wxString& format = wxString("-"))
    {
        // Each call adds a new node to the fixture's list, so flags and formats set on one case
        // never carry over to the next.
        NodeData* node = column(c.column, false, c.trim, c.emptyAsNull);
        node->decimalSeparator = decimalSeparator;
        // "-" marks "keep the node's default formats". An empty string can't serve here, because
        // an empty format is a case under test (it reads nothing); any other value replaces all
        // three formats at once.
        if (format != "-")
            node->dateFormat = node->timeFormat = node->timestampFormat = format;
        // The statement comes from the session, so it runs inside the transaction setUpTables
        // started, and query() below sees the row without a commit.
        IBPP::Statement st = getDatabaseSession().createStatement();
        // Parameter 1 is ID and parameter 2 the column, so the value is bound at index 2.
        st->Prepare(std::string("insert into ALLTYPES (ID, ") + c.column + ") values (?, ?)");
        st->Set(1, id);
        // The flags are insert, update and report, as the Import tests use them. bindValue is
        // called directly, with no addColumn or prepare.
        ImportRecordProcessor processor(true, false, false);
        // On refusal typeName gets the target type's name and nothing is executed. The row's ID is
        // still used up, so later ids never collide.
        if (!processor.bindValue(st, wxString(c.text), node, 2, typeName))
            return false;
        // Exceptions from the kit pass straight out of bindAndStore; the smallint test depends on
        // this.
        st->Execute();
        // Casting to varchar(60) turns every type into text that query() can read as a string. For
        // example, double 0.5 reads back as "0.5000000000000000" and a time gets four fractional
        // digits.
        stored = query(std::string("select cast(") + c.column + " as varchar(60)) from ALLTYPES where ID = " +
                       std::to_string(id));
        return true;
    }
};

} // namespace

TEST_F(Binding, EveryColumnTypeConvertsOrRefusesItsText)
{
    // The table is created and committed on the fixture's connection, then the session's
    // transaction starts.
    setUpTables(allTypesTable);
    // The rows pin down edges. Some inputs are accepted: a leading space for INTEGER, rounding
    // 12.345 to 12.35 at scale 2, and blob text that is trimmed and made NULL whatever its flags.
    // Others are refused: a leading space, '+', '-' or '' for BIGINT, and exponent, nan, inf or
    // hex for the numeric types.
    const BindCase cases[] = {
        {"I", L"42", false, false, true, "", "42"},
        {"I", L" 42", false, false, true, "", "42"},
        {"I", L"42 ", false, false, false, "INTEGER (32bit)", ""},
        {"I", L"42 ", true, false, true, "", "42"},
        {"I", L"", false, false, false, "INTEGER (32bit)", ""},
        {"I", L"", false, true, true, "", "[null]"},
        {"I", L"   ", true, true, true, "", "[null]"},     // trimmed, then empty
        {"I", L"-2147483648", false, false, true, "", "-2147483648"},
        {"I", L"2147483648", false, false, false, "INTEGER (32bit)", ""},
        {"S", L"-32768", false, false, true, "", "-32768"},
        {"S", L"x", false, false, false, "INTEGER (16bit)", ""},
        {"B", L"-17", false, false, true, "", "-17"},
        {"B", L"9223372036854775807", false, false, true, "", "9223372036854775807"},
        {"B", L"9223372036854775808", false, false, false, "INTEGER (64bit)", ""},
        {"B", L"", false, false, false, "INTEGER (64bit)", ""},   // never a silent 0
        {"B", L"-", false, false, false, "INTEGER (64bit)", ""},
        {"B", L"+17", false, false, false, "INTEGER (64bit)", ""},
        {"B", L" 17", false, false, false, "INTEGER (64bit)", ""},
        {"N", L"12.50", false, false, true, "", "12.50"},
        {"N", L"12.345", false, false, true, "", "12.35"},
        {"N", L"1234567890123.45", false, false, true, "", "1234567890123.45"},
        {"N", L"1e2", false, false, false, "DOUBLE", ""},
        {"N", L"nan", false, false, false, "DOUBLE", ""},
        {"N18", L"12345678901234.5678", false, false, true, "", "12345678901234.5678"},
        {"D", L"0.5", false, false, true, "", "0.5000000000000000"},
        {"D", L"inf", false, false, false, "DOUBLE", ""},
        {"D", L"0x10", false, false, false, "DOUBLE", ""},
        {"F", L"1.5", false, false, true, "", "1.5000000"},
        {"F", L"1e3", false, false, false, "FLOAT", ""},
        {"BO", L" TRUE ", false, false, true, "", "TRUE"},
        {"BO", L"false", false, false, true, "", "FALSE"},
        {"BO", L"1", false, false, false, "BOOLEAN", ""},
        {"DA", L"2008-02-29", false, false, true, "", "2008-02-29"},
        {"DA", L"2007-02-29", false, false, false, "DATE", ""},
        {"TI", L"13:45:30", false, false, true, "", "13:45:30.0000"},
        {"TI", L"13:45:60", false, false, false, "TIME", ""},
        {"TS", L"2020-12-31 23:59:59", false, false, true, "", "2020-12-31 23:59:59.0000"},
        {"TS", L"2020-12-31", false, false, false, "TIMESTAMP", ""},
        {"V", L"", false, false, true, "", ""},                  // empty text, not NULL
        {"V", L"  a  ", false, false, true, "", "  a  "},
        {"V", L"  a  ", true, false, true, "", "a"},
        {"V", L"\u00c4\u20ac\u03a9", false, false, true, "", "\xc3\x84\xe2\x82\xac\xce\xa9"},
        {"BL", L"   ", false, false, true, "", "[null]"},        // blobs always trim and NULL
        {"BL", L" some text ", false, false, true, "", "some text"},
    };
    // The id is incremented before each case, so rows are numbered 1..N with one id per case,
    // including refused ones.
    int id = 0;
    for (const BindCase& c : cases) {
        ++id;
        wxString typeName;
        std::string stored;
        const bool converted = bindAndStore(c, id, typeName, stored);
        // The label carries the column and the text as UTF-8, so a failing row of the table can be
        // identified inside the loop.
        const std::string what = std::string(c.column) + " '" + wxString(c.text).utf8_string() + "'";
        EXPECT_EQ(converted, c.converts) << what;
        // Only one of stored and typeName is meaningful for a case, depending on whether it
        // converted.
        if (converted) {
            EXPECT_EQ(stored, c.stored) << what;
        } else {
            EXPECT_EQ(typeName, c.typeName) << what;
        }
    }
}

TEST_F(Binding, DecimalSeparatorOfTheNodeAppliesToNumbersOnly)
{
    setUpTables(allTypesTable);
    wxString typeName;
    std::string stored;
    // With "," as the node's separator, "12,5" reaches numeric(15,2) and is stored as 12.50.
    ASSERT_TRUE(bindAndStore({"N", L"12,5", false, false, true, "", ""}, 1, typeName, stored, ","));
    EXPECT_EQ(stored, "12.50");
    // The same separator on a varchar node leaves the comma in the text untouched.
    ASSERT_TRUE(bindAndStore({"V", L"Smith, John", false, false, true, "", ""}, 2, typeName, stored, ","));
    EXPECT_EQ(stored, "Smith, John") << "a text keeps its commas";
}

TEST_F(Binding, DateFormatsDecideAndAnEmptyFormatReadsNothing)
{
    setUpTables(allTypesTable);
    // A fixed current year makes the two-digit year "08" resolve the same way on every run. It is
    // set back at the end so that later tests don't inherit 2024.
    setDateTimeParserCurrentYear(2024);
    struct FormatCase
    {
        const char* column;
        const wchar_t* text;
        const char* format;
        bool converts;
        const char* stored;
    } cases[] = {
        {"DA", L"29.02.08", "%d.%m.%y", true, "2008-02-29"},
        {"DA", L"2008-02-29", "", false, ""},           // element text of XML input: no format
        {"TS", L"2008-02-29 10:00:00", "", false, ""},
        {"DA", L"hello", "   ", false, ""},             // nothing of the text was read
        {"TI", L"10:20:30.456", "%H:%M:%S.%l", true, "10:20:30.4560"},   // ms x 10
    };
    // The id is incremented inside the call, so the cases use ids 1 to 5.
    int id = 0;
    for (const FormatCase& c : cases) {
        wxString typeName;
        std::string stored;
        // Only the column, text and format of each case matter. The trailing BindCase fields are
        // placeholders, since conversion and storage are checked here against FormatCase.
        const bool converted =
            bindAndStore({c.column, c.text, false, false, true, "", ""}, ++id, typeName, stored, ".", c.format);
        EXPECT_EQ(converted, c.converts) << c.column << " '" << wxString(c.text) << "' / '" << c.format << "'";
        if (converted) {
            EXPECT_EQ(stored, c.stored);
        }
    }
    // Restores the parser's year for the tests that follow.
    setDateTimeParserCurrentYear(0);
}

// The text passes bindValue's own checks, but the kit refuses 40000 for a smallint. The
// LogicException leaves bindAndStore rather than turning into a false return.
TEST_F(Binding, SmallintOutOfRangeIsRefusedByTheKit)
{
    setUpTables(allTypesTable);
    wxString typeName;
    std::string stored;
    EXPECT_THROW(bindAndStore({"S", L"40000", false, false, true, "", ""}, 1, typeName, stored),
                 IBPP::LogicException);
}

TEST_F(Binding, ArrayColumnEndsTheRun)
{
    // A table of its own, since ALLTYPES has no array column.
    setUpTables("create table ARR (ID integer not null primary key, A integer[3])");
    NodeData* node = column("A");
    IBPP::Statement st = getDatabaseSession().createStatement();
    // The statement has one parameter, so the array value is bound at index 1.
    st->Prepare("insert into ARR (ID, A) values (1, ?)");
    ImportRecordProcessor processor(true, false, false);
    wxString typeName;
    try {
        // Binding to an array parameter throws StopImportException, which ends the whole run
        // instead of asking about the record.
        processor.bindValue(st, "1", node, 1, typeName);
        FAIL() << "an array parameter was bound";
    } catch (const StopImportException& e) {
        EXPECT_EQ(e.message, "Array datatype not supported");
    }
}

namespace {

// Connects the session with WIN1252, so texts must be converted into that set before they are
// bound.
class Win1252Binding : public Binding
{
protected:
    Win1252Binding() : Binding("WIN1252") {}
};

} // namespace

TEST_F(Win1252Binding, TextTheConnectionCannotHoldFailsInsteadOfBecomingEmpty)
{
    setUpTables(allTypesTable);
    wxString typeName;
    std::string stored;
    // Both characters exist in WIN1252. query() reads back through the same WIN1252 connection, so
    // the expected value is in that set's bytes, not UTF-8.
    ASSERT_TRUE(bindAndStore({"V", L"\u00c4\u20ac", false, false, true, "", ""}, 1, typeName, stored));
    EXPECT_EQ(stored, "\xc4\x80") << "stored in the connection's set, read back through it";
    // Omega has no WIN1252 code, so binding is refused with the type name, rather than storing an
    // empty or altered text.
    EXPECT_FALSE(bindAndStore({"V", L"\u03a9", false, false, true, "", ""}, 2, typeName, stored));
    EXPECT_EQ(typeName, "STRING");
    // Blob text is refused the same way, under its own type name.
    EXPECT_FALSE(bindAndStore({"BL", L"\u03a9", false, false, true, "", ""}, 3, typeName, stored));
    EXPECT_EQ(typeName, "BLOB");
    // Rows 2 and 3 were never executed, so only row 1 exists.
    EXPECT_EQ(query("select count(*) from ALLTYPES"), "1") << "nothing else was written";
}

namespace {

class ShiftJisBinding : public Binding
{
protected:
    // Connects the session with SJIS_0208, where some ASCII byte values read as other characters.
    ShiftJisBinding() : Binding("SJIS_0208") {}
};

} // namespace

// SJIS_0208 reads the bytes of "\\" and "~" as the yen sign and the
// overline: ASCII text must not pass to it unconverted.
TEST_F(ShiftJisBinding, AsciiTextIsWrittenAsTheServerReadsItOrRefused)
{
    setUpTables(allTypesTable);
    wxString typeName;
    std::string stored;
    // The text binds, but the server stores something other than the backslash.
    ASSERT_TRUE(bindAndStore({"V", L"a\\b", false, false, true, "", ""}, 1, typeName, stored));
    EXPECT_NE(stored, "a\\b") << "the backslash byte is the yen sign here";
    // The yen sign and the overline convert to the single bytes the server reads as them.
    EXPECT_TRUE(bindAndStore({"V", L"\u00a5\u203e", false, false, true, "", ""}, 2, typeName, stored));
    EXPECT_EQ(stored, "\\~") << "the yen sign and the overline are these bytes";
    // A tilde has no code in SJIS_0208, so the text is refused rather than passed through.
    EXPECT_FALSE(bindAndStore({"V", L"a~b", false, false, true, "", ""}, 3, typeName, stored))
        << "SJIS_0208 has no tilde";
    EXPECT_EQ(typeName, "STRING");
    // Commits so that t.scalar, which runs on the fixture's own UTF8 connection, can see the
    // session's rows.
    getDatabaseSession().commit();
    // list() joins rows 1 and 2 in ID order; row 3 was refused and is absent.
    EXPECT_EQ(t.scalar("select cast(list(V, '|') as varchar(100)) from (select V from ALLTYPES order by ID)"),
              "a\\b|\xc2\xa5\xe2\x80\xbe")
        << "read through UTF8: what the server stored";
}

// ---- records: binding, prompts and execution ----

namespace {

// Table T holds row 1 ('old', U 100), so a record can hit an existing primary key or clash on the
// unique U. Nodes ID (key), NAME and U are always mapped; S is added only by the tests that need
// it.
class Import : public ImportFixture
{
protected:
    // Runs after the constructor has connected the session, so setUpTables can start the
    // transaction.
    void SetUp() override
    {
        setUpTables("create table T (ID integer not null primary key, NAME varchar(20), "
                    "U integer unique, S smallint);"
                    "insert into T (ID, NAME, U) values (1, 'old', 100)");
        id = column("ID", true);
        name = column("NAME");
        unique = column("U");
    }

    // Columns are added in the fixed order ID, NAME, U before prepare, so a column's position (as
    // in "Column #3") follows this order.
    std::unique_ptr<ImportRecordProcessor> processor(bool insert, bool update, bool report)
    {
        auto p = std::make_unique<ImportRecordProcessor>(insert, update, report);
        p->addColumn(id);
        p->addColumn(name);
        p->addColumn(unique);
        p->prepare("T");
        return p;
    }

    bool process(ImportRecordProcessor& p, const wxString& key, const wxString& nameText,
                 const wxString& uniqueText)
    {
        RecordValues values;
        values.setValue(id, key);
        values.setValue(name, nameText);
        values.setValue(unique, uniqueText);
        // The record's values are looked up by node, so each setValue must use the same node
        // pointers added to the processor.
        return p.processRecord(values);
    }

    std::string row(int key)
    {
        // The coalesce shows a NULL U as 'null'. A NULL NAME makes the whole text NULL, giving
        // "[null]", and a missing row gives "[none]".
        return query("select NAME || '/' || coalesce(U, 'null') from T where ID = " + std::to_string(key));
    }

    NodeData* id = nullptr;
    NodeData* name = nullptr;
    NodeData* unique = nullptr;
};

} // namespace

TEST_F(Import, ModesKeysAndReportingGiveStateResultAndPrompt)
{
    // Key 2 inserts NAME "new" with U 102. Key 1 updates row 1 to U 101, which clashes with
    // nothing because row 1 held 100 itself. Only reporting runs show the exists and not-exists
    // prompts, and insert-plus-update on key 1 updates without asking.
    struct Case
    {
        bool insert, update, report;
        int key;                 // 1 exists, 2 does not
        bool counted;
        const char* row1;        // row 1 afterwards
        const char* row2;        // row 2 afterwards
        const char* prompt;      // code, or "" for none
    } cases[] = {
        {true, false, false, 2, true, "old/100", "new/102", ""},
        {true, false, true, 2, true, "old/100", "new/102", ""},
        {true, false, false, 1, false, "old/100", "[none]", ""},
        {true, false, true, 1, false, "old/100", "[none]", "RECORD_EXISTS"},
        {false, true, false, 2, false, "old/100", "[none]", ""},
        {false, true, true, 2, false, "old/100", "[none]", "RECORD NOT EXISTS"},
        {false, true, false, 1, true, "new/101", "[none]", ""},
        {false, true, true, 1, true, "new/101", "[none]", ""},
        {true, true, false, 2, true, "old/100", "new/102", ""},
        {true, true, true, 2, true, "old/100", "new/102", ""},
        {true, true, false, 1, true, "new/101", "[none]", ""},
        {true, true, true, 1, true, "new/101", "[none]", ""},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.insert ? "insert " : "") + (c.update ? "update " : "") +
                                 (c.report ? "reporting " : "") + "key " + std::to_string(c.key);
        // Each case is checked against only its own prompts.
        prompts.clear();
        // A new processor for each case, since the modes are fixed when it is built.
        auto p = processor(c.insert, c.update, c.report);
        EXPECT_EQ(process(*p, wxString::Format("%d", c.key), "new", wxString::Format("%d", 100 + c.key)),
                  c.counted)
            << what;
        EXPECT_EQ(row(1), c.row1) << what;
        EXPECT_EQ(row(2), c.row2) << what;
        if (*c.prompt) {
            ASSERT_EQ(prompts.size(), 1u) << what;
            EXPECT_EQ(prompts[0].code, c.prompt) << what;
            EXPECT_FALSE(prompts[0].allowSetNull) << what;
        } else {
            // The streamed message is evaluated only when the expectation fails, that is when
            // prompts is not empty, so prompts[0] is valid there.
            EXPECT_TRUE(prompts.empty()) << what << ": " << prompts[0].code;
        }
        // Rolling back and restarting leaves each case facing only the original row 1.
        getDatabaseSession().rollback();
        getDatabaseSession().startTransaction();
    }
}

TEST_F(Import, RecordExistsPromptListsOnlyTheKeyColumns)
{
    auto p = processor(true, false, true);
    EXPECT_FALSE(process(*p, "1", "dup", "7"));
    ASSERT_EQ(prompts.size(), 1u);
    // An existing record is shown by its key columns alone, so the grid has just ID.
    EXPECT_TRUE(prompts[0].keysOnly);
    ASSERT_EQ(prompts[0].rows.size(), 1u);
    EXPECT_EQ(prompts[0].rows[0].first, "ID");
    EXPECT_EQ(prompts[0].message,
              "The record with this key already exists in the database\n(or some other unique key is violated)");
}

TEST_F(Import, SecondaryUniqueKeyViolationInBothInsertModes)
{
    // Insert only: the duplicate is reported as an existing record.
    auto insertOnly = processor(true, false, true);
    // Key 3 is new, but U 100 clashes with row 1; inserting alone reports this like a duplicate
    // primary key.
    EXPECT_FALSE(process(*insertOnly, "3", "clash", "100"));
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].code, "RECORD_EXISTS");

    // Insert and update: no row has key 3, so the UPDATE changes nothing and
    // the server's duplicate-key message is reported as a failure.
    prompts.clear();
    auto both = processor(true, true, true);
    EXPECT_FALSE(process(*both, "3", "clash", "100"));
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].code, "RECORD_FAIL");
    EXPECT_TRUE(prompts[0].message.StartsWith("Record cannot be imported\n\n")) << prompts[0].message;
    // A binding failure would name a column; this message comes from executing the statement.
    EXPECT_FALSE(prompts[0].message.Contains("Column #")) << "not a binding failure";
    EXPECT_TRUE(prompts[0].message.Contains("violation of PRIMARY or UNIQUE KEY")) << prompts[0].message;
    EXPECT_EQ(row(3), "[none]");
    EXPECT_EQ(row(1), "old/100");

    // Without reporting: the same records are skipped silently.
    prompts.clear();
    // Reporting off: the same failure is neither asked about nor counted.
    auto quiet = processor(true, true, false);
    EXPECT_FALSE(process(*quiet, "3", "clash", "100"));
    EXPECT_TRUE(prompts.empty());
}

TEST_F(Import, UpdateWithoutKeyColumnStopsBeforePreparing)
{
    // Update mode with only NAME mapped, so there is no key for the WHERE clause.
    ImportRecordProcessor p(true, true, true);
    p.addColumn(name);
    try {
        // The table does not exist: preparing would throw the kit's error.
        p.prepare("NO_SUCH_TABLE");
        FAIL() << "prepared without a key column";
    } catch (const StopImportException& e) {
        EXPECT_EQ(e.message, "Need primary key column(s) to update records in NO_SUCH_TABLE");
    }
    ImportRecordProcessor insertOnly(true, false, true);
    insertOnly.addColumn(name);
    EXPECT_NO_THROW(insertOnly.prepare("T")) << "inserting needs no key";
}

TEST_F(Import, PreparationRefusalsPassToTheCaller)
{
    ImportRecordProcessor missing(true, false, false);
    missing.addColumn(id);
    // Errors from the kit while preparing are not wrapped; they reach the caller as SQLException.
    EXPECT_THROW(missing.prepare("NO_SUCH_TABLE"), IBPP::SQLException);

    NodeData* excluded = column("X");
    // A VirtualNone node is left out of the column list, so no column is left, and the streamed
    // text shows the statement that results.
    excluded->type = NodeKind::VirtualNone;
    ImportRecordProcessor empty(true, false, false);
    empty.addColumn(excluded);
    EXPECT_THROW(empty.prepare("T"), IBPP::SQLException) << "INSERT INTO \"T\" () values ()";
}

TEST_F(Import, RefusedRecordsLeaveTheRunGoingAndCommitKeepsTheGoodRows)
{
    auto p = processor(true, false, false);
    EXPECT_TRUE(process(*p, "10", "a", "10"));
    // Without reporting, a duplicate key is skipped without a prompt.
    EXPECT_FALSE(process(*p, "1", "dup", "11"));          // duplicate key, silent
    EXPECT_FALSE(process(*p, "12", "too long for twenty characters", "12"));   // -802
    // "x" can't become an INTEGER. With no queued answer the source returns wxID_OK, which skips
    // the record.
    EXPECT_FALSE(process(*p, "x", "bad key", "13"));      // does not convert: skipped
    EXPECT_TRUE(process(*p, "14", "b", "14"));
    ASSERT_EQ(prompts.size(), 1u) << "a value that does not convert is asked even without reporting";
    EXPECT_EQ(prompts[0].code, "INVALID_VALUE");
    // The skipped records never wrote anything, so committing keeps rows 1, 10 and 14, and row 1
    // keeps its name.
    getDatabaseSession().commit();
    EXPECT_EQ(t.scalar("select cast(list(ID, ',') as varchar(100)) from (select ID from T order by ID)"), "1,10,14");
    EXPECT_EQ(t.scalar("select NAME from T where ID = 1"), "old");
}

TEST_F(Import, InvalidValuePromptShowsTheFailingColumnAndSetNullBindsNull)
{
    auto p = processor(true, false, true);
    // wxID_APPLY asks to bind NULL for the failing value; the record then goes in.
    answers.push_back({wxID_APPLY, true});
    EXPECT_TRUE(process(*p, "20", "n", "not a number"));
    ASSERT_EQ(prompts.size(), 1u);
    const SeenPrompt& seen = prompts[0];
    EXPECT_EQ(seen.code, "INVALID_VALUE");
    EXPECT_EQ(seen.message, "Cannot convert value to target datatype: INTEGER (32bit).");
    EXPECT_TRUE(seen.allowSetNull);
    EXPECT_FALSE(seen.keysOnly);
    ASSERT_EQ(seen.rows.size(), 1u) << "only the failing column";
    EXPECT_EQ(seen.rows[0], std::make_pair(wxString("U"), wxString("not a number")));
    // U was set NULL, so the row is kept with "n/null".
    EXPECT_EQ(row(20), "n/null");
}

// GTK ends a text at a NUL: a prompt shows each NUL of a value as its mark
// (the grid's rows and the message the answer source gets, as the dialog
// shows them), so "3<NUL>0" is not shown as "3".
TEST_F(Import, ANulInAValueShowsAsItsMarkInThePrompt)
{
    const wxString nul(wxUniChar(0));
    // shownNulMark is the character the prompt puts in place of each NUL.
    const wxString mark{wxUniChar(shownNulMark)};
    using Rows = std::vector<std::pair<wxString, wxString>>;
    struct Case
    {
        const char* why;
        wxString key, name, unique;
        const char* code;
        Rows rows;
    };
    // The second name is 22 characters, over varchar(20), so the whole record fails and every
    // column is listed. A failed conversion lists only the failing column.
    const Case cases[] = {
        {"a NUL in a number: it does not convert, its column is asked about", "60", "n", "3" + nul + "0",
         "INVALID_VALUE", Rows{{"U", "3" + mark + "0"}}},
        {"a text with a NUL too long for its column: the database refuses the whole record", "61",
         "A" + nul + "BCDEFGHIJKLMNOPQRSTU", "61", "RECORD_FAIL",
         Rows{{"ID", "61"}, {"NAME", "A" + mark + "BCDEFGHIJKLMNOPQRSTU"}, {"U", "61"}}},
    };
    // One processor serves both cases; a refused record doesn't end the run.
    auto p = processor(true, false, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        prompts.clear();
        EXPECT_FALSE(process(*p, c.key, c.name, c.unique));
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].code, c.code);
        EXPECT_EQ(prompts[0].rows, c.rows);
        // The message, like the grid rows, must contain no raw NUL.
        EXPECT_EQ(prompts[0].message.find(nul), wxString::npos) << "nothing shown ends early";
    }
}

TEST_F(Import, TwoFailingColumnsPromptTwiceUnlessTheAnswerIsRemembered)
{
    NodeData* small = column("S");
    auto p = std::make_unique<ImportRecordProcessor>(true, false, false);
    // S is added fourth, so each record has two unconvertible values, U and S.
    for (NodeData* n : {id, name, unique, small})
        p->addColumn(n);
    p->prepare("T");
    auto twoBad = [&](const char* key) {
        RecordValues values;
        values.setValue(id, key);
        values.setValue(name, "n");
        values.setValue(unique, "bad");
        values.setValue(small, "bad too");
        return p->processRecord(values);
    };
    // Two ticked APPLY answers: each failing column prompts once, U and then S.
    answers = {{wxID_APPLY, true}, {wxID_APPLY, true}};
    EXPECT_TRUE(twoBad("30"));
    EXPECT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[1].rows[0].first, "S");

    // Unticked: every later unconvertible value is set NULL without a prompt.
    prompts.clear();
    // One unticked APPLY is remembered: S in record 31 and both columns in record 32 get NULL
    // without asking.
    answers = {{wxID_APPLY, false}};
    EXPECT_TRUE(twoBad("31"));
    EXPECT_TRUE(twoBad("32"));
    EXPECT_EQ(prompts.size(), 1u);
    // All three rows exist with both U and S NULL.
    EXPECT_EQ(query("select count(*) from T where ID in (30, 31, 32) and U is null and S is null"), "3");
}

TEST_F(Import, StopAtThePromptEndsTheRunWithoutMessage)
{
    auto p = processor(true, false, true);
    // wxID_CANCEL stops the run with an empty message, not a skip.
    answers.push_back({wxID_CANCEL, false});
    try {
        process(*p, "40", "n", "bad");
        FAIL() << "the run went on after Stop";
    } catch (const StopImportException& e) {
        EXPECT_TRUE(e.message.empty());
    }
    // Stop is never remembered.
    answers.push_back({wxID_OK, true});
    EXPECT_FALSE(process(*p, "41", "n", "bad"));
    EXPECT_EQ(prompts.size(), 2u);
}

TEST_F(Import, KitRefusalWhileBindingNamesTheColumn)
{
    NodeData* small = column("S");
    auto p = std::make_unique<ImportRecordProcessor>(true, false, true);
    // S is the third column added, which is why the message names Column #3.
    for (NodeData* n : {id, name, small})
        p->addColumn(n);
    p->prepare("T");
    RecordValues values;
    values.setValue(id, "50");
    values.setValue(name, "n");
    // 40000 passes the processor's conversion but the kit refuses it for a smallint, so the record
    // fails instead of prompting INVALID_VALUE.
    values.setValue(small, "40000");
    EXPECT_FALSE(p->processRecord(values));
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].code, "RECORD_FAIL");
    EXPECT_TRUE(prompts[0].message.StartsWith("Record cannot be imported\n\nColumn #3\n")) << prompts[0].message;
    EXPECT_EQ(row(50), "[none]");

    // The next record binds every parameter anew and goes in.
    values.~RecordValues();
    new (&values) RecordValues();
    // The next record's values are all new, so no value from the failed record is kept.
    values.setValue(id, "51");
    values.setValue(name, "m");
    values.setValue(small, "7");
    EXPECT_TRUE(p->processRecord(values));
    EXPECT_EQ(query("select S from T where ID = 51"), "7");
}

TEST_F(Import, MissingValuesAndNullKeysBindNull)
{
    // Insert and update, no value for the key: every parameter of it is NULL
    // (the INSERT fails on NOT NULL, the UPDATE matches nothing).
    auto both = processor(true, true, true);
    // Only NAME has a value, so every parameter for ID is bound NULL.
    RecordValues noKey;
    noKey.setValue(name, "nobody");
    EXPECT_FALSE(both->processRecord(noKey));
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].code, "RECORD_FAIL");

    // Update only with a NULL key: nothing matches; reported as missing.
    prompts.clear();
    auto updateOnly = processor(false, true, true);
    // The same record with update only: the NULL key matches nothing and is reported as missing.
    EXPECT_FALSE(updateOnly->processRecord(noKey));
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].code, "RECORD NOT EXISTS");
    EXPECT_EQ(row(1), "old/100");

    // A column without a value is NULL, others keep theirs.
    auto insertOnly = processor(true, false, true);
    // Only the key is given; NAME and U are bound NULL.
    RecordValues partial;
    partial.setValue(id, "60");
    EXPECT_TRUE(insertOnly->processRecord(partial));
    EXPECT_EQ(query("select coalesce(NAME, 'null') || coalesce(U, 'null') from T where ID = 60"), "nullnull");
}

TEST_F(Import, VirtualValuesAndLinksAreBoundLikeInputValues)
{
    // A VirtualValue node binds its fixed text in place of any record value.
    NodeData* fixed = column("NAME");
    fixed->type = NodeKind::VirtualValue;
    fixed->virtualValue = "fixed";
    // The master column has an empty name and is never added to the processor; it only supplies
    // the linked value.
    NodeData* master = column("");   // an unmapped master column
    NodeData* link = column("U");
    link->type = NodeKind::Link;
    // The link node takes its value from masterNode in the master record.
    link->masterNode = master;
    ImportRecordProcessor p(true, false, true);
    p.addColumn(id);
    p.addColumn(fixed);
    p.addColumn(link);
    p.prepare("T");

    RecordValues masterRecord;
    masterRecord.setValue(master, "777");
    // The detail record is built over the master record, so the link resolves to "777".
    RecordValues detail(&masterRecord);
    detail.setValue(id, "70");
    EXPECT_TRUE(p.processRecord(detail));
    EXPECT_EQ(row(70), "fixed/777");

    // A linked value that does not convert is shown with its master's text.
    RecordValues badMaster;
    badMaster.setValue(master, "seven");
    RecordValues badDetail(&badMaster);
    badDetail.setValue(id, "71");
    // "seven" can't become an INTEGER for U, and the default OK answer skips the record.
    EXPECT_FALSE(p.processRecord(badDetail));
    ASSERT_EQ(prompts.size(), 1u);
    ASSERT_EQ(prompts[0].rows.size(), 1u);
    // The prompt shows the linked column under its own name with the master's text.
    EXPECT_EQ(prompts[0].rows[0], std::make_pair(wxString("U"), wxString("seven")));
}
