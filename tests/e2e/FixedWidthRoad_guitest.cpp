// A fixed-width file whose columns are cut by markers set with the mouse on
// the wizard's ruler, imported with update-or-insert over rows already in
// the table.
#include "E2eSupport.h"

#include "wizard/FixWidthImportCtrl.h"

#include <wx/spinctrl.h>

namespace {

class FixedWidthRoad : public EndToEnd
{
protected:
    // A click in the ruler's band at a character column, as the mouse makes
    // it.
    static void clickRuler(wxFixWidthImportCtrl& ruler, int column)
    {
        const RulerModel& m = ruler.getModel();
        const int x = m.textLeft() + m.getMargin() + (column - m.getFirstColumn()) * m.getCharWidth();
        for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
            wxMouseEvent e(type);
            e.SetPosition(wxPoint(x, 10));
            e.SetLeftDown(type == wxEVT_LEFT_DOWN);
            e.SetEventObject(&ruler);
            ruler.GetEventHandler()->ProcessEvent(e);
        }
    }
};

TEST_F(FixedWidthRoad, RulerMarkersCutTheColumnsAndUpdateOrInsertWritesThem)
{
    database->exec("create table STOCK (ID integer not null primary key, NAME varchar(20), QTY integer, "
                   "NOTE varchar(20));"
                   "insert into STOCK values (2, 'Old', 0, 'kept');"
                   "insert into STOCK values (9, 'Other', 9, 'untouched')");
    // Columns start at 0, 4 and 14; a heading line names them.
    const wxString file = writeFile("stock.txt", "ID  NAME      QTY\n"
                                                 "1   Ann       10\n"
                                                 "2   Bob Brown 20\n"
                                                 "3   Cid          \n");
    std::vector<int> markersSet;
    std::vector<std::function<void(MainWizard&)>> pages = {
        newProjectPage(), databasePage(), inputFilePage(&MainWizard::formatFlatFileRadio, file),
        onPage(P::fixedWidth, [&](MainWizard& w) {
            ASSERT_EQ(w.ruler->getModel().getLines().size(), 4u) << "the sample is under the ruler";
            EXPECT_EQ(w.ruler->getModel().getLines()[0], "ID  NAME      QTY");
            EXPECT_TRUE(w.ruler->getMarkers().empty());
            w.flatRecordsNewlinesRadio->SetValue(true);
            w.flatColnamesFirstLineCheck->SetValue(true);
            clickRuler(*w.ruler, 4);
            clickRuler(*w.ruler, 14);
            markersSet = w.ruler->getMarkers();
        })};
    for (auto& p : fieldDefaultsAndFinish())
        pages.push_back(p);
    startProgram(pages);
    EXPECT_EQ(pagesSeen, (std::vector<P>{P::start, P::database, P::inputFile, P::fixedWidth, P::fieldDefaults,
                                         P::final}));
    EXPECT_EQ(markersSet, (std::vector<int>{4, 14}));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->settings.getString("marker_1"), "4");
    EXPECT_EQ(frame->settings.getString("marker_2"), "14");
    EXPECT_EQ(mappingOf("stock"), "STOCK");
    EXPECT_EQ(mappingOf("stock/ID"), "ID*");
    EXPECT_EQ(mappingOf("stock/NAME"), "NAME");
    EXPECT_EQ(mappingOf("stock/QTY"), "QTY");

    options(quick(true, true));
    ShownBox question;
    script.box("the commit question", wxID_YES, &question);
    runImport();
    EXPECT_EQ(question.message, "All 3 records imported.\nDo you wish to commit?");
    EXPECT_TRUE(prompts.empty());
    // 2 updated in its mapped columns only, 1 and 3 inserted, 9 untouched;
    // the blank QTY of 3 is empty, so NULL.
    EXPECT_EQ(rows("STOCK", "ID, NAME, QTY, NOTE", "ID"),
              "1|Ann|10|[null];2|Bob Brown|20|kept;3|Cid|[null]|[null];9|Other|9|untouched");
}

} // namespace
