// Columns whose character set is not the connection's: a text reaches the
// column as written, or the record prompt says which character of which
// field the column's set (or the connection's) cannot hold. What the table
// holds is read back through the fixture's UTF8 connection.
#include "engine/RecordProcessor.h"
#include "tests/engine/ImportFixture.h"

#include <gtest/gtest.h>

namespace {

// One table holds a column for each character set under test, two text blobs and a UTF8 column.
// run() recreates it once per case list, and each case writes its own ID, so the rows of earlier
// cases in the list stay but never collide.
const char* const setsTable =
    "create table T (ID integer not null primary key, "
    "SJ varchar(10) character set SJIS_0208, W8 varchar(10) character set WIN1258, "
    "GK varchar(10) character set GBK, TI varchar(10) character set TIS620, "
    "CP varchar(10) character set CP943C, W2 varchar(10) character set WIN1252, "
    "B2 blob sub_type text character set WIN1252, B8 blob sub_type text character set WIN1258, "
    "U varchar(10) character set UTF8)";

// One text written into one column by one record; with no prompt the import must succeed and read
// back unchanged.
struct SetCase
{
    // A column of setsTable; it is also spliced unquoted into the read-back selects, so it must be
    // a plain name.
    const char* column;
    // Set as the record's value for that column, and when no prompt is expected, compared with the
    // read-back as UTF-8.
    const wchar_t* text;
    const char* prompt;   // the prompt's text; nullptr: stored as written
    // Only shown through SCOPED_TRACE, so that a failing case names its reason; it is never
    // compared.
    const char* why;
};

class ColumnSets : public ImportFixture
{
public:
    // The charset is the connection's character set handed to ImportFixture; the subclasses below
    // pass NONE or WIN1252 instead of the default.
    explicit ColumnSets(const std::string& charset = "UTF8") : ImportFixture(charset) {}

    // Imports each case as its own record through a processor of the case's
    // column, then checks the prompt and what the table holds.
    void run(const SetCase* cases, size_t count)
    {
        // Tables are set up once for the whole list; every case then inserts row i + 1.
        setUpTables(setsTable);
        for (size_t i = 0; i < count; ++i) {
            const SetCase& c = cases[i];
            SCOPED_TRACE(std::string(c.column) + ": " + c.why);
            // Cleared per case so the size check below sees only this record's prompts.
            prompts.clear();
            // Fresh nodes for every case, with ID as the key column; each processor therefore
            // binds exactly ID and the case's column.
            NodeData* id = column("ID", true);
            NodeData* value = column(c.column);
            ImportRecordProcessor p(true, false, true);
            p.addColumn(id);
            p.addColumn(value);
            p.prepare("T");
            RecordValues values;
            // IDs start at 1: the third case writes ID 3, the same number the read-back selects
            // use.
            values.setValue(id, wxString::Format("%d", int(i) + 1));
            values.setValue(value, c.text);
            const bool imported = p.processRecord(values);
            // Committed, and read back through the fixture's UTF8 connection.
            getDatabaseSession().commit();
            // After the commit a new transaction is opened, so the next case's processor again
            // works inside one.
            getDatabaseSession().startTransaction();
            // The cast to varchar(40) makes the blob columns read back as text like the varchar
            // ones.
            std::string stored = t.scalar("select cast(" + std::string(c.column) +
                                          " as varchar(40)) from T where ID = " + std::to_string(i + 1));
            // Presence is decided by the count, not by what scalar gives for no row, and the
            // "[none]" marker keeps a missing row apart from a stored empty text.
            if (t.scalar("select count(*) from T where ID = " + std::to_string(i + 1)) == "0")
                stored = "[none]";
            if (c.prompt) {
                EXPECT_FALSE(imported);
                // ASSERT ends the case before prompts[0] is read when no prompt came; the message
                // shows what went into the table instead.
                ASSERT_EQ(prompts.size(), 1u) << "stored instead: " << stored;
                EXPECT_EQ(prompts[0].code, "INVALID_VALUE");
                EXPECT_EQ(prompts[0].message.utf8_string(), c.prompt);
                EXPECT_EQ(stored, "[none]") << "nothing reached the table";
            } else {
                EXPECT_TRUE(imported);
                // The streamed message is only evaluated when the expectation fails, that is when
                // prompts is not empty, so prompts[0] then exists.
                EXPECT_TRUE(prompts.empty()) << prompts[0].message.utf8_string();
                // Compared as UTF-8, because that is how the read-back returns the column.
                EXPECT_EQ(stored, wxString(c.text).utf8_string());
            }
        }
    }
};

// The same cases run over a connection whose character set is NONE.
class NoneConnectionSets : public ColumnSets
{
protected:
    NoneConnectionSets() : ColumnSets("NONE") {}
};

// The same cases run over a WIN1252 connection, whose set is checked before the column's.
class Win1252ConnectionSets : public ColumnSets
{
protected:
    Win1252ConnectionSets() : ColumnSets("WIN1252") {}
};

} // namespace

// Each case names the one character the column's set cannot hold, or expects the text to be stored
// exactly.
TEST_F(ColumnSets, ServerConversionIntoTheColumnsSetNeverChangesAText)
{
    const SetCase cases[] = {
        {"SJ", L"a~b", u8"Cannot write field SJ: the character \"~\" (U+007E) cannot be represented in the "
                       u8"character set SJIS_0208.",
         "the server would store the overline"},
        {"SJ", L"\u65e5\u672c\u00a5", nullptr, "Japanese and the yen sign are SJIS_0208's own"},
        {"W8", L"\u2122", u8"Cannot write field W8: the character \"™\" (U+2122) cannot be represented in the "
                          u8"character set WIN1258.",
         "the server would store the bullet"},
        {"W8", L"\u20ac", u8"Cannot write field W8: the character \"€\" (U+20AC) cannot be represented in the "
                          u8"character set WIN1258.",
         "the server refuses it on the way in"},
        {"W8", L"\u01a1\u0111", nullptr, "Vietnamese letters WIN1258 holds"},
        {"GK", L"soft\u00adhyphen", u8"Cannot write field GK: the character \"\u00ad\" (U+00AD) cannot be "
                                    u8"represented in the character set GBK.",
         "the server would drop the soft hyphen"},
        {"TI", L"\u0e01\u00ad", u8"Cannot write field TI: the character \"\u00ad\" (U+00AD) cannot be "
                                u8"represented in the character set TIS620.",
         "dropped in TIS620 too"},
        {"CP", L"x\u00ady", u8"Cannot write field CP: the character \"\u00ad\" (U+00AD) cannot be "
                            u8"represented in the character set CP943C.",
         "and in CP943C"},
        {"W2", L"Gr\u00f6\u00dfe \u20acuro", nullptr, "WIN1252 holds these"},
        {"W2", L"\u0109", u8"Cannot write field W2: the character \"ĉ\" (U+0109) cannot be represented in the "
                          u8"character set WIN1252.",
         "the column's set refuses, not the UTF8 connection"},
        {"B2", L"\u20acuro \u2122", nullptr, "a text blob of WIN1252"},
        {"B8", L"\u2122", u8"Cannot write field B8: the character \"™\" (U+2122) cannot be represented in the "
                          u8"character set WIN1258.",
         "a text blob goes through the same conversion"},
        {"U", L"\u2122\u00ad~", nullptr, "UTF8 holds everything"},
    };
    // The count comes from the array's size, so adding a case needs no other change.
    run(cases, sizeof cases / sizeof cases[0]);
}

// With a NONE connection each column must still receive its text in its own set, and the set's
// refusals are the same as under UTF8.
TEST_F(NoneConnectionSets, EachColumnGetsTheBytesOfItsOwnSet)
{
    const SetCase cases[] = {
        {"W2", L"Gr\u00f6\u00dfe", nullptr, "not the UTF-8 bytes read as WIN1252"},
        {"B2", L"\u20acuro", nullptr, "a text blob as well"},
        {"SJ", L"\u65e5\u672c", nullptr, "two-byte set"},
        {"W8", L"\u2122", nullptr, "the bytes go as they are: the set's own trade mark sign"},
        {"U", L"\u2122\u65e5", nullptr, "UTF8 column"},
        {"W2", L"\u0109", u8"Cannot write field W2: the character \"ĉ\" (U+0109) cannot be represented in the "
                          u8"character set WIN1252.",
         "the column's set is the one the text goes in"},
        {"SJ", L"a~b", u8"Cannot write field SJ: the character \"~\" (U+007E) cannot be represented in the "
                       u8"character set SJIS_0208.",
         "the tilde's byte is the overline"},
    };
    run(cases, sizeof cases / sizeof cases[0]);
}

// The connection's set refuses first, and the prompt names it.
TEST_F(Win1252ConnectionSets, TheConnectionsSetIsNamedWhenItRefuses)
{
    // The U column shows the connection refusing where the column would accept; the SJ column
    // shows the reverse, with the prompt naming the column's set.
    const SetCase cases[] = {
        {"U", L"\u0109", u8"Cannot write field U: the character \"ĉ\" (U+0109) cannot be represented in the "
                         u8"character set WIN1252.",
         "the UTF8 column would hold it, the connection cannot"},
        {"SJ", L"\u00e9", u8"Cannot write field SJ: the character \"é\" (U+00E9) cannot be represented in the "
                          u8"character set SJIS_0208.",
         "the connection holds it, the column's set does not"},
    };
    run(cases, sizeof cases / sizeof cases[0]);
}

namespace {

// An alias is a connection character set name, and each case imports one text into a column that
// can hold it.
struct AliasCase
{
    const char* alias;
    const char* column;
    const wchar_t* text;
};

// The suite has no state of its own; every test builds a ColumnSets fixture for its alias.
class AliasConnection : public ::testing::TestWithParam<AliasCase>
{
};

} // namespace

// Firebird's own other names for a set connect as that set, and text goes
// in as written.
TEST_P(AliasConnection, ConnectsAsTheSetItNames)
{
    const AliasCase& c = GetParam();
    // A local subclass, because ColumnSets takes the charset in its constructor and a TEST_P
    // fixture cannot be handed one; TestBody is overridden only so the type can be constructed.
    struct Fixture : ColumnSets
    {
        explicit Fixture(const std::string& charset) : ColumnSets(charset) {}
        void TestBody() override {}
    } fixture(c.alias);
    // The alias doubles as the case's reason, so the trace names the connection that failed.
    const SetCase cases[] = {{c.column, c.text, nullptr, c.alias}};
    fixture.run(cases, 1);
}

// Each alias is paired with a column whose set holds its text.
INSTANTIATE_TEST_SUITE_P(Aliases, AliasConnection,
                         ::testing::Values(AliasCase{"UTF-8", "U", L"\u2122\u65e5"},
                                           AliasCase{"latin1", "W2", L"Gr\u00f6\u00dfe"},
                                           AliasCase{"SJIS", "SJ", L"\u65e5\u672c\u00a5"},
                                           AliasCase{"WIN_1252", "W2", L"\u20acuro"}));
