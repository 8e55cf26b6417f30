#pragma once
// Chooses a field of an enclosing level for a new master column of a detail
// table: the levels above the table shown as a tree, a title for the new
// column and the database column it maps to.
#include <wx/dialog.h>
#include <wx/treebase.h>

#include <set>
#include <vector>

class NodeData;
class wxButton;
class wxChoice;
class wxPanel;
class wxStaticText;
class wxTextCtrl;
class wxTreeCtrl;
class wxTreeEvent;
class wxUpdateUIEvent;

class MasterColumnDialog : public wxDialog
{
public:
    MasterColumnDialog(wxWindow* parent, const wxString& title, const wxString& mappedTable,
                       wxTreeCtrl* inputTree, const wxTreeItemId& detailTable);
    ~MasterColumnDialog() override;

    // The input field the selected copy stands for; null without one.
    NodeData* getMasterNode() const;
    wxString getColumnTitle() const;
    // Empty for "[none]".
    wxString getDatabaseColumn() const;

    // Copies the levels above `item` into the dialog's tree and answers the
    // copy of `item` (withItem) or the last field copy of its parent level.
    wxTreeItemId addLevels(wxTreeCtrl* inputTree, wxTreeCtrl* dialogTree,
                           const wxTreeItemId& item, bool withItem);

    // The selection stands for an input field (never a table) and the title
    // is a new, non-empty name in the detail table.
    bool canCreateLink() const;
    // The title is the name of another child of the detail table.
    bool isTitleTaken() const;

    void OnUpdateCreateLink(wxUpdateUIEvent& event);
    void OnTreeSelChanged(wxTreeEvent& event);

    wxString lastAutoTitle;
    wxPanel* panel = nullptr;
    wxStaticText* titleLabel = nullptr;
    wxTextCtrl* titleText = nullptr;
    wxStaticText* columnLabel = nullptr;
    wxChoice* columnChoice = nullptr;
    wxStaticText* masterLabel = nullptr;
    wxTreeCtrl* masterTree = nullptr;
    wxStaticText* explanation = nullptr;
    // Says why "Cr&eate link" is off when the title is taken.
    wxStaticText* nameHint = nullptr;
    wxButton* createButton = nullptr;
    wxButton* cancelButton = nullptr;

private:
    std::set<void*> fieldCopies;
    std::vector<wxString> detailChildNames;
};
