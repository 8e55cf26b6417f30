// The record prompt as a real window: its rows, buttons and layout, the
// answers through its own buttons, and the window it is shown over.
#include "core/NodeData.h"
#include "core/ShownText.h"
#include "engine/Progress.h"
#include "engine/RecordDialog.h"
#include "engine/RecordValues.h"
#include "engine/StopImportException.h"

#include "support/ToolkitCriticals.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/stattext.h>
#include <wx/testing.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Answers a prompt: looks at it, optionally unticks "Always show", and
// returns the given button.
class PromptAnswer : public wxExpectModalBase<RecordDialog, PromptAnswer>
{
public:
    // look, when given, lets a test read the prompt before the answer is returned.
    PromptAnswer(int button, bool untick, std::function<void(RecordDialog*)> look = {})
        : button(button), untick(untick), look(std::move(look))
    {
    }

protected:
    // wxTEST_DIALOG calls this in place of the prompt's modal loop; the value returned becomes the
    // prompt's answer.
    int OnInvoked(RecordDialog* dlg) const override
    {
        // look runs before the untick, so it sees the box as the prompt opened it.
        if (look)
            look(dlg);
        // Unticking the box before returning is what makes ask remember the answer for its code,
        // as the BAD_PK case below shows.
        if (untick)
            dlg->getAlwaysShowCheck()->SetValue(false);
        return button;
    }

private:
    int button;
    bool untick;
    std::function<void(RecordDialog*)> look;
};

// RecordDialog remembers answers across calls, so the fixture resets them at both ends to keep one
// test's answers out of the next.
class Prompt : public ::testing::Test
{
protected:
    Prompt() { RecordDialog::resetAnswers(); }
    ~Prompt() override { RecordDialog::resetAnswers(); }

    // The fixture owns each node, so the raw pointers handed to RecordValues stay valid for the
    // whole test.
    NodeData* column(const wxString& dbName, bool key = false)
    {
        nodes.push_back(std::make_unique<NodeData>("n" + dbName, false, false, "", "", "", "."));
        nodes.back()->dbName = dbName;
        nodes.back()->primaryKey = key;
        return nodes.back().get();
    }

    // A record of `count` mapped columns C1, C2, ... (label of column 13
    // much longer than the others).
    void fill(RecordValues& values, int count)
    {
        for (int i = 1; i <= count; ++i) {
            // Column 13's label is 60 characters long, so the sizing test can tell whether labels
            // beyond the twelfth row are measured.
            const wxString name = i == 13 ? wxString('W', 60) : wxString::Format("C%d", i);
            values.setValue(column(name), wxString::Format("v%d", i));
        }
    }

    // Looks through all top-level windows for a RecordDialog that is running its modal loop.
    static RecordDialog* openPrompt()
    {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<RecordDialog*>(w); d && d->IsModal())
                return d;
        return nullptr;
    }

    // Runs `act` on the prompt once its modal loop runs.
    static void whenPromptOpen(std::function<void(RecordDialog*)> act, int triesLeft = 200)
    {
        // CallAfter runs the lambda from the event loop, which ask's modal loop drives. Until the
        // prompt is modal, the lambda queues itself again, and after 200 more tries it records a
        // failure.
        wxTheApp->CallAfter([act, triesLeft] {
            if (RecordDialog* d = openPrompt())
                act(d);
            else if (triesLeft > 0)
                whenPromptOpen(act, triesLeft - 1);
            else
                ADD_FAILURE() << "no prompt was shown";
        });
    }

    // Owns every node that column makes.
    std::vector<std::unique_ptr<NodeData>> nodes;
};

} // namespace

TEST_F(Prompt, RowsListMappedColumnsWithNullAndEmptyValues)
{
    RecordValues values;
    NodeData* key = column("ID", true);
    values.setValue(key, "7");
    values.setValue(column("NAME"), "");
    // A node with an empty database name is unmapped and gets no row.
    NodeData* unmapped = column("");
    values.setValue(unmapped, "not shown");
    NodeData* alwaysNull = column("GONE");
    // A VirtualNull column shows as [null], whatever value was stored for it.
    alwaysNull->type = NodeKind::VirtualNull;
    values.setValue(alwaysNull, "stored but NULL");

    // From the cases in this file, the third argument limits the rows to key columns and the
    // fourth adds the Set null button.
    RecordDialog all(&values, "message text", false, true);
    wxGrid* grid = all.getGrid();
    ASSERT_EQ(grid->GetNumberRows(), 3) << "the unmapped node has no row";
    EXPECT_EQ(grid->GetRowLabelValue(0), "ID");
    EXPECT_EQ(grid->GetCellValue(0, 0), "7");
    EXPECT_EQ(grid->GetRowLabelValue(1), "NAME");
    EXPECT_EQ(grid->GetCellValue(1, 0), "") << "an empty text is an empty cell";
    EXPECT_EQ(grid->GetCellValue(2, 0), "[null]");
    EXPECT_EQ(all.GetTitle(), "Warning");
    EXPECT_EQ(all.getMessageText()->GetLabel(), "message text");
    EXPECT_TRUE(all.isAlwaysShowChecked());
    EXPECT_EQ(all.getAlwaysShowCheck()->GetLabel(), "&Always show this type of message");
    EXPECT_FALSE(grid->IsEditable());

    RecordDialog keys(&values, "m", true, false);
    ASSERT_EQ(keys.getGrid()->GetNumberRows(), 1);
    EXPECT_EQ(keys.getGrid()->GetRowLabelValue(0), "ID");
}

// GTK ends a text at a NUL: the prompt shows each NUL of a value or of its
// message as the mark, so "3<NUL>0" does not read "3".
TEST_F(Prompt, ANulShowsAsItsMarkInTheRowsAndTheMessage)
{
    FailOnToolkitCriticals criticals;
    const wxString nul(wxUniChar(0));
    // The mark is the character shownNulMark; the expected texts below have it wherever the value
    // had a NUL.
    const wxString mark{wxUniChar(shownNulMark)};
    RecordValues values;
    values.setValue(column("ID", true), "7");
    values.setValue(column("QTY"), "3" + nul + "0");
    values.setValue(column("NAME"), nul + "AB" + nul);
    struct Row { int row; wxString label; wxString shown; const char* why; };
    const Row rows[] = {
        {0, "ID", "7", "a value without NUL as it is"},
        {1, "QTY", "3" + mark + "0", "a NUL inside a number that did not convert"},
        {2, "NAME", mark + "AB" + mark, "a NUL at either end of a text"},
    };
    RecordDialog dialog(&values, "the value '3" + nul + "0' cannot be stored", false, true);
    dialog.Show();
    dialog.Update(); // drawn for real: its texts go to the toolkit
    wxGrid* grid = dialog.getGrid();
    ASSERT_EQ(grid->GetNumberRows(), int(std::size(rows)));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(grid->GetRowLabelValue(r.row), r.label);
        EXPECT_EQ(grid->GetCellValue(r.row, 0), r.shown);
    }
    EXPECT_EQ(dialog.getMessageText()->GetLabel(), "the value '3" + mark + "0' cannot be stored");
    dialog.Hide();
}

TEST_F(Prompt, ButtonsFollowWhetherNullCanBeSet)
{
    RecordValues values;
    RecordDialog withNull(&values, "m", false, true);
    // Skip, Set null and Stop carry the standard IDs OK, APPLY and CANCEL, and these IDs are the
    // answers ask returns.
    auto* skip = dynamic_cast<wxButton*>(withNull.FindWindow(wxID_OK));
    auto* setNull = dynamic_cast<wxButton*>(withNull.FindWindow(wxID_APPLY));
    auto* stop = dynamic_cast<wxButton*>(withNull.FindWindow(wxID_CANCEL));
    ASSERT_TRUE(skip && setNull && stop);
    EXPECT_EQ(skip->GetLabel(), "S&kip record");
    EXPECT_EQ(setNull->GetLabel(), "Set &null");
    EXPECT_EQ(stop->GetLabel(), "&Stop");
    // The buttons run left to right as Skip, Set null, Stop.
    EXPECT_LT(skip->GetPosition().x, setNull->GetPosition().x);
    EXPECT_LT(setNull->GetPosition().x, stop->GetPosition().x);

    RecordDialog noNull(&values, "m", false, false);
    EXPECT_EQ(noNull.FindWindow(wxID_APPLY), nullptr);
    EXPECT_EQ(noNull.getGrid()->GetNumberRows(), 0) << "an empty record still lays out";
}

TEST_F(Prompt, SizedForTwelveRowsThenTheGridScrolls)
{
    RecordValues eleven, twelve, fourteen;
    fill(eleven, 11);
    fill(twelve, 12);
    fill(fourteen, 14);
    // None of these prompts has key-only rows or a Set null button, so only the number of rows
    // differs.
    RecordDialog d11(&eleven, "m", false, false);
    RecordDialog d12(&twelve, "m", false, false);
    RecordDialog d14(&fourteen, "m", false, false);
    // The height grows from 11 to 12 rows and then stops.
    EXPECT_LT(d11.GetSize().y, d12.GetSize().y);
    EXPECT_EQ(d14.GetSize(), d12.GetSize()) << "no growth after the twelfth row";
    EXPECT_EQ(d14.getGrid()->GetNumberRows(), 14);
    EXPECT_EQ(d14.getGrid()->GetRowLabelSize(), d12.getGrid()->GetRowLabelSize())
        << "the long 13th label was not measured";

    // Whether every row lies within the visible cell area.
    auto fits = [](wxGrid* g) {
        int rowsHeight = 0;
        for (int r = 0; r < g->GetNumberRows(); ++r)
            rowsHeight += g->GetRowSize(r);
        return rowsHeight <= g->GetGridWindow()->GetClientSize().y;
    };
    EXPECT_TRUE(fits(d11.getGrid()));
    EXPECT_FALSE(fits(d14.getGrid())) << "rows beyond twelve scroll";
}

TEST_F(Prompt, SetNullButtonWithTheBoxUntickedIsRememberedForItsCode)
{
    RecordValues values;
    values.setValue(column("A"), "x");
    // Through the real modal loop: untick, then click "Set null".
    whenPromptOpen([](RecordDialog* d) {
        d->getAlwaysShowCheck()->SetValue(false);
        wxCommandEvent click(wxEVT_BUTTON, wxID_APPLY);
        click.SetEventObject(d->FindWindow(wxID_APPLY));
        d->FindWindow(wxID_APPLY)->GetEventHandler()->ProcessEvent(click);
    });
    // ask takes the record, the message, the error code, the key-only flag and the Set null flag.
    EXPECT_EQ(RecordDialog::ask(&values, "m", "INVALID_VALUE", false, true), wxID_APPLY);
    // No dialog now: one would wait for ever for an answer.
    EXPECT_EQ(RecordDialog::ask(&values, "m", "INVALID_VALUE", false, true), wxID_APPLY);

    // Another code still asks; ticked answers are not remembered.
    wxTEST_DIALOG(EXPECT_EQ(RecordDialog::ask(&values, "m", "RECORD_FAIL", false, false), wxID_OK),
                  PromptAnswer(wxID_OK, false).Describe("first RECORD_FAIL"));
    // The first RECORD_FAIL answer was given with the box ticked and was not remembered, so a
    // prompt opens again.
    wxTEST_DIALOG(EXPECT_EQ(RecordDialog::ask(&values, "m", "RECORD_FAIL", false, false), wxID_OK),
                  PromptAnswer(wxID_OK, false).Describe("second RECORD_FAIL"));
    wxTEST_DIALOG(EXPECT_EQ(RecordDialog::ask(&values, "m", "BAD_PK", false, false), wxID_OK),
                  PromptAnswer(wxID_OK, true).Describe("first BAD_PK, unticked"));
    // There is no wxTEST_DIALOG here, because the unticked BAD_PK answer is returned without a
    // prompt.
    EXPECT_EQ(RecordDialog::ask(&values, "m", "BAD_PK", false, false), wxID_OK);

    // The reset forgets every remembered answer, so INVALID_VALUE is asked again.
    RecordDialog::resetAnswers();
    wxTEST_DIALOG(EXPECT_EQ(RecordDialog::ask(&values, "m", "INVALID_VALUE", false, true), wxID_OK),
                  PromptAnswer(wxID_OK, false).Describe("asked again after the reset"));
}

TEST_F(Prompt, ClosingTheWindowStopsTheRunLikeStop)
{
    RecordValues values;
    // The box is unticked first, so the check below shows that a prompt closed this way is still
    // not remembered.
    whenPromptOpen([](RecordDialog* d) {
        d->getAlwaysShowCheck()->SetValue(false);
        d->Close();
    });
    try {
        // Close ends the modal loop without a button, and ask turns that into a
        // StopImportException with an empty message.
        RecordDialog::ask(&values, "m", "RECORD_EXISTS", true, false);
        FAIL() << "closing the prompt did not stop";
    } catch (const StopImportException& e) {
        EXPECT_TRUE(e.message.empty());
    }
    // Not remembered: the next prompt of that code shows again.
    wxTEST_DIALOG(RecordDialog::ask(&values, "m", "RECORD_EXISTS", true, false),
                  PromptAnswer(wxID_OK, false));
}

TEST_F(Prompt, ShownOverTheProgressDialogDuringARun)
{
    // The frame is made the top window and shown, so it is the prompt's parent when no run is
    // open.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    wxTheApp->SetTopWindow(frame);
    frame->Show();
    RecordValues values;
    wxWindow* parent = nullptr;
    wxTEST_DIALOG(RecordDialog::ask(&values, "m", "RECORD_FAIL", false, false),
                  PromptAnswer(wxID_OK, false, [&](RecordDialog* d) { parent = d->GetParent(); }));
    EXPECT_EQ(parent, frame) << "outside a run: the main window";
    {
        // While the run's window exists, the prompt is expected to take it as parent.
        ProgressDialog progress("Importing records...", "Preparing", frame);
        wxTEST_DIALOG(RecordDialog::ask(&values, "m", "RECORD_FAIL", false, false),
                      PromptAnswer(wxID_OK, false, [&](RecordDialog* d) { parent = d->GetParent(); }));
        EXPECT_EQ(parent, &progress.getDialog()) << "not hidden behind the application-modal progress";
    }
    // The top window is cleared before the frame is destroyed, so the application does not name a
    // window being removed.
    wxTheApp->SetTopWindow(nullptr);
    frame->Destroy();
}

// A window closed but not yet deleted (deletion waits for the next idle
// time) must not become the prompt's parent: the prompt's own loop idles,
// the window is deleted and takes the prompt, a stack object, with it.
TEST_F(Prompt, NeverShownOverAWindowWaitingForDeletion)
{
    auto* closed = new wxFrame(nullptr, wxID_ANY, "closed");
    wxTheApp->SetTopWindow(closed);
    closed->Show();
    // Destroy only schedules the deletion, so the frame is still a top-level window until idle
    // time.
    closed->Destroy();
    // Checked both while the closed frame is the top window and after that, when it is only the
    // newest shown window.
    EXPECT_NE(recordPromptParent(), closed) << "as the application's top window";
    wxTheApp->SetTopWindow(nullptr);
    EXPECT_NE(recordPromptParent(), closed) << "as the newest shown window";

    // Through the real modal loop, idling as it does, which deletes the
    // closed window.
    RecordValues values;
    values.setValue(column("A"), "x");
    whenPromptOpen([](RecordDialog* d) {
        // ProcessIdle inside the prompt's loop deletes the closed frame while the prompt is open,
        // and the prompt must survive that to take the OK click.
        wxTheApp->ProcessIdle();
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        click.SetEventObject(d->FindWindow(wxID_OK));
        d->FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(click);
    });
    EXPECT_EQ(RecordDialog::ask(&values, "m", "RECORD_FAIL", false, false), wxID_OK);
    // The frame is no longer scheduled, so the idle processing inside the prompt deleted it.
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(closed)) << "the loop deleted it";
}
