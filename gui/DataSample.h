#pragma once
// The rows of the data sample window: the kept samples of a table's
// columns side by side, at most 20 rows, as long as any column has a value.
#include <wx/arrstr.h>

#include <vector>

constexpr size_t dataSampleMaxRows = 20;

// rows[i][j]: sample i of column j as shown (shownText), empty where the
// column has fewer.
std::vector<std::vector<wxString>> dataSampleRows(const std::vector<wxArrayString>& columns);
