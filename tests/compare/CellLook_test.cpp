// What a result cell looks like, as one table over the flag combinations.
#include "compare/CellLook.h"

#include <gtest/gtest.h>

namespace {

// The five places a cell can stand; PairInput and PairDatabase are the input row and the table row
// of one differing pair.
enum Kind { NewRow, NotInInputRow, IdenticalRow, PairInput, PairDatabase };

// Sets exactly one status flag per kind, and sets isInputRow only for PairInput; the four booleans
// pass through unchanged. For example, flags(PairDatabase, true) sets isDifferent and differs but
// leaves isInputRow false.
CellFlags flags(Kind kind, bool differs = false, bool ignored = false, bool null = false,
                bool numeric = false)
{
    CellFlags f;
    f.isNew = kind == NewRow;
    f.isNotInInput = kind == NotInInputRow;
    f.isIdentical = kind == IdenticalRow;
    f.isDifferent = kind == PairInput || kind == PairDatabase;
    f.isInputRow = kind == PairInput;
    f.differs = differs;
    f.isIgnored = ignored;
    f.isNull = null;
    f.isNumeric = numeric;
    return f;
}

// One expected look. Spans are 2,1 for an equal input cell drawn over both rows of its pair, -1,0
// for the cell it covers, and 1,1 otherwise.
struct LookCase
{
    const char* reason;
    CellFlags flags;
    bool found;
    Rgb background;
    TextTone text;
    int spanRows, spanCols;
    bool alignRight;
};

} // namespace

TEST(CellLook, FollowsStatusDifferenceNullFoundAndType)
{
    const Rgb white{255, 255, 255}, black{0, 0, 0};
    // The last four cases show that found replaces the background with black and the text with
    // TextTone::Found, yet keeps the span and the right alignment.
    const LookCase cases[] = {
        {"a new row is red", flags(NewRow), false, {255, 204, 204}, TextTone::Window, 1, 1, false},
        {"a row missing from the input is blue", flags(NotInInputRow), false, {224, 224, 255},
         TextTone::Window, 1, 1, false},
        {"an identical row is green", flags(IdenticalRow), false, {204, 255, 204}, TextTone::Window, 1, 1,
         false},
        {"an equal cell of a pair's input row spans both rows", flags(PairInput), false, white,
         TextTone::Window, 2, 1, false},
        {"the equal cell below it is covered", flags(PairDatabase), false, white, TextTone::Window, -1, 0,
         false},
        {"a differing input cell is yellow", flags(PairInput, true), false, {255, 255, 204},
         TextTone::Window, 1, 1, false},
        {"a differing database cell is darker yellow", flags(PairDatabase, true), false,
         {255, 255, 184}, TextTone::Window, 1, 1, false},
        {"a differing cell of a column not compared is white", flags(PairInput, true, true), false,
         white, TextTone::Window, 1, 1, false},
        {"its database cell too, and neither spans", flags(PairDatabase, true, true), false, white,
         TextTone::Window, 1, 1, false},
        {"NULL is red text on the status colour", flags(NewRow, false, false, true), false,
         {255, 204, 204}, TextTone::Null, 1, 1, false},
        {"numbers are right-aligned", flags(IdenticalRow, false, false, false, true), false,
         {204, 255, 204}, TextTone::Window, 1, 1, true},
        {"the found cell is black with white text, whatever its status", flags(NotInInputRow), true,
         black, TextTone::Found, 1, 1, false},
        {"found wins over NULL", flags(NewRow, false, false, true), true, black, TextTone::Found, 1, 1,
         false},
        {"a found spanning cell keeps its span", flags(PairInput, false, false, false, true), true, black,
         TextTone::Found, 2, 1, true},
        {"a found differing cell is black", flags(PairDatabase, true), true, black, TextTone::Found, 1, 1,
         false},
    };
    // SCOPED_TRACE puts the case's reason on any failing expectation, so a failure names its row
    // of the table.
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.reason);
        const CellLook look = cellLook(c.flags, c.found);
        EXPECT_EQ(look.background, c.background);
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(look.spanRows, c.spanRows);
        EXPECT_EQ(look.spanCols, c.spanCols);
        EXPECT_EQ(look.alignRight, c.alignRight);
    }
}

TEST(CellLook, DistinctLooksHaveDistinctKeys)
{
    // The grid shares one attribute per key: two looks under one key would
    // paint one cell with the other's colours.
    std::vector<CellLook> looks;
    // Walks all five kinds with each of 64 bit patterns. Bits 0 to 3 are differs, ignored, null
    // and numeric. Bit 4 is found, and bit 5 is cellLook's third argument, the marked-row switch.
    // That gives 320 looks.
    for (int kind = NewRow; kind <= PairDatabase; ++kind)
        for (int bitsSet = 0; bitsSet < 64; ++bitsSet)
            looks.push_back(cellLook(flags(Kind(kind), bitsSet & 1, bitsSet & 2, bitsSet & 4, bitsSet & 8),
                                     bitsSet & 16, bitsSet & 32));
    // Compares every ordered pair of the 320 looks both ways: equal looks must share a key and
    // unequal looks must not. A trace of "i j" names the pair that broke it.
    for (size_t i = 0; i < looks.size(); ++i)
        for (size_t j = 0; j < looks.size(); ++j)
            EXPECT_EQ(looks[i] == looks[j], looks[i].key() == looks[j].key()) << i << " " << j;
}

// The row an action would take stands out in every status, and keeps the
// rest of its look.
TEST(CellLook, TheMarkedRowIsMixedWithTheCursorRowColour)
{
    // Only the background and text are listed here; the span and alignment are compared with the
    // unmarked look of the same flags instead.
    const struct
    {
        const char* reason;
        CellFlags flags;
        bool found;
        Rgb background;
        TextTone text;
    } cases[] = {
        {"a marked new row", flags(NewRow), false, {153, 153, 204}, TextTone::Window},
        {"a marked row missing from the input", flags(NotInInputRow), false, {137, 163, 229},
         TextTone::Window},
        {"a marked identical row", flags(IdenticalRow), false, {127, 178, 204}, TextTone::Window},
        {"a marked differing input cell", flags(PairInput, true), false, {153, 178, 204}, TextTone::Window},
        {"NULL stays red text", flags(NewRow, false, false, true), false, {153, 153, 204}, TextTone::Null},
        {"the found cell stays black", flags(NewRow), true, {0, 0, 0}, TextTone::Found},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        // The same flags are taken once marked and once plain, so each case checks that marking
        // changes the background and nothing else.
        const CellLook marked = cellLook(c.flags, c.found, true);
        const CellLook plain = cellLook(c.flags, c.found, false);
        EXPECT_EQ(marked.background, c.background);
        EXPECT_EQ(marked.text, c.text);
        EXPECT_EQ(marked.spanRows, plain.spanRows);
        EXPECT_EQ(marked.alignRight, plain.alignRight);
        // A found cell is black whether marked or not, so the backgrounds are required to differ
        // only for cells that are not found.
        if (!c.found) {
            EXPECT_NE(marked.background, plain.background) << "it must be seen";
        }
    }
}

TEST(CellLook, OutsideTheRowsThereIsNoLook)
{
    // An empty DataGridRows holds no cell, so cellLookAt must return false even for row 0, column
    // 0, as it does for negative coordinates.
    DataGridRows rows;
    CellLook look;
    EXPECT_FALSE(cellLookAt(rows, 0, 0, -1, -1, look));
    EXPECT_FALSE(cellLookAt(rows, -1, -1, -1, -1, look));
}
