// The "&Database" commands from the main window against a real embedded
// database, and the CREATE TABLE text built from an input table node.
#include "gui/MainFrame.h"

#include "GuiTestHelpers.h"
#include "core/Errors.h"
#include "core/NodeData.h"
#include "core/ShownText.h"
#include "core/TableMetadata.h"
#include "core/TreeIcons.h"

#include <gtest/gtest.h>
#include <wx/menu.h>

#include <iterator>

namespace {

// Builds a node with the given emptyAsNull and the same date, time and timestamp formats for every
// test here.
NodeData* newNode(const wxString& name, bool emptyAsNull = true)
{
    return new NodeData(name, emptyAsNull, true, "%Y-%m-%d", "%H:%M:%S", "%Y-%m-%dT%H:%M:%S",
                        "");
}

class DatabaseCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stops the test at once if the session could not connect to the temporary database.
        ASSERT_TRUE(session.connected);
        frame = new MainFrame();
    }
    void TearDown() override { frame->Destroy(); }

    wxTreeCtrl* tree() { return frame->databaseTree; }
    // The table's item in the database tree; tests use IsOk to tell whether the table is listed.
    wxTreeItemId table(const char* name) { return frame->findDatabaseTableItem(name, true); }
    wxTreeItemId column(const char* tableName, const char* name)
    {
        return frame->findDatabaseColumnItem(table(tableName), name, true);
    }
    wxString selectedText() { return tree()->GetItemText(tree()->GetSelection()); }

    // Declared before session, so the database exists when session connects, and session is
    // destroyed first.
    TempDatabase t;
    SessionOn session{t};
    MainFrame* frame = nullptr;
    // A default event passed when a handler is called directly rather than through the command
    // table.
    wxCommandEvent ev;
};

TEST_F(DatabaseCommandsTest, EnabledWithARootAndTableCommandsNeedATable)
{
    frame->loadDatabaseTree();
    EXPECT_TRUE(frame->isCommandEnabled(idRefresh));
    EXPECT_TRUE(frame->isCommandEnabled(idRunQuery));
    EXPECT_TRUE(frame->isCommandEnabled(idConnectionInformation));
    EXPECT_FALSE(frame->isCommandEnabled(idDeleteFromTable)) << "only the root is selected";
    EXPECT_FALSE(frame->isCommandEnabled(idAddPrimaryKey));

    t.exec("create table T (A integer)");
    frame->loadDatabaseTree();
    tree()->SelectItem(column("T", "A"));
    EXPECT_TRUE(frame->isCommandEnabled(idDeleteFromTable)) << "a column counts as its table";
    EXPECT_TRUE(frame->isCommandEnabled(idAddPrimaryKey));

    // Runs the update handlers so the menu bar's enabled state is checked as well as
    // isCommandEnabled.
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    wxMenuBar* bar = frame->GetMenuBar();
    for (int id : {idRefresh, idRunQuery, idDeleteFromTable, idAddPrimaryKey,
                   idConnectionInformation})
        EXPECT_TRUE(bar->IsEnabled(id)) << id;
}

TEST_F(DatabaseCommandsTest, RunQueryCreatesATableListedAfterTheRefresh)
{
    frame->loadDatabaseTree();
    SqlDialogRun run;
    ShownBox box;
    // The SQL dialog is answered with OK and the given statement; RecordBoxes records the success
    // box that follows.
    wxTEST_DIALOG(frame->OnRunQuery(ev),
                  ExpectSqlDialog(&run, true, "create table Q (A integer)"),
                  RecordBoxes(&box));
    EXPECT_EQ(run.title, "Run a quick query");
    EXPECT_EQ(run.initialSql, "") << "the quick query starts empty";
    EXPECT_EQ(box.count, 1);
    EXPECT_EQ(box.message, "Query executed successfully");
    EXPECT_EQ(box.caption, "SQL query");
    EXPECT_TRUE(box.style & wxICON_INFORMATION);
    EXPECT_TRUE(table("Q").IsOk()) << "the tree is refreshed after the statement ran";
}

TEST_F(DatabaseCommandsTest, CancelledQueryShowsNothingAndDoesNotRefresh)
{
    frame->loadDatabaseTree();
    // Created after the tree is loaded, so it is listed only if a refresh happens.
    t.exec("create table LATER (A integer)");
    SqlDialogRun run;
    ShownBox box;
    wxTEST_DIALOG(frame->OnRunQuery(ev), ExpectSqlDialog(&run, false), RecordBoxes(&box));
    EXPECT_EQ(run.count, 1);
    EXPECT_EQ(box.count, 0) << "no success message after a cancel";
    EXPECT_FALSE(table("LATER").IsOk()) << "no refresh after a cancel";
}

TEST_F(DatabaseCommandsTest, RefreshRestoresTheSelectedTable)
{
    t.exec("create table A1 (X integer, Y integer); create table B2 (Z integer);"
           "create table C3 (W integer)");
    frame->inputTree->AddRoot("input.csv"); // the reselection belongs to an open project
    frame->loadDatabaseTree();

    struct Case
    {
        const char* selectTable;
        const char* selectColumn; // nullptr: the table itself
        bool expand;
        const char* expectSelected;
        bool expectExpanded;
    } cases[] = {
        {"B2", nullptr, true, "B2", true},
        {"A1", "Y", true, "A1", true},     // a column stands for its table
        {"C3", nullptr, false, "C3", false},
        {nullptr, nullptr, false, "Firebird database", true}, // the root stays selected
    };
    for (const Case& c : cases) {
        if (c.selectTable) {
            const wxTreeItemId tab = table(c.selectTable);
            if (c.expand)
                tree()->Expand(tab);
            tree()->SelectItem(c.selectColumn ? column(c.selectTable, c.selectColumn) : tab);
        } else {
            tree()->SelectItem(tree()->GetRootItem());
        }
        frame->OnRefresh(ev);
        EXPECT_EQ(selectedText(), c.expectSelected) << c.expectSelected;
        EXPECT_EQ(tree()->IsExpanded(tree()->GetSelection()), c.expectExpanded)
            << c.expectSelected;
        // The restored selection must also be scrolled into view.
        EXPECT_TRUE(tree()->IsVisible(tree()->GetSelection())) << c.expectSelected;
    }

    tree()->SelectItem(table("B2"));
    // B2 is dropped while selected, so the refresh cannot find it again.
    t.exec("drop table B2");
    frame->OnRefresh(ev);
    EXPECT_EQ(tree()->GetSelection(), tree()->GetRootItem())
        << "a vanished table leaves the new root selected";
}

TEST_F(DatabaseCommandsTest, DeleteFromTableEmptiesTheSelectedTableEvenWithAQuoteInItsName)
{
    // The table's name is We"ird; in SQL the inner quote is doubled.
    t.exec("create table \"We\"\"ird\" (A integer); insert into \"We\"\"ird\" values (1);"
           "insert into \"We\"\"ird\" values (2)");
    frame->inputTree->AddRoot("input.csv");
    frame->loadDatabaseTree();
    tree()->SelectItem(column("We\"ird", "A"));

    SqlDialogRun run;
    wxTEST_DIALOG(frame->OnDeleteFromTable(ev), ExpectSqlDialog(&run, true));
    EXPECT_EQ(run.title, "Run a query");
    // The offered statement quotes the name and doubles its inner quote, so it runs as given.
    EXPECT_EQ(run.initialSql, "DELETE FROM \"We\"\"ird\"");
    EXPECT_EQ(t.scalar("select count(*) from \"We\"\"ird\""), "0");
    EXPECT_EQ(selectedText(), "We\"ird") << "refreshed with the table selected again";
}

TEST_F(DatabaseCommandsTest, DeleteFromTableCancelledKeepsTheRows)
{
    t.exec("create table T (A integer); insert into T values (1)");
    frame->loadDatabaseTree();
    tree()->SelectItem(table("T"));
    SqlDialogRun run;
    wxTEST_DIALOG(frame->OnDeleteFromTable(ev), ExpectSqlDialog(&run, false));
    EXPECT_EQ(t.scalar("select count(*) from T"), "1");
}

TEST_F(DatabaseCommandsTest, TableCommandsDoNothingWithTheRootSelected)
{
    t.exec("create table T (A integer not null); insert into T values (1)");
    frame->loadDatabaseTree();
    ASSERT_EQ(tree()->GetSelection(), tree()->GetRootItem());
    SqlDialogRun run;
    ChoiceRun choice;
    // Both expectations are optional so the test does not fail on a missing dialog; the counts
    // below show that none showed.
    wxTEST_DIALOG(frame->OnDeleteFromTable(ev), ExpectSqlDialog(&run, false).Optional());
    wxTEST_DIALOG(frame->OnAddPrimaryKey(ev), ExpectChoices(&choice, picks({0})).Optional());
    EXPECT_EQ(run.count, 0) << "the root was taken for a table";
    EXPECT_EQ(choice.count, 0) << "the root was taken for a table";
    EXPECT_EQ(t.scalar("select count(*) from T"), "1");
}

TEST_F(DatabaseCommandsTest, AddPrimaryKeyFromTheChosenColumns)
{
    // Declared C, B, A; the choice lists them sorted as A, B, C. Picks {1, 0} are B and A, yet the
    // statement names A then B, in list order.
    t.exec("create table K (C integer, B integer not null, A integer not null)");
    frame->loadDatabaseTree();
    tree()->SelectItem(table("K"));

    ChoiceRun choice;
    SqlDialogRun run;
    wxTEST_DIALOG(frame->OnAddPrimaryKey(ev), ExpectChoices(&choice, picks({1, 0})),
                  ExpectSqlDialog(&run, true));
    EXPECT_EQ(choice.caption, "K");
    EXPECT_TRUE(choice.message.Contains("Select primary key columns")) << choice.message;
    ASSERT_EQ(choice.choices.size(), 3u);
    EXPECT_EQ(choice.choices[0], "A");
    EXPECT_EQ(choice.choices[1], "B");
    EXPECT_EQ(choice.choices[2], "C");
    EXPECT_TRUE(choice.preselected.empty()) << "nothing preselected";
    EXPECT_EQ(run.title, "Run a query");
    EXPECT_EQ(run.initialSql, "ALTER TABLE \"K\" ADD PRIMARY KEY (\n\"A\",\"B\")")
        << "chosen columns in list order";
    // After the refresh both key columns show the key icon and C keeps the field icon.
    EXPECT_EQ(tree()->GetItemImage(column("K", "A")), treeIconKey) << "refreshed";
    EXPECT_EQ(tree()->GetItemImage(column("K", "B")), treeIconKey);
    EXPECT_EQ(tree()->GetItemImage(column("K", "C")), treeIconField);
}

TEST_F(DatabaseCommandsTest, AddPrimaryKeyStopsWhenNothingIsChosen)
{
    t.exec("create table K (A integer not null)");
    frame->loadDatabaseTree();
    tree()->SelectItem(column("K", "A"));
    // Both an OK with nothing chosen and a cancel must stop at the choice.
    for (bool ok : {false, true}) {
        ChoiceRun choice;
        // No SQL dialog may follow: an unexpected one fails the test.
        wxTEST_DIALOG(frame->OnAddPrimaryKey(ev), ExpectChoices(&choice, wxArrayInt(), ok));
        EXPECT_EQ(choice.count, 1);
    }
}

TEST_F(DatabaseCommandsTest, AddPrimaryKeyOnANullableColumnShowsTheRefusal)
{
    // A is nullable, so the database refuses the key; the error box shows and A keeps the field
    // icon.
    t.exec("create table K (A integer)");
    frame->loadDatabaseTree();
    tree()->SelectItem(table("K"));
    ChoiceRun choice;
    SqlDialogRun run;
    ShownBox box;
    wxTEST_DIALOG(frame->OnAddPrimaryKey(ev), ExpectChoices(&choice, picks({0})),
                  ExpectSqlDialog(&run, true), RecordBoxes(&box));
    EXPECT_EQ(box.caption, "Database error");
    EXPECT_EQ(tree()->GetItemImage(column("K", "A")), treeIconField);
}

TEST_F(DatabaseCommandsTest, ConnectionInformationLines)
{
    frame->loadDatabaseTree();
    // The settings are set directly so every line of the message is known; an empty server gives
    // "Server: " with nothing after it.
    frame->settings.set("server", "");
    frame->settings.set("database_path", "/data/x.fdb");
    frame->settings.set("user", "SYSDBA");
    frame->settings.set("database_charset", "UTF8");
    ShownBox box;
    wxCommandEvent menu(wxEVT_MENU, idConnectionInformation); // through the command table
    wxTEST_DIALOG(frame->ProcessWindowEvent(menu), RecordBoxes(&box));
    EXPECT_EQ(box.count, 1);
    EXPECT_EQ(box.caption, "Connection properties");
    EXPECT_TRUE(box.style & wxICON_INFORMATION);
    // The last line carries the version the session reports.
    const wxString version = getDatabaseSession().getServerVersion();
    EXPECT_TRUE(version.Contains("Firebird")) << version;
    EXPECT_EQ(box.message, "Server: \nDatabase: /data/x.fdb\nUsername: SYSDBA\n"
                           "Connection character set: UTF8\n\n"
                           "Database default character set: UTF8\nFirebird version: " +
                               version);
}

TEST_F(DatabaseCommandsTest, ConnectionInformationWithAMissingSettingThrows)
{
    frame->loadDatabaseTree();
    frame->settings.set("server", "");
    // Only server is set here, so the handler meets an unset setting and lets TovError escape.
    EXPECT_THROW(frame->OnConnectionInformation(ev), TovError);
}

// CREATE TABLE from an input table node.
class CreateTableTest : public DatabaseCommandsTest
{
protected:
    // root / ORDERS (3 records): ID always set, NAME empty once, LINES (nested table)
    void SetUp() override
    {
        DatabaseCommandsTest::SetUp();
        wxTreeCtrl* in = frame->inputTree;
        root = in->AddRoot("input.xml");
        NodeData* ordersNode = newNode("ORDERS");
        // Three records: ID has a value in each and gets NOT NULL, while NAME's one empty value
        // leaves it nullable.
        ordersNode->records = 3;
        orders = in->AppendItem(root, "ORDERS", -1, -1, ordersNode);
        NodeData* idNode = newNode("ID");
        NodeData* nameNode = newNode("NAME");
        for (const char* v : {"1", "2", "3"})
            idNode->addSample(v);
        for (const char* v : {"ann", "", "bo"})
            nameNode->addSample(v);
        id = in->AppendItem(orders, "ID", -1, -1, idNode);
        name = in->AppendItem(orders, "NAME", -1, -1, nameNode);
        lines = in->AppendItem(orders, "LINES", -1, -1, newNode("LINES"));
        in->AppendItem(lines, "QTY", -1, -1, newNode("QTY"));
        // Types come from the nodes themselves, so the expected text follows whatever
        // getTypeText(true) derives from the samples.
        idType = idNode->getTypeText(true);
        nameType = nameNode->getTypeText(true);
    }

    wxTreeItemId root, orders, id, name, lines;
    wxString idType, nameType;
};

TEST_F(CreateTableTest, WithTheKeyChosenTheStatementRuns)
{
    ChoiceRun choice;
    wxString sql;
    // Given the ID item, the builder works on its table ORDERS; pick 0 makes ID the key.
    wxTEST_DIALOG(sql = frame->buildCreateTableSql(frame, id), ExpectChoices(&choice, picks({0})));
    EXPECT_EQ(choice.caption, "New table");
    ASSERT_EQ(choice.choices.size(), 2u) << "fields only, the nested table is left out";
    EXPECT_EQ(choice.choices[0], "ID");
    EXPECT_EQ(choice.choices[1], "NAME");
    EXPECT_EQ(sql, "CREATE TABLE \"ORDERS\"\n(\n    \"ID\" " + idType + " NOT NULL,\n    \"NAME\" " +
                       nameType + ",\n    primary key(\"ID\")\n)");

    EXPECT_TRUE(getDatabaseSession().executeSql(sql)) << sql;
    frame->loadDatabaseTree();
    EXPECT_EQ(tree()->GetItemImage(column("ORDERS", "ID")), treeIconKey);
}

TEST_F(CreateTableTest, CancelledKeyQuestionGivesACompleteStatementWithoutKey)
{
    frame->inputTree->SelectItem(name); // no item given: the selection's table
    ChoiceRun choice;
    wxString sql;
    wxTEST_DIALOG(sql = frame->buildCreateTableSql(frame),
                  ExpectChoices(&choice, picks({0}), false));
    EXPECT_EQ(sql, "CREATE TABLE \"ORDERS\"\n(\n    \"ID\" " + idType + " NOT NULL,\n    \"NAME\" " +
                       nameType + "\n)");
}

TEST_F(CreateTableTest, NothingToBuildWithoutATableNode)
{
    // The root carries no node; no question may be asked.
    EXPECT_EQ(frame->buildCreateTableSql(frame, root), "");
    frame->inputTree->UnselectAll();
    EXPECT_EQ(frame->buildCreateTableSql(frame), "");
}

TEST_F(CreateTableTest, FieldsWithoutEmptyValuesAreAllNotNull)
{
    wxTreeCtrl* in = frame->inputTree;
    NodeData* tableNode = newNode("T");
    // Two records, and both fields have a non-empty value in each.
    tableNode->records = 2;
    const wxTreeItemId tab = in->AppendItem(root, "T", -1, -1, tableNode);
    NodeData* a = newNode("a");
    NodeData* b = newNode("b c");
    for (const char* v : {"x", "y"}) {
        a->addSample(v);
        b->addSample(v);
    }
    in->AppendItem(tab, "a", -1, -1, a);
    in->AppendItem(tab, "b c", -1, -1, b);
    ChoiceRun choice;
    wxString sql;
    // No column picked, so no primary key clause.
    wxTEST_DIALOG(sql = frame->buildCreateTableSql(frame, tab), ExpectChoices(&choice, picks({})));
    // Column names are upper-cased and the space becomes an underscore: "b c" becomes "B_C".
    EXPECT_EQ(sql, "CREATE TABLE \"T\"\n(\n    \"A\" " + a->getTypeText(true) +
                       " NOT NULL,\n    \"B_C\" " + b->getTypeText(true) + " NOT NULL\n)");
}

// GTK ends a list's text at a NUL: the key question lists each field
// heading with its NUL marked, and the chosen field is still the heading
// itself.
TEST_F(CreateTableTest, KeyQuestionListsHeadingsWithANulByTheirMark)
{
    const wxString nul(wxUniChar(0));
    const wxString mark{wxUniChar(shownNulMark)};
    const struct
    {
        wxString heading;
        wxString listed;
        const char* why;
    } fields[] = {
        {"ID", "ID", "a heading without NUL as it is"},
        {"na" + nul + "me", "na" + mark + "me", "a NUL inside: not listed as \"na\""},
        {nul + "x", mark + "x", "a NUL first: not listed empty"},
        {"y" + nul, "y" + mark, "a NUL last: not listed as \"y\""},
    };
    wxTreeCtrl* in = frame->inputTree;
    NodeData* tableNode = newNode("T");
    tableNode->records = 1;
    const wxTreeItemId tab = in->AppendItem(root, "T", -1, -1, tableNode);
    for (const auto& f : fields) {
        NodeData* node = newNode(f.heading);
        node->addSample("1");
        // The tree shows each heading through shownText, with its NUL marked.
        in->AppendItem(tab, shownText(f.heading), -1, -1, node);
    }
    ChoiceRun choice;
    wxString sql;
    // Pick 1 is the heading with a NUL inside; the key must name its column NAME, not the listed
    // text with the mark.
    wxTEST_DIALOG(sql = frame->buildCreateTableSql(frame, tab), ExpectChoices(&choice, picks({1})));
    ASSERT_EQ(choice.choices.size(), std::size(fields));
    for (size_t i = 0; i < std::size(fields); ++i) {
        SCOPED_TRACE(fields[i].why);
        // Compared as UTF-8 strings, so the mark and its place are checked exactly.
        EXPECT_EQ(choice.choices[i].utf8_string(), fields[i].listed.utf8_string());
    }
    EXPECT_TRUE(sql.EndsWith(",\n    primary key(\"NAME\")\n)")) << "the heading's own column: " << sql;
}

} // namespace
