// Filling compare result rows: N rows of an integer, a double and a text
// appended to a DataGridRows, against the same rows kept in a vector that
// grows in fixed steps of 1024 (measured in the same run).
// Usage: bench_result_rows [rows]   (default 300000)
#include "engine/ResultRows.h"

#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<DataGridRowBuffer> makeRow(int i, const wxString& text)
{
    auto row = std::make_unique<DataGridRowBuffer>(3, RowStatus::New);
    row->setInt(0, i);
    row->setDouble(4, i * 0.5);
    row->setString(0, text);
    for (unsigned c = 0; c < 3; ++c)
        row->setNull(c, false);
    return row;
}

double seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    const int rows = argc > 1 ? std::atoi(argv[1]) : 300000;
    const wxString text("some text of a row");

    auto start = Clock::now();
    {
        std::vector<std::unique_ptr<DataGridRowBuffer>> fixedSteps;
        for (int i = 0; i < rows; ++i) {
            if (fixedSteps.size() == fixedSteps.capacity())
                fixedSteps.reserve(fixedSteps.size() + 1024);
            fixedSteps.push_back(makeRow(i, text));
        }
    }
    const double baseline = seconds(start);

    start = Clock::now();
    {
        DataGridRows result;
        for (int i = 0; i < rows; ++i)
            result.appendRow(makeRow(i, text));
        if (result.getStatusCount(RowStatus::New) != rows)
            return 1;
    }
    const double ours = seconds(start);

    std::printf("rows: %d\n", rows);
    std::printf("fixed 1024-row steps (baseline): %.3f s\n", baseline);
    std::printf("DataGridRows::appendRow:         %.3f s (%.2f x baseline, %.3f us/row)\n", ours,
                ours / baseline, ours * 1e6 / rows);
    return 0;
}
