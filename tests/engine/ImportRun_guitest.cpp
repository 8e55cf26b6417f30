// Records imported under the real progress window with the real prompt:
// the prompt comes up over the progress dialog and its answer decides.
#include "engine/Progress.h"
#include "engine/RecordProcessor.h"
#include "tests/engine/ImportFixture.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/stattext.h>
#include <wx/testing.h>

namespace {

// An expectation for the modal RecordDialog that wxTEST_DIALOG consumes: instead of showing the
// prompt, OnInvoked copies its parent, message and first grid row into the caller's variables and
// returns the given button id as the modal result, so those variables must outlive the
// wxTEST_DIALOG call.
class PromptLook : public wxExpectModalBase<RecordDialog, PromptLook>
{
public:
    PromptLook(int button, wxWindow** parent, wxString* message, wxString* firstRow)
        : button(button), parent(parent), message(message), firstRow(firstRow)
    {
    }

protected:
    int OnInvoked(RecordDialog* dlg) const override
    {
        *parent = dlg->GetParent();
        *message = dlg->getMessageText()->GetLabel();
        // With an empty grid firstRow is left as the caller set it; otherwise it becomes row 0's
        // label and column 0's value joined by "=", for example "QTY=five".
        if (dlg->getGrid()->GetNumberRows() > 0)
            *firstRow = dlg->getGrid()->GetRowLabelValue(0) + "=" + dlg->getGrid()->GetCellValue(0, 0);
        // The id returned here is what the processor sees as the user's answer; the test passes
        // wxID_APPLY and then expects the refused column stored as NULL.
        return button;
    }

private:
    int button;
    wxWindow** parent;
    wxString* message;
    wxString* firstRow;
};

} // namespace

TEST_F(ImportFixture, PromptOverTheProgressWindowAndSetNullGoesIn)
{
    setUpTables("create table T (ID integer not null primary key, QTY integer)");
    RecordDialog::setAnswerSource({});   // the real window from here on
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    wxTheApp->SetTopWindow(frame);
    frame->Show();

    NodeData* id = column("ID", true);
    NodeData* qty = column("QTY");
    ImportRecordProcessor p(true, false, true);
    p.addColumn(id);
    p.addColumn(qty);
    {
        // The progress dialog lives only in this block, so it is gone before the session commits
        // below.
        ProgressDialog progress("Importing records...", "Preparing the database transaction and statements...",
                                frame);
        p.prepare("T");
        progress.setTotal(2);
        RecordValues good;
        good.setValue(id, "1");
        good.setValue(qty, "5");
        EXPECT_TRUE(p.processRecord(good));
        // The first record converts cleanly, so no prompt is expected before this step.
        EXPECT_TRUE(progress.step(1, "Importing file into table: T"));

        RecordValues bad;
        bad.setValue(id, "2");
        bad.setValue(qty, "five");
        wxWindow* parent = nullptr;
        wxString message, row;
        // The record's processing is the code that raises the prompt, so it runs inside
        // wxTEST_DIALOG where PromptLook answers it.
        wxTEST_DIALOG(EXPECT_TRUE(p.processRecord(bad)),
                      PromptLook(wxID_APPLY, &parent, &message, &row));
        // The prompt's parent is the progress dialog rather than the frame, which puts it over the
        // progress window.
        EXPECT_EQ(parent, &progress.getDialog());
        EXPECT_EQ(message, "Cannot convert value to target datatype: INTEGER (32bit).");
        EXPECT_EQ(row, "QTY=five");
        EXPECT_TRUE(progress.step(1, "Importing file into table: T"));
        // After the answered prompt the run goes on: the next step succeeds and the progress
        // window stays up.
        EXPECT_TRUE(progress.getDialog().IsShown());
    }
    getDatabaseSession().commit();
    // "five" cannot be an INTEGER, yet with the APPLY answer row 2 is stored with a NULL quantity
    // while row 1 keeps its 5.
    EXPECT_EQ(t.scalar("select count(*) from T where ID = 2 and QTY is null"), "1");
    EXPECT_EQ(t.scalar("select QTY from T where ID = 1"), "5");
    // The top window is cleared before the frame is destroyed so no later test sees this frame as
    // the top window.
    wxTheApp->SetTopWindow(nullptr);
    frame->Destroy();
}
