#pragma once
// One page of the comparer window: the status legend with its counts, the
// result grid of one table, the find bar and the action buttons.

#include "engine/ResultRows.h"

#include <wx/panel.h>

class DataGrid;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxDC;
class wxFlexGridSizer;
class wxBoxSizer;
class wxStaticText;
class wxTextCtrl;
class wxToggleButton;

class ComparePanel : public wxPanel
{
public:
    // rows: the page's container, owned by the comparer window's map.
    ComparePanel(wxWindow* parent, DataGridRows* rows, const wxString& tableName);

    void OnUpdateInsert(wxUpdateUIEvent& event);
    void OnUpdateUpdate(wxUpdateUIEvent& event);
    void OnUpdateDelete(wxUpdateUIEvent& event);
    void OnUpdateSearch(wxUpdateUIEvent& event);
    void OnPaintLegend(wxPaintEvent& event);

    // Draws text at (x, 0) and moves x past it; gives the text's extent.
    void drawLegendText(wxDC& dc, const wxString& text, int& x, int* width, int* height = nullptr,
                        int* descent = nullptr, int* externalLeading = nullptr);
    // Draws a 13 x 13 box at (x, y) and moves x past it.
    void drawLegendBox(wxDC& dc, int& x, int y, const wxColour& colour);

    DataGridRows* rows;
    wxString tableName;
    wxBoxSizer* mainSizer;
    wxStaticText* findLabel = nullptr;
    wxChoice* columnChoice = nullptr;
    wxChoice* operatorChoice = nullptr;
    wxTextCtrl* findText = nullptr;
    wxCheckBox* caseSensitiveCheck = nullptr;
    wxButton* nextButton = nullptr;
    wxButton* previousButton = nullptr;
    wxFlexGridSizer* findBar = nullptr;
    wxPanel* legendPanel;
    DataGrid* grid;
    wxToggleButton* searchButton;
    wxButton* insertButton;
    wxButton* updateButton;
    wxButton* deleteButton;
};

// Whether the rows Insert and Delete act on hold a row of that status.
bool selectionHasRowStatus(const DataGrid* grid, RowStatus status);
// Whether Update has a cell to write: a differing cell of a pair's input
// row among the selected cells, or the cursor cell without a selection.
bool selectionHasDifferingInputCell(const DataGrid* grid);
