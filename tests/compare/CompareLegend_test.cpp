// The legend's entries follow the container's counts.
#include "compare/CompareLegend.h"

#include "engine/ResultRows.h"

#include <gtest/gtest.h>

namespace {

// Appends a one-column row. Only a Different row gets a differ vector, and its first flag says
// whether it is the input row of its pair.
void append(DataGridRows& rows, RowStatus status, bool inputRow = false)
{
    std::vector<bool> differ{inputRow, true};
    rows.appendRow(std::make_unique<DataGridRowBuffer>(
        1, status, status == RowStatus::Different ? &differ : nullptr));
}

std::vector<wxString> texts(const DataGridRows& rows)
{
    std::vector<wxString> out;
    // The legend is read from the container on each call and reduced to its texts.
    for (const LegendEntry& e : legendEntries(rows))
        out.push_back(e.text);
    return out;
}

} // namespace

TEST(CompareLegend, CountsPerStatusWithPairsForDifferentRows)
{
    DataGridRows rows;
    // An empty container still gives all four entries, each with a count of zero.
    EXPECT_EQ(texts(rows), (std::vector<wxString>{"Identical (0)", "Different (0)", "New (0)",
                                                  "Not found in input file (0)"}))
        << "every entry shows, also for statuses not kept";
    // Each pair is an input row followed by its table row, so six Different rows count as 3.
    for (int pair = 0; pair < 3; ++pair) {
        append(rows, RowStatus::Different, true);
        append(rows, RowStatus::Different, false);
    }
    append(rows, RowStatus::New);
    append(rows, RowStatus::NotInInput);
    append(rows, RowStatus::NotInInput);
    EXPECT_EQ(texts(rows), (std::vector<wxString>{"Identical (0)", "Different (3)", "New (1)",
                                                  "Not found in input file (2)"}))
        << "six Different rows are three pairs";
    // Index 6 is the New row, appended after the six Different rows; deleting it drops the New
    // count from 1 to 0.
    ASSERT_TRUE(rows.deleteRows(6, 1));
    EXPECT_EQ(texts(rows)[2], "New (0)") << "the counts are read anew each time";

    // The entries come in the order Identical, Different, New, NotInInput, each with the colour of
    // its status.
    const std::vector<LegendEntry> entries = legendEntries(rows);
    EXPECT_EQ(entries[0].colour, LookColour::identical);
    EXPECT_EQ(entries[1].colour, LookColour::differingInput);
    EXPECT_EQ(entries[2].colour, LookColour::newRow);
    EXPECT_EQ(entries[3].colour, LookColour::notInInput);
}
