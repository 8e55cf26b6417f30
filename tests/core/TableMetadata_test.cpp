// Column type texts, the list order, and the columns read from a real schema.
#include "core/DatabaseSession.h"
#include "core/TableMetadata.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each row gives the raw fields as the system tables hold them. By these rows, a negative scale is
// the number of decimals, so -2 gives ",2". With a scale or a nonzero subtype, an integer type
// reads as numeric for subtype 0 or 1 and as decimal for subtype 2. A precision of 0 or above 18
// becomes 18, type 27 with a scale becomes numeric(15,...), and an unknown type gives an empty
// text.
TEST(ColumnTypeText, FromSystemTableDescription)
{
    struct Case
    {
        int16_t type, scale, precision, subType, length;
        const char* expected;
    };
    const Case cases[] = {
        { 7, 0, 0, 0, 0, "smallint" },
        { 8, 0, 0, 0, 0, "integer" },
        { 16, 0, 0, 0, 0, "bigint" },
        { 8, -2, 9, 1, 0, "numeric(9,2)" },
        { 16, -4, 18, 2, 0, "decimal(18,4)" },
        { 7, -1, 4, 2, 0, "decimal(4,1)" },
        { 8, -2, 0, 0, 0, "numeric(18,2)" },       // precision unknown
        { 16, -2, 19, 1, 0, "numeric(18,2)" },     // precision beyond 18
        { 16, 0, 18, 1, 0, "numeric(18,0)" },      // NUMERIC(18) is no bigint
        { 27, -3, 0, 0, 0, "numeric(15,3)" },      // old dialect-1 numeric
        { 27, 0, 0, 0, 0, "double precision" },
        { 10, 0, 0, 0, 0, "float" },
        { 14, 0, 0, 0, 5, "char(5)" },
        { 37, 0, 0, 0, 40, "varchar(40)" },
        { 40, 0, 0, 0, 8, "CSTRING(8)" },
        { 261, 0, 0, 1, 0, "blob sub_type 1" },
        { 261, 0, 0, 0, 0, "blob sub_type 0" },
        { 261, 0, 0, -5, 0, "blob sub_type -5" },
        { 12, 0, 0, 0, 0, "date" },
        { 13, 0, 0, 0, 0, "time" },
        { 35, 0, 0, 0, 0, "timestamp" },
        { 23, 0, 0, 0, 0, "boolean" },
        { 9, 0, 0, 0, 0, "" },                     // a type the program does not know
        { 45, 0, 0, 0, 0, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(getColumnTypeText(c.type, c.scale, c.precision, c.subType, c.length),
                  c.expected)
            << "type " << c.type << " scale " << c.scale << " precision " << c.precision
            << " subtype " << c.subType << " length " << c.length;
}

// One line per column: "table.column", then " PK " for a key column or a single space, then
// typeText. In the loaded lists, typeText itself ends in " NOT NULL" where the column is required.
// The vector keeps the order, so the comparisons check the order too.
std::vector<wxString> describe(const TableColumnList& list)
{
    std::vector<wxString> out;
    for (const TableColumn& c : list)
        out.push_back(c.tableName + "." + c.columnName + (c.inPrimaryKey ? " PK " : " ")
                      + c.typeText);
    return out;
}

// Worked through the expected order: tables compare by character code, so "ABD" sorts before "abc"
// because 'A' (65) is below 'a' (97). Inside ABD, "C" (67) comes before "a", and the two equal "a"
// entries keep the order they had before the sort.
TEST(TableColumnOrder, TablesByCodeKeyColumnsFirstAndStable)
{
    TableColumnList list = {
        { "abc", "X", 0, false, "integer" },
        { "ABD", "C", 0, false, "integer" },
        { "ABD", "B", 0, true, "integer" },
        { "ABD", "A", 0, true, "integer" },
        { "ABD", "a", 0, false, "first" },
        { "ABD", "a", 0, false, "second" },
    };
    sortTableColumns(list);
    const std::vector<wxString> expected = {
        "ABD.A PK integer", "ABD.B PK integer", "ABD.C integer",
        "ABD.a first", "ABD.a second",   // equal entries keep their order
        "abc.X integer",                 // upper case sorts before lower case
    };
    EXPECT_EQ(describe(list), expected);
}

class Metadata : public ::testing::Test
{
protected:
    // Releases the shared session after each test, so the next test connects from scratch.
    ~Metadata() override { releaseDatabaseSession(); }

    void connect(const wxString& charset)
    {
        DatabaseSession& s = getDatabaseSession();
        // ASSERT_TRUE inside a void helper leaves only this helper, not the test that called it.
        ASSERT_TRUE(s.connect(stdToWx(t.server()), stdToWx(t.path()), stdToWx(t.user()),
                              stdToWx(t.password()), charset));
        s.acceptCandidate();
    }

    TempDatabase t;
};

TEST_F(Metadata, LoadsUserTablesSortedWithTypesKeysAndNullability)
{
    // The schema holds a two-column key, a domain carrying NOT NULL, a view, a computed column and
    // a non-ASCII table name. The expected list has neither V nor CMP, so views and computed
    // columns are not loaded.
    t.exec("create domain DNN as varchar(10) not null;"
           "create table \"abc\" (Z integer);"
           "create table ABD (B integer not null, A varchar(40) not null, C DNN,"
           "  N numeric(9,2), D decimal(18,4), BI bigint, TX blob sub_type text,"
           "  FL boolean, CMP computed by (B * 2), primary key (B, A));"
           "create view V as select B, A from ABD;"
           "create table NOKEY (Y char(5), X double precision);"
           "create table \"T\xc3\xa4st\xc3\xa9\" (\"Spalte \xc3\xbc\" integer)");

    const std::vector<wxString> expected = {
        "ABD.A PK varchar(40) NOT NULL",
        "ABD.B PK integer NOT NULL",
        "ABD.BI bigint",
        "ABD.C varchar(10) NOT NULL",   // NOT NULL through its domain
        "ABD.D decimal(18,4)",
        "ABD.FL boolean",
        "ABD.N numeric(9,2)",
        "ABD.TX blob sub_type 1",
        "NOKEY.X double precision",
        "NOKEY.Y char(5)",
        wxString::FromUTF8("Tästé.Spalte ü integer"),
        "abc.Z integer",
    };
    // Names must arrive intact whatever the connection character set.
    for (const char* charset : { "UTF8", "WIN1252", "NONE" }) {
        SCOPED_TRACE(charset);
        // Each pass connects anew with another character set, and the same twelve entries must
        // come back for UTF8, WIN1252 and NONE alike.
        connect(charset);
        TableColumnList list;
        ASSERT_TRUE(getDatabaseSession().loadTableColumns(list));
        EXPECT_EQ(describe(list), expected);

        std::vector<int> lengths;
        for (const TableColumn& c : list)
            lengths.push_back(c.length);
        // The lengths follow the sorted list: 40 for the varchar of ABD.A, 10 for the domain
        // varchar of ABD.C, 5 for the char of NOKEY.Y, and 0 for every other column.
        EXPECT_EQ(lengths, (std::vector<int>{ 40, 0, 0, 10, 0, 0, 0, 0, 0, 5, 0, 0 }));
    }
    // Counts the transactions of other attachments that have mon$state 1; zero means the loads
    // left none of theirs open.
    EXPECT_EQ(t.scalar("select count(*) from mon$transactions "
                       "where mon$attachment_id <> current_connection and mon$state = 1"),
              "0");
}

} // namespace
