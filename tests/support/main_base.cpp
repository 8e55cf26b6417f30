// Test main for code that needs the toolkit's base library but no display.
#include <gtest/gtest.h>
#include "support/sanitizer_defaults.h"
#include <wx/init.h>
#include <wx/debug.h>
#include <wx/string.h>

namespace {
// Installed with wxSetAssertHandler. A failed toolkit assertion is then reported at its own file
// and line as a non-fatal failure of the running test.
void failOnAssert(const wxString& file, int line, const wxString& func,
                  const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str(), line)
        << "toolkit assertion in " << func.utf8_str() << ": " << cond.utf8_str()
        << " " << msg.utf8_str();
}
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // wxInitializer starts the base library only and shuts it down when main returns. A start
    // failure exits with 2.
    wxInitializer init(argc, argv);
    if (!init.IsOk()) {
        fprintf(stderr, "cannot initialise the toolkit\n");
        return 2;
    }
    wxSetAssertHandler(failOnAssert);
    return RUN_ALL_TESTS();
}
