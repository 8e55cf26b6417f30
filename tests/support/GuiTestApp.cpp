#include "support/GuiTestApp.h"
#include <wx/image.h>

bool GuiTestApp::OnInit()
{
    wxInitAllImageHandlers();
    SetExitOnFrameDelete(false);
    return true;
}

int GuiTestApp::OnExit()
{
    return wxApp::OnExit();
}
