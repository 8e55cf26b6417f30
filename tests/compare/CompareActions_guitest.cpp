// The comparer's Insert, Update and Delete against a real embedded database
// whose constraints make chosen rows fail: what reaches the table, what the
// grid and the legend show afterwards, and the failure prompt's answers.
#include "compare/CompareDialog.h"

#include "compare/CompareLegend.h"
#include "compare/ComparePanel.h"
#include "compare/DataGrid.h"
#include "core/AdvancedMessageDialog.h"
#include "tests/compare/CompareFixture.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>

#include <memory>

namespace {

// What one failure prompt showed.
struct ShownPrompt
{
    wxString texts;
    bool tickedAtOpen = false;
};

// Answers the failure prompt; optionally ticks "Automatically skip records".
class ExpectPrompt : public wxExpectModalBase<AdvancedMessageDialog, ExpectPrompt>
{
public:
    ExpectPrompt(std::vector<ShownPrompt>* seen, int answer, bool tick = false)
        : seen(seen), answer(answer), tick(tick)
    {
    }

protected:
    int OnInvoked(AdvancedMessageDialog* dlg) const override
    {
        ShownPrompt s;
        collectStaticTexts(dlg, s.texts);
        s.texts.Replace("\n", " ");
        wxCheckBox* check = findCheckBox(dlg);
        s.tickedAtOpen = check && check->GetValue();
        if (check && tick)
            check->SetValue(true);
        seen->push_back(s);
        return answer;
    }

private:
    static wxCheckBox* findCheckBox(wxWindow* w)
    {
        for (wxWindow* child : w->GetChildren()) {
            if (auto* c = dynamic_cast<wxCheckBox*>(child))
                return c;
            if (wxCheckBox* c = findCheckBox(child))
                return c;
        }
        return nullptr;
    }
    std::vector<ShownPrompt>* seen;
    int answer;
    bool tick;
};

class Actions : public CompareFixture
{
protected:
    explicit Actions(const std::string& charset = "UTF8") : CompareFixture(charset) {}

    // Table A: NAME refuses 'bad'; EXTRA has a default and is a "None"
    // virtual column of the input.
    void createA()
    {
        t.exec("create table A (ID integer not null primary key, "
               "NAME varchar(20) check (NAME is null or NAME <> 'bad'), NOTE varchar(20), "
               "EXTRA varchar(20) default 'dflt')");
    }

    // Fresh rows in A, the records compared with it, one page showing them.
    void openA(const std::string& tableRows, const std::vector<std::vector<const wchar_t*>>& records)
    {
        t.exec("delete from A" + (tableRows.empty() ? std::string() : ";" + tableRows));
        getDatabaseSession().startTransaction();
        NodeData* id = column("ID", true);
        NodeData* name = column("NAME");
        // An absent NOTE reads as NULL, like the table's.
        NodeData* note = column("NOTE", false, false, true);
        NodeData* extra = column("EXTRA");
        extra->type = NodeKind::VirtualNone;
        open("A", {id, name, note, extra}, records);
    }

    void open(const wxString& table, const std::vector<NodeData*>& nodes,
              const std::vector<std::vector<const wchar_t*>>& records)
    {
        dlg.reset();
        dlg = std::make_unique<CompareDialog>(nullptr);
        NodeData* tableNodeData = tableNode(table);
        auto& rowsSlot = (*dlg->getResults())[tableNodeData];
        rowsSlot = std::make_unique<DataGridRows>();
        rows = rowsSlot.get();
        compareNodes(*rows, table, nodes, records);
        dlg->addPages();
        dlg->Show();
        panel = dynamic_cast<ComparePanel*>(dlg->getNotebook()->GetPage(0));
        grid = panel->grid;
        table_ = grid->getDataGridTable();
    }

    ~Actions() override { dlg.reset(); }

    void selectRows(std::initializer_list<int> list)
    {
        grid->ClearSelection();
        for (int r : list)
            grid->SelectRow(r, true);
    }
    void selectCells(std::initializer_list<std::pair<int, int>> list)
    {
        grid->ClearSelection();
        for (const auto& c : list)
            grid->SelectBlock(c.first, c.second, c.first, c.second, true);
    }

    // The grid's column as one text, rows joined by ",".
    std::string shown(int col)
    {
        std::string out;
        for (int r = 0; r < grid->GetNumberRows(); ++r)
            out += (r ? "," : "") + table_->GetValue(r, col).utf8_string();
        return out;
    }
    // A's IDs and NAMEs as committed, "ID:NAME" joined by ",".
    std::string committed(const std::string& table = "A")
    {
        return t.scalar("select coalesce(cast(list(x, ',') as varchar(2000)), '') from (select ID || ':' || coalesce(NAME, '[null]') x "
                        "from " + table + " order by ID, NAME)");
    }
    int othersOpenTransactions()
    {
        return std::stoi(t.scalar("select count(*) from mon$transactions "
                                  "where mon$attachment_id <> current_connection and mon$state = 1"));
    }
    wxString legend(int entry) { return legendEntries(*rows)[size_t(entry)].text; }

    std::unique_ptr<CompareDialog> dlg;
    DataGridRows* rows = nullptr;
    ComparePanel* panel = nullptr;
    DataGrid* grid = nullptr;
    DataGridTable* table_ = nullptr;
    std::vector<ShownPrompt> seen;
};

} // namespace

TEST_F(Actions, InsertFailurePromptAnswers)
{
    createA();
    struct Case
    {
        const char* reason;
        int answer;
        const char* committed;   // what the table holds afterwards
        const char* gridIds;     // what the grid still shows
    };
    const Case cases[] = {
        {"skip: rows three and one go in, the second stays", wxYES, "1:one,3:three", "2"},
        {"commit: the row before the failure is committed, the rest stays", wxNO, "3:three", "1,2"},
        {"rollback: nothing is written and the grid shows every row still", wxCANCEL, "", "1,2,3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        seen.clear();
        openA("", {{L"1", L"one"}, {L"2", L"bad"}, {L"3", L"three"}});
        selectRows({0, 1, 2});
        wxTEST_DIALOG(clickButton(panel->insertButton), ExpectPrompt(&seen, c.answer));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_TRUE(seen[0].texts.Contains("Insert failed at row 2.")) << seen[0].texts;
        EXPECT_TRUE(seen[0].texts.Contains("Engine Message")) << "the engine's text from its marker on";
        EXPECT_TRUE(seen[0].texts.Contains("CHECK")) << seen[0].texts;
        EXPECT_FALSE(seen[0].tickedAtOpen);
        EXPECT_EQ(committed(), c.committed);
        EXPECT_EQ(shown(0), c.gridIds);
        EXPECT_EQ(legend(2), wxString::Format("New (%d)", grid->GetNumberRows()));
        EXPECT_EQ(othersOpenTransactions(), 0);
    }
    // The inserted rows left out the None column, so its default applies,
    // and a missing value went in as NULL.
    openA("", {{L"7", L"seven", nullptr}});
    grid->SetGridCursor(0, 0);
    grid->ClearSelection();
    clickButton(panel->insertButton);
    EXPECT_EQ(t.scalar("select EXTRA from A where ID = 7"), "dflt");
    EXPECT_EQ(t.scalar("select coalesce(NOTE, '[null]') from A where ID = 7"), "[null]");
    EXPECT_EQ(grid->GetNumberRows(), 0);
}

TEST_F(Actions, AutomaticSkipLastsForOneActionOnly)
{
    createA();
    openA("", {{L"1", L"bad"}, {L"2", L"bad"}, {L"3", L"three"}});
    selectRows({0, 1, 2});
    wxTEST_DIALOG(clickButton(panel->insertButton), ExpectPrompt(&seen, wxYES, true));
    ASSERT_EQ(seen.size(), 1u) << "the second failure is skipped without a prompt";
    EXPECT_EQ(committed(), "3:three");
    EXPECT_EQ(shown(0), "1,2");

    seen.clear();
    selectRows({0, 1});
    wxTEST_DIALOG(clickButton(panel->insertButton), ExpectPrompt(&seen, wxCANCEL));
    ASSERT_EQ(seen.size(), 1u) << "the next action asks again";
    EXPECT_FALSE(seen[0].tickedAtOpen) << "with the box unticked";
    EXPECT_EQ(shown(0), "1,2");
}

TEST_F(Actions, WholeRowSelectionsAreHandledOnceHighestFirstAndByStatus)
{
    createA();
    openA("insert into A (ID, NAME) values (2, 'two'); insert into A (ID, NAME) values (5, 'five');"
          "insert into A (ID, NAME) values (6, 'six'); insert into A (ID, NAME) values (7, 'seven')",
          {{L"1", L"one"}, {L"2", L"two"}});
    ASSERT_EQ(grid->GetNumberRows(), 5);
    ASSERT_EQ(table_->getRowStatus(0), RowStatus::New);
    ASSERT_EQ(table_->getRowStatus(1), RowStatus::Identical);
    const wxString kept = table_->GetValue(3, 0);
    const wxString gone1 = table_->GetValue(4, 0), gone2 = table_->GetValue(2, 0);
    // Rows 4 and 2 selected in that order, with a New and an Identical row.
    selectRows({4, 2, 0, 1});
    clickButton(panel->deleteButton);
    EXPECT_EQ(t.scalar("select count(*) from A"), "2") << "only the two rows missing from the input";
    EXPECT_EQ(t.scalar("select count(*) from A where ID = " + kept.utf8_string()), "1");
    EXPECT_EQ(shown(0), "1,2," + kept.utf8_string());
    EXPECT_EQ(legend(3), "Not found in input file (1)");

    selectRows({0, 1, 2});
    clickButton(panel->insertButton);
    EXPECT_EQ(committed(), "1:one,2:two," + kept.utf8_string() + ":" +
                               (kept == "5" ? "five" : kept == "6" ? "six" : "seven"))
        << "Insert writes only the New row";
    EXPECT_EQ(shown(0), "2," + kept.utf8_string());

    // Without a selection the cursor row alone, when its status fits.
    grid->ClearSelection();
    grid->SetGridCursor(0, 0);
    clickButton(panel->deleteButton);
    EXPECT_EQ(grid->GetNumberRows(), 2) << "an Identical row is not deleted";
    grid->SetGridCursor(1, 0);
    clickButton(panel->deleteButton);
    EXPECT_EQ(shown(0), "2");
    EXPECT_EQ(t.scalar("select count(*) from A"), "2") << "row 1 was inserted, " + gone1.utf8_string() +
                                                           " and " + gone2.utf8_string() + " deleted";
}

TEST_F(Actions, UpdateOfAllOrSomeDifferingCells)
{
    createA();
    struct Case
    {
        const char* reason;
        std::vector<std::pair<int, int>> cells;
        const char* names;   // NAME per ID afterwards
        const char* notes;   // NOTE of ID 2 afterwards
        int gridRows;
        const char* differentEntry;
    };
    const Case cases[] = {
        {"every differing cell of both pairs: both pairs leave the grid", {{0, 1}, {2, 1}, {2, 2}},
         "1:ONE,2:TWO", "[null]", 0, "Different (0)"},
        {"one cell of the second pair: that pair stays", {{2, 1}}, "1:one,2:TWO", "n2", 4, "Different (2)"},
        {"the table row's cells and equal cells choose nothing", {{1, 1}, {3, 2}, {0, 0}}, "1:one,2:two",
         "n2", 4, "Different (2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        openA("insert into A (ID, NAME, NOTE) values (1, 'one', 'n1');"
              "insert into A (ID, NAME, NOTE) values (2, 'two', 'n2')",
              {{L"1", L"ONE", L"n1"}, {L"2", L"TWO", nullptr}});
        ASSERT_EQ(grid->GetNumberRows(), 4);
        grid->ClearSelection();
        for (const auto& cell : c.cells)
            grid->SelectBlock(cell.first, cell.second, cell.first, cell.second, true);
        grid->SetGridCursor(3, 3);
        clickButton(panel->updateButton);
        EXPECT_EQ(committed(), c.names);
        EXPECT_EQ(t.scalar("select coalesce(NOTE, '[null]') from A where ID = 2"), c.notes)
            << "a NULL cell is written as NULL";
        EXPECT_EQ(grid->GetNumberRows(), c.gridRows);
        EXPECT_EQ(legend(1), c.differentEntry);
    }
    // After the partial update the written cell is an equal cell of the pair.
    openA("insert into A (ID, NAME, NOTE) values (2, 'two', 'n2')", {{L"2", L"TWO", L"N2"}});
    selectCells({{0, 1}});
    clickButton(panel->updateButton);
    CellFlags f;
    ASSERT_TRUE(rows->getCellFlags(0, 1, f));
    EXPECT_FALSE(f.differs);
    ASSERT_TRUE(rows->getCellFlags(1, 1, f));
    EXPECT_FALSE(f.differs) << "both rows of the pair";
    EXPECT_TRUE(table_->isCoveredCell(1, 1)) << "shown once over both rows";
    EXPECT_TRUE(table_->isDifferingInputCell(0, 2)) << "NOTE still differs";
}

TEST_F(Actions, UpdateFailurePromptAnswers)
{
    createA();
    struct Case
    {
        const char* reason;
        int answer;
        const char* committed;
        int gridRows;
    };
    const Case cases[] = {
        {"skip: the other two pairs are written", wxYES, "1:ONE,2:two,3:THREE", 2},
        {"commit: the pair handled before the failure is committed", wxNO, "1:one,2:two,3:THREE", 4},
        {"rollback: nothing is written, every pair still shows", wxCANCEL, "1:one,2:two,3:three", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        seen.clear();
        openA("insert into A (ID, NAME) values (1, 'one'); insert into A (ID, NAME) values (2, 'two');"
              "insert into A (ID, NAME) values (3, 'three')",
              {{L"1", L"ONE"}, {L"2", L"bad"}, {L"3", L"THREE"}});
        ASSERT_EQ(grid->GetNumberRows(), 6);
        selectCells({{0, 1}, {2, 1}, {4, 1}});
        wxTEST_DIALOG(clickButton(panel->updateButton), ExpectPrompt(&seen, c.answer));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_TRUE(seen[0].texts.Contains("Update failed at row 2.")) << seen[0].texts;
        EXPECT_EQ(committed(), c.committed);
        EXPECT_EQ(grid->GetNumberRows(), c.gridRows);
        EXPECT_EQ(othersOpenTransactions(), 0);
    }
}

TEST_F(Actions, UpdateWithoutSelectionFailsWithTheDatabaseBoxAndRollsBack)
{
    createA();
    openA("insert into A (ID, NAME) values (2, 'two')", {{L"2", L"bad"}});
    grid->ClearSelection();
    grid->SetGridCursor(0, 1);
    ShownBox box;
    wxTEST_DIALOG(clickButton(panel->updateButton), RecordBoxes(&box));
    EXPECT_EQ(box.count, 1);
    EXPECT_EQ(box.caption, "Database Error");
    EXPECT_EQ(committed(), "2:two");
    EXPECT_EQ(grid->GetNumberRows(), 2);
    EXPECT_TRUE(table_->isDifferingInputCell(0, 1)) << "the cell still shows as differing";
    EXPECT_EQ(othersOpenTransactions(), 0) << "the failed action rolled back";
}

TEST_F(Actions, AKeyThatDoesNotFindExactlyOneRowFailsThatRow)
{
    // B has no key of its own: the mapping's key may match several rows.
    t.exec("create table B (ID integer, NAME varchar(20));"
           "insert into B values (9, 'a'); insert into B values (9, 'b'); insert into B values (8, 'x')");
    getDatabaseSession().startTransaction();
    NodeData* id = column("ID", true);
    NodeData* name = column("NAME");
    open("B", {id, name}, {{L"8", L"y"}});
    ASSERT_EQ(grid->GetNumberRows(), 4) << "the pair of 8, then both rows of 9";
    ASSERT_EQ(table_->getRowStatus(2), RowStatus::NotInInput);

    ShownBox box;
    grid->ClearSelection();
    grid->SetGridCursor(2, 0);
    wxTEST_DIALOG(clickButton(panel->deleteButton), RecordBoxes(&box));
    EXPECT_EQ(box.count, 1);
    EXPECT_TRUE(box.message.Contains("2 rows")) << box.message;
    EXPECT_EQ(t.scalar("select count(*) from B where ID = 9"), "2") << "never a mass delete";
    EXPECT_EQ(grid->GetNumberRows(), 4);
    EXPECT_EQ(othersOpenTransactions(), 0);

    struct Case
    {
        const char* reason;
        const char* change; // made meanwhile by someone else
        const char* matches;
        const char* after;
    };
    const Case cases[] = {
        {"a second row with the key appeared", "insert into B values (8, 'z')", "2 rows", "8:x,8:z,9:a,9:b"},
        {"the row was deleted meanwhile", "delete from B where ID = 8", "0 rows", "9:a,9:b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        t.exec(std::string("delete from B where ID = 8; insert into B values (8, 'x');") + c.change);
        seen.clear();
        selectCells({{0, 1}});
        wxTEST_DIALOG(clickButton(panel->updateButton), ExpectPrompt(&seen, wxYES));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_TRUE(seen[0].texts.Contains(c.matches)) << seen[0].texts;
        EXPECT_EQ(committed("B"), c.after) << "the row's statement was undone";
        EXPECT_EQ(grid->GetNumberRows(), 4);
        EXPECT_EQ(othersOpenTransactions(), 0);
    }
}

namespace {

class ActionsWin1252 : public Actions
{
protected:
    ActionsWin1252() : Actions("WIN1252") {}
};

} // namespace

TEST_F(ActionsWin1252, NamesAndValuesGoThroughTheConnectionCharacterSet)
{
    t.exec("create table \"PRÜF\" (ID integer not null primary key, \"NÄME\" varchar(20))");
    getDatabaseSession().startTransaction();
    NodeData* id = column("ID", true);
    NodeData* name = column(wxString::FromUTF8("NÄME"));
    open(wxString::FromUTF8("PRÜF"), {id, name}, {{L"1", L"Größe"}, {L"2", L"\u0100"}});
    ASSERT_EQ(grid->GetNumberRows(), 2);
    selectRows({0, 1});
    wxTEST_DIALOG(clickButton(panel->insertButton), ExpectPrompt(&seen, wxYES));
    ASSERT_EQ(seen.size(), 1u) << "a value WIN1252 cannot hold is that row's failure";
    EXPECT_TRUE(seen[0].texts.Contains("Insert failed at row 2.")) << seen[0].texts;
    EXPECT_TRUE(seen[0].texts.Contains("character set")) << seen[0].texts;
    EXPECT_EQ(t.scalar("select \"NÄME\" from \"PRÜF\""), "Größe");
    EXPECT_EQ(grid->GetNumberRows(), 1);
}
