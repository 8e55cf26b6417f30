/*
 * Exercises the main window as the rest of the program relies on it: the window's build, its
 * docking panes, menus, tool bar, the command rules, the mapping cache, where a context menu
 * points and how Exit and menu choices behave. Each test gets a fresh frame. Tests fill its input
 * and database trees by hand with NodeData and TableColumn items and read its members directly.
 * Three checks are kept apart. commandRuleHolds is the rule for a command. isCommandAvailable
 * tells whether the command has a handler at all. isCommandEnabled is what the update handlers
 * show, and when every rule holds it equals isCommandAvailable. The second fixture needs a
 * connected test database, because it loads the database tree.
 */
#include "gui/MainFrame.h"
#include "gui/MainFrameIcons.h"

#include "GuiTestHelpers.h"
#include "core/NodeData.h"
#include "core/TableMetadata.h"
#include "core/TempHome.h"
#include "core/TreeIcons.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcscreen.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <functional>
#include <set>
#include <vector>

namespace {

// Every command identifier, 21 in all. The rule and enable-state tests loop over this list, so a
// command left out of it escapes those checks.
const std::vector<int> allCommands = {
    idNewProject, idLoadProject, idSaveProject, idSaveProjectAs, idRunImport, idExit,
    idRefresh, idConnectionInformation, idRunQuery, idDeleteFromTable, idAddPrimaryKey,
    idClearAllMappings, idMapAll, idMapToDatabase, idClearMapping, idAddVirtualColumn,
    idRemoveVirtualColumn, idMapMasterColumns, idShowDataSample, idManual, idAbout};

NodeData* newNode(const wxString& name)
{
    // Every test node gets the same date, time and timestamp formats and an empty last argument.
    // Tests then set dbName and type on the node to make a command rule hold or fail.
    return new NodeData(name, true, true, "%Y-%m-%d", "%H:%M:%S", "%Y-%m-%dT%H:%M:%S", "");
}

// Labels of a menu in order, "-" for a separator.
std::vector<wxString> labelsOf(wxMenu* menu)
{
    // GetItemLabel keeps the '&' mnemonic marks, so every expected label below spells them out.
    std::vector<wxString> out;
    for (wxMenuItem* item : menu->GetMenuItems())
        out.push_back(item->IsSeparator() ? wxString("-") : item->GetItemLabel());
    return out;
}

class MainFrameTest : public ::testing::Test
{
protected:
    // A new frame for each test, so settings, the trees and the mapping cache never carry over
    // from one test to the next.
    void SetUp() override { frame = new MainFrame(); }
    // Destroy only schedules deletion. The Exit test therefore swaps in a fresh frame, so that
    // this call never reaches a window already queued for deletion.
    void TearDown() override { frame->Destroy(); }

    // An input tree:
    //   root (no node)
    //     ORDERS: ID, NAME, LINES (QTY, SUB (X))
    //     WRAPPER: INNER (A)          -- a table whose children are all tables
    void buildInputTree()
    {
        wxTreeCtrl* t = frame->inputTree;
        // The root gets no NodeData, so node(root) returns null. The root cases of the rule tests
        // depend on this.
        root = t->AddRoot("input.xml");
        orders = t->AppendItem(root, "ORDERS", -1, -1, newNode("ORDERS"));
        id = t->AppendItem(orders, "ID", -1, -1, newNode("ID"));
        name = t->AppendItem(orders, "NAME", -1, -1, newNode("NAME"));
        lines = t->AppendItem(orders, "LINES", -1, -1, newNode("LINES"));
        qty = t->AppendItem(lines, "QTY", -1, -1, newNode("QTY"));
        sub = t->AppendItem(lines, "SUB", -1, -1, newNode("SUB"));
        x = t->AppendItem(sub, "X", -1, -1, newNode("X"));
        wrapper = t->AppendItem(root, "WRAPPER", -1, -1, newNode("WRAPPER"));
        inner = t->AppendItem(wrapper, "INNER", -1, -1, newNode("INNER"));
        a = t->AppendItem(inner, "A", -1, -1, newNode("A"));
        // Expands every branch so each item is shown. The context-menu test needs this to get
        // label rectangles from GetBoundingRect.
        t->ExpandAll();
    }

    NodeData* node(const wxTreeItemId& item)
    {
        // Assumes every item's data is a NodeData, which holds for the items buildInputTree adds.
        // For the root it yields null.
        return static_cast<NodeData*>(frame->inputTree->GetItemData(item));
    }

    void buildDatabaseTree()
    {
        wxTreeCtrl* t = frame->databaseTree;
        dbRoot = t->AddRoot("Firebird database");
        dbTable = t->AppendItem(dbRoot, "CUSTOMERS");
        // Only the column item carries data, a TableColumn. The table item has none, yet both
        // count as a table selection in the database rules.
        dbColumn = t->AppendItem(dbTable, "ID  integer NOT NULL", treeIconKey, treeIconKey,
                                 new TableColumn("CUSTOMERS", "ID", 4, true, "integer NOT NULL"));
    }

    MainFrame* frame = nullptr;
    wxTreeItemId root, orders, id, name, lines, qty, sub, x, wrapper, inner, a;
    wxTreeItemId dbRoot, dbTable, dbColumn;
};

} // namespace

TEST_F(MainFrameTest, WindowAndChildrenAreBuiltAsTheRestOfTheProgramExpects)
{
    EXPECT_EQ(frame->GetTitle(), "Quorvane");
    EXPECT_EQ(frame->GetName(), "frame");
    EXPECT_EQ(frame->GetSize(), wxSize(900, 650));
    EXPECT_TRUE(frame->GetIcon().IsOk());

    // The input tree and the grid are expected to have the fixed identifiers 1000 and 1001. The
    // database tree must not reuse the tree's identifier.
    EXPECT_EQ(frame->inputTree->GetId(), 1000);
    EXPECT_EQ(frame->propertiesGrid->GetId(), 1001);
    EXPECT_NE(frame->databaseTree->GetId(), 1000);
    EXPECT_EQ(frame->inputTree->GetName(), "treeCtrl");
    EXPECT_EQ(frame->databaseTree->GetName(), "treeCtrl");
    // Item texts are aligned in columns: the font must be fixed pitch.
    EXPECT_TRUE(frame->inputTree->GetFont().IsFixedWidth());
    EXPECT_EQ(frame->inputTree->GetFont().GetPointSize(), 10);
    ASSERT_NE(frame->inputTree->GetImageList(), nullptr);
    EXPECT_EQ(frame->inputTree->GetImageList()->GetImageCount(), treeIconCount);
    ASSERT_NE(frame->databaseTree->GetImageList(), nullptr);
    EXPECT_EQ(frame->databaseTree->GetImageList()->GetImageCount(), treeIconCount);

    EXPECT_EQ(frame->propertiesGrid->GetNumberRows(), 0);
    EXPECT_EQ(frame->propertiesGrid->GetNumberCols(), 1);
    EXPECT_EQ(frame->propertiesGrid->GetColLabelValue(0), "");
    EXPECT_EQ(frame->propertiesGrid->GetLabelFont().GetWeight(), wxFONTWEIGHT_NORMAL);
    // Created 1 pixel wide, then fitted on every resize: with no rows, the
    // margin alone.
    wxScreenDC dc;
    dc.SetFont(frame->propertiesGrid->GetLabelFont());
    // The expected width is measured with the grid's own label font. Measured with any other font,
    // the two widths would differ.
    EXPECT_EQ(frame->propertiesGrid->GetRowLabelSize(), dc.GetTextExtent("WW").x);

    ASSERT_EQ(frame->GetToolBar(), frame->toolBar);
    EXPECT_EQ(frame->toolBar->GetName(), "toolbar");
    ASSERT_EQ(frame->GetStatusBar(), frame->statusBar);
    EXPECT_EQ(frame->statusBar->GetName(), "status_line");
    EXPECT_EQ(frame->statusBar->GetFieldsCount(), 1);

    // The trees and the grid live on one panel, which the docking manager runs.
    wxWindow* panel = frame->inputTree->GetParent();
    EXPECT_EQ(panel->GetName(), "panel");
    EXPECT_EQ(panel->GetParent(), frame);
    EXPECT_EQ(frame->databaseTree->GetParent(), panel);
    EXPECT_EQ(frame->propertiesGrid->GetParent(), panel);
    EXPECT_EQ(frame->auiManager.GetManagedWindow(), panel);

    // Start-up state. No wizard is open. The mapping cache is invalid, so the first rule check
    // computes it. The cell-change guard is off, there is no project path, and the settings are
    // empty and unmodified.
    EXPECT_EQ(frame->wizard, nullptr);
    EXPECT_FALSE(frame->anyMappingCacheValid);
    EXPECT_FALSE(frame->cellChangeGuard);
    EXPECT_TRUE(frame->projectPath.empty());
    EXPECT_TRUE(frame->settings.begin() == frame->settings.end());
    EXPECT_FALSE(frame->settings.isModified());
}

TEST_F(MainFrameTest, PanesHaveTheirNamesCaptionsAndDocks)
{
    wxAuiManager& m = frame->auiManager;
    // Exactly three panes. Their index order is the order in which they were added.
    ASSERT_EQ(m.GetAllPanes().GetCount(), 3u);
    // Added in this order: the grid first, so it sits above the database tree.
    EXPECT_EQ(m.GetAllPanes()[0].name, "grid");
    EXPECT_EQ(m.GetAllPanes()[1].name, "dbtree");
    EXPECT_EQ(m.GetAllPanes()[2].name, "inputtree");

    wxAuiPaneInfo& grid = m.GetPane("grid");
    wxAuiPaneInfo& db = m.GetPane("dbtree");
    wxAuiPaneInfo& input = m.GetPane("inputtree");
    ASSERT_TRUE(grid.IsOk() && db.IsOk() && input.IsOk());

    EXPECT_EQ(grid.window, frame->propertiesGrid);
    EXPECT_EQ(grid.caption, "Input file field properties");
    EXPECT_EQ(grid.dock_direction, wxAUI_DOCK_RIGHT);
    // Only the grid pane is checked for a floating size, since only that pane is expected to
    // float.
    EXPECT_EQ(grid.floating_size, wxSize(300, 300));
    EXPECT_TRUE(grid.HasCaption());
    EXPECT_TRUE(grid.HasMaximizeButton());
    EXPECT_TRUE(grid.HasPinButton());
    EXPECT_FALSE(grid.HasCloseButton());
    EXPECT_TRUE(grid.IsFloatable());

    EXPECT_EQ(db.window, frame->databaseTree);
    EXPECT_EQ(db.caption, "Database tables");
    EXPECT_EQ(db.dock_direction, wxAUI_DOCK_RIGHT);
    EXPECT_EQ(db.min_size, wxSize(340, 200));
    EXPECT_TRUE(db.HasCaption());
    EXPECT_TRUE(db.HasMaximizeButton());
    EXPECT_TRUE(db.HasPinButton());
    EXPECT_FALSE(db.HasCloseButton());

    // One dock shared by the two right-hand panes.
    EXPECT_EQ(grid.dock_layer, db.dock_layer);
    EXPECT_EQ(grid.dock_row, db.dock_row);

    EXPECT_EQ(input.window, frame->inputTree);
    EXPECT_EQ(input.caption, "Input file structure");
    // The centre pane cannot float and has no pin button, unlike the two right-hand panes.
    EXPECT_EQ(input.dock_direction, wxAUI_DOCK_CENTER);
    EXPECT_TRUE(input.HasCaption());
    EXPECT_TRUE(input.HasMaximizeButton());
    EXPECT_FALSE(input.HasCloseButton());
    EXPECT_FALSE(input.HasPinButton());
    EXPECT_FALSE(input.IsFloatable());
}

TEST_F(MainFrameTest, MenuBarHoldsEveryCommandInOrder)
{
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    // Four menus. The next checks compare each menu's full list of entries, separators included,
    // so a moved or renamed entry fails here.
    ASSERT_EQ(bar->GetMenuCount(), 4u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&Project");
    EXPECT_EQ(bar->GetMenuLabel(1), "&Input");
    EXPECT_EQ(bar->GetMenuLabel(2), "&Database");
    EXPECT_EQ(bar->GetMenuLabel(3), "&Help");

    using L = std::vector<wxString>;
    EXPECT_EQ(labelsOf(bar->GetMenu(0)),
              (L{"&New project", "&Load project", "&Save project", "Save &as...", "-",
                 "&Run data import...", "-", "E&xit"}));
    EXPECT_EQ(labelsOf(bar->GetMenu(1)),
              (L{"Map to &database...", "&Clear mapping", "-", "Map &all automatically",
                 "Clear all ma&ppings", "-", "Add a &virtual column",
                 "&Map master columns (for nested XML)", "&Remove virtual/master column", "-",
                 "&Show data sample"}));
    EXPECT_EQ(labelsOf(bar->GetMenu(2)),
              (L{"&Refresh", "Run a &query...", "-", "&Delete from table",
                 "&Add a primary key...", "-", "&Connection information"}));
    EXPECT_EQ(labelsOf(bar->GetMenu(3)), (L{"&Manual", "&About"}));
}

TEST_F(MainFrameTest, EveryCommandHasItsIdentifierAndAPicture)
{
    struct Row { int id; const char* label; };
    // Each command is tied to a fixed number from 1002 to 1022, right after the 1000 and 1001
    // taken by the input tree and the grid.
    const Row rows[] = {
        {1002, "&New project"}, {1003, "&Load project"}, {1004, "&Save project"},
        {1005, "Save &as..."}, {1006, "&Run data import..."}, {1007, "E&xit"},
        {1008, "&Refresh"}, {1009, "&Connection information"}, {1010, "Run a &query..."},
        {1011, "&Delete from table"}, {1012, "&Add a primary key..."},
        {1013, "Clear all ma&ppings"}, {1014, "Map &all automatically"},
        {1015, "Map to &database..."}, {1016, "&Clear mapping"},
        {1017, "Add a &virtual column"}, {1018, "&Remove virtual/master column"},
        {1019, "&Map master columns (for nested XML)"}, {1020, "&Show data sample"},
        {1021, "&Manual"}, {1022, "&About"}};
    wxMenuBar* bar = frame->GetMenuBar();
    std::set<unsigned long> pictures;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        wxMenuItem* item = bar->FindItem(row.id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetItemLabel(), row.label);
        // No command carries help text or an accelerator in the menu bar.
        EXPECT_TRUE(item->GetHelp().empty());
        EXPECT_EQ(item->GetAccel(), nullptr);
        wxBitmap bitmap = getCommandBitmap(row.id);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_EQ(bitmap.GetSize(), wxSize(16, 16));
        EXPECT_TRUE(item->GetBitmap().IsOk());
        // A copy-paste slip would give two commands the same picture.
        wxImage image = bitmap.ConvertToImage();
        unsigned long sum = 0;
        // A rolling hash over the 768 RGB bytes of a 16x16 picture, wrapping in unsigned long. For
        // example, first bytes 1 and 2 give 1*31+2 = 33. Equal sums stand for identical pictures.
        for (int i = 0; i < 16 * 16 * 3; ++i)
            sum = sum * 31 + image.GetData()[i];
        pictures.insert(sum);
    }
    // One distinct sum for each of the 21 rows, so no two commands share a picture.
    EXPECT_EQ(pictures.size(), std::size(rows));
    // 1000 is the input tree's identifier, not a command, so it has no picture.
    EXPECT_FALSE(getCommandBitmap(1000).IsOk());
    EXPECT_EQ(getAppIcon().GetWidth(), 32);
    EXPECT_EQ(getAppIcon().GetHeight(), 32);
}

TEST_F(MainFrameTest, ContextMenusLeaveOutTheBarOnlyEntries)
{
    using L = std::vector<wxString>;
    wxMenu input;
    // The input context menu drops "Map all automatically", "Clear all mappings" and the separator
    // before them. Only the bar holds those two commands.
    frame->fillInputMenu(&input, true);
    EXPECT_EQ(labelsOf(&input),
              (L{"Map to &database...", "&Clear mapping", "-", "Add a &virtual column",
                 "&Map master columns (for nested XML)", "&Remove virtual/master column", "-",
                 "&Show data sample"}));
    EXPECT_EQ(input.FindItem(idMapAll), nullptr);
    EXPECT_EQ(input.FindItem(idClearAllMappings), nullptr);
    EXPECT_NE(input.FindItem(idMapToDatabase), nullptr);

    wxMenu database;
    // The database context menu drops "Run a query..." and the separator that follows it in the
    // bar.
    frame->fillDatabaseMenu(&database, true);
    EXPECT_EQ(labelsOf(&database),
              (L{"&Refresh", "&Delete from table", "&Add a primary key...", "-",
                 "&Connection information"}));
    EXPECT_EQ(database.FindItem(idRunQuery), nullptr);
}

TEST_F(MainFrameTest, ToolBarToolsInOrderWithTheirShortHelps)
{
    struct Tool { int id; const char* label; const char* help; };
    const Tool expected[] = {
        {idNewProject, "New project", "Create a new data import project"},
        {idLoadProject, "Load project", "Opens a previously saved project"},
        {idSaveProject, "Save project", "Save a project to run it again later"},
        {idSaveProjectAs, "Save as", "Save under a different name"},
        {-1, "", ""},
        {idMapToDatabase, "Map to database", "Map input to database table and columns"},
        {-1, "", ""},
        {idRunImport, "Run data import", "Run data import"}};
    wxToolBar* tb = frame->toolBar;
    // Eight positions, two of which are separators.
    ASSERT_EQ(tb->GetToolsCount(), std::size(expected));
    EXPECT_EQ(tb->GetToolBitmapSize(), wxSize(16, 16));
    EXPECT_TRUE(tb->HasFlag(wxTB_TEXT));
    EXPECT_TRUE(tb->HasFlag(wxTB_FLAT));
    EXPECT_TRUE(tb->HasFlag(wxTB_NODIVIDER));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const wxToolBarToolBase* tool = tb->GetToolByPos(int(i));
        ASSERT_NE(tool, nullptr);
        // In the expected table, identifier -1 marks a separator. Only its kind is checked.
        if (expected[i].id == -1) {
            EXPECT_TRUE(tool->IsSeparator());
            continue;
        }
        EXPECT_EQ(tool->GetId(), expected[i].id);
        EXPECT_EQ(tool->GetLabel(), expected[i].label);
        EXPECT_EQ(tool->GetShortHelp(), expected[i].help);
        // Tools carry a short help only. The long help stays empty.
        EXPECT_TRUE(tool->GetLongHelp().empty());
        EXPECT_EQ(tool->GetKind(), wxITEM_NORMAL);
        EXPECT_TRUE(tool->GetNormalBitmap().IsOk());
    }
}

TEST_F(MainFrameTest, RightAfterStartOnlyTheProjectAndHelpCommandsAreAllowed)
{
    std::set<int> allowed;
    // This checks the rules, not the enabled state. With no trees and unmodified settings, only
    // five commands' rules hold: New, Load, Exit, Manual and About.
    for (int id : allCommands)
        if (frame->commandRuleHolds(id))
            allowed.insert(id);
    EXPECT_EQ(allowed, (std::set<int>{idNewProject, idLoadProject, idExit, idManual, idAbout}));
}

TEST_F(MainFrameTest, MenusAndToolsShowWhatTheUpdateHandlersDecide)
{
    buildInputTree();
    buildDatabaseTree();
    frame->databaseTree->SelectItem(dbColumn);
    frame->inputTree->SelectItem(id);
    // A mapped field together with a selected database column makes most rules hold. The settings
    // change marks the project as modified.
    node(id)->dbName = "ID";
    frame->settings.set("server", "x");
    // Runs the update-UI handlers through the whole window, so the menu bar and tool bar take on
    // their state.
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);

    wxMenuBar* bar = frame->GetMenuBar();
    for (int id : allCommands) {
        SCOPED_TRACE(id);
        EXPECT_EQ(bar->IsEnabled(id), frame->isCommandEnabled(id));
        // Only commands that have a tool are checked against the tool bar.
        if (frame->toolBar->FindById(id)) {
            EXPECT_EQ(frame->toolBar->GetToolEnabled(id), frame->isCommandEnabled(id));
        }
    }
    EXPECT_TRUE(bar->IsEnabled(idExit));
}

TEST_F(MainFrameTest, CommandsWithoutTheirHandlerStayDisabledWhateverTheRule)
{
    buildInputTree();
    buildDatabaseTree();
    // A mapped virtual column of a nested table: every rule holds.
    frame->inputTree->SelectItem(qty);
    node(qty)->type = NodeKind::VirtualValue;
    node(qty)->dbName = "QTY";
    frame->databaseTree->SelectItem(dbTable);
    frame->settings.set("server", "x");
    for (int id : allCommands) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(frame->commandRuleHolds(id)) << "the case should allow every command";
        // With every rule holding, the enabled state reduces to whether a handler exists. A
        // command without one stays disabled.
        EXPECT_EQ(frame->isCommandEnabled(id), MainFrame::isCommandAvailable(id));
    }
    EXPECT_TRUE(MainFrame::isCommandAvailable(idExit));
}

TEST_F(MainFrameTest, MappingRulesFollowTheShapeOfTheInputTree)
{
    buildInputTree();
    struct Case { const char* what; wxTreeItemId* item; bool canMap; bool enclosingFields; };
    // Traced on the tree. ORDERS has fields ID and NAME, so LINES and anything below it have
    // enclosing fields. WRAPPER holds only INNER, a table, so it cannot be mapped. INNER can be
    // mapped, but its parent WRAPPER has no fields.
    const Case cases[] = {
        {"root", &root, false, false},
        {"top table of a flat file", &orders, true, false},
        {"field of the top table", &id, true, false},
        {"nested table under a table with fields", &lines, true, true},
        {"field of that nested table", &qty, true, true},
        {"table two levels down", &sub, true, true},
        {"table with only tables below", &wrapper, false, false},
        {"table under a level without fields", &inner, true, false},
        {"field under a level without fields", &a, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->inputTree->SelectItem(*c.item);
        EXPECT_EQ(frame->commandRuleHolds(idMapToDatabase), c.canMap);
        EXPECT_EQ(frame->commandRuleHolds(idAddVirtualColumn), c.canMap);
        EXPECT_EQ(frame->commandRuleHolds(idShowDataSample), c.canMap);
        EXPECT_EQ(frame->commandRuleHolds(idMapMasterColumns), c.enclosingFields);
    }
    // With no selection, the per-item rules fail. "Map all" still holds, because it does not look
    // at the selection.
    frame->inputTree->Unselect();
    EXPECT_FALSE(frame->commandRuleHolds(idMapToDatabase));
    EXPECT_FALSE(frame->commandRuleHolds(idMapMasterColumns));
    EXPECT_TRUE(frame->commandRuleHolds(idMapAll));
}

TEST_F(MainFrameTest, SelectedNodeRulesLookAtItsMappingAndKind)
{
    buildInputTree();
    frame->inputTree->SelectItem(name);
    // A plain field that is not mapped has nothing to clear. Its default kind from newNode is not
    // one that can be removed.
    EXPECT_FALSE(frame->commandRuleHolds(idClearMapping));
    EXPECT_FALSE(frame->commandRuleHolds(idRemoveVirtualColumn));

    node(name)->dbName = "NAME";
    EXPECT_TRUE(frame->commandRuleHolds(idClearMapping));

    // Each of the four virtual or link kinds makes the node removable.
    for (NodeKind kind : {NodeKind::VirtualNull, NodeKind::VirtualNone, NodeKind::VirtualValue,
                          NodeKind::Link}) {
        node(name)->type = kind;
        EXPECT_TRUE(frame->commandRuleHolds(idRemoveVirtualColumn)) << int(kind);
    }
    // The root carries no node: nothing to clear or remove.
    frame->inputTree->SelectItem(root);
    EXPECT_FALSE(frame->commandRuleHolds(idClearMapping));
    EXPECT_FALSE(frame->commandRuleHolds(idRemoveVirtualColumn));
}

TEST_F(MainFrameTest, AnyMappingAnswerIsCachedUntilInvalidated)
{
    EXPECT_FALSE(frame->commandRuleHolds(idRunImport)) << "no tree, nothing mapped";
    buildInputTree();
    // Forces a fresh search, now that the tree exists.
    frame->anyMappingCacheValid = false;
    EXPECT_FALSE(frame->commandRuleHolds(idRunImport));
    EXPECT_TRUE(frame->anyMappingCacheValid);
    EXPECT_FALSE(frame->anyMappingCache);

    // Mapped behind the cache's back: the stored answer is reused.
    node(x)->dbName = "X";
    EXPECT_FALSE(frame->commandRuleHolds(idRunImport));
    EXPECT_FALSE(frame->commandRuleHolds(idClearAllMappings));

    frame->anyMappingCacheValid = false;
    // X lies three levels below ORDERS. The search reaches it once the cache is invalid again.
    EXPECT_TRUE(frame->commandRuleHolds(idRunImport)) << "deep mapping found after invalidation";
    EXPECT_TRUE(frame->commandRuleHolds(idClearAllMappings));
    EXPECT_TRUE(frame->anyMappingCache);

    // Unmapping does not update the cache either. Code that changes a mapping must reset
    // anyMappingCacheValid, or Run import and Clear all keep a stale answer.
    node(x)->dbName.clear();
    EXPECT_TRUE(frame->commandRuleHolds(idRunImport));
    frame->anyMappingCacheValid = false;
    EXPECT_FALSE(frame->commandRuleHolds(idRunImport));
}

TEST_F(MainFrameTest, HasMappingLooksOnlyBelowTheItem)
{
    buildInputTree();
    // An invalid item has no descendants and gives false.
    EXPECT_FALSE(frame->hasMapping(wxTreeItemId()));
    node(lines)->dbName = "LINES";
    // The search is recursive. From the root it finds LINES two levels down.
    EXPECT_TRUE(frame->hasMapping(root));
    EXPECT_TRUE(frame->hasMapping(orders));
    EXPECT_FALSE(frame->hasMapping(lines)) << "the item's own mapping does not count";
    EXPECT_FALSE(frame->hasMapping(wrapper));
    // A is two levels below WRAPPER, under INNER.
    node(a)->dbName = "A";
    EXPECT_TRUE(frame->hasMapping(wrapper));
}

TEST_F(MainFrameTest, SaveCommandsFollowTheModifiedFlag)
{
    // Fresh settings are not modified, so there is nothing to save.
    EXPECT_FALSE(frame->commandRuleHolds(idSaveProject));
    frame->settings.set("server", "localhost");
    // Without a loaded input the file would be written without its mappings.
    EXPECT_FALSE(frame->commandRuleHolds(idSaveProject));
    EXPECT_FALSE(frame->commandRuleHolds(idSaveProjectAs));
    buildInputTree();
    EXPECT_TRUE(frame->commandRuleHolds(idSaveProject));
    EXPECT_TRUE(frame->commandRuleHolds(idSaveProjectAs));
}

TEST_F(MainFrameTest, DatabaseRulesNeedARootAndATableOrColumnSelection)
{
    // With no database tree, even Refresh is not allowed.
    EXPECT_FALSE(frame->commandRuleHolds(idRefresh));
    EXPECT_FALSE(frame->commandRuleHolds(idDeleteFromTable));
    buildDatabaseTree();

    struct Case { const char* what; wxTreeItemId* item; bool tableRule; };
    const Case cases[] = {
        {"root", &dbRoot, false}, {"table", &dbTable, true}, {"column", &dbColumn, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->databaseTree->SelectItem(*c.item);
        EXPECT_EQ(frame->commandRuleHolds(idDeleteFromTable), c.tableRule);
        EXPECT_EQ(frame->commandRuleHolds(idAddPrimaryKey), c.tableRule);
        // Refresh, Query and Connection information need only the database tree, whatever is
        // selected in it, root included.
        EXPECT_TRUE(frame->commandRuleHolds(idRefresh));
        EXPECT_TRUE(frame->commandRuleHolds(idRunQuery));
        EXPECT_TRUE(frame->commandRuleHolds(idConnectionInformation));
    }
}

TEST_F(MainFrameTest, ContextMenuTargetsTheClickedItemOrKeepsTheSelection)
{
    buildInputTree();
    // The window must be shown and events processed, so the tree has real item positions for
    // GetBoundingRect.
    frame->Show();
    frame->inputTree->SelectItem(orders);
    wxYield();
    wxTreeCtrl& tree = *frame->inputTree;

    wxRect label;
    ASSERT_TRUE(tree.GetBoundingRect(qty, label, true));
    // A point two pixels into QTY's label, at half its height, converted to screen coordinates
    // because context-menu events carry screen positions.
    wxContextMenuEvent onLabel(wxEVT_CONTEXT_MENU, tree.GetId(),
                               tree.ClientToScreen(label.GetPosition() + wxPoint(2, label.height / 2)));
    EXPECT_EQ(getContextMenuItem(tree, onLabel), qty);
    // A right-click on an item also selects it.
    EXPECT_EQ(tree.GetSelection(), qty);

    // Below the last item: the menu is for the item selected before.
    wxRect last;
    ASSERT_TRUE(tree.GetBoundingRect(a, last, false));
    const wxPoint blank(last.x + 5, last.GetBottom() + 40);
    // Makes sure the blank point is still inside the tree and below every item, not outside the
    // window.
    ASSERT_LT(blank.y, tree.GetClientSize().y);
    wxContextMenuEvent onBlank(wxEVT_CONTEXT_MENU, tree.GetId(), tree.ClientToScreen(blank));
    EXPECT_EQ(getContextMenuItem(tree, onBlank), qty);
    EXPECT_EQ(tree.GetSelection(), qty);

    // From the keyboard: no position, the selection.
    wxContextMenuEvent fromKeys(wxEVT_CONTEXT_MENU, tree.GetId(), wxDefaultPosition);
    EXPECT_EQ(getContextMenuItem(tree, fromKeys), qty);
}

TEST_F(MainFrameTest, ExitClosesTheWindowWithoutAQuestion)
{
    frame->Show();
    frame->settings.set("server", "unsaved");
    wxCommandEvent exit(wxEVT_MENU, idExit);
    // A question would be a modal dialog that nobody answers here.
    frame->ProcessWindowEvent(exit);
    // Being queued for deletion shows that the frame closed without waiting on any dialog.
    EXPECT_TRUE(wxPendingDelete.Member(frame));
    // Deleted by the toolkit at idle; TearDown must not destroy it twice.
    frame = new MainFrame();
}

namespace {

// The input file's path in the status bar while commands are chosen from
// the menu bar, with the events the toolkit sends for a real choice.
class MenuChoiceStatusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SetUp stops here if no test database session is open, since loadDatabaseTree needs one.
        ASSERT_TRUE(session.connected);
        // Gives loadDatabaseTree a table to list. The input tree's ORDERS fields are mapped onto
        // it later.
        t.exec("create table ORDERS (ID integer, NAME varchar(10))");
        frame = new MainFrame();
        frame->Show();
        wxTreeCtrl* tree = frame->inputTree;
        const wxTreeItemId root = tree->AddRoot("orders.csv");
        orders = tree->AppendItem(root, "orders", -1, -1, newNode("orders"));
        id = tree->AppendItem(orders, "ID", -1, -1, newNode("ID"));
        tree->AppendItem(orders, "NAME", -1, -1, newNode("NAME"));
        frame->loadDatabaseTree();
        // As applying a project leaves it.
        frame->statusBar->SetStatusText(path, 0);
    }
    void TearDown() override { frame->Destroy(); }

    // One thing the toolkit delivers, named for the failure message.
    struct Step
    {
        const char* what;
        // Receives the frame, the bar menu that holds the command, and the command identifier.
        std::function<void(MainFrame&, wxMenu*, int)> send;
    };
    static void menuEvent(MainFrame& f, wxMenu* menu, wxEventType type, int id)
    {
        wxMenuEvent e(type, id, menu);
        // Routes the event as the toolkit does for a real menu, with the frame as the window that
        // handles it.
        wxMenuBase::ProcessMenuEvent(menu, e, &f);
    }

    TempHome home;
    TempDatabase t;
    // session is built from t, so t must stay declared before session. Members are built in
    // declaration order.
    SessionOn session{t};
    MainFrame* frame = nullptr;
    wxTreeItemId orders, id;
    const wxString path = "/data/orders.csv";
};

} // namespace

TEST_F(MenuChoiceStatusTest, NoMenuChoiceOrEscapeTakesTheInputPathFromTheStatusBar)
{
    using S = Step;
    const S open{"menu open", [](MainFrame& f, wxMenu* m, int) { menuEvent(f, m, wxEVT_MENU_OPEN, 0); }};
    const S highlight{"highlight of the entry",
                      [](MainFrame& f, wxMenu* m, int c) { menuEvent(f, m, wxEVT_MENU_HIGHLIGHT, c); }};
    // GTK un-highlights the entry as the menu goes down.
    const S unhighlight{"highlight of no entry",
                        [](MainFrame& f, wxMenu* m, int) { menuEvent(f, m, wxEVT_MENU_HIGHLIGHT, wxID_NONE); }};
    // Delivers the command as if the entry were chosen.
    const S command{"the command", [](MainFrame&, wxMenu* m, int c) { m->SendEvent(c); }};
    const S close{"menu close", [](MainFrame& f, wxMenu* m, int) { menuEvent(f, m, wxEVT_MENU_CLOSE, 0); }};
    // The open menu hangs over the tool bar: chosen with the mouse, it goes
    // and leaves the pointer on a tool, which the tool bar announces.
    const S onTool{"the pointer left on a tool",
                   [](MainFrame& f, wxMenu*, int) { f.toolBar->OnMouseEnter(idNewProject); }};
    const S offTools{"the pointer off the tool bar",
                     [](MainFrame& f, wxMenu*, int) { f.toolBar->OnMouseEnter(wxID_ANY); }};
    struct Row
    {
        const char* why;
        int commandId;
        std::vector<S> steps;
    };
    const std::vector<Row> rows = {
        {"Input > Clear mapping with the mouse, in the order GTK sends it", idClearMapping,
         {open, highlight, unhighlight, close, command, onTool, offTools}},
        {"Input > Clear mapping with the command before the menu closes", idClearMapping,
         {open, highlight, command, close}},
        {"Database > Refresh from the keyboard: the pointer stays where it was", idRefresh,
         {open, highlight, unhighlight, close, command}},
        {"Database > Refresh with the mouse", idRefresh, {open, highlight, unhighlight, close, command, onTool}},
        {"Escape on an open Input menu", idClearMapping, {open, highlight, unhighlight, close}},
        {"Escape on a menu opened with the mouse over the tool bar", idRefresh,
         {open, highlight, unhighlight, close, onTool, offTools}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        // Every row restores both mappings and the selection, because a row that runs Clear
        // mapping removes ID's mapping. Mapping ID is what enables Clear mapping.
        frame->setMapping(orders, nullptr, "ORDERS", false);
        frame->setMapping(id, nullptr, "ID", false);
        frame->inputTree->SelectItem(id);
        wxMenu* menu = nullptr;
        ASSERT_NE(frame->GetMenuBar()->FindItem(r.commandId, &menu), nullptr);
        ASSERT_NE(menu, nullptr);
        // Refreshes the enabled state, so IsEnabled reflects the rules just set up.
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        ASSERT_TRUE(frame->GetMenuBar()->IsEnabled(r.commandId)) << "the entry can be chosen";
        ShownBox box;
        for (const S& step : r.steps) {
            // Any message box a step raises is recorded in box instead of blocking. The count must
            // stay zero.
            wxTEST_DIALOG(step.send(*frame, menu, r.commandId), RecordBoxes(&box));
            EXPECT_EQ(frame->statusBar->GetStatusText(0), path) << "after " << step.what;
        }
        EXPECT_EQ(box.count, 0) << box.message;
        // Of the Clear mapping rows, only the first has more than four steps. The second runs the
        // command in exactly four steps, and the Escape row has four steps with no command.
        if (r.commandId == idClearMapping && r.steps.size() > 4) {
            EXPECT_EQ(static_cast<NodeData*>(frame->inputTree->GetItemData(id))->dbName, "")
                << "the command ran";
        }
    }
}
