#include "compare/CompareDialog.h"

#include "compare/ComparePanel.h"
#include "core/NodeData.h"

#include <wx/aui/auibook.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>

CompareDialog::CompareDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Compare data"), wxDefaultPosition, wxSize(780, 550),
               wxDEFAULT_DIALOG_STYLE | wxMAXIMIZE_BOX | wxRESIZE_BORDER, "dialog"),
      auiManager(nullptr, wxAUI_MGR_DEFAULT)
{
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                        wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    sizer->Add(panel, 1, wxEXPAND, 0);
    SetSizer(sizer);
    Layout();

    notebook = new wxAuiNotebook(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_NB_DEFAULT_STYLE | wxAUI_NB_WINDOWLIST_BUTTON | wxNO_BORDER);
    auiManager.SetManagedWindow(panel);
    auiManager.AddPane(notebook, wxAuiPaneInfo().CenterPane());
    auiManager.Update();
}

CompareDialog::~CompareDialog()
{
    auiManager.UnInit();
    // The pages' grid tables empty their containers as they go, so they
    // must go while the map still holds them.
    DestroyChildren();
}

void CompareDialog::addPages()
{
    for (auto& entry : results) {
        const wxString name = entry.first ? entry.first->getDbName() : wxString();
        ComparePanel* page = new ComparePanel(panel, entry.second.get(), name);
        notebook->AddPage(page, name, false);
    }
    notebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CLOSE, &CompareDialog::OnPageClose, this);
    // The buttons are made enabled, and idle time would correct them only
    // after the window was first drawn.
    UpdateWindowUI(wxUPDATE_UI_RECURSE);
}

void CompareDialog::OnPageClose(wxAuiNotebookEvent& event)
{
    if (notebook->GetPageCount() <= 1)
        Close();
    event.Skip();
}
