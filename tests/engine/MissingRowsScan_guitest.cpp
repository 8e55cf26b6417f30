// The scan for rows missing from the input under its real progress window:
// no toolkit assertion on the unknown range, its place over the run's own
// window, and Cancel.
#include "engine/Progress.h"
#include "engine/RecordProcessor.h"
#include "engine/StopImportException.h"
#include "tests/engine/ImportFixture.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/progdlg.h>

namespace {

// Adds to ImportFixture a shown main frame that is the application's top window, so windows opened
// by the tests have a real owner whose enabled state can be checked.
class MissingRowsScan : public ImportFixture
{
protected:
    MissingRowsScan() : frame(new wxFrame(nullptr, wxID_ANY, "main"))
    {
        frame->Show();
        wxTheApp->SetTopWindow(frame);
    }
    // Destroy is the toolkit's way to remove a top-level window; the deletion then waits for idle
    // time.
    ~MissingRowsScan() override { frame->Destroy(); }

    // A prepared processor over T (ID key, A) asking for missing rows, that
    // has seen the records with the given keys.
    CompareRecordProcessor& compared(std::initializer_list<const wchar_t*> keys)
    {
        // T gets IDs 1 to 300, so with three keys seen 297 rows are left for the scan to report.
        setUpTables("create table T (ID integer not null primary key, A varchar(10))");
        {
            IBPP::Statement st = getDatabaseSession().createStatement();
            st->Prepare("insert into T values (?, 'x')");
            for (int i = 1; i <= 300; ++i) {
                st->Set(1, i);
                st->Execute();
            }
        }
        NodeData* id = column("ID", true);
        NodeData* a = column("A");
        // By the flag order checked in CompareStatusMaskFollowsTheOptions (identical, different,
        // new, not in input), only rows absent from the input are kept, which is status mask 8.
        processor = std::make_unique<CompareRecordProcessor>(false, false, false, true);
        // results is declared before processor, so it is destroyed after the processor and
        // outlives its use there.
        processor->setResults(&results);
        processor->addColumn(id);
        processor->addColumn(a);
        processor->prepare("T");
        // Each key is fed as a record with A = 'x'. The first test passes "0150" and expects row
        // 150 to count as seen.
        for (const wchar_t* key : keys) {
            RecordValues values;
            values.setValue(id, key);
            values.setValue(a, L"x");
            EXPECT_TRUE(processor->processRecord(values));
        }
        return *processor;
    }

    wxFrame* frame;
    DataGridRows results;
    std::unique_ptr<CompareRecordProcessor> processor;
};

} // namespace

TEST_F(MissingRowsScan, ReadsTheWholeTableUnderAPulsingWindow)
{
    // 300 table rows minus the keys 1, 150 and 300 leave 297 missing rows.
    CompareRecordProcessor& p = compared({L"1", L"0150", L"300"});
    p.findMissing(frame);
    EXPECT_EQ(results.getRowCount(), 297);
    EXPECT_EQ(results.getStatusCount(RowStatus::NotInInput), 297);
    for (int i = 0; i < results.getRowCount(); ++i) {
        // Column 0 of each result row holds the ID.
        const wxString id = results.getCellText(i, 0);
        EXPECT_TRUE(id != "1" && id != "150" && id != "300") << id;
    }
    EXPECT_TRUE(frame->IsEnabled()) << "the window gives the main window back";
}

TEST_F(MissingRowsScan, GoesOverTheRunsOwnWindow)
{
    compared({L"1"});
    // The run's window is opened first, so it already exists when the scan window is built.
    ProgressDialog run("Importing records...", "Preparing", frame);
    ASSERT_FALSE(frame->IsEnabled()) << "the run's window is application-modal";
    MissingRowsDialog scan(frame);
    // Although it is given the main frame, the scan window is placed over the run's window.
    EXPECT_EQ(scan.getDialog().GetParent(), &run.getDialog());
    EXPECT_EQ(scan.getDialog().GetTitle(), "Finding missing records");
}

TEST_F(MissingRowsScan, CancelEndsTheRunWithLoadingCancelled)
{
    CompareRecordProcessor& p = compared({L"1"});
    MissingRowsDialog scan(frame);
    wxWindow* button = scan.getDialog().FindWindow(wxID_CANCEL);
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
    click.SetEventObject(button);
    // ProcessEvent handles the click at once, so Cancel is already pressed before the scan begins.
    button->GetEventHandler()->ProcessEvent(click);
    try {
        p.findMissing(scan);
        FAIL() << "Cancel must stop the run";
    } catch (const StopImportException& e) {
        EXPECT_EQ(e.message, "Loading cancelled");
    }
    EXPECT_EQ(results.getRowCount(), 0) << "stopped at the first row";
}

namespace {
// A settable clock for the scan window, so the test decides the time of each pulse.
int64_t scanNow = 0;
int64_t scanClock()
{
    return scanNow;
}
} // namespace

TEST_F(MissingRowsScan, RedrawsAtMostEveryFortyMillisecondsOfTheRunsClock)
{
    ASSERT_EQ(progressRedrawIntervalMs, 40) << "the rows below are timed for it";
    scanNow = 5000;
    MissingRowsDialog scan(frame, scanClock);
    struct Row {
        int64_t later;   // ms since the previous pulse
        const char* message;
        const char* shown;
        const char* why;
    };
    // Traced from 5000: pulses at 5000 (drawn), 5039 (39 ms on, not drawn), 5040 (drawn), 5040
    // again (not drawn) and 105040 (drawn).
    const Row rows[] = {
        {0, "Reading all records from T: 1", "Reading all records from T: 1", "the first pulse draws"},
        {39, "Reading all records from T: 51", "Reading all records from T: 1", "39 ms later: not drawn"},
        {1, "Reading all records from T: 101", "Reading all records from T: 101", "40 ms after the last redraw"},
        {0, "Reading all records from T: 151", "Reading all records from T: 101", "no time passed"},
        {100000, "Reading all records from T: 201", "Reading all records from T: 201", "any later time"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        scanNow += row.later;
        // pulse returns true on every row, drawn or not, because nothing is cancelled.
        EXPECT_TRUE(scan.pulse(row.message));
        EXPECT_EQ(scan.getDialog().GetMessage(), row.shown);
    }
}
