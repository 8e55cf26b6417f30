/*
 * Lays per-column samples side by side as rows, each cell run through shownText and left blank
 * where that column has fewer samples.
 */
#include "gui/DataSample.h"

#include "core/ShownText.h"

std::vector<std::vector<wxString>> dataSampleRows(const std::vector<wxArrayString>& columns)
{
    std::vector<std::vector<wxString>> rows;
    for (size_t i = 0; i < dataSampleMaxRows; ++i) {
        std::vector<wxString> row(columns.size());
        bool any = false;
        for (size_t j = 0; j < columns.size(); ++j) {
            if (columns[j].size() > i) {
                row[j] = shownText(columns[j][i]);
                any = true;
            }
        }
        // The first index that no column reaches ends the rows.
        if (!any)
            break;
        rows.push_back(std::move(row));
    }
    return rows;
}
