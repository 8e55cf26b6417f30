// Test main for window code: the toolkit is started for real (under Xvfb in
// the test command), and a toolkit assertion fails the running test instead
// of opening a dialog that nobody answers.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/debug.h>
#include <wx/image.h>
#include <wx/init.h>

#include "support/GuiTestApp.h"

namespace {
void failOnAssert(const wxString& file, int line, const wxString& func,
                  const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str(), line)
        << "toolkit assertion in " << func.utf8_str() << ": " << cond.utf8_str()
        << " " << msg.utf8_str();
}

}

wxIMPLEMENT_APP_NO_MAIN(GuiTestApp);

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has taken its flags out of argv: ask gtest itself.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) {
        fprintf(stderr, "window tests need a display: run them under xvfb-run -a\n");
        return 2;
    }
    if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit()) {
        fprintf(stderr, "cannot start the toolkit\n");
        return 2;
    }
    wxSetAssertHandler(failOnAssert);
    int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
