/*
 * A wxDialog whose controls all sit on one child panel. layoutSizers surrounds the controls and
 * the button sizer with the style guide's margins, then sets the dialog's size hints from the
 * result. Show centres the dialog before it appears, unless the configuration turns this off.
 */
#include "core/BaseDialog.h"

#include <wx/panel.h>
#include <wx/sizer.h>

#include "core/Config.h"
#include "core/StyleGuide.h"

BaseDialog::BaseDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog")
{
    // The panel exists from construction, so subclasses can create controls on it before they call
    // layoutSizers.
    controlsPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxTAB_TRAVERSAL | wxNO_BORDER | wxCLIP_CHILDREN, "panel");
}

BaseDialog::~BaseDialog() = default;

void BaseDialog::layoutSizers(wxSizer* controls, wxSizer* buttons, bool stretchControls)
{
    StyleGuide& guide = getStyleGuide();
    int top = guide.getDialogMargin(wxTOP);
    int bottom = guide.getDialogMargin(wxBOTTOM);
    int left = guide.getDialogMargin(wxLEFT);
    int right = guide.getDialogMargin(wxRIGHT);

    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(top, top);
    if (controls) {
        column->Add(controls, stretchControls ? 1 : 0, wxEXPAND);
        // The gap is at least the bottom margin. Without stretch it takes proportion 1 and absorbs
        // the spare height.
        column->Add(0, bottom, stretchControls ? 0 : 1, wxEXPAND);
    }
    column->Add(buttons, 0, wxEXPAND);
    column->Add(bottom, bottom);

    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(left, left);
    row->Add(column, 1, wxEXPAND);
    row->Add(right, right);

    wxBoxSizer* outer = new wxBoxSizer(wxHORIZONTAL);
    outer->Add(row, 1, wxEXPAND);

    controlsPanel->SetSizer(outer);
    // Sets the dialog's minimum and initial size from what the panel's sizer needs.
    outer->SetSizeHints(this);
}

bool BaseDialog::Show(bool show)
{
    // Centring happens only when the dialog is shown, not when it is hidden.
    if (show)
        centreIfConfigured();
    return wxDialog::Show(show);
}

void BaseDialog::centreIfConfigured()
{
    bool centre = true;  // a missing key keeps the default
    getConfig().getBool("centerDialogOnParent", centre);
    if (centre)
        Centre(wxBOTH);
}
