// Program entry point. Until the application object of the main window is
// built, this opens an empty frame so that the build and start road can be
// checked end to end.
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>

class QuorvaneApp : public wxApp
{
public:
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Quorvane", wxDefaultPosition, wxSize(800, 600));
        SetTopWindow(frame);
        frame->Centre();
        frame->Show();
        return true;
    }
};

wxIMPLEMENT_APP(QuorvaneApp);
