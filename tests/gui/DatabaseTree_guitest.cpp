// The database tree built from a real schema, and the look-ups other windows
// make in it.
#include "gui/DatabaseTree.h"
#include "gui/MainFrame.h"

#include "GuiTestHelpers.h"
#include "core/TableMetadata.h"
#include "core/TreeIcons.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary database, a session connected to it and a new main window,
// whose tree is inspected directly.
class DatabaseTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp skips the test body when the session could not connect.
        ASSERT_TRUE(session.connected);
        frame = new MainFrame();
    }
    // Destroy is used instead of delete so that wxWidgets removes the top-level window in its own
    // way.
    void TearDown() override { frame->Destroy(); }

    // Collects the direct children of parent in tree order. The cookie carries the iteration state
    // between GetFirstChild and GetNextChild.
    std::vector<wxTreeItemId> children(const wxTreeItemId& parent)
    {
        std::vector<wxTreeItemId> out;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId i = tree()->GetFirstChild(parent, cookie); i.IsOk();
             i = tree()->GetNextChild(parent, cookie))
            out.push_back(i);
        return out;
    }
    wxTreeCtrl* tree() { return frame->databaseTree; }

    // Members are built in declaration order and destroyed in reverse. The database exists before
    // the session connects to it, and the session is released before the database is dropped.
    TempDatabase t;
    SessionOn session{t};
    MainFrame* frame = nullptr;
};

TEST_F(DatabaseTreeTest, BuiltFromTheSchemaInMetadataOrder)
{
    // The quoted lower-case name keeps its case. The unquoted ABD and its columns are stored upper
    // case.
    t.exec("create table \"abc\" (x integer);"
           "create table ABD (B varchar(10) not null, A integer not null, C numeric(9,2),"
           " primary key (B, A))");
    // The returned text is the last new table in list order. Here ABD sorts before abc, so abc is
    // returned.
    EXPECT_EQ(frame->loadDatabaseTree(), "abc") << "without an earlier list every table is new";

    const wxTreeItemId root = tree()->GetRootItem();
    ASSERT_TRUE(root.IsOk());
    EXPECT_EQ(tree()->GetItemText(root), "Firebird database");
    EXPECT_EQ(tree()->GetItemImage(root), treeIconRoot);
    // Only column items carry data. The root and table items have none, which the look-ups below
    // rely on.
    EXPECT_EQ(tree()->GetItemData(root), nullptr);
    EXPECT_EQ(tree()->GetSelection(), root) << "a fresh tree has its root selected";
    EXPECT_TRUE(tree()->IsExpanded(root));

    auto tables = children(root);
    ASSERT_EQ(tables.size(), 2u);
    // Upper-case letters have lower codes than lower-case ones, so ABD precedes abc.
    EXPECT_EQ(tree()->GetItemText(tables[0]), "ABD") << "upper case sorts first";
    EXPECT_EQ(tree()->GetItemText(tables[1]), "abc");
    EXPECT_EQ(tree()->GetItemImage(tables[0]), treeIconTable);
    EXPECT_EQ(tree()->GetItemData(tables[0]), nullptr);

    // The columns appear sorted by name (A, B, C), not in declaration order. Item text is the
    // name, two blanks and the type, with NOT NULL for required columns. Key columns get the key
    // icon.
    struct Expected
    {
        const char* text;
        int icon;
        const char* column;
    } expected[] = {{"A  integer NOT NULL", treeIconKey, "A"},
                    {"B  varchar(10) NOT NULL", treeIconKey, "B"},
                    {"C  numeric(9,2)", treeIconField, "C"}};
    auto columns = children(tables[0]);
    ASSERT_EQ(columns.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(tree()->GetItemText(columns[i]), expected[i].text);
        EXPECT_EQ(tree()->GetItemImage(columns[i]), expected[i].icon) << expected[i].text;
        EXPECT_EQ(tree()->GetItemImage(columns[i], wxTreeItemIcon_Selected), expected[i].icon)
            << "the same icon when selected";
        // dynamic_cast yields null when the item data is not a TableColumn, which the ASSERT then
        // reports.
        auto* data = dynamic_cast<TableColumn*>(tree()->GetItemData(columns[i]));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->columnName, expected[i].column);
        EXPECT_EQ(data->tableName, "ABD");
    }
    // A nullable column's text has no NOT NULL suffix.
    EXPECT_EQ(tree()->GetItemText(children(tables[1])[0]), "X  integer");
}

TEST_F(DatabaseTreeTest, EmptyDatabaseShowsOnlyTheRootAndReloadReplacesEverything)
{
    frame->loadDatabaseTree();
    const wxTreeItemId root = tree()->GetRootItem();
    ASSERT_TRUE(root.IsOk());
    EXPECT_FALSE(tree()->ItemHasChildren(root));
    // GetCount includes the root, so 1 means the root has no children.
    EXPECT_EQ(tree()->GetCount(), 1u);

    t.exec("create table T (A integer)");
    frame->loadDatabaseTree();
    EXPECT_EQ(tree()->GetCount(), 3u) << "root, table and column once each";
    frame->loadDatabaseTree();
    // A second load with an unchanged schema must give the same count, so the old items are
    // cleared before the rebuild.
    EXPECT_EQ(tree()->GetCount(), 3u) << "a reload must not add to the old items";
}

TEST_F(DatabaseTreeTest, ReportsTheNewTableAndTheNewColumn)
{
    t.exec("create table OLD1 (A integer)");
    std::list<TableColumn> before;
    // The column list taken here is the earlier list that later loads compare against.
    ASSERT_TRUE(getDatabaseSession().loadTableColumns(before));
    EXPECT_TRUE(columnListHasTable(&before, "OLD1"));
    EXPECT_FALSE(columnListHasTable(&before, "old1")) << "compared exactly";
    EXPECT_FALSE(columnListHasTable(nullptr, "OLD1"));
    EXPECT_TRUE(columnListHasColumn(&before, "OLD1", "A"));
    EXPECT_FALSE(columnListHasColumn(&before, "OLD1", "a"));
    EXPECT_FALSE(columnListHasColumn(nullptr, "OLD1", "A"));

    t.exec("create table NEW1 (B integer); create table ZNEW (C integer)");
    // NEW1 and ZNEW are both absent from the earlier list. ZNEW comes later in list order, so it
    // is returned.
    EXPECT_EQ(frame->loadDatabaseTree(&before), "ZNEW")
        << "the last new table in list order";

    std::list<TableColumn> withTables;
    ASSERT_TRUE(getDatabaseSession().loadTableColumns(withTables));
    t.exec("alter table NEW1 add \"Added\" varchar(5)");
    // With a table name, the result is that table's column missing from the earlier list. "Added"
    // keeps its case because it was quoted.
    EXPECT_EQ(frame->loadDatabaseTree(&withTables, "NEW1"), "Added");
    EXPECT_EQ(frame->loadDatabaseTree(&withTables, "OLD1"), "")
        << "only the named table's new column counts";
}

TEST_F(DatabaseTreeTest, FailedLoadIsShownAndLeavesNoRoot)
{
    t.exec("create table T (A integer)");
    frame->loadDatabaseTree();
    // Disconnecting makes the next schema read fail.
    getDatabaseSession().getDatabase()->Disconnect();

    ShownBox box;
    wxString result = "unset";
    // wxTEST_DIALOG runs the load while RecordBoxes answers the error message box, which would
    // otherwise block the test.
    wxTEST_DIALOG(result = frame->loadDatabaseTree(), RecordBoxes(&box));
    EXPECT_EQ(box.count, 1);
    EXPECT_EQ(box.caption, "Database error");
    EXPECT_EQ(result, "");
    // After a failure the tree is left without a root, so the look-ups below find nothing.
    EXPECT_FALSE(tree()->GetRootItem().IsOk());
    EXPECT_FALSE(frame->isCommandEnabled(idRefresh)) << "no root disables the database commands";
    EXPECT_FALSE(frame->findDatabaseTableItem("T", true).IsOk());
    wxArrayString names;
    frame->getDatabaseTableNames(names);
    EXPECT_TRUE(names.empty());
}

TEST_F(DatabaseTreeTest, LookUpsWithAndWithoutCase)
{
    t.exec("create table ORDERS (ID integer not null primary key, \"Name\" varchar(10));"
           "create table \"orders2\" (X integer)");
    frame->loadDatabaseTree();

    // The second argument selects an exact comparison; false compares without case.
    const wxTreeItemId orders = frame->findDatabaseTableItem("ORDERS", true);
    ASSERT_TRUE(orders.IsOk());
    EXPECT_EQ(tree()->GetItemText(orders), "ORDERS");
    EXPECT_FALSE(frame->findDatabaseTableItem("orders", true).IsOk());
    EXPECT_EQ(frame->findDatabaseTableItem("orders", false), orders);
    // A prefix of a table name is no match.
    EXPECT_FALSE(frame->findDatabaseTableItem("ORD", false).IsOk());
    EXPECT_FALSE(frame->findDatabaseTableItem("Firebird database", false).IsOk())
        << "the root is no table";

    const wxTreeItemId name = frame->findDatabaseColumnItem(orders, "Name", true);
    ASSERT_TRUE(name.IsOk());
    EXPECT_EQ(tree()->GetItemText(name), "Name  varchar(10)");
    EXPECT_FALSE(frame->findDatabaseColumnItem(orders, "NAME", true).IsOk());
    EXPECT_EQ(frame->findDatabaseColumnItem(orders, "NAME", false), name);
    // The search reads the TableColumn data's column name, so the displayed text with its type is
    // not matched.
    EXPECT_FALSE(frame->findDatabaseColumnItem(orders, "Name  varchar(10)", false).IsOk())
        << "compared with the column name, not the item text";
    // An invalid parent gives an invalid item rather than a crash.
    EXPECT_FALSE(frame->findDatabaseColumnItem(wxTreeItemId(), "ID", false).IsOk());

    // A child without column data is skipped, not dereferenced.
    tree()->PrependItem(orders, "ID");
    // The prepended ID item has no data. The search skips it and finds the real column item, whose
    // text carries the type.
    EXPECT_EQ(tree()->GetItemText(frame->findDatabaseColumnItem(orders, "ID", true)),
              "ID  integer NOT NULL");

    wxArrayString names;
    names.Add("kept");
    // Names are appended after existing entries, in tree order.
    frame->getDatabaseTableNames(names);
    ASSERT_EQ(names.size(), 3u) << "appends to the list";
    EXPECT_EQ(names[0], "kept");
    EXPECT_EQ(names[1], "ORDERS");
    EXPECT_EQ(names[2], "orders2");

    wxArrayString columns;
    frame->getDatabaseColumnNames(columns, "ORDERS");
    // getDatabaseColumnNames lists only children carrying TableColumn data, so the prepended item
    // is left out.
    ASSERT_EQ(columns.size(), 2u) << "the item without data is no column";
    EXPECT_EQ(columns[0], "ID");
    EXPECT_EQ(columns[1], "Name");
    wxArrayString none;
    // The exact-name table search fails here, so nothing is appended.
    frame->getDatabaseColumnNames(none, "orders");
    EXPECT_TRUE(none.empty()) << "the table is found by its exact name only";
}

} // namespace
