#pragma once
// What one cell of a result grid looks like: its colours, its span with the
// other row of a Different pair and its alignment, decided from the cell's
// flags alone so that the grid table only hands the answer to the toolkit.

#include "engine/ResultRows.h"

#include <cstdint>

struct Rgb
{
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

// The status colours, shared by the grid and the legend.
namespace LookColour {
constexpr Rgb newRow{255, 204, 204};
constexpr Rgb notInInput{224, 224, 255};
constexpr Rgb identical{204, 255, 204};
constexpr Rgb equalInPair{255, 255, 255};
constexpr Rgb differingInput{255, 255, 204};
constexpr Rgb differingDatabase{255, 255, 184};
constexpr Rgb found{0, 0, 0};
// Mixed into the cells of the row an action would take when no row is
// selected whole (the grid cursor's row).
constexpr Rgb cursorRow{51, 102, 204};
}

// The text colour: the system's window text, red for NULL, white on the
// black of the found cell.
enum class TextTone : uint8_t { Window, Null, Found };

struct CellLook
{
    Rgb background;
    TextTone text = TextTone::Window;
    // Rows and columns the cell covers; (-1, 0) for a cell covered by the
    // one above it.
    int spanRows = 1;
    int spanCols = 1;
    bool alignRight = false;

    bool operator==(const CellLook& o) const
    {
        return background == o.background && text == o.text && spanRows == o.spanRows &&
               spanCols == o.spanCols && alignRight == o.alignRight;
    }
    // One small number per distinct look, for sharing attribute objects.
    uint32_t key() const;
};

// found: the cell is the find bar's match, or (for the spanning equal cell
// of a pair's input row) the covered cell under it is. marked: the cell is
// in the row an action would take; its status colour is then mixed half
// and half with the cursor row's.
CellLook cellLook(const CellFlags& flags, bool found, bool marked = false);

// The look of (row, column) of rows with the found cell at (foundRow,
// foundCol) and the action's row markedRow (-1: none); false when the cell
// does not exist.
bool cellLookAt(const DataGridRows& rows, int row, int column, int foundRow, int foundCol,
                CellLook& look, int markedRow = -1);
