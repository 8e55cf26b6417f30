/*
 * Maps a result cell's comparison flags to its colours, span and alignment, and packs a finished
 * look into one number. cellLookAt reads the flags from the container, decides whether the cell
 * counts as the find match, and hands them to cellLook. cellLook picks a background by precedence,
 * then mixes in the cursor row, and finally lets a find match override both colours.
 */
#include "compare/CellLook.h"

// Background takes the top 24 bits and the text tone (0 to 2) takes bits 6 and 7, so no two fields
// overlap.
uint32_t CellLook::key() const
{
    // Spans are -1, 0, 1 or 2: shift them into two bits each.
    return uint32_t(background.r) << 24 | uint32_t(background.g) << 16 | uint32_t(background.b) << 8 |
           uint32_t(text) << 6 | uint32_t(spanRows + 1) << 4 | uint32_t(spanCols + 1) << 2 |
           uint32_t(alignRight);
}

namespace {

uint8_t halfway(uint8_t a, uint8_t b)
{
    // The sum can reach 510, so it is taken in unsigned and rounds down: 255 and 51 give 153.
    return uint8_t((unsigned(a) + unsigned(b)) / 2);
}

} // namespace

CellLook cellLook(const CellFlags& f, bool found, bool marked)
{
    CellLook look;
    if (f.isNew) {
        look.background = LookColour::newRow;
    } else if (f.isNotInInput) {
        look.background = LookColour::notInInput;
    } else if (!f.isDifferent) {
        look.background = LookColour::identical;
    } else if (!f.differs) {
        // An equal cell of a pair is shown once, over both rows.
        look.background = LookColour::equalInPair;
        // The input row's cell covers itself and the database row under it. That lower cell gets
        // (-1, 0) so the toolkit treats it as covered.
        if (f.isInputRow) {
            look.spanRows = 2;
        } else {
            look.spanRows = -1;
            look.spanCols = 0;
        }
    } else if (f.isIgnored) {
        look.background = LookColour::equalInPair;
    } else {
        look.background = f.isInputRow ? LookColour::differingInput : LookColour::differingDatabase;
    }
    // Mixing comes before the found test, so a found cell stays pure black whatever row it is in.
    // For example, identical green 204 with cursor 51 gives 127.
    if (marked) {
        const Rgb& m = LookColour::cursorRow;
        look.background = {halfway(look.background.r, m.r), halfway(look.background.g, m.g),
                           halfway(look.background.b, m.b)};
    }
    if (found) {
        look.background = LookColour::found;
        look.text = TextTone::Found;
    } else if (f.isNull) {
        look.text = TextTone::Null;
    }
    look.alignRight = f.isNumeric;
    return look;
}

bool cellLookAt(const DataGridRows& rows, int row, int column, int foundRow, int foundCol,
                CellLook& look, int markedRow)
{
    CellFlags f;
    if (!rows.getCellFlags(row, column, f))
        return false;
    bool found = row == foundRow && column == foundCol;
    // The spanning cell stands for the covered one below it.
    if (!found && f.isDifferent && !f.differs && f.isInputRow)
        found = row + 1 == foundRow && column == foundCol;
    look = cellLook(f, found, row == markedRow);
    return true;
}
