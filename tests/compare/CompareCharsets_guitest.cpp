// The comparer through connections whose sets the toolkit's converters get
// wrong in single characters: the values it compares, shows and writes are
// the server's, checked by reading the table back through UTF8.
#include "compare/CompareDialog.h"

#include "compare/ComparePanel.h"
#include "compare/DataGrid.h"
#include "core/AdvancedMessageDialog.h"
#include "tests/compare/CompareFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Answers each failure prompt with `answer`, keeping what it said.
class CountPrompts : public wxExpectModalBase<AdvancedMessageDialog, CountPrompts>
{
public:
    CountPrompts(std::vector<wxString>* seen, int answer) : seen(seen), answer(answer) {}

protected:
    int OnInvoked(AdvancedMessageDialog* dlg) const override
    {
        wxString texts;
        collectStaticTexts(dlg, texts);
        seen->push_back(texts);
        return answer;
    }

private:
    std::vector<wxString>* seen;
    int answer;
};

class ComparerCharsets : public CompareFixture
{
protected:
    explicit ComparerCharsets(const std::string& charset = "SJIS_0208") : CompareFixture(charset) {}
    ~ComparerCharsets() override { dlg.reset(); }

    void open(const std::vector<std::vector<const wchar_t*>>& records)
    {
        getDatabaseSession().startTransaction();
        dlg = std::make_unique<CompareDialog>(nullptr);
        auto& slot = (*dlg->getResults())[tableNode("C")];
        slot = std::make_unique<DataGridRows>();
        rows = slot.get();
        compareNodes(*rows, "C", {column("ID", true), column("NAME")}, records);
        dlg->addPages();
        dlg->Show();
        panel = dynamic_cast<ComparePanel*>(dlg->getNotebook()->GetPage(0));
        grid = panel->grid;
    }

    // The grid rows of one ID; a Different pair gives two.
    std::vector<int> rowsOf(const wxString& id)
    {
        std::vector<int> out;
        for (int r = 0; r < grid->GetNumberRows(); ++r)
            if (grid->getDataGridTable()->GetValue(r, 0) == id)
                out.push_back(r);
        return out;
    }

    std::string committed()
    {
        return t.scalar("select cast(list(x, ',') as varchar(2000)) from "
                        "(select ID || ':' || NAME x from C order by ID)");
    }

    std::unique_ptr<CompareDialog> dlg;
    DataGridRows* rows = nullptr;
    ComparePanel* panel = nullptr;
    DataGrid* grid = nullptr;
};

} // namespace

// SJIS_0208 has the yen sign and the overline where ASCII has the backslash
// and the tilde; Firebird reads its full-width backslash as "\" and has no
// tilde at all. The toolkit's Shift-JIS wrote "\" as the byte Firebird reads
// as "¥".
TEST_F(ComparerCharsets, ShiftJisValuesAreComparedShownAndWrittenAsTheServerReadsThem)
{
    // Through the fixture's UTF8 connection: the server's own texts.
    t.exec("create table C (ID integer not null primary key, NAME varchar(20));"
           "insert into C values (3, 'x\xc2\xa5y');"
           "insert into C values (4, 'p\xc2\xa5q');"
           "insert into C values (5, 'old');"
           "insert into C values (6, 'b\xc2\xa5s')");
    open({{L"1", L"a\u00a5b\u203ec"},
          {L"2", L"a\\b~c"},
          {L"3", L"x\u00a5y"},
          {L"4", L"p~q"},
          {L"5", L"n\u00a5w"},
          {L"6", L"b\\s"}});

    ASSERT_EQ(rowsOf("3").size(), 1u);
    EXPECT_EQ(grid->getDataGridTable()->getRowStatus(rowsOf("3")[0]), RowStatus::Identical) << "the yen sign compares equal";
    const std::vector<int> six = rowsOf("6");
    ASSERT_EQ(six.size(), 2u) << "a backslash is no yen sign: the rows differ";
    EXPECT_EQ(grid->getDataGridTable()->getRowStatus(six[0]), RowStatus::Different);
    EXPECT_EQ(grid->getDataGridTable()->GetValue(six[1], 1), L"b\u00a5s") << "the table's value as stored";
    EXPECT_EQ(rowsOf("4").size(), 2u) << "a text the set cannot hold differs from every stored one";

    // Insert both new rows: the one with characters the set cannot hold
    // fails alone, the other is stored as written.
    std::vector<wxString> seen;
    grid->ClearSelection();
    for (const wxString id : {"1", "2"})
        grid->SelectRow(rowsOf(id).at(0), true);
    wxTEST_DIALOG(clickButton(panel->insertButton), CountPrompts(&seen, wxYES));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].Contains("character set")) << seen[0];

    // Update the pairs: "p~q" cannot be written, "n¥w" and "b\s" are.
    seen.clear();
    grid->ClearSelection();
    for (const wxString id : {"4", "5", "6"})
        grid->SelectBlock(rowsOf(id).at(0), 1, rowsOf(id).at(0), 1, true);
    wxTEST_DIALOG(clickButton(panel->updateButton), CountPrompts(&seen, wxYES));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].Contains("character set")) << seen[0];

    EXPECT_EQ(committed(), "1:a\xc2\xa5" "b\xe2\x80\xbe" "c,3:x\xc2\xa5y,4:p\xc2\xa5q,5:n\xc2\xa5w,6:b\\s");
}

namespace {
class ComparerWin1258 : public ComparerCharsets
{
protected:
    ComparerWin1258() : ComparerCharsets("WIN1258") {}
};
} // namespace

// The toolkit's WIN1258 wrote letters the set lacks as a base letter and a
// combining accent, which the server stores as two characters.
TEST_F(ComparerWin1258, LettersTheSetLacksAreRefusedNotDecomposed)
{
    t.exec("create table C (ID integer not null primary key, NAME varchar(20));"
           "insert into C values (3, 'c\xcc\x81')");
    open({{L"1", L"\u01a1\u0111"}, {L"2", L"\u0107"}, {L"3", L"\u0107"}});
    const std::vector<int> three = rowsOf("3");
    ASSERT_EQ(three.size(), 2u) << "a precomposed letter is not its decomposed form";
    EXPECT_EQ(grid->getDataGridTable()->GetValue(three[1], 1), L"c\u0301");

    std::vector<wxString> seen;
    grid->ClearSelection();
    for (const wxString id : {"1", "2"})
        grid->SelectRow(rowsOf(id).at(0), true);
    wxTEST_DIALOG(clickButton(panel->insertButton), CountPrompts(&seen, wxYES));
    ASSERT_EQ(seen.size(), 1u) << "the letter WIN1258 lacks fails its row";
    EXPECT_EQ(committed(), "1:\xc6\xa1\xc4\x91,3:c\xcc\x81");
}

namespace {

// A table of its own with a text blob and a key of another set than the
// connection's, compared and shown in the comparer window.
class ComparerColumnSets : public CompareFixture
{
protected:
    explicit ComparerColumnSets(const std::string& charset = "UTF8") : CompareFixture(charset) {}
    ~ComparerColumnSets() override { dlg.reset(); }

    void open(const wxString& table, const std::vector<NodeData*>& nodes,
              const std::vector<std::vector<const wchar_t*>>& records)
    {
        getDatabaseSession().startTransaction();
        dlg = std::make_unique<CompareDialog>(nullptr);
        auto& slot = (*dlg->getResults())[tableNode(table)];
        slot = std::make_unique<DataGridRows>();
        compareNodes(*slot, table, nodes, records);
        // As the run ends: committed before the window shows.
        getDatabaseSession().commit();
        dlg->addPages();
        dlg->Show();
        panel = dynamic_cast<ComparePanel*>(dlg->getNotebook()->GetPage(0));
        grid = panel->grid;
    }

    // "status:ID" of every grid row, in grid order.
    std::string shown()
    {
        std::string out;
        for (int r = 0; r < grid->GetNumberRows(); ++r)
            out += (r ? "," : "") + std::to_string(int(grid->getDataGridTable()->getRowStatus(r))) + ":" +
                   grid->getDataGridTable()->GetValue(r, 0).utf8_string();
        return out;
    }

    std::unique_ptr<CompareDialog> dlg;
    ComparePanel* panel = nullptr;
    DataGrid* grid = nullptr;
};

class ComparerCp943cConnection : public ComparerColumnSets
{
protected:
    ComparerCp943cConnection() : ComparerColumnSets("CP943C") {}
};

} // namespace

// The server hands out a text blob of another set than the connection's as
// a converted copy that ends with the run's transaction: the window must
// still show the table's value of a differing row.
TEST_F(ComparerColumnSets, TextBlobsOfAnotherSetShowTheirValue)
{
    t.exec(u8"create table BL (ID integer not null primary key, "
           u8"B blob sub_type text character set WIN1252);"
           u8"insert into BL values (1, 'Größe');"
           u8"insert into BL values (2, '€uro')");
    open("BL", {column("ID", true), column("B")}, {{L"1", L"Gr\u00f6\u00dfe"}, {L"2", L"Euro"}});
    EXPECT_EQ(shown(), "2:1,4:2,4:2") << "1 identical, 2 a differing pair";
    DataGridTable* table = grid->getDataGridTable();
    ASSERT_EQ(grid->GetNumberRows(), 3);
    EXPECT_EQ(table->GetValue(0, 1), L"Gr\u00f6\u00dfe");
    EXPECT_EQ(table->GetValue(1, 1), L"Euro") << "the file's value";
    EXPECT_EQ(table->GetValue(2, 1), L"\u20acuro") << "the table's value, not an error";

    // Update writes the file's text into the blob.
    grid->ClearSelection();
    grid->SelectBlock(1, 1, 1, 1, true);
    clickButton(panel->updateButton);
    EXPECT_EQ(t.scalar("select cast(B as varchar(20)) from BL where ID = 2"), "Euro");
    EXPECT_EQ(shown(), "2:1");
}

// A CP943C connection writes some characters in other bytes than the
// server gives back for them (it has several forms of one character): a
// UTF8 column keyed on such a text is the same text, identical, found by
// its key and never offered as missing from the file.
TEST_F(ComparerCp943cConnection, TextsOfOtherBytesButTheSameCharactersAreIdentical)
{
    t.exec(u8"create table K (NAME varchar(10) character set UTF8 not null primary key, "
           u8"NOTE varchar(10) character set UTF8);"
           u8"insert into K values ('ⅰⅱⅲ', '∵ⅹ');"
           u8"insert into K values ('Ⅰ', 'x')");
    open("K", {column("NAME", true), column("NOTE")},
         {{L"\u2170\u2171\u2172", L"\u2235\u2179"}, {L"\u2160", L"x"}});
    EXPECT_EQ(shown(), u8"2:ⅰⅱⅲ,2:Ⅰ") << "both identical, none missing from the file";
}

// The comparer's Insert and Update write through the same check as the
// import: the server would store the trade mark sign in a WIN1258 column
// as the bullet, so that row fails alone and the others go in as written.
TEST_F(ComparerColumnSets, WritesIntoAColumnOfAnotherSetAreStoredAsWrittenOrRefused)
{
    t.exec(u8"create table W (ID integer not null primary key, "
           u8"NAME varchar(10) character set WIN1258);"
           u8"insert into W values (3, 'old')");
    open("W", {column("ID", true), column("NAME")},
         {{L"1", L"\u2122"}, {L"2", L"\u01a1\u0111"}, {L"3", L"\u2122 new"}});
    std::vector<wxString> seen;
    grid->ClearSelection();
    for (int r = 0; r < grid->GetNumberRows(); ++r)
        if (grid->getDataGridTable()->getRowStatus(r) == RowStatus::New)
            grid->SelectRow(r, true);
    wxTEST_DIALOG(clickButton(panel->insertButton), CountPrompts(&seen, wxYES));
    ASSERT_EQ(seen.size(), 1u) << "the row with the trade mark sign fails";
    EXPECT_TRUE(seen[0].Contains("WIN1258")) << seen[0];

    seen.clear();
    grid->ClearSelection();
    for (int r = 0; r < grid->GetNumberRows(); ++r)
        if (grid->getDataGridTable()->isDifferingInputCell(r, 1))
            grid->SelectBlock(r, 1, r, 1, true);
    wxTEST_DIALOG(clickButton(panel->updateButton), CountPrompts(&seen, wxYES));
    ASSERT_EQ(seen.size(), 1u) << "the update with the trade mark sign fails";
    EXPECT_TRUE(seen[0].Contains("WIN1258")) << seen[0];
    EXPECT_EQ(t.scalar("select cast(list(x, ',') as varchar(100)) from (select ID || ':' || NAME x from W order by ID)"),
              u8"2:ơđ,3:old") << "nothing stored changed";
}
