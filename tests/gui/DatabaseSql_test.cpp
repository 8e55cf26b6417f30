// The SQL texts the database commands propose: quoted names, identifiers made
// from input names, and the statements built around them.
#include "gui/DatabaseSql.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

// Wraps the expected text in double quotes without doubling any quote inside it, so expected
// values passed here must not contain a double quote themselves.
wxString q(const char* inner)
{
    return wxString("\"") + wxString::FromUTF8(inner) + "\"";
}

TEST(MakeSqlIdentifier, TableOfNames)
{
    // One row per input: the name given to makeSqlIdentifier, the identifier expected inside the
    // quotes, and the message printed when the row fails.
    struct Case
    {
        const char* name;
        const char* expected; // between the quotes
        const char* fault;
    } cases[] = {
        {"order id", "ORDER_ID", "blank not turned into _ or not upper-cased"},
        {"2nd", "COLND", "a leading digit is dropped behind COL"},
        {"_id", "COLID", "a leading _ is dropped behind COL"},
        {" x", "COLX", "a leading blank is dropped behind COL"},
        {"", "COL", "an empty name gives COL"},
        {"a-b c", "AB_C", "punctuation kept"},
        {"price$2_x", "PRICE$2_X", "$, digits or _ dropped"},
        {"caf\xC3\xA9 cr\xC3\xA8me", "CAF_CRME", "accented letters kept"},
        {"\xC3\xA9t\xC3\xA9", "COLT", "an accented first letter starts the identifier"},
        {"a\"b", "AB", "a double quote reached the identifier"},
    };
    // EXPECT rather than ASSERT lets every row run, and each failure prints the input name and its
    // fault text, so one broken rule does not hide the others.
    for (const Case& c : cases)
        EXPECT_EQ(makeSqlIdentifier(wxString::FromUTF8(c.name)), q(c.expected))
            << c.name << ": " << c.fault;
}

TEST(MakeSqlIdentifier, CutsToThirtyOneCharactersCountingThePrefix)
{
    const wxString forty(wxUniChar('a'), 40);
    EXPECT_EQ(makeSqlIdentifier(forty), "\"" + wxString(wxUniChar('A'), 31) + "\"");

    // The leading digit is dropped and COL put in front, as for "2nd" above: "COL" plus 39 B's is
    // 42 characters, cut to 31, so 28 B's remain after the prefix.
    const wxString digitFirst = "1" + wxString(wxUniChar('b'), 39);
    EXPECT_EQ(makeSqlIdentifier(digitFirst), "\"COL" + wxString(wxUniChar('B'), 28) + "\"")
        << "the COL prefix counts toward the 31 characters";
}

TEST(MakeSqlIdentifier, UpperCasesByAsciiRulesWhateverTheLocale)
{
    // Under a UTF-8 locale the C library upper-cases the dotless i into I;
    // the identifier must not depend on that.
    const char* old = std::setlocale(LC_ALL, nullptr);
    // The name is copied because the text setlocale returns may be overwritten by the next
    // setlocale call.
    const std::string saved = old ? old : "C";
    ASSERT_TRUE(std::setlocale(LC_ALL, "C.UTF-8"));
    // The non-ASCII first letter is dropped like any other, leaving "d", which then gets the COL
    // prefix: COLD.
    const wxString leading = makeSqlIdentifier(wxString::FromUTF8("\xC4\xB1" "d"));
    const wxString inner = makeSqlIdentifier(wxString::FromUTF8("name\xC4\xB1"));
    // A plain ASCII name under the same locale checks that the ordinary rules still hold there.
    const wxString plain = makeSqlIdentifier("invoice id");
    // The locale is put back before the checks, so that a failing EXPECT does not leave later
    // tests in the UTF-8 locale.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(leading, "\"COLD\"");
    EXPECT_EQ(inner, "\"NAME\"");
    EXPECT_EQ(plain, "\"INVOICE_ID\"");
}

TEST(QuoteSqlName, DoublesInnerQuotes)
{
    EXPECT_EQ(quotedIdentifier("T"), "\"T\"");
    // Input a"b"" has three quotes; each is doubled and the whole is wrapped: a""b"""" between
    // outer quotes.
    EXPECT_EQ(quotedIdentifier("a\"b\"\""), "\"a\"\"b\"\"\"\"\"");
    EXPECT_EQ(quotedIdentifier("mixed Case"), "\"mixed Case\"") << "names are kept as they are";
}

TEST(CommandSql, DeleteAndPrimaryKey)
{
    // Table and column names here are quoted as given, without makeSqlIdentifier's upper-casing or
    // replacements.
    EXPECT_EQ(buildDeleteFromTableSql("My\"Tab"), "DELETE FROM \"My\"\"Tab\"");
    wxArrayString cols;
    cols.Add("ID");
    cols.Add("sub\"no");
    // Key columns are joined by a comma with no space, and a newline follows the opening
    // parenthesis.
    EXPECT_EQ(buildAddPrimaryKeySql("T x", cols),
              "ALTER TABLE \"T x\" ADD PRIMARY KEY (\n\"ID\",\"sub\"\"no\")");
}

TEST(CommandSql, NewColumnQuotesTheTableNameAsIsAndMakesTheColumnIdentifier)
{
    // The type text is appended as given after the column identifier; only the column name goes
    // through makeSqlIdentifier.
    EXPECT_EQ(buildNewColumnSql("Orders", "unit price", "numeric(18,2)"),
              "ALTER TABLE \"Orders\"\nADD \"UNIT_PRICE\" numeric(18,2)");
    EXPECT_EQ(buildNewColumnSql("a\"b", "x", "integer"),
              "ALTER TABLE \"a\"\"b\"\nADD \"X\" integer")
        << "a quote in the table name must be doubled";
}

TEST(CommandSql, CreateTableWithKey)
{
    // Each field gives a name, a type and whether it is NOT NULL.
    std::vector<CreateTableField> fields = {{"ID", "integer", true},
                                            {"NAME", "varchar(20)", false}};
    wxArrayString keys;
    keys.Add("ID");
    // Each field is on its own line indented by four spaces, and the key clause comes last after a
    // comma.
    EXPECT_EQ(buildCreateTableText("ORDERS", fields, keys),
              "CREATE TABLE \"ORDERS\"\n(\n"
              "    \"ID\" integer NOT NULL,\n"
              "    \"NAME\" varchar(20),\n"
              "    primary key(\"ID\")\n)");
}

TEST(CommandSql, CreateTableWithoutKeyAndSeveralKeys)
{
    std::vector<CreateTableField> fields = {{"a b", "integer", false},
                                            {"2nd", "date", true}};
    // Unlike buildNewColumnSql, the table name also goes through makeSqlIdentifier here ("my
    // table" becomes MY_TABLE). Without keys, the last field line has no trailing comma.
    EXPECT_EQ(buildCreateTableText("my table", fields, wxArrayString()),
              "CREATE TABLE \"MY_TABLE\"\n(\n"
              "    \"A_B\" integer,\n"
              "    \"COLND\" date NOT NULL\n)");
    wxArrayString keys;
    keys.Add("a b");
    keys.Add("2nd");
    // Key names are converted the same way as field names, so "a b" and "2nd" appear as A_B and
    // COLND.
    EXPECT_TRUE(buildCreateTableText("t", fields, keys).EndsWith(
        ",\n    primary key(\"A_B\",\"COLND\")\n)"));
}

} // namespace
