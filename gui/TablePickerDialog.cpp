/*
 * Shows the tables of the current database session in a single-selection list and lets the user
 * pick one. The constructor loads the session's table columns, reduces them to table names and
 * fills the list, giving each row the table icon. The caller runs the dialog modally and then
 * reads getSelectedTable(). Activating a row ends the dialog with wxID_OK. The Select button is
 * enabled through update-UI events only while a row is selected.
 */
#include "gui/TablePickerDialog.h"

#include "core/DatabaseSession.h"
#include "core/TableMetadata.h"
#include "core/TreeIcons.h"
#include "gui/MappingChoices.h"

#include <wx/button.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>

TablePickerDialog::TablePickerDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                     const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog")
{
    // Holds one 16x16 masked image. AssignImageList below hands its ownership to the list control,
    // so it is not deleted here.
    wxImageList* images = new wxImageList(16, 16, true, 1);
    images->Add(getTreeIconBitmap(treeIconTable));
    SetMinSize(wxSize(500, 350));

    panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                        "panel");
    tableList = new wxListCtrl(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxLC_LIST | wxLC_SINGLE_SEL | wxSUNKEN_BORDER, wxDefaultValidator,
                               "listCtrl");
    tableList->AssignImageList(images, wxIMAGE_LIST_SMALL);

    TableColumnList columns;
    getDatabaseSession().loadTableColumns(columns); // a failure has been shown
    const wxArrayString tables = tableNamesOf(columns);
    // Item i gets image index 0, the table icon added above, and the items keep the order
    // tableNamesOf returns.
    for (size_t i = 0; i < tables.size(); ++i)
        tableList->InsertItem(static_cast<long>(i), tables[i], 0);

    selectButton = new wxButton(panel, wxID_OK, _("&Select"), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "button");
    cancelButton = new wxButton(panel, wxID_CANCEL, _("&Cancel"), wxDefaultPosition,
                                wxDefaultSize, 0, wxDefaultValidator, "button");

    wxBoxSizer* content = new wxBoxSizer(wxVERTICAL);
    content->Add(tableList, 1, wxEXPAND | wxALL, 5);
    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(1);
    buttons->Add(selectButton, 0, wxALL, 5);
    buttons->Add(cancelButton, 0, wxALL, 5);
    content->Add(buttons, 0, wxEXPAND, 0);
    wxBoxSizer* panelSizer = new wxBoxSizer(wxVERTICAL);
    panelSizer->Add(content, 1, wxEXPAND | wxALL, 5);
    panel->SetSizer(panelSizer);
    wxBoxSizer* dialogSizer = new wxBoxSizer(wxVERTICAL);
    dialogSizer->Add(panel, 1, wxEXPAND, 0);
    SetSizer(dialogSizer);
    panelSizer->Fit(panel);
    dialogSizer->Fit(this);
    Layout();

    // The number of tables decides whether the dialog opens maximized.
    if (tablePickerOpensMaximized(tables.size()))
        Maximize();

    tableList->Bind(wxEVT_LIST_ITEM_ACTIVATED, &TablePickerDialog::OnItemActivated, this);
    selectButton->Bind(wxEVT_UPDATE_UI, &TablePickerDialog::OnUpdateSelect, this);
    tableList->SetFocus();
}

TablePickerDialog::~TablePickerDialog() = default;

wxString TablePickerDialog::getSelectedTable() const
{
    // Searching from -1 returns the first selected item; with wxLC_SINGLE_SEL that is the only
    // one, and -1 means nothing is selected.
    const long item = tableList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    return item < 0 ? wxString() : tableList->GetItemText(item);
}

void TablePickerDialog::OnItemActivated(wxListEvent&)
{
    // Only a modal run can be ended this way; when the dialog is shown modelessly, activation does
    // nothing.
    if (IsModal())
        EndModal(wxID_OK);
}

void TablePickerDialog::OnUpdateSelect(wxUpdateUIEvent& event)
{
    event.Enable(tableList->GetSelectedItemCount() > 0);
}
