// The input tree's mappings: how items show them, the commands that clear
// them, the check against a real database's tables, and mapping by name.
#include "gui/MainFrame.h"

#include "GuiTestHelpers.h"
#include "core/NodeData.h"
#include "core/ProjectSettings.h"
#include "core/TempHome.h"
#include "core/TreeIcons.h"
#include "gui/MappingDialog.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/font.h>
#include <wx/grid.h>
#include <wx/menu.h>

namespace {

// Fixture for the mapping tests. Each test gets a temporary home, a temporary database with three
// tables, a connected session and a fresh main window. The window's input tree has the shape drawn
// above buildInputTree.
class MappingTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps googletest from running the test body, so no test runs
        // without a connection.
        ASSERT_TRUE(session.connected);
        // Unquoted names are stored in upper case, so ORDERS, LINES and their columns are upper
        // case. The quoted "Mixed" and "Id" keep their case as written, which lets the tests tell
        // exact matches from matches made without case.
        t.exec("create table ORDERS (ID integer not null primary key, NAME varchar(20), "
               "AMOUNT numeric(10,2));"
               "create table LINES (SKU varchar(10) not null primary key, QTY integer);"
               "create table \"Mixed\" (\"Id\" integer)");
        frame = new MainFrame();
        // Set before the database tree loads; the tests below treat "1" as matching names without
        // regard to case.
        frame->settings.set("case", "1");
        frame->loadDatabaseTree();
        // The tests find tables and columns through this tree, so it must hold the database's
        // tables before the input tree is built.
        ASSERT_TRUE(frame->databaseTree->GetRootItem().IsOk());
        buildInputTree();
    }
    // Destroy rather than delete, as wxWidgets wants for top-level windows; each SetUp makes a new
    // frame.
    void TearDown() override { frame->Destroy(); }

    // root
    //   orders: id, name, amount, lines (sku, qty, sub (x)), Virtual
    //   wrapper: Mixed (Id)
    void buildInputTree()
    {
        wxTreeCtrl* tr = frame->inputTree;
        // AddRoot is given no NodeData, so node(root) is null; several tests rely on this to check
        // that commands on the root do nothing.
        root = tr->AddRoot("input.xml");
        orders = add(root, "orders");
        id = add(orders, "id");
        name = add(orders, "name");
        amount = add(orders, "amount");
        lines = add(orders, "lines");
        sku = add(lines, "sku");
        qty = add(lines, "qty");
        sub = add(lines, "sub");
        x = add(sub, "x");
        virt = add(orders, "Virtual");
        // Only this item is virtual, so it is the one expected to show the virtual icon and never
        // to keep a key flag.
        node(virt)->type = NodeKind::VirtualValue;
        wrapper = add(root, "wrapper");
        mixed = add(wrapper, "Mixed");
        mixedId = add(mixed, "Id");
    }
    // Every item gets a NodeData whose name equals its label, with the same flags and the same
    // date, time and timestamp formats. The tree owns the data and deletes it with the item.
    wxTreeItemId add(const wxTreeItemId& parent, const wxString& n)
    {
        return frame->inputTree->AppendItem(
            parent, n, -1, -1,
            new NodeData(n, true, true, "%Y-%m-%d", "%H:%M:%S", "%Y-%m-%dT%H:%M:%S", ""));
    }
    // An unchecked cast: it yields null for the root and is only meaningful for items added
    // through add.
    NodeData* node(const wxTreeItemId& item)
    {
        return static_cast<NodeData*>(frame->inputTree->GetItemData(item));
    }
    // Sets a mapping behind the window's back, as a project file does.
    void restore(const wxTreeItemId& item, const wxString& mapped, bool key = false)
    {
        // A plain write to the node's fields leaves the item's bold face, its icon and the frame's
        // cached answer to anythingMapped as they were. Tests use this to check that a later call
        // brings them back in step.
        node(item)->dbName = mapped;
        node(item)->primaryKey = key;
    }
    bool bold(const wxTreeItemId& item) { return frame->inputTree->IsBold(item); }
    int icon(const wxTreeItemId& item) { return frame->inputTree->GetItemImage(item); }
    // Tells whether a command saved the project, by looking for the file at the last-project path.
    bool lastProjectWritten() { return wxFileName::FileExists(ProjectSettings::getLastProjectPath()); }

    // Members are built in declaration order, so the database exists before the session that
    // connects to it, and the session goes before the database on teardown.
    TempHome home;
    TempDatabase t;
    SessionOn session{t};
    MainFrame* frame = nullptr;
    // One default event, reused for every handler the tests call directly.
    wxCommandEvent ev;
    wxTreeItemId root, orders, id, name, amount, lines, sku, qty, sub, x, virt, wrapper, mixed,
        mixedId;
};

} // namespace

TEST_F(MappingTest, SetMappingKeepsFaceIconAndCacheInStep)
{
    // Each step names its item as a pointer to a fixture member, because the ids exist only once
    // SetUp has run; this->*item fetches the real id.
    struct Step
    {
        const char* why;
        wxTreeItemId MappingTest::*item;
        const char* mapped;
        bool key;
        bool expectBold;
        bool expectKey;
        int expectIcon;
    };
    // Second step: id is unmapped with an empty name but key true, so it loses bold yet keeps the
    // key flag and icon. Fourth step: the virtual column is mapped with key true and ends with the
    // flag cleared.
    const Step steps[] = {
        {"a mapped key field is bold with the key icon", &MappingTest::id, "ID", true, true,
         true, treeIconKey},
        {"unmapping with an empty name keeps the given key flag", &MappingTest::id, "", true,
         false, true, treeIconKey},
        {"unmapped without key: plain field", &MappingTest::id, "", false, false, false,
         treeIconField},
        {"a virtual column never keeps a key", &MappingTest::virt, "NAME", true, true, false,
         treeIconVirtual},
        {"a table is bold with the table icon", &MappingTest::orders, "ORDERS", false, true,
         false, treeIconTable},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        const wxTreeItemId item = this->*s.item;
        // Asking anythingMapped first makes the cache valid, so the check after setMapping shows
        // that each call drops it.
        frame->anythingMapped();
        ASSERT_TRUE(frame->anyMappingCacheValid);
        frame->setMapping(item, nullptr, s.mapped, s.key);
        EXPECT_FALSE(frame->anyMappingCacheValid) << "the cached answer may be stale now";
        EXPECT_EQ(node(item)->dbName, s.mapped);
        EXPECT_EQ(node(item)->primaryKey, s.expectKey);
        EXPECT_EQ(bold(item), s.expectBold);
        EXPECT_EQ(icon(item), s.expectIcon);
    }
    // After the loop orders and the virtual column are still mapped, so the recomputed answer is
    // true.
    EXPECT_TRUE(frame->anythingMapped());

    // Without a name only the presentation of what the node holds is applied.
    restore(qty, "QTY");
    EXPECT_FALSE(bold(qty));
    // Given only the item, setMapping re-applies bold from the name restore wrote and leaves that
    // name as it was.
    frame->setMapping(qty);
    EXPECT_TRUE(bold(qty));
    EXPECT_EQ(node(qty)->dbName, "QTY");
    // The root carries no node: nothing happens.
    frame->setMapping(root, nullptr, "X", false);
    EXPECT_FALSE(bold(root));
}

TEST_F(MappingTest, ClearingATableLeavesNestedTablesAndClearAllTakesEverything)
{
    // Six mappings: orders with its fields id and name, the nested table lines with its field sku,
    // and x, which sits under the unmapped table sub.
    for (auto [item, mapped] : {std::pair{orders, "ORDERS"}, {id, "ID"}, {name, "NAME"},
                                {lines, "LINES"}, {sku, "SKU"}, {x, "X"}})
        frame->setMapping(item, nullptr, mapped, false);

    frame->inputTree->SelectItem(orders);
    // Runs the update-UI handlers so the menu's enabled state reflects the selection before it is
    // read.
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(idClearMapping));
    // With orders selected, only orders and its own fields are cleared. The nested table lines and
    // everything under it keep their mappings, and so does x under sub.
    frame->OnClearMapping(ev);
    for (auto item : {orders, id, name}) {
        EXPECT_TRUE(node(item)->dbName.empty()) << frame->inputTree->GetItemText(item);
        EXPECT_FALSE(bold(item));
    }
    for (auto item : {lines, sku, x}) {
        EXPECT_FALSE(node(item)->dbName.empty()) << frame->inputTree->GetItemText(item);
        EXPECT_TRUE(bold(item));
    }
    EXPECT_TRUE(lastProjectWritten()) << "every change is saved at once";
    EXPECT_TRUE(frame->settings.isModified());

    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(idClearAllMappings));
    // Clear-all walks the whole tree, nested tables included.
    frame->OnClearAllMappings(ev);
    for (auto item : {lines, sku, x})
        EXPECT_TRUE(node(item)->dbName.empty()) << frame->inputTree->GetItemText(item);
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    // The menu item is enabled only while something is mapped.
    EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(idClearAllMappings)) << "nothing left to clear";
}

TEST_F(MappingTest, ClearMappingOnAFieldOrWithoutNodeTouchesNothingElse)
{
    frame->setMapping(orders, nullptr, "ORDERS", false);
    frame->setMapping(name, nullptr, "NAME", false);
    frame->setMapping(id, nullptr, "ID", true);
    frame->inputTree->SelectItem(name);
    // With a field selected only that field is cleared.
    frame->OnClearMapping(ev);
    EXPECT_TRUE(node(name)->dbName.empty());
    EXPECT_EQ(node(id)->dbName, "ID") << "a field's siblings keep theirs";
    EXPECT_EQ(node(orders)->dbName, "ORDERS");

    frame->inputTree->SelectItem(root);
    // A fresh ProjectSettings is unmodified, so any change the handler made would show in
    // isModified.
    frame->settings = ProjectSettings();
    frame->OnClearMapping(ev);
    EXPECT_EQ(node(id)->dbName, "ID");
    EXPECT_FALSE(frame->settings.isModified()) << "the root is no node: no change, no save";
}

TEST_F(MappingTest, MismatchCheckReportsVanishedTablesAndColumns)
{
    restore(orders, "orders");   // kept: tables compared without case
    restore(id, "Id", true);     // kept likewise
    restore(name, "GONE");       // column vanished from a kept table
    restore(lines, "OLD_LINES"); // table vanished
    restore(qty, "QTY");         // under a vanished table: no line of its own
    restore(x, "X");             // under an unmapped table: no line either
    restore(mixed, "Mixed");
    restore(mixedId, "ID");      // "Id" in the database, without case it matches

    // One report line per vanished mapping, in tree order: a column as "Column: TABLE.COLUMN" with
    // the table in the database's spelling, a table as "Table: NAME". Mappings below a vanished or
    // unmapped table give no line.
    const wxString report = frame->dropMissingMappings(root, wxTreeItemId());
    EXPECT_EQ(report, "Column: ORDERS.GONE\nTable: OLD_LINES\n");

    struct Row
    {
        const char* why;
        wxTreeItemId MappingTest::*item;
        const char* mapped;
        bool bold;
    };
    // Kept mappings are rewritten to the database's spelling: orders becomes ORDERS, Id becomes ID
    // and ID under Mixed becomes Id. Every vanished mapping, and everything beneath it, is emptied
    // and no longer bold.
    const Row rows[] = {
        {"kept table shows bold, spelt as the database does", &MappingTest::orders, "ORDERS", true},
        {"kept key field shows bold, spelt as the database does", &MappingTest::id, "ID", true},
        {"vanished column unmapped", &MappingTest::name, "", false},
        {"vanished table unmapped", &MappingTest::lines, "", false},
        {"its field unmapped", &MappingTest::qty, "", false},
        {"field of an unmapped table unmapped", &MappingTest::x, "", false},
        {"mixed-case column kept as the database spells it", &MappingTest::mixedId, "Id", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(node(this->*r.item)->dbName, r.mapped);
        EXPECT_EQ(bold(this->*r.item), r.bold);
    }
    EXPECT_EQ(icon(id), treeIconKey) << "presentation re-applied to kept mappings";
    EXPECT_TRUE(node(id)->primaryKey) << "a respelt mapping keeps its key flag";
    EXPECT_TRUE(frame->settings.isModified());
    EXPECT_FALSE(lastProjectWritten()) << "the check marks the project, the caller saves";

    // After the first check every kept name matches exactly and the vanished ones are empty, so
    // there is nothing left to report.
    EXPECT_EQ(frame->dropMissingMappings(root, wxTreeItemId()), "") << "a second check finds nothing";
}

// Names equal only once folded ("ß" and "ss") or only without case: a kept
// mapping takes the database's spelling, and an exact match wins over one
// that only folds alike.
TEST_F(MappingTest, MismatchCheckTakesTheDatabaseSpellingOfWhatItKeeps)
{
    // BEIDE holds two columns whose names differ exactly but fold alike. The literal is split so
    // the E after the hex escape is not read as part of the escape.
    t.exec("create table ADRESSE (ID integer, \"STRASSE\" varchar(40));"
           "create table BEIDE (\"STRASSE\" varchar(40), \"STRA\xc3\x9f" "E\" varchar(40))");
    // Reloaded so the database tree shows the two new tables.
    frame->loadDatabaseTree();
    const wxTreeItemId adresse = add(root, "adresse");
    const wxTreeItemId renamed = add(adresse, "strasse");
    const wxTreeItemId beide = add(root, "beide");
    const wxTreeItemId sharp = add(beide, "sharp");
    const wxTreeItemId plain = add(beide, "plain");
    const wxString eszett = wxString::FromUTF8("STRA\xc3\x9f" "E");

    restore(adresse, "adresse");
    // This mapping only folds alike to ADRESSE's column, and it carries a key flag the check has
    // to keep.
    restore(renamed, eszett, true);
    restore(beide, "BEIDE");
    restore(sharp, eszett);
    restore(plain, "STRASSE");
    // Reset so isModified tells whether the check changed anything.
    frame->settings = ProjectSettings();
    // Nothing has vanished and only spellings differ, so the report is empty even though mappings
    // change.
    EXPECT_EQ(frame->dropMissingMappings(root, wxTreeItemId()), "");

    struct Row
    {
        const char* why;
        wxTreeItemId item;
        wxString mapped;
    };
    // In BEIDE the exact match decides: sharp keeps eszett and plain keeps STRASSE, although each
    // name also folds to the other column.
    const Row rows[] = {
        {"a table mapped in other case takes the database's name", adresse, "ADRESSE"},
        {"a column equal only once folded (the renamed column) takes its new name", renamed, "STRASSE"},
        {"an exact table name stays", beide, "BEIDE"},
        {"an exact column name stays though another folds alike", sharp, eszett},
        {"the other exact column name stays", plain, "STRASSE"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(node(r.item)->dbName, r.mapped);
        EXPECT_TRUE(bold(r.item));
    }
    EXPECT_TRUE(node(renamed)->primaryKey) << "the key flag goes with the new spelling";
    EXPECT_TRUE(frame->settings.isModified()) << "the mappings changed";
    EXPECT_FALSE(lastProjectWritten()) << "the check marks the project, the caller saves";

    // Spelt as the database spells them, nothing is left to change.
    frame->settings = ProjectSettings();
    EXPECT_EQ(frame->dropMissingMappings(root, wxTreeItemId()), "");
    EXPECT_FALSE(frame->settings.isModified()) << "a check that changes nothing marks nothing";
}

TEST_F(MappingTest, MismatchCheckWithoutADatabaseTreeKeepsEveryMapping)
{
    restore(orders, "ORDERS");
    restore(name, "NAME");
    frame->databaseTree->DeleteAllItems(); // as after a failed metadata load
    frame->settings = ProjectSettings();
    // With no tables in the database tree, the check reports nothing and drops nothing rather than
    // treating every mapping as vanished.
    EXPECT_EQ(frame->dropMissingMappings(root, wxTreeItemId()), "");
    EXPECT_EQ(node(orders)->dbName, "ORDERS");
    EXPECT_EQ(node(name)->dbName, "NAME");
    EXPECT_FALSE(frame->settings.isModified());
}

TEST_F(MappingTest, RefreshAfterADroppedColumnShowsTheBox)
{
    restore(orders, "ORDERS");
    restore(amount, "AMOUNT");
    restore(name, "NAME");
    // The column is dropped after the database tree was loaded, so only the refresh can notice it.
    t.exec("alter table ORDERS drop AMOUNT");
    ShownBox box;
    // wxTEST_DIALOG runs the call and answers the modal dialogs it opens; RecordBoxes keeps what
    // the message box showed.
    wxTEST_DIALOG(frame->OnRefresh(ev), RecordBoxes(&box));
    EXPECT_EQ(box.count, 1);
    EXPECT_EQ(box.caption, "Mismatched columns");
    // Only AMOUNT is listed; the table and NAME stay mapped.
    EXPECT_EQ(box.message, "The following tables and columns were matched to the input, but "
                           "have been removed from the database:\n\nColumn: ORDERS.AMOUNT\n");
    EXPECT_TRUE(node(amount)->dbName.empty());
    EXPECT_EQ(node(name)->dbName, "NAME");
}

TEST_F(MappingTest, ItemTextsAndIconsTwiceGiveTheSame)
{
    // With 6, names are padded to 9 characters and types to 17. So orders reads "orders" plus 3
    // spaces, "TABLE" plus 12 spaces, then its record count.
    frame->longestNameLength = 6;
    node(orders)->records = 3;
    node(id)->records = 3;
    // setPrimaryKey marks id as a key, so its text ends in NOT NULL and it gets the key icon.
    node(id)->setPrimaryKey(true);
    frame->updateItemTexts(root);
    EXPECT_EQ(frame->inputTree->GetItemText(root), "input.xml") << "the root is left alone";
    EXPECT_EQ(frame->inputTree->GetItemText(orders), "orders   TABLE            3 records");
    EXPECT_EQ(frame->inputTree->GetItemText(id), "id       varchar(1)       NOT NULL");
    // A virtual column shows "[virtual]" in the type column, padded to 17 like the others, with
    // nothing after it.
    EXPECT_EQ(frame->inputTree->GetItemText(virt), "Virtual  [virtual]        ");
    EXPECT_EQ(icon(orders), treeIconTable);
    EXPECT_EQ(icon(id), treeIconKey);
    EXPECT_EQ(icon(virt), treeIconVirtual);
    EXPECT_EQ(icon(x), treeIconField) << "the deepest level is formatted too";
    // The root has no node and is given no image.
    EXPECT_EQ(icon(root), -1);

    // A second pass over texts that are already formatted must give the same texts and must not
    // pad or append again.
    std::vector<wxString> before;
    for (auto item : {orders, id, x, mixedId})
        before.push_back(frame->inputTree->GetItemText(item));
    frame->updateItemTexts(root);
    size_t i = 0;
    for (auto item : {orders, id, x, mixedId})
        EXPECT_EQ(frame->inputTree->GetItemText(item), before[i++]);
}

TEST_F(MappingTest, RemoveTakesOnlyVirtualAndMasterColumns)
{
    frame->setMapping(virt, nullptr, "NAME", false);
    // id is an input field, neither virtual nor a link, so the command must refuse to remove it.
    frame->inputTree->SelectItem(id);
    frame->OnRemoveVirtualColumn(ev);
    EXPECT_TRUE(frame->inputTree->GetItemData(id) != nullptr);
    // The direct children of orders are id, name, amount, lines and Virtual.
    EXPECT_EQ(frame->inputTree->GetChildrenCount(orders, false), 5u) << "input fields stay";
    EXPECT_FALSE(lastProjectWritten());

    frame->inputTree->SelectItem(virt);
    // Makes the cache valid first, so the check below shows that removing a mapped column drops
    // it.
    frame->anythingMapped();
    frame->OnRemoveVirtualColumn(ev);
    EXPECT_EQ(frame->inputTree->GetChildrenCount(orders, false), 4u);
    EXPECT_FALSE(frame->anyMappingCacheValid);
    EXPECT_FALSE(frame->anythingMapped()) << "the removed column was the only mapping";
    EXPECT_TRUE(lastProjectWritten());
}

TEST_F(MappingTest, AutomaticMappingWithAndWithoutCase)
{
    // Named like the key column ID, so automatic mapping finds a column for it too but must not
    // give it the key flag.
    node(virt)->name = "ID"; // a virtual column named like the key column
    struct Case
    {
        const char* why;
        const char* caseSetting;
        const char* ordersMapped;
        const char* idMapped;
        bool idKey;
    };
    const Case cases[] = {
        {"without regard to case names map as the database spells them", "1", "ORDERS", "ID",
         true},
        {"with case, lower-case input names find nothing", "0", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case starts with no mappings, because the previous case leaves mappings behind.
        frame->clearMappings(root);
        frame->settings.set("case", c.caseSetting);
        frame->autoMapTree(root);
        EXPECT_EQ(node(orders)->dbName, c.ordersMapped);
        EXPECT_EQ(node(id)->dbName, c.idMapped);
        EXPECT_EQ(node(id)->primaryKey, c.idKey);
        EXPECT_EQ(node(virt)->dbName, c.idMapped) << "virtual columns are matched by name too";
        EXPECT_FALSE(node(virt)->primaryKey) << "but never carry a key";
        EXPECT_EQ(node(mixed)->dbName, "Mixed") << "exact spelling matches either way";
        EXPECT_EQ(node(mixedId)->dbName, "Id");
    }
}

TEST_F(MappingTest, AutomaticMappingKeepsWhatHasNoCounterpart)
{
    // name is mapped by hand to another column, and sub and x get mappings although there is no
    // table SUB.
    frame->setMapping(name, nullptr, "AMOUNT", false); // by hand
    frame->setMapping(x, nullptr, "QTY", false);       // sub has no table
    frame->setMapping(sub, nullptr, "LINES", false);
    frame->settings.set("case", "1");
    // Renames the node, so no ORDERS column bears its name and the hand mapping has nothing to
    // replace it.
    node(name)->name = "customer_name";
    frame->autoMapTree(root);
    EXPECT_EQ(node(orders)->dbName, "ORDERS");
    EXPECT_EQ(node(amount)->dbName, "AMOUNT");
    EXPECT_EQ(node(name)->dbName, "AMOUNT") << "no column of its name: the hand mapping stays";
    EXPECT_EQ(node(lines)->dbName, "LINES") << "nested tables match by their own names";
    EXPECT_EQ(node(sku)->dbName, "SKU");
    // SKU is the key column of LINES, so the key flag comes with the name.
    EXPECT_TRUE(node(sku)->primaryKey);
    EXPECT_EQ(node(sub)->dbName, "LINES") << "a table without a same-name table keeps its mapping";
    EXPECT_EQ(node(x)->dbName, "QTY") << "and so do its fields";
    EXPECT_TRUE(bold(orders));
    EXPECT_EQ(icon(sku), treeIconKey);
}

TEST_F(MappingTest, AutomaticMappingOfOneTableUnderAnotherName)
{
    frame->settings.set("case", "1");
    // Two leaves of one name both map to the column.
    add(lines, "Sku");
    // The leaf added just above differs from sku only in case. Mapping sub under the picked name
    // "lines" returns the database tree's item for LINES, the same one the lookup by name finds.
    wxString picked = "lines";
    EXPECT_EQ(frame->autoMapTable(sub, picked), frame->findDatabaseTableItem("LINES", true));
    EXPECT_EQ(node(sub)->dbName, "LINES");
    EXPECT_TRUE(node(x)->dbName.empty()) << "no column X in LINES";

    wxString own;
    // An empty name acts as an in-out argument and comes back holding the node's own name.
    EXPECT_TRUE(frame->autoMapTable(lines, own).IsOk());
    EXPECT_EQ(own, "lines") << "an empty name is filled with the node's own";
    wxTreeItemIdValue cookie;
    int skus = 0;
    // Counts the children of lines mapped to SKU. With case ignored, both sku and Sku find the
    // column, giving 2.
    for (wxTreeItemId c = frame->inputTree->GetFirstChild(lines, cookie); c.IsOk();
         c = frame->inputTree->GetNextChild(lines, cookie))
        if (node(c)->dbName == "SKU")
            ++skus;
    EXPECT_EQ(skus, 2);

    wxString nothing = "NO_SUCH";
    // A name with no table gives an invalid item and leaves orders unmapped.
    EXPECT_FALSE(frame->autoMapTable(orders, nothing).IsOk());
    EXPECT_TRUE(node(orders)->dbName.empty());
    wxString rootName;
    EXPECT_FALSE(frame->autoMapTable(root, rootName).IsOk()) << "the root carries no node";
}

TEST_F(MappingTest, MapAllFromTheMenuSavesTheProject)
{
    // Before any mapping, MapAll is enabled and ClearAll is not.
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(idMapAll));
    EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(idClearAllMappings));
    // MapAll maps the whole tree, reaching qty two levels down, and saves the project.
    frame->OnMapAll(ev);
    EXPECT_EQ(node(qty)->dbName, "QTY");
    EXPECT_TRUE(lastProjectWritten());
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(idClearAllMappings)) << "the cache was invalidated";
}

TEST_F(MappingTest, NamesBeyondAsciiMatchWithoutCase)
{
    // The table and key column names go beyond ASCII and are written as byte escapes inside
    // quotes, so the database keeps their case.
    t.exec("create table \"\xc3\x89T\xc3\x89\" (\"L\xc3\x84NGE\" integer not null primary key, "
           "\"BREITE\" integer)");
    // Reloaded so the new table appears in the database tree.
    frame->loadDatabaseTree();
    const wxTreeItemId ete = add(root, L"\u00e9t\u00e9");
    const wxTreeItemId laenge = add(ete, L"l\u00e4nge");
    const wxTreeItemId breite = add(ete, L"breite");

    // Automatic mapping with "case-insensitive names".
    frame->settings.set("case", "1");
    // Case is ignored beyond ASCII too: each lower-case input name finds the upper-case table or
    // column.
    frame->autoMapTree(root);
    EXPECT_EQ(node(ete)->dbName, L"\u00c9T\u00c9");
    EXPECT_EQ(node(laenge)->dbName, L"L\u00c4NGE");
    EXPECT_TRUE(node(laenge)->primaryKey);
    EXPECT_TRUE(bold(laenge));
    EXPECT_EQ(node(breite)->dbName, "BREITE");

    // The check after a reload keeps mappings spelt in other case, as the
    // database spells them.
    restore(ete, L"\u00e9t\u00e9");
    // The mappings go back to the input's spelling, the field with its key flag, so the check has
    // something to respell.
    restore(laenge, L"l\u00e4nge", true);
    EXPECT_EQ(frame->dropMissingMappings(root, wxTreeItemId()), "");
    EXPECT_EQ(node(ete)->dbName, L"\u00c9T\u00c9");
    EXPECT_EQ(node(laenge)->dbName, L"L\u00c4NGE");
    EXPECT_TRUE(node(laenge)->primaryKey);

    // The mapping dialog proposes the column of the same name.
    MappingDialog dlg(frame, wxID_ANY, wxString());
    // No mapped table yet, only the input table's name, then one row with no column and no key.
    dlg.setTableNode(wxString(), L"\u00e9t\u00e9");
    dlg.addRow(L"l\u00e4nge", wxString(), false);
    dlg.finishSetup();
    // Selecting in the choice from code sends no choice event, so selectTable is called directly
    // to fill the rows from the picked table.
    dlg.tableChoice->SetStringSelection(L"\u00c9T\u00c9");
    dlg.selectTable(L"\u00c9T\u00c9");
    EXPECT_EQ(dlg.getColumnName(0), L"L\u00c4NGE");
    EXPECT_TRUE(dlg.isPrimaryKey(0));
}
