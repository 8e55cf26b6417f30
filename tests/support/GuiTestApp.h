#pragma once
// The application object of the window tests: no main window of its own,
// image handlers registered as the program does at start-up.
#include <wx/app.h>

class GuiTestApp : public wxApp
{
public:
    bool OnInit() override;
    int OnExit() override;
};

wxDECLARE_APP(GuiTestApp);
