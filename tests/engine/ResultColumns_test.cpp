// Column definitions over real prepared SELECTs.
#include "core/Charset.h"
#include "core/DatabaseSession.h"
#include "core/Errors.h"
#include "core/NodeData.h"
#include "engine/ResultColumns.h"
#include "engine/ResultRows.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

namespace {

// One column of each kind the column definitions handle, plus a second varchar, a binary blob and
// an OCTETS char, so that strings and blobs take more than one slot.
const char* const allTypes =
    "create table T (ID integer not null primary key, I integer, S smallint, B bigint,"
    " N numeric(15,2), D decimal(4,1), F float, DP double precision, DT date, TM time,"
    " TS timestamp, V varchar(10), BL blob sub_type text, V2 varchar(5), BB blob sub_type binary,"
    " O char(4) character set octets, BO boolean)";
// Sixteen columns in a fixed order that the tests index by number: 0 is I, 11 is BL, 12 is the
// aliased V2 and 15 is BO. ID serves only as the filter parameter.
const char* const selectAll =
    "select I, S, B, N, D, F, DP, DT, TM, TS, V, BL, V2 as ALIASED, BB, O, BO from T where ID = ?";

// Owns one started transaction and one statement on the temporary database. The local converter is
// what the tests pass when reading rows, while the session-wide converter is what binding uses, so
// both are set to UTF8. The destructor releases the session-wide state before the next test.
struct Session
{
    explicit Session(const TempDatabase& t) : db(t.db())
    {
        tr = IBPP::TransactionFactory(db);
        tr->Start();
        st = IBPP::StatementFactory(db, tr);
        converter.setCharset("UTF8");
        // Values bound into statements go through the session's converter.
        getDatabaseSession().getCharsetConverter().setCharset("UTF8");
    }
    ~Session() { releaseDatabaseSession(); }

    // Prepares the select, sets up the columns and fetches the row with id.
    void fetch(DataGridRows& rows, int id)
    {
        // The columns are set up from the prepared statement after Prepare and before the
        // parameter is set and the statement executed.
        st->Prepare(selectAll);
        rows.setupColumns(st, {});
        st->Set(1, int32_t(id));
        st->Execute();
        ASSERT_TRUE(st->Fetch());
    }

    IBPP::Database db;
    IBPP::Transaction tr;
    IBPP::Statement st;
    CharsetConverter converter;
};

// Dates parse as day.month.year and timestamps with a T between date and time, so the parse cases
// can tell the node's formats apart from the display format.
std::unique_ptr<NodeData> node(const wxString& decsep = ".")
{
    return std::make_unique<NodeData>("n", false, false, "%d.%m.%Y", "%H:%M:%S",
                                      "%Y-%m-%dT%H:%M:%S", decsep);
}

// Byte i is char(i), so blob contents count up from zero and a dump or round trip can be checked
// byte by byte.
std::string bytes(size_t size)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = char(i);
    return s;
}

} // namespace

TEST(ResultColumnsSetup, KindsOffsetsAndSlotsFollowTheStatement)
{
    TempDatabase t;
    t.exec(allTypes);
    Session s(t);
    DataGridRows rows;
    s.st->Prepare(selectAll);
    NodeData a("a", false, false, "", "", "", ".");
    ASSERT_TRUE(rows.setupColumns(s.st, { &a }));
    // All sixteen select columns get a definition, while the node list is kept exactly as given.
    ASSERT_EQ(rows.getColumnCount(), 16);
    EXPECT_EQ(rows.getColumnNodes(), std::vector<NodeData*>{ &a });

    const struct {
        const char* name;
        const std::type_info& kind;
        int offsetOrSlot; // data offset, string index for texts and blobs
        int blobIndex;
        bool numeric;
    } expected[] = {
        { "I", typeid(IntegerColumnDef), 0, -1, true },
        { "S", typeid(IntegerColumnDef), 4, -1, true },
        { "B", typeid(Int64ColumnDef), 8, -1, true },
        { "N", typeid(ScaledColumnDef), 16, -1, true },
        { "D", typeid(ScaledColumnDef), 24, -1, true },
        { "F", typeid(FloatColumnDef), 32, -1, true },
        { "DP", typeid(DoubleColumnDef), 36, -1, true },
        { "DT", typeid(DateColumnDef), 44, -1, false },
        { "TM", typeid(TimeColumnDef), 48, -1, false },
        { "TS", typeid(TimestampColumnDef), 52, -1, false },
        { "V", typeid(StringColumnDef), 0, -1, false },
        { "BL", typeid(BlobColumnDef), 1, 0, false },
        { "ALIASED", typeid(StringColumnDef), 2, -1, false },
        { "BB", typeid(BlobColumnDef), 3, 1, false },
        { "O", typeid(StringColumnDef), 4, -1, false },
        { "BO", typeid(BooleanColumnDef), 60, -1, false },
    };
    for (int c = 0; c < 16; ++c) {
        const auto& e = expected[c];
        ResultsetColumnDef* def = rows.getColumnDef(c);
        // typeid of the dereferenced pointer gives the dynamic kind, so a wrong subclass fails
        // here before any offset is read.
        ASSERT_EQ(typeid(*def), e.kind) << e.name;
        EXPECT_EQ(rows.getColumnName(c), e.name);
        EXPECT_EQ(rows.isNumericColumn(c), e.numeric) << e.name;
        // The value stays -1 when none of the casts matches, and the offset check below then
        // reports it.
        int offset = -1;
        if (auto* d = dynamic_cast<IntegerColumnDef*>(def)) offset = int(d->getDataOffset());
        if (auto* d = dynamic_cast<Int64ColumnDef*>(def)) offset = int(d->getDataOffset());
        if (auto* d = dynamic_cast<DoubleColumnDef*>(def)) offset = int(d->getDataOffset());
        if (auto* d = dynamic_cast<ScaledColumnDef*>(def)) offset = int(d->getDataOffset());
        if (auto* d = dynamic_cast<FloatColumnDef*>(def)) offset = int(d->getDataOffset());
        if (auto* d = dynamic_cast<DateColumnDef*>(def)) offset = int(d->getDataOffset());
        if (auto* d = dynamic_cast<TimeColumnDef*>(def)) offset = int(d->getDataOffset());
        if (auto* d = dynamic_cast<TimestampColumnDef*>(def)) offset = int(d->getDataOffset());
        if (auto* d = dynamic_cast<BooleanColumnDef*>(def)) offset = int(d->getDataOffset());
        if (auto* d = dynamic_cast<StringColumnDef*>(def)) offset = int(d->getStringIndex());
        if (auto* d = dynamic_cast<BlobColumnDef*>(def)) {
            offset = int(d->getStringIndex());
            EXPECT_EQ(int(d->getBlobIndex()), e.blobIndex) << e.name;
        }
        EXPECT_EQ(offset, e.offsetOrSlot) << e.name;
    }
    // The scales come from the declared places; the double column has none.
    EXPECT_EQ(static_cast<ScaledColumnDef*>(rows.getColumnDef(3))->getScale(), 2);
    EXPECT_EQ(static_cast<ScaledColumnDef*>(rows.getColumnDef(4))->getScale(), 1);
    EXPECT_EQ(static_cast<DoubleColumnDef*>(rows.getColumnDef(6))->getScale(), 0);
    EXPECT_TRUE(static_cast<BlobColumnDef*>(rows.getColumnDef(11))->isTextBlob());
    EXPECT_FALSE(static_cast<BlobColumnDef*>(rows.getColumnDef(13))->isTextBlob());
}

TEST(ResultColumnsDisplay, FetchedValuesShowPerKind)
{
    TempDatabase t;
    t.exec(allTypes);
    // V2 and BB start as NULL. BB is filled by the update below, while V2 stays NULL and is the
    // NULL column checked.
    t.exec("insert into T values (1, 42, -7, -9223372036854775808, 12.5, -3.5, 0.25, 12.5,"
           " '2024-03-05', '13:05:09.1234', '2024-03-05 13:05:09.1234', 'abc',"
           " 'text blob', null, null, x'001FA0FF', true)");
    Session s(t);
    // A 40-byte binary blob.
    {
        // The blob is written in the session's transaction and tied to the row by an update, so
        // the fetch in that same transaction sees it.
        IBPP::Blob blob = IBPP::BlobFactory(s.db, s.tr);
        blob->Save(bytes(40));
        IBPP::Statement up = IBPP::StatementFactory(s.db, s.tr);
        up->Prepare("update T set BB = ? where ID = 1");
        up->Set(1, blob);
        up->Execute();
    }
    DataGridRows rows;
    s.fetch(rows, 1);
    rows.appendStatementRow(s.st, s.converter, RowStatus::NotInInput);
    ASSERT_EQ(rows.getRowCount(), 1);

    // Display per kind: scaled values show exactly their declared places, float and double show
    // six places, and times are cut to milliseconds (.1234 becomes .123). A binary blob shows as
    // uppercase hex in groups of eight bytes with a line break after 32 bytes, so 40 bytes give
    // one full line and one group. OCTETS show as unbroken lowercase hex, and booleans as words.
    const char* const shown[] = {
        "42", "-7", "-9223372036854775808", "12.50", "-3.5", "0.250000", "12.500000",
        "2024-03-05", "13:05:09.123", "2024-03-05 13:05:09.123", "abc", "text blob",
        nullptr, // NULL
        "0001020304050607 08090A0B0C0D0E0F 1011121314151617 18191A1B1C1D1E1F \n"
        "2021222324252627 ",
        "001fa0ff", "true",
    };
    for (int c = 0; c < 16; ++c) {
        if (!shown[c]) {
            EXPECT_TRUE(rows.isNull(0, c)) << rows.getColumnName(c);
            continue;
        }
        EXPECT_FALSE(rows.isNull(0, c)) << rows.getColumnName(c);
        EXPECT_EQ(rows.getCellText(0, c), shown[c]) << rows.getColumnName(c);
    }
    // Column 0 is numeric and takes the row's NotInInput status, and without pair vectors no cell
    // differs. Column 16 and row 1 lie past the table, so getCellFlags returns false for them.
    CellFlags flags;
    ASSERT_TRUE(rows.getCellFlags(0, 0, flags));
    EXPECT_TRUE(flags.isNumeric);
    EXPECT_TRUE(flags.isNotInInput);
    EXPECT_FALSE(flags.isNull);
    EXPECT_FALSE(flags.differs);
    ASSERT_TRUE(rows.getCellFlags(0, 12, flags));
    EXPECT_TRUE(flags.isNull);
    EXPECT_FALSE(flags.isNumeric);
    EXPECT_FALSE(rows.getCellFlags(0, 16, flags));
    EXPECT_FALSE(rows.getCellFlags(1, 0, flags));
}

TEST(ResultColumnsDisplay, PairFlagsReachTheCells)
{
    TempDatabase t;
    t.exec(allTypes);
    t.exec("insert into T (ID, I, S) values (1, 1, 2)");
    Session s(t);
    DataGridRows rows;
    s.fetch(rows, 1);
    // Each vector has one entry more than the sixteen columns. The checks bear out that cell c
    // reads entry c + 1: cell 1 both differs and is ignored through entry 2, and cell 2 does not
    // differ because entry 3 is false.
    std::vector<bool> differ(17, false), ignored(17, false);
    differ[0] = differ[1] = differ[2] = true;
    ignored[2] = true;
    rows.appendStatementRow(s.st, s.converter, RowStatus::Different, &differ, &ignored);
    CellFlags flags;
    // The Different status shows on the row's cells as a different input row.
    ASSERT_TRUE(rows.getCellFlags(0, 0, flags));
    EXPECT_TRUE(flags.isDifferent);
    EXPECT_TRUE(flags.isInputRow);
    EXPECT_TRUE(flags.differs);
    EXPECT_FALSE(flags.isIgnored);
    ASSERT_TRUE(rows.getCellFlags(0, 1, flags));
    EXPECT_TRUE(flags.differs);
    EXPECT_TRUE(flags.isIgnored);
    ASSERT_TRUE(rows.getCellFlags(0, 2, flags));
    EXPECT_FALSE(flags.differs);
}

TEST(ResultColumnsDisplay, ExtremeValuesShowExactly)
{
    TempDatabase t;
    t.exec(allTypes);
    // The bounds of integer and bigint, a scaled value below one in magnitude whose sign must
    // survive, and false; row 2 adds a zero bigint.
    t.exec("insert into T (ID, I, B, N, BO) values (1, -2147483648, 9223372036854775807,"
           " -0.05, false)");
    t.exec("insert into T (ID, B) values (2, 0)");
    Session s(t);
    DataGridRows rows;
    s.fetch(rows, 1);
    rows.appendStatementRow(s.st, s.converter, RowStatus::New);
    // The prepared statement is reused with a new parameter, and the columns set up for row 1
    // serve this fetch too.
    s.st->Set(1, int32_t(2));
    s.st->Execute();
    ASSERT_TRUE(s.st->Fetch());
    rows.appendStatementRow(s.st, s.converter, RowStatus::New);
    EXPECT_EQ(rows.getCellText(0, 0), "-2147483648");
    EXPECT_EQ(rows.getCellText(0, 2), "9223372036854775807");
    EXPECT_EQ(rows.getCellText(0, 3), "-0.05");
    EXPECT_EQ(rows.getCellText(0, 15), "false");
    EXPECT_EQ(rows.getCellText(1, 2), "0");
}

TEST(ResultColumnsParse, InputTextsStoreTheirValues)
{
    TempDatabase t;
    t.exec(allTypes);
    Session s(t);
    DataGridRows rows;
    s.st->Prepare(selectAll);
    rows.setupColumns(s.st, {});
    auto plain = node();
    auto comma = node(",");

    // Each case parses one text into a fresh row and checks either the displayed value or the
    // exact TovError text, which ends with the input as given, blanks included. The integer column
    // takes a leading blank and a sign, while the 64-bit one refuses a plus sign or a blank.
    // Scaled and float columns read the node's decimal separator, the date uses the node's
    // day.month.year format and refuses impossible days, and booleans ignore case and surrounding
    // blanks.
    const struct {
        int column;
        const char* text;
        const NodeData* node;
        const char* shown; // nullptr: TovError with this message prefix in `error`
        const char* error;
    } cases[] = {
        { 0, "12", plain.get(), "12", nullptr },
        { 0, " -12", plain.get(), "-12", nullptr },
        { 0, "12x", plain.get(), nullptr, "Invalid integer numeric value: 12x" },
        { 0, "2147483648", plain.get(), nullptr, "Invalid integer numeric value: 2147483648" },
        { 0, "-2147483648", plain.get(), "-2147483648", nullptr },
        { 2, "120", plain.get(), "120", nullptr },
        { 2, "-17", plain.get(), "-17", nullptr },
        { 2, "", plain.get(), nullptr, "Invalid 64bit numeric value: " },
        { 2, "-9223372036854775808", plain.get(), "-9223372036854775808", nullptr },
        { 2, "9223372036854775807", plain.get(), "9223372036854775807", nullptr },
        { 2, "9223372036854775808", plain.get(), nullptr, "Invalid 64bit numeric value: 9223372036854775808" },
        { 2, "-9223372036854775809", plain.get(), nullptr, "Invalid 64bit numeric value: -9223372036854775809" },
        { 2, "99999999999999999999", plain.get(), nullptr, "Invalid 64bit numeric value: 99999999999999999999" },
        { 2, "-", plain.get(), nullptr, "Invalid 64bit numeric value: -" },
        { 2, "1-7", plain.get(), nullptr, "Invalid 64bit numeric value: 1-7" },
        { 2, "+17", plain.get(), nullptr, "Invalid 64bit numeric value: +17" },
        { 2, " 17", plain.get(), nullptr, "Invalid 64bit numeric value:  17" },
        { 3, "12.5", plain.get(), "12.50", nullptr },
        { 3, "12,5", comma.get(), "12.50", nullptr },
        { 3, "12,5", plain.get(), nullptr, "Invalid double numeric value: 12,5" },
        { 3, "abc", plain.get(), nullptr, "Invalid double numeric value: abc" },
        { 5, "0,25", comma.get(), "0.250000", nullptr },
        { 5, "1e39", plain.get(), nullptr, "Invalid float numeric value: 1e39" },
        { 5, "x", plain.get(), nullptr, "Invalid float numeric value: x" },
        { 5, "1e5", plain.get(), nullptr, "Invalid float numeric value: 1e5" },
        { 5, "nan", plain.get(), nullptr, "Invalid float numeric value: nan" },
        { 6, "12.5", plain.get(), "12.500000", nullptr },
        // What the import refuses: no exponent, hex, infinity, NaN or
        // trailing blank.
        { 6, "1e5", plain.get(), nullptr, "Invalid double numeric value: 1e5" },
        { 6, "0x10", plain.get(), nullptr, "Invalid double numeric value: 0x10" },
        { 6, "inf", plain.get(), nullptr, "Invalid double numeric value: inf" },
        { 6, "nan", plain.get(), nullptr, "Invalid double numeric value: nan" },
        { 6, "2.5 ", plain.get(), nullptr, "Invalid double numeric value: 2.5 " },
        { 7, "05.03.2024", plain.get(), "2024-03-05", nullptr },
        { 7, "05-03-2024", plain.get(), nullptr, "Invalid date value: 05-03-2024" },
        { 7, "31.02.2024", plain.get(), nullptr, "Invalid date value: 31.02.2024" },
        { 7, "2024-03-05", plain.get(), nullptr, "Invalid date value: 2024-03-05" },
        { 8, "13:05:09", plain.get(), "13:05:09.000", nullptr },
        { 8, "25:00:00", plain.get(), nullptr, "Invalid time value: 25:00:00" },
        { 9, "2024-03-05T13:05:09", plain.get(), "2024-03-05 13:05:09.000", nullptr },
        { 9, "2024-03-05", plain.get(), nullptr, "Invalid timestamp value: 2024-03-05" },
        { 10, "Smith, John", comma.get(), "Smith, John", nullptr },
        { 11, "blob text", plain.get(), "blob text", nullptr },
        { 15, " False ", plain.get(), "false", nullptr },
        { 15, "TRUE", plain.get(), "true", nullptr },
        { 15, "1", plain.get(), nullptr, "Invalid boolean value: 1" },
    };
    for (const auto& c : cases) {
        // A new buffer per case, so a refused text can be checked to leave its cell empty rather
        // than showing a value from an earlier case.
        DataGridRowBuffer row(16, RowStatus::New);
        ResultsetColumnDef* def = rows.getColumnDef(c.column);
        // Labels each failure with the column name and the quoted input.
        const std::string what = std::string(rows.getColumnName(c.column).utf8_str()) + " '" + c.text + "'";
        if (c.shown) {
            EXPECT_NO_THROW(def->parseText(row, wxString::FromUTF8(c.text), c.node)) << what;
            EXPECT_EQ(def->getText(row), c.shown) << what;
        } else {
            try {
                def->parseText(row, wxString::FromUTF8(c.text), c.node);
                ADD_FAILURE() << what << " was accepted";
            } catch (const TovError& e) {
                EXPECT_STREQ(e.what(), c.error) << what;
            }
            EXPECT_EQ(def->getText(row), "") << what << ": a refused text stores nothing";
        }
    }
}

TEST(ResultColumnsParse, BlobTextLeavesTheStringBeforeItAlone)
{
    TempDatabase t;
    t.exec(allTypes);
    Session s(t);
    DataGridRows rows;
    s.st->Prepare(selectAll);
    rows.setupColumns(s.st, {});
    // V is string slot 0 and BL is slot 1, so the blob's text must land in its own slot without
    // overwriting the varchar's.
    DataGridRowBuffer row(16, RowStatus::New);
    rows.getColumnDef(10)->parseText(row, "varchar", nullptr);
    rows.getColumnDef(11)->parseText(row, "blob", nullptr);
    EXPECT_EQ(rows.getColumnDef(10)->getText(row), "varchar");
    EXPECT_EQ(rows.getColumnDef(11)->getText(row), "blob");
}

// Input rows go back into the database through bindCell: every kind round
// trips, a NULL cell binds NULL, a kind without a value binds NULL.
TEST(ResultColumnsBind, InputRowRoundTripsThroughInsert)
{
    TempDatabase t;
    t.exec(allTypes);
    Session s(t);
    DataGridRows rows;
    s.st->Prepare(selectAll);
    rows.setupColumns(s.st, {});
    auto n = node();
    // The null entries stand for V2, BB and O, which are never parsed. The texts include an é so
    // that the UTF8 converter is exercised on both bind and read.
    const char* const texts[] = {
        "42", "-7", "-9223372036854775808", "12.5", "-3.5", "0.25", "12.5", "05.03.2024",
        "13:05:09", "2024-03-05T13:05:09", "caf\xc3\xa9", "blob caf\xc3\xa9", nullptr, nullptr,
        nullptr, "true",
    };
    auto input = std::make_unique<DataGridRowBuffer>(16, RowStatus::New);
    for (int c = 0; c < 16; ++c) {
        if (!texts[c])
            continue;
        rows.getColumnDef(c)->parseText(*input, wxString::FromUTF8(texts[c]), n.get());
        // Only parsed cells are marked non-null; the skipped ones stay as the buffer began and
        // come back NULL.
        input->setNull(unsigned(c), false);
    }
    rows.appendRow(std::move(input));

    IBPP::Statement ins = IBPP::StatementFactory(s.db, s.tr);
    // ID is the literal 5, and parameters 1 to 16 follow the select's column order, so column c
    // binds to parameter c + 1.
    ins->Prepare("insert into T (ID, I, S, B, N, D, F, DP, DT, TM, TS, V, BL, V2, BB, O, BO)"
                 " values (5, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int c = 0; c < 16; ++c)
        rows.bindCell(0, c, ins, c + 1);
    ins->Execute();

    DataGridRows back;
    s.fetch(back, 5);
    back.appendStatementRow(s.st, s.converter, RowStatus::NotInInput);
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(back.isNull(0, c), texts[c] == nullptr) << back.getColumnName(c);
        // The row read back must show what the input row shows, for example 12.5 on N shows as
        // 12.50 on both sides, and a NULL cell shows an empty text.
        EXPECT_EQ(back.getCellText(0, c), texts[c] ? rows.getCellText(0, c) : wxString())
            << back.getColumnName(c);
    }
}

TEST(ResultColumnsBind, FixedKindWithoutValueAndDummyBindNull)
{
    TempDatabase t;
    t.exec("create table P (ID integer, D date)");
    Session s(t);
    IBPP::Statement ins = IBPP::StatementFactory(s.db, s.tr);
    ins->Prepare("insert into P values (?, ?)");
    DataGridRowBuffer row(2, RowStatus::New);
    // Both definitions are built directly and no value is ever parsed into the row, so each must
    // bind NULL into its parameter.
    DateColumnDef date("D", 0);
    DummyColumnDef dummy("X");
    dummy.bindToStatement(row, 1, ins);
    date.bindToStatement(row, 2, ins);
    ins->Execute();
    s.tr->Commit();
    EXPECT_EQ(t.scalar("select count(*) from P where ID is null and D is null"), "1");
}

TEST(ResultColumnsBind, DatabaseBlobGoesBackAsItsOwnBytes)
{
    TempDatabase t;
    t.exec("create table P (ID integer, BB blob sub_type binary)");
    Session s(t);
    // 300 bytes, so the byte values wrap and repeat after 256.
    const std::string data = bytes(300);
    {
        IBPP::Blob blob = IBPP::BlobFactory(s.db, s.tr);
        blob->Save(data);
        IBPP::Statement ins = IBPP::StatementFactory(s.db, s.tr);
        ins->Prepare("insert into P values (1, ?)");
        ins->Set(1, blob);
        ins->Execute();
    }
    s.st->Prepare("select BB from P where ID = 1");
    DataGridRows rows;
    rows.setupColumns(s.st, {});
    s.st->Execute();
    ASSERT_TRUE(s.st->Fetch());
    rows.appendStatementRow(s.st, s.converter, RowStatus::NotInInput);
    // Displaying first caches the hex dump, so the bind below must still send the blob's bytes
    // rather than that text.
    ASSERT_FALSE(rows.getCellText(0, 0).empty()); // the hex dump is now cached
    IBPP::Statement ins = IBPP::StatementFactory(s.db, s.tr);
    ins->Prepare("insert into P values (2, ?)");
    rows.bindCell(0, 0, ins, 1);
    ins->Execute();
    IBPP::Statement sel = IBPP::StatementFactory(s.db, s.tr);
    sel->Execute("select BB from P where ID = 2");
    ASSERT_TRUE(sel->Fetch());
    IBPP::Blob copy;
    // IBPP's Get returns whether the column is NULL, so false means a blob came back.
    ASSERT_FALSE(sel->Get(1, copy));
    std::string loaded;
    copy->Load(loaded);
    EXPECT_TRUE(loaded == data) << "the hex dump was written instead of the bytes";
}

TEST(ResultColumnsBind, TextOutsideTheConnectionCharsetIsRefused)
{
    TempDatabase t("WIN1252");
    t.exec("create table P (V varchar(10))");
    Session s(t);
    // Switches the session converter to WIN1252, replacing the UTF8 that Session set.
    getDatabaseSession().getCharsetConverter().setCharset("WIN1252");
    IBPP::Statement ins = IBPP::StatementFactory(s.db, s.tr);
    ins->Prepare("insert into P values (?)");
    StringColumnDef def("V", 0);
    DataGridRowBuffer row(1, RowStatus::New);
    // parseText accepts the text; the refusal comes only when binding meets a character the
    // connection charset cannot hold.
    def.parseText(row, wxString::FromUTF8("\xe4\xb8\xad"), nullptr); // a CJK character
    EXPECT_THROW(def.bindToStatement(row, 1, ins), TovError);
    def.parseText(row, wxString::FromUTF8("caf\xc3\xa9"), nullptr);
    def.bindToStatement(row, 1, ins);
    ins->Execute();
    s.tr->Commit();
    // The é went in as the single WIN1252 byte 233.
    EXPECT_EQ(t.scalar("select count(*) from P where V = 'caf' || ascii_char(233)"), "1");
}

TEST(ResultColumnsBlob, ReadableAfterCommitAndReadOnlyOnce)
{
    TempDatabase t;
    t.exec("create table P (ID integer, BL blob sub_type text)");
    // 1023 ASCII bytes, then a two-byte character across the 1024-byte read.
    const std::string text = std::string(1023, 'a') + "\xc3\xa9" + "end";
    {
        // The blob is written and committed in its own transaction before the session starts.
        IBPP::Transaction tr = IBPP::TransactionFactory(t.db());
        tr->Start();
        IBPP::Blob blob = IBPP::BlobFactory(t.db(), tr);
        blob->Save(text);
        IBPP::Statement ins = IBPP::StatementFactory(t.db(), tr);
        ins->Prepare("insert into P values (1, ?)");
        ins->Set(1, blob);
        ins->Execute();
        tr->Commit();
    }
    Session s(t);
    s.st->Prepare("select BL from P");
    DataGridRows rows;
    rows.setupColumns(s.st, {});
    s.st->Execute();
    ASSERT_TRUE(s.st->Fetch());
    rows.appendStatementRow(s.st, s.converter, RowStatus::NotInInput);
    s.tr->Commit(); // the run's transaction ends before the comparer shows it

    // The first display reads the blob after the fetching transaction has committed, and it must
    // join the two bytes of é that straddle the 1024-byte boundary.
    EXPECT_EQ(rows.getCellText(0, 0), wxString::FromUTF8(text.c_str()));
    // The second display comes from the cache: the connection is gone.
    s.db->Disconnect();
    EXPECT_EQ(rows.getCellText(0, 0), wxString::FromUTF8(text.c_str()));
}

TEST(ResultColumnsBlob, TextBlobIsDecodedWithTheConnectionCharset)
{
    TempDatabase t("WIN1252");
    t.exec("create table P (BL blob sub_type text, V varchar(5))");
    t.exec("insert into P values ('caf' || ascii_char(233), 'caf' || ascii_char(233))");
    Session s(t);
    CharsetConverter win1252;
    // A WIN1252 converter is passed to the read, so both the text blob and the varchar decode byte
    // 233 as é.
    win1252.setCharset("WIN1252");
    s.st->Prepare("select BL, V from P");
    DataGridRows rows;
    rows.setupColumns(s.st, {});
    s.st->Execute();
    ASSERT_TRUE(s.st->Fetch());
    rows.appendStatementRow(s.st, win1252, RowStatus::NotInInput);
    EXPECT_EQ(rows.getCellText(0, 0), wxString::FromUTF8("caf\xc3\xa9"));
    EXPECT_EQ(rows.getCellText(0, 1), wxString::FromUTF8("caf\xc3\xa9"));
}

TEST(ResultColumnsBlob, UnreadableBlobShowsAnErrorInsteadOfThrowing)
{
    TempDatabase t;
    t.exec("create table P (BL blob sub_type text)");
    t.exec("insert into P values ('x')");
    Session s(t);
    s.st->Prepare("select BL from P");
    DataGridRows rows;
    rows.setupColumns(s.st, {});
    s.st->Execute();
    ASSERT_TRUE(s.st->Fetch());
    rows.appendStatementRow(s.st, s.converter, RowStatus::NotInInput);
    // Disconnecting before the first display leaves the blob unreadable, so the cell must show an
    // error text instead.
    s.db->Disconnect();
    wxString text;
    EXPECT_NO_THROW(text = rows.getCellText(0, 0));
    EXPECT_TRUE(text.StartsWith("[error: ")) << text.utf8_str();
}

TEST(ResultColumnsStatementRow, FailedReadAppendsNothing)
{
    TempDatabase t;
    t.exec("create table P (A integer, B integer)");
    t.exec("insert into P values (1, 2)");
    Session s(t);
    s.st->Prepare("select A, B from P");
    DataGridRows rows;
    rows.setupColumns(s.st, {});
    s.st->Execute();
    ASSERT_TRUE(s.st->Fetch());
    // A statement with fewer columns than the definitions: reading fails.
    IBPP::Statement other = IBPP::StatementFactory(s.db, s.tr);
    other->Execute("select A from P");
    ASSERT_TRUE(other->Fetch());
    // Reading fails partway, and neither a row nor a status count is left behind.
    EXPECT_ANY_THROW(rows.appendStatementRow(other, s.converter, RowStatus::NotInInput));
    EXPECT_EQ(rows.getRowCount(), 0);
    EXPECT_EQ(rows.getStatusCount(RowStatus::NotInInput), 0);
}

TEST(ResultColumnsSetup, ClearDropsColumnsButKeepsTheColumnNodes)
{
    TempDatabase t;
    t.exec("create table P (A integer)");
    Session s(t);
    s.st->Prepare("select A from P");
    NodeData a("a", false, false, "", "", "", ".");
    DataGridRows rows;
    rows.setupColumns(s.st, { &a });
    // clear drops the definitions but keeps the node list given to setupColumns.
    rows.clear();
    EXPECT_EQ(rows.getColumnCount(), 0);
    EXPECT_EQ(rows.getColumnNodes(), std::vector<NodeData*>{ &a });
}

// NUMERIC and DECIMAL with places: the value shown, compared and written is
// the file's (rounded to the column's places as the import rounds it),
// never a double's neighbour. Checked against what the server itself stores.
TEST(ResultColumnsScaled, ValuesAreHeldAndWrittenExactly)
{
    TempDatabase t;
    // N has 18 digits with two places and is held as a 64-bit integer, while S, numeric(4,1), is
    // held as a smallint.
    t.exec("create table P (ID integer not null primary key, N numeric(18,2), S numeric(4,1))");
    Session s(t);
    s.st->Prepare("select N, S from P where ID = ?");
    DataGridRows rows;
    rows.setupColumns(s.st, {});
    ASSERT_NE(dynamic_cast<ScaledColumnDef*>(rows.getColumnDef(0)), nullptr);
    ASSERT_NE(dynamic_cast<ScaledColumnDef*>(rows.getColumnDef(1)), nullptr) << "numeric(4,1) is a smallint";
    auto n = node();
    auto comma = node(",");
    // Each case parses the text, compares the shown value, inserts it through bindCell, casts the
    // stored value to text on the server, then fetches it back and displays it. 2^63 − 1
    // hundredths is 92233720368547758.07, the smallest value is −92233720368547758.08, and 2.345
    // rounds half away from zero to 2.35.
    const struct {
        const char* why;
        int column;
        const char* text;
        const NodeData* node;
        const char* shown;   // also what the server stores, as text
    } cases[] = {
        { "beyond a double's 15 digits", 0, "1234567890123456.78", n.get(), "1234567890123456.78" },
        { "the largest numeric(18,2) a double makes 1e+16", 0, "9999999999999999.99", n.get(),
          "9999999999999999.99" },
        { "negative", 0, "-1234567890123456.78", n.get(), "-1234567890123456.78" },
        { "the smallest step", 0, "0.01", n.get(), "0.01" },
        { "a negative below one", 0, "-0.01", n.get(), "-0.01" },
        { "rounded half away from zero, as the import rounds", 0, "2.345", n.get(), "2.35" },
        { "the node's decimal separator", 0, "7,5", comma.get(), "7.50" },
        { "smallint storage", 1, "-999.9", n.get(), "-999.9" },
        { "smallint storage, one place", 1, "0.1", n.get(), "0.1" },
        { "the smallest 64-bit value: its magnitude has no positive twin", 0, "-92233720368547758.08",
          n.get(), "-92233720368547758.08" },
        { "the largest 64-bit value", 0, "92233720368547758.07", n.get(), "92233720368547758.07" },
    };
    IBPP::Statement ins = IBPP::StatementFactory(s.db, s.tr);
    ins->Prepare("insert into P (ID, N, S) values (?, ?, ?)");
    // A new ID per case keeps the primary key unique.
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ++id;
        auto input = std::make_unique<DataGridRowBuffer>(2, RowStatus::New);
        rows.getColumnDef(c.column)->parseText(*input, wxString::FromUTF8(c.text), c.node);
        input->setNull(unsigned(c.column), false);
        EXPECT_EQ(rows.getColumnDef(c.column)->getText(*input), c.shown);
        // A separate DataGridRows takes ownership of each input row, so bindCell addresses it as
        // row 0.
        DataGridRows one;
        one.setupColumns(s.st, {});
        one.appendRow(std::move(input));
        ins->Set(1, int32_t(id));
        // ID is parameter 1, and N and S are parameters 2 and 3.
        one.bindCell(0, 0, ins, 2);
        one.bindCell(0, 1, ins, 3);
        ins->Execute();
        IBPP::Statement back = IBPP::StatementFactory(s.db, s.tr);
        back->Prepare(c.column == 0 ? "select cast(N as varchar(30)) from P where ID = ?"
                                    : "select cast(S as varchar(30)) from P where ID = ?");
        back->Set(1, int32_t(id));
        back->Execute();
        ASSERT_TRUE(back->Fetch());
        std::string stored;
        back->Get(1, stored);
        EXPECT_EQ(stored, c.shown) << "what the server stored";
        // Read back from the table, it shows the same.
        s.st->Set(1, int32_t(id));
        s.st->Execute();
        ASSERT_TRUE(s.st->Fetch());
        DataGridRows fetched;
        fetched.setupColumns(s.st, {});
        fetched.appendStatementRow(s.st, s.converter, RowStatus::NotInInput);
        EXPECT_EQ(fetched.getCellText(0, c.column), c.shown);
    }
    // Beyond the column's range: refused by the text, not wrapped.
    DataGridRowBuffer row(2, RowStatus::New);
    EXPECT_THROW(rows.getColumnDef(0)->parseText(row, "99999999999999999.99", n.get()), TovError);
    EXPECT_THROW(rows.getColumnDef(0)->parseText(row, "1e5", n.get()), TovError);
    EXPECT_THROW(rows.getColumnDef(0)->parseText(row, "-92233720368547758.09", n.get()), TovError);
    EXPECT_THROW(rows.getColumnDef(0)->parseText(row, "92233720368547758.08", n.get()), TovError);
    EXPECT_THROW(rows.getColumnDef(0)->parseText(row, "-92233720368547758.085", n.get()), TovError)
        << "rounded away from zero it is beyond the range";
    rows.getColumnDef(0)->parseText(row, "-92233720368547758.075", n.get());
    EXPECT_EQ(rows.getColumnDef(0)->getText(row), "-92233720368547758.08") << "rounded onto the smallest";
}

// A fetched OCTETS value shows as hex but binds its own bytes, so a row
// keyed by binary bytes can be found again.
TEST(ResultColumnsBind, FetchedOctetsBindTheirBytes)
{
    TempDatabase t;
    t.exec("create table P (K char(4) character set octets, V varchar(6) character set octets);"
           "insert into P values ('ABCD', x'00FF')");
    Session s(t);
    s.st->Prepare("select K, V from P");
    DataGridRows rows;
    rows.setupColumns(s.st, {});
    s.st->Execute();
    ASSERT_TRUE(s.st->Fetch());
    rows.appendStatementRow(s.st, s.converter, RowStatus::NotInInput);
    // Both show as lowercase hex of their bytes.
    EXPECT_EQ(rows.getCellText(0, 0), "41424344");
    EXPECT_EQ(rows.getCellText(0, 1), "00ff");
    IBPP::Statement del = IBPP::StatementFactory(s.db, s.tr);
    del->Prepare("delete from P where K = ? and V = ?");
    // Binding must send those bytes, because the delete finds the row only if both keys match it
    // exactly.
    rows.bindCell(0, 0, del, 1);
    rows.bindCell(0, 1, del, 2);
    del->Execute();
    EXPECT_EQ(del->AffectedRows(), 1) << "the hex text was bound instead of the bytes";
}

TEST(ResultColumnsText, CharPaddingCut)
{
    // cutCharPadding drops trailing blanks only past maxChars characters, counting characters
    // rather than bytes. It leaves the text as sent when maxChars is 0 or when a non-blank would
    // be lost. For example, CD with 22 blanks (24 characters) and a limit of 6 keeps CD and four
    // blanks, and four two-byte letters plus two blanks with a limit of 4 keep just the four
    // letters.
    const struct {
        const char* why;
        const char* text;
        unsigned maxChars;
        const char* cut;
    } cases[] = {
        { "the server's padding beyond the declared length goes", "CD                      ", 6, "CD    " },
        { "blanks within the declared length stay", "CD    ", 6, "CD    " },
        { "no declared length known: as sent", "CD      ", 0, "CD      " },
        { "never a character that is not a blank", "ABCDEFGH", 6, "ABCDEFGH" },
        { "a value as long as its column", "\xc3\x84\xc3\x96\xc3\x9c\xc3\x9f  ", 4, "\xc3\x84\xc3\x96\xc3\x9c\xc3\x9f" },
        { "empty", "", 6, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(cutCharPadding(wxString::FromUTF8(c.text), c.maxChars), wxString::FromUTF8(c.cut)) << c.why;
}

// CHAR(n) shows n characters whatever the connection's bytes per character.
TEST(ResultColumnsText, CharShowsItsDeclaredLength)
{
    // A UTF8 connection gives CHAR and VARCHAR columns a maxChars equal to their declared length,
    // while a single-byte connection gives 0, which means no cut.
    const struct {
        const char* why;
        const char* connection;
        const char* column;
        unsigned maxChars;
    } cases[] = {
        { "UTF8 sends 4 bytes per character", "UTF8", "char(6)", 6 },
        { "a UTF8 column read through UTF8", "UTF8", "char(6) character set utf8", 6 },
        { "a single-byte connection needs no cut", "WIN1252", "char(6) character set win1252", 0 },
        { "varchar keeps what it holds", "UTF8", "varchar(6)", 6 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case opens its own database with the case's connection charset.
        TempDatabase t(c.connection);
        t.exec(std::string("create table P (C ") + c.column + "); insert into P values ('CD')");
        Session s(t);
        // The reading converter matches the connection charset.
        s.converter.setCharset(c.connection);
        s.st->Prepare("select C from P");
        DataGridRows rows;
        rows.setupColumns(s.st, {});
        auto* def = dynamic_cast<StringColumnDef*>(rows.getColumnDef(0));
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->getMaxChars(), c.maxChars);
        s.st->Execute();
        ASSERT_TRUE(s.st->Fetch());
        rows.appendStatementRow(s.st, s.converter, RowStatus::NotInInput);
        // This is true for char(6) but not for varchar(6), which does not begin with char. CHAR
        // shows its six characters, padding included, while VARCHAR shows only what was stored.
        const bool isChar = std::string(c.column).rfind("char", 0) == 0;
        EXPECT_EQ(rows.getCellText(0, 0), isChar ? "CD    " : "CD");
    }
}
