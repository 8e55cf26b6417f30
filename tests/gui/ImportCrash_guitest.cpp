// An import killed at any moment (before the run, while it writes, at the
// commit question, during the commit) must leave the table with nothing of
// the run, or, once the commit has returned, with all of it.
#include "RunTestSupport.h"

#include "support/KilledChild.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char* const databaseVariable = "QV_CRASH_DATABASE";
const char* const inputVariable = "QV_CRASH_INPUT";
const char* const holdVariable = "QV_CRASH_HOLD"; // "1": stay at the commit question
const int rows = 5000;

const char* const tableSql = "create table T (ID integer not null primary key, NAME varchar(40), "
                             "AMOUNT numeric(15,2), SOLD date, STAMP timestamp)";

void writeInput(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "id,name,amount,sold,stamp\n";
    char line[160];
    for (int i = 1; i <= rows; ++i) {
        const int d = i % 3650;
        const int year = 2000 + d / 365, month = d % 365 / 31 % 12 + 1, day = d % 28 + 1;
        std::snprintf(line, sizeof line, "%d,customer %d,%d.%02d,%04d-%02d-%02d,%04d-%02d-%02d %02d:%02d:%02d\n", i,
                      i, i / 3, i % 100, year, month, day, year, month, day, i % 24, i % 60, i / 60 % 60);
        out << line;
    }
}

// Answers the end-of-run question: tells the parent it is shown, then
// answers Yes, or stays there until killed.
class AnswerCommit : public wxExpectModalBase<wxMessageDialog, AnswerCommit>
{
protected:
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        KilledChild::tell("ASKED " + dlg->GetCaption().utf8_string());
        const char* hold = std::getenv(holdVariable);
        if (hold && std::string(hold) == "1") {
            ::sleep(60); // the parent kills long before
            return wxID_NO;
        }
        return wxID_YES;
    }
};

// Where the child was when it died: the last step it reported.
const char* const steps[] = {"LOADED", "STARTED", "ASKED", "COMMITTED"};

std::string lastStep(const KilledChild& child)
{
    std::string last = "before loading";
    for (const char* step : steps)
        if (child.printed(step))
            last = step;
    return last;
}

} // namespace

// The child: loads the file, maps it to T and runs "&Run data import..." as a
// user would, with a real progress window; reports each step.
TEST(AppChild, ImportRunKilled)
{
    if (!KilledChild::isChild("ImportRunKilled"))
        GTEST_SKIP();
    MainFrame* frame = new MainFrame();
    wxTheApp->SetTopWindow(frame);
    ASSERT_NO_FATAL_FAILURE(prepareChildFrame(frame, databaseVariable));
    RecordDialog::setAnswerSource([](const RecordDialog::Prompt& p) {
        KilledChild::tell("PROMPT " + p.message.utf8_string());
        return RecordDialog::Answer{wxID_CANCEL, true};
    });

    const wxString input = wxString::FromUTF8(std::getenv(inputVariable));
    frame->settings.set("input_file", input);
    ASSERT_TRUE(frame->loadCsvFile(input));
    wxTreeCtrl* tree = frame->inputTree;
    const wxTreeItemId table = childNamed(tree, tree->GetRootItem(), "input");
    ASSERT_TRUE(table.IsOk());
    frame->setMapping(table, nullptr, "T", false);
    for (const char* column : {"id", "name", "amount", "sold", "stamp"}) {
        const wxTreeItemId item = childNamed(tree, table, column);
        ASSERT_TRUE(item.IsOk()) << column;
        frame->setMapping(item, nullptr, wxString(column).Upper(), wxString(column) == "id");
    }
    KilledChild::tell("LOADED");

    auto started = [](ImportOptionsDialog* d) {
        quickImport(true, false, true)(d);
        KilledChild::tell("STARTED");
    };
    wxCommandEvent event(wxEVT_MENU, idRunImport);
    event.SetEventObject(frame);
    wxTEST_DIALOG(frame->ProcessWindowEvent(event), ExpectOptions(started), AnswerCommit());

    // Only what another transaction sees counts as committed.
    IBPP::Database db = getDatabaseSession().getDatabase();
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Execute("select count(*) from T");
    int count = 0;
    st->Fetch();
    st->Get(1, count);
    tr->Commit();
    if (count == rows)
        KilledChild::tell("COMMITTED");
    RecordDialog::setAnswerSource({});
    frame->Destroy();
    wxTheApp->SetTopWindow(nullptr);
    releaseDatabaseSession();
}

namespace {

struct Kill
{
    const char* after; // a step, or nullptr: counted from the start
    double delay;      // seconds after it
    bool hold;         // the child stays at the question
};

struct KillOutcome
{
    bool reached = false; // the step the kill counts from
    int status = -1;
    std::string lastStep, output;
    bool asked = false, committed = false, prompted = false;
};

KillOutcome runKilledImport(std::vector<std::pair<std::string, std::string>> environment, const Kill& kill)
{
    KillOutcome o;
    KilledChild child;
    environment.push_back({holdVariable, kill.hold ? "1" : "0"});
    if (!child.start("ImportRunKilled", environment))
        return o;
    if (kill.after) {
        o.reached = child.waitForLine(kill.after, nullptr, 120);
        child.killAfter(o.reached ? kill.delay : 0);
    } else {
        o.reached = true;
        child.killAfter(std::max(0.0, kill.delay - child.elapsed()));
    }
    o.status = child.reap();
    o.lastStep = o.status == 0 ? "after the end" : lastStep(child);
    o.asked = child.printed("ASKED");
    o.committed = child.printed("COMMITTED");
    o.prompted = child.printed("PROMPT");
    o.output = child.output();
    return o;
}

} // namespace

TEST(ImportCrash, KilledRunLeavesNothingOrTheWholeCommittedRun)
{
    TempHome home; // the children inherit it: their "last.dip" goes there
    const std::string input = home.home().utf8_string() + "/input.csv";
    writeInput(input);
    // Children run a few at a time, each with a database of its own.
    const int slots = 4;
    std::vector<std::unique_ptr<TempDatabase>> databases;
    std::vector<std::vector<std::pair<std::string, std::string>>> environments;
    for (int i = 0; i < slots; ++i) {
        databases.push_back(std::make_unique<TempDatabase>());
        databases.back()->exec(tableSql);
        environments.push_back({{databaseVariable, databases.back()->path()}, {inputVariable, input}});
        // The embedded engine holds the file for one process at a time: the
        // fixture lets go of it while a child runs, and takes it back once
        // the child is reaped.
        databases.back()->db()->Disconnect();
    }
    const std::string summarySql = "select count(*) || '|' || sum(ID) || '|' || sum(AMOUNT) || '|' || "
                                   "sum(char_length(NAME)) || '|' || min(SOLD) || '|' || max(STAMP) from T";

    // A whole run first: when each step comes, and what a committed run
    // leaves.
    std::map<std::string, double> at;
    {
        KilledChild child;
        ASSERT_TRUE(child.start("ImportRunKilled", environments[0]));
        for (const char* step : steps) {
            ASSERT_TRUE(child.waitForLine(step, nullptr, 120)) << child.output();
            at[step] = child.elapsed();
        }
        EXPECT_EQ(child.reap(), 0) << child.output();
    }
    TempDatabase& first = *databases[0];
    first.db()->Connect();
    const std::string whole = first.scalar(summarySql);
    ASSERT_EQ(whole.substr(0, whole.find('|')), std::to_string(rows)) << whole;
    first.exec("delete from T");
    first.db()->Disconnect();

    std::vector<Kill> kills;
    // By time through the start-up (toolkit, window, connection, loading),
    const double loading = at["LOADED"];
    for (int k = 0; k < 6; ++k)
        kills.push_back({nullptr, loading * k / 6, false});
    // then through the run from the loaded file to past the commit,
    const double running = at["COMMITTED"] - at["LOADED"];
    for (int k = 0; k < 18; ++k)
        kills.push_back({"LOADED", running * 1.1 * k / 17, false});
    // through the import itself more densely,
    const double importing = at["ASKED"] - at["STARTED"];
    for (int k = 0; k < 6; ++k)
        kills.push_back({"STARTED", importing * (k + 0.5) / 6, false});
    // while the question is shown, and through the commit.
    kills.push_back({"ASKED", 0.05, true});
    const double committing = at["COMMITTED"] - at["ASKED"];
    for (int k = 0; k < 6; ++k)
        kills.push_back({"ASKED", committing * 1.2 * k / 5, false});

    std::map<std::string, int> diedAt;
    int committedRuns = 0;
    for (size_t from = 0; from < kills.size(); from += slots) {
        const size_t count = std::min<size_t>(slots, kills.size() - from);
        std::vector<KillOutcome> outcomes(count);
        std::vector<std::thread> running;
        for (size_t i = 0; i < count; ++i)
            running.emplace_back([&, i] { outcomes[i] = runKilledImport(environments[i], kills[from + i]); });
        for (std::thread& t : running)
            t.join();

        for (size_t i = 0; i < count; ++i) {
            const Kill& kill = kills[from + i];
            const KillOutcome& o = outcomes[i];
            SCOPED_TRACE(testing::Message() << "kill " << from + i << ": " << kill.delay * 1000 << " ms after "
                                            << (kill.after ? kill.after : "the start")
                                            << (kill.hold ? ", child at the question" : ""));
            EXPECT_TRUE(o.reached) << o.output;
            EXPECT_TRUE(o.status == 0 || o.status == 128 + SIGKILL) << o.status << "\n" << o.output;
            EXPECT_FALSE(o.prompted) << o.output;
            ++diedAt[o.lastStep];

            TempDatabase& database = *databases[i];
            database.db()->Connect();
            const std::string summary = database.scalar(summarySql);
            if (summary.empty()) { // count(*) 0: the sums are NULL
                EXPECT_FALSE(o.committed) << "the child saw its run committed";
            } else {
                EXPECT_EQ(summary, whole) << "the table holds part of the run";
                EXPECT_TRUE(o.asked) << "rows committed before the question was answered";
                ++committedRuns;
                database.exec("delete from T");
            }
            database.db()->Disconnect();
        }
    }
    for (auto& database : databases)
        database->db()->Connect();

    std::printf("%d rows; steps at (s): loaded %.2f, started %.2f, asked %.2f, committed %.2f\n", rows,
                at["LOADED"], at["STARTED"], at["ASKED"], at["COMMITTED"]);
    std::printf("kills by last step reached:");
    for (const auto& [step, n] : diedAt)
        std::printf(" %s %d;", step.c_str(), n);
    std::printf(" runs found committed: %d of %zu\n", committedRuns, kills.size());
    // The kills must have reached every stage of the run.
    EXPECT_GT(diedAt["STARTED"], 0) << "no kill landed while the run was writing";
    EXPECT_GT(diedAt["ASKED"], 0) << "no kill landed at the question or in the commit";
}
