/*
 * Builds the legend's four entries: Identical, Different, New and Not found. Each has its status
 * colour and the container's current count. A Different pair holds two rows, so six Different rows
 * show as 3.
 */
#include "compare/CompareLegend.h"

#include "engine/ResultRows.h"

#include <wx/intl.h>

std::vector<LegendEntry> legendEntries(const DataGridRows& rows)
{
    auto count = [&](RowStatus s) { return unsigned(rows.getStatusCount(s)); };
    return {
        {LookColour::identical, wxString::Format(_("Identical (%u)"), count(RowStatus::Identical))},
        {LookColour::differingInput,
         wxString::Format(_("Different (%u)"), count(RowStatus::Different) / 2)},
        {LookColour::newRow, wxString::Format(_("New (%u)"), count(RowStatus::New))},
        {LookColour::notInInput,
         wxString::Format(_("Not found in input file (%u)"), count(RowStatus::NotInInput))},
    };
}
