// A project mapped partly by hand, saved, and the program started again the
// way it starts: the wizard offers the previous run (last.dip), its
// mappings come back, and the same file is imported again.
#include "E2eSupport.h"

#include "gui/MappingDialog.h"

#include <wx/filedlg.h>
#include <wx/grid.h>

namespace {

class ProjectRestartRoad : public EndToEnd
{
protected:
    std::string items() { return rows("ITEMS", "CODE, LABEL, PRICE", "CODE"); }

    // Pages after the start page for the semicolon-delimited file.
    std::vector<std::function<void(MainWizard&)>> pagesAfterStart(const wxString& file, bool reused)
    {
        std::vector<std::function<void(MainWizard&)>> pages = {
            databasePage(),
            onPage(P::inputFile, [file, reused](MainWizard& w) {
                if (reused) {
                    EXPECT_EQ(w.inputFileText->GetValue(), file) << "the previous run's file";
                    EXPECT_TRUE(w.formatCsvRadio->GetValue());
                    return;
                }
                w.formatCsvRadio->SetValue(true);
                w.inputFileText->ChangeValue(file);
            }),
            onPage(P::delimited, [reused](MainWizard& w) {
                if (reused) {
                    EXPECT_TRUE(w.delimSemicolonRadio->GetValue()) << "the previous run's delimiter";
                    return;
                }
                w.delimSemicolonRadio->SetValue(true);
                w.firstLineColNamesCheck->SetValue(true);
            }),
            onPage(P::fieldDefaults, [reused](MainWizard& w) {
                if (reused) {
                    EXPECT_FALSE(w.linkCheck->GetValue()) << "a reused project keeps its own mappings";
                    return;
                }
                w.linkCheck->SetValue(true);
                w.decimalSeparatorText->ChangeValue(",");
            }),
            onPage(P::final, {})};
        return pages;
    }
};

TEST_F(ProjectRestartRoad, SavedProjectStartsAgainFromLastRunAndImportsTheSameRows)
{
    database->exec("create table ITEMS (CODE varchar(10) not null primary key, LABEL varchar(20), "
                   "PRICE numeric(10,2))");
    const wxString file = writeFile("items.csv", "code;label;amount\nA1;Apple;1,50\nB2;Bread;2,25\nC3;Cheese;10\n");

    std::vector<std::function<void(MainWizard&)>> pages = {newProjectPage()};
    for (auto& p : pagesAfterStart(file, false))
        pages.push_back(p);
    startProgram(pages);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(mappingOf("items/code"), "CODE*");
    EXPECT_EQ(mappingOf("items/amount"), "") << "no column of that name";

    // amount to PRICE by hand, through Input > Map to database.
    frame->inputTree->SelectItem(item("items"));
    script.live<MappingDialog>("the mapping dialog", {[](MappingDialog& d) {
        for (int r = 0; r < d.grid->GetNumberRows(); ++r)
            if (d.grid->GetCellValue(r, 0) == "amount")
                d.grid->SetCellValue(r, 1, "PRICE");
        clickById(d, wxID_OK);
    }});
    command(idMapToDatabase);
    EXPECT_EQ(mappingOf("items/amount"), "PRICE");

    options(quick(true, false));
    ShownBox question;
    script.box("the commit question", wxID_YES, &question);
    runImport();
    EXPECT_EQ(question.message, "All 3 records imported.\nDo you wish to commit?");
    const std::string imported = "A1|Apple|1.50;B2|Bread|2.25;C3|Cheese|10.00";
    EXPECT_EQ(items(), imported);

    // Project > Save as. The toolkit's chooser reports no path unless a
    // person really picked one, so it is cancelled here (nothing written)
    // and the name is given as the chooser would leave it, then Save.
    const wxString project = home.home() + "/items-project.dip";
    script.answer<wxFileDialog>("the save dialog", [](wxFileDialog& d) {
        EXPECT_TRUE(d.GetWindowStyle() & wxFD_SAVE);
        return wxID_CANCEL;
    });
    command(idSaveProjectAs);
    EXPECT_FALSE(wxFileExists(project));
    EXPECT_TRUE(frame->settings.isModified());
    frame->setProjectPath(project);
    command(idSaveProject);
    ASSERT_TRUE(wxFileExists(project));
    EXPECT_EQ(frame->GetTitle(), "items-project.dip - Quorvane");
    EXPECT_FALSE(frame->settings.isModified());

    // The program ends and starts again: the wizard offers the last run.
    closeProgram();
    pagesSeen.clear();
    pages = {onPage(P::start, [](MainWizard& w) {
        w.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_TRUE(w.reuseRadio->IsEnabled());
        EXPECT_TRUE(w.reuseRadio->GetValue()) << "the previous run is preselected";
    })};
    for (auto& p : pagesAfterStart(file, true))
        pages.push_back(p);
    startProgram(pages);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(pagesSeen, (std::vector<P>{P::start, P::database, P::inputFile, P::delimited, P::fieldDefaults,
                                         P::final}));
    EXPECT_EQ(mappingOf("items"), "ITEMS");
    EXPECT_EQ(mappingOf("items/code"), "CODE*");
    EXPECT_EQ(mappingOf("items/amount"), "PRICE") << "the hand-made mapping came back";

    // Update-or-insert of the same file: the same rows.
    database->exec("update ITEMS set LABEL = 'changed' where CODE = 'B2'");
    options(quick(true, true));
    script.box("the commit question", wxID_YES, &question);
    runImport();
    EXPECT_EQ(question.message, "All 3 records imported.\nDo you wish to commit?");
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(items(), imported) << "B2 updated back";

    // Insert only, with C3 gone from the table meanwhile: the first
    // duplicate key is shown, skipped and not asked again; only C3 goes in.
    database->exec("delete from ITEMS where CODE = 'C3'");
    answers = {{wxID_OK, false}}; // Skip, "Always show" unticked
    options(quick(true, false));
    script.box("the commit question", wxID_YES, &question);
    runImport();
    ASSERT_EQ(prompts.size(), 1u) << "the answer stands for the other duplicate";
    EXPECT_EQ(question.caption, "Partial import");
    EXPECT_EQ(question.message, "1 of 3 records imported.\nDo you wish to commit?");
    EXPECT_EQ(items(), imported);
}

} // namespace
