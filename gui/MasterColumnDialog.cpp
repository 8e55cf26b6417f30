/*
 * Builds a dialog for choosing a master column for a detail table. It offers a tree copied from
 * the levels above the detail table in the input tree, a title text and a database column choice.
 * The constructor fills the copy through addLevels, which records every copied input field in
 * fieldCopies. It also collects the names of the detail table's children for isTitleTaken. While
 * the dialog is open, update-UI events enable the OK button through canCreateLink and show or
 * clear nameHint, and selection changes may refill the title. The caller then reads getMasterNode,
 * getColumnTitle and getDatabaseColumn.
 */
#include "gui/MasterColumnDialog.h"

#include "core/DatabaseSession.h"
#include "core/NodeData.h"
#include "core/TableMetadata.h"
#include "core/TreeIcons.h"
#include "gui/MappingChoices.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

namespace {

// Gives the node data of an item, or null for an invalid item, an item with no data or data of
// another type; every caller tests the result before use.
NodeData* nodeAt(const wxTreeCtrl& tree, const wxTreeItemId& item)
{
    return item.IsOk() ? dynamic_cast<NodeData*>(tree.GetItemData(item)) : nullptr;
}

} // namespace

MasterColumnDialog::MasterColumnDialog(wxWindow* parent, const wxString& title,
                                       const wxString& mappedTable, wxTreeCtrl* inputTree,
                                       const wxTreeItemId& detailTable)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxMAXIMIZE_BOX | wxRESIZE_BORDER)
{
    panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                        "panel");
    TableColumnList columns;
    getDatabaseSession().loadTableColumns(columns); // a failure has been shown
    titleLabel = new wxStaticText(panel, wxID_ANY, _("Column title in tree"), wxDefaultPosition,
                                  wxDefaultSize, 0, "staticText");
    titleText = new wxTextCtrl(panel, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, "text");
    columnLabel = new wxStaticText(panel, wxID_ANY, _("Map to database table column"),
                                   wxDefaultPosition, wxDefaultSize, 0, "staticText");
    // The first entry is the none text, which getDatabaseColumn turns into an empty name; the rest
    // are the columns of mappedTable.
    columnChoice = new wxChoice(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                withNoneFirst(columnNamesOf(columns, mappedTable)), 0,
                                wxDefaultValidator, "choice");
    // Index 0 starts the dialog with no database column mapped.
    columnChoice->SetSelection(0);
    masterLabel = new wxStaticText(panel, wxID_ANY, _("Master column"), wxDefaultPosition,
                                   wxDefaultSize, 0, "staticText");
    masterTree = new wxTreeCtrl(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxSUNKEN_BORDER,
                                wxDefaultValidator, "treeCtrl");
    masterTree->SetMinSize(wxSize(100, 250));
    masterTree->SetFont(wxFont(9, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    // Gives the copied items the icon indexes that addLevels copies from the input tree.
    assignTreeImages(masterTree);
    explanation = new wxStaticText(
        panel, wxID_ANY,
        _("In nested XML files, data from master tables is usually not repeated in the detail. "
          "However, in order to insert record in the database table, you need the value of the "
          "foreign key column that references the primary key in the master table.\n\nThis "
          "option allows you to map columns of the parent nodes in XML file to database table "
          "columns on the current level."),
        wxDefaultPosition, wxDefaultSize, 0, "staticText");
    explanation->Wrap(600);
    // Sized for its text, shown only while the name is taken.
    nameHint = new wxStaticText(panel, wxID_ANY, nameTakenHint(), wxDefaultPosition,
                                wxDefaultSize, wxST_NO_AUTORESIZE, "staticText");
    createButton = new wxButton(panel, wxID_OK, _("Cr&eate link"), wxDefaultPosition,
                                wxDefaultSize, 0, wxDefaultValidator, "button");
    cancelButton = new wxButton(panel, wxID_CANCEL, _("&Cancel"), wxDefaultPosition,
                                wxDefaultSize, 0, wxDefaultValidator, "button");

    // Without an input tree or a valid detail table the master tree stays empty, so canCreateLink
    // never holds.
    if (inputTree && detailTable.IsOk()) {
        wxTreeItemIdValue cookie;
        // Collects the names of the detail table's direct children, which isTitleTaken checks the
        // title against.
        for (wxTreeItemId c = inputTree->GetFirstChild(detailTable, cookie); c.IsOk();
             c = inputTree->GetNextChild(detailTable, cookie))
            if (const NodeData* n = nodeAt(*inputTree, c))
                detailChildNames.push_back(n->name);
        // withItem false leaves the detail table itself out of the copy; the returned item is the
        // last field of the level holding it, or invalid when that level has none.
        const wxTreeItemId lastField = addLevels(inputTree, masterTree, detailTable, false);
        masterTree->ExpandAll();
        if (lastField.IsOk()) {
            // The selection handler is bound only at the end of the constructor, so the first
            // title is set here directly; lastAutoTitle lets a later selection replace it.
            masterTree->SelectItem(lastField);
            const NodeData* copy = nodeAt(*masterTree, lastField);
            if (copy && copy->masterNode) {
                titleText->ChangeValue(copy->masterNode->name);
                lastAutoTitle = copy->masterNode->name;
            }
        }
    }

    // Label and control in two columns; column 1 grows so the text and choice take the extra
    // width.
    wxFlexGridSizer* fields = new wxFlexGridSizer(2, 2, 0, 0);
    fields->AddGrowableCol(1);
    fields->SetFlexibleDirection(wxBOTH);
    fields->Add(titleLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    fields->Add(titleText, 0, wxEXPAND | wxALL | wxALIGN_CENTER_VERTICAL, 5);
    fields->Add(columnLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    fields->Add(columnChoice, 0, wxEXPAND | wxALL | wxALIGN_CENTER_VERTICAL, 5);
    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(1);
    buttons->Add(createButton, 0, wxALL, 5);
    buttons->Add(cancelButton, 0, wxALL, 5);
    wxBoxSizer* content = new wxBoxSizer(wxVERTICAL);
    content->Add(fields, 0, wxEXPAND, 0);
    content->Add(masterLabel, 0, wxLEFT | wxRIGHT | wxTOP, 5);
    content->Add(masterTree, 1, wxEXPAND | wxALL, 5);
    content->Add(30, 15);
    content->Add(explanation, 0, wxALL, 5);
    content->Add(nameHint, 0, wxALL, 5);
    content->Add(20, 20);
    content->Add(buttons, 0, wxEXPAND, 0);
    wxBoxSizer* panelSizer = new wxBoxSizer(wxVERTICAL);
    panelSizer->Add(content, 1, wxEXPAND | wxALL, 5);
    panel->SetSizer(panelSizer);
    wxBoxSizer* dialogSizer = new wxBoxSizer(wxVERTICAL);
    dialogSizer->Add(panel, 1, wxEXPAND, 0);
    SetSizer(dialogSizer);
    panelSizer->Fit(panel);
    dialogSizer->Fit(this);
    // Cleared only after both Fit calls, so the layout keeps the space measured for the hint text.
    nameHint->SetLabel(wxString());

    // Update-UI events for the button keep its state and the hint in step with the title and the
    // selection.
    createButton->Bind(wxEVT_UPDATE_UI, &MasterColumnDialog::OnUpdateCreateLink, this);
    masterTree->Bind(wxEVT_TREE_SEL_CHANGED, &MasterColumnDialog::OnTreeSelChanged, this);
}

MasterColumnDialog::~MasterColumnDialog() = default;

wxTreeItemId MasterColumnDialog::addLevels(wxTreeCtrl* inputTree, wxTreeCtrl* dialogTree,
                                           const wxTreeItemId& item, bool withItem)
{
    const wxTreeItemId parent = inputTree->GetItemParent(item);
    if (!parent.IsOk())
        return dialogTree->AddRoot(inputTree->GetItemText(item), 0, 0);

    const wxTreeItemId parentCopy = addLevels(inputTree, dialogTree, parent, true);
    wxTreeItemId lastField;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = inputTree->GetFirstChild(parent, cookie); child.IsOk();
         child = inputTree->GetNextChild(parent, cookie)) {
        NodeData* node = nodeAt(*inputTree, child);
        // Virtual columns and links of the enclosing levels are no masters.
        if (inputTree->ItemHasChildren(child) || !node || node->type != NodeKind::InputField)
            continue;
        // The copy shows the input item's image and takes a new NodeData built from the input
        // node, through which getMasterNode reaches the input field.
        const int image = inputTree->GetItemImage(child);
        lastField = dialogTree->AppendItem(parentCopy, inputTree->GetItemText(child), image,
                                           image, new NodeData(node));
        // Only these ids count as pickable in canCreateLink; level copies and the root are never
        // recorded.
        fieldCopies.insert(lastField.GetID());
    }
    if (!withItem)
        return lastField;
    const int image = inputTree->GetItemImage(item);
    NodeData* node = nodeAt(*inputTree, item);
    // The level's own copy follows its fields and is what the next call down appends into; it
    // carries data only when the input item has NodeData.
    return dialogTree->AppendItem(parentCopy, inputTree->GetItemText(item), image, image,
                                  node ? new NodeData(node) : nullptr);
}

NodeData* MasterColumnDialog::getMasterNode() const
{
    // An invalid selection or a copy without data, such as the root, gives null.
    const NodeData* copy = nodeAt(*masterTree, masterTree->GetSelection());
    return copy ? copy->masterNode : nullptr;
}

wxString MasterColumnDialog::getColumnTitle() const
{
    return titleText->GetValue();
}

wxString MasterColumnDialog::getDatabaseColumn() const
{
    return mappingFromChoice(columnChoice->GetStringSelection());
}

bool MasterColumnDialog::isTitleTaken() const
{
    return isChildNameTaken(detailChildNames, titleText->GetValue());
}

bool MasterColumnDialog::canCreateLink() const
{
    const wxTreeItemId selected = masterTree->GetSelection();
    // The fieldCopies test keeps level copies out even though they may carry NodeData.
    return !titleText->GetValue().empty() && selected.IsOk() &&
           fieldCopies.count(selected.GetID()) > 0 && !isTitleTaken();
}

void MasterColumnDialog::OnUpdateCreateLink(wxUpdateUIEvent& event)
{
    event.Enable(canCreateLink());
    const bool taken = isTitleTaken();
    const wxString hint = taken ? nameTakenHint() : wxString();
    // Comparing first avoids setting the same label on every update pass.
    if (nameHint->GetLabel() != hint)
        nameHint->SetLabel(hint);
}

void MasterColumnDialog::OnTreeSelChanged(wxTreeEvent& event)
{
    const NodeData* copy = nodeAt(*masterTree, event.GetItem());
    // titleFollowsSelection decides, from the current text and the last title set here, whether
    // the title may be replaced. A selected item without a master node leaves the title as it is,
    // and ChangeValue sends no text event.
    if (titleFollowsSelection(titleText->GetValue(), lastAutoTitle) && copy && copy->masterNode) {
        lastAutoTitle = copy->masterNode->name;
        titleText->ChangeValue(lastAutoTitle);
    }
}
