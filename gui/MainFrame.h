#pragma once
// The main window: owner of the open project. Input tree in the centre, the
// properties grid and the database tree docked at the right, every command
// in the menu bar, the tool bar and the two tree context menus.
#include "core/ProjectSettings.h"
#include "engine/ImportRun.h"

#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/treectrl.h>
#include <wx/weakref.h>
#include <wx/xml/xml.h>

#include <cstdint>
#include <list>
#include <vector>

class FileLoader;
class MainWizard;
class NodeData;
class Progress;
class ProgressMonitor;
class RecordValues;
class RunTransaction;
class TableColumn;
class wxContextMenuEvent;
class wxGrid;
class wxGridEditorCreatedEvent;
class wxGridEvent;
class wxMenu;
class wxStatusBar;
class wxToolBar;

// The window's own identifiers; a menu entry and a tool of one command share
// its identifier, handler and enabling rule.
enum MainFrameId
{
    idInputTree = 1000,
    idPropertiesGrid = 1001,
    idNewProject = 1002,
    idLoadProject = 1003,
    idSaveProject = 1004,
    idSaveProjectAs = 1005,
    idRunImport = 1006,
    idExit = 1007,
    idRefresh = 1008,
    idConnectionInformation = 1009,
    idRunQuery = 1010,
    idDeleteFromTable = 1011,
    idAddPrimaryKey = 1012,
    idClearAllMappings = 1013,
    idMapAll = 1014,
    idMapToDatabase = 1015,
    idClearMapping = 1016,
    idAddVirtualColumn = 1017,
    idRemoveVirtualColumn = 1018,
    idMapMasterColumns = 1019,
    idShowDataSample = 1020,
    idManual = 1021,
    idAbout = 1022
};

// "Quorvane": the title of the window without a project file, and the end of
// every project title.
wxString getAppTitle();

// The item a tree's context menu applies to: the item under the mouse when the
// click hit its button, icon or label (which then becomes the selection),
// otherwise the current selection.
wxTreeItemId getContextMenuItem(wxTreeCtrl& tree, const wxContextMenuEvent& event);

// Enabling rules over a tree's shape; see the command table in MainFrame.cpp.
// The selected input item carries a node and is a column or a table with at
// least one column of its own.
bool selectionCanBeMapped(const wxTreeCtrl& inputTree);
// Some level enclosing the selected table has at least one field of its own.
bool selectionHasEnclosingFields(const wxTreeCtrl& inputTree);
// The selected input item carries a node that is not an input field.
bool selectionIsVirtualColumn(const wxTreeCtrl& inputTree);
// The selected input item carries a node that is mapped.
bool selectionIsMapped(const wxTreeCtrl& inputTree);
// A table or column (not the root) is selected in the database tree.
bool databaseTableSelected(const wxTreeCtrl& databaseTree);

class MainFrame : public wxFrame
{
public:
    MainFrame();
    ~MainFrame() override;

    // Members the loaders, the run driver, the project lifecycle and the
    // mapping commands work on.
    wxXmlDocument xmlDocument;
    wxAuiManager auiManager;
    wxTreeCtrl* inputTree = nullptr;
    wxTreeCtrl* databaseTree = nullptr;
    wxGrid* propertiesGrid = nullptr;
    wxToolBar* toolBar = nullptr;
    wxStatusBar* statusBar = nullptr;
    MainWizard* wizard = nullptr;
    ProjectSettings settings;
    wxString projectPath;
    // Whether anything is mapped; usable while anyMappingCacheValid is set.
    // Whoever sets or clears a mapping or removes a node clears the flag.
    bool anyMappingCache = false;
    bool anyMappingCacheValid = false;
    bool cellChangeGuard = false;
    int longestNameLength = 0;

    void createMenuBar();
    void createToolBar();
    // Appends the entries of the "&Input" / "&Database" menu; the popup form
    // leaves out the entries that only the menu bar has.
    void fillInputMenu(wxMenu* menu, bool popup);
    void fillDatabaseMenu(wxMenu* menu, bool popup);

    // Some node below the item is mapped; false for an absent item.
    bool hasMapping(const wxTreeItemId& item) const;
    // Whether anything in the input tree is mapped, from the cache while it
    // is valid.
    bool anythingMapped();

    // Whether the command may run now: its handler is in place and its
    // enabling rule holds. This is what the update-UI handlers set.
    bool isCommandEnabled(int commandId);
    // Commands whose handlers are in place; the others keep their entries
    // and tools, disabled.
    static bool isCommandAvailable(int commandId);
    // The enabling rule of the command table alone.
    bool commandRuleHolds(int commandId);

    // Database tree (gui/DatabaseTree.cpp). Rebuilds the tree from the
    // current connection; given the column list read before a statement ran,
    // answers the new table's name, or with a table name the new column's.
    wxString loadDatabaseTree(const std::list<TableColumn>* earlierColumns = nullptr,
                              const wxString& tableName = wxString());
    wxTreeItemId findDatabaseTableItem(const wxString& name, bool caseSensitive) const;
    wxTreeItemId findDatabaseColumnItem(const wxTreeItemId& tableItem, const wxString& name,
                                        bool caseSensitive) const;
    void getDatabaseTableNames(wxArrayString& names) const;
    void getDatabaseColumnNames(wxArrayString& names, const wxString& tableName) const;

    // Database commands (gui/DatabaseCommands.cpp).
    // CREATE TABLE for the table of `item` (none: the input tree's selection);
    // asks for the key columns over `parent`. Empty without a table node.
    wxString buildCreateTableSql(wxWindow* parent, wxTreeItemId item = wxTreeItemId());
    void OnRefresh(wxCommandEvent& event);
    void OnRunQuery(wxCommandEvent& event);
    void OnDeleteFromTable(wxCommandEvent& event);
    void OnAddPrimaryKey(wxCommandEvent& event);
    void OnConnectionInformation(wxCommandEvent& event);

    // Input tree presentation and mapping commands (gui/MappingCommands.cpp).
    // Clears the mappings below `item` to tables and columns that the
    // database tree no longer has (none when it has no root) and lists them;
    // databaseTableItem is the table `item` is mapped to, none at the root.
    // A mapping kept under another spelling takes the database's; respelled
    // (when given) tells whether any did.
    wxString dropMissingMappings(const wxTreeItemId& item, const wxTreeItemId& databaseTableItem,
                                 bool* respelled = nullptr);
    void updateItemImage(const wxTreeItemId& item, const NodeData* node);
    // The one way to map a node (node null: the item's own); an empty name
    // unmaps. Keeps text, bold face, icon and the any-mapping cache in step.
    void setMapping(const wxTreeItemId& item, NodeData* node, const wxString& name,
                    bool primaryKey);
    // Re-applies text, bold face and icon of the node's current mapping.
    void setMapping(const wxTreeItemId& item, NodeData* node = nullptr);
    // Unmaps every node below the item / only its leaf children.
    void clearMappings(const wxTreeItemId& item);
    void clearColumnMappings(const wxTreeItemId& item);
    // Text, icon and face of the item and of everything below it.
    void updateItemTexts(const wxTreeItemId& item);
    // The table item of the input selection (a field stands for its table);
    // none without a selection or when that table carries no node.
    wxTreeItemId findSelectedTableItem() const;
    void OnMapToDatabase(wxCommandEvent& event);
    void OnClearMapping(wxCommandEvent& event);
    void OnClearAllMappings(wxCommandEvent& event);
    void OnRemoveVirtualColumn(wxCommandEvent& event);
    void OnAddVirtualColumn(wxCommandEvent& event);
    void OnMapMasterColumns(wxCommandEvent& event);

    // Automatic mapping by name (gui/AutomaticMapping.cpp). autoMapTable
    // looks up tableName (empty: the node's own name, written back) and
    // answers the database table item it mapped to.
    wxTreeItemId autoMapTable(const wxTreeItemId& item, wxString& tableName);
    void autoMapTree(const wxTreeItemId& item);
    void OnMapAll(wxCommandEvent& event);

    // Properties grid (gui/PropertiesGrid.cpp): one row per property of
    // the selected input node; edits apply at once and autosave.
    void connectPropertiesGrid();
    int addGridRow(const wxString& label, const wxString& value, bool readOnly);
    void addReadOnlyRow(const wxString& label, const wxString& value);
    void addNumberRow(const wxString& label, int value);
    void addChoiceRow(const wxString& label, bool flag, const wxString& firstText,
                      const wxString& secondText);
    void addTableChoiceRow(const wxString& label, const wxString& value);
    void addColumnChoiceRow(const wxString& label, const wxString& value,
                            const wxString& tableName);
    void fillPropertiesGrid();
    void applyPropertyChange(wxGridEvent& event, const wxTreeItemId& item, NodeData* node);
    void OnInputTreeSelChanged(wxTreeEvent& event);
    void OnGridSize(wxSizeEvent& event);
    void OnGridEditorShown(wxGridEvent& event);
    void OnGridEditorCreated(wxGridEditorCreatedEvent& event);
    void OnGridComboSelected(wxCommandEvent& event);
    void OnGridCellChange(wxGridEvent& event);

    // Data sample window (gui/DataSampleWindow.cpp).
    void OnShowDataSample(wxCommandEvent& event);
    // Closes the sample windows still open: their samples are of an input
    // that the window no longer shows.
    void closeDataSampleWindows();
    std::vector<wxWindowRef> dataSampleWindows;

    // Loading the input file into the input tree (and, for XML, into
    // xmlDocument); each expects a cleared input tree.
    NodeData* createFieldNode(const wxString& name);
    bool loadCsvFile(const wxString& fileName);
    bool loadFixedWidthFile(const wxString& fileName);
    bool analyseRecordFile(FileLoader& reader, const wxString& fileName);
    bool loadXmlFile(const wxString& fileName);
    bool analyseXmlElement(wxXmlNode* node, const wxTreeItemId& parent, ProgressMonitor& progress,
                           int64_t& counter);
    wxTreeItemId addInputNode(const wxString& name, const wxString& value, const wxTreeItemId& parent,
                              bool attribute, NodeData*& node);
    void addElementTextColumns(const wxTreeItemId& item);

    // Import and compare runs (gui/RunImport.cpp). The feeders return the
    // number of records the processors accepted.
    void OnRunImport(wxCommandEvent& event);
    bool confirmColumnLengths();
    // Shows "Duplicate mapping" and throws TovError for a column mapped
    // twice; else the lines of columns shorter than their data.
    wxString checkColumnMappings(const wxTreeItemId& item, const wxTreeItemId& databaseTableItem);
    // Returns the records of every table node below item; expected grows
    // by those of the tables that got a processor.
    int createProcessors(ProcessorMap& processors, ProcessorFactory& factory, const wxTreeItemId& item,
                         int& expected, RecordProcessor* current);
    int importXmlRecords(wxXmlNode* node, const wxTreeItemId& item, RecordValues* parent,
                         ProcessorMap& processors, Progress* progress, bool valuesPass);
    // `read`, when given, gets the number of records read.
    int importCsvFile(ProcessorMap& processors, Progress* progress, int* read = nullptr);
    int importFixedWidthFile(ProcessorMap& processors, Progress* progress, int* read = nullptr);
    int importFlatRecords(FileLoader& loader, ProcessorMap& processors, Progress* progress, int* read);
    // The run inside its transaction: processors, records, missing rows.
    // False when a StopImportException ended it (shown and rolled back).
    bool runRecords(const RunOptions& options, Progress& progress, CompareResultMap* results,
                    RunTransaction& transaction, int& accepted, int& expected);
    // Commits the run; a refusal is shown and rolled back.
    bool commitRun(RunTransaction& transaction, bool comparison);
    // Set while a run goes on, so it cannot start again from inside itself;
    // runProgress is its progress once that is open.
    bool runActive = false;
    Progress* runProgress = nullptr;

    // Project lifecycle (gui/ProjectLifecycle.cpp).
    // Replaces the project through the wizard: a new one, or one loaded
    // from a file the user picks.
    void startProject(bool loadExisting);
    void applyWizard();
    // Whether an input file is loaded: the input tree has its root.
    bool inputLoaded() const;
    // Empties the input tree, the properties grid and the status bar's
    // input file.
    void showNoInput();
    void setProjectPath(const wxString& path);
    // Mappings and node settings of a loaded project file into the input
    // tree, with the reports of what the input or the database lost.
    void restoreProjectMappings(const wxString& path);
    // Whether the settings differ from those saved in the project file.
    bool wizardChangedProject(const wxString& path);
    // False after a failure, shown in a box.
    bool saveProjectTo(const wxString& path);
    // "Save as" with the name chosen in its file dialog: the project is
    // written there and then named so; false when it was not written.
    bool saveProjectAs(const wxString& chosen);
    void OnNewProject(wxCommandEvent& event);
    void OnLoadProject(wxCommandEvent& event);
    void OnSaveProject(wxCommandEvent& event);
    void OnSaveProjectAs(wxCommandEvent& event);

    // Help menu (gui/HelpCommands.cpp).
    void OnManual(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);

    void OnInputTreeContextMenu(wxContextMenuEvent& event);
    void OnDatabaseTreeContextMenu(wxContextMenuEvent& event);
    void OnExit(wxCommandEvent& event);

    void OnUpdateAlwaysEnabled(wxUpdateUIEvent& event);
    void OnUpdateSaveProject(wxUpdateUIEvent& event);
    void OnUpdateRunImport(wxUpdateUIEvent& event);
    void OnUpdateMapAll(wxUpdateUIEvent& event);
    void OnUpdateMapToDatabase(wxUpdateUIEvent& event);
    void OnUpdateClearMapping(wxUpdateUIEvent& event);
    void OnUpdateRemoveVirtualColumn(wxUpdateUIEvent& event);
    void OnUpdateMapMasterColumns(wxUpdateUIEvent& event);
    void OnUpdateRefresh(wxUpdateUIEvent& event);
    void OnUpdateDeleteFromTable(wxUpdateUIEvent& event);

private:
    void appendCommand(wxMenu* menu, int commandId, const wxString& label);
    void showContextMenu(wxTreeCtrl* tree, const wxContextMenuEvent& event, bool inputMenu);

    wxDECLARE_EVENT_TABLE();
};
