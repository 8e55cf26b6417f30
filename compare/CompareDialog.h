#pragma once
// The comparer window that ends a comparison: one page per compared table
// in a tabbed notebook.
//
// The run driver's use:
//   CompareDialog dialog(mainFrame);
//   CompareProcessorFactory factory(prototype, *dialog.getResults());
//   ... the run fills the map, then commits ...
//   { wxBusyCursor busy; dialog.addPages(); }
//   dialog.ShowModal();
//
// The dialog owns the map and every container in it; the pages only show
// them and go first when the dialog is destroyed.

#include "engine/ResultRows.h"

#include <wx/aui/aui.h>
#include <wx/dialog.h>

class wxAuiNotebook;
class wxAuiNotebookEvent;
class wxPanel;

class CompareDialog : public wxDialog
{
public:
    explicit CompareDialog(wxWindow* parent);
    ~CompareDialog() override;

    CompareResultMap* getResults() { return &results; }
    // One page per container of the map, in the map's order. Once.
    void addPages();
    // The last page closing closes the dialog.
    void OnPageClose(wxAuiNotebookEvent& event);

    wxAuiNotebook* getNotebook() const { return notebook; }

private:
    CompareResultMap results;
    wxPanel* panel;
    wxAuiManager auiManager;
    wxAuiNotebook* notebook;
};
