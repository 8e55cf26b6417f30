#pragma once
// Asks for a new virtual column: its name, the database column it maps to
// and whether it supplies a fixed value, NULL, or nothing (compare only).
#include "core/NodeData.h"

#include <wx/dialog.h>

#include <vector>

class wxButton;
class wxChoice;
class wxPanel;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;
class wxUpdateUIEvent;

class VirtualColumnDialog : public wxDialog
{
public:
    // takenNames: the table's children, whose names a new column may not take.
    VirtualColumnDialog(wxWindow* parent, const wxString& title, const wxString& proposedName,
                        const wxString& mappedTable,
                        const std::vector<wxString>& takenNames = {});
    ~VirtualColumnDialog() override;

    wxString getColumnName() const;
    NodeKind getNodeKind() const;
    wxString getValue() const;
    // Empty for "[none]".
    wxString getDatabaseColumn() const;
    bool isNameTaken() const;

    void OnUpdateValue(wxUpdateUIEvent& event);
    void OnUpdateAdd(wxUpdateUIEvent& event);

    wxPanel* panel = nullptr;
    wxStaticText* nameLabel = nullptr;
    wxTextCtrl* nameText = nullptr;
    wxStaticText* columnLabel = nullptr;
    wxChoice* columnChoice = nullptr;
    wxStaticText* dataLabel = nullptr;
    wxRadioButton* valueRadio = nullptr;
    wxTextCtrl* valueText = nullptr;
    wxRadioButton* nullRadio = nullptr;
    wxRadioButton* noneRadio = nullptr;
    wxStaticText* explanation = nullptr;
    // Says why "&Add a virtual column" is off when the name is taken.
    wxStaticText* nameHint = nullptr;
    wxButton* addButton = nullptr;
    wxButton* cancelButton = nullptr;

private:
    std::vector<wxString> takenNames;
};
