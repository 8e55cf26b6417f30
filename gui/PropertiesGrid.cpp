// The properties grid of the selected input node.
#include "gui/MainFrame.h"

#include <wx/grid.h>

void MainFrame::fillPropertiesGrid()
{
    // For now the grid only forgets the previous selection's rows.
    if (propertiesGrid->GetNumberRows() > 0)
        propertiesGrid->DeleteRows(0, propertiesGrid->GetNumberRows());
}

void MainFrame::OnInputTreeSelChanged(wxTreeEvent&)
{
    if (IsBeingDeleted())
        return;
    fillPropertiesGrid();
}
