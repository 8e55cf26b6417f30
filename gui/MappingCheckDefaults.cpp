// Until the mapping commands and the properties grid are linked in, the
// refresh finds no mappings to drop and no grid to rebuild. Their own
// definitions replace these.
#include "gui/MainFrame.h"

__attribute__((weak)) wxString MainFrame::dropMissingMappings(const wxTreeItemId&,
                                                              const wxTreeItemId&)
{
    return wxString();
}

__attribute__((weak)) void MainFrame::fillPropertiesGrid() {}
