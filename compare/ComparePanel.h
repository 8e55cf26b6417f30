#pragma once
// One page of the comparer window: the status legend with its counts, the
// result grid of one table, the find bar and the action buttons.

#include "compare/GridSelection.h"
#include "engine/ResultRows.h"

#include <wx/panel.h>

#include <functional>
#include <vector>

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

    // Find bar: "&Next" and "&Previous", enabled with a search text, and
    // "&Search", which shows or hides the bar.
    void OnNextPrevious(wxCommandEvent& event);
    void OnUpdateNextPrevious(wxUpdateUIEvent& event);
    void OnSearch(wxCommandEvent& event);
    // The actions: each runs in a transaction of its own; the grid and the
    // legend change only after the commit succeeded.
    void OnInsert(wxCommandEvent& event);
    void OnUpdateInsert(wxUpdateUIEvent& event);
    void OnUpdate(wxCommandEvent& event);
    void OnUpdateUpdate(wxUpdateUIEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnUpdateDelete(wxUpdateUIEvent& event);
    void OnPaintLegend(wxPaintEvent& event);

    // Writes the chosen columns of the input row of a pair over the table
    // row with its key, in the session transaction. Throws on failure,
    // also when the key does not find exactly one row (then undone).
    void updateRow(int row, const std::vector<int>& chosen);
    // Builds the find bar's controls into findBar.
    void createFindBar();
    // The next match from the grid cursor in direction +1 or -1.
    bool findMatchingCell(int& row, int& col, int direction);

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

private:
    enum class RowAnswer { Skip, Commit, Rollback };
    // The failure prompt for a row; autoSkip answers it without asking
    // and takes the state of its check box.
    RowAnswer askAboutFailedRow(const wxString& headingFormat, int row, const wxString& text,
                                bool& autoSkip);
    // Runs body in a new session transaction under the busy cursor and
    // commits unless body answers false (then rolls back). Every failure
    // is rolled back and shown. True when committed.
    bool runAction(const std::function<bool()>& body);
    // Removes handled rows (any order) from the grid and the container.
    void removeRows(std::vector<int> handled);
    // After every action: no highlight, fresh counts.
    void endAction(bool repaintGrid);
};

// Whether the rows Insert and Delete act on hold a row of that status.
bool selectionHasRowStatus(const DataGrid* grid, RowStatus status);
// The cells Update writes on this grid (cellsUpdateTakes): the selected
// differing input cells, else the cursor cell, else the marked pair's
// differences in compared columns.
UpdateCells updateCellsOf(const DataGrid* grid, bool firstOnly = false);
// Whether Update has a cell to write, by the same rule.
bool selectionHasDifferingInputCell(const DataGrid* grid);
