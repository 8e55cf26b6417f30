// A NUL character inside a field's text, through the import and through the
// comparer's Insert and Update, on connections of three sets and into
// columns of several kinds: each value is stored whole (read back byte for
// byte), and the comparison tells such a text from the same text cut at the
// NUL. The comparer's grid shows it as its mark, and copies it so.
#include "compare/CompareDialog.h"

#include "compare/ComparePanel.h"
#include "compare/DataGrid.h"
#include "core/ShownText.h"
#include "engine/RecordProcessor.h"
#include "tests/compare/CompareFixture.h"

#include "support/ToolkitCriticals.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>

#include <memory>
#include <optional>
#include <string>

namespace {

const char* const columnsSql = " (ID integer not null primary key, V varchar(10), C char(6),"
                               " W varchar(10) character set WIN1252, BL blob sub_type text)";
const char* const kindColumns[] = {"V", "C", "W", "BL"};

wxString withNul(const char* text, size_t length) { return wxString(text, wxConvUTF8, length); }

// The grid's ways to copy: the context menu's "Copy" and the copy keys.
enum class CopyRoad { Menu, CtrlC, CtrlInsert };
const CopyRoad copyRoads[] = {CopyRoad::Menu, CopyRoad::CtrlC, CopyRoad::CtrlInsert};

const char* nameOf(CopyRoad road)
{
    switch (road) {
    case CopyRoad::Menu: return "the context menu's Copy";
    case CopyRoad::CtrlC: return "Ctrl+C";
    case CopyRoad::CtrlInsert: return "Ctrl+Insert";
    }
    return "?";
}

// Copies the grid's selection by one road and reads the clipboard back;
// "[nothing copied]" when the clipboard kept what it held.
wxString copiedBy(DataGrid* grid, CopyRoad road)
{
    const wxString untouched = "[nothing copied]";
    if (wxTheClipboard->Open()) {
        wxTheClipboard->SetData(new wxTextDataObject(untouched));
        wxTheClipboard->Close();
    }
    ShownBox box;
    if (road == CopyRoad::Menu) {
        // What choosing the menu's item sends to the grid.
        wxCommandEvent copy(wxEVT_MENU, wxID_COPY);
        copy.SetEventObject(grid);
        wxTEST_DIALOG(grid->ProcessWindowEvent(copy), RecordBoxes(&box));
    } else {
        // As wxGTK delivers a key: down to the focused grid window, which
        // hands it to the grid; the character follows when nobody took it.
        wxWindow* focused = grid->GetGridWindow();
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = road == CopyRoad::CtrlC ? int('C') : int(WXK_INSERT);
        down.m_rawCode = road == CopyRoad::CtrlC ? 0x63 : 0xff63; // GDK_KEY_c, GDK_KEY_Insert
        down.m_controlDown = true;
        down.SetEventObject(focused);
        bool taken = false;
        wxTEST_DIALOG(taken = focused->ProcessWindowEvent(down), RecordBoxes(&box));
        if (!taken && road == CopyRoad::CtrlC) {
            wxKeyEvent character(down);
            character.SetEventType(wxEVT_CHAR);
            character.m_keyCode = WXK_CONTROL_C;
            character.m_uniChar = WXK_CONTROL_C;
            wxTEST_DIALOG(focused->ProcessWindowEvent(character), RecordBoxes(&box));
        }
    }
    EXPECT_EQ(box.count, 0) << box.message;
    return clipboardText();
}

struct Case
{
    const char* why;
    const char* column;
    wxString text;   // what the file holds
    const char* stored;   // the column read back, each NUL as <NUL>, blanks kept
    wxString other;  // a text that differs from `text` only at or after the NUL
};

const Case cases[] = {
    {"a NUL inside a varchar", "V", withNul("A\0B", 3), "A<NUL>B", "A"},
    {"a NUL ends a varchar", "V", withNul("AB\0", 3), "AB<NUL>", "AB"},
    {"only a NUL", "V", withNul("\0", 1), "<NUL>", ""},
    {"beyond the NUL differs", "V", withNul("A\0BC", 4), "A<NUL>BC", withNul("A\0BD", 4)},
    {"a NUL inside a char, padded after it", "C", withNul("A\0B", 3), "A<NUL>B   ", "A"},
    {"a NUL ends a char's text", "C", withNul("AB\0", 3), "AB<NUL>   ", "AB"},
    {"a NUL in a WIN1252 column", "W", withNul("\xc3\xa9\0\xc3\xbc", 5), "\xc3\xa9<NUL>\xc3\xbc",
     L"\u00e9"},
    {"a NUL inside a text blob", "BL", withNul("A\0B", 3), "A<NUL>B", "A"},
    {"a NUL ends a text blob", "BL", withNul("AB\0", 3), "AB<NUL>", "AB"},
};

class NulInField : public CompareFixture, public ::testing::WithParamInterface<const char*>
{
protected:
    NulInField() : CompareFixture(GetParam()) {}
    ~NulInField() override { dlg.reset(); }

    std::vector<NodeData*> makeNodes()
    {
        std::vector<NodeData*> nodes{column("ID", true)};
        for (const char* name : kindColumns)
            nodes.push_back(column(name));
        return nodes;
    }

    // One record per case, its text (or the other text) in its column.
    static std::vector<std::vector<std::optional<wxString>>> makeRecords(bool other)
    {
        std::vector<std::vector<std::optional<wxString>>> records;
        for (size_t i = 0; i < std::size(cases); ++i) {
            std::vector<std::optional<wxString>> record(std::size(kindColumns) + 1);
            record[0] = wxString::Format("%d", int(i) + 1);
            for (size_t k = 0; k < std::size(kindColumns); ++k)
                if (std::string(kindColumns[k]) == cases[i].column)
                    record[k + 1] = other ? cases[i].other : cases[i].text;
            records.push_back(record);
        }
        return records;
    }

    // Every row of the comparison selected, then Insert (New rows) or
    // Update (the differing cells).
    void writeThroughComparer(const wxString& table, const std::vector<NodeData*>& nodes,
                              const std::vector<std::vector<std::optional<wxString>>>& records, bool update)
    {
        getDatabaseSession().startTransaction();
        ComparePanel* panel = showAllSelected(dlg, table, nodes, records);
        ShownBox box;
        wxTEST_DIALOG(clickButton(update ? panel->updateButton : panel->insertButton), RecordBoxes(&box));
        EXPECT_EQ(box.count, 0) << box.message;
        dlg.reset();
    }

    // The case's column of a row, each NUL shown as <NUL>, read through
    // the fixture's own UTF8 connection.
    std::string held(const char* table, int id, const char* column)
    {
        const std::string where = " from " + std::string(table) + " where ID = " + std::to_string(id);
        if (t.scalar("select count(*)" + where) == "0")
            return "[no row]";
        const std::string value = std::string(column) == "BL" ? "cast(BL as varchar(40))" : column;
        return t.scalar("select coalesce('[' || replace(" + value + ", ascii_char(0), '<NUL>') || ']', 'null')" +
                        where);
    }

    // The status of each case's row when the records are compared with a
    // table.
    std::vector<RowStatus> statuses(const char* table, const std::vector<NodeData*>& nodes,
                                    const std::vector<std::vector<std::optional<wxString>>>& records)
    {
        getDatabaseSession().startTransaction();
        DataGridRows compared;
        compareNodes(compared, table, nodes, records);
        std::vector<RowStatus> out(std::size(cases), RowStatus::NotInInput);
        for (int r = 0; r < compared.getRowCount(); ++r) {
            long id = 0;
            if (compared.getCellText(r, 0).ToLong(&id) && id >= 1 && size_t(id) <= std::size(cases))
                out[size_t(id) - 1] = RowStatus(compared.getRowStatus(r));
        }
        getDatabaseSession().rollback();
        return out;
    }

    std::unique_ptr<CompareDialog> dlg;
};

} // namespace

TEST_P(NulInField, ImportInsertAndUpdateStoreItWholeAndTheComparisonSeesIt)
{
    t.exec(std::string("create table IMPORTED") + columnsSql + ";create table INSERTED" + columnsSql +
           ";create table UPDATED" + columnsSql);
    std::string empties;
    for (size_t i = 0; i < std::size(cases); ++i)
        empties += "insert into UPDATED (ID) values (" + std::to_string(i + 1) + ");";
    t.exec(empties);

    const std::vector<NodeData*> nodes = makeNodes();
    const auto records = makeRecords(false);
    importInto("IMPORTED", nodes, records);
    EXPECT_TRUE(prompts.empty()) << prompts.front().code << ": " << prompts.front().message;
    writeThroughComparer("INSERTED", nodes, records, false);
    writeThroughComparer("UPDATED", nodes, records, true);

    const std::vector<RowStatus> same = statuses("IMPORTED", nodes, records);
    const std::vector<RowStatus> other = statuses("IMPORTED", nodes, makeRecords(true));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const int id = int(i) + 1;
        SCOPED_TRACE(std::string(c.why) + " (" + c.column + ")");
        const std::string expected = std::string("[") + c.stored + "]";
        EXPECT_EQ(held("IMPORTED", id, c.column), expected) << "the import";
        EXPECT_EQ(held("INSERTED", id, c.column), expected) << "the comparer's Insert";
        EXPECT_EQ(held("UPDATED", id, c.column), expected) << "the comparer's Update";
        EXPECT_EQ(int(same[i]), int(RowStatus::Identical)) << "the file against what the import stored";
        EXPECT_EQ(int(other[i]), int(RowStatus::Different)) << "a text that differs only from the NUL on";
    }
}

namespace {

// A pair whose texts differ only from the NUL on: GTK ends a text at a NUL,
// so both cells read the same. Each row is an ID; its table text is
// imported, its input text compared with it.
struct PairCase
{
    const char* why;
    const char* column;
    wxString table, input;           // the texts themselves
    wxString tableShown, inputShown; // the cells as the grid shows them
};

wxString marked(const char* text, size_t length)
{
    wxString out = withNul(text, length);
    out.Replace(wxString(wxUniChar(0)), wxString(wxUniChar(shownNulMark)));
    return out;
}

} // namespace

TEST_P(NulInField, TheGridShowsANulAsItsMarkOnBothRowsOfAPairAndCopiesItSo)
{
    FailOnToolkitCriticals criticals;
    const PairCase pairs[] = {
        {"a varchar whose texts differ after the NUL", "V", withNul("A\0B", 3), withNul("A\0C", 3),
         marked("A\0B", 3), marked("A\0C", 3)},
        {"a NUL ends the table's text, the input has none", "V", withNul("AB\0", 3), "AB", marked("AB\0", 3), "AB"},
        {"a char column, padded after the NUL", "C", withNul("A\0B", 3), withNul("A\0C", 3),
         marked("A\0B   ", 6), marked("A\0C", 3)},
        {"a WIN1252 column", "W", withNul("\xc3\xa9\0\xc3\xbc", 5), withNul("\xc3\xa9\0a", 4),
         marked("\xc3\xa9\0\xc3\xbc", 5), marked("\xc3\xa9\0a", 4)},
        {"a text blob", "BL", withNul("A\0B", 3), withNul("A\0C", 3), marked("A\0B", 3), marked("A\0C", 3)},
    };
    auto records = [&pairs](bool input) {
        std::vector<std::vector<std::optional<wxString>>> out;
        for (size_t i = 0; i < std::size(pairs); ++i) {
            std::vector<std::optional<wxString>> record(std::size(kindColumns) + 1);
            record[0] = wxString::Format("%d", int(i) + 1);
            for (size_t k = 0; k < std::size(kindColumns); ++k)
                if (std::string(kindColumns[k]) == pairs[i].column)
                    record[k + 1] = input ? pairs[i].input : pairs[i].table;
            out.push_back(record);
        }
        return out;
    };
    t.exec(std::string("create table PAIRS") + columnsSql);
    const std::vector<NodeData*> nodes = makeNodes();
    importInto("PAIRS", nodes, records(false));
    getDatabaseSession().startTransaction();
    ComparePanel* panel = showAllSelected(dlg, "PAIRS", nodes, records(true));
    DataGrid* grid = panel->grid;
    DataGridTable* table = grid->getDataGridTable();
    ASSERT_NE(table, nullptr);
    grid->Update(); // drawn for real: the cells go to the toolkit
    for (size_t i = 0; i < std::size(pairs); ++i) {
        const PairCase& c = pairs[i];
        SCOPED_TRACE(c.why);
        int inputRow = -1;
        for (int r = 0; r < grid->GetNumberRows() && inputRow < 0; ++r)
            if (table->getCellText(r, 0) == wxString::Format("%d", int(i) + 1) && table->pairInputRow(r) == r)
                inputRow = r;
        ASSERT_GE(inputRow, 0) << "a Different pair";
        int col = 1;
        while (std::string(kindColumns[col - 1]) != c.column)
            ++col;
        EXPECT_EQ(grid->GetCellValue(inputRow, col), c.inputShown) << "the input row";
        EXPECT_EQ(grid->GetCellValue(inputRow + 1, col), c.tableShown) << "the table row";

        grid->ClearSelection();
        grid->SelectBlock(inputRow, col, inputRow + 1, col);
        // The clipboard's text ends at a NUL: both cells arrive as shown.
        for (CopyRoad road : copyRoads)
            EXPECT_EQ(copiedBy(grid, road), c.inputShown + "\n" + c.tableShown + "\n") << nameOf(road);
    }
    dlg.reset();
    getDatabaseSession().rollback();
}

namespace {

class CopyWithNul : public CompareFixture
{
protected:
    ~CopyWithNul() override { dlg.reset(); }
    std::unique_ptr<CompareDialog> dlg;
};

} // namespace

// Whichever way the user copies, every selected cell arrives, a NUL as the
// mark the grid shows.
TEST_F(CopyWithNul, EachRoadCopiesEverySelectedCellAsShown)
{
    FailOnToolkitCriticals criticals;
    t.exec(std::string("create table N (ID integer not null primary key, A varchar(10), B varchar(10));"
                       "insert into N values (3, 'X' || ascii_char(0) || '1', 'same')"));
    getDatabaseSession().startTransaction();
    const std::vector<std::vector<std::optional<wxString>>> records = {
        {wxString("1"), withNul("A\0B", 3), wxString("C")},
        {wxString("2"), wxString("D"), withNul("E\0F", 3)},
        {wxString("3"), withNul("X\0" "2", 3), wxString("same")},
    };
    ComparePanel* panel = showAllSelected(dlg, "N", {column("ID", true), column("A"), column("B")}, records);
    DataGrid* grid = panel->grid;
    // Rows: 0 and 1 New, 2 and 3 a pair whose A differs after the NUL.
    ASSERT_EQ(grid->GetNumberRows(), 4);
    ASSERT_EQ(grid->getDataGridTable()->pairInputRow(3), 2);
    const wxString mark{wxUniChar(shownNulMark)};
    struct Case
    {
        const char* why;
        std::vector<SelectedBlock> blocks;
        int cursorRow, cursorCol;
        wxString copied;
    };
    const Case cases[] = {
        {"a 2x2 block whose first cell holds a NUL", {{0, 1, 1, 2}}, 0, 0,
         "A" + mark + "B\tC\nD\tE" + mark + "F\n"},
        {"both rows of a differing pair", {{2, 0, 3, 2}}, 0, 0,
         "3\tX" + mark + "2\tsame\n3\tX" + mark + "1\tsame\n"},
        {"the cursor cell alone, without a line end", {}, 1, 2, "E" + mark + "F"},
        {"two cells apart, each with a NUL", {{0, 1, 0, 1}, {1, 2, 1, 2}}, 0, 0,
         "A" + mark + "B\nE" + mark + "F\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        grid->ClearSelection();
        grid->SetGridCursor(c.cursorRow, c.cursorCol);
        for (const SelectedBlock& b : c.blocks)
            grid->SelectBlock(b.top, b.left, b.bottom, b.right, true);
        for (CopyRoad road : copyRoads)
            EXPECT_EQ(copiedBy(grid, road), c.copied) << nameOf(road);
    }
    dlg.reset();
    getDatabaseSession().rollback();
}

INSTANTIATE_TEST_SUITE_P(Connections, NulInField, ::testing::Values("UTF8", "NONE", "WIN1252"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
