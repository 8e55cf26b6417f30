#pragma once
// The legend over a comparer page: one coloured box and text per status,
// with the container's current counts (Different rows counted as pairs).

#include "compare/CellLook.h"

#include <wx/string.h>

#include <vector>

class DataGridRows;

struct LegendEntry
{
    Rgb colour;
    wxString text;
};

std::vector<LegendEntry> legendEntries(const DataGridRows& rows);
