// The mapping dialogs driven for real against an embedded database: the
// table picker, the mapping dialog, the master and virtual column dialogs,
// and the main window's commands that open them and apply the answers.
#include "gui/MainFrame.h"

#include "GuiTestHelpers.h"
#include "core/NodeData.h"
#include "core/ProjectSettings.h"
#include "core/ShownText.h"
#include "core/TempHome.h"
#include "core/TreeIcons.h"
#include "gui/MappingDialog.h"
#include "gui/MasterColumnDialog.h"
#include "gui/TablePickerDialog.h"
#include "gui/VirtualColumnDialog.h"
#include "support/ToolkitCriticals.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>

namespace {

// Fixture for the dialog tests. It is like the mapping fixture, but LINES has an ORDER_ID column
// for link tests and the project carries its own formats. Its input tree also holds a virtual
// column and a link under lines.
class DialogsTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running without a connection.
        ASSERT_TRUE(session.connected);
        t.exec("create table ORDERS (ID integer not null primary key, NAME varchar(20), "
               "AMOUNT numeric(10,2));"
               "create table LINES (SKU varchar(10) not null primary key, QTY integer, "
               "ORDER_ID integer)");
        frame = new MainFrame();
        // The date, time and timestamp formats differ from those add gives each node, so tests can
        // tell which ones a new node took.
        const char* values[][2] = {{"case", "1"}, {"date", "%d.%m.%Y"}, {"time", "%H:%M"},
                                   {"tstmp", "%Y-%m-%d %H:%M"}, {"decsep", ","}};
        for (const auto& v : values)
            frame->settings.set(v[0], v[1]);
        // The database tree loads after the settings are set and before the input tree is built.
        frame->loadDatabaseTree();
        buildInputTree();
    }
    void TearDown() override { frame->Destroy(); }

    // root
    //   orders: id, name, amount, lines (sku, qty, Virtual1 [value], ref [link]), total
    void buildInputTree()
    {
        wxTreeCtrl* tr = frame->inputTree;
        root = tr->AddRoot("orders.xml");
        orders = add(root, "orders");
        id = add(orders, "id");
        name = add(orders, "name");
        amount = add(orders, "amount");
        lines = add(orders, "lines");
        sku = add(lines, "sku");
        qty = add(lines, "qty");
        virt = add(lines, "Virtual1");
        node(virt)->type = NodeKind::VirtualValue;
        ref = add(lines, "ref");
        // ref is a link whose master is id, a field of the enclosing table; the master tree and
        // the offered columns are expected to leave it out.
        node(ref)->type = NodeKind::Link;
        node(ref)->masterNode = node(id);
        total = add(orders, "total");
        // Texts are formatted once here, so item labels differ from node names; the master dialog
        // tests compare the copies against these formatted labels.
        frame->longestNameLength = 6;
        frame->updateItemTexts(root);
    }
    wxTreeItemId add(const wxTreeItemId& parent, const wxString& n)
    {
        return frame->inputTree->AppendItem(
            parent, n, -1, -1,
            new NodeData(n, true, true, "%Y-%m-%d", "%H:%M:%S", "%Y-%m-%dT%H:%M:%S", ""));
    }
    NodeData* node(const wxTreeItemId& item)
    {
        return static_cast<NodeData*>(frame->inputTree->GetItemData(item));
    }
    // Commands append new nodes at the end of their table, so this finds the node just added.
    wxTreeItemId lastChild(const wxTreeItemId& item)
    {
        return frame->inputTree->GetLastChild(item);
    }

    // Declared in this order so the database exists before the session on it and outlives it on
    // teardown.
    TempHome home;
    TempDatabase t;
    SessionOn session{t};
    MainFrame* frame = nullptr;
    wxCommandEvent ev;
    wxTreeItemId root, orders, id, name, amount, lines, sku, qty, virt, ref, total;
};

// A mapping dialog filled as the command fills it.
struct FilledMappingDialog
{
    // Fills the dialog in the order the command does: table node, then rows, then finishSetup. The
    // tests expect finishSetup to drop the initial rows and leave one row per field.
    FilledMappingDialog(wxWindow* parent, const wxString& mapped,
                        std::vector<std::tuple<wxString, wxString, bool>> rows)
        : dlg(parent, wxID_ANY, wxString())
    {
        // "orders" is the input table's name, which shows in the title as "Mapping for: orders".
        dlg.setTableNode(mapped, "orders");
        for (const auto& [field, column, key] : rows)
            dlg.addRow(field, column, key);
        dlg.finishSetup();
    }
    MappingDialog dlg;
};

// Builds an expected list for comparisons with a choice's strings; wxArrayString compares item by
// item, in order.
wxArrayString strs(std::initializer_list<const char*> items)
{
    wxArrayString out;
    for (const char* s : items)
        out.Add(s);
    return out;
}

wxArrayString choiceItems(wxChoice* choice)
{
    return choice->GetStrings();
}

// Answers a dialog of type T by running `body` on it; returns `answer`.
template <class T>
class AnswerWith : public wxExpectModalBase<T, AnswerWith<T>>
{
public:
    // A modal expectation for wxTEST_DIALOG: when a dialog of type T is shown modally, body runs
    // on it and its return value becomes ShowModal's result.
    AnswerWith(std::function<int(T*)> body) : body(std::move(body)) {}

protected:
    // Called by the testing hook with the dialog itself, so body can read and change its controls
    // before answering.
    int OnInvoked(T* dlg) const override { return body(dlg); }

private:
    std::function<int(T*)> body;
};

} // namespace

// Table picker ----------------------------------------------------------------

TEST_F(DialogsTest, PickerListsEachTableOnceAndSelectNeedsASelection)
{
    TablePickerDialog picker(frame, wxID_ANY, "Select a table");
    // Each table appears once and the list is sorted, LINES before ORDERS.
    ASSERT_EQ(picker.tableList->GetItemCount(), 2);
    EXPECT_EQ(picker.tableList->GetItemText(0), "LINES") << "a table with three columns once";
    EXPECT_EQ(picker.tableList->GetItemText(1), "ORDERS");
    EXPECT_GE(picker.GetSize().x, 500);
    EXPECT_GE(picker.GetSize().y, 350);
    EXPECT_FALSE(picker.IsMaximized());
    // With nothing selected, the picker answers with an empty name, and the update-UI handler
    // disables Select.
    EXPECT_EQ(picker.getSelectedTable(), "");
    picker.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(picker.selectButton->IsEnabled());

    // Selecting item 1 from code and then rerunning update-UI enables Select and makes ORDERS the
    // answer.
    picker.tableList->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    picker.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(picker.selectButton->IsEnabled());
    EXPECT_EQ(picker.getSelectedTable(), "ORDERS");

    // A double click ends the dialog as "&Select" does.
    const int rc = showModalWithSteps(picker, {[&] {
        // Built by hand and sent to the list's own handler, as a double click would send it, in a
        // step run while the dialog is modal.
        wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, picker.tableList->GetId());
        activated.SetEventObject(picker.tableList);
        picker.tableList->GetEventHandler()->ProcessEvent(activated);
    }});
    EXPECT_EQ(rc, wxID_OK);
}

// Mapping dialog --------------------------------------------------------------

TEST_F(DialogsTest, MappingDialogOpensWithTheCurrentMappingsOnly)
{
    // The third row maps amount to the column NAME on purpose, so the test sees that opening keeps
    // the given columns instead of proposing them by name.
    FilledMappingDialog f(frame, "ORDERS",
                          {{"id", "ID", true}, {"name", "", false}, {"amount", "NAME", false}});
    MappingDialog& d = f.dlg;
    EXPECT_EQ(d.GetTitle(), "Mapping for: orders");
    ASSERT_EQ(d.grid->GetNumberRows(), 3) << "the eight initial rows are gone";
    EXPECT_EQ(d.tableChoice->GetStringSelection(), "ORDERS");
    // [none] comes first, then the tables in sorted order.
    EXPECT_EQ(choiceItems(d.tableChoice), strs({"[none]", "LINES", "ORDERS"}));
    // No preselection on opening: what the rows were given stays.
    EXPECT_EQ(d.getColumnName(0), "ID");
    EXPECT_TRUE(d.isPrimaryKey(0));
    EXPECT_EQ(d.getColumnName(1), "");
    EXPECT_EQ(d.getColumnName(2), "NAME");
    EXPECT_FALSE(d.isPrimaryKey(2));
    // Asking for a row beyond the grid yields an empty name instead of failing.
    EXPECT_EQ(d.getColumnName(7), "") << "a row outside the grid";
    EXPECT_FALSE(d.grid->IsReadOnly(0, 1)) << "a mapped table makes the column cells choices";
    EXPECT_TRUE(d.grid->IsReadOnly(0, 0));
    // Editable column cells get this background with black text, compared by RGB value.
    EXPECT_EQ(d.grid->GetCellBackgroundColour(0, 1).GetRGB(), wxColour(255, 255, 197).GetRGB());
    EXPECT_EQ(d.grid->GetCellTextColour(0, 1).GetRGB(), wxBLACK->GetRGB())
        << "readable on a dark theme";
    EXPECT_EQ(d.grid->GetColLabelValue(0), "Input field");
    EXPECT_EQ(d.grid->GetColLabelValue(1), "Database table column");
    EXPECT_EQ(d.grid->GetColLabelValue(2), "Primary key");
}

TEST_F(DialogsTest, ChoosingATableReplacesEveryRowByName)
{
    // No table yet, and each row carries a column and a key flag that choosing a table has to
    // replace.
    FilledMappingDialog f(frame, "",
                          {{"id", "X", false}, {"Name", "Y", true}, {"comment", "Z", true}});
    MappingDialog& d = f.dlg;
    EXPECT_EQ(d.tableChoice->GetStringSelection(), "[none]");
    EXPECT_TRUE(d.grid->IsReadOnly(0, 1)) << "no table: nothing to choose from";

    // SetStringSelection sends no event, so the choice event is built and processed by hand to run
    // the dialog's handler.
    d.tableChoice->SetStringSelection("ORDERS");
    wxCommandEvent choice(wxEVT_CHOICE, d.tableChoice->GetId());
    d.tableChoice->GetEventHandler()->ProcessEvent(choice);
    struct Row
    {
        const char* why;
        int row;
        const char* column;
        bool key;
    };
    // id and Name find ID and NAME without regard to case, and ID brings its key tick from the
    // database. comment has no column in ORDERS and is emptied, its tick with it.
    const Row rows[] = {
        {"id finds the key column ID and its tick", 0, "ID", true},
        {"Name finds NAME without regard to case; the old tick goes", 1, "NAME", false},
        {"no column of its name: emptied", 2, "", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(d.getColumnName(r.row), r.column);
        EXPECT_EQ(d.isPrimaryKey(r.row), r.key);
    }
    EXPECT_EQ(d.getTableName(), "ORDERS");

    // Index 0 is [none]; the same event is reused because it already carries the choice's id.
    d.tableChoice->SetSelection(0);
    d.tableChoice->GetEventHandler()->ProcessEvent(choice);
    EXPECT_EQ(d.getTableName(), "");
    // Back on [none], every column and key cell is empty and the column cells are read-only again.
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(d.grid->GetCellValue(row, 1), "") << row;
        EXPECT_EQ(d.grid->GetCellValue(row, 2), "") << row;
        EXPECT_TRUE(d.grid->IsReadOnly(row, 1)) << row;
    }
}

// A field named with a NUL shows its mark in the dialog (GTK would end the
// name there); the column proposed for it still comes from its own name.
TEST_F(DialogsTest, AFieldNameWithANulShowsItsMark)
{
    FailOnToolkitCriticals criticals;
    // Built from a wxUniChar, because a NUL inside a char literal would end the string before it.
    const wxString nul(wxUniChar(0));
    const wxString mark{wxUniChar(shownNulMark)};
    // wxString keeps its length, so the NUL stays inside the name after concatenation.
    FilledMappingDialog f(frame, "", {{"na" + nul + "me", "", false}, {"i" + nul, "", false}, {"id", "", false}});
    MappingDialog& d = f.dlg;
    d.Show();
    // Update draws the dialog now, while the guard declared above is alive.
    d.Update(); // drawn for real
    d.tableChoice->SetStringSelection("ORDERS");
    wxCommandEvent choice(wxEVT_CHOICE, d.tableChoice->GetId());
    d.tableChoice->GetEventHandler()->ProcessEvent(choice);
    struct Row { const char* why; int row; wxString shown; const char* column; };
    const Row rows[] = {
        {"a NUL inside the name: no column of that name", 0, "na" + mark + "me", ""},
        {"a NUL at the end: no column of that name either", 1, "i" + mark, ""},
        {"a name without NUL as it is, its column found", 2, "id", "ID"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        // The grid shows the mark where the NUL was, while matching still uses the real name,
        // which no column has.
        EXPECT_EQ(d.grid->GetCellValue(r.row, 0), r.shown);
        EXPECT_EQ(d.getColumnName(r.row), r.column);
    }
    d.Hide();
}

TEST_F(DialogsTest, PickedColumnIsInTheCellAtOnceAndChangesOnce)
{
    FilledMappingDialog f(frame, "ORDERS", {{"id", "", false}, {"name", "", false}});
    MappingDialog& d = f.dlg;
    d.Show();
    int changes = 0;
    // Counts cell-changed events; Skip lets the grid's own handling of the event go on.
    d.grid->Bind(wxEVT_GRID_CELL_CHANGED, [&](wxGridEvent& e) {
        ++changes;
        e.Skip();
    });
    d.grid->SetGridCursor(1, 1);
    // Opens the editor from code, as a click on the cell would.
    d.grid->EnableCellEditControl();
    ASSERT_TRUE(d.grid->IsCellEditControlEnabled());
    // wxGridCellEditorPtr releases the reference GetCellEditor hands out when it goes out of
    // scope.
    wxGridCellEditorPtr editor(d.grid->GetCellEditor(1, 1));
    auto* combo = dynamic_cast<wxComboBox*>(editor->GetControl());
    ASSERT_NE(combo, nullptr);
    // The key column comes first after [none], then the other columns alphabetically, AMOUNT
    // before NAME.
    EXPECT_EQ(combo->GetStrings(),
              strs({"[none]", "ID", "AMOUNT", "NAME"}))
        << "key column first, then by name";
    combo->SetStringSelection("NAME");
    // Sent by hand because setting the selection from code raises no event; the pick must reach
    // the cell while the editor is still open.
    wxCommandEvent picked(wxEVT_COMBOBOX, combo->GetId());
    picked.SetEventObject(combo);
    picked.SetString("NAME");
    combo->GetEventHandler()->ProcessEvent(picked);
    EXPECT_EQ(d.grid->GetCellValue(1, 1), "NAME") << "no need to leave the cell";
    EXPECT_EQ(changes, 1);
    // Closing the editor and moving the cursor would raise a second change if the pick were
    // applied again on close.
    d.grid->DisableCellEditControl();
    d.grid->SetGridCursor(0, 0);
    EXPECT_EQ(changes, 1) << "closing the editor does not apply the pick again";
    EXPECT_EQ(d.getColumnName(1), "NAME");
    d.Hide();
}

TEST_F(DialogsTest, OkCommitsAnEditStillOpen)
{
    FilledMappingDialog f(frame, "ORDERS", {{"id", "", false}});
    MappingDialog& d = f.dlg;
    // Both steps run while the dialog is modal: the first leaves the editor open with ID chosen,
    // the second clicks OK.
    const int rc = showModalWithSteps(d, {
        [&] {
            d.grid->SetGridCursor(0, 1);
            d.grid->EnableCellEditControl();
            wxGridCellEditorPtr editor(d.grid->GetCellEditor(0, 1));
            auto* combo = dynamic_cast<wxComboBox*>(editor->GetControl());
            ASSERT_NE(combo, nullptr);
            combo->SetStringSelection("ID"); // chosen, but the cell not yet left
        },
        [&] { clickButton(d.okButton); },
    });
    EXPECT_EQ(rc, wxID_OK);
    // OK committed the open edit, so the row reads ID after the dialog has closed.
    EXPECT_EQ(d.getColumnName(0), "ID");
}

TEST_F(DialogsTest, CreateNewMakesARealTableAndSelectsIt)
{
    const wxTreeItemId invoices = add(root, "invoices");
    add(invoices, "id");
    const wxTreeItemId carrier = add(invoices, "carrier");
    frame->inputTree->SelectItem(carrier); // the command works on the selection's table
    FilledMappingDialog f(frame, "", {{"id", "", false}, {"carrier", "", false}});
    MappingDialog& d = f.dlg;
    SqlDialogRun run;
    ChoiceRun keys;
    ShownBox box;
    wxCommandEvent click(wxEVT_BUTTON, d.createButton->GetId());
    // The key-field choice is answered with its first entry, id, the SQL dialog is accepted, and
    // any message boxes are recorded.
    wxTEST_DIALOG(d.OnCreateTable(click), ExpectChoices(&keys, picks({0})),
                  ExpectSqlDialog(&run, true), RecordBoxes(&box));
    EXPECT_EQ(box.count, 0) << box.message.utf8_str();
    // The key choice offers the input fields in the order of the grid's rows.
    EXPECT_EQ(keys.choices, strs({"id", "carrier"}));
    EXPECT_EQ(run.count, 1);
    EXPECT_EQ(run.title, "Add new table");
    // The proposed statement quotes the input table's name in upper case.
    EXPECT_TRUE(run.initialSql.StartsWith("CREATE TABLE \"INVOICES\"")) << run.initialSql.utf8_str();
    // Checks the database itself: the new table is listed in the system table rdb$relations.
    EXPECT_EQ(t.scalar("select count(*) from rdb$relations where rdb$relation_name = 'INVOICES'"),
              "1");
    // The new table is inserted in sorted order among the tables, after [none].
    EXPECT_EQ(choiceItems(d.tableChoice), strs({"[none]", "INVOICES", "LINES", "ORDERS"}))
        << "in its sorted place after [none]";
    EXPECT_EQ(d.getTableName(), "INVOICES");
    // The rows take the new table's columns, named after the fields in upper case, with id as the
    // key.
    EXPECT_EQ(d.getColumnName(0), "ID") << "the new table's columns preselected by name";
    EXPECT_TRUE(d.isPrimaryKey(0));
    EXPECT_EQ(d.getColumnName(1), "CARRIER");
    EXPECT_FALSE(d.isPrimaryKey(1));
    EXPECT_TRUE(frame->findDatabaseTableItem("INVOICES", true).IsOk())
        << "the main window's database tree shows it";

    // Cancel in the SQL dialog changes nothing.
    SqlDialogRun cancelled;
    ChoiceRun keys2;
    // The SQL dialog is cancelled this time, so no table is made and the choice still holds four
    // entries.
    wxTEST_DIALOG(d.OnCreateTable(click), ExpectChoices(&keys2, picks({0})),
                  ExpectSqlDialog(&cancelled, false));
    EXPECT_EQ(cancelled.count, 1);
    EXPECT_EQ(d.tableChoice->GetCount(), 4u);
    EXPECT_EQ(d.getTableName(), "INVOICES");
}

TEST_F(DialogsTest, ManyFieldsOpenFifteenRowsHigh)
{
    std::vector<std::tuple<wxString, wxString, bool>> rows;
    // Twenty fields in one dialog, and the same rows cut to fifteen in another.
    for (int i = 0; i < 20; ++i)
        rows.emplace_back(wxString::Format("field%d", i), "", false);
    FilledMappingDialog many(frame, "", rows);
    rows.resize(15);
    FilledMappingDialog fifteen(frame, "", rows);
    EXPECT_EQ(many.dlg.grid->GetNumberRows(), 20);
    EXPECT_EQ(many.dlg.GetSize().y, fifteen.dlg.GetSize().y)
        << "laid out at the 15th row; the rest scroll";
}

// Master column dialog -----------------------------------------------------------

TEST_F(DialogsTest, MasterTreeShowsTheEnclosingLevelsAndProposesTheLastField)
{
    // lines must be mapped for its columns to be offered in the dialog's column choice.
    frame->setMapping(lines, nullptr, "LINES", false);
    // The dialog copies the input tree around lines: the root and the levels above, with lines
    // itself left out.
    MasterColumnDialog d(frame, "Link master column for: lines", "LINES", frame->inputTree,
                         lines);
    wxTreeCtrl* tr = d.masterTree;
    const wxTreeItemId copyRoot = tr->GetRootItem();
    ASSERT_TRUE(copyRoot.IsOk());
    EXPECT_EQ(tr->GetItemText(copyRoot), "orders.xml");
    wxTreeItemIdValue cookie;
    const wxTreeItemId copyOrders = tr->GetFirstChild(copyRoot, cookie);
    ASSERT_TRUE(copyOrders.IsOk());
    EXPECT_EQ(tr->GetItemText(copyOrders), frame->inputTree->GetItemText(orders));
    std::vector<wxString> fields;
    for (wxTreeItemId c = tr->GetFirstChild(copyOrders, cookie); c.IsOk();
         c = tr->GetNextChild(copyOrders, cookie))
        fields.push_back(tr->GetItemText(c));
    // The copies carry the formatted labels, so the expected texts are read from the input tree
    // rather than from the node names.
    const std::vector<wxString> expected = {frame->inputTree->GetItemText(id),
                                            frame->inputTree->GetItemText(name),
                                            frame->inputTree->GetItemText(amount),
                                            frame->inputTree->GetItemText(total)};
    EXPECT_EQ(fields, expected) << "the detail table itself is not shown";
    // The proposal uses the node's name, "total", the last field of orders, not its formatted
    // label.
    EXPECT_EQ(d.getColumnTitle(), "total") << "the last field of the level above";
    EXPECT_EQ(d.lastAutoTitle, "total");
    EXPECT_EQ(d.getMasterNode(), node(total));
    // The columns of LINES: the key SKU first, then ORDER_ID and QTY in sorted order.
    EXPECT_EQ(choiceItems(d.columnChoice),
              strs({"[none]", "SKU", "ORDER_ID", "QTY"}));
    d.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(d.createButton->IsEnabled());
}

TEST_F(DialogsTest, MasterTitleFollowsTheSelectionUntilTheUserTypes)
{
    // No mapped table, so only the tree and the title matter here.
    MasterColumnDialog d(frame, "t", "", frame->inputTree, lines);
    wxTreeCtrl* tr = d.masterTree;
    wxTreeItemIdValue cookie;
    const wxTreeItemId copyOrders = tr->GetFirstChild(tr->GetRootItem(), cookie);
    const wxTreeItemId copyId = tr->GetFirstChild(copyOrders, cookie);
    const wxTreeItemId copyName = tr->GetNextChild(copyOrders, cookie);

    tr->SelectItem(copyId);
    EXPECT_EQ(d.getColumnTitle(), "id");
    // ChangeValue sets the text without a text event, yet the dialog still tells a typed title
    // from its own proposal at the next selection.
    d.titleText->ChangeValue("order_id");
    tr->SelectItem(copyName);
    EXPECT_EQ(d.getColumnTitle(), "order_id") << "a typed title stays";
    EXPECT_EQ(d.getMasterNode(), node(name));
    // Typing back the value last proposed puts the title back to following, so the selections
    // below change it again.
    d.titleText->ChangeValue("id"); // back to the last proposal
    tr->SelectItem(copyName);
    tr->SelectItem(copyId);
    EXPECT_EQ(d.getColumnTitle(), "id");
    tr->SelectItem(copyName);
    EXPECT_EQ(d.getColumnTitle(), "name") << "following again";

    tr->SelectItem(copyOrders);
    // Selecting a table copy proposes its name, but create stays disabled.
    EXPECT_EQ(d.getColumnTitle(), "orders") << "a table copy proposes its name";
    d.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(d.createButton->IsEnabled()) << "but a table is no master column";
    EXPECT_FALSE(d.canCreateLink());
}

TEST_F(DialogsTest, MasterLinkRefusedForTablesTakenNamesAndEmptyTitles)
{
    // A level without fields of its own: its copy is a leaf yet stands for a table.
    const wxTreeItemId batch = add(root, "batch");
    const wxTreeItemId order = add(batch, "order");
    add(order, "no");
    const wxTreeItemId item = add(order, "item");
    add(item, "sku");
    // item lies two levels below batch, so the tree shows batch, order and order's fields.
    MasterColumnDialog d(frame, "t", "", frame->inputTree, item);
    wxTreeCtrl* tr = d.masterTree;
    wxTreeItemIdValue cookie;
    // Find the copy of "batch": a child of the root copy named like it.
    wxTreeItemId batchCopy, orderCopy;
    for (wxTreeItemId c = tr->GetFirstChild(tr->GetRootItem(), cookie); c.IsOk();
         c = tr->GetNextChild(tr->GetRootItem(), cookie))
        if (tr->GetItemText(c) == frame->inputTree->GetItemText(batch))
            batchCopy = c;
    ASSERT_TRUE(batchCopy.IsOk());
    orderCopy = tr->GetFirstChild(batchCopy, cookie);
    ASSERT_TRUE(orderCopy.IsOk());
    // The first proposal is "no", the last field of order, the level above item.
    EXPECT_EQ(d.getColumnTitle(), "no");

    struct Case
    {
        const char* why;
        wxTreeItemId selection;
        const char* title;
        bool enabled;
        bool hint;
    };
    // fieldCopy is the copy of order's field no.
    const wxTreeItemId fieldCopy = tr->GetFirstChild(orderCopy, cookie);
    // The third case collides with sku, a field item already has, and shows the hint. The last
    // case selects the copy of batch, which stands for a table, and is refused without a hint.
    const Case cases[] = {
        {"a field with a new title", fieldCopy, "order_no", true, false},
        {"an empty title", fieldCopy, "", false, false},
        {"the title of a field the table already has", fieldCopy, "sku", false, true},
        {"a table copy without children", batchCopy, "order_no", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        tr->SelectItem(c.selection);
        d.titleText->ChangeValue(c.title);
        d.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_EQ(d.createButton->IsEnabled(), c.enabled);
        EXPECT_EQ(d.nameHint->GetLabel().empty(), !c.hint);
    }
    EXPECT_EQ(tr->GetChildrenCount(batchCopy, false), 1u) << "batch has no fields: only order";
}

TEST_F(DialogsTest, MasterTreeLeavesOutVirtualAndLinkColumns)
{
    const wxTreeItemId detail = add(lines, "detail");
    add(detail, "x");
    // detail is a table under lines, so the copy of lines shows the columns of lines as
    // candidates.
    MasterColumnDialog d(frame, "t", "", frame->inputTree, detail);
    wxTreeCtrl* tr = d.masterTree;
    // The copy of lines is the last child of the copy of orders.
    wxTreeItemIdValue cookie;
    const wxTreeItemId copyOrders = tr->GetFirstChild(tr->GetRootItem(), cookie);
    const wxTreeItemId copyLines = tr->GetLastChild(copyOrders);
    std::vector<wxString> offered;
    for (wxTreeItemId c = tr->GetFirstChild(copyLines, cookie); c.IsOk();
         c = tr->GetNextChild(copyLines, cookie))
        offered.push_back(static_cast<NodeData*>(tr->GetItemData(c))->masterNode->name);
    EXPECT_EQ(offered, (std::vector<wxString>{"sku", "qty"}));
}

// Virtual column dialog ----------------------------------------------------------

TEST_F(DialogsTest, VirtualDialogOpensOnNoneAndFollowsTheRadioButtons)
{
    // The arguments are the proposed name, the mapped table and the names the table already has,
    // id and name.
    VirtualColumnDialog d(frame, "Add a virtual column to: orders", "Virtual1", "ORDERS",
                          {"id", "name"});
    EXPECT_EQ(d.GetTitle(), "Add a virtual column to: orders");
    EXPECT_EQ(d.getColumnName(), "Virtual1");
    // The columns of ORDERS: the key ID first, then the others sorted.
    EXPECT_EQ(choiceItems(d.columnChoice),
              strs({"[none]", "ID", "AMOUNT", "NAME"}));
    EXPECT_EQ(d.getDatabaseColumn(), "");
    d.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    // The dialog opens on none, with the value field disabled and empty and Add enabled for the
    // proposed name.
    EXPECT_EQ(d.getNodeKind(), NodeKind::VirtualNone);
    EXPECT_FALSE(d.valueText->IsEnabled());
    EXPECT_TRUE(d.valueText->GetValue().empty());
    EXPECT_TRUE(d.addButton->IsEnabled());

    struct Step
    {
        const char* why;
        // A pointer to a radio button member, so each step names the one to switch on.
        wxRadioButton* VirtualColumnDialog::*radio;
        NodeKind kind;
        bool valueEnabled;
    };
    const Step steps[] = {
        {"specific value enables the field", &VirtualColumnDialog::valueRadio,
         NodeKind::VirtualValue, true},
        {"NULL disables it again", &VirtualColumnDialog::nullRadio, NodeKind::VirtualNull, false},
        {"none", &VirtualColumnDialog::noneRadio, NodeKind::VirtualNone, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        (d.*s.radio)->SetValue(true);
        // Only the radio is changed from code; UpdateWindowUI then refreshes the value field's
        // enabled state.
        d.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_EQ(d.getNodeKind(), s.kind);
        EXPECT_EQ(d.valueText->IsEnabled(), s.valueEnabled);
    }

    struct Name
    {
        const char* why;
        const char* name;
        bool enabled;
        bool hint;
    };
    // The check is exact: name is taken and shows the hint, but NAME counts as new.
    const Name names[] = {
        {"an empty name", "", false, false},
        {"a name the table has", "name", false, true},
        {"the same name in other case is a new name", "NAME", true, false},
    };
    for (const Name& n : names) {
        SCOPED_TRACE(n.why);
        d.nameText->ChangeValue(n.name);
        d.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_EQ(d.addButton->IsEnabled(), n.enabled);
        EXPECT_EQ(d.nameHint->GetLabel().empty(), !n.hint);
    }

    // With no mapped table, the column choice holds only [none].
    VirtualColumnDialog unmapped(frame, "t", "V", "");
    EXPECT_EQ(choiceItems(unmapped.columnChoice), strs({"[none]"}));
}

// The commands ---------------------------------------------------------------------

TEST_F(DialogsTest, MapToDatabaseOnAFieldEditsItsWholeTable)
{
    frame->setMapping(lines, nullptr, "LINES", false); // nested tables keep theirs
    // A field stands for its table, so the command edits every field of orders.
    frame->inputTree->SelectItem(amount);
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(idMapToDatabase));
    std::vector<wxString> rowsSeen;
    wxTEST_DIALOG(frame->OnMapToDatabase(ev), AnswerWith<MappingDialog>([&](MappingDialog* d) {
                      for (int r = 0; r < d->grid->GetNumberRows(); ++r)
                          rowsSeen.push_back(d->grid->GetCellValue(r, 0));
                      // Picking ORDERS from code needs selectTable to fill the rows; row 1, name,
                      // is then set to [none] but ticked as a key.
                      d->tableChoice->SetStringSelection("ORDERS");
                      d->selectTable("ORDERS");
                      d->grid->SetCellValue(1, 1, "[none]"); // name left unmapped
                      d->grid->SetCellValue(1, 2, "1");      // but ticked as key
                      return wxID_OK;
                  }));
    // One row per field of orders in tree order; lines is a nested table and gets no row.
    EXPECT_EQ(rowsSeen, (std::vector<wxString>{"id", "name", "amount", "total"}))
        << "one row per field, nested tables left out";
    EXPECT_EQ(node(orders)->dbName, "ORDERS");
    EXPECT_EQ(node(id)->dbName, "ID");
    EXPECT_TRUE(node(id)->primaryKey);
    EXPECT_EQ(frame->inputTree->GetItemImage(id), treeIconKey);
    EXPECT_EQ(node(amount)->dbName, "AMOUNT");
    EXPECT_TRUE(node(name)->dbName.empty());
    EXPECT_TRUE(node(name)->primaryKey) << "[none] with a tick: unmapped key";
    EXPECT_EQ(frame->inputTree->GetItemImage(name), treeIconKey);
    EXPECT_FALSE(frame->inputTree->IsBold(name));
    EXPECT_TRUE(frame->inputTree->IsBold(orders));
    EXPECT_EQ(node(lines)->dbName, "LINES");
    EXPECT_TRUE(wxFileName::FileExists(ProjectSettings::getLastProjectPath()));

    // Cancel changes nothing.
    wxTEST_DIALOG(frame->OnMapToDatabase(ev), AnswerWith<MappingDialog>([](MappingDialog* d) {
                      d->tableChoice->SetSelection(0);
                      d->selectTable("[none]");
                      return wxID_CANCEL;
                  }));
    // Even after choosing [none] in the dialog, Cancel leaves the existing mappings as they were.
    EXPECT_EQ(node(orders)->dbName, "ORDERS");
    EXPECT_EQ(node(id)->dbName, "ID");
}

TEST_F(DialogsTest, AddVirtualColumnProposesAFreeNameAndBuildsTheNode)
{
    frame->setMapping(lines, nullptr, "LINES", false);
    frame->inputTree->SelectItem(qty); // a field stands for its table
    wxString proposed;
    // Two passes, each adding one node: a value column named SRC, then a column of kind none named
    // CMP.
    std::vector<NodeKind> kinds = {NodeKind::VirtualValue, NodeKind::VirtualNone};
    for (NodeKind kind : kinds) {
        SCOPED_TRACE(int(kind));
        wxTEST_DIALOG(frame->OnAddVirtualColumn(ev),
                      AnswerWith<VirtualColumnDialog>([&](VirtualColumnDialog* d) {
                          // Read before the name is changed, so it holds the proposal the dialog
                          // opened with.
                          proposed = d->getColumnName();
                          d->nameText->ChangeValue(kind == NodeKind::VirtualValue ? "SRC"
                                                                                  : "CMP");
                          (kind == NodeKind::VirtualValue ? d->valueRadio : d->noneRadio)
                              ->SetValue(true);
                          d->valueText->ChangeValue("");
                          d->columnChoice->SetStringSelection("QTY");
                          return wxID_OK;
                      }));
        // Virtual1 is taken, and the added names SRC and CMP leave Virtual2 free in the second
        // pass too.
        EXPECT_EQ(proposed, "Virtual2") << "Virtual1 is taken by a leaf of lines";
        const wxTreeItemId added = lastChild(lines);
        NodeData* n = node(added);
        EXPECT_EQ(n->type, kind);
        EXPECT_EQ(n->virtualValue, "") << "an empty value is accepted";
        // Only a column of kind none is left out when comparing.
        EXPECT_EQ(n->includeWhenComparing, kind != NodeKind::VirtualNone);
        EXPECT_FALSE(n->treatEmptyAsNull);
        EXPECT_FALSE(n->trim);
        // The formats come from the project settings made in SetUp, not from the defaults given in
        // add.
        EXPECT_EQ(n->dateFormat, "%d.%m.%Y");
        EXPECT_EQ(n->timeFormat, "%H:%M");
        EXPECT_EQ(n->timestampFormat, "%Y-%m-%d %H:%M");
        EXPECT_EQ(n->decimalSeparator, ",");
        EXPECT_EQ(n->dbName, "QTY");
        EXPECT_TRUE(frame->inputTree->IsBold(added));
        EXPECT_EQ(frame->inputTree->GetSelection(), added);
        EXPECT_TRUE(frame->inputTree->GetItemText(added).Contains("[virtual]"));
    }
    // Cancel adds nothing.
    const size_t children = frame->inputTree->GetChildrenCount(lines, false);
    wxTEST_DIALOG(frame->OnAddVirtualColumn(ev),
                  AnswerWith<VirtualColumnDialog>([](VirtualColumnDialog*) { return wxID_CANCEL; }));
    EXPECT_EQ(frame->inputTree->GetChildrenCount(lines, false), children);
}

TEST_F(DialogsTest, AddVirtualColumnNeverProposesANameItRefuses)
{
    // A nested table named Virtual1 takes the name as much as a field does.
    const wxTreeItemId nested = add(orders, "Virtual1");
    // nested is a table of orders named Virtual1; its one field makes it a table rather than a
    // leaf.
    add(nested, "a");
    frame->inputTree->SelectItem(total);
    wxString proposed;
    bool addEnabled = false;
    wxTEST_DIALOG(frame->OnAddVirtualColumn(ev),
                  AnswerWith<VirtualColumnDialog>([&](VirtualColumnDialog* d) {
                      proposed = d->getColumnName();
                      d->UpdateWindowUI(wxUPDATE_UI_RECURSE);
                      addEnabled = d->addButton->IsEnabled();
                      return wxID_CANCEL;
                  }));
    // Virtual2 is proposed and the dialog's own check accepts it, so the proposal and the refusal
    // rule agree.
    EXPECT_EQ(proposed, "Virtual2");
    EXPECT_TRUE(addEnabled) << "the dialog accepts its own proposal";
}

TEST_F(DialogsTest, MapMasterColumnsAppendsAMappedLink)
{
    frame->setMapping(lines, nullptr, "LINES", false);
    // sku stands for lines, the detail table; its master levels lie above it.
    frame->inputTree->SelectItem(sku);
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(idMapMasterColumns));
    wxTEST_DIALOG(frame->OnMapMasterColumns(ev),
                  AnswerWith<MasterColumnDialog>([&](MasterColumnDialog* d) {
                      EXPECT_EQ(d->GetTitle(), "Link master column for: lines");
                      wxTreeCtrl* tr = d->masterTree;
                      wxTreeItemIdValue cookie;
                      const wxTreeItemId copyOrders = tr->GetFirstChild(tr->GetRootItem(), cookie);
                      // Selects the copy of id, then names the link order_id and maps it to
                      // ORDER_ID.
                      tr->SelectItem(tr->GetFirstChild(copyOrders, cookie)); // id
                      d->titleText->ChangeValue("order_id");
                      d->columnChoice->SetStringSelection("ORDER_ID");
                      d->UpdateWindowUI(wxUPDATE_UI_RECURSE);
                      EXPECT_TRUE(d->createButton->IsEnabled());
                      return wxID_OK;
                  }));
    const wxTreeItemId added = lastChild(lines);
    NodeData* n = node(added);
    EXPECT_EQ(n->type, NodeKind::Link);
    EXPECT_EQ(n->masterNode, node(id)) << "the real input field, not the dialog's copy";
    EXPECT_EQ(n->name, "order_id");
    EXPECT_EQ(n->dbName, "ORDER_ID");
    EXPECT_FALSE(n->primaryKey);
    EXPECT_EQ(frame->inputTree->GetItemImage(added), treeIconLink);
    EXPECT_TRUE(frame->inputTree->GetItemText(added).Contains("[link: id]"));
    EXPECT_EQ(frame->inputTree->GetSelection(), added);
}

TEST_F(DialogsTest, MappedDetailColumnsShowBoldAtOnce)
{
    // Expanded so the fields of the detail table are shown when the mapping is applied.
    frame->inputTree->ExpandAll();
    frame->inputTree->SelectItem(sku); // a field of the detail table lines
    ASSERT_FALSE(frame->inputTree->IsBold(qty));
    wxTEST_DIALOG(frame->OnMapToDatabase(ev), AnswerWith<MappingDialog>([](MappingDialog* d) {
                      d->tableChoice->SetStringSelection("LINES");
                      d->selectTable("LINES");
                      return wxID_OK;
                  }));
    // Checked on the tree's items, not on screen pixels: other test
    // processes' windows share the virtual display.
    EXPECT_TRUE(frame->inputTree->IsBold(qty)) << "the mapped column is bold without a later change";
    // Labels keep their formatted padding after mapping.
    EXPECT_TRUE(frame->inputTree->GetItemText(qty).StartsWith("qty ")) << "texts stay formatted";
}
