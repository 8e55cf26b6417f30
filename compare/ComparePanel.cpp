/*
 * Builds one comparer page and keeps its buttons and legend current. The legend, the grid, a
 * hidden find bar and the buttons are stacked vertically. Update-UI handlers re-evaluate the
 * buttons from the grid's selection through the free functions below, which apply the rules the
 * actions themselves use. The legend is painted fresh from the container's counts each time, so a
 * refresh after an action shows new numbers.
 */
#include "compare/ComparePanel.h"

#include "compare/CompareLegend.h"
#include "compare/DataGrid.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

ComparePanel::ComparePanel(wxWindow* parent, DataGridRows* rows, const wxString& tableName)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "panel"),
      rows(rows), tableName(tableName)
{
    wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
    mainSizer = new wxBoxSizer(wxVERTICAL);

    legendPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    wxFont font = legendPanel->GetFont();
    font.SetWeight(wxFONTWEIGHT_NORMAL);
    legendPanel->SetFont(font);
    {
        int w = 0, h = 0, descent = 0, leading = 0;
        // The legend's minimum height is the full line height of "Mq", including descent and
        // leading, so its text is never clipped.
        legendPanel->GetTextExtent(_("Mq"), &w, &h, &descent, &leading, &font);
        legendPanel->SetMinSize(wxSize(50, h + descent + leading));
    }
    mainSizer->Add(legendPanel, 0, wxEXPAND, 5);

    grid = new DataGrid(this, wxID_ANY);
    // The grid takes ownership of the table and selects single cells, not whole rows.
    grid->SetTable(new DataGridTable(rows), true, wxGrid::wxGridSelectCells);
    grid->sizeColumnsFromFirstRows(100);
    // The toolkit would put the cursor on the first cell only while first
    // drawing the grid, after its cells, and tell no one: the buttons would
    // then act on a row that was not drawn as their target.
    if (grid->GetNumberRows() > 0 && grid->GetNumberCols() > 0)
        grid->SetGridCursor(0, 0);
    mainSizer->Add(grid, 1, wxEXPAND | wxTOP | wxBOTTOM, 5);

    createFindBar();
    mainSizer->Add(findBar, 0, wxEXPAND, 5);
    // The find bar sits in the sizer but stays hidden until the Search toggle shows it.
    mainSizer->Show(findBar, false);

    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    searchButton = new wxToggleButton(this, wxID_ANY, _("&Search"), wxDefaultPosition,
                                      wxDefaultSize, 0, wxDefaultValidator, "check");
    insertButton = new wxButton(this, wxID_ANY, _("I&nsert"), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "button");
    updateButton = new wxButton(this, wxID_ANY, _("&Update"), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "button");
    deleteButton = new wxButton(this, wxID_ANY, _("&Delete"), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "button");
    buttons->Add(searchButton, 0, wxTOP | wxRIGHT, 5);
    // The stretching spacer keeps Search on the left and pushes the three action buttons to the
    // right.
    buttons->Add(0, 0, 1, wxEXPAND, 5);
    buttons->Add(insertButton, 0, wxLEFT | wxRIGHT | wxTOP, 5);
    buttons->Add(updateButton, 0, wxLEFT | wxRIGHT | wxTOP, 5);
    buttons->Add(deleteButton, 0, wxLEFT | wxTOP, 5);
    mainSizer->Add(buttons, 0, wxEXPAND, 5);

    outer->Add(mainSizer, 1, wxEXPAND | wxALL, 10);
    SetSizer(outer);
    Layout();
    outer->Fit(this);

    // The Update-UI bindings make idle time re-enable each button whenever the selection changes.
    searchButton->Bind(wxEVT_TOGGLEBUTTON, &ComparePanel::OnSearch, this);
    insertButton->Bind(wxEVT_BUTTON, &ComparePanel::OnInsert, this);
    insertButton->Bind(wxEVT_UPDATE_UI, &ComparePanel::OnUpdateInsert, this);
    updateButton->Bind(wxEVT_BUTTON, &ComparePanel::OnUpdate, this);
    updateButton->Bind(wxEVT_UPDATE_UI, &ComparePanel::OnUpdateUpdate, this);
    deleteButton->Bind(wxEVT_BUTTON, &ComparePanel::OnDelete, this);
    deleteButton->Bind(wxEVT_UPDATE_UI, &ComparePanel::OnUpdateDelete, this);
    legendPanel->Bind(wxEVT_PAINT, &ComparePanel::OnPaintLegend, this);
}

void ComparePanel::OnUpdateInsert(wxUpdateUIEvent& event)
{
    event.Enable(selectionHasRowStatus(grid, RowStatus::New));
}

void ComparePanel::OnUpdateUpdate(wxUpdateUIEvent& event)
{
    event.Enable(selectionHasDifferingInputCell(grid));
}

void ComparePanel::OnUpdateDelete(wxUpdateUIEvent& event)
{
    event.Enable(selectionHasRowStatus(grid, RowStatus::NotInInput));
}

void ComparePanel::OnPaintLegend(wxPaintEvent& event)
{
    // The handler is bound on legendPanel, so the event object is that panel.
    auto* panel = dynamic_cast<wxPanel*>(event.GetEventObject());
    if (!panel)
        return;
    wxPaintDC dc(panel);
    dc.SetFont(panel->GetFont());
    int x = 0, width = 0, height = 0;
    drawLegendText(dc, _("Showing records that are:"), x, &width, &height);
    // The 13-pixel boxes are centred on the text height; a height of 17 gives a top of 2.
    const int boxTop = (height - 13) / 2;
    for (const LegendEntry& entry : legendEntries(*rows)) {
        drawLegendBox(dc, x, boxTop, wxColour(entry.colour.r, entry.colour.g, entry.colour.b));
        // x moves 18 past each box and then the text width plus 15, so entries never overlap.
        drawLegendText(dc, entry.text, x, &width);
    }
}

void ComparePanel::drawLegendText(wxDC& dc, const wxString& text, int& x, int* width, int* height,
                                  int* descent, int* externalLeading)
{
    wxFont font = dc.GetFont();
    // The weight is forced to normal on every call, so any font set on the DC draws the same.
    font.SetWeight(wxFONTWEIGHT_NORMAL);
    dc.SetFont(font);
    dc.DrawText(text, x, 0);
    wxCoord w = 0, h = 0, d = 0, l = 0;
    dc.GetTextExtent(text, &w, &h, &d, &l);
    if (width)
        *width = w;
    if (height)
        *height = h;
    if (descent)
        *descent = d;
    if (externalLeading)
        *externalLeading = l;
    x += w + 15;
}

void ComparePanel::drawLegendBox(wxDC& dc, int& x, int y, const wxColour& colour)
{
    dc.SetPen(wxPen(wxColour(117, 117, 117), 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(x, y, 13, 13);
    x += 18;
}

bool selectionHasRowStatus(const DataGrid* grid, RowStatus status)
{
    const DataGridTable* table = grid ? grid->getDataGridTable() : nullptr;
    if (!table)
        return false;
    // These are the selected rows, or the cursor's row when nothing is selected, so Insert and
    // Delete are enabled by the same rows they act on.
    for (int row : grid->getSelectedRowsOrCurrent())
        if (table->getRowStatus(row) == status)
            return true;
    return false;
}

UpdateCells updateCellsOf(const DataGrid* grid, bool firstOnly)
{
    const DataGridTable* table = grid ? grid->getDataGridTable() : nullptr;
    if (!table)
        return {};
    std::vector<SelectedBlock> blocks;
    // The toolkit's blocks become plain coordinates, so cellsUpdateTakes does not depend on the
    // toolkit.
    for (const wxGridBlockCoords& b : grid->GetSelectedBlocks())
        blocks.push_back({b.GetTopRow(), b.GetLeftCol(), b.GetBottomRow(), b.GetRightCol()});
    // The lambdas capture table by reference and are used only during this call.
    return cellsUpdateTakes(
        blocks, grid->GetNumberCols(), grid->GetGridCursorRow(), grid->GetGridCursorCol(),
        grid->getMarkedRow(), [&](int r, int c) { return table->isDifferingInputCell(r, c); },
        [&](int r, int c) { return table->makesPairDifferent(r, c); },
        [&](int r) { return table->pairInputRow(r); }, firstOnly);
}

bool selectionHasDifferingInputCell(const DataGrid* grid)
{
    // Passing firstOnly as true makes enablement follow the same rule Update uses, without needing
    // the whole list of cells.
    return !updateCellsOf(grid, true).empty();
}
