// The properties grid of the main window against an embedded database:
// rows of the selected node, edits applied once, "[create new...]" for a
// table and a column, and the data sample window.
#include "gui/MainFrame.h"

#include "GuiTestHelpers.h"
#include "core/NodeData.h"
#include "core/ShownText.h"
#include "core/TempHome.h"
#include "core/TreeIcons.h"
#include "gui/PropertiesGrid.h"
#include "support/ToolkitCriticals.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

namespace {

// Each test gets a temporary home, a temporary database with ORDERS and the quoted table Q"T, a
// connected session, and a shown main frame. Its input tree runs root, then orders, then the
// fields id, name and extra. The members are declared in the order `home`, `t`, `session`, so they
// are built in that order before `SetUp` runs. `session` is built from `t`.
class PropertiesGridTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // Without a connection, the database tree and every mapping below would fail. A fatal
        // failure in `SetUp` makes gtest skip the test body.
        ASSERT_TRUE(session.connected);
        // The doubled quote gives a table named Q"T, which the column-creation test uses to check
        // quoting in generated SQL.
        t.exec("create table ORDERS (ID integer not null primary key, NAME varchar(20), NOTE varchar(10));"
               "create table \"Q\"\"T\" (A integer)");
        frame = new MainFrame();
        frame->settings.set("case", "1");
        frame->loadDatabaseTree();
        wxTreeCtrl* tr = frame->inputTree;
        // The root is added without `NodeData`; the first test expects the grid to have no rows
        // for it.
        root = tr->AddRoot("orders.csv");
        orders = add(root, "orders");
        id = add(orders, "id");
        name = add(orders, "name");
        extra = add(orders, "extra");
        // Every node gets 10 records, so the NULLs row of a field with no null samples reads 0
        // records (0.00%).
        node(orders)->records = 10;
        for (auto item : {id, name, extra})
            node(item)->records = 10;
        // The frame is shown before any test opens a cell editor or a dialog on it.
        frame->Show();
    }
    // Top-level wx windows are ended with `Destroy`. The members `session`, `t` and `home` are
    // then destroyed after `TearDown`, in reverse declaration order.
    void TearDown() override { frame->Destroy(); }

    wxTreeItemId add(const wxTreeItemId& parent, const wxString& n)
    {
        // The tree item owns the `NodeData`, because wxTreeCtrl deletes item data together with
        // its item. Every node starts with the same date and time format strings.
        return frame->inputTree->AppendItem(
            parent, n, -1, -1,
            new NodeData(n, true, true, "%Y-%m-%d", "%H:%M:%S", "%Y-%m-%dT%H:%M:%S", ""));
    }
    NodeData* node(const wxTreeItemId& item)
    {
        return static_cast<NodeData*>(frame->inputTree->GetItemData(item));
    }
    wxGrid* grid() { return frame->propertiesGrid; }
    // Finds a row by its label with a linear search and returns -1 when no row has that label.
    int rowOf(const wxString& label)
    {
        for (int r = 0; r < grid()->GetNumberRows(); ++r)
            if (grid()->GetRowLabelValue(r) == label)
                return r;
        return -1;
    }
    wxString cell(const wxString& label)
    {
        const int r = rowOf(label);
        // A missing row reads as "<no row>", so an expectation on it fails with a visible message
        // instead of reading row -1.
        return r < 0 ? wxString("<no row>") : grid()->GetCellValue(r, 0);
    }
    // Opens the row's editor as a click does.
    wxControl* openEditor(const wxString& label)
    {
        const int r = rowOf(label);
        if (r < 0)
            return nullptr;
        // The cursor has to be on the cell first, because `EnableCellEditControl` opens the editor
        // at the cursor. On a read-only cell, no editor opens and `nullptr` is returned.
        grid()->SetGridCursor(r, 0);
        grid()->EnableCellEditControl();
        if (!grid()->IsCellEditControlEnabled())
            return nullptr;
        // The smart pointer releases the reference that `GetCellEditor` hands out. The control
        // itself stays owned by the grid.
        wxGridCellEditorPtr editor(grid()->GetCellEditor(r, 0));
        return editor->GetControl();
    }
    // Picks an entry of the row's choice list, as the user does.
    void pick(const wxString& label, const wxString& text)
    {
        // The cast yields `nullptr` when the row is missing, is read-only, or uses a text editor;
        // the assertion then ends the calling test.
        auto* combo = dynamic_cast<wxComboBox*>(openEditor(label));
        ASSERT_NE(combo, nullptr) << label.utf8_str();
        ASSERT_TRUE(combo->SetStringSelection(text)) << text.utf8_str();
        // `SetStringSelection` sends no event, so the `wxEVT_COMBOBOX` a user's pick would raise
        // is built and processed by hand.
        wxCommandEvent picked(wxEVT_COMBOBOX, combo->GetId());
        picked.SetEventObject(combo);
        picked.SetString(text);
        combo->GetEventHandler()->ProcessEvent(picked);
    }
    // Leaves the cell, which closes its editor.
    void leaveCell()
    {
        // Closing the editor writes its value back to the cell. The mappings and flags that tests
        // check after `leaveCell` are applied at this step.
        if (grid()->IsCellEditControlEnabled())
            grid()->DisableCellEditControl();
    }
    // Runs "Show data sample" and returns the window it opened, if any.
    wxDialog* openDataSample()
    {
        // The children are snapshotted first; the dialog that opened is the child missing from the
        // snapshot. If there are several, the last one found is returned, and `nullptr` if none
        // opened.
        const wxWindowList before = frame->GetChildren();
        wxCommandEvent ev;
        frame->OnShowDataSample(ev);
        wxDialog* window = nullptr;
        for (wxWindow* w : frame->GetChildren())
            if (auto* d = dynamic_cast<wxDialog*>(w); d && !before.Find(w))
                window = d;
        return window;
    }

    TempHome home;
    TempDatabase t;
    SessionOn session{t};
    MainFrame* frame = nullptr;
    wxTreeItemId root, orders, id, name, extra;
};

} // namespace

TEST_F(PropertiesGridTest, SelectionFillsTheGridAndShowsTheMappedColumn)
{
    // Maps the table by hand, then maps `id` to ID with the primary-key argument set, which the
    // grid shows as Yes.
    frame->setMapping(orders, nullptr, "ORDERS", false);
    frame->setMapping(id, nullptr, "ID", true);
    frame->inputTree->SelectItem(id);
    // A field gets 15 rows and a table 4, as checked below; the root gets none.
    EXPECT_EQ(grid()->GetNumberRows(), 15);
    EXPECT_EQ(cell("Input node name"), "id");
    EXPECT_EQ(cell("Firebird table"), "ORDERS");
    EXPECT_EQ(cell("Firebird column"), "ID");
    EXPECT_EQ(cell("Primary key"), "Yes");
    EXPECT_EQ(cell("NULLs"), "0 records (0.00%)");
    EXPECT_TRUE(grid()->IsReadOnly(rowOf("Input node name"), 0));
    // Read-only rows are painted in the label background; editable rows are pale yellow with black
    // text.
    EXPECT_EQ(grid()->GetCellBackgroundColour(rowOf("Input node name"), 0).GetRGB(),
              grid()->GetLabelBackgroundColour().GetRGB());
    EXPECT_FALSE(grid()->IsReadOnly(rowOf("Firebird column"), 0));
    EXPECT_EQ(grid()->GetCellBackgroundColour(rowOf("Firebird column"), 0).GetRGB(),
              wxColour(255, 255, 197).GetRGB());
    EXPECT_EQ(grid()->GetCellTextColour(rowOf("Firebird column"), 0).GetRGB(),
              wxBLACK->GetRGB());
    const wxTreeItemId shown = frame->databaseTree->GetSelection();
    ASSERT_TRUE(shown.IsOk());
    EXPECT_TRUE(frame->databaseTree->GetItemText(shown).StartsWith("ID"))
        << "the mapped column is selected in the database tree";
    EXPECT_GE(grid()->GetRowLabelSize(), 1);
    EXPECT_GE(grid()->GetColSize(0), 0);

    auto* combo = dynamic_cast<wxComboBox*>(openEditor("Firebird column"));
    ASSERT_NE(combo, nullptr);
    wxArrayString expected;
    // The list holds the two special entries followed by the mapped table's columns: ID, NAME and
    // NOTE.
    for (const char* s : {"[none]", "[create new...]", "ID", "NAME", "NOTE"})
        expected.Add(s);
    EXPECT_EQ(combo->GetStrings(), expected);
    leaveCell();

    frame->inputTree->SelectItem(orders);
    EXPECT_EQ(grid()->GetNumberRows(), 4);
    frame->inputTree->SelectItem(root);
    EXPECT_EQ(grid()->GetNumberRows(), 0) << "the root has no properties";
}

TEST_F(PropertiesGridTest, FieldOfAnUnmappedTableHasNothingToChoose)
{
    frame->inputTree->SelectItem(name);
    // With its table unmapped, a field has no columns to offer, so the column row shows [none] and
    // is read-only.
    EXPECT_EQ(cell("Firebird table"), "[none]");
    EXPECT_EQ(cell("Firebird column"), "[none]");
    EXPECT_TRUE(grid()->IsReadOnly(rowOf("Firebird column"), 0));
}

TEST_F(PropertiesGridTest, ChoosingATableMapsItsColumnsAndNoneClearsThem)
{
    frame->inputTree->SelectItem(orders);
    // The pick shows in the cell at once, but the mapping of the table and its fields is applied
    // only when the cell is left.
    pick("Firebird table", "ORDERS");
    EXPECT_EQ(cell("Firebird table"), "ORDERS") << "in the cell without leaving it";
    leaveCell();
    EXPECT_EQ(node(orders)->dbName, "ORDERS");
    EXPECT_EQ(node(id)->dbName, "ID");
    EXPECT_TRUE(node(id)->primaryKey);
    EXPECT_EQ(node(name)->dbName, "NAME");
    // `id` and `name` find same-named columns in ORDERS; `extra` has no match and stays unmapped.
    EXPECT_TRUE(node(extra)->dbName.empty());
    EXPECT_EQ(frame->databaseTree->GetItemText(frame->databaseTree->GetSelection()), "ORDERS");
    EXPECT_TRUE(frame->settings.isModified());

    // Choosing [none] for the table clears the table and every field mapped into it.
    pick("Firebird table", "[none]");
    leaveCell();
    for (auto item : {orders, id, name})
        EXPECT_TRUE(node(item)->dbName.empty()) << frame->inputTree->GetItemText(item);
}

// A refresh keeps a mapping whose name the database now spells otherwise
// and gives it that spelling; the grid of the selected item shows it at
// once, not only after another item was selected.
TEST_F(PropertiesGridTest, RefreshShowsTheDatabasesNewSpellingOfAKeptMapping)
{
    // The steps share state: each statement works on the schema the previous step left. For
    // example, the second step re-creates the table with "Name", which the first step produced, so
    // their order matters.
    frame->setMapping(orders, nullptr, "ORDERS", false);
    frame->setMapping(id, nullptr, "ID", true);
    frame->setMapping(name, nullptr, "NAME", false);
    struct Step
    {
        wxTreeItemId item;
        const char* sql;
        const char* label;
        const char* before;
        const char* after;
        const char* why;
    };
    const Step steps[] = {
        {name, "alter table ORDERS alter column NAME to \"Name\"", "Firebird column", "NAME", "Name",
         "the selected field's column, now spelled in other case"},
        {name,
         "drop table ORDERS; create table \"Orders\" (ID integer not null primary key, \"Name\" varchar(20))",
         "Firebird table", "ORDERS", "Orders", "the selected field's table, now spelled in other case"},
        {orders,
         "drop table \"Orders\"; create table \"oRDERS\" (ID integer not null primary key, \"Name\" varchar(20))",
         "Firebird table", "Orders", "oRDERS", "the selected table itself, now spelled in other case"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        frame->inputTree->SelectItem(s.item);
        ASSERT_EQ(cell(s.label), s.before) << "the grid shows the old spelling first";
        t.exec(s.sql);
        wxCommandEvent refresh;
        ShownBox mismatch;
        // Runs the refresh with any message box recorded. A count of zero means no mapping was
        // dropped as a mismatch.
        wxTEST_DIALOG(frame->OnRefresh(refresh), RecordBoxes(&mismatch));
        EXPECT_EQ(mismatch.count, 0) << "nothing was dropped: " << mismatch.message;
        EXPECT_EQ(frame->inputTree->GetSelection(), s.item);
        EXPECT_EQ(cell(s.label), s.after) << "the grid follows the kept mapping's new spelling";
    }
    EXPECT_EQ(node(name)->dbName, "Name");
    EXPECT_EQ(node(orders)->dbName, "oRDERS");
}

TEST_F(PropertiesGridTest, APickIsAppliedOnceAndANewTextEditorsFirstEditCounts)
{
    frame->inputTree->SelectItem(name);
    // The guard is expected to be set on filling and to stay set until an editor is shown.
    EXPECT_TRUE(frame->cellChangeGuard) << "no editor shown since the grid was filled";
    pick("Treat empty as...", "Empty string");
    EXPECT_FALSE(node(name)->treatEmptyAsNull);
    leaveCell();
    EXPECT_EQ(cell("Treat empty as..."), "Empty string");

    // A second notice of the same edit is refused.
    const int row = rowOf("Treat empty as...");
    // Changes the cell and sends a second cell-changed event for the edit already applied. The
    // frame must veto it and leave the node as it was.
    grid()->SetCellValue(row, 0, "NULL");
    wxGridEvent again(grid()->GetId(), wxEVT_GRID_CELL_CHANGED, grid(), row, 0);
    grid()->GetEventHandler()->ProcessEvent(again);
    EXPECT_FALSE(again.IsAllowed());
    EXPECT_FALSE(node(name)->treatEmptyAsNull);

    // The first edit in a text editor created just now is applied.
    auto* text = dynamic_cast<wxTextCtrl*>(openEditor("Date format"));
    ASSERT_NE(text, nullptr);
    text->SetValue("%d.%m.%Y");
    leaveCell();
    EXPECT_EQ(node(name)->dateFormat, "%d.%m.%Y");

    pick("Primary key", "Yes");
    leaveCell();
    EXPECT_TRUE(node(name)->primaryKey);
    // Setting the primary key also switches the tree item's icon to the key icon.
    EXPECT_EQ(frame->inputTree->GetItemImage(name), treeIconKey) << "the icon follows";
}

TEST_F(PropertiesGridTest, ChoosingAKeyColumnTicksPrimaryKey)
{
    frame->setMapping(orders, nullptr, "ORDERS", false);
    frame->inputTree->SelectItem(extra);
    EXPECT_EQ(cell("Primary key"), "No");
    // ID is the table's primary key, so mapping to it ticks Primary key and makes the item bold.
    // Choosing [none] later unticks it.
    pick("Firebird column", "ID");
    leaveCell();
    EXPECT_EQ(node(extra)->dbName, "ID");
    EXPECT_TRUE(node(extra)->primaryKey);
    EXPECT_EQ(cell("Primary key"), "Yes");
    EXPECT_TRUE(frame->inputTree->IsBold(extra));

    pick("Firebird column", "[none]");
    leaveCell();
    EXPECT_TRUE(node(extra)->dbName.empty());
    EXPECT_FALSE(node(extra)->primaryKey);
    EXPECT_EQ(cell("Primary key"), "No");
}

TEST_F(PropertiesGridTest, CreateNewTableCancelledOrExecuted)
{
    frame->setMapping(orders, nullptr, "ORDERS", false);
    // `extra` is mapped to NOTE, a column that the new table created below lacks.
    frame->setMapping(extra, nullptr, "NOTE", false); // by hand, to a column the new table lacks
    frame->inputTree->SelectItem(orders);

    SqlDialogRun cancelled;
    ChoiceRun keys;
    // The dialogs are handled in order: a choice dialog where entry 0 is picked, then the SQL
    // dialog, cancelled here.
    wxTEST_DIALOG(pick("Firebird table", "[create new...]"), ExpectChoices(&keys, picks({0})),
                  ExpectSqlDialog(&cancelled, false));
    leaveCell();
    EXPECT_EQ(cancelled.count, 1);
    EXPECT_EQ(cancelled.title, "Add new table");
    // After a cancel, the cell goes back to the previously mapped table and the node keeps its
    // mapping.
    EXPECT_EQ(cell("Firebird table"), "ORDERS") << "the row goes back to its table";
    EXPECT_EQ(node(orders)->dbName, "ORDERS");

    // Executed under a new name: the fields are mapped into the new table.
    SqlDialogRun run;
    ChoiceRun keys2;
    // The SQL dialog is confirmed with an edited statement that creates SHIPMENTS instead of the
    // proposed table.
    wxTEST_DIALOG(pick("Firebird table", "[create new...]"), ExpectChoices(&keys2, picks({0})),
                  ExpectSqlDialog(&run, true,
                                  "create table SHIPMENTS (ID integer not null primary key, "
                                  "NAME varchar(5))"));
    leaveCell();
    EXPECT_EQ(run.count, 1);
    EXPECT_EQ(cell("Firebird table"), "SHIPMENTS");
    EXPECT_EQ(node(orders)->dbName, "SHIPMENTS");
    EXPECT_EQ(node(id)->dbName, "ID");
    EXPECT_TRUE(node(id)->primaryKey);
    EXPECT_EQ(node(name)->dbName, "NAME");
    EXPECT_TRUE(node(extra)->dbName.empty())
        << "a field mapped into the previous table keeps no mapping the new one lacks";
    // The table row's editor list is rebuilt so it includes the new table; `FindString` is called
    // case-sensitively.
    wxGridCellEditorPtr editor(grid()->GetCellEditor(rowOf("Firebird table"), 0));
    auto* better = dynamic_cast<BetterGridCellChoiceEditor*>(editor.get());
    ASSERT_NE(better, nullptr);
    auto* combo = dynamic_cast<wxComboBox*>(better->GetControl());
    ASSERT_NE(combo, nullptr);
    EXPECT_NE(combo->FindString("SHIPMENTS", true), wxNOT_FOUND) << "the list knows the new table";
}

TEST_F(PropertiesGridTest, CreateNewTableThatMakesNoTableKeepsTheMappings)
{
    frame->setMapping(orders, nullptr, "ORDERS", false);
    frame->setMapping(id, nullptr, "ID", true);
    frame->setMapping(name, nullptr, "NAME", false);
    frame->inputTree->SelectItem(orders);

    // OK, but the statement was edited into one that creates no table.
    SqlDialogRun run;
    ChoiceRun keys;
    // The edited statement alters ORDERS instead of creating a table. It runs, but since no new
    // table exists, every existing mapping is kept.
    wxTEST_DIALOG(pick("Firebird table", "[create new...]"), ExpectChoices(&keys, picks({0})),
                  ExpectSqlDialog(&run, true, "alter table ORDERS add EXTRA integer"));
    leaveCell();
    EXPECT_EQ(run.count, 1);
    EXPECT_EQ(t.scalar("select count(*) from rdb$relation_fields where rdb$relation_name = 'ORDERS' "
                       "and rdb$field_name = 'EXTRA'"),
              "1")
        << "the edited statement ran";
    EXPECT_EQ(cell("Firebird table"), "ORDERS");
    EXPECT_EQ(node(orders)->dbName, "ORDERS");
    EXPECT_EQ(node(id)->dbName, "ID");
    EXPECT_TRUE(node(id)->primaryKey);
    EXPECT_EQ(node(name)->dbName, "NAME");
    EXPECT_TRUE(frame->inputTree->IsBold(name));

    // The same for a column: a statement that adds none to the table.
    frame->setMapping(extra, nullptr, "NOTE", false);
    frame->inputTree->SelectItem(extra);
    SqlDialogRun column;
    // Column creation opens only the SQL dialog, with no choice dialog first. Its statement here
    // creates a table rather than a column of ORDERS, so NOTE stays mapped.
    wxTEST_DIALOG(pick("Firebird column", "[create new...]"),
                  ExpectSqlDialog(&column, true, "create table ELSEWHERE (A integer)"));
    leaveCell();
    EXPECT_EQ(column.title, "Add new column");
    EXPECT_EQ(cell("Firebird column"), "NOTE");
    EXPECT_EQ(node(extra)->dbName, "NOTE");
    frame->inputTree->SelectItem(orders);

    // An unmapped table stays unmapped.
    frame->setMapping(orders, nullptr, "", false);
    SqlDialogRun again;
    ChoiceRun keys2;
    wxTEST_DIALOG(pick("Firebird table", "[create new...]"), ExpectChoices(&keys2, picks({0})),
                  ExpectSqlDialog(&again, true, "alter table ORDERS add EXTRA2 integer"));
    leaveCell();
    EXPECT_EQ(cell("Firebird table"), "[none]");
    EXPECT_TRUE(node(orders)->dbName.empty());
}

TEST_F(PropertiesGridTest, CreateNewColumnQuotesTheTableName)
{
    // The table is mapped to the name Q"T, which contains a double quote.
    frame->setMapping(orders, nullptr, "Q\"T", false);
    frame->inputTree->SelectItem(extra);

    SqlDialogRun cancelled;
    wxTEST_DIALOG(pick("Firebird column", "[create new...]"), ExpectSqlDialog(&cancelled, false));
    leaveCell();
    EXPECT_EQ(cancelled.title, "Add new column");
    EXPECT_EQ(cell("Firebird column"), "[none]");
    EXPECT_TRUE(node(extra)->dbName.empty());

    SqlDialogRun run;
    wxTEST_DIALOG(pick("Firebird column", "[create new...]"), ExpectSqlDialog(&run, true));
    leaveCell();
    // The proposed statement quotes the table name, doubling its inner quote, and names the column
    // EXTRA after the node `extra`.
    EXPECT_TRUE(run.initialSql.StartsWith("ALTER TABLE \"Q\"\"T\"\nADD \"EXTRA\""))
        << run.initialSql.utf8_str();
    EXPECT_EQ(cell("Firebird column"), "EXTRA");
    EXPECT_EQ(node(extra)->dbName, "EXTRA");
    EXPECT_EQ(t.scalar("select count(*) from rdb$relation_fields where rdb$relation_name = "
                       "'Q\"T' and rdb$field_name = 'EXTRA'"),
              "1");
}

TEST_F(PropertiesGridTest, DataSampleWindowShowsTheTablesSamplesAndGoesWhenClosed)
{
    // `id` gets 3 samples, `name` gets 12 and `extra` none, so the sample grid has 12 rows, the
    // longest column's count.
    for (const char* v : {"1", "2", "3"})
        node(id)->addSample(v);
    for (int i = 0; i < 12; ++i)
        node(name)->addSample(wxString::Format("n%d", i));
    // A virtual value column is left out of the sample window; a link column shows the samples of
    // its master node, here `id`.
    const wxTreeItemId virt = add(orders, "v");
    node(virt)->type = NodeKind::VirtualValue;
    const wxTreeItemId link = add(orders, "link");
    node(link)->type = NodeKind::Link;
    node(link)->masterNode = node(id);
    frame->inputTree->SelectItem(name); // a field stands for its table
    // Runs the update-UI handlers so the menu's enabled state reflects the current selection.
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(idShowDataSample));

    // A small main window in a corner: the sample window is centred on the
    // screen, not over the main window.
    frame->SetSize(0, 0, 300, 200);
    wxDialog* window = openDataSample();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetTitle(), "Data sample from: orders");
    EXPECT_TRUE(window->IsShown());
    EXPECT_FALSE(window->IsModal());
    const wxRect screen = wxDisplay(window).GetClientArea();
    const wxRect shown = window->GetRect();
    // A tolerance of 2 pixels absorbs rounding from halving odd widths and heights.
    EXPECT_NEAR(shown.x + shown.width / 2, screen.x + screen.width / 2, 2) << "centred across the screen";
    EXPECT_NEAR(shown.y + shown.height / 2, screen.y + screen.height / 2, 2) << "and down it";
    auto* g = dynamic_cast<wxGrid*>(window->FindWindow("grid"));
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->GetNumberCols(), 4) << "id, name, extra and the link; not the virtual column";
    EXPECT_EQ(g->GetColLabelValue(0), "id");
    EXPECT_EQ(g->GetColLabelValue(3), "link");
    EXPECT_EQ(g->GetNumberRows(), 12);
    EXPECT_EQ(g->GetCellValue(11, 1), "n11");
    // `id` has only rows 0 to 2 filled, so row 3 is empty.
    EXPECT_EQ(g->GetCellValue(3, 0), "") << "id has three samples";
    // Row 2 of the link column is the third sample of `id`, which is "3".
    EXPECT_EQ(g->GetCellValue(2, 3), "3") << "the link shows its element's texts";
    EXPECT_EQ(g->GetCellValue(0, 2), "");
    EXPECT_FALSE(g->IsEditable());

    window->Close();
    // `Close` defers destruction; processing idle runs the pending deletion before the check.
    wxTheApp->ProcessIdle(); // deferred destruction happens at idle
    bool stillThere = false;
    // Only the pointer values are compared, so the possibly freed window is never dereferenced.
    for (wxWindow* w : frame->GetChildren())
        stillThere = stillThere || w == window;
    EXPECT_FALSE(stillThere) << "a closed sample window is destroyed, not hidden";
}

// GTK ends a text at a NUL: a heading "ci<NUL>ty" showed as "ci" in the
// input tree (its type hidden), in the properties grid and in the data
// sample window, and a sample "A<NUL>B" as "A". Each shows the mark; the
// node keeps its name and samples.
TEST_F(PropertiesGridTest, ANulInAHeadingOrSampleShowsAsItsMarkWhereverItIsShown)
{
    FailOnToolkitCriticals criticals;
    const wxString nul(wxUniChar(0));
    const wxString mark{wxUniChar(shownNulMark)};
    // The table node's name is changed directly; `updateItemTexts` below rebuilds the shown texts
    // as a load would.
    node(orders)->name = "ord" + nul + "ers";
    const wxTreeItemId city = add(orders, "ci" + nul + "ty");
    node(city)->records = 10;
    for (const wxString& v : {"A" + nul + "B", wxString("xyz")})
        node(city)->addSample(v);
    frame->updateItemTexts(frame->inputTree->GetRootItem()); // as after a load
    frame->inputTree->SelectItem(city);
    // Forces a paint so the texts actually reach the toolkit, where a NUL would cut them short.
    frame->Update(); // drawn for real: the texts go to the toolkit

    wxDialog* window = openDataSample();
    ASSERT_NE(window, nullptr);
    window->Update();
    auto* samples = dynamic_cast<wxGrid*>(window->FindWindow("grid"));
    ASSERT_NE(samples, nullptr);
    ASSERT_EQ(samples->GetNumberCols(), 4) << "id, name, extra and ci<NUL>ty";

    struct Row { const char* why; wxString shown; wxString expected; };
    const Row rows[] = {
        {"the input tree: the name whole, then its type and nulls", frame->inputTree->GetItemText(city),
         "ci" + mark + "ty varchar(3)       NOT NULL"},
        {"the input tree's table item", frame->inputTree->GetItemText(orders).BeforeFirst(' '),
         "ord" + mark + "ers"},
        {"the properties grid's name row", cell("Input node name"), "ci" + mark + "ty"},
        {"the sample window's title", window->GetTitle(), "Data sample from: ord" + mark + "ers"},
        {"the sample window's column label", samples->GetColLabelValue(3), "ci" + mark + "ty"},
        {"a sample with a NUL inside", samples->GetCellValue(0, 3), "A" + mark + "B"},
        {"a sample without", samples->GetCellValue(1, 3), "xyz"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.shown, r.expected) << r.why;
    // The node's stored name keeps the real NUL; only the texts handed to the widgets carry the
    // mark.
    EXPECT_EQ(node(city)->name, "ci" + nul + "ty") << "only the shown text is marked";
    // Destroyed directly, since the test ends here and nothing waits for idle processing.
    window->Destroy();
}
