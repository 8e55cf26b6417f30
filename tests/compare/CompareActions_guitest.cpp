// The comparer's Insert, Update and Delete against a real embedded database
// whose constraints make chosen rows fail: what reaches the table, what the
// grid and the legend show afterwards, and the failure prompt's answers.
#include "compare/CompareDialog.h"

#include "compare/CellLook.h"
#include "compare/CompareLegend.h"
#include "compare/ComparePanel.h"
#include "compare/DataGrid.h"
#include "core/AdvancedMessageDialog.h"
#include "support/CommitRefusal.h"
#include "tests/compare/CompareFixture.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/control.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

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
        wxCheckBox* check = findDescendant<wxCheckBox>(dlg);
        s.tickedAtOpen = check && check->GetValue();
        if (check && tick)
            check->SetValue(true);
        seen->push_back(s);
        return answer;
    }

private:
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
    EXPECT_EQ(box.caption, "Database Error") << "a refusal by the table's rows, not a fault of the program";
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

// ---- what the actions write, per column kind ----

namespace {

// One value of a column kind: the input text, what the grid shows for it,
// and a condition that holds for exactly that value in the table.
struct KindCase
{
    const char* why;
    const char* column;
    const wchar_t* text;
    const wchar_t* shown;
    const char* stored;   // SQL condition on the row
    const char* other;    // a literal of another value, for Update
};

// W holds one column of each kind; a case fills one of them.
const char* const kindTable =
    "create table W (ID integer not null primary key, N numeric(18,2), S numeric(4,1),"
    " DP double precision, DT date, TM time, TS timestamp, C char(6), B blob sub_type text)";
const char* const kindColumns[] = {"ID", "N", "S", "DP", "DT", "TM", "TS", "C", "B"};

const KindCase kindCases[] = {
    {"more digits than a double holds", "N", L"1234567890123456.78", L"1234567890123456.78",
     "N = 1234567890123456.78 and cast(N as varchar(30)) = '1234567890123456.78'", "0"},
    {"a double makes this 1e+16, which the column refuses", "N", L"9999999999999999.99",
     L"9999999999999999.99", "cast(N as varchar(30)) = '9999999999999999.99'", "0"},
    {"negative", "N", L"-1234567890123456.78", L"-1234567890123456.78",
     "cast(N as varchar(30)) = '-1234567890123456.78'", "0"},
    {"the smallest step", "N", L"0.01", L"0.01", "cast(N as varchar(30)) = '0.01'", "0"},
    {"numeric(4,1) is stored as a smallint", "S", L"-999.9", L"-999.9", "cast(S as varchar(10)) = '-999.9'",
     "0"},
    {"double precision", "DP", L"0.1", L"0.100000", "DP = 0.1", "0"},
    {"date", "DT", L"2024-03-05", L"2024-03-05", "DT = date '2024-03-05'", "'2000-01-01'"},
    {"time", "TM", L"13:05:09", L"13:05:09.000", "TM = time '13:05:09'", "'00:00:00'"},
    {"timestamp", "TS", L"2024-03-05 13:05:09", L"2024-03-05 13:05:09.000",
     "TS = timestamp '2024-03-05 13:05:09'", "'2000-01-01 00:00:00'"},
    {"char(6) on a connection of 4 bytes per character", "C", L"CD", L"CD", "C = 'CD'", "'XY'"},
    {"char(6) with characters of two bytes", "C", L"\u00c4\u00fc", L"\u00c4\u00fc",
     "C = '\xc3\x84\xc3\xbc' and char_length(C) = 6", "'XY'"},
    {"text blob", "B", L"text \u00fc", L"text \u00fc", "cast(B as varchar(50)) = 'text \xc3\xbc'", "'old'"},
};

int kindColumn(const char* name)
{
    for (int c = 0; c < 9; ++c)
        if (std::string(kindColumns[c]) == name)
            return c;
    return -1;
}

class WriteBack : public Actions
{
protected:
    explicit WriteBack(const std::string& charset = "UTF8") : Actions(charset) {}

    std::vector<NodeData*> kindNodes()
    {
        std::vector<NodeData*> nodes;
        for (const char* name : kindColumns)
            nodes.push_back(column(name, std::string(name) == "ID"));
        return nodes;
    }
    // One record per case: its ID (100 + case) and its one value.
    std::vector<std::vector<const wchar_t*>> kindRecords()
    {
        ids.clear();
        std::vector<std::vector<const wchar_t*>> records;
        for (size_t i = 0; i < std::size(kindCases); ++i) {
            ids.push_back(std::to_wstring(100 + i));
            std::vector<const wchar_t*> record(9, nullptr);
            record[size_t(kindColumn(kindCases[i].column))] = kindCases[i].text;
            records.push_back(record);
        }
        for (size_t i = 0; i < records.size(); ++i)
            records[i][0] = ids[i].c_str();
        return records;
    }
    bool holds(size_t i)
    {
        return t.scalar("select count(*) from W where ID = " + std::to_string(100 + i) + " and " +
                        kindCases[i].stored) == "1";
    }
    ShownBox box;
    std::vector<std::wstring> ids;
};

} // namespace

TEST_F(WriteBack, InsertWritesEveryKindAsTheFileHoldsIt)
{
    t.exec(kindTable);
    getDatabaseSession().startTransaction();
    open("W", kindNodes(), kindRecords());
    ASSERT_EQ(grid->GetNumberRows(), int(std::size(kindCases)));
    for (size_t i = 0; i < std::size(kindCases); ++i)
        EXPECT_EQ(table_->GetValue(int(i), kindColumn(kindCases[i].column)), kindCases[i].shown)
            << kindCases[i].why;
    grid->ClearSelection();
    for (int r = 0; r < grid->GetNumberRows(); ++r)
        grid->SelectRow(r, true);
    wxTEST_DIALOG(clickButton(panel->insertButton), RecordBoxes(&box));
    EXPECT_EQ(box.count, 0) << box.message;
    for (size_t i = 0; i < std::size(kindCases); ++i)
        EXPECT_TRUE(holds(i)) << kindCases[i].why;
    EXPECT_EQ(grid->GetNumberRows(), 0);
}

TEST_F(WriteBack, UpdateWritesEveryKindAsTheFileHoldsIt)
{
    t.exec(kindTable);
    for (size_t i = 0; i < std::size(kindCases); ++i)
        t.exec("insert into W (ID, " + std::string(kindCases[i].column) + ") values (" +
               std::to_string(100 + i) + ", " + kindCases[i].other + ")");
    getDatabaseSession().startTransaction();
    std::vector<NodeData*> nodes = kindNodes();
    // Only the case's column is compared and written.
    open("W", nodes, kindRecords());
    ASSERT_EQ(grid->GetNumberRows(), 2 * int(std::size(kindCases))) << "one pair per case";
    grid->ClearSelection();
    for (size_t i = 0; i < std::size(kindCases); ++i) {
        const int c = kindColumn(kindCases[i].column);
        ASSERT_TRUE(table_->isDifferingInputCell(2 * int(i), c)) << kindCases[i].why;
        grid->SelectBlock(2 * int(i), c, 2 * int(i), c, true);
    }
    wxTEST_DIALOG(clickButton(panel->updateButton), RecordBoxes(&box));
    EXPECT_EQ(box.count, 0) << box.message;
    for (size_t i = 0; i < std::size(kindCases); ++i)
        EXPECT_TRUE(holds(i)) << kindCases[i].why;
    EXPECT_EQ(grid->GetNumberRows(), 0) << "every pair is equal now";
}

// Rows missing from the input are deleted by keys of every kind: each key
// value binds back as the table holds it, or the row is never found.
TEST_F(WriteBack, DeleteFindsRowsByKeysOfEveryKind)
{
    t.exec("create table K (N numeric(18,2) not null, S numeric(4,1) not null, DP double precision not null,"
           " DT date not null, TM time not null, TS timestamp not null, C char(6) not null,"
           " O char(4) character set octets not null, primary key (N, S, DP, DT, TM, TS, C, O));"
           "insert into K values (1234567890123456.78, -999.9, 0.1, '2024-03-05', '13:05:09.1234',"
           " '2024-03-05 13:05:09.1234', 'CD', 'ABCD');"
           "insert into K values (9999999999999999.99, 0.1, -2.5, '1999-12-31', '00:00:00',"
           " '1999-12-31 23:59:59.9999', '\xc3\x84\xc3\xbc', x'00FF0000');"
           "insert into K values (-0.01, 0, 0, '2000-01-01', '12:00:00', '2000-01-01 00:00:00', 'x', 'ABCE');"
           "insert into K values (0.01, 0, 0, '2000-01-01', '12:00:00', '2000-01-01 00:00:00', 'x', 'ABCF')");
    getDatabaseSession().startTransaction();
    std::vector<NodeData*> nodes;
    for (const char* name : {"N", "S", "DP", "DT", "TM", "TS", "C", "O"})
        nodes.push_back(column(name, true));
    open("K", nodes, {});
    ASSERT_EQ(grid->GetNumberRows(), 4);
    EXPECT_EQ(table_->GetValue(0, 0), "1234567890123456.78");
    EXPECT_EQ(table_->GetValue(0, 7), "41424344") << "binary shows as hex";
    EXPECT_EQ(table_->GetValue(0, 6), "CD    ") << "six characters, not the 24 bytes sent";
    selectRows({0, 1, 2, 3});
    wxTEST_DIALOG(clickButton(panel->deleteButton), RecordBoxes(&box));
    EXPECT_EQ(box.count, 0) << box.message;
    EXPECT_EQ(t.scalar("select count(*) from K"), "0");
    EXPECT_EQ(grid->GetNumberRows(), 0);
    EXPECT_EQ(othersOpenTransactions(), 0);
}

// The grid shows CHAR(n) as n characters, and copying takes the same.
TEST_F(WriteBack, CharShowsAndCopiesItsDeclaredLength)
{
    t.exec("create table P (ID integer not null primary key, C char(6)); insert into P values (1, 'CD')");
    getDatabaseSession().startTransaction();
    open("P", {column("ID", true), column("C")}, {});
    ASSERT_EQ(grid->GetNumberRows(), 1);
    EXPECT_EQ(table_->GetValue(0, 1), "CD    ");
    grid->ClearSelection();
    grid->SetGridCursor(0, 1);
    grid->copySelection();
    EXPECT_EQ(clipboardText(), "CD    ");
}

namespace {

class WriteBackWin1252 : public WriteBack
{
protected:
    WriteBackWin1252() : WriteBack("WIN1252") {}
};

} // namespace

// On a single-byte connection CHAR(n) is written, shown and deleted by key
// as the file holds it, non-ASCII letters included.
TEST_F(WriteBackWin1252, CharRoundTripsThroughEveryAction)
{
    t.exec("create table P (C char(6) character set win1252 not null primary key, V char(10));"
           "insert into P values ('Gr\xc3\xb6\xc3\x9f""e', 'old');"
           "insert into P values ('gone', 'x')");
    getDatabaseSession().startTransaction();
    open("P", {column("C", true), column("V")},
         {{L"Gr\u00f6\u00dfe", L"\u00c4nderung"}, {L"neu", L"\u00fc"}});
    ASSERT_EQ(grid->GetNumberRows(), 4) << "a pair, a New row, a row missing from the input";
    EXPECT_EQ(table_->GetValue(1, 1), "old       ");
    EXPECT_EQ(table_->GetValue(3, 0), "gone  ");
    selectCells({{0, 1}});
    wxTEST_DIALOG(clickButton(panel->updateButton), RecordBoxes(&box));
    grid->ClearSelection();
    grid->SetGridCursor(grid->GetNumberRows() - 1, 0);
    wxTEST_DIALOG(clickButton(panel->deleteButton), RecordBoxes(&box));
    grid->SetGridCursor(0, 0);
    wxTEST_DIALOG(clickButton(panel->insertButton), RecordBoxes(&box));
    EXPECT_EQ(box.count, 0) << box.message;
    EXPECT_EQ(t.scalar("select count(*) from P where C = 'Gr\xc3\xb6\xc3\x9f""e' and V = '\xc3\x84nderung'"), "1");
    EXPECT_EQ(t.scalar("select count(*) from P where C = 'neu' and V = '\xc3\xbc'"), "1");
    EXPECT_EQ(t.scalar("select count(*) from P"), "2");
    EXPECT_EQ(grid->GetNumberRows(), 0);
}

// A binary key: the input's text goes in as its bytes, a table row's key
// goes back as the bytes it was read as (the grid shows them as hex).
TEST_F(WriteBack, BinaryKeysWorkInEveryAction)
{
    t.exec("create table O (K char(4) character set octets not null primary key, V varchar(10));"
           "insert into O values ('ABCD', 'old'); insert into O values (x'00FF0102', 'gone')");
    getDatabaseSession().startTransaction();
    open("O", {column("K", true), column("V")}, {{L"ABCD", L"new"}, {L"WXYZ", L"ins"}});
    ASSERT_EQ(grid->GetNumberRows(), 4) << "a pair, a New row, a row missing from the input";
    EXPECT_EQ(table_->GetValue(1, 0), "41424344");
    EXPECT_EQ(table_->GetValue(3, 0), "00ff0102");
    selectCells({{0, 1}});
    wxTEST_DIALOG(clickButton(panel->updateButton), RecordBoxes(&box));
    grid->ClearSelection();
    grid->SetGridCursor(1, 0);
    ASSERT_EQ(table_->getRowStatus(1), RowStatus::NotInInput);
    wxTEST_DIALOG(clickButton(panel->deleteButton), RecordBoxes(&box));
    grid->SetGridCursor(0, 0);
    wxTEST_DIALOG(clickButton(panel->insertButton), RecordBoxes(&box));
    EXPECT_EQ(box.count, 0) << box.message;
    EXPECT_EQ(t.scalar("select cast(list(V || ':' || K, ',') as varchar(200)) from (select V, K from O order by K)"),
              "new:ABCD,ins:WXYZ");
    EXPECT_EQ(grid->GetNumberRows(), 0);
}

namespace {

bool enabledNow(wxWindow* w)
{
    w->GetParent()->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    return w->IsEnabled();
}

wxColour backgroundOf(DataGridTable* table, int row, int col)
{
    wxGridCellAttr* attr = table->GetAttr(row, col, wxGridCellAttr::Any);
    const wxColour colour = attr ? attr->GetBackgroundColour() : wxColour();
    if (attr)
        attr->DecRef();
    return colour;
}

} // namespace

// Whenever an action would take the cursor's row (no row selected whole),
// that row is drawn marked; the next click takes that row and no other.
TEST_F(Actions, TheRowAnActionWouldTakeIsDrawnMarked)
{
    createA();
    openA("", {{L"1", L"one"}, {L"2", L"two"}, {L"3", L"three"}});
    const wxColour marked(153, 153, 204), plainNew(255, 204, 204);
    grid->SetGridCursor(2, 0);
    selectRows({0});
    EXPECT_EQ(grid->getMarkedRow(), -1) << "a row selected whole, the cursor on another, is drawn as selected";
    clickButton(panel->insertButton);
    ASSERT_EQ(shown(0), "2,3");
    ASSERT_FALSE(grid->IsSelection()) << "the inserted row took its selection with it";
    ASSERT_TRUE(enabledNow(panel->insertButton));
    const int cursor = grid->GetGridCursorRow();
    ASSERT_GE(cursor, 0);
    EXPECT_EQ(grid->getMarkedRow(), cursor);
    for (int r = 0; r < grid->GetNumberRows(); ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(backgroundOf(table_, r, c), r == cursor ? marked : plainNew) << r << "," << c;
    const wxString takes = table_->GetValue(cursor, 0);
    clickButton(panel->insertButton);
    EXPECT_EQ(committed(), "1:one," + takes.utf8_string() + ":" + (takes == "2" ? "two" : "three"))
        << "exactly the marked row";

    // A block of single cells selects no row whole: the cursor row is marked.
    openA("", {{L"1", L"one"}, {L"2", L"two"}});
    selectCells({{0, 1}});
    grid->SetGridCursor(1, 0);
    EXPECT_EQ(grid->getMarkedRow(), 1);
    EXPECT_EQ(backgroundOf(table_, 1, 1), marked);
    EXPECT_EQ(backgroundOf(table_, 0, 1), plainNew);
}

// A commit the database refuses: the database box, the action rolled back,
// no transaction left open, and the grid still showing what the table holds.
TEST_F(Actions, ARefusedCommitLeavesTableAndGridAsTheyWere)
{
    createA();
    CommitRefusal refusal(t);
    // A connection learns the database's triggers when it attaches.
    DatabaseSession& s = getDatabaseSession();
    ASSERT_TRUE(s.connect(stdToWx(t.server()), stdToWx(t.path()), stdToWx(t.user()), stdToWx(t.password()),
                          "UTF8"));
    s.acceptCandidate();
    openA("insert into A (ID, NAME) values (2, 'two'); insert into A (ID, NAME) values (3, 'three')",
          {{L"1", L"one"}, {L"2", L"TWO"}});
    ASSERT_EQ(shown(0), "1,2,2,3") << "a New row, a pair, a row missing from the input";
    struct Case
    {
        const char* why;
        int row, col;
        wxButton* ComparePanel::*button;
    };
    const Case cases[] = {
        {"Insert", 0, 0, &ComparePanel::insertButton},
        {"Update", 1, 1, &ComparePanel::updateButton},
        {"Delete", 3, 0, &ComparePanel::deleteButton},
    };
    refusal.arm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        grid->ClearSelection();
        grid->SetGridCursor(c.row, c.col);
        ShownBox box;
        wxTEST_DIALOG(clickButton(panel->*c.button), RecordBoxes(&box));
        EXPECT_EQ(box.count, 1);
        EXPECT_EQ(box.caption, "Database Error");
        EXPECT_TRUE(box.message.Contains("commit refused by the test")) << box.message;
        EXPECT_EQ(committed(), "2:two,3:three");
        EXPECT_EQ(shown(0), "1,2,2,3");
        EXPECT_EQ(shown(1), "one,TWO,two,three");
        EXPECT_TRUE(table_->isDifferingInputCell(1, 1)) << "the pair still differs";
        EXPECT_EQ(legend(1), "Different (1)");
        EXPECT_EQ(othersOpenTransactions(), 0) << "rolled back";
    }
    // Once the database takes commits again, the same rows go.
    refusal.disarm();
    grid->ClearSelection();
    grid->SetGridCursor(3, 0);
    clickButton(panel->deleteButton);
    grid->SetGridCursor(0, 0);
    clickButton(panel->insertButton);
    EXPECT_EQ(committed(), "1:one,2:two");
    EXPECT_EQ(othersOpenTransactions(), 0);
}

// A value beyond what a scaled column's storage holds is that row's failure,
// never a changed value: NUMERIC(4,1) keeps tenths in a smallint.
TEST_F(WriteBack, AScaledValueBeyondItsStorageFailsItsRow)
{
    t.exec(kindTable);
    getDatabaseSession().startTransaction();
    std::vector<std::vector<const wchar_t*>> records(2, std::vector<const wchar_t*>(9, nullptr));
    records[0][0] = L"1";
    records[0][2] = L"5000.0";
    records[1][0] = L"2";
    records[1][2] = L"3276.7";
    open("W", kindNodes(), records);
    selectRows({0, 1});
    wxTEST_DIALOG(clickButton(panel->insertButton), ExpectPrompt(&seen, wxYES));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].texts.Contains("Insert failed at row 1.")) << seen[0].texts;
    EXPECT_EQ(t.scalar("select cast(list(ID || ':' || S) as varchar(100)) from W"), "2:3276.7");
    EXPECT_EQ(shown(0), "1") << "the refused row stays";
}

// A value the column cannot hold is the row's question whether only the
// cursor cell or selected cells are updated; never the "Unexpected Error"
// box.
TEST_F(WriteBack, AnUpdateTheColumnCannotHoldAsksTheRowQuestion)
{
    t.exec(kindTable);
    t.exec("insert into W (ID, S) values (1, 1.0)");
    getDatabaseSession().startTransaction();
    struct Case
    {
        const char* why;
        bool selected;
        int answer;
    };
    const Case cases[] = {
        {"the cursor cell alone, skipped", false, wxYES},
        {"the cursor cell alone, committed", false, wxNO},
        {"the cursor cell alone, rolled back", false, wxCANCEL},
        {"a selected cell, skipped", true, wxYES},
    };
    const int s = kindColumn("S");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::vector<const wchar_t*>> records(1, std::vector<const wchar_t*>(9, nullptr));
        records[0][0] = L"1";
        records[0][size_t(s)] = L"5000.0";
        getDatabaseSession().startTransaction();
        open("W", kindNodes(), records);
        ASSERT_EQ(grid->GetNumberRows(), 2);
        ASSERT_TRUE(table_->isDifferingInputCell(0, s));
        if (c.selected) {
            selectCells({{0, s}});
        } else {
            grid->ClearSelection();
            grid->SetGridCursor(0, s);
        }
        seen.clear();
        ShownBox shownBox;
        wxTEST_DIALOG(clickButton(panel->updateButton), ExpectPrompt(&seen, c.answer), RecordBoxes(&shownBox));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_TRUE(seen[0].texts.Contains("Update failed at row 1.")) << seen[0].texts;
        EXPECT_EQ(shownBox.count, 0) << shownBox.caption << ": " << shownBox.message;
        EXPECT_EQ(t.scalar("select cast(S as varchar(10)) from W where ID = 1"), "1.0");
        EXPECT_EQ(grid->GetNumberRows(), 2) << "the pair stays";
        EXPECT_TRUE(table_->isDifferingInputCell(0, s));
        EXPECT_EQ(othersOpenTransactions(), 0);
    }
}

// CHAR(n) OCTETS pads a shorter value with zero bytes: the file's AB is the
// table's AB, as a key and as a value; Update writes only what differs.
TEST_F(WriteBack, ShortBinaryValuesEqualTheirPaddedSelves)
{
    t.exec("create table OB (K char(4) character set octets not null primary key,"
           " V char(4) character set octets, N varchar(10));"
           "insert into OB values ('AB', 'CD', 'old'); insert into OB values ('EF', 'GH', 'same')");
    getDatabaseSession().startTransaction();
    open("OB", {column("K", true), column("V"), column("N")}, {{L"AB", L"CD", L"new"}, {L"EF", L"GH", L"same"}});
    ASSERT_EQ(grid->GetNumberRows(), 3) << "a pair and an identical row, none missing from the input";
    EXPECT_EQ(table_->getRowStatus(0), RowStatus::Different);
    EXPECT_EQ(table_->getRowStatus(2), RowStatus::Identical);
    EXPECT_FALSE(table_->isDifferingInputCell(0, 0)) << "the key cell";
    EXPECT_FALSE(table_->isDifferingInputCell(0, 1)) << "the value";
    EXPECT_TRUE(table_->isDifferingInputCell(0, 2));
    selectRows({0, 1});
    wxTEST_DIALOG(clickButton(panel->updateButton), RecordBoxes(&box));
    EXPECT_EQ(box.count, 0) << box.message;
    EXPECT_EQ(grid->GetNumberRows(), 1) << "the pair is equal now";
    EXPECT_EQ(t.scalar("select N from OB where K = x'41420000' and V = x'43440000'"), "new");
}

// After an Update the next pair is the marked row with the cursor on its
// key (a row-label click puts it there): Update is enabled and takes that
// pair, as Insert and Delete take their marked row; from the table row of
// a pair the same.
TEST_F(Actions, UpdateTakesTheMarkedPairWhereverItsCursorStands)
{
    createA();
    openA("insert into A (ID, NAME, NOTE) values (1, 'one', 'n1');"
          "insert into A (ID, NAME, NOTE) values (2, 'two', 'n2');"
          "insert into A (ID, NAME, NOTE) values (3, 'three', 'n3')",
          {{L"1", L"ONE", L"n1"}, {L"2", L"TWO", L"N2"}, {L"3", L"THREE", L"n3"}});
    ASSERT_EQ(shown(0), "1,1,2,2,3,3") << "three pairs";
    // A click on the first pair's row label.
    grid->ClearSelection();
    grid->SetGridCursor(0, 0);
    grid->SelectRow(0);
    ASSERT_TRUE(enabledNow(panel->updateButton));
    clickButton(panel->updateButton);
    ASSERT_EQ(committed(), "1:ONE,2:two,3:three");
    ASSERT_EQ(shown(0), "2,2,3,3");
    ASSERT_FALSE(grid->IsSelection()) << "the written pair took its selection with it";
    const int cursor = grid->GetGridCursorRow();
    ASSERT_EQ(table_->pairInputRow(cursor), cursor) << "the cursor is on the next pair's input row";
    ASSERT_FALSE(table_->isDifferingInputCell(cursor, grid->GetGridCursorCol())) << "on an equal cell";
    EXPECT_EQ(grid->getMarkedRow(), cursor) << "the pair is drawn as the row the next action takes";
    EXPECT_TRUE(enabledNow(panel->updateButton)) << "and Update is offered for it";
    clickButton(panel->updateButton);
    EXPECT_EQ(committed(), "1:ONE,2:TWO,3:three") << "every differing cell of the marked pair";
    EXPECT_EQ(t.scalar("select NOTE from A where ID = 2"), "N2");
    EXPECT_EQ(shown(0), "3,3");

    // The cursor on the table row of the last pair marks that row.
    grid->ClearSelection();
    grid->SetGridCursor(1, 1);
    ASSERT_EQ(grid->getMarkedRow(), 1);
    EXPECT_TRUE(enabledNow(panel->updateButton));
    clickButton(panel->updateButton);
    EXPECT_EQ(committed(), "1:ONE,2:TWO,3:THREE");
    EXPECT_EQ(grid->GetNumberRows(), 0);
    EXPECT_FALSE(enabledNow(panel->updateButton)) << "nothing left to take";
}

// A text longer than its column reaches the server, which refuses it: the
// row's question whether only the cursor cell or a selected cell is
// updated, never the database box.
TEST_F(WriteBack, ATooLongTextAsksTheRowQuestionFromEitherRoad)
{
    t.exec("create table L (ID integer not null primary key, V varchar(5),"
           " O char(3) character set octets);"
           "insert into L values (1, 'abc', 'AB')");
    struct Case
    {
        const char* why;
        int col;
        const wchar_t* text;
        bool selected;
    };
    const Case cases[] = {
        {"six characters into VARCHAR(5), the cursor cell alone", 1, L"abcdef", false},
        {"six characters into VARCHAR(5), the cell selected", 1, L"abcdef", true},
        {"four bytes into CHAR(3) OCTETS, the cursor cell alone", 2, L"ABCD", false},
        {"four bytes into CHAR(3) OCTETS, the cell selected", 2, L"ABCD", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<const wchar_t*> record = {L"1", L"abc", L"AB"};
        record[size_t(c.col)] = c.text;
        getDatabaseSession().startTransaction();
        open("L", {column("ID", true), column("V"), column("O")}, {record});
        ASSERT_EQ(grid->GetNumberRows(), 2);
        ASSERT_TRUE(table_->isDifferingInputCell(0, c.col));
        if (c.selected) {
            selectCells({{0, c.col}});
        } else {
            grid->ClearSelection();
            grid->SetGridCursor(0, c.col);
        }
        seen.clear();
        ShownBox shownBox;
        // The optional box first: a box instead of the prompt fails the
        // test rather than waiting for an answer.
        wxTEST_DIALOG(clickButton(panel->updateButton), RecordBoxes(&shownBox), ExpectPrompt(&seen, wxYES));
        EXPECT_EQ(seen.size(), 1u);
        const wxString texts = seen.empty() ? wxString() : seen[0].texts;
        EXPECT_TRUE(texts.Contains("Update failed at row 1.")) << texts;
        EXPECT_TRUE(texts.Contains("truncation")) << texts;
        EXPECT_EQ(shownBox.count, 0) << shownBox.caption << ": " << shownBox.message;
        EXPECT_EQ(t.scalar("select count(*) from L where V = 'abc' and O = x'414200'"), "1")
            << "nothing written";
        EXPECT_EQ(grid->GetNumberRows(), 2) << "the pair stays";
        EXPECT_EQ(othersOpenTransactions(), 0);
    }
}

// AMOUNT is not compared: its difference does not make the pair Different.
// The marked pair's Update writes only what does (NAME); AMOUNT is written
// only when the user chooses its cell, by the cursor or the selection.
TEST_F(Actions, AColumnLeftOutOfTheComparisonIsWrittenOnlyWhenItsCellIsChosen)
{
    struct Case
    {
        const char* reason;
        std::vector<std::pair<int, int>> selected;
        int cursorRow, cursorCol;
        const char* stored; // NAME:AMOUNT of ID 2 afterwards
        int gridRows;       // the pair and T's three other rows, missing from the input
    };
    const Case cases[] = {
        {"nothing selected, cursor on the pair's key: the marked pair, NAME alone", {}, 0, 0, "TWO:2.00", 3},
        {"nothing selected, cursor on the pair's table row: the marked pair, NAME alone", {}, 1, 1,
         "TWO:2.00", 3},
        {"nothing selected, cursor on the AMOUNT cell: the user chose it", {}, 0, 2, "two:2.25", 5},
        {"the AMOUNT cell selected: the user chose it", {{0, 2}}, 3, 0, "two:2.25", 5},
        {"both differing cells selected: both", {{0, 1}, {0, 2}}, 3, 0, "TWO:2.25", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        t.exec("update T set NAME = 'two', AMOUNT = 2 where ID = 2");
        getDatabaseSession().startTransaction();
        NodeData* amount = column("AMOUNT");
        amount->includeWhenComparing = false;
        open("T", {column("ID", true), column("NAME"), amount, column("NOTE")},
             {{L"2", L"TWO", L"2.25", L"y"}});
        ASSERT_EQ(shown(0), "2,2,1,3,5");
        ASSERT_TRUE(table_->isDifferingInputCell(0, 2)) << "AMOUNT differs";
        ASSERT_FALSE(table_->makesPairDifferent(0, 2)) << "but does not count";
        grid->ClearSelection();
        grid->SetGridCursor(c.cursorRow, c.cursorCol);
        for (const auto& cell : c.selected)
            grid->SelectBlock(cell.first, cell.second, cell.first, cell.second, true);
        ASSERT_TRUE(enabledNow(panel->updateButton));
        ShownBox box;
        wxTEST_DIALOG(clickButton(panel->updateButton), RecordBoxes(&box));
        EXPECT_EQ(box.count, 0) << box.message;
        EXPECT_EQ(t.scalar("select NAME || ':' || cast(AMOUNT as varchar(20)) from T where ID = 2"),
                  c.stored);
        EXPECT_EQ(grid->GetNumberRows(), c.gridRows);
        EXPECT_EQ(othersOpenTransactions(), 0);
    }
}

namespace {

// After every action the window says one thing about the next one: the row
// drawn marked is one that an enabled button takes, and with nothing
// selected (nothing else drawn as a target) an enabled button takes only
// the marked row.
class NextTarget : public Actions
{
protected:
    enum class Road { SelectedRows, SelectedCells, CursorCell, MarkedRow };

    // A: rows New (1), a pair (2: NAME and NOTE differ), New (4), a pair
    // (5: NAME and NOTE differ), Identical (3), missing from the input (8, 9).
    void openMixed()
    {
        openA("insert into A (ID, NAME, NOTE) values (2, 'two', 'n2');"
              "insert into A (ID, NAME, NOTE) values (3, 'three', 'n3');"
              "insert into A (ID, NAME, NOTE) values (5, 'five', 'n5');"
              "insert into A (ID, NAME) values (8, 'eight'); insert into A (ID, NAME) values (9, 'nine')",
              {{L"1", L"one"}, {L"2", L"TWO", L"N2"}, {L"4", L"four"}, {L"5", L"FIVE", L"N5"},
               {L"3", L"three", L"n3"}});
    }

    // Whether the cells of row are drawn as they look, marked or not.
    bool drawnAs(int row, bool marked)
    {
        for (int c = 0; c < grid->GetNumberCols(); ++c) {
            CellFlags f;
            if (!rows->getCellFlags(row, c, f))
                return false;
            const Rgb want = cellLook(f, false, marked).background;
            if (backgroundOf(table_, row, c) != wxColour(want.r, want.g, want.b))
                return false;
        }
        return true;
    }

    // Whether the action of the row's status is enabled and takes the row.
    bool enabledAndTakes(int row)
    {
        const std::vector<int> rowsTaken = grid->getSelectedRowsOrCurrent();
        const bool inRows = std::count(rowsTaken.begin(), rowsTaken.end(), row) == 1;
        switch (table_->getRowStatus(row)) {
        case RowStatus::New: return enabledNow(panel->insertButton) && inRows;
        case RowStatus::NotInInput: return enabledNow(panel->deleteButton) && inRows;
        case RowStatus::Different:
            return enabledNow(panel->updateButton) &&
                   updateCellsOf(grid).count(table_->pairInputRow(row)) == 1;
        default: return false;
        }
    }

    ::testing::AssertionResult drawingAgreesWithButtons()
    {
        const int marked = grid->getMarkedRow();
        const bool insert = enabledNow(panel->insertButton), update = enabledNow(panel->updateButton),
                   del = enabledNow(panel->deleteButton);
        std::ostringstream state;
        state << "marked row " << marked << ", cursor (" << grid->GetGridCursorRow() << ", "
              << grid->GetGridCursorCol() << "), " << (grid->IsSelection() ? "" : "nothing ")
              << "selected; enabled:" << (insert ? " Insert" : "") << (update ? " Update" : "")
              << (del ? " Delete" : "");
        const int cursor = grid->GetGridCursorRow();
        if (cursor >= 0 && !drawnAs(cursor, cursor == marked))
            return ::testing::AssertionFailure()
                   << "the cursor row is not drawn as marked says; " << state.str();
        if (marked >= 0 && !enabledAndTakes(marked))
            return ::testing::AssertionFailure()
                   << "the row drawn as the next target is not what an enabled button takes; " << state.str();
        if (!grid->IsSelection() && (insert || update || del)) {
            const UpdateCells cells = updateCellsOf(grid);
            const bool updateTakesMarked =
                marked >= 0 && cells.size() == 1 && cells.begin()->first == table_->pairInputRow(marked);
            const bool onlyMarked = marked >= 0 && (!update || updateTakesMarked);
            if (!onlyMarked)
                return ::testing::AssertionFailure()
                       << "with nothing selected a button takes a row not drawn as the target; " << state.str();
        }
        return ::testing::AssertionSuccess() << state.str();
    }

    // Opens the comparer as a run does: the window made, the same records
    // compared with tables A and B (each holding tableRows) into its
    // results, the pages added under the busy cursor, the window shown
    // modally; whileShown runs inside the window's own loop.
    void openAsARunDoes(const std::string& tableRows, const std::vector<std::vector<const wchar_t*>>& records,
                        const std::function<void()>& beforeShown, const std::function<void()>& whileShown)
    {
        dlg.reset();
        t.exec("delete from A; delete from B" + (tableRows.empty() ? std::string() : ";" + tableRows));
        std::string toB = tableRows;
        for (size_t at = toB.find("into A "); at != std::string::npos; at = toB.find("into A ", at))
            toB.replace(at, 7, "into B ");
        if (!toB.empty())
            t.exec(toB);
        NodeData* id = column("ID", true);
        NodeData* name = column("NAME");
        NodeData* note = column("NOTE", false, false, true);
        NodeData* extra = column("EXTRA");
        extra->type = NodeKind::VirtualNone;
        dlg = std::make_unique<CompareDialog>(nullptr);
        getDatabaseSession().startTransaction();
        for (const char* table : {"A", "B"}) {
            auto& slot = (*dlg->getResults())[tableNode(table)];
            slot = std::make_unique<DataGridRows>();
            compareNodes(*slot, table, {id, name, note, extra}, records);
        }
        getDatabaseSession().commit();
        {
            wxBusyCursor busy;
            dlg->addPages();
        }
        beforeShown();
        showModalWithSteps(*dlg, {whileShown});
        dlg.reset();
    }

    // The page of the table, made the one the checks look at.
    void lookAt(const wxString& tableName)
    {
        wxAuiNotebook* book = dlg->getNotebook();
        for (size_t i = 0; i < book->GetPageCount(); ++i)
            if (book->GetPageText(i) == tableName)
                panel = dynamic_cast<ComparePanel*>(book->GetPage(i));
        grid = panel->grid;
        table_ = grid->getDataGridTable();
        rows = table_->getRows();
    }

    // The row each grid's cells were last drawn marked with: its marked row
    // when its window's last paint began (each cell is drawn with what it
    // finds then).
    std::map<const DataGrid*, int> drawnMarked;
    void watchDrawing(DataGrid* g)
    {
        g->GetGridWindow()->Bind(wxEVT_PAINT, [this, g](wxPaintEvent& e) {
            drawnMarked[g] = g->getMarkedRow();
            e.Skip();
        });
    }
    // Lets the window draw the grid, redraw what it asked for since and run
    // its idle time (the buttons' update); false when it was never drawn.
    bool letItDraw(DataGrid* g)
    {
        const wxLongLong giveUp = wxGetUTCTimeMillis() + 60000;
        while (!drawnMarked.count(g) && wxGetUTCTimeMillis() < giveUp) {
            wxYield();
            wxMilliSleep(5);
        }
        g->GetGridWindow()->Update();
        wxYield();
        return drawnMarked.count(g) == 1;
    }

    // The three buttons as the window left them: the mnemonic letter of
    // each enabled one, "-" for each disabled one ("-U-": Update alone).
    std::string enabledLetters()
    {
        std::string out;
        for (wxButton* b : {panel->insertButton, panel->updateButton, panel->deleteButton})
            out += b->IsEnabled() ? mnemonicOf(b) : '-';
        return out;
    }
    static char mnemonicOf(wxButton* b)
    {
        wxString text;
        const int at = wxControl::FindAccelIndex(b->GetLabel(), &text);
        return at >= 0 ? char(wxToupper(text[size_t(at)]).GetValue()) : '?';
    }

    // Alt+letter as GTK delivers it: first to the focused grid, which must
    // leave it alone, then to the mnemonics, which press the page's button
    // with that letter only while the button is enabled.
    void pressAlt(char letter)
    {
        wxWindow* focused = grid->GetGridWindow();
        for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_CHAR}) {
            wxKeyEvent key(type);
            key.m_keyCode = type == wxEVT_KEY_DOWN ? letter : letter - 'A' + 'a';
            key.m_uniChar = wxChar(key.m_keyCode);
            key.m_altDown = true;
            key.SetEventObject(focused);
            EXPECT_FALSE(focused->ProcessWindowEvent(key)) << "the grid took Alt+" << letter;
        }
        for (wxButton* b : {panel->insertButton, panel->updateButton, panel->deleteButton})
            if (mnemonicOf(b) == letter && b->IsEnabled())
                clickButton(b);
    }

    // Every row of the table, "ID:NAME/NOTE" in key order, "[null]" for NULL.
    std::string tableHolds(const char* table)
    {
        return t.scalar("select coalesce(cast(list(x, ',') as varchar(2000)), '') from (select ID || ':' ||"
                        " coalesce(NAME, '[null]') || '/' || coalesce(NOTE, '[null]') x from " +
                        std::string(table) + " order by ID)");
    }

    // NAME and NOTE of the table row with the key, "[null]" for NULL,
    // "none" without the row.
    std::string stored(const wxString& key)
    {
        return t.scalar("select coalesce(max(coalesce(NAME, '[null]') || '/' ||"
                        " coalesce(NOTE, '[null]')), 'none') from A where ID = " +
                        key.utf8_string());
    }
};

} // namespace

TEST_F(NextTarget, AfterEveryActionTheMarkedRowIsWhatTheButtonsTake)
{
    struct Case
    {
        const char* reason;
        wxButton* ComparePanel::*action;
        Road road;
        std::vector<int> selectedRows;
        std::vector<std::pair<int, int>> selectedCells;
        int cursorRow, cursorCol;
        const char* handledKey; // the row the action writes
        const char* handled;    // its NAME/NOTE afterwards
    };
    // Rows: 0 New 1, 1-2 pair 2, 3 New 4, 4-5 pair 5, 6 Identical 3, 7 and
    // 8 missing 8 and 9.
    createA();
    const Case cases[] = {
        {"Insert of the marked row; the next row is a pair", &ComparePanel::insertButton, Road::MarkedRow, {},
         {}, 0, 0, "1", "one/[null]"},
        {"Insert of the cursor row beside a selected cell; the cursor lands on a pair",
         &ComparePanel::insertButton, Road::SelectedCells, {}, {{6, 1}}, 0, 0, "1", "one/[null]"},
        {"Insert of selected rows, the cursor on an identical row", &ComparePanel::insertButton,
         Road::SelectedRows, {0, 3}, {}, 6, 0, "4", "four/[null]"},
        {"Delete of the marked row; the cursor lands on the other missing row", &ComparePanel::deleteButton,
         Road::MarkedRow, {}, {}, 8, 0, "9", "none"},
        {"Delete of the cursor row beside a selected cell of a pair", &ComparePanel::deleteButton,
         Road::SelectedCells, {}, {{1, 1}}, 7, 0, "8", "none"},
        {"Delete of selected rows, the cursor on a pair", &ComparePanel::deleteButton, Road::SelectedRows,
         {7, 8}, {}, 1, 0, "9", "none"},
        {"Delete of selected rows; the cursor lands on the identical row", &ComparePanel::deleteButton,
         Road::SelectedRows, {7, 8}, {}, 8, 0, "8", "none"},
        {"Update of one selected cell, the cursor on its pair", &ComparePanel::updateButton,
         Road::SelectedCells, {}, {{1, 1}}, 1, 0, "2", "TWO/n2"},
        {"Update of one selected cell, the cursor on another pair", &ComparePanel::updateButton,
         Road::SelectedCells, {}, {{1, 1}}, 4, 0, "2", "TWO/n2"},
        {"Update of the cursor cell; the pair stays", &ComparePanel::updateButton, Road::CursorCell, {}, {}, 1,
         1, "2", "TWO/n2"},
        {"Update of the marked pair; the cursor lands on the identical row", &ComparePanel::updateButton,
         Road::MarkedRow, {}, {}, 4, 0, "5", "FIVE/N5"},
        {"Update of selected rows; the cursor lands on a New row", &ComparePanel::updateButton,
         Road::SelectedRows, {1, 2}, {}, 1, 0, "2", "TWO/N2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        openMixed();
        // The rows missing from the input come in the order the table stores
        // them, which an earlier case's delete and insert may swap: the
        // cases name them by their place in the first order.
        const std::string order = shown(0);
        ASSERT_TRUE(order == "1,2,2,4,5,5,3,8,9" || order == "1,2,2,4,5,5,3,9,8") << order;
        const bool swapped = order.back() == '8';
        auto at = [swapped](int row) { return swapped && row >= 7 ? 15 - row : row; };
        grid->ClearSelection();
        grid->SetGridCursor(at(c.cursorRow), c.cursorCol);
        for (int r : c.selectedRows)
            grid->SelectRow(at(r), true);
        for (const auto& cell : c.selectedCells)
            grid->SelectBlock(at(cell.first), cell.second, at(cell.first), cell.second, true);
        ASSERT_EQ(grid->IsSelection(), c.road == Road::SelectedRows || c.road == Road::SelectedCells);
        ASSERT_TRUE(enabledNow(panel->*c.action));
        ShownBox box;
        wxTEST_DIALOG(clickButton(panel->*c.action), RecordBoxes(&box));
        ASSERT_EQ(box.count, 0) << box.message;
        EXPECT_EQ(stored(c.handledKey), c.handled);
        const ::testing::AssertionResult agrees = drawingAgreesWithButtons();
        EXPECT_TRUE(agrees);

        // The marked row is what the next click takes.
        const int marked = grid->getMarkedRow();
        if (marked < 0 || !agrees)
            continue;
        const wxString key = table_->GetValue(marked, 0);
        const RowStatus status = table_->getRowStatus(marked);
        std::string expected = "none";
        if (status == RowStatus::New)
            expected = (table_->GetValue(marked, 1) + "/" + table_->GetValue(marked, 2)).utf8_string();
        if (status == RowStatus::Different) {
            // The table's values, with the cells Update takes from the input.
            const int input = table_->pairInputRow(marked);
            wxString name = wxString::FromUTF8(t.scalar("select NAME from A where ID = " + key.utf8_string()));
            wxString note = wxString::FromUTF8(t.scalar("select NOTE from A where ID = " + key.utf8_string()));
            const UpdateCells cells = updateCellsOf(grid);
            for (int col : cells.begin()->second)
                (col == 1 ? name : note) = table_->GetValue(input, col);
            expected = (name + "/" + note).utf8_string();
        }
        wxButton* next = status == RowStatus::New          ? panel->insertButton
                         : status == RowStatus::NotInInput ? panel->deleteButton
                                                           : panel->updateButton;
        wxTEST_DIALOG(clickButton(next), RecordBoxes(&box));
        ASSERT_EQ(box.count, 0) << box.message;
        EXPECT_EQ(stored(key), expected) << "the next click takes the marked row " << marked;
    }
}

// The comparer as a run opens it, and each page as a tab shows it: the row
// drawn as the next target is the row marked, the buttons the window
// enabled by itself offer that row and nothing else, and its Alt shortcut
// writes that row.
TEST_F(NextTarget, FromItsFirstDrawingEachPageShowsWhatTheButtonsTake)
{
    struct Case
    {
        const char* reason;
        const char* tableRows;
        std::vector<std::vector<const wchar_t*>> records;
        const char* markedKey; // the first row's key; nullptr: nothing marked
        char action;           // the Alt letter of the button that takes it
        const char* after;     // the table after the Alt shortcuts
    };
    createA();
    t.exec("create table B (ID integer not null primary key, "
           "NAME varchar(20) check (NAME is null or NAME <> 'bad'), NOTE varchar(20), "
           "EXTRA varchar(20) default 'dflt')");
    const char* const pairAndIdentical = "insert into A (ID, NAME, NOTE) values (2, 'two', 'n2');"
                                         "insert into A (ID, NAME, NOTE) values (3, 'three', 'n3')";
    const Case cases[] = {
        {"a pair first: Update", pairAndIdentical, {{L"2", L"TWO", L"N2"}, {L"1", L"one"}, {L"3", L"three", L"n3"}},
         "2", 'U', "2:TWO/N2,3:three/n3"},
        {"a new row first: Insert", pairAndIdentical, {{L"1", L"one"}, {L"2", L"TWO", L"N2"}, {L"3", L"three", L"n3"}},
         "1", 'N', "1:one/[null],2:two/n2,3:three/n3"},
        {"a row missing from the input first: Delete", "insert into A (ID, NAME) values (8, 'eight')", {}, "8", 'D',
         ""},
        {"an identical row first: nothing is marked and no button takes a row", pairAndIdentical,
         {{L"3", L"three", L"n3"}, {L"2", L"TWO", L"N2"}, {L"1", L"one"}}, nullptr, 0, "2:two/n2,3:three/n3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        drawnMarked.clear();
        bool checked = false;
        auto checkPage = [&](const std::string& tableName, const char* how) {
            SCOPED_TRACE(how);
            lookAt(tableName);
            ASSERT_TRUE(letItDraw(grid)) << "the grid was never drawn";
            const std::string enabled = enabledLetters();
            const int marked = grid->getMarkedRow();
            EXPECT_EQ(drawnMarked[grid], marked) << "the row drawn marked is the row marked";
            EXPECT_EQ(marked < 0 ? std::string("none") : table_->GetValue(marked, 0).utf8_string(),
                      c.markedKey ? c.markedKey : "none");
            EXPECT_TRUE(drawingAgreesWithButtons());
            EXPECT_EQ(enabled, enabledLetters()) << "the buttons as the window enabled them itself";
            ShownBox box;
            // The other shortcuts first: they take nothing.
            for (char letter : {'N', 'U', 'D'})
                if (letter != c.action)
                    wxTEST_DIALOG(pressAlt(letter), RecordBoxes(&box));
            if (c.action)
                wxTEST_DIALOG(pressAlt(c.action), RecordBoxes(&box));
            EXPECT_EQ(box.count, 0) << box.message;
            EXPECT_EQ(tableHolds(tableName.c_str()), c.after) << "the database got the row drawn, and only it";
        };
        openAsARunDoes(
            c.tableRows, c.records,
            [&] {
                for (const char* table : {"A", "B"}) {
                    lookAt(table);
                    watchDrawing(grid);
                    const std::string enabled = enabledLetters();
                    panel->UpdateWindowUI(wxUPDATE_UI_RECURSE);
                    EXPECT_EQ(enabled, enabledLetters()) << table << ": the buttons before the window shows";
                }
            },
            [&] {
                wxAuiNotebook* book = dlg->getNotebook();
                const std::string first = book->GetPageText(size_t(book->GetSelection())).utf8_string();
                const std::string second = first == "A" ? "B" : "A";
                checkPage(first, "the page shown at opening");
                lookAt(second);
                book->SetSelection(size_t(book->GetPageIndex(panel)));
                checkPage(second, "the other page, its tab chosen");
                checked = true;
            });
        EXPECT_TRUE(checked) << "the window ended before the checks";
    }
}
