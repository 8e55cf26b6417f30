// Statements: binding, fetching, types and errors against a real database.
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace {

// Holds one connection, a started transaction on it, and a statement bound to both, so a test can
// prepare and execute at once.
struct Session
{
    explicit Session(const TempDatabase& t)
        : db(t.db()), tr(IBPP::TransactionFactory(db)), st()
    {
        // The transaction is started before the statement is created from it, so `st` is assigned
        // here in the body rather than in the initializer list.
        tr->Start();
        st = IBPP::StatementFactory(db, tr);
    }
    IBPP::Database db;
    IBPP::Transaction tr;
    IBPP::Statement st;
};

// The ID column plus one column for each of fourteen types, so the inserts below take 15
// parameters and column i of `select *` matches parameter i.
const char* allTypes =
    "create table V (ID integer not null primary key, SI smallint, II integer, BI bigint, "
    "FL float, DB double precision, BO boolean, DA date, TI time, TS timestamp, "
    "VC varchar(20), CH char(4), NM numeric(18,2), DC decimal(4,1), BL blob sub_type text)";

// Binds each type at a boundary or hard value, then reads it back through the matching typed Get
// overload.
TEST(Statement, EveryTypeRoundTrips)
{
    TempDatabase t;
    t.exec(allTypes);
    Session s(t);
    s.st->Prepare("insert into V values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    ASSERT_EQ(15, s.st->Parameters());
    // The blob is written inside the same transaction before it is bound as parameter 15.
    IBPP::Blob blob = IBPP::BlobFactory(s.db, s.tr);
    blob->Save("blob text");
    s.st->Set(1, 1);
    s.st->Set(2, int16_t(-32768));
    // The smallest int32 is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // in int before it is negated.
    s.st->Set(3, int32_t(-2147483647 - 1));
    s.st->Set(4, int64_t(9223372036854775807LL));
    s.st->Set(5, 0.25f);
    // One third has no exact binary form, so the exact equality later shows the double travels
    // unaltered.
    s.st->Set(6, 1.0 / 3.0);
    s.st->Set(7, true);
    s.st->Set(8, IBPP::Date(2024, 2, 29));
    s.st->Set(9, IBPP::Time(13, 5, 9, 1234));
    s.st->Set(10, IBPP::Timestamp(9999, 12, 31, 23, 59, 59, 9999));
    s.st->Set(11, std::string("h\xC3\xA9llo"));   // UTF-8 text
    s.st->Set(12, "ab");
    s.st->Set(13, std::string("-12.50"));
    // 123.4 fits DECIMAL(4,1) exactly, with three digits before the point and one after.
    s.st->Set(14, 123.4);
    s.st->Set(15, blob);
    s.st->Execute();
    EXPECT_EQ(1, s.st->AffectedRows());

    // ID is left out, so each column number here is one less than its parameter number above.
    s.st->Prepare("select SI, II, BI, FL, DB, BO, DA, TI, TS, VC, CH, NM, DC, BL from V");
    s.st->Execute();
    ASSERT_TRUE(s.st->Fetch());
    int16_t si = 0;
    int32_t ii = 0;
    int64_t bi = 0;
    float fl = 0;
    double db = 0, nm = 0, dc = 0;
    bool bo = false;
    IBPP::Date da;
    IBPP::Time ti;
    IBPP::Timestamp ts;
    std::string vc, ch, nmText, bl;
    IBPP::Blob readBlob;
    // Get returns true only for a NULL column, as the next test shows, so false here means a value
    // was present.
    EXPECT_FALSE(s.st->Get(1, si));
    EXPECT_FALSE(s.st->Get(2, ii));
    EXPECT_FALSE(s.st->Get(3, bi));
    s.st->Get(4, fl);
    s.st->Get(5, db);
    s.st->Get(6, bo);
    s.st->Get(7, da);
    s.st->Get(8, ti);
    s.st->Get(9, ts);
    s.st->Get(10, vc);
    s.st->Get(11, ch);
    s.st->Get(12, nm);
    // The same NUMERIC column is read twice: as a double it gives -12.5, and as text it keeps both
    // decimals.
    s.st->Get(12, nmText);
    s.st->Get(13, dc);
    s.st->Get(14, readBlob);
    readBlob->Load(bl);
    EXPECT_EQ(-32768, si);
    EXPECT_EQ(-2147483647 - 1, ii);
    EXPECT_EQ(9223372036854775807LL, bi);
    EXPECT_EQ(0.25f, fl);
    EXPECT_EQ(1.0 / 3.0, db);
    EXPECT_TRUE(bo);
    EXPECT_EQ(IBPP::Date(2024, 2, 29), da);
    EXPECT_EQ(IBPP::Time(13, 5, 9, 1234), ti);
    EXPECT_EQ(IBPP::Timestamp(9999, 12, 31, 23, 59, 59, 9999), ts);
    // Below, the 14 spaces follow from 4 characters at up to 4 bytes each in UTF8, which makes 16
    // bytes, less the 2 bytes of "ab".
    EXPECT_EQ("h\xC3\xA9llo", vc);
    // CHAR comes back padded to its size in bytes (4 characters of UTF8).
    EXPECT_EQ(std::string("ab") + std::string(14, ' '), ch);
    EXPECT_EQ(-12.5, nm);
    EXPECT_EQ("-12.50", nmText);
    EXPECT_EQ(123.4, dc);
    EXPECT_EQ("blob text", bl);
    // Only one row was inserted, so a second Fetch reports the end.
    EXPECT_FALSE(s.st->Fetch());
}

TEST(Statement, NullRoundTripsAndGetLeavesTargetUntouched)
{
    TempDatabase t;
    t.exec(allTypes);
    Session s(t);
    s.st->Prepare("insert into V values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    s.st->Set(1, 1);
    // ID is NOT NULL and the primary key, so only parameters 2 to 15 are set to NULL.
    for (int i = 2; i <= 15; ++i)
        s.st->SetNull(i);
    s.st->Execute();
    // The select text is prepared and run in one call; `select *` keeps column numbers equal to
    // parameter numbers.
    s.st->Execute("select * from V");
    ASSERT_TRUE(s.st->Fetch());
    EXPECT_FALSE(s.st->IsNull(1));
    for (int i = 2; i <= 15; ++i)
        EXPECT_TRUE(s.st->IsNull(i)) << "column " << i;
    int32_t n = 99;
    std::string text = "keep";
    double d = 2.5;
    IBPP::Date date(2000, 1, 1);
    IBPP::Blob blob;
    // Each target was given a value beforehand; a true return marks the NULL, and the target must
    // keep what it held.
    EXPECT_TRUE(s.st->Get(3, n));
    EXPECT_TRUE(s.st->Get(11, text));
    EXPECT_TRUE(s.st->Get(13, d));
    EXPECT_TRUE(s.st->Get(8, date));
    EXPECT_TRUE(s.st->Get(15, blob));
    EXPECT_EQ(99, n);
    EXPECT_EQ("keep", text);
    EXPECT_EQ(2.5, d);
    EXPECT_EQ(IBPP::Date(2000, 1, 1), date);
    // The Blob handle stays empty because nothing was assigned to it.
    EXPECT_FALSE(blob);
}

TEST(Statement, Boolean)
{
    TempDatabase t;
    t.exec("create table B (ID integer not null primary key, F boolean)");
    Session s(t);
    s.st->Prepare("insert into B values (?, ?)");
    s.st->Set(1, 1); s.st->Set(2, true); s.st->Execute();
    s.st->Set(1, 2); s.st->Set(2, false); s.st->Execute();
    s.st->Set(1, 3); s.st->SetNull(2); s.st->Execute();
    // The cast makes the engine print its own text for each boolean, which is compared with "TRUE"
    // and "FALSE".
    s.st->Execute("select F, cast(F as varchar(5)) from B order by ID");
    EXPECT_EQ(IBPP::sdBoolean, s.st->ColumnType(1));
    const char* expected[] = {"TRUE", "FALSE"};
    for (int row = 0; row < 2; ++row) {
        ASSERT_TRUE(s.st->Fetch());
        // The target starts as the opposite of the stored value, so the check proves Get wrote it.
        bool b = row == 0 ? false : true;   // the opposite of what is stored
        std::string text;
        s.st->Get(1, b);
        s.st->Get(2, text);
        EXPECT_EQ(row == 0, b);
        EXPECT_EQ(expected[row], text);
    }
    // The third row, inserted with SetNull, comes back NULL.
    ASSERT_TRUE(s.st->Fetch());
    EXPECT_TRUE(s.st->IsNull(1));
}

// Scaled numerics keep every digit of a decimal text, and a double is
// rounded from its shortest decimal form, not from its binary fraction.
TEST(Statement, ScaledNumericsAreExact)
{
    TempDatabase t;
    t.exec("create table N (ID integer not null primary key, A numeric(18,2), B numeric(9,2), "
           "C decimal(4,1))");
    // Each case fills exactly one of A or B, so `coalesce(A, B)` in the select yields the single
    // stored value.
    struct Case
    {
        const char* text;   // bound as text when set
        double real;        // else bound as double
        const char* stored; // as the engine prints column B (or A for text)
    };
    Session s(t);
    s.st->Prepare("insert into N (ID, A, B) values (?, ?, ?)");
    // Rounding is half away from zero: "-0.005" becomes "-0.01" and " 42 " is trimmed to "42.00".
    // The double 1.005 is binary just below 1.005, but its shortest form "1.005" rounds to "1.01".
    // Likewise 0.1 + 0.2 is shortest as 0.30000000000000004, which gives "0.30".
    const Case cases[] = {
        {"1234567890123456.78", 0, "1234567890123456.78"},
        {"-0.005", 0, "-0.01"},
        {" 42 ", 0, "42.00"},
        {nullptr, 12.345, "12.35"},
        {nullptr, -12.345, "-12.35"},
        {nullptr, 0.1 + 0.2, "0.30"},
        {nullptr, 1.005, "1.01"},
        {nullptr, 2.675, "2.68"},
    };
    int id = 0;
    for (const Case& c : cases) {
        s.st->Set(1, ++id);
        if (c.text) {
            s.st->Set(2, std::string(c.text));
            s.st->SetNull(3);
        } else {
            s.st->SetNull(2);
            s.st->Set(3, c.real);
        }
        s.st->Execute();
    }
    s.st->Execute("select cast(coalesce(A, B) as varchar(30)), B from N order by ID");
    // Column 2 is B, NUMERIC(9,2), which is described as a 32-bit integer carrying scale 2.
    EXPECT_EQ(2, s.st->ColumnScale(2));
    EXPECT_EQ(IBPP::sdInteger, s.st->ColumnType(2));
    for (const Case& c : cases) {
        ASSERT_TRUE(s.st->Fetch());
        std::string text;
        s.st->Get(1, text);
        EXPECT_EQ(c.stored, text) << (c.text ? c.text : std::to_string(c.real));
    }

    // Read as double: the scaled integer over an exact power of ten.
    s.st->Execute("select A from N where ID = 1");
    ASSERT_TRUE(s.st->Fetch());
    double d = 0;
    int64_t whole = 0;
    s.st->Get(1, d);
    s.st->Get(1, whole);
    // The expected double is the scaled integer 123456789012345678 divided by 100.
    EXPECT_EQ(123456789012345678.0 / 100.0, d);
    // Reading 1234567890123456.78 as int64 rounds the .78 up, giving ...457.
    EXPECT_EQ(1234567890123457LL, whole);   // rounded half away from zero
}

// A raw scaled integer goes in as it is, for every width of scaled column;
// one out of the column's range or a parameter of another type is refused.
TEST(Statement, ScaledIntegersGoInAsTheyAre)
{
    TempDatabase t;
    t.exec("create table N (ID integer not null primary key, S numeric(4,2), I numeric(9,2), "
           "B numeric(18,2), V varchar(10))");
    Session s(t);
    s.st->Prepare("insert into N (ID, S, I, B, V) values (?, ?, ?, ?, ?)");
    const struct {
        const char* why;
        int column;   // parameter 2 S (smallint), 3 I (integer), 4 B (bigint), 5 V (varchar)
        int64_t scaled;
        bool accepted;
        const char* stored;
    } cases[] = {
        {"smallint storage", 2, -1250, true, "-12.50"},
        {"smallint's largest", 2, 32767, true, "327.67"},
        {"beyond smallint", 2, 32768, false, ""},
        {"integer storage", 3, 5, true, "0.05"},
        {"beyond integer", 3, int64_t(1) << 31, false, ""},
        {"bigint's smallest", 4, std::numeric_limits<int64_t>::min(), true, "-92233720368547758.08"},
        {"a text parameter", 5, 1, false, ""},
    };
    int id = 0;
    for (const auto& c : cases) {
        s.st->Set(1, ++id);
        // Every parameter is reset to NULL each round, because values do not carry over between
        // executes and an unset one is refused.
        for (int p = 2; p <= 5; ++p)
            s.st->SetNull(p);
        if (!c.accepted) {
            // A refused value throws at SetScaled itself, so nothing runs for that id; the id
            // still advances, which leaves gaps in ID.
            EXPECT_THROW(s.st->SetScaled(c.column, c.scaled), IBPP::LogicException) << c.why;
            continue;
        }
        ASSERT_NO_THROW(s.st->SetScaled(c.column, c.scaled)) << c.why;
        s.st->Execute();
        // A separate statement reads the row, so the prepared insert in `s.st` stays ready for the
        // next case.
        IBPP::Statement read = IBPP::StatementFactory(s.db, s.tr);
        read->Execute("select cast(coalesce(S, I, B) as varchar(30)) from N where ID = " + std::to_string(id));
        ASSERT_TRUE(read->Fetch()) << c.why;
        std::string text;
        read->Get(1, text);
        EXPECT_EQ(text, c.stored) << c.why;
    }
}

TEST(Statement, ParameterDescription)
{
    TempDatabase t;
    t.exec("create table N (ID integer not null primary key, A numeric(15,2), B decimal(4,1), "
           "S smallint, V varchar(10) character set win1252)");
    Session s(t);
    s.st->Prepare("update N set A = ?, B = ?, S = ?, V = ? where ID = ? and ? is null");
    ASSERT_EQ(6, s.st->Parameters());
    // NUMERIC(15,2) is described as a 64-bit integer, while DECIMAL(4,1) below is a 32-bit one. In
    // the test above, NUMERIC(4,2) took only smallint values.
    EXPECT_EQ(IBPP::sdLargeint, s.st->ParameterType(1));
    EXPECT_EQ(2, s.st->ParameterScale(1));
    EXPECT_EQ(IBPP::sdInteger, s.st->ParameterType(2));
    EXPECT_EQ(1, s.st->ParameterScale(2));
    EXPECT_EQ(IBPP::sdSmallint, s.st->ParameterType(3));
    EXPECT_EQ(0, s.st->ParameterScale(3));
    EXPECT_EQ(IBPP::sdString, s.st->ParameterType(4));
    EXPECT_EQ(IBPP::sdInteger, s.st->ParameterType(5));
    EXPECT_EQ(IBPP::sdUnknown, s.st->ParameterType(6));   // SQL NULL type: callers refuse
    // Parameter numbers run from 1; both 0 and 7 are outside the six and throw.
    EXPECT_THROW(s.st->ParameterType(7), IBPP::LogicException);
    EXPECT_THROW(s.st->ParameterType(0), IBPP::LogicException);

    s.st->Prepare("select ID as \"Key\", A, V from N");
    ASSERT_EQ(3, s.st->Columns());
    // ColumnName gives the field behind the alias, and ColumnAlias keeps the quoted alias's case.
    EXPECT_STREQ("ID", s.st->ColumnName(1));
    EXPECT_STREQ("Key", s.st->ColumnAlias(1));
    EXPECT_STREQ("N", s.st->ColumnTable(1));
    EXPECT_EQ(IBPP::sdLargeint, s.st->ColumnType(2));
    EXPECT_EQ(2, s.st->ColumnScale(2));
    EXPECT_EQ(IBPP::sdString, s.st->ColumnType(3));
    // V is declared WIN1252, yet it is described in the connection's set.
    EXPECT_EQ(4, s.st->ColumnSubtype(3));   // delivered in the connection's UTF8
    EXPECT_FALSE(s.st->ColumnFixedLength(1));
    EXPECT_FALSE(s.st->ColumnFixedLength(3)) << "varchar";
    // The select has three columns, so column 4 is out of range.
    EXPECT_THROW(s.st->ColumnFixedLength(4), IBPP::LogicException);
}

// CHAR(n) is told from VARCHAR(n): the server pads only the former.
TEST(Statement, FixedLengthTextColumns)
{
    TempDatabase t;
    t.exec("create table F (C char(4), O char(4) character set octets, V varchar(4),"
           " VO varchar(4) character set octets, B blob sub_type text);"
           "insert into F values ('AB', 'AB', 'AB', 'AB', 'AB')");
    Session s(t);
    s.st->Execute("select C, O, V, VO, B from F");
    // CHAR columns, OCTETS or not, are fixed length; VARCHAR and the text blob are not.
    const bool fixed[] = {true, true, false, false, false};
    for (int c = 1; c <= 5; ++c)
        EXPECT_EQ(s.st->ColumnFixedLength(c), fixed[c - 1]) << s.st->ColumnName(c);
    ASSERT_TRUE(s.st->Fetch());
    std::string octets;
    s.st->Get(2, octets);
    // An OCTETS CHAR is padded with zero bytes rather than spaces: "AB" into CHAR(4) gives 2 zero
    // bytes.
    EXPECT_EQ(octets, std::string("AB\0\0", 4)) << "padded with zero bytes";
}

TEST(Statement, SmallintOutOfRangeIsRefused)
{
    TempDatabase t;
    t.exec("create table S (ID integer not null primary key, A smallint, B numeric(4,2))");
    Session s(t);
    s.st->Prepare("insert into S values (?, ?, ?)");
    EXPECT_THROW(s.st->Set(2, 32768), IBPP::LogicException);
    EXPECT_THROW(s.st->Set(2, -32769), IBPP::LogicException);
    // A value far beyond smallint is refused even when passed as int64.
    EXPECT_THROW(s.st->Set(2, int64_t(1) << 40), IBPP::LogicException);
    EXPECT_THROW(s.st->Set(3, 400.0), IBPP::LogicException);   // 40000 hundredths
    EXPECT_THROW(s.st->Set(3, 1e300), IBPP::LogicException);
    // An integer bound to NUMERIC(4,2) is scaled as well, so 400 also means 40000 hundredths.
    EXPECT_THROW(s.st->Set(3, 400), IBPP::LogicException);
    s.st->Set(1, 1);
    s.st->Set(2, 32767);
    // -327.68 is -32768 hundredths, the smallest smallint, so it is accepted.
    s.st->Set(3, -327.68);
    s.st->Execute();
    // The row is committed before `t.scalar` reads it.
    s.tr->Commit();
    EXPECT_EQ("32767", t.scalar("select A from S"));
    EXPECT_EQ("-327.68", t.scalar("select B from S"));
}

TEST(Statement, UnsetParameterIsRefused)
{
    TempDatabase t;
    t.exec("create table T (ID integer not null primary key, A varchar(5))");
    Session s(t);
    s.st->Prepare("insert into T values (?, ?)");
    s.st->Set(1, 1);
    try {
        s.st->Execute();
        FAIL() << "executed with parameter 2 unset";
    } catch (const IBPP::LogicException& e) {
        // The message names the parameter that was left unset.
        EXPECT_NE(std::string::npos, std::string(e.what()).find("parameter 2")) << e.what();
    }
    s.st->Set(2, "a");
    s.st->Execute();
    // Values do not carry over to the next execute.
    s.st->Set(1, 2);
    // After a successful execute, parameter 2 must be set again.
    EXPECT_THROW(s.st->Execute(), IBPP::LogicException);
    s.st->SetNull(2);
    s.st->Execute();
    s.tr->Commit();
    // The failed executes inserted nothing, so the two rows are IDs 1 and 2.
    EXPECT_EQ("2", t.scalar("select count(*) from T"));
}

TEST(Statement, DuplicateKeyIsSqlCode803WithEngineMarker)
{
    TempDatabase t;
    t.exec("create table T (ID integer not null primary key)");
    Session s(t);
    s.st->Prepare("insert into T values (?)");
    s.st->Set(1, 1);
    s.st->Execute();
    s.st->Set(1, 1);
    try {
        s.st->Execute();
        FAIL() << "duplicate key accepted";
    } catch (const IBPP::SQLException& e) {
        // Besides the SQL code, the exception carries the engine's own error number.
        EXPECT_EQ(-803, e.SqlCode());
        EXPECT_EQ(335544665, e.EngineCode());
        const std::string text = e.what();
        const size_t marker = text.find("\nEngine Message :\n");
        ASSERT_NE(std::string::npos, marker) << text;
        // The marker must not sit at the very start of the text.
        EXPECT_GT(marker, 0u);   // what the kit was doing comes first
        EXPECT_NE(std::string::npos, text.find("violation of PRIMARY or UNIQUE KEY", marker))
            << text;
    }
    // The failed statement is undone by itself; the transaction goes on.
    s.st->Set(1, 2);
    s.st->Execute();
    s.tr->Commit();
    EXPECT_EQ("2", t.scalar("select count(*) from T"));
}

TEST(Statement, EngineRefusalsAtExecuteAreSqlExceptions)
{
    TempDatabase t;
    t.exec("create table T (ID integer not null primary key, A varchar(3), N integer)");
    Session s(t);
    s.st->Prepare("insert into T values (?, ?, ?)");
    s.st->Set(1, 1);
    s.st->Set(2, "abcd");   // too long for the column
    s.st->SetNull(3);
    try {
        s.st->Execute();
        FAIL() << "too long text accepted";
    } catch (const IBPP::SQLException& e) {
        EXPECT_EQ(-802, e.SqlCode()) << e.what();
    }
    s.st->Set(1, 1);
    s.st->Set(2, "abc");
    // Text bound to an integer column is converted by the engine at execute time, so a failed
    // conversion is an SQLException.
    s.st->Set(3, "x1");   // text the engine cannot read as a number
    EXPECT_THROW(s.st->Execute(), IBPP::SQLException);
    s.st->Set(1, 1);
    s.st->Set(2, "abc");
    // A leading space still converts, giving 17.
    s.st->Set(3, " 17");   // text the engine reads as a number
    s.st->Execute();
    // A failing Prepare is also an SQLException.
    EXPECT_THROW(s.st->Prepare("select nothing from nowhere"), IBPP::SQLException);
    s.tr->Commit();
    // Only the third attempt succeeded, so the single row reads "abc|17".
    EXPECT_EQ("abc|17", t.scalar("select A || '|' || N from T"));
}

// A value too long or too large for its column is told apart from the
// engine's other refusals, whichever SQL code it comes with.
TEST(Statement, AValueThatDoesNotFitIsToldApart)
{
    TempDatabase t;
    t.exec("create table T (ID integer not null primary key, A varchar(3), O char(3) character set octets,"
           " N integer check (N is null or N > 0))");
    Session s(t);
    s.st->Prepare("insert into T values (?, ?, ?, ?)");
    struct Case
    {
        const char* reason;
        const char* a;
        const char* o;
        int n;
        bool doesNotFit;
    };
    // Both fitting failures count as not fitting, even though the first comes with -802 and the
    // second with -303; the CHECK failure does not.
    const Case cases[] = {
        {"four characters into VARCHAR(3) (the column's length, -802)", "abcd", "ABC", 1, true},
        {"four bytes into CHAR(3) OCTETS (the parameter's length, -303)", "abc", "ABCD", 1, true},
        {"a CHECK refusal is another refusal", "abc", "ABC", -1, false},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE attaches the case's reason to any failure inside the loop.
        SCOPED_TRACE(c.reason);
        // Every case reuses ID 1, which is safe because every insert here fails.
        s.st->Set(1, 1);
        s.st->Set(2, std::string(c.a));
        s.st->Set(3, std::string(c.o));
        s.st->Set(4, c.n);
        try {
            s.st->Execute();
            ADD_FAILURE() << "accepted";
        } catch (const IBPP::SQLException& e) {
            EXPECT_EQ(e.ValueDoesNotFit(), c.doesNotFit) << e.what();
            ASSERT_FALSE(e.EngineCodes().empty());
            // EngineCode is the first of the EngineCodes list.
            EXPECT_EQ(e.EngineCodes().front(), e.EngineCode());
        }
    }
}

TEST(Statement, ExecuteRestartsAnOpenCursorAndCountsAffectedRows)
{
    TempDatabase t;
    t.exec("create table T (ID integer not null primary key);"
           "insert into T values (1); insert into T values (2); insert into T values (3)");
    Session s(t);
    s.st->Prepare("select ID from T order by ID");
    s.st->Execute();
    ASSERT_TRUE(s.st->Fetch());
    ASSERT_TRUE(s.st->Fetch());
    // Executing again while the cursor is open restarts it, so the next Fetch returns the first
    // row.
    s.st->Execute();
    ASSERT_TRUE(s.st->Fetch());
    int id = 0;
    s.st->Get(1, id);
    EXPECT_EQ(1, id);

    IBPP::Statement upd = IBPP::StatementFactory(s.db, s.tr);
    // With ? = 1, rows 2 and 3 match, giving 2 rows that become 12 and 13. With ? = 100, none of
    // 1, 12 or 13 matches, giving 0.
    upd->Prepare("update T set ID = ID + 10 where ID > ?");
    upd->Set(1, 1);
    upd->Execute();
    EXPECT_EQ(2, upd->AffectedRows());
    upd->Set(1, 100);
    upd->Execute();
    EXPECT_EQ(0, upd->AffectedRows());
}

TEST(Statement, CommitEndsTheCursorButKeepsTheStatement)
{
    TempDatabase t;
    t.exec("create table T (ID integer not null primary key); insert into T values (1)");
    Session s(t);
    s.st->Prepare("select ID from T");
    s.st->Execute();
    s.tr->Commit();
    // After Commit, the open cursor is gone and Fetch throws.
    EXPECT_THROW(s.st->Fetch(), IBPP::LogicException);
    EXPECT_THROW(s.st->Execute(), IBPP::LogicException);   // no transaction
    // Starting the same transaction again lets the prepared statement execute without a new
    // Prepare.
    s.tr->Start();
    s.st->Execute();
    EXPECT_TRUE(s.st->Fetch());
}

TEST(Statement, SecondConnectionCharacterSet)
{
    TempDatabase t;
    t.exec("create table T (ID integer not null primary key, A varchar(10))");
    // This second connection uses WIN1252, so text bound and fetched here travels in that set.
    IBPP::Database win = t.connect("WIN1252");
    IBPP::Transaction tr = IBPP::TransactionFactory(win);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(win, tr);
    st->Prepare("insert into T values (1, ?)");
    st->Set(1, std::string("caf\xE9"));   // WIN1252 e-acute
    st->Execute();
    st->Execute("select A from T");
    ASSERT_TRUE(st->Fetch());
    std::string back;
    st->Get(1, back);
    EXPECT_EQ("caf\xE9", back);
    tr->Commit();
    // Read over the default connection, the same value comes back as UTF8 bytes.
    EXPECT_EQ("caf\xC3\xA9", t.scalar("select A from T"));   // as UTF8
}

} // namespace

// What the server says a text travels in: the connection's set, or on a
// NONE connection the column's own (53 WIN1252, 5 SJIS_0208, 4 UTF8), for
// parameters and result columns, text blobs included; -1 for other types.
TEST(Statement, TextIsDescribedInTheConnectionsSetOrOnNoneInTheColumns)
{
    TempDatabase t;
    t.exec("create table C (ID integer, V varchar(5) character set WIN1252, "
           "S char(3) character set SJIS_0208, B blob sub_type text character set WIN1252, "
           "U varchar(5) character set UTF8, X blob sub_type binary)");
    struct Case
    {
        const char* connection;
        int id, v, s, b, u, x;
    } const cases[] = {
        {"UTF8", -1, 4, 4, 4, 4, -1},
        {"NONE", -1, 53, 5, 53, 4, -1},
        {"WIN1252", -1, 53, 53, 53, 53, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connection);
        // Each case opens its own connection and transaction, committing at the end of the round.
        IBPP::Database db = t.connect(c.connection);
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Prepare("insert into C values (?, ?, ?, ?, ?, ?)");
        const int expected[] = {c.id, c.v, c.s, c.b, c.u, c.x};
        for (int p = 1; p <= 6; ++p)
            EXPECT_EQ(st->ParameterCharset(p), expected[p - 1]) << "parameter " << p;
        // The select lists the columns in the insert's order, so the same expected array serves
        // both.
        st->Prepare("select ID, V, S, B, U, X from C where V = ?");
        for (int col = 1; col <= 6; ++col)
            EXPECT_EQ(st->ColumnCharset(col), expected[col - 1]) << "column " << col;
        // The select's single parameter is the comparand of `V = ?`, so it takes V's description.
        EXPECT_EQ(st->ParameterCharset(1), c.v) << "a WHERE parameter takes its column's description";
        tr->Commit();
    }
}
