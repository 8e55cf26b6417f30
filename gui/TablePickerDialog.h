#pragma once
// Picks one table of the current connection from a plain list.
#include <wx/dialog.h>

class wxButton;
class wxListCtrl;
class wxListEvent;
class wxPanel;
class wxUpdateUIEvent;

class TablePickerDialog : public wxDialog
{
public:
    TablePickerDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                      const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize,
                      long style = wxDEFAULT_DIALOG_STYLE | wxMAXIMIZE_BOX | wxRESIZE_BORDER);
    ~TablePickerDialog() override;

    // The selected table; empty when none is selected.
    wxString getSelectedTable() const;

    void OnItemActivated(wxListEvent& event);
    void OnUpdateSelect(wxUpdateUIEvent& event);

    wxPanel* panel = nullptr;
    wxListCtrl* tableList = nullptr;
    wxButton* selectButton = nullptr;
    wxButton* cancelButton = nullptr;
};
