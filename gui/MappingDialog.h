#pragma once
// Maps one input table node and its fields in one step: the database table
// for the node and, per field, the column and the key flag. It only returns
// what the user chose; the main window applies it.
#include "core/TableMetadata.h"

#include <wx/dialog.h>

#include <vector>

class wxButton;
class wxChoice;
class wxGrid;
class wxGridEditorCreatedEvent;
class wxPanel;
class wxStaticText;

class MappingDialog : public wxDialog
{
public:
    MappingDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    ~MappingDialog() override;

    // Called in this order: setTableNode, addRow per field, finishSetup.
    void setTableNode(const wxString& mappedTable, const wxString& nodeName);
    void addRow(const wxString& fieldName, const wxString& columnName, bool primaryKey);
    void finishSetup();

    // Empty for "[none]".
    wxString getTableName() const;
    wxString getColumnName(int row) const;
    bool isPrimaryKey(int row) const;

    // Empties every row's column and key cells; a real table makes the
    // column cells a choice of its columns, preselected by field name.
    void selectTable(const wxString& tableName);
    void doLayout();

    void OnTableChoice(wxCommandEvent& event);
    void OnPickTable(wxCommandEvent& event);
    void OnCreateTable(wxCommandEvent& event);
    void OnGridEditorCreated(wxGridEditorCreatedEvent& event);
    void OnGridComboSelected(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);

    TableColumnList columns;
    wxPanel* panel = nullptr;
    wxStaticText* tableLabel = nullptr;
    wxChoice* tableChoice = nullptr;
    wxButton* pickButton = nullptr;
    wxButton* createButton = nullptr;
    wxGrid* grid = nullptr;
    wxButton* okButton = nullptr;
    wxButton* cancelButton = nullptr;

    // Column 1's background once a table is chosen; its text stays dark
    // whatever the theme.
    static wxColour choiceBackground();
    static wxColour choiceForeground();

private:
    // The fields' names as the rows were added; the grid shows them marked.
    std::vector<wxString> fieldNames;

    void createGrid();
    void loadColumns();
    // A cell edit still open is written into its cell.
    void commitPendingEdit();
};
