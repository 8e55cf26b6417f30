/*
 * Unit tests for DataGridRowBuffer, one row's cells with its null, differ and ignored flags, and
 * for DataGridRows, the ordered list that numbers rows and counts them by status. The buffer tests
 * cover byte-offset values, string and blob slots that grow when written, and flag bits for wide
 * rows. The list tests cover appending, labelling, status counters, range-checked deletes, the
 * 100-row limit and clear(). Each list test fills its own DataGridRows through appendRow, so no
 * state is shared between tests.
 */
#include "engine/ResultColumns.h"
#include "engine/ResultRows.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Builds a two-column row. A null differ or ignored pointer gives a row without those flags, and
// its columns then read as not ignored.
std::unique_ptr<DataGridRowBuffer> row(RowStatus status, const std::vector<bool>* differ = nullptr,
                                       const std::vector<bool>* ignored = nullptr)
{
    return std::make_unique<DataGridRowBuffer>(2, status, differ, ignored);
}

// A Different pair over two columns where column 1 differs.
void appendPair(DataGridRows& rows, std::vector<bool> differ = { true, false, true },
                std::vector<bool> ignored = { false, false, false })
{
    // Element 0 of differ is a row-level bit and column c sits at c + 1, so { true, false, true }
    // marks this as the input row with only column 1 differing.
    rows.appendRow(row(RowStatus::Different, &differ, &ignored));
    // Clearing element 0 makes the second row the pair's database row, which gets no label.
    differ[0] = false;
    rows.appendRow(row(RowStatus::Different, &differ, &ignored));
}

} // namespace

// A new row starts with every column null; indexes past the column count read false and are
// ignored by setNull.
TEST(DataGridRowBuffer, NewRowIsAllNullAndFlagsOutOfRangeReadFalse)
{
    DataGridRowBuffer r(3, RowStatus::New);
    EXPECT_TRUE(r.isNull(0));
    EXPECT_TRUE(r.isNull(2));
    EXPECT_FALSE(r.isNull(3)) << "beyond the columns there is no null bit";
    r.setNull(1, false);
    EXPECT_FALSE(r.isNull(1));
    r.setNull(7, false); // ignored, no growth
    EXPECT_EQ(r.getColumnCount(), 3u);
    EXPECT_FALSE(r.isInputRow());
    bool ignored = true;
    EXPECT_FALSE(r.getColumnFlags(0, ignored));
    EXPECT_TRUE(ignored) << "left untouched when the row has no flags";
}

// Values sit at byte offsets: setInt(4) zero-fills bytes 0 to 3 and ends the data at byte 8, so an
// 8-byte read at offset 4 needs bytes up to 11 and fails.
TEST(DataGridRowBuffer, FixedValuesNeedTheirWholeWidth)
{
    DataGridRowBuffer r(2, RowStatus::New);
    int32_t i = 99;
    EXPECT_FALSE(r.getInt(0, i));
    EXPECT_EQ(i, 99);
    r.setInt(4, -5);
    ASSERT_TRUE(r.getInt(4, i));
    EXPECT_EQ(i, -5);
    ASSERT_TRUE(r.getInt(0, i)) << "the gap before a stored value is zero-filled";
    EXPECT_EQ(i, 0);
    int64_t l = 0;
    EXPECT_FALSE(r.getInt64(4, l)) << "8 bytes at offset 4 run beyond the data";
    r.setDouble(8, 2.5);
    r.setInt64(16, INT64_MIN);
    r.setFloat(24, 0.25f);
    double d = 0;
    float f = 0;
    ASSERT_TRUE(r.getDouble(8, d));
    ASSERT_TRUE(r.getInt64(16, l));
    ASSERT_TRUE(r.getFloat(24, f));
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(l, INT64_MIN);
    EXPECT_EQ(f, 0.25f);
    ASSERT_TRUE(r.getInt(4, i));
    EXPECT_EQ(i, -5) << "later values must not overwrite earlier offsets";
}

// String and blob slots are numbered apart from byte offsets; writing slot 2 creates empty slots 0
// and 1, and a read past the last slot returns an empty string.
TEST(DataGridRowBuffer, StringAndBlobSlotsGrowOnDemand)
{
    DataGridRowBuffer r(2, RowStatus::New);
    EXPECT_EQ(r.getString(3), "");
    r.setString(2, "x");
    EXPECT_EQ(r.getString(2), "x");
    EXPECT_EQ(r.getString(0), "");
    EXPECT_EQ(r.getBlob(0), nullptr);
    r.setBlob(1, IBPP::Blob());
    ASSERT_NE(r.getBlob(0), nullptr);
    // The slot created before blob 1 holds a default Blob, so the pointer is non-null but the blob
    // tests false.
    EXPECT_FALSE(*r.getBlob(0));
}

// The row turns Identical only when no compared column still differs. Element 0 stays set, so the
// row remains the input row.
TEST(DataGridRowBuffer, ClearingTheLastDifferenceMakesThePairIdentical)
{
    // Column 0 differs, column 1 differs but is not compared.
    std::vector<bool> differ = { true, true, true };
    std::vector<bool> ignored = { false, false, true };
    DataGridRowBuffer r(2, RowStatus::Different, &differ, &ignored);
    bool ign = false;
    EXPECT_TRUE(r.getColumnFlags(1, ign));
    EXPECT_TRUE(ign);
    r.setColumnFlags(1, false, false);
    EXPECT_TRUE(r.isDifferent()) << "column 0 still differs";
    r.setColumnFlags(0, false, false);
    EXPECT_TRUE(r.isIdentical());
    EXPECT_TRUE(r.isInputRow());
}

// Column 1 still differs but is ignored, so clearing column 0 is enough to make the row Identical.
TEST(DataGridRowBuffer, IgnoredDifferenceDoesNotKeepTheRowDifferent)
{
    std::vector<bool> differ = { false, true, true };
    std::vector<bool> ignored = { false, false, true };
    DataGridRowBuffer r(2, RowStatus::Different, &differ, &ignored);
    r.setColumnFlags(0, false, false);
    EXPECT_TRUE(r.isIdentical());
}

// setColumnFlags changes only Different rows, and only for columns inside the row.
TEST(DataGridRowBuffer, SetColumnFlagsLeavesOtherRowsAndBadColumnsAlone)
{
    DataGridRowBuffer fresh(2, RowStatus::New);
    fresh.setColumnFlags(0, false, false);
    EXPECT_TRUE(fresh.isNew()) << "a New row must never turn Identical";

    std::vector<bool> differ = { true, true, false };
    DataGridRowBuffer r(2, RowStatus::Different, &differ, nullptr);
    r.setColumnFlags(5, false, false);
    EXPECT_TRUE(r.isDifferent()) << "a column beyond the row changes nothing";
    bool ign = true;
    EXPECT_TRUE(r.getColumnFlags(0, ign));
    EXPECT_FALSE(ign) << "no ignored flags reads as not ignored";
}

// Columns on both sides of 64 and 128 are set, so a flag read from the wrong set or the wrong word
// shows up as a mismatch.
TEST(DataGridRowBuffer, FlagsOfWideRowsStayApartAcrossWordBoundaries)
{
    // 130 columns: null, differ and ignored bits each span several words;
    // a mix-up between the sets or a word shows as a wrong flag.
    const unsigned n = 130;
    std::vector<bool> differ(n + 1, false), ignored(n + 1, false);
    differ[0] = true;
    for (unsigned c : { 0u, 62u, 63u, 64u, 127u, 129u })
        differ[c + 1] = true;
    for (unsigned c : { 63u, 128u })
        ignored[c + 1] = true;
    DataGridRowBuffer r(n, RowStatus::Different, &differ, &ignored);
    EXPECT_TRUE(r.isInputRow());
    for (unsigned c = 0; c < n; ++c) {
        EXPECT_TRUE(r.isNull(c)) << c;
        bool isIgnored = true;
        EXPECT_EQ(r.getColumnFlags(c, isIgnored), bool(differ[c + 1])) << c;
        EXPECT_EQ(isIgnored, bool(ignored[c + 1])) << c;
    }
    r.setNull(64, false);
    r.setNull(129, false);
    for (unsigned c = 0; c < n; ++c)
        EXPECT_EQ(r.isNull(c), c != 64 && c != 129) << c;
    // This clears every differing column except 63, which is ignored.
    for (unsigned c : { 0u, 62u, 64u, 127u, 129u })
        r.setColumnFlags(c, false, false);
    EXPECT_TRUE(r.isIdentical()) << "the one difference left is ignored";
    bool isIgnored = false;
    EXPECT_TRUE(r.getColumnFlags(63, isIgnored));
    EXPECT_TRUE(isIgnored);
}

// New and NotInInput rows, plus the input row of each pair, take consecutive labels. Row 3, the
// database row, is skipped, so the NotInInput row is "4".
TEST(DataGridRows, LabelsAndCountersAcrossNewAndDifferentRows)
{
    DataGridRows rows;
    rows.appendRow(row(RowStatus::New));
    rows.appendRow(row(RowStatus::New));
    appendPair(rows);
    rows.appendRow(row(RowStatus::NotInInput));
    ASSERT_EQ(rows.getRowCount(), 5);
    EXPECT_EQ(rows.getRowLabel(0), "1");
    EXPECT_EQ(rows.getRowLabel(1), "2");
    EXPECT_EQ(rows.getRowLabel(2), "3");
    EXPECT_EQ(rows.getRowLabel(3), "") << "the database row of a pair has no label";
    EXPECT_EQ(rows.getRowLabel(4), "4");
    EXPECT_EQ(rows.getRowLabel(5), "");
    EXPECT_EQ(rows.getRowLabel(-1), "");
    EXPECT_EQ(rows.getStatusCount(RowStatus::New), 2);
    EXPECT_EQ(rows.getStatusCount(RowStatus::Different), 2) << "both rows of the pair";
    EXPECT_EQ(rows.getStatusCount(RowStatus::NotInInput), 1);
    EXPECT_EQ(rows.getStatusCount(RowStatus::Identical), 0);
    // A status that no appended row has counts 0.
    EXPECT_EQ(rows.getStatusCount(RowStatus(3)), 0);
    EXPECT_EQ(rows.getRowStatus(3), RowStatus::Different);
    // An index past the end reports RowStatus(0).
    EXPECT_EQ(rows.getRowStatus(9), RowStatus(0));
}

// Rows 1 and 2 form the pair, and column 1 is its only difference; each row's flags must be
// cleared for that row to become Identical.
TEST(DataGridRows, ClearingFlagsOfBothPairRowsAndDeletingThem)
{
    DataGridRows rows;
    rows.appendRow(row(RowStatus::New));
    appendPair(rows);
    rows.setCellFlags(1, 1, false, false);
    rows.setCellFlags(2, 1, false, false);
    EXPECT_EQ(rows.getRowStatus(1), RowStatus::Identical);
    EXPECT_EQ(rows.getRowStatus(2), RowStatus::Identical);
    // Deleting the pair lowers the Identical counter as well as the row count.
    ASSERT_TRUE(rows.deleteRows(1, 2));
    EXPECT_EQ(rows.getRowCount(), 1);
    EXPECT_EQ(rows.getStatusCount(RowStatus::Different), 0);
    EXPECT_EQ(rows.getStatusCount(RowStatus::Identical), 0);
    ASSERT_TRUE(rows.deleteRows(0, 1));
    EXPECT_EQ(rows.getStatusCount(RowStatus::New), 0);
    EXPECT_EQ(rows.getRowCount(), 0);
}

// A delete must lie wholly within the rows. A zero count at the end ({3, 0}) and negative values
// are refused, and refused calls leave rows and counters untouched.
TEST(DataGridRows, DeleteRowsRefusesRangesBeyondTheEnd)
{
    DataGridRows rows;
    for (int i = 0; i < 3; ++i)
        rows.appendRow(row(RowStatus::New));
    const struct {
        int first, count;
    } refused[] = { { 3, 1 }, { 3, 0 }, { 2, 2 }, { 0, 4 }, { -1, 1 }, { 0, -1 } };
    for (const auto& c : refused) {
        EXPECT_FALSE(rows.deleteRows(c.first, c.count)) << c.first << "," << c.count;
        EXPECT_EQ(rows.getRowCount(), 3);
        EXPECT_EQ(rows.getStatusCount(RowStatus::New), 3);
    }
    EXPECT_TRUE(rows.deleteRows(1, 2));
    EXPECT_EQ(rows.getRowCount(), 1);
    // Labels count the rows that remain, so the surviving first row is still "1".
    EXPECT_EQ(rows.getRowLabel(0), "1");
}

// The limit changes only the reported count, min(rows, 100), and turning it off reports every row
// again.
TEST(DataGridRows, LimitRowsCapsTheReportedCountAt100)
{
    const struct {
        int appended, reported;
    } cases[] = { { 250, 100 }, { 100, 100 }, { 99, 99 } };
    for (const auto& c : cases) {
        DataGridRows rows;
        for (int i = 0; i < c.appended; ++i)
            rows.appendRow(row(RowStatus::Identical));
        rows.setLimitRows(true);
        EXPECT_EQ(rows.getRowCount(), c.reported) << c.appended;
        rows.setLimitRows(false);
        EXPECT_EQ(rows.getRowCount(), c.appended);
    }
}

// clear() also resets label numbering, so the next row appended is "1" again.
TEST(DataGridRows, ClearRestartsNumberingAndCounters)
{
    DataGridRows rows;
    rows.appendRow(row(RowStatus::New));
    rows.clear();
    EXPECT_EQ(rows.getRowCount(), 0);
    EXPECT_EQ(rows.getStatusCount(RowStatus::New), 0);
    rows.appendRow(row(RowStatus::New));
    EXPECT_EQ(rows.getRowLabel(0), "1");
}

// Queries on a missing row or column give empty text, an empty name and false, while an existing
// new row still reports its cells as null.
TEST(DataGridRows, OutOfRangeCellsAnswerEmpty)
{
    DataGridRows rows;
    rows.appendRow(row(RowStatus::New));
    EXPECT_EQ(rows.getCellText(0, 0), "");
    EXPECT_EQ(rows.getCellText(5, 0), "");
    EXPECT_EQ(rows.getColumnName(0), "");
    EXPECT_FALSE(rows.isNumericColumn(-1));
    EXPECT_FALSE(rows.isNull(4, 0));
    EXPECT_TRUE(rows.isNull(0, 0));
}
