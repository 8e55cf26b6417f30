// "&Show data sample": the values the analysis kept for the columns of one
// input table, in a window of their own that stays until closed.
#include "core/NodeData.h"
#include "core/ShownText.h"
#include "gui/DataSample.h"
#include "gui/MainFrame.h"

#include <wx/dialog.h>
#include <wx/grid.h>
#include <wx/sizer.h>

#include <algorithm>

void MainFrame::OnShowDataSample(wxCommandEvent&)
{
    // A selected field (an item without children) stands for its parent table. The check after it
    // catches a childless root, whose parent is not valid.
    wxTreeItemId table = inputTree->GetSelection();
    if (!table.IsOk())
        return;
    if (inputTree->GetChildrenCount(table, false) == 0)
        table = inputTree->GetItemParent(table);
    if (!table.IsOk())
        return;
    const auto* tableNode = dynamic_cast<const NodeData*>(inputTree->GetItemData(table));
    // Without a node of its own the window still opens, with a title that is only the prefix.
    const wxString title = _("Data sample from: ") + (tableNode ? shownText(tableNode->name) : wxString());

    // Input fields and links (their element's texts); virtual columns and
    // nested tables have no samples of their own.
    std::vector<wxString> labels;
    std::vector<wxArrayString> samples;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = inputTree->GetFirstChild(table, cookie); child.IsOk();
         child = inputTree->GetNextChild(table, cookie)) {
        if (inputTree->GetChildrenCount(child, false) > 0)
            continue;
        const auto* node = dynamic_cast<const NodeData*>(inputTree->GetItemData(child));
        if (!node || (node->type != NodeKind::InputField && node->type != NodeKind::Link))
            continue;
        labels.push_back(shownText(node->name));
        // labels and samples stay index-aligned: grid column j shows samples[j] under labels[j].
        samples.push_back(node->getSamples());
    }

    wxDialog* window = new wxDialog(this, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                                    wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX,
                                    "dialog");
    // A modeless dialog only hides when closed; this one goes.
    window->Bind(wxEVT_CLOSE_WINDOW, [window](wxCloseEvent&) { window->Destroy(); });
    // References to windows already destroyed have gone null and are dropped first, so the list
    // does not grow with every window ever opened.
    dataSampleWindows.erase(std::remove_if(dataSampleWindows.begin(), dataSampleWindows.end(),
                                           [](const wxWindowRef& w) { return !w; }),
                            dataSampleWindows.end());
    dataSampleWindows.push_back(window);
    wxGrid* grid = new wxGrid(window, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSUNKEN_BORDER,
                              "grid");
    // This 20 by 9 shape only gives the sizer a starting size when fitting the window. The rows
    // and columns are replaced below, after Fit has sized the window.
    grid->CreateGrid(20, 9);
    grid->EnableEditing(false);
    grid->EnableGridLines(true);
    grid->SetMargins(0, 0);
    grid->SetColLabelAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    grid->SetColLabelSize(40);
    grid->SetRowLabelAlignment(wxALIGN_RIGHT, wxALIGN_CENTRE);
    wxFont labelFont = grid->GetLabelFont();
    labelFont.SetWeight(wxFONTWEIGHT_NORMAL);
    grid->SetLabelFont(labelFont);
    grid->SetDefaultCellAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
    grid->SetDefaultCellBackgroundColour(wxColour(242, 242, 242));

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 1, wxEXPAND | wxALL, 5);
    window->SetSizer(sizer);
    window->Layout();
    sizer->Fit(window);

    // Batching holds back repaints while the placeholder shape is swapped for one column per label
    // and one row per sample index.
    grid->BeginBatch();
    grid->DeleteRows(0, grid->GetNumberRows());
    grid->DeleteCols(0, grid->GetNumberCols());
    grid->AppendCols(static_cast<int>(labels.size()));
    for (size_t j = 0; j < labels.size(); ++j)
        grid->SetColLabelValue(static_cast<int>(j), labels[j]);
    const auto rows = dataSampleRows(samples);
    grid->AppendRows(static_cast<int>(rows.size()));
    // Each rows[i] has one entry per label, so every j is a column just appended.
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j)
            grid->SetCellValue(static_cast<int>(i), static_cast<int>(j), rows[i][j]);
    grid->AutoSize();
    grid->EndBatch();

    grid->SetFocus();
    // The window is modeless: Show returns at once, and the window stays until its close handler
    // destroys it.
    window->Show();
    window->CentreOnScreen(wxBOTH);
}

void MainFrame::closeDataSampleWindows()
{
    // A window that is already being deleted is skipped, so Destroy is not requested for it twice.
    // The list is emptied either way.
    for (wxWindowRef& window : dataSampleWindows)
        if (window && !window->IsBeingDeleted())
            window->Destroy();
    dataSampleWindows.clear();
}
