/*
 * Builds the main window and decides which commands are enabled. The constructor creates the
 * menus, the tool bar, a one-field status line and three panes under the AUI manager: the input
 * tree, the database tree and the properties grid. The event table sends each command id to its
 * handler, and each update-UI event to a handler that asks isCommandEnabled. That function
 * requires both isCommandAvailable and commandRuleHolds. The free selection tests read only the
 * trees' selection and shape. Whether anything is mapped is cached until anyMappingCacheValid is
 * cleared.
 */
#include "gui/MainFrame.h"

#include "core/NodeData.h"
#include "core/TreeIcons.h"
#include "gui/MainFrameIcons.h"
#include "gui/ProjectLifecycle.h"
#include "wizard/MainWizard.h"

#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <vector>

// Each update handler passes its event's own id to isCommandEnabled, so sharing a handler between
// commands only saves code. A command without an EVT_UPDATE_UI entry is never disabled, in the
// menu, the popup or the tool bar.
wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
    EVT_MENU(idNewProject, MainFrame::OnNewProject)
    EVT_MENU(idLoadProject, MainFrame::OnLoadProject)
    EVT_MENU(idSaveProject, MainFrame::OnSaveProject)
    EVT_MENU(idSaveProjectAs, MainFrame::OnSaveProjectAs)
    EVT_MENU(idExit, MainFrame::OnExit)
    EVT_MENU(idRunImport, MainFrame::OnRunImport)
    EVT_MENU(idRefresh, MainFrame::OnRefresh)
    EVT_MENU(idRunQuery, MainFrame::OnRunQuery)
    EVT_MENU(idDeleteFromTable, MainFrame::OnDeleteFromTable)
    EVT_MENU(idAddPrimaryKey, MainFrame::OnAddPrimaryKey)
    EVT_MENU(idConnectionInformation, MainFrame::OnConnectionInformation)
    EVT_MENU(idClearAllMappings, MainFrame::OnClearAllMappings)
    EVT_MENU(idMapAll, MainFrame::OnMapAll)
    EVT_MENU(idClearMapping, MainFrame::OnClearMapping)
    EVT_MENU(idRemoveVirtualColumn, MainFrame::OnRemoveVirtualColumn)
    EVT_MENU(idMapToDatabase, MainFrame::OnMapToDatabase)
    EVT_MENU(idAddVirtualColumn, MainFrame::OnAddVirtualColumn)
    EVT_MENU(idMapMasterColumns, MainFrame::OnMapMasterColumns)
    EVT_MENU(idShowDataSample, MainFrame::OnShowDataSample)
    EVT_MENU(idManual, MainFrame::OnManual)
    EVT_MENU(idAbout, MainFrame::OnAbout)
    EVT_TREE_SEL_CHANGED(idInputTree, MainFrame::OnInputTreeSelChanged)
    EVT_UPDATE_UI(idNewProject, MainFrame::OnUpdateAlwaysEnabled)
    EVT_UPDATE_UI(idLoadProject, MainFrame::OnUpdateAlwaysEnabled)
    EVT_UPDATE_UI(idExit, MainFrame::OnUpdateAlwaysEnabled)
    EVT_UPDATE_UI(idManual, MainFrame::OnUpdateAlwaysEnabled)
    EVT_UPDATE_UI(idAbout, MainFrame::OnUpdateAlwaysEnabled)
    EVT_UPDATE_UI(idSaveProject, MainFrame::OnUpdateSaveProject)
    EVT_UPDATE_UI(idSaveProjectAs, MainFrame::OnUpdateSaveProject)
    EVT_UPDATE_UI(idRunImport, MainFrame::OnUpdateRunImport)
    EVT_UPDATE_UI(idClearAllMappings, MainFrame::OnUpdateRunImport)
    EVT_UPDATE_UI(idMapAll, MainFrame::OnUpdateMapAll)
    EVT_UPDATE_UI(idMapToDatabase, MainFrame::OnUpdateMapToDatabase)
    EVT_UPDATE_UI(idAddVirtualColumn, MainFrame::OnUpdateMapToDatabase)
    EVT_UPDATE_UI(idShowDataSample, MainFrame::OnUpdateMapToDatabase)
    EVT_UPDATE_UI(idClearMapping, MainFrame::OnUpdateClearMapping)
    EVT_UPDATE_UI(idRemoveVirtualColumn, MainFrame::OnUpdateRemoveVirtualColumn)
    EVT_UPDATE_UI(idMapMasterColumns, MainFrame::OnUpdateMapMasterColumns)
    EVT_UPDATE_UI(idRefresh, MainFrame::OnUpdateRefresh)
    EVT_UPDATE_UI(idRunQuery, MainFrame::OnUpdateRefresh)
    EVT_UPDATE_UI(idConnectionInformation, MainFrame::OnUpdateRefresh)
    EVT_UPDATE_UI(idDeleteFromTable, MainFrame::OnUpdateDeleteFromTable)
    EVT_UPDATE_UI(idAddPrimaryKey, MainFrame::OnUpdateDeleteFromTable)
wxEND_EVENT_TABLE()

wxString getAppTitle()
{
    return "Quorvane";
}

// Tree shape ----------------------------------------------------------------

namespace {
// Counts only direct children, since the recursion flag is false.
bool hasChildren(const wxTreeCtrl& tree, const wxTreeItemId& item)
{
    return tree.GetChildrenCount(item, false) > 0;
}

// A table counts as one with fields when a child of it is a leaf.
bool hasLeafChild(const wxTreeCtrl& tree, const wxTreeItemId& item)
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree.GetFirstChild(item, cookie); c.IsOk();
         c = tree.GetNextChild(item, cookie))
        if (!hasChildren(tree, c))
            return true;
    return false;
}

// Answers null for an invalid item or for item data of another type, so callers can test the
// result alone.
NodeData* nodeOf(const wxTreeCtrl& tree, const wxTreeItemId& item)
{
    return item.IsOk() ? dynamic_cast<NodeData*>(tree.GetItemData(item)) : nullptr;
}

NodeData* selectedNode(const wxTreeCtrl& tree)
{
    return nodeOf(tree, tree.GetSelection());
}
}

// A node is required. A leaf passes. An item with children passes only when at least one child is
// a leaf, so a table made only of nested tables cannot be mapped.
bool selectionCanBeMapped(const wxTreeCtrl& inputTree)
{
    wxTreeItemId sel = inputTree.GetSelection();
    if (!nodeOf(inputTree, sel))
        return false;
    return !hasChildren(inputTree, sel) || hasLeafChild(inputTree, sel);
}

bool selectionHasEnclosingFields(const wxTreeCtrl& inputTree)
{
    wxTreeItemId sel = inputTree.GetSelection();
    if (!sel.IsOk())
        return false;
    // A leaf stands for its parent table, and an item with children stands for itself. The search
    // then climbs from that table's parent toward the root, looking for a table that has fields of
    // its own.
    wxTreeItemId table = hasChildren(inputTree, sel) ? sel : inputTree.GetItemParent(sel);
    if (!table.IsOk())
        return false;
    for (wxTreeItemId up = inputTree.GetItemParent(table); up.IsOk();
         up = inputTree.GetItemParent(up))
        if (hasLeafChild(inputTree, up))
            return true;
    return false;
}

bool selectionIsVirtualColumn(const wxTreeCtrl& inputTree)
{
    const NodeData* node = selectedNode(inputTree);
    // Every kind other than InputField counts here, links included.
    return node && node->type != NodeKind::InputField;
}

bool selectionIsMapped(const wxTreeCtrl& inputTree)
{
    const NodeData* node = selectedNode(inputTree);
    // An empty dbName means the node is not mapped.
    return node && !node->dbName.empty();
}

bool databaseTableSelected(const wxTreeCtrl& databaseTree)
{
    wxTreeItemId root = databaseTree.GetRootItem();
    wxTreeItemId sel = databaseTree.GetSelection();
    // The root stands for the database as a whole. Any other selected item passes, column items
    // included.
    return root.IsOk() && sel.IsOk() && sel != root;
}

// A right click on an item's button, icon or label selects that item first, so commands that act
// on the selection act on the clicked item. A click on empty space or on an indent keeps the
// current selection.
wxTreeItemId getContextMenuItem(wxTreeCtrl& tree, const wxContextMenuEvent& event)
{
    const wxPoint screen = event.GetPosition();
    // From the keyboard there is no mouse position: the selection is meant.
    if (screen != wxDefaultPosition) {
        int flags = 0;
        // HitTest takes client coordinates, while the event carries screen ones.
        wxTreeItemId hit = tree.HitTest(tree.ScreenToClient(screen), flags);
        const int onItem = wxTREE_HITTEST_ONITEMBUTTON | wxTREE_HITTEST_ONITEMICON
            | wxTREE_HITTEST_ONITEMLABEL;
        if (hit.IsOk() && (flags & onItem)) {
            tree.SelectItem(hit);
            return hit;
        }
    }
    return tree.GetSelection();
}

// Construction ---------------------------------------------------------------

MainFrame::MainFrame()
    : wxFrame(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(900, 650),
              wxDEFAULT_FRAME_STYLE, "frame")
{
    SetTitle(getAppTitle());
    SetIcon(getAppIcon());

    createMenuBar();
    createToolBar();
    statusBar = CreateStatusBar(1, wxSTB_DEFAULT_STYLE, wxID_ANY, "status_line");
    // The only field is the input file's path. The frame would show the help
    // text of a highlighted entry or of a tool under the pointer there, and
    // the menus and tools have none: it showed an empty text, and put the
    // path back only if the menu closed after it and the pointer left the
    // tool bar.
    SetStatusBarPane(-1);

    wxPanel* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND, 0);
    SetSizer(sizer);
    Layout();
    // The AUI manager manages the inner panel rather than the frame, so the panes below are
    // created as children of that panel.
    auiManager.SetManagedWindow(panel);

    const long treeStyle = wxTR_DEFAULT_STYLE | wxNO_BORDER;
    // idInputTree is the id that the EVT_TREE_SEL_CHANGED entry matches. The database tree uses
    // wxID_ANY and has no entry in the table.
    inputTree = new wxTreeCtrl(panel, idInputTree, wxPoint(0, 0), wxSize(250, 250),
                               treeStyle, wxDefaultValidator, "treeCtrl");
    // Fixed pitch, so that the column-aligned item texts line up.
    inputTree->SetFont(wxFont(10, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    assignTreeImages(inputTree);
    // Context menus are bound on each tree, so every handler knows which tree was clicked.
    inputTree->Bind(wxEVT_CONTEXT_MENU, &MainFrame::OnInputTreeContextMenu, this);

    databaseTree = new wxTreeCtrl(panel, wxID_ANY, wxPoint(0, 0), wxSize(300, 250),
                                  treeStyle, wxDefaultValidator, "treeCtrl");
    assignTreeImages(databaseTree);
    databaseTree->Bind(wxEVT_CONTEXT_MENU, &MainFrame::OnDatabaseTreeContextMenu, this);

    propertiesGrid = new wxGrid(panel, idPropertiesGrid, wxDefaultPosition, wxDefaultSize,
                                wxWANTS_CHARS | wxVSCROLL, "grid");
    propertiesGrid->CreateGrid(0, 1, wxGrid::wxGridSelectCells);
    wxFont labelFont = propertiesGrid->GetLabelFont();
    labelFont.SetWeight(wxFONTWEIGHT_NORMAL);
    propertiesGrid->SetLabelFont(labelFont);
    // A row-label width of 1 pixel keeps the label column all but hidden.
    propertiesGrid->SetRowLabelSize(1);
    propertiesGrid->SetColLabelValue(0, wxEmptyString);
    propertiesGrid->SetRowLabelAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
    propertiesGrid->SetDefaultCellAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
    connectPropertiesGrid();

    // The grid and the database tree both dock on the right. The input tree below is the centre
    // pane, which can be neither floated nor closed.
    auiManager.AddPane(propertiesGrid, wxAuiPaneInfo()
                                           .Name("grid")
                                           .Caption(_("Input file field properties"))
                                           .Right()
                                           .FloatingSize(300, 300)
                                           .CaptionVisible(true)
                                           .MaximizeButton(true)
                                           .PinButton(true)
                                           .CloseButton(false));
    auiManager.AddPane(databaseTree, wxAuiPaneInfo()
                                         .Name("dbtree")
                                         .Caption(_("Database tables"))
                                         .Right()
                                         .MinSize(340, 200)
                                         .CaptionVisible(true)
                                         .MaximizeButton(true)
                                         .PinButton(true)
                                         .CloseButton(false));
    auiManager.AddPane(inputTree, wxAuiPaneInfo()
                                      .Name("inputtree")
                                      .Caption(_("Input file structure"))
                                      .Centre()
                                      .CaptionVisible(true)
                                      .MaximizeButton(true)
                                      .CloseButton(false)
                                      .PinButton(false)
                                      .Floatable(false));
    // The panes added above appear only after Update.
    auiManager.Update();
}

MainFrame::~MainFrame()
{
    // The wizard is a child window; gone before the pane manager is.
    delete wizard;
    wizard = nullptr;
    // The manager must be detached from its panel before the frame's windows are destroyed.
    auiManager.UnInit();
}

// Each item's bitmap comes from getCommandBitmap by command id, so the menus, the popups and the
// tool bar all show the same picture for a command.
void MainFrame::appendCommand(wxMenu* menu, int commandId, const wxString& label)
{
    wxMenuItem* item = new wxMenuItem(menu, commandId, label);
    item->SetBitmap(getCommandBitmap(commandId));
    menu->Append(item);
}

void MainFrame::createMenuBar()
{
    wxMenuBar* bar = new wxMenuBar();

    wxMenu* project = new wxMenu();
    appendCommand(project, idNewProject, _("&New project"));
    appendCommand(project, idLoadProject, _("&Load project"));
    appendCommand(project, idSaveProject, _("&Save project"));
    appendCommand(project, idSaveProjectAs, _("Save &as..."));
    project->AppendSeparator();
    appendCommand(project, idRunImport, _("&Run data import..."));
    project->AppendSeparator();
    appendCommand(project, idExit, _("E&xit"));
    bar->Append(project, _("&Project"));

    wxMenu* input = new wxMenu();
    // The popups reuse these fill functions with popup set to true. Because the ids are shared, a
    // popup entry runs the same handler and follows the same enabling rule as its menu-bar twin.
    fillInputMenu(input, false);
    bar->Append(input, _("&Input"));

    wxMenu* database = new wxMenu();
    fillDatabaseMenu(database, false);
    bar->Append(database, _("&Database"));

    wxMenu* help = new wxMenu();
    appendCommand(help, idManual, _("&Manual"));
    appendCommand(help, idAbout, _("&About"));
    bar->Append(help, _("&Help"));

    SetMenuBar(bar);
}

void MainFrame::fillInputMenu(wxMenu* menu, bool popup)
{
    appendCommand(menu, idMapToDatabase, _("Map to &database..."));
    appendCommand(menu, idClearMapping, _("&Clear mapping"));
    // The whole-tree commands are left out of the popup, since they do not depend on the clicked
    // item.
    if (!popup) {
        menu->AppendSeparator();
        appendCommand(menu, idMapAll, _("Map &all automatically"));
        appendCommand(menu, idClearAllMappings, _("Clear all ma&ppings"));
    }
    menu->AppendSeparator();
    appendCommand(menu, idAddVirtualColumn, _("Add a &virtual column"));
    appendCommand(menu, idMapMasterColumns, _("&Map master columns (for nested XML)"));
    appendCommand(menu, idRemoveVirtualColumn, _("&Remove virtual/master column"));
    menu->AppendSeparator();
    appendCommand(menu, idShowDataSample, _("&Show data sample"));
}

void MainFrame::fillDatabaseMenu(wxMenu* menu, bool popup)
{
    appendCommand(menu, idRefresh, _("&Refresh"));
    // Run a query is left out of the popup, since it does not depend on the clicked item.
    if (!popup) {
        appendCommand(menu, idRunQuery, _("Run a &query..."));
        menu->AppendSeparator();
    }
    appendCommand(menu, idDeleteFromTable, _("&Delete from table"));
    appendCommand(menu, idAddPrimaryKey, _("&Add a primary key..."));
    menu->AppendSeparator();
    appendCommand(menu, idConnectionInformation, _("&Connection information"));
}

void MainFrame::createToolBar()
{
    toolBar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT | wxTB_NODIVIDER,
                            wxID_ANY, "toolbar");
    toolBar->SetToolBitmapSize(wxSize(16, 16));
    // Each tool gets its short help as a tooltip and an empty long help. The long help would have
    // no status pane to show in anyway, since the status pane is set to -1.
    auto add = [this](int id, const wxString& label, const wxString& shortHelp) {
        toolBar->AddTool(id, label, getCommandBitmap(id), wxNullBitmap, wxITEM_NORMAL,
                         shortHelp, wxEmptyString);
    };
    add(idNewProject, _("New project"), _("Create a new data import project"));
    add(idLoadProject, _("Load project"), _("Opens a previously saved project"));
    add(idSaveProject, _("Save project"), _("Save a project to run it again later"));
    add(idSaveProjectAs, _("Save as"), _("Save under a different name"));
    toolBar->AddSeparator();
    add(idMapToDatabase, _("Map to database"), _("Map input to database table and columns"));
    toolBar->AddSeparator();
    add(idRunImport, _("Run data import"), _("Run data import"));
    toolBar->Realize();
}

// Enabling --------------------------------------------------------------------

bool MainFrame::hasMapping(const wxTreeItemId& item) const
{
    // Searches the descendants of item, not item itself, for a node with a non-empty dbName, and
    // returns at the first one found. Only items with children go on the stack; their leaves are
    // checked in the loop.
    if (!item.IsOk())
        return false;
    // Depth-first without recursion: input trees can be deep.
    std::vector<wxTreeItemId> pending{item};
    while (!pending.empty()) {
        wxTreeItemId parent = pending.back();
        pending.pop_back();
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = inputTree->GetFirstChild(parent, cookie); c.IsOk();
             c = inputTree->GetNextChild(parent, cookie)) {
            const NodeData* node = nodeOf(*inputTree, c);
            if (node && !node->dbName.empty())
                return true;
            if (hasChildren(*inputTree, c))
                pending.push_back(c);
        }
    }
    return false;
}

bool MainFrame::anythingMapped()
{
    // The search runs once. Later calls answer the cached value until anyMappingCacheValid is set
    // to false, so a change to a mapping that leaves the flag set keeps a stale answer.
    if (!anyMappingCacheValid) {
        anyMappingCache = hasMapping(inputTree->GetRootItem());
        anyMappingCacheValid = true;
    }
    return anyMappingCache;
}

bool MainFrame::isCommandAvailable(int commandId)
{
    // Every listed id answers true, and only unknown ids answer false. For the commands in the
    // table, commandRuleHolds alone decides.
    switch (commandId) {
    case idRunImport:
    case idNewProject:
    case idLoadProject:
    case idSaveProject:
    case idSaveProjectAs:
    case idExit:
    case idRefresh:
    case idRunQuery:
    case idDeleteFromTable:
    case idAddPrimaryKey:
    case idConnectionInformation:
        return true;
    case idClearAllMappings:
    case idMapAll:
    case idClearMapping:
    case idRemoveVirtualColumn:
    case idMapToDatabase:
    case idAddVirtualColumn:
    case idMapMasterColumns:
    case idShowDataSample:
        return true;
    case idManual:
    case idAbout:
        return true;
    default:
        return false;
    }
}

bool MainFrame::commandRuleHolds(int commandId)
{
    switch (commandId) {
    case idNewProject:
    case idLoadProject:
    case idExit:
    case idManual:
    case idAbout:
        return true;
    case idSaveProject:
    case idSaveProjectAs:
        return saveCommandsEnabled(settings.isModified(), inputLoaded());
    case idRunImport:
    case idClearAllMappings:
        return anythingMapped();
    case idMapAll:
        // Map all needs only a loaded input tree.
        return inputTree->GetRootItem().IsOk();
    case idMapToDatabase:
    case idAddVirtualColumn:
    case idShowDataSample:
        return selectionCanBeMapped(*inputTree);
    case idClearMapping:
        return selectionIsMapped(*inputTree);
    case idRemoveVirtualColumn:
        return selectionIsVirtualColumn(*inputTree);
    case idMapMasterColumns:
        return selectionHasEnclosingFields(*inputTree);
    case idRefresh:
    case idRunQuery:
    case idConnectionInformation:
        // The database tree has a root only after a successful load.
        return databaseTree->GetRootItem().IsOk();
    case idDeleteFromTable:
    case idAddPrimaryKey:
        // Any selected item other than the root enables both commands.
        return databaseTableSelected(*databaseTree);
    default:
        return false;
    }
}

bool MainFrame::isCommandEnabled(int commandId)
{
    // An unknown id fails at isCommandAvailable, before any rule is evaluated.
    return isCommandAvailable(commandId) && commandRuleHolds(commandId);
}

void MainFrame::OnUpdateAlwaysEnabled(wxUpdateUIEvent& event)
{
    // All the update handlers below have the same body. The event's id, not the handler, picks the
    // rule.
    event.Enable(isCommandEnabled(event.GetId()));
}

void MainFrame::OnUpdateSaveProject(wxUpdateUIEvent& event)
{
    event.Enable(isCommandEnabled(event.GetId()));
}

void MainFrame::OnUpdateRunImport(wxUpdateUIEvent& event)
{
    event.Enable(isCommandEnabled(event.GetId()));
}

void MainFrame::OnUpdateMapAll(wxUpdateUIEvent& event)
{
    event.Enable(isCommandEnabled(event.GetId()));
}

void MainFrame::OnUpdateMapToDatabase(wxUpdateUIEvent& event)
{
    event.Enable(isCommandEnabled(event.GetId()));
}

void MainFrame::OnUpdateClearMapping(wxUpdateUIEvent& event)
{
    event.Enable(isCommandEnabled(event.GetId()));
}

void MainFrame::OnUpdateRemoveVirtualColumn(wxUpdateUIEvent& event)
{
    event.Enable(isCommandEnabled(event.GetId()));
}

void MainFrame::OnUpdateMapMasterColumns(wxUpdateUIEvent& event)
{
    event.Enable(isCommandEnabled(event.GetId()));
}

void MainFrame::OnUpdateRefresh(wxUpdateUIEvent& event)
{
    event.Enable(isCommandEnabled(event.GetId()));
}

void MainFrame::OnUpdateDeleteFromTable(wxUpdateUIEvent& event)
{
    event.Enable(isCommandEnabled(event.GetId()));
}

// Commands --------------------------------------------------------------------

void MainFrame::OnExit(wxCommandEvent&)
{
    // Every change was already saved to "last.dip": closing asks nothing.
    Close();
}

void MainFrame::showContextMenu(wxTreeCtrl* tree, const wxContextMenuEvent& event, bool inputMenu)
{
    // Selecting the clicked item before the popup is built means the popup's update-UI pass judges
    // its entries against that item.
    getContextMenuItem(*tree, event);
    wxMenu menu;
    if (inputMenu)
        fillInputMenu(&menu, true);
    else
        fillDatabaseMenu(&menu, true);
    const wxPoint screen = event.GetPosition();
    // A keyboard menu has no event position. wxDefaultPosition then lets the toolkit place the
    // popup at the current pointer, and otherwise the click point is converted to the tree's
    // client coordinates. The menu is a local object that lives only while PopupMenu runs.
    tree->PopupMenu(&menu, screen == wxDefaultPosition ? wxDefaultPosition
                                                       : tree->ScreenToClient(screen));
}

void MainFrame::OnInputTreeContextMenu(wxContextMenuEvent& event)
{
    showContextMenu(inputTree, event, true);
}

void MainFrame::OnDatabaseTreeContextMenu(wxContextMenuEvent& event)
{
    showContextMenu(databaseTree, event, false);
}
