// The find bar of a comparer page over rows the compare processor made:
// showing and hiding, the choices, Next and Previous with the highlight,
// and the searches that find nothing.
#include "compare/CompareDialog.h"

#include "compare/ComparePanel.h"
#include "compare/DataGrid.h"
#include "tests/compare/CompareFixture.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

namespace {

// Opens a shown dialog with T's standard compare and keeps its one page, grid and table for the
// find bar tests.
class FindBar : public CompareFixture
{
protected:
    FindBar()
    {
        dlg = std::make_unique<CompareDialog>(nullptr);
        auto& slot = (*dlg->getResults())[tableNode("T")];
        slot = std::make_unique<DataGridRows>();
        compareStandard(*slot);
        dlg->addPages();
        dlg->Show();
        panel = dynamic_cast<ComparePanel*>(dlg->getNotebook()->GetPage(0));
        grid = panel->grid;
        table = grid->getDataGridTable();
    }
    ~FindBar() override { dlg.reset(); }

    // Sends the event the search toggle button sends, straight to its handler.
    void toggleSearch()
    {
        wxCommandEvent ev(wxEVT_TOGGLEBUTTON, panel->searchButton->GetId());
        ev.SetEventObject(panel->searchButton);
        panel->searchButton->GetEventHandler()->ProcessEvent(ev);
    }
    bool barShown() { return panel->mainSizer->IsShown(panel->findBar); }
    // Runs the panel's update-UI handlers first, as no idle loop runs in the test.
    bool enabled(wxWindow* w)
    {
        panel->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return w->IsEnabled();
    }
    // One click; true when a "Data not found." box answered it.
    bool press(wxButton* button)
    {
        ShownBox box;
        wxTEST_DIALOG(clickButton(button), RecordBoxes(&box));
        // When a box appeared, its text and caption must be the not-found message.
        if (box.count) {
            EXPECT_EQ(box.message, "Data not found.");
            EXPECT_EQ(box.caption, "Search");
        }
        return box.count > 0;
    }

    std::unique_ptr<CompareDialog> dlg;
    ComparePanel* panel = nullptr;
    DataGrid* grid = nullptr;
    DataGridTable* table = nullptr;
};

std::vector<wxString> items(wxChoice* choice)
{
    std::vector<wxString> out;
    for (unsigned i = 0; i < choice->GetCount(); ++i)
        out.push_back(choice->GetString(i));
    return out;
}

} // namespace

TEST_F(FindBar, HiddenUntilSearchIsPressedAndHidingDropsTheHighlight)
{
    EXPECT_FALSE(barShown());
    toggleSearch();
    EXPECT_TRUE(barShown());
    // The first column entry searches all columns; the grid's columns follow in order, so index 4
    // is NOTE.
    EXPECT_EQ(items(panel->columnChoice),
              (std::vector<wxString>{"[any column]", "ID", "NAME", "AMOUNT", "NOTE"}));
    EXPECT_EQ(items(panel->operatorChoice),
              (std::vector<wxString>{"contains", "starts with", "equals", "is less than", "is more than"}));
    EXPECT_EQ(panel->columnChoice->GetSelection(), 0);
    EXPECT_EQ(panel->operatorChoice->GetSelection(), 0);
    EXPECT_FALSE(panel->caseSensitiveCheck->GetValue());

    // Next and Previous stay disabled while the search text is empty.
    EXPECT_FALSE(enabled(panel->nextButton)) << "no search text";
    EXPECT_FALSE(enabled(panel->previousButton));
    panel->findText->ChangeValue("two");
    EXPECT_TRUE(enabled(panel->nextButton));
    EXPECT_TRUE(enabled(panel->previousButton));

    // From (0,0), "two" matches "TWO" at (1,1) because case is ignored by default.
    grid->SetGridCursor(0, 0);
    ASSERT_FALSE(press(panel->nextButton));
    EXPECT_EQ(table->getFoundRow(), 1);
    EXPECT_EQ(table->getFoundCol(), 1);
    toggleSearch();
    EXPECT_FALSE(barShown());
    EXPECT_EQ(table->getFoundRow(), -1) << "hiding the bar drops the highlight";
}

TEST_F(FindBar, NextAndPreviousMoveTheCursorToEachMatch)
{
    toggleSearch();
    panel->findText->ChangeValue("two");
    grid->SetGridCursor(0, 0);
    struct Step
    {
        const char* reason;
        bool next;
        int row, col;
    };
    // "two" matches only (1,1), the input "TWO", and (2,1), the table "two". Next goes 1 to 2 and
    // wraps to 1; Previous from 1 wraps to 2.
    const Step steps[] = {
        {"the input row's differing NAME, case ignored", true, 1, 1},
        {"then the table row's", true, 2, 1},
        {"wrapping past the end back to the first", true, 1, 1},
        {"previous wraps backwards to the last", false, 2, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.reason);
        ASSERT_FALSE(press(s.next ? panel->nextButton : panel->previousButton));
        EXPECT_EQ(grid->GetGridCursorRow(), s.row);
        EXPECT_EQ(grid->GetGridCursorCol(), s.col);
        EXPECT_EQ(table->getFoundRow(), s.row);
        EXPECT_EQ(table->getFoundCol(), s.col);
    }
    // One column, an operator and case.
    panel->columnChoice->SetSelection(4); // NOTE
    panel->findText->ChangeValue("NULL");
    grid->SetGridCursor(0, 0);
    ASSERT_FALSE(press(panel->nextButton));
    // With "contains" and case ignored, "NULL" matches the shown text "[null]" in row 3's NOTE.
    EXPECT_EQ(grid->GetGridCursorRow(), 3) << "NULL finds the text [null]";
    EXPECT_EQ(grid->GetGridCursorCol(), 3);
    panel->caseSensitiveCheck->SetValue(true);
    // A failed search leaves both the cursor and the highlight where they were.
    EXPECT_TRUE(press(panel->nextButton)) << "with case, NULL is not [null]";
    EXPECT_EQ(grid->GetGridCursorRow(), 3) << "the cursor stays";
    EXPECT_EQ(table->getFoundRow(), 3) << "and so does the highlight";

    // Index 1 is ID. "is more than" compares as numbers, so from the cursor at (3,3) row 4 (ID 3)
    // fails and row 5 (ID 5) matches.
    panel->columnChoice->SetSelection(1); // ID
    panel->operatorChoice->SetSelection(4); // is more than
    panel->findText->ChangeValue("3");
    ASSERT_FALSE(press(panel->nextButton));
    EXPECT_EQ(grid->GetGridCursorRow(), 5)
        << "ID 5 as a number; the cursor's own row (ID 4) lies in a column left of the cursor, "
           "so it is not tested";
    EXPECT_EQ(grid->GetGridCursorCol(), 0);
}

TEST_F(FindBar, SearchesThatFindNothingSayNotFoundAndNeverHang)
{
    toggleSearch();
    struct Case
    {
        const char* reason;
        const char* text;
        int cursorRow, cursorCol;
    };
    // In the second case the one match is the cursor cell itself; the search passes it and wraps
    // back without reporting it as found.
    const Case cases[] = {
        {"no cell holds it", "zzz", 0, 0},
        {"the only match is the cursor cell", "three", 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        panel->findText->ChangeValue(c.text);
        grid->SetGridCursor(c.cursorRow, c.cursorCol);
        EXPECT_TRUE(press(panel->nextButton));
        EXPECT_TRUE(press(panel->previousButton));
        // Both directions report not found and leave the cursor where it was.
        EXPECT_EQ(grid->GetGridCursorRow(), c.cursorRow);
    }
    // Every row gone: the cursor lies outside the grid.
    table->Clear();
    // With no rows left, both directions must still end and report not found.
    ASSERT_EQ(grid->GetNumberRows(), 0);
    panel->findText->ChangeValue("a");
    EXPECT_TRUE(press(panel->nextButton));
    EXPECT_TRUE(press(panel->previousButton));
}
