/*
 * Turns each command identifier of the main window into the picture drawn for it, and builds the
 * window's icon from the application picture. commandPicture is the one table from identifier to
 * embedded XPM data; getCommandBitmap wraps its answer in a bitmap, and an identifier without a
 * picture gives an empty bitmap.
 */
#include "gui/MainFrameIcons.h"
#include "gui/MainFrame.h"

// Drawn by res/icons/make_icons.py.
#include "res/icons/about.xpm"
#include "res/icons/add_primary_key.xpm"
#include "res/icons/add_virtual_column.xpm"
#include "res/icons/app.xpm"
#include "res/icons/clear_all_mappings.xpm"
#include "res/icons/clear_mapping.xpm"
#include "res/icons/connection_information.xpm"
#include "res/icons/delete_from_table.xpm"
#include "res/icons/exit.xpm"
#include "res/icons/load_project.xpm"
#include "res/icons/manual.xpm"
#include "res/icons/map_all.xpm"
#include "res/icons/map_master_columns.xpm"
#include "res/icons/map_to_database.xpm"
#include "res/icons/new_project.xpm"
#include "res/icons/refresh.xpm"
#include "res/icons/remove_virtual_column.xpm"
#include "res/icons/run_import.xpm"
#include "res/icons/run_query.xpm"
#include "res/icons/save_project.xpm"
#include "res/icons/save_project_as.xpm"
#include "res/icons/show_data_sample.xpm"

namespace {
// Covers each command from idNewProject to idAbout; idInputTree and idPropertiesGrid name
// controls, not commands, and fall to the default.
const char* const* commandPicture(int commandId)
{
    switch (commandId) {
    case idNewProject: return new_project_xpm;
    case idLoadProject: return load_project_xpm;
    case idSaveProject: return save_project_xpm;
    case idSaveProjectAs: return save_project_as_xpm;
    case idRunImport: return run_import_xpm;
    case idExit: return exit_xpm;
    case idRefresh: return refresh_xpm;
    case idConnectionInformation: return connection_information_xpm;
    case idRunQuery: return run_query_xpm;
    case idDeleteFromTable: return delete_from_table_xpm;
    case idAddPrimaryKey: return add_primary_key_xpm;
    case idClearAllMappings: return clear_all_mappings_xpm;
    case idMapAll: return map_all_xpm;
    case idMapToDatabase: return map_to_database_xpm;
    case idClearMapping: return clear_mapping_xpm;
    case idAddVirtualColumn: return add_virtual_column_xpm;
    case idRemoveVirtualColumn: return remove_virtual_column_xpm;
    case idMapMasterColumns: return map_master_columns_xpm;
    case idShowDataSample: return show_data_sample_xpm;
    case idManual: return manual_xpm;
    case idAbout: return about_xpm;
    // A command added to MainFrameId needs its own case here, or it ends at this default and gets
    // no picture.
    default: return nullptr;
    }
}
}

wxBitmap getCommandBitmap(int commandId)
{
    const char* const* picture = commandPicture(commandId);
    // A null picture gives a default-constructed bitmap, which is not Ok(), so callers can test
    // the result.
    return picture ? wxBitmap(picture) : wxBitmap();
}

wxIcon getAppIcon()
{
    wxIcon icon;
    // The icon takes its pixels and mask from the bitmap decoded from the application's XPM.
    icon.CopyFromBitmap(wxBitmap(app_xpm));
    return icon;
}
