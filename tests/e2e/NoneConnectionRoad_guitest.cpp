// A NONE connection, as the wizard offers it first, into columns of other
// sets: the run writes each column's text in that column's own set, so the
// table holds what the file says (read back through UTF8), and a comparison
// on the same connection reads it the same way.
#include "E2eSupport.h"

#include "compare/CompareDialog.h"
#include "compare/ComparePanel.h"
#include "compare/DataGrid.h"

#include <wx/aui/auibook.h>

namespace {

class NoneConnectionRoad : public EndToEnd
{
protected:
    void startWithWizard(const wxString& file, const wxString& connectionSet = "NONE")
    {
        std::vector<std::function<void(MainWizard&)>> pages = {
            newProjectPage(),
            onPage(P::database,
                   [this, connectionSet](MainWizard& w) {
                       const TempDatabase& t = *database;
                       w.serverText->ChangeValue(stdToWx(t.server()));
                       w.databasePathText->ChangeValue(stdToWx(t.path()));
                       w.userText->ChangeValue(stdToWx(t.user()));
                       w.passwordText->ChangeValue(stdToWx(t.password()));
                       w.databaseCharsetCombo->ChangeValue(connectionSet);
                   }),
            inputFilePage(&MainWizard::formatCsvRadio, file),
            onPage(P::delimited, [](MainWizard& w) {
                w.delimCommaRadio->SetValue(true);
                w.qualDoubleRadio->SetValue(true);
                w.firstLineColNamesCheck->SetValue(true);
            })};
        for (auto& p : fieldDefaultsAndFinish())
            pages.push_back(p);
        startProgram(pages);
    }

    std::string stored() { return rows("WORDS", "ID, V, B, S", "ID"); }
};

TEST_F(NoneConnectionRoad, TextsReachColumnsOfOtherSetsAsWrittenAndCompareAsStored)
{
    database->exec("create table WORDS (ID integer not null primary key, "
                   "V varchar(20) character set WIN1252, B blob sub_type text character set WIN1252, "
                   "S varchar(20) character set SJIS_0208)");
    const wxString file = writeFile("words.csv", u8"id,v,b,s\n"
                                                 u8"1,Größe,€uro,日本\n"
                                                 u8"2,€uro,Größe,a¥b\n"
                                                 u8"3,plain,plain,x~y\n");
    startWithWizard(file);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(getDatabaseSession().getCharsetConverter().getCharset(), "NONE");
    EXPECT_EQ(mappingOf("words/v"), "V");

    // The tilde has no place in SJIS_0208: asked, the record skipped.
    options(quick(true, false));
    answers.push_back({wxID_OK, true});
    ShownBox question;
    script.box("the commit question", wxID_YES, &question);
    runImport();
    EXPECT_EQ(question.caption, "Partial import");
    EXPECT_EQ(question.message, "2 of 3 records imported.\nDo you wish to commit?");
    EXPECT_EQ(prompts, std::vector<wxString>{"INVALID_VALUE"}) << "only x~y is refused";
    EXPECT_EQ(stored(), u8"1|Größe|€uro|日本;2|€uro|Größe|a¥b") << "read through UTF8: stored as written";

    // The same file compared on the same connection: the rows are
    // identical; a row stored as mojibake (its UTF-8 bytes taken as
    // WIN1252) is not.
    database->exec(u8"update WORDS set V = 'â‚¬uro' where ID = 2");
    prompts.clear();
    writeFile("words.csv", u8"id,v,b,s\n1,Größe,€uro,日本\n2,€uro,Größe,a¥b\n");
    options(compare(true, true, true, true));
    std::string statuses, shownValue;
    script.live<CompareDialog>("the comparer window", {[&](CompareDialog& d) {
                                   ComparePanel* panel = dynamic_cast<ComparePanel*>(d.getNotebook()->GetPage(0));
                                   ASSERT_NE(panel, nullptr);
                                   DataGridTable* table = panel->grid->getDataGridTable();
                                   const DataGridRows& r = *table->getRows();
                                   statuses = std::to_string(r.getStatusCount(RowStatus::Identical)) + "," +
                                              std::to_string(r.getStatusCount(RowStatus::Different));
                                   for (int row = 0; row < panel->grid->GetNumberRows(); ++row)
                                       if (table->getRowStatus(row) == RowStatus::Identical)
                                           shownValue = table->GetValue(row, 1).utf8_string();
                                   d.Close();
                               }});
    runImport();
    EXPECT_EQ(statuses, "1,2") << "row 1 identical, row 2 a differing pair";
    EXPECT_EQ(shownValue, u8"Größe") << "the grid shows the column's text, not its bytes";
    EXPECT_TRUE(prompts.empty());
}

} // namespace

namespace {

// The recommended UTF8 connection and a text blob of another set: the
// server hands such a blob out as a converted copy that ends with the run's
// transaction, and the comparer window shows it after that.
class BlobOfAnotherSetRoad : public NoneConnectionRoad
{
};

TEST_F(BlobOfAnotherSetRoad, TheComparerShowsTheTablesTextOfADifferingRow)
{
    database->exec(u8"create table WORDS (ID integer not null primary key, "
                   u8"V varchar(20) character set WIN1252, B blob sub_type text character set WIN1252, "
                   u8"S varchar(20) character set SJIS_0208);"
                   u8"insert into WORDS values (1, 'a', '€uro', 'x');"
                   u8"insert into WORDS values (2, 'b', 'Größe', 'y')");
    const wxString file = writeFile("words.csv", u8"id,v,b,s\n1,a,Euro,x\n2,b,Größe,y\n");
    startWithWizard(file, "UTF8");
    ASSERT_NE(frame, nullptr);
    options(compare(true, true, true, true));
    std::vector<std::string> shown;
    script.live<CompareDialog>("the comparer window", {[&](CompareDialog& d) {
                                   ComparePanel* panel = dynamic_cast<ComparePanel*>(d.getNotebook()->GetPage(0));
                                   ASSERT_NE(panel, nullptr);
                                   DataGridTable* table = panel->grid->getDataGridTable();
                                   for (int row = 0; row < panel->grid->GetNumberRows(); ++row)
                                       shown.push_back(std::to_string(int(table->getRowStatus(row))) + ":" +
                                                       table->GetValue(row, 2).utf8_string());
                                   d.Close();
                               }});
    runImport();
    EXPECT_EQ(shown, (std::vector<std::string>{"4:Euro", u8"4:€uro", u8"2:Größe"}))
        << "the file's text, then the table's, then the identical row";
    EXPECT_TRUE(prompts.empty());
}

} // namespace
