// The compare processor against a real embedded database: its statements,
// how records are classified and filed, the value rules by column type, its
// record prompts, and the rows it reports as missing from the input.
#include "core/ShownText.h"
#include "engine/RecordProcessor.h"
#include "engine/ResultColumns.h"
#include "engine/StopImportException.h"
#include "tests/engine/ImportFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Owns every processor and results grid a test makes, so the references that processor() returns
// stay valid until the test ends.
class Compare : public ImportFixture
{
protected:
    // The connection's character set, passed to ImportFixture; CompareWin1252 passes WIN1252.
    explicit Compare(const std::string& charset = "UTF8") : ImportFixture(charset) {}

    // A prepared processor over `nodes` of table `table`; the shown
    // statuses as the options dialog's four ticks.
    CompareRecordProcessor& processor(const wxString& table, const std::vector<NodeData*>& nodes,
                                      bool identical = true, bool different = true, bool newRecords = true,
                                      bool notInInput = false)
    {
        // The flags are passed in the order identical, different, newRecords, notInInput. The
        // results grid is attached before prepare, which sets its columns from the key select.
        processors.push_back(std::make_unique<CompareRecordProcessor>(identical, different, newRecords, notInInput));
        // The processor gets only the raw pointer, so the grid's lifetime rests on this vector.
        rows.push_back(std::make_unique<DataGridRows>());
        CompareRecordProcessor& p = *processors.back();
        p.setResults(rows.back().get());
        // The order of the nodes becomes the order of the result columns: column 0 is the first
        // node.
        for (NodeData* n : nodes)
            p.addColumn(n);
        p.prepare(table);
        return p;
    }

    DataGridRows& resultsOf(CompareRecordProcessor& p) { return *p.getResults(); }

    // One record of texts by node; nullptr texts are left out.
    bool feed(CompareRecordProcessor& p, const std::vector<std::pair<NodeData*, const wchar_t*>>& texts)
    {
        RecordValues values;
        for (const auto& t : texts)
            if (t.second)
                values.setValue(t.first, t.second);
        return p.processRecord(values);
    }

    // Held by unique_ptr so that growing either vector never moves a processor or grid a test
    // already holds by reference.
    std::vector<std::unique_ptr<CompareRecordProcessor>> processors;
    std::vector<std::unique_ptr<DataGridRows>> rows;
};

// A scan whose user presses Cancel at the given pulse (0: never).
struct CountingScan : CompareRecordProcessor::ScanProgress
{
    explicit CountingScan(int cancelAt = 0) : cancelAt(cancelAt) {}
    // Every message is recorded. With cancelAt 3 the first two calls return true and the third
    // returns false, since the size has reached 3; with cancelAt 0 every call returns true.
    bool pulse(const wxString& message) override
    {
        messages.push_back(message);
        return cancelAt == 0 || int(messages.size()) < cancelAt;
    }
    int cancelAt;
    std::vector<wxString> messages;
};

// Builds a flag vector with the given indices set: bits({0, 2}, 4) gives true, false, true, false.
// The tests read element col + 1 for grid column col, so element 0 is never checked. Each index
// must be below size.
std::vector<bool> bits(std::initializer_list<int> set, size_t size)
{
    std::vector<bool> v(size, false);
    for (int b : set)
        v[size_t(b)] = true;
    return v;
}

} // namespace

// Names are double-quoted with any inner quote doubled, and the key condition lists the primaryKey
// nodes in node order, joined by "and".
TEST(CompareStatements, SelectTextsQuoteNamesAndListKeysInColumnOrder)
{
    NodeData a("a", false, false, "", "", "", "."), b("b", false, false, "", "", "", "."),
        c("c", false, false, "", "", "", ".");
    a.dbName = "A";
    a.primaryKey = true;
    b.dbName = "B";
    // A name with quotes checks that inner quotes are doubled in both the select list and the key
    // condition.
    c.dbName = "Say \"hi\"";
    c.primaryKey = true;
    EXPECT_EQ(CompareRecordProcessor::selectAllSql("T", {&a, &b}), "SELECT \"A\", \"B\" FROM \"T\"");
    EXPECT_EQ(CompareRecordProcessor::selectByKeySql("T", {&a, &b}),
              "SELECT \"A\", \"B\" FROM \"T\" where \"A\" = ?");
    EXPECT_EQ(CompareRecordProcessor::selectByKeySql("My \"T\"", {&a, &b, &c}),
              "SELECT \"A\", \"B\", \"Say \"\"hi\"\"\" FROM \"My \"\"T\"\"\" where \"A\" = ? and "
              "\"Say \"\"hi\"\"\" = ?");
}

// The ID node is not marked as key, so prepare finds no key column and throws before it sets
// anything up.
TEST_F(Compare, PrepareWithoutKeyColumnStopsTheRunBeforeAnythingIsPrepared)
{
    setUpTables("create table T (ID integer, A varchar(5))");
    CompareRecordProcessor p(true, true, true, true);
    DataGridRows results;
    p.setResults(&results);
    p.addColumn(column("ID"));
    p.addColumn(column("A"));
    try {
        p.prepare("T");
        FAIL() << "no key column must stop the run";
    } catch (const StopImportException& e) {
        EXPECT_EQ(e.message, "Need primary key column(s) to compare records in T");
    }
    // The grid still has no columns, which shows the throw came before the result columns were
    // set.
    EXPECT_EQ(results.getColumnCount(), 0) << "nothing set up";
}

// The result columns follow the nodes, and the numeric column gets a scaled definition, so it is
// compared at its places rather than as a double.
TEST_F(Compare, PrepareSetsUpTheResultColumnsFromTheKeySelect)
{
    setUpTables("create table T (ID integer not null primary key, N numeric(15,2), V varchar(5))");
    CompareRecordProcessor& p = processor("T", {column("ID", true), column("N"), column("V")});
    DataGridRows& r = resultsOf(p);
    ASSERT_EQ(r.getColumnCount(), 3);
    EXPECT_EQ(r.getColumnName(1), "N");
    EXPECT_NE(dynamic_cast<ScaledColumnDef*>(r.getColumnDef(1)), nullptr) << "held exactly";
    EXPECT_EQ(r.getColumnNodes().size(), 3u);
}

TEST_F(Compare, RecordsAreClassifiedAgainstTheirKeyRow)
{
    setUpTables("create table T (ID integer not null primary key, A varchar(10), B integer);"
                "insert into T values (1, 'x', 5)");
    // One record fed against the table's row 1, or against no row at all.
    struct Case
    {
        const char* name;
        const wchar_t* id;
        const wchar_t* a;
        const wchar_t* b;
        // Becomes B's includeWhenComparing; when false, B's difference is flagged but does not
        // change the status.
        bool bCompared;
        RowStatus status;
        // Two rows for a Different record, the input row followed by the table's row; one row
        // otherwise.
        int rowsFiled;
        std::vector<bool> differ;   // of the input row
        std::vector<bool> ignored;
    };
    // Row 1 holds ('x', 5). The second case differs only in the excluded B, so it stays Identical
    // with B flagged both differing and ignored. ID 2 finds no row, so it is New and its empty
    // vectors mean no cell carries any flag.
    const Case cases[] = {
        {"all equal", L"1", L"x", L"5", true, RowStatus::Identical, 1, bits({0}, 4), bits({}, 4)},
        {"ignored column differs", L"1", L"x", L"6", false, RowStatus::Identical, 1, bits({0, 3}, 4),
         bits({3}, 4)},
        {"a column differs", L"1", L"y", L"5", true, RowStatus::Different, 2, bits({0, 2}, 4), bits({}, 4)},
        {"no row", L"2", L"x", L"5", true, RowStatus::New, 1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeData* id = column("ID", true);
        NodeData* a = column("A");
        NodeData* b = column("B");
        // Set before prepare, since the processor is built from these nodes.
        b->includeWhenComparing = c.bCompared;
        CompareRecordProcessor& p = processor("T", {id, a, b});
        EXPECT_TRUE(feed(p, {{id, c.id}, {a, c.a}, {b, c.b}}));
        DataGridRows& r = resultsOf(p);
        ASSERT_EQ(r.getRowCount(), c.rowsFiled);
        EXPECT_EQ(r.getRowStatus(0), c.status);
        for (int col = 0; col < 3; ++col) {
            CellFlags f;
            ASSERT_TRUE(r.getCellFlags(0, col, f));
            EXPECT_EQ(f.differs, c.differ.empty() ? false : bool(c.differ[size_t(col) + 1])) << col;
            EXPECT_EQ(f.isIgnored, c.ignored.empty() ? false : bool(c.ignored[size_t(col) + 1])) << col;
            // Only the compared records set the input-row bit; a New record's row does not.
            EXPECT_EQ(f.isInputRow, !c.differ.empty()) << "compared rows carry the input bit";
        }
        EXPECT_EQ(r.getCellText(0, 1), wxString(c.a)) << "the input row shows the input";
        if (c.rowsFiled == 2) {
            // The table's row shows the stored 'x', is not an input row, and has no label.
            EXPECT_EQ(r.getCellText(1, 1), "x") << "the second row of a pair is the table's";
            CellFlags f;
            ASSERT_TRUE(r.getCellFlags(1, 1, f));
            EXPECT_FALSE(f.isInputRow);
            EXPECT_TRUE(f.differs);
            EXPECT_EQ(r.getRowLabel(1), "");
        }
    }
    EXPECT_TRUE(prompts.empty());
}

// Only Different is shown, so the identical record 1 and the new record 3 file nothing, and only
// the pair for record 2 is left.
TEST_F(Compare, OnlyShownStatusesAreFiled)
{
    setUpTables("create table T (ID integer not null primary key, A varchar(10));"
                "insert into T values (1, 'x'); insert into T values (2, 'y')");
    NodeData* id = column("ID", true);
    NodeData* a = column("A");
    CompareRecordProcessor& p = processor("T", {id, a}, false, true, false, false);
    EXPECT_TRUE(feed(p, {{id, L"1"}, {a, L"x"}}));
    EXPECT_TRUE(feed(p, {{id, L"3"}, {a, L"z"}}));
    EXPECT_TRUE(feed(p, {{id, L"2"}, {a, L"changed"}}));
    DataGridRows& r = resultsOf(p);
    ASSERT_EQ(r.getRowCount(), 2);
    EXPECT_EQ(r.getRowStatus(0), RowStatus::Different);
    // The status counts cover only the rows that were filed, so the hidden statuses count zero.
    EXPECT_EQ(r.getStatusCount(RowStatus::Identical), 0);
    EXPECT_EQ(r.getStatusCount(RowStatus::New), 0);
}

TEST_F(Compare, AColumnLeftOutOfComparingShowsTheTablesValue)
{
    setUpTables("create table T (ID integer not null primary key, A varchar(10), X varchar(10));"
                "insert into T values (1, 'x', 'from db')");
    NodeData* id = column("ID", true);
    NodeData* a = column("A");
    NodeData* x = column("X");
    // VirtualNone takes X out of both input and comparison, so its cell shows the table's value.
    x->type = NodeKind::VirtualNone;
    CompareRecordProcessor& p = processor("T", {id, a, x});
    // A differs on row 1, which files a pair; ID 2 is then New and becomes row 2.
    EXPECT_TRUE(feed(p, {{id, L"1"}, {a, L"other"}}));
    EXPECT_TRUE(feed(p, {{id, L"2"}, {a, L"new"}}));
    DataGridRows& r = resultsOf(p);
    ASSERT_EQ(r.getRowCount(), 3);
    EXPECT_EQ(r.getRowStatus(0), RowStatus::Different) << "X itself never differs";
    CellFlags f;
    ASSERT_TRUE(r.getCellFlags(0, 2, f));
    EXPECT_FALSE(f.differs);
    EXPECT_EQ(r.getCellText(0, 2), "from db");
    // The new record's X cell is NULL, because there is no table row to take it from.
    EXPECT_TRUE(r.isNull(2, 2)) << "a new record has no table row to show";
}

namespace {

// Row 1 fills every column; row 2 has only its ID, so everything else is NULL; row 3 holds empty V
// and BL; row 4 holds a time in ten-thousandths; row 5 holds V with a trailing blank.
const char* typesTable =
    "create table TY (ID integer not null primary key, C char(10), V varchar(10), I integer, "
    "BI bigint, N numeric(15,2), N18 numeric(18,4), D double precision, F float, DA date, TI time, "
    "TS timestamp, BL blob sub_type text, BO boolean);"
    "insert into TY values (1, 'abc', 'abc', 5, -17, 12.34, 12345678901234.5678, 0.1, 0.25, "
    "'2024-03-05', '13:05:09.1230', '2024-03-05 13:05:09.1230', 'text', true);"
    "insert into TY (ID) values (2);"
    "insert into TY (ID, V, BL) values (3, '', '');"
    "insert into TY (ID, TI) values (4, '13:05:09.1234');"
    "insert into TY (ID, V) values (5, 'abc ')";

enum class Outcome { Equal, Differs, Fails };

// One text compared with one column of one TY row under the node's trim and empty-as-NULL flags.
struct ValueCase
{
    const char* column;
    const wchar_t* id;
    const wchar_t* text;
    bool trim;
    bool emptyAsNull;
    Outcome outcome;
    // Only read for Fails, where it is formatted into the expected prompt message.
    const char* typeName;   // of a failure
};

} // namespace

TEST_F(Compare, ValuesFollowTheirColumnsTypeAndNullRules)
{
    setUpTables(typesTable);
    const ValueCase cases[] = {
        // CHAR values come back padded: blanks at the end are the padding
        // the import's value gets too. VARCHAR keeps every blank.
        {"C", L"1", L"abc", false, false, Outcome::Equal, ""},
        {"C", L"1", L"abc ", false, false, Outcome::Equal, ""},
        {"C", L"1", L"abc ", true, false, Outcome::Equal, ""},
        {"C", L"1", L" abc", false, false, Outcome::Differs, ""},
        {"V", L"1", L" abc", false, false, Outcome::Differs, ""},
        {"V", L"1", L"abc ", false, false, Outcome::Differs, ""},
        {"V", L"5", L"abc ", false, false, Outcome::Equal, ""},
        {"V", L"5", L"abc", false, false, Outcome::Differs, ""},
        {"V", L"5", L"abc ", true, false, Outcome::Differs, ""},
        // Empty against '' and NULL, by the empty-as-NULL flag.
        {"V", L"3", L"", false, false, Outcome::Equal, ""},
        {"V", L"2", L"", false, false, Outcome::Differs, ""},
        {"V", L"2", L"", false, true, Outcome::Equal, ""},
        {"V", L"3", L"", false, true, Outcome::Differs, ""},
        // Other columns by the same flags, as the import binds them: an
        // empty text is NULL only when the node says so, blanks around a
        // number only go when it trims.
        {"I", L"1", L"", false, false, Outcome::Fails, "INTEGER (32bit)"},
        {"I", L"2", L"", false, true, Outcome::Equal, ""},
        {"I", L"2", L" ", true, true, Outcome::Equal, ""},
        {"I", L"1", L" 5 ", false, false, Outcome::Fails, "INTEGER (32bit)"},
        {"I", L"1", L" 5 ", true, false, Outcome::Equal, ""},
        {"N", L"1", L"12.34 ", false, false, Outcome::Fails, "DOUBLE"},
        {"DA", L"1", L"", false, false, Outcome::Fails, "DATE"},
        {"I", L"1", L"005", false, false, Outcome::Equal, ""},
        {"I", L"1", L"6", false, false, Outcome::Differs, ""},
        {"I", L"1", L"junk", false, false, Outcome::Fails, "INTEGER (32bit)"},
        {"BI", L"1", L"-17", false, false, Outcome::Equal, ""},
        {"BI", L"1", L"+17", false, false, Outcome::Fails, "INTEGER (64bit)"},
        // Scaled numbers exactly, at the column's places.
        {"N", L"1", L"12.34", false, false, Outcome::Equal, ""},
        {"N", L"1", L"12.340", false, false, Outcome::Equal, ""},
        {"N", L"1", L"12.35", false, false, Outcome::Differs, ""},
        {"N", L"1", L"12,34", false, false, Outcome::Fails, "DOUBLE"},
        {"N18", L"1", L"12345678901234.5678", false, false, Outcome::Equal, ""},
        {"N18", L"1", L"12345678901234.5679", false, false, Outcome::Differs, ""},
        {"D", L"1", L"0.1", false, false, Outcome::Equal, ""},
        {"D", L"1", L"1e-1", false, false, Outcome::Fails, "DOUBLE"},
        {"D", L"1", L"nan", false, false, Outcome::Fails, "DOUBLE"},
        {"F", L"1", L"0.25", false, false, Outcome::Equal, ""},
        {"F", L"1", L"x", false, false, Outcome::Fails, "FLOAT"},
        {"DA", L"1", L"2024-03-05", false, false, Outcome::Equal, ""},
        {"DA", L"1", L"2024-03-06", false, false, Outcome::Differs, ""},
        {"DA", L"1", L"March", false, false, Outcome::Fails, "DATE"},
        // Times to the millisecond against the table's ten-thousandths.
        {"TI", L"1", L"13:05:09.123", false, false, Outcome::Equal, ""},
        {"TI", L"4", L"13:05:09.123", false, false, Outcome::Differs, ""},
        {"TS", L"1", L"2024-03-05 13:05:09.123", false, false, Outcome::Equal, ""},
        {"TS", L"1", L"2024-03-05 13:05:09", false, false, Outcome::Differs, ""},
        {"BL", L"1", L"text", false, false, Outcome::Equal, ""},
        // A blob's text is always trimmed, an empty one always NULL.
        {"BL", L"1", L"text ", false, false, Outcome::Equal, ""},
        {"BL", L"1", L" text", false, false, Outcome::Equal, ""},
        {"BL", L"1", L"tex t", false, false, Outcome::Differs, ""},
        {"BL", L"2", L" ", false, false, Outcome::Equal, ""},
        {"BL", L"3", L"", false, false, Outcome::Differs, ""},  // NULL, as imported, against ''
        {"BL", L"2", L"", false, false, Outcome::Equal, ""},
        {"BO", L"1", L"True", false, false, Outcome::Equal, ""},
        {"BO", L"1", L"false", false, false, Outcome::Differs, ""},
    };
    // Every case gets fresh nodes and its own processor with all statuses shown, so Equal and
    // Differs both file a row.
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " '" + wxString(c.text).ToStdString() + "' row " +
                     wxString(c.id).ToStdString());
        NodeData* id = column("ID", true);
        // The ID node is the key; the value node carries the case's trim and empty-as-NULL flags.
        NodeData* v = column(c.column, false, c.trim, c.emptyAsNull);
        // Input times are parsed to the millisecond, so .123 matches row 1's .1230 but not row 4's
        // .1234.
        v->timeFormat = "%H:%M:%S.%l";
        v->timestampFormat = "%Y-%m-%d %H:%M:%S.%l";
        // This one text has no fraction, so it needs a format without one; against the stored
        // .1230 it then differs.
        if (wxString(c.text) == "2024-03-05 13:05:09")
            v->timestampFormat = "%Y-%m-%d %H:%M:%S";
        CompareRecordProcessor& p = processor("TY", {id, v});
        // Cleared per case so each case's prompt count starts at zero.
        prompts.clear();
        const bool filed = feed(p, {{id, c.id}, {v, c.text}});
        DataGridRows& r = resultsOf(p);
        switch (c.outcome) {
        case Outcome::Equal:
        case Outcome::Differs:
            EXPECT_TRUE(filed);
            EXPECT_TRUE(prompts.empty());
            ASSERT_GE(r.getRowCount(), 1);
            EXPECT_EQ(r.getRowStatus(0),
                      c.outcome == Outcome::Equal ? RowStatus::Identical : RowStatus::Different);
            break;
        // A failed conversion files nothing and gives one INVALID_VALUE prompt that names the
        // column's type, does not offer NULL, and lists only the failing column with its raw text.
        case Outcome::Fails:
            EXPECT_FALSE(filed);
            EXPECT_EQ(r.getRowCount(), 0);
            ASSERT_EQ(prompts.size(), 1u);
            EXPECT_EQ(prompts[0].code, "INVALID_VALUE");
            EXPECT_EQ(prompts[0].message,
                      wxString::Format("Cannot convert value to target datatype: %s.", c.typeName));
            EXPECT_FALSE(prompts[0].allowSetNull);
            ASSERT_EQ(prompts[0].rows.size(), 1u) << "just the failing column";
            EXPECT_EQ(prompts[0].rows[0].second, wxString(c.text));
            break;
        }
    }
}

TEST_F(Compare, AnUnconvertibleTextAgainstNullDiffersWithoutConverting)
{
    setUpTables(typesTable);
    NodeData* id = column("ID", true);
    NodeData* i = column("I");
    {
        SCOPED_TRACE("different not shown: nothing converts the text");
        // With different hidden, the Different record is never filed, so 'junk' is never converted
        // and no prompt comes.
        CompareRecordProcessor& p = processor("TY", {id, i}, true, false, true);
        EXPECT_TRUE(feed(p, {{id, L"2"}, {i, L"junk"}}));
        EXPECT_TRUE(prompts.empty());
        EXPECT_EQ(resultsOf(p).getRowCount(), 0);
    }
    {
        SCOPED_TRACE("different shown: the input row cannot hold the text");
        // Filing the input row converts 'junk', which fails as RECORD_FAIL_COMPARE and makes
        // processRecord return false.
        CompareRecordProcessor& p = processor("TY", {id, i});
        EXPECT_FALSE(feed(p, {{id, L"2"}, {i, L"junk"}}));
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].code, "RECORD_FAIL_COMPARE");
        EXPECT_EQ(prompts[0].message, "Record cannot be compared\n\nInvalid integer numeric value: junk");
        EXPECT_EQ(resultsOf(p).getRowCount(), 0);
    }
}

class CompareWin1252 : public Compare
{
protected:
    CompareWin1252() : Compare("WIN1252") {}
};

TEST_F(CompareWin1252, TextIsComparedInTheConnectionCharacterSet)
{
    setUpTables("create table T (ID integer not null primary key, V varchar(10) character set WIN1252, "
                "BL blob sub_type text character set WIN1252);"
                "insert into T values (1, '', '');"
                "insert into T values (2, 'x', 'x')");
    // Written through the session so the bytes are the connection's own.
    {
        IBPP::Statement st = getDatabaseSession().createStatement();
        st->Prepare("update T set V = ?, BL = ? where ID = 2");
        // The same raw single-byte text goes into both V and the blob of row 2, and the cases
        // expect it to match their row-2 input texts.
        st->Set(1, std::string("Gr\xfc\xdf" "e"));
        // The blob is made in the statement's own database and transaction, so the update can bind
        // it.
        IBPP::Blob blob = IBPP::BlobFactory(st->DatabasePtr(), st->TransactionPtr());
        blob->Save("Gr\xfc\xdf" "e");
        st->Set(2, blob);
        st->Execute();
    }
    struct Case
    {
        const char* column;
        const wchar_t* id;
        const wchar_t* text;
        RowStatus status;
    } const cases[] = {
        {"V", L"2", L"Gr\u00fc\u00dfe", RowStatus::Identical},
        {"BL", L"2", L"Gr\u00fc\u00dfe", RowStatus::Identical},
        // A character WIN1252 lacks is never the empty string.
        {"V", L"1", L"\u03a9", RowStatus::Different},
        {"BL", L"1", L"\u03a9", RowStatus::Different},
    };
    // Row 1 holds empty texts, so a character the connection lacks must not turn into '' and
    // compare equal.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " row " + wxString(c.id).ToStdString());
        NodeData* id = column("ID", true);
        NodeData* v = column(c.column);
        CompareRecordProcessor& p = processor("T", {id, v});
        EXPECT_TRUE(feed(p, {{id, c.id}, {v, c.text}}));
        ASSERT_GE(resultsOf(p).getRowCount(), 1);
        EXPECT_EQ(resultsOf(p).getRowStatus(0), c.status);
    }
    EXPECT_TRUE(prompts.empty());
}

// The table has no key constraint, so two rows share ID 1. A BAD_PK prompt names the count; the
// record is still compared with the first row, and 'zzz' against 'x' files a Different pair.
TEST_F(Compare, TwoRowsWithTheKeyFileTheFirstAndPromptBadKey)
{
    setUpTables("create table T (ID integer, A varchar(10));"
                "insert into T values (1, 'x'); insert into T values (1, 'y')");
    NodeData* id = column("ID", true);
    NodeData* a = column("A");
    CompareRecordProcessor& p = processor("T", {id, a});
    EXPECT_TRUE(feed(p, {{id, L"1"}, {a, L"zzz"}}));
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].code, "BAD_PK");
    EXPECT_EQ(prompts[0].message, "2 rows found with this key in database (instead of one).\n"
                                  "Please set up primary key columns correctly.");
    EXPECT_FALSE(prompts[0].keysOnly);
    EXPECT_FALSE(prompts[0].allowSetNull);
    DataGridRows& r = resultsOf(p);
    ASSERT_EQ(r.getRowCount(), 2) << "the pair against the first row stays";
    EXPECT_EQ(r.getRowStatus(0), RowStatus::Different);
}

// All four statuses are shown, notInInput included, yet a key text that fails to convert gives
// INVALID_VALUE_2, naming only ID, and is neither filed nor added to the key index.
TEST_F(Compare, AKeyThatDoesNotConvertSkipsTheRecord)
{
    setUpTables("create table T (ID integer not null primary key, A varchar(10));"
                "insert into T values (1, 'x')");
    NodeData* id = column("ID", true);
    NodeData* a = column("A");
    CompareRecordProcessor& p = processor("T", {id, a}, true, true, true, true);
    EXPECT_FALSE(feed(p, {{id, L"one"}, {a, L"x"}}));
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].code, "INVALID_VALUE_2");
    EXPECT_EQ(prompts[0].message, "Cannot convert value to target datatype: INTEGER (32bit).");
    EXPECT_FALSE(prompts[0].allowSetNull);
    ASSERT_EQ(prompts[0].rows.size(), 1u);
    EXPECT_EQ(prompts[0].rows[0].first, "ID");
    EXPECT_EQ(resultsOf(p).getRowCount(), 0) << "nothing filed";
    EXPECT_TRUE(p.getKeyIndex().empty()) << "nor remembered";
}

// With no row for ID 1 the record is New and is not compared, so the bad date only fails when it
// is filed.
TEST_F(Compare, AFailureWhileFilingPromptsRecordFailCompare)
{
    setUpTables("create table T (ID integer not null primary key, DA date)");
    NodeData* id = column("ID", true);
    NodeData* da = column("DA");
    CompareRecordProcessor& p = processor("T", {id, da});
    // A new record is not compared, so its bad date shows only when it is filed.
    EXPECT_FALSE(feed(p, {{id, L"1"}, {da, L"not a date"}}));
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].code, "RECORD_FAIL_COMPARE");
    EXPECT_TRUE(prompts[0].message.StartsWith("Record cannot be compared\n\nInvalid date value: not a date"))
        << prompts[0].message;
    EXPECT_EQ(resultsOf(p).getRowCount(), 0);
}

// The failure's text comes through an exception's C string: a NUL in the
// file's value must not end the prompt's message there ("3" for "3<NUL>0").
TEST_F(Compare, AFailureWhileFilingNamesTheWholeValueWithItsNulMarked)
{
    setUpTables("create table T (ID integer not null primary key, I integer, DA date);"
                "insert into T (ID) values (2)");
    const wxString nul(wxUniChar(0));
    // shownNulMark stands in for each NUL in the message and the prompt rows, so the value shows
    // whole.
    const wxString mark{wxUniChar(shownNulMark)};
    struct Case
    {
        const char* why;
        const char* key;
        const char* column;
        wxString text;
        wxString message;
        wxString shownValue;
    };
    const Case cases[] = {
        {"a new record's integer, read only when filed", "1", "I", "3" + nul + "0",
         "Record cannot be compared\n\nInvalid integer numeric value: 3" + mark + "0", "3" + mark + "0"},
        {"a new record's date", "1", "DA", "20" + nul + "24-01-31",
         "Record cannot be compared\n\nInvalid date value: 20" + mark + "24-01-31", "20" + mark + "24-01-31"},
        {"an integer against the table's NULL: it differs unread, filing reads it", "2", "I",
         nul + "3", "Record cannot be compared\n\nInvalid integer numeric value: " + mark + "3", mark + "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        NodeData* id = column("ID", true);
        NodeData* v = column(c.column);
        CompareRecordProcessor& p = processor("T", {id, v});
        prompts.clear();
        RecordValues values;
        // setValue takes wxStrings here, because feed's wchar_t pointers would end each text at
        // its first NUL.
        values.setValue(id, c.key);
        values.setValue(v, c.text);
        EXPECT_FALSE(p.processRecord(values));
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].code, "RECORD_FAIL_COMPARE");
        EXPECT_EQ(prompts[0].message.utf8_string(), c.message.utf8_string()); // readable on failure
        // The key shows its own text, and the failing column shows the same marked value as the
        // message.
        const std::vector<std::pair<wxString, wxString>> rows{{"ID", c.key}, {c.column, c.shownValue}};
        EXPECT_EQ(prompts[0].rows, rows) << "the row shows the same value";
        EXPECT_EQ(resultsOf(p).getRowCount(), 0);
    }
}

TEST_F(Compare, StopInAPromptEndsTheRunThroughTheRecordHandler)
{
    setUpTables("create table T (ID integer not null primary key, I integer);"
                "insert into T values (1, 5)");
    NodeData* id = column("ID", true);
    NodeData* i = column("I");
    CompareRecordProcessor& p = processor("T", {id, i});
    // The queued answer is taken by the first prompt; the run then ends with a StopImportException
    // whose message is empty.
    answers.push_back({wxID_CANCEL, true});
    try {
        // 'junk' is converted while being compared against row 1's 5, so the prompt is
        // INVALID_VALUE.
        feed(p, {{id, L"1"}, {i, L"junk"}});
        FAIL() << "Stop must end the run";
    } catch (const StopImportException& e) {
        EXPECT_TRUE(e.message.empty());
    }
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].code, "INVALID_VALUE");
}

TEST_F(Compare, MissingRowsAreThoseWhoseKeyNoRecordHad)
{
    setUpTables("create table N (ID integer not null primary key, A varchar(10));"
                "insert into N values (7, 'seven'); insert into N values (8, 'eight');"
                "insert into N values (9, 'nine');"
                "create table C (K char(5) not null primary key, A varchar(10));"
                "insert into C values ('ab', '1'); insert into C values ('cd', '2')");
    {
        SCOPED_TRACE("numeric key written with leading zeros");
        NodeData* id = column("ID", true);
        NodeData* a = column("A");
        // Only Different and notInInput are shown; notInInput makes every processed key go into
        // the key index.
        CompareRecordProcessor& p = processor("N", {id, a}, false, true, false, true);
        // "007" converts to 7, so row 7 counts as seen even though the record is identical and not
        // filed.
        EXPECT_TRUE(feed(p, {{id, L"007"}, {a, L"seven"}}));
        // Row 9 differs and files a pair as rows 0 and 1; key 10 is New and is hidden.
        EXPECT_TRUE(feed(p, {{id, L"9"}, {a, L"NINE"}}));
        EXPECT_TRUE(feed(p, {{id, L"10"}, {a, L"ten"}}));
        EXPECT_EQ(p.getKeyIndex().size(), 3u) << "identical and new keys are remembered too";
        CountingScan scan;
        // The scan reports row 8 alone, the one key no record had, after the pair.
        p.findMissing(scan);
        DataGridRows& r = resultsOf(p);
        ASSERT_EQ(r.getRowCount(), 3) << "the pair for 9, then 8";
        EXPECT_EQ(r.getRowStatus(2), RowStatus::NotInInput);
        EXPECT_EQ(r.getCellText(2, 0), "8");
        EXPECT_EQ(r.getCellText(2, 1), "eight");
        // Pulses come every 50 rows starting with the first, so a three-row table gives a single
        // message.
        ASSERT_EQ(scan.messages.size(), 1u);
        EXPECT_EQ(scan.messages[0], "Reading all records from N: 1");
    }
    {
        SCOPED_TRACE("CHAR key, padded in the table, trimmed or not in the input");
        NodeData* k = column("K", true);
        NodeData* a = column("A");
        // With only notInInput shown, a missing row is the only thing that could be filed.
        CompareRecordProcessor& p = processor("C", {k, a}, false, false, false, true);
        EXPECT_TRUE(feed(p, {{k, L"ab"}, {a, L"1"}}));
        // Both 'ab' and 'cd  ' match keys padded in the CHAR(5) column, so every table row counts
        // as seen.
        EXPECT_TRUE(feed(p, {{k, L"cd  "}, {a, L"2"}}));
        CountingScan scan;
        p.findMissing(scan);
        EXPECT_EQ(resultsOf(p).getRowCount(), 0) << "every table row was in the input";
    }
}

TEST_F(Compare, MissingRowsOfACompositeKeyWithNulls)
{
    setUpTables("create table T (A integer, B varchar(5), X integer);"
                "insert into T values (1, 'p', 0); insert into T values (1, null, 0);"
                "insert into T values (1, '', 0); insert into T values (2, 'p', 0)");
    NodeData* a = column("A", true);
    // The key is A and B, and B's empty text is taken as NULL.
    NodeData* b = column("B", true, false, true);
    NodeData* x = column("X");
    CompareRecordProcessor& p = processor("T", {a, b, x}, false, false, false, true);
    EXPECT_TRUE(feed(p, {{a, L"1"}, {b, L"p"}, {x, L"0"}}));
    // A key select with a NULL finds no row, so the record is New, yet the NULL key is remembered
    // and matches row (1, NULL) in the scan.
    EXPECT_TRUE(feed(p, {{a, L"1"}, {b, L""}, {x, L"0"}}));   // empty as NULL: no row found
    CountingScan scan;
    p.findMissing(scan);
    DataGridRows& r = resultsOf(p);
    std::vector<wxString> missing;
    for (int i = 0; i < r.getRowCount(); ++i)
        missing.push_back(r.getCellText(i, 0) + "/" + (r.isNull(i, 1) ? wxString("[null]") : r.getCellText(i, 1)));
    std::sort(missing.begin(), missing.end());
    EXPECT_EQ(missing, (std::vector<wxString>{"1/", "2/p"}))
        << "the NULL key the input had is found; the empty text is another key";
}

TEST_F(Compare, CancellingTheScanStopsTheRun)
{
    setUpTables("create table T (ID integer not null primary key)");
    {
        IBPP::Statement st = getDatabaseSession().createStatement();
        st->Prepare("insert into T values (?)");
        // 120 rows written through one prepared statement, enough for three pulses.
        for (int i = 1; i <= 120; ++i) {
            st->Set(1, i);
            st->Execute();
        }
    }
    NodeData* id = column("ID", true);
    CompareRecordProcessor& p = processor("T", {id}, true, true, true, true);
    // The third pulse answers Cancel, which happens when the scan reaches row 101.
    CountingScan scan(3);
    try {
        p.findMissing(scan);
        FAIL() << "Cancel must stop the run";
    } catch (const StopImportException& e) {
        // The cancel ends the run through the same exception as a stop, with its own message.
        EXPECT_EQ(e.message, "Loading cancelled");
    }
    ASSERT_EQ(scan.messages.size(), 3u) << "asked at rows 1, 51 and 101";
    EXPECT_EQ(scan.messages[2], "Reading all records from T: 101");
}

// notInInput is off by default, so the processor remembers no key and findMissing does nothing,
// not even one pulse.
TEST_F(Compare, WithoutNotInInputNothingIsScannedOrRemembered)
{
    setUpTables("create table T (ID integer not null primary key); insert into T values (1)");
    NodeData* id = column("ID", true);
    CompareRecordProcessor& p = processor("T", {id});
    EXPECT_TRUE(feed(p, {{id, L"2"}}));
    EXPECT_TRUE(p.getKeyIndex().empty());
    CountingScan scan;
    p.findMissing(scan);
    EXPECT_TRUE(scan.messages.empty());
    // The one row is the New record for ID 2.
    EXPECT_EQ(resultsOf(p).getRowCount(), 1);
}

// A column a short record lacks is NULL, as the import writes it: against a
// NULL in the table it is equal, whatever the column's type.
TEST_F(Compare, AColumnMissingFromTheRecordComparesAsNull)
{
    setUpTables("create table T (ID integer not null primary key, A varchar(10), B integer, C char(3),"
                " N numeric(18,2));"
                "insert into T (ID) values (1);"
                "insert into T values (2, 'a', 5, 'c', 1.5)");
    struct Case
    {
        const char* why;
        const wchar_t* id;
        const wchar_t* a; // nullptr: the record ends before it
        RowStatus status;
        std::vector<bool> differ;
    };
    // Differ flags are read at col + 1: {0, 2} marks only A, column 1, while {0, 2, 3, 4, 5} marks
    // A, B, C and N. Row 1 is all NULL; row 2 holds values.
    const Case cases[] = {
        {"ragged row against NULLs", L"1", nullptr, RowStatus::Identical, bits({0}, 6)},
        {"an empty text is not a missing one: '' differs from NULL", L"1", L"", RowStatus::Different,
         bits({0, 2}, 6)},
        {"ragged row against values", L"2", nullptr, RowStatus::Different, bits({0, 2, 3, 4, 5}, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        NodeData* id = column("ID", true);
        NodeData* a = column("A");
        NodeData* b = column("B");
        NodeData* ch = column("C");
        NodeData* n = column("N");
        CompareRecordProcessor& p = processor("T", {id, a, b, ch, n});
        // B, C and N are never given, so each is NULL on every case; A is missing too when its
        // text is nullptr.
        EXPECT_TRUE(feed(p, {{id, c.id}, {a, c.a}}));
        DataGridRows& r = resultsOf(p);
        ASSERT_GE(r.getRowCount(), 1);
        EXPECT_EQ(r.getRowStatus(0), c.status);
        for (int col = 0; col < 5; ++col) {
            CellFlags f;
            ASSERT_TRUE(r.getCellFlags(0, col, f));
            EXPECT_EQ(f.differs, bool(c.differ[size_t(col) + 1])) << col;
        }
    }
    // A virtual NULL column is written as NULL too.
    NodeData* id = column("ID", true);
    NodeData* a = column("A");
    // A VirtualNull A is NULL whatever the record holds, and row 1's A is NULL, so the record with
    // only its ID is Identical.
    a->type = NodeKind::VirtualNull;
    CompareRecordProcessor& p = processor("T", {id, a});
    EXPECT_TRUE(feed(p, {{id, L"1"}}));
    EXPECT_EQ(resultsOf(p).getRowStatus(0), RowStatus::Identical);
    EXPECT_TRUE(prompts.empty());
}
