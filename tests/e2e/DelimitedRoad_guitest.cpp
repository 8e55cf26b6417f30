// A delimited file with a heading line from the setup wizard to committed
// rows, then the same file edited and its differences written through the
// comparer window's own buttons.
#include "E2eSupport.h"

#include "compare/CompareDialog.h"
#include "compare/ComparePanel.h"
#include "compare/DataGrid.h"

#include <wx/aui/auibook.h>

namespace {

const char* const peopleTable =
    "create table PEOPLE (ID integer not null primary key, NAME varchar(20), QTY integer)";

// The comparer's one page and what its grid shows.
struct ComparerPage
{
    explicit ComparerPage(CompareDialog& d)
    {
        wxAuiNotebook* book = d.getNotebook();
        EXPECT_EQ(book->GetPageCount(), 1u);
        if (book->GetPageCount() > 0) {
            title = book->GetPageText(0);
            panel = dynamic_cast<ComparePanel*>(book->GetPage(0));
        }
        if (panel) {
            grid = panel->grid;
            table = grid->getDataGridTable();
        }
    }
    bool ok() const { return panel && grid && table; }

    // "identical,different rows,new,not in input"
    std::string statuses()
    {
        const DataGridRows& r = *table->getRows();
        return std::to_string(r.getStatusCount(RowStatus::Identical)) + "," +
               std::to_string(r.getStatusCount(RowStatus::Different)) + "," +
               std::to_string(r.getStatusCount(RowStatus::New)) + "," +
               std::to_string(r.getStatusCount(RowStatus::NotInInput));
    }
    // The column of a heading.
    int column(const wxString& heading)
    {
        for (int c = 0; c < grid->GetNumberCols(); ++c)
            if (table->GetColLabelValue(c) == heading)
                return c;
        ADD_FAILURE() << "no column " << heading.utf8_string();
        return 0;
    }
    // Selects what a user picks with the mouse: every cell shown as
    // differing, or the whole rows of a status (of one ID, when given).
    int selectDifferingCells()
    {
        grid->ClearSelection();
        int n = 0;
        for (int r = 0; r < grid->GetNumberRows(); ++r)
            for (int c = 0; c < grid->GetNumberCols(); ++c)
                if (table->isDifferingInputCell(r, c)) {
                    grid->SelectBlock(r, c, r, c, true);
                    ++n;
                }
        return n;
    }
    int selectRows(RowStatus status, const wxString& id = wxString())
    {
        grid->ClearSelection();
        int n = 0;
        const int idCol = column("ID");
        for (int r = 0; r < grid->GetNumberRows(); ++r)
            if (table->getRowStatus(r) == status && (id.empty() || table->GetValue(r, idCol) == id)) {
                grid->SelectRow(r, true);
                ++n;
            }
        return n;
    }
    // The grid's rows as "status:ID", in grid order.
    std::string shown()
    {
        std::string out;
        const int idCol = column("ID");
        for (int r = 0; r < grid->GetNumberRows(); ++r)
            out += (r ? "," : "") + std::to_string(int(table->getRowStatus(r))) + ":" +
                   table->GetValue(r, idCol).utf8_string();
        return out;
    }
    void press(wxButton* b)
    {
        panel->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        ASSERT_TRUE(b->IsEnabled()) << b->GetLabel().utf8_string() << " is disabled";
        clickButton(b);
    }

    wxString title;
    ComparePanel* panel = nullptr;
    DataGrid* grid = nullptr;
    DataGridTable* table = nullptr;
};

class DelimitedRoad : public EndToEnd
{
protected:
    void importThenCompare();

    std::string people() { return rows("PEOPLE", "ID, NAME, QTY", "ID"); }

    // The wizard's pages for a new project over a comma-delimited file with
    // a heading line and double-quote qualifiers.
    void startWithWizard(const wxString& file)
    {
        std::vector<std::function<void(MainWizard&)>> pages = {
            newProjectPage(), databasePage(), inputFilePage(&MainWizard::formatCsvRadio, file),
            onPage(P::delimited, [](MainWizard& w) {
                EXPECT_TRUE(w.csvSample->GetValue().StartsWith("id,name,qty\n")) << "the sample shows the file";
                w.delimCommaRadio->SetValue(true);
                w.qualDoubleRadio->SetValue(true);
                w.firstLineColNamesCheck->SetValue(true);
            })};
        for (auto& p : fieldDefaultsAndFinish())
            pages.push_back(p);
        startProgram(pages);
        EXPECT_EQ(pagesSeen, (std::vector<P>{P::start, P::database, P::inputFile, P::delimited, P::fieldDefaults,
                                             P::final}));
    }
};

void DelimitedRoad::importThenCompare()
{
    database->exec(peopleTable);
    const wxString file = writeFile("people.csv", "id,name,qty\n"
                                                  "1,Ann,10\n"
                                                  "2,\"Smith, Bob\",20\n"
                                                  "3,Cid,30\n"
                                                  "4,Dan,40\n"
                                                  "5,Eve,50\n");
    startWithWizard(file);
    ASSERT_NE(frame, nullptr);
    // Automatic mapping: the file's name to the table, the heading's names
    // to the columns, the table's key as key.
    EXPECT_EQ(mappingOf("people"), "PEOPLE");
    EXPECT_EQ(mappingOf("people/id"), "ID*");
    EXPECT_EQ(mappingOf("people/name"), "NAME");
    EXPECT_EQ(mappingOf("people/qty"), "QTY");
    EXPECT_EQ(people(), "") << "nothing written before the run";

    // Project > Run data import: quick import, insert only; Yes commits.
    options(quick(true, false));
    ShownBox question;
    script.box("the commit question", wxID_YES, &question);
    runImport();
    EXPECT_EQ(question.caption, "Import complete");
    EXPECT_EQ(question.message, "All 5 records imported.\nDo you wish to commit?");
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(people(), "1|Ann|10;2|Smith, Bob|20;3|Cid|30;4|Dan|40;5|Eve|50");

    // The file edited: 2's QTY and 3's NAME changed, 4 and 5 removed, 6 and
    // 7 added (7 without QTY).
    writeFile("people.csv", "id,name,qty\n"
                            "1,Ann,10\n"
                            "2,\"Smith, Bob\",25\n"
                            "3,Cyd,30\n"
                            "6,Fay,60\n"
                            "7,Gus,\n");
    options(compare(true, true, true, true));
    std::string seenAtOpen, afterUpdate, afterInsert, afterDelete;
    script.live<CompareDialog>(
        "the comparer window",
        {[&](CompareDialog& d) {
             ComparerPage page(d);
             ASSERT_TRUE(page.ok());
             EXPECT_EQ(page.title, "PEOPLE");
             seenAtOpen = page.statuses();
             // Update: the cells shown as differing, in both pairs.
             EXPECT_EQ(page.selectDifferingCells(), 2) << "2's QTY and 3's NAME";
             page.press(page.panel->updateButton);
             afterUpdate = people();
             // Insert: the new rows.
             EXPECT_EQ(page.selectRows(RowStatus::New), 2);
             page.press(page.panel->insertButton);
             afterInsert = people();
             // Delete: one of the rows only the table has.
             EXPECT_EQ(page.selectRows(RowStatus::NotInInput, "4"), 1);
             page.press(page.panel->deleteButton);
             afterDelete = people();
             EXPECT_EQ(page.shown(), std::to_string(int(RowStatus::Identical)) + ":1," +
                                         std::to_string(int(RowStatus::NotInInput)) + ":5")
                 << "handled rows leave the grid";
         },
         [](CompareDialog& d) { d.Close(); }});
    runImport();
    EXPECT_EQ(seenAtOpen, "1,4,2,2") << "1 identical, two pairs, 6 and 7 new, 4 and 5 only in the table";
    EXPECT_EQ(afterUpdate, "1|Ann|10;2|Smith, Bob|25;3|Cyd|30;4|Dan|40;5|Eve|50");
    EXPECT_EQ(afterInsert, "1|Ann|10;2|Smith, Bob|25;3|Cyd|30;4|Dan|40;5|Eve|50;6|Fay|60;7|Gus|[null]");
    EXPECT_EQ(afterDelete, "1|Ann|10;2|Smith, Bob|25;3|Cyd|30;5|Eve|50;6|Fay|60;7|Gus|[null]");
    EXPECT_TRUE(prompts.empty());

    // A second comparison finds the file's rows identical.
    options(compare(true, true, true, true));
    std::string again;
    script.live<CompareDialog>("the comparer window again", {[&](CompareDialog& d) {
                                                                  ComparerPage page(d);
                                                                  ASSERT_TRUE(page.ok());
                                                                  again = page.statuses();
                                                                  d.Close();
                                                              }});
    runImport();
    EXPECT_EQ(again, "5,0,0,1") << "only 5, kept on purpose, is not in the file";
    EXPECT_EQ(people(), "1|Ann|10;2|Smith, Bob|25;3|Cyd|30;5|Eve|50;6|Fay|60;7|Gus|[null]");
}

TEST_F(DelimitedRoad, WizardImportThenCompareAndWriteTheDifferences)
{
    importThenCompare();
}

// The same road with the database behind the loopback server.
class DelimitedRoadRemote : public DelimitedRoad
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_REMOTE(server);
        database = std::make_unique<TempDatabase>(server);
        DelimitedRoad::SetUp();
    }
    RemoteServer server;
};

TEST_F(DelimitedRoadRemote, WizardImportThenCompareAndWriteTheDifferences)
{
    importThenCompare();
}

TEST_F(DelimitedRoad, NoToTheCommitQuestionLeavesTheTableAlone)
{
    database->exec(peopleTable + std::string(";insert into PEOPLE values (9, 'Old', 1)"));
    const wxString file = writeFile("people.csv", "id,name,qty\n1,Ann,10\n2,Bob,20\n");
    startWithWizard(file);
    ASSERT_NE(frame, nullptr);
    options(quick(true, true));
    ShownBox question;
    script.box("the commit question", wxID_NO, &question);
    runImport();
    EXPECT_EQ(question.message, "All 2 records imported.\nDo you wish to commit?");
    EXPECT_EQ(people(), "9|Old|1") << "No rolls the run back";
    IBPP::Transaction tr = getDatabaseSession().getTransaction();
    EXPECT_FALSE(tr && tr->Started()) << "and ends its transaction";

    // Cancel in the options dialog: no run, no question.
    script.live<ImportOptionsDialog>("the options dialog", {[](ImportOptionsDialog& d) { clickById(d, wxID_CANCEL); }});
    runImport();
    EXPECT_EQ(people(), "9|Old|1");
}

} // namespace
