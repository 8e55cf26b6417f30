#pragma once
// A dialog whose controls live on one child panel, laid out with the
// platform's margins: controls above, the button row below.
#include <wx/dialog.h>

class wxPanel;
class wxSizer;

class BaseDialog : public wxDialog
{
public:
    BaseDialog(wxWindow* parent, wxWindowID id, const wxString& title,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = wxDEFAULT_DIALOG_STYLE);
    ~BaseDialog() override;

    // The parent of every control of the dialog.
    wxPanel* getControlsPanel() const { return controlsPanel; }
    // Without stretch the spare height goes above the buttons, so the
    // controls keep their size and the buttons stay at the bottom.
    void layoutSizers(wxSizer* controls, wxSizer* buttons, bool stretchControls);
    bool Show(bool show = true) override;
    // Centres on the parent unless the configuration turns it off.
    void centreIfConfigured();

private:
    wxPanel* controlsPanel;
};
