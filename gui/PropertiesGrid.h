#pragma once
// Pieces of the main window's properties grid that other code may need.
#include <wx/grid.h>

// The choice editor of the two mapping rows; its type tells them apart so
// that their lists can be refreshed after a table or column was created.
class BetterGridCellChoiceEditor : public wxGridCellChoiceEditor
{
public:
    explicit BetterGridCellChoiceEditor(const wxArrayString& choices)
        : wxGridCellChoiceEditor(choices, false)
    {
    }
    ~BetterGridCellChoiceEditor() override;

    // Replaces the offered texts, in the open control too.
    void setChoices(const wxArrayString& choices);
};

// Sizes the row-label column to the widest label and column 0 to the rest
// of `width`; no width goes below 0.
void fitGridColumns(wxGrid* grid, int width);

// The background of the mapping rows, and the dark text that stays
// readable on it whatever the theme.
wxColour mappingRowBackground();
wxColour mappingRowForeground();
