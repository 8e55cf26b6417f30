/*
 * Collects the settings of a new virtual column: a name, an optional column of mappedTable to map
 * it to, and whether it supplies a typed value, NULL or nothing. The constructor builds the
 * controls from the session's column metadata and lays them out, and the caller reads the getters
 * once the dialog returns. Enabling is driven by update-UI events. The value field follows the
 * value radio button. The Add button and the hint line follow the name field, checked against
 * takenNames, a copy of the names passed in.
 */
#include "gui/VirtualColumnDialog.h"

#include "core/DatabaseSession.h"
#include "core/TableMetadata.h"
#include "gui/MappingChoices.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

VirtualColumnDialog::VirtualColumnDialog(wxWindow* parent, const wxString& title,
                                         const wxString& proposedName,
                                         const wxString& mappedTable,
                                         const std::vector<wxString>& takenNames)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      takenNames(takenNames)
{
    // Default hints set no minimum or maximum size; the final size comes from Fit below.
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                        "panel");
    TableColumnList columns;
    getDatabaseSession().loadTableColumns(columns); // a failure has been shown

    nameLabel = new wxStaticText(panel, wxID_ANY, _("Virtual column name"), wxDefaultPosition,
                                 wxDefaultSize, 0, "staticText");
    nameText = new wxTextCtrl(panel, wxID_ANY, proposedName, wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "text");
    columnLabel = new wxStaticText(panel, wxID_ANY, _("Map to database table column"),
                                   wxDefaultPosition, wxDefaultSize, 0, "staticText");
    // The entries are the columns of mappedTable preceded by a none entry, so selecting index 0
    // next means no mapping until the user chooses one.
    columnChoice = new wxChoice(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                withNoneFirst(columnNamesOf(columns, mappedTable)), 0,
                                wxDefaultValidator, "choice");
    columnChoice->SetSelection(0);
    dataLabel = new wxStaticText(panel, wxID_ANY, _("Virtual data"), wxDefaultPosition,
                                 wxDefaultSize, 0, "staticText");
    // One group: the first starts it, the others join it.
    valueRadio = new wxRadioButton(panel, wxID_ANY, _("&Specific value:"), wxDefaultPosition,
                                   wxDefaultSize, wxRB_GROUP, wxDefaultValidator, "radioButton");
    valueText = new wxTextCtrl(panel, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, "text");
    nullRadio = new wxRadioButton(panel, wxID_ANY, _("&NULL"), wxDefaultPosition, wxDefaultSize,
                                  0, wxDefaultValidator, "radioButton");
    noneRadio = new wxRadioButton(panel, wxID_ANY, _("N&one (exclude from INSERT and UPDATE)"),
                                  wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                  "radioButton");
    explanation = new wxStaticText(
        panel, wxID_ANY,
        _("Virtual columns are useful when you compare data with a database table and want to "
          "see values of some table columns that are not mapped to the input. Add a virtual "
          "column and map it to database table column to show the data while comparing.\n\n"
          "Virtual columns can also be used to supply default values to some database table "
          "columns when importing data and you cannot or do not want to change the triggers on "
          "database table."),
        wxDefaultPosition, wxDefaultSize, 0, "staticText");
    // Wrapping at 500 pixels keeps the long text from widening the dialog to a single line.
    explanation->Wrap(500);
    // Sized for its text, shown only while the name is taken.
    nameHint = new wxStaticText(panel, wxID_ANY, nameTakenHint(), wxDefaultPosition,
                                wxDefaultSize, wxST_NO_AUTORESIZE, "staticText");
    addButton = new wxButton(panel, wxID_OK, _("&Add a virtual column"), wxDefaultPosition,
                             wxDefaultSize, 0, wxDefaultValidator, "button");
    cancelButton = new wxButton(panel, wxID_CANCEL, _("&Cancel"), wxDefaultPosition,
                                wxDefaultSize, 0, wxDefaultValidator, "button");

    // Holds two label/control rows. Only column 1 grows, so the name field and the choice stretch
    // with the dialog while the labels keep their width.
    wxFlexGridSizer* fields = new wxFlexGridSizer(2, 2, 0, 0);
    fields->AddGrowableCol(1);
    fields->SetFlexibleDirection(wxBOTH);
    fields->Add(nameLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    fields->Add(nameText, 0, wxEXPAND | wxALL | wxALIGN_CENTER_VERTICAL, 5);
    fields->Add(columnLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    fields->Add(columnChoice, 0, wxEXPAND | wxALL | wxALIGN_CENTER_VERTICAL, 5);
    wxBoxSizer* valueLine = new wxBoxSizer(wxHORIZONTAL);
    valueLine->Add(valueRadio, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 5);
    valueLine->Add(valueText, 1, wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL, 5);
    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(1);
    buttons->Add(addButton, 0, wxALL, 5);
    buttons->Add(cancelButton, 0, wxALL, 5);
    wxBoxSizer* content = new wxBoxSizer(wxVERTICAL);
    content->Add(fields, 1, wxEXPAND, 0);
    content->Add(dataLabel, 0, wxLEFT | wxRIGHT | wxTOP, 5);
    content->Add(valueLine, 0, wxEXPAND | wxALL, 5);
    content->Add(nullRadio, 0, wxALL, 5);
    content->Add(noneRadio, 0, wxALL, 5);
    // Fixed spacers (30x20 here, 20x20 before the buttons) separate the radio group, the
    // explanation and the buttons.
    content->Add(30, 20);
    content->Add(explanation, 0, wxALL, 5);
    content->Add(nameHint, 0, wxALL, 5);
    content->Add(20, 20);
    content->Add(buttons, 0, wxEXPAND, 0);
    wxBoxSizer* panelSizer = new wxBoxSizer(wxVERTICAL);
    panelSizer->Add(content, 1, wxEXPAND | wxALL, 10);
    panel->SetSizer(panelSizer);
    wxBoxSizer* dialogSizer = new wxBoxSizer(wxVERTICAL);
    dialogSizer->Add(panel, 1, wxEXPAND, 0);
    SetSizer(dialogSizer);
    // Fitting happens while nameHint still shows the full hint, so its width and height are
    // reserved. Clearing the label afterwards leaves the layout unchanged, because
    // wxST_NO_AUTORESIZE keeps the control's size.
    panelSizer->Fit(panel);
    dialogSizer->Fit(this);
    nameHint->SetLabel(wxString());

    valueText->Bind(wxEVT_UPDATE_UI, &VirtualColumnDialog::OnUpdateValue, this);
    addButton->Bind(wxEVT_UPDATE_UI, &VirtualColumnDialog::OnUpdateAdd, this);
    // None is preselected, so OnUpdateValue keeps the value field disabled until Specific value is
    // chosen.
    noneRadio->SetValue(true);
    nameText->SetFocus();
}

VirtualColumnDialog::~VirtualColumnDialog() = default;

wxString VirtualColumnDialog::getColumnName() const
{
    return nameText->GetValue();
}

NodeKind VirtualColumnDialog::getNodeKind() const
{
    // When neither none nor NULL is set, the value button is the chosen one, so VirtualValue is
    // the fallback.
    if (noneRadio->GetValue())
        return NodeKind::VirtualNone;
    if (nullRadio->GetValue())
        return NodeKind::VirtualNull;
    return NodeKind::VirtualValue;
}

wxString VirtualColumnDialog::getValue() const
{
    // This is returned whatever kind is chosen; it only matters for VirtualValue.
    return valueText->GetValue();
}

wxString VirtualColumnDialog::getDatabaseColumn() const
{
    // mappingFromChoice turns the chosen label back into a column name.
    return mappingFromChoice(columnChoice->GetStringSelection());
}

bool VirtualColumnDialog::isNameTaken() const
{
    return isChildNameTaken(takenNames, nameText->GetValue());
}

void VirtualColumnDialog::OnUpdateValue(wxUpdateUIEvent& event)
{
    event.Enable(valueRadio->GetValue());
}

void VirtualColumnDialog::OnUpdateAdd(wxUpdateUIEvent& event)
{
    const bool taken = isNameTaken();
    // Add needs a non-empty name that no entry of takenNames already uses. For example, typing the
    // name of an existing child disables Add and shows the hint.
    event.Enable(!nameText->GetValue().empty() && !taken);
    const wxString hint = taken ? nameTakenHint() : wxString();
    // Update-UI events arrive repeatedly while the program is idle, so the label is set only when
    // it changes, which avoids needless redraws.
    if (nameHint->GetLabel() != hint)
        nameHint->SetLabel(hint);
}
