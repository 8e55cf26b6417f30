// Long runs: does anything grow with the number of rows? A delimited file of
// N rows (integer key, varchar, numeric(15,2), date, timestamp) is imported
// through the main window's "&Run data import..." (options dialog, progress
// window, commit question), then compared with the table (nothing differing,
// then with some rows changed). Beside each run, in the same process: the
// kit's prepared insert loop for the import, its select-by-key loop for the
// comparison. A thread samples the resident size every 100 ms throughout.
//
//   bench_long_run [embedded|remote] [rows] [differences]
//       defaults: embedded 1000000 3000 (0 differences: that comparison is left out)
//   remote goes through the loopback server (QV_FB_HOST, QV_FB_USER,
//   QV_FB_PASSWORD, QV_FB_DIR). Run under a display (xvfb-run -a).
//
// Per phase: rows, seconds, rows/s, resident min/max/first/last, and the
// flatness figure: the largest rise of the resident size after the phase's
// 10% point over its size at that point (MB). A leak or a cache that grows
// with the rows shows there; the baseline loops show what the engine and
// the client library alone do.
#include "bench/BenchMemory.h"
#include "bench/RunBenchSupport.h"
#include "compare/CompareDialog.h"
#include "core/DatabaseSession.h"
#include "core/NodeData.h"
#include "engine/RecordDialog.h"
#include "gui/ImportOptionsDialog.h"
#include "gui/MainFrame.h"
#include "ibpp/ibpp.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/testing.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using benchmem::residentKb;

using namespace runbench;

using Clock = std::chrono::steady_clock;

// Imports a generated delimited file of N rows through the main window's import command and
// compares it back with the table, timing each phase beside a kit baseline that does the same
// database work directly. A background Sampler records the resident size every 100 ms. measure
// wraps one phase, cuts that phase's samples out by time and derives min, max, first, last and a
// growth figure after the phase's first tenth. Program drives a real MainFrame, answering its
// dialogs through the toolkit's modal test hooks, and run chains file writing, tables, loading,
// import, comparisons and their checks.
double seconds()
{
    // Seconds from the steady clock's epoch: an arbitrary origin that never jumps, shared by the
    // sampler thread and measure so that their times can be compared.
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// Samples the resident size every 100 ms until stopped.
class Sampler
{
public:
    // One reading: the time from seconds() and the resident size in kilobytes.
    struct Sample
    {
        double at;
        long kb;
    };
    Sampler()
        : thread([this] {
              while (!stopping) {
                  const Sample s{seconds(), residentKb()};
                  {
                      std::lock_guard<std::mutex> lock(mutex);
                      samples.push_back(s);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
              }
          })
    {
    }
    ~Sampler()
    {
        // Stopping waits for the thread's current sleep to end, up to 100 ms, before join returns.
        stopping = true;
        thread.join();
    }
    std::vector<Sample> between(double from, double to)
    {
        // Returns a copy of the samples taken within [from, to], both ends included. The lock lets
        // the thread keep appending while the copy is made.
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Sample> out;
        for (const Sample& s : samples)
            if (s.at >= from && s.at <= to)
                out.push_back(s);
        return out;
    }

private:
    std::mutex mutex;
    std::vector<Sample> samples;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

// Results of one measured phase; the sizes are in kilobytes, flatnessMb in megabytes.
struct Phase
{
    std::string name;
    int rows = 0;
    double seconds = 0;
    long first = 0, last = 0, min = 0, max = 0;
    double flatnessMb = 0;
};

// Set by main around the run and read by measure, so measure may only be called while it points at
// a live Sampler.
Sampler* sampler = nullptr;

// Runs `body` as one phase and reads its samples (plus one at each end).
template <class F>
Phase measure(const std::string& name, int rows, F&& body)
{
    Phase p;
    p.name = name;
    p.rows = rows;
    // Readings just before and after body are added to the samples, so a phase shorter than the
    // 100 ms interval still has two points.
    const long before = residentKb();
    const double start = seconds();
    body();
    const double end = seconds();
    const long after = residentKb();
    p.seconds = end - start;
    std::vector<Sampler::Sample> s = sampler->between(start, end);
    s.insert(s.begin(), {start, before});
    s.push_back({end, after});
    p.first = before;
    p.last = after;
    // min and max start at the before reading and then cover every sample, the two added ends
    // included.
    p.min = p.max = before;
    for (const auto& x : s) {
        p.min = std::min(p.min, x.kb);
        p.max = std::max(p.max, x.kb);
    }
    // The size at the 10% point: the last sample at or before it.
    const double tenth = start + (end - start) / 10;
    long atTenth = before;
    // The samples are in time order, so the last one at or before the 10% point is the one kept.
    for (const auto& x : s)
        if (x.at <= tenth)
            atTenth = x.kb;
    // rise starts at 0, so a phase that only shrinks reports no growth. Example: a 50 s phase puts
    // the point 5 s in. With 200000 KB there and a highest later sample of 210240 KB, the figure
    // is 10240 KB, 10.0 MB.
    long rise = 0;
    for (const auto& x : s)
        if (x.at >= tenth)
            rise = std::max(rise, x.kb - atTenth);
    p.flatnessMb = rise / 1024.0;
    return p;
}

void print(const Phase& run, const Phase& base)
{
    auto line = [](const char* label, const Phase& p) {
        std::printf("  %-9s %-28s %8d rows %8.2f s %9.0f rows/s  RSS MB min %7.1f max %7.1f first %7.1f "
                    "last %7.1f  growth after 10%%: %6.1f MB\n",
                    label, p.name.c_str(), p.rows, p.seconds, p.rows / p.seconds, p.min / 1024.0, p.max / 1024.0,
                    p.first / 1024.0, p.last / 1024.0, p.flatnessMb);
    };
    line("program", run);
    line("baseline", base);
    // Both phases cover the same rows, so the baseline's seconds over the program's seconds equals
    // the program's rows/s over the baseline's; a zero program time prints 0.
    std::printf("  program rows/s / baseline rows/s: %.2f; growth after 10%%, program - baseline: %.1f MB\n",
                run.seconds > 0 ? base.seconds / run.seconds : 0.0, run.flatnessMb - base.flatnessMb);
}

// One generated row, both as the parts the kit loops bind and as the text line the import reads,
// so both paths insert the same values.
struct Row
{
    int year, month, day;
    char name[48], amount[24], text[160];
    void fill(int i)
    {
        std::snprintf(name, sizeof name, "customer %d", i);
        // The amount is i / 2 written as text, matching the i * 0.5 the kit binds: i = 7 gives
        // 3.50.
        std::snprintf(amount, sizeof amount, "%d.%02d", i / 2, i % 2 * 50);
        // The day index cycles every 3650 rows. For d = 400: year 2001, month 400 % 365 / 31 % 12
        // + 1 = 2, day 400 % 28 + 1 = 9. Months stay within 1 to 12 and days within 1 to 28, so
        // every date is valid.
        const int d = i % 3650;
        year = 2000 + d / 365;
        month = d % 365 / 31 % 12 + 1;
        day = d % 28 + 1;
        // The timestamp takes hour i % 24, minute i % 60 and second i / 60 % 60, the same values
        // kitInsert passes to IBPP::Timestamp.
        std::snprintf(text, sizeof text, "%d,%s,%s,%04d-%02d-%02d,%04d-%02d-%02d %02d:%02d:%02d\n", i, name, amount,
                      year, month, day, year, month, day, i % 24, i % 60, i / 60 % 60);
    }
};

// The baseline for the import: one prepared statement, typed values, one
// transaction.
void kitInsert(const Target& target, const std::string& table, int rows)
{
    // Each baseline opens a connection of its own beside the window's session.
    IBPP::Database db = target.connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare("insert into " + table + " (ID, NAME, AMOUNT, SOLD, STAMP) values (?, ?, ?, ?, ?)");
    Row r;
    std::string name;
    // Keys run from 1 to rows, as in the file, so the import and the kit fill their tables with
    // the same rows.
    for (int i = 1; i <= rows; ++i) {
        r.fill(i);
        name = r.name;
        st->Set(1, i);
        st->Set(2, name);
        st->Set(3, i * 0.5);
        st->Set(4, IBPP::Date(r.year, r.month, r.day));
        st->Set(5, IBPP::Timestamp(r.year, r.month, r.day, i % 24, i % 60, i / 60 % 60));
        st->Execute();
    }
    tr->Commit();
}

// The baseline for the comparison: the select-by-key loop reading every
// column of every row.
void kitSelect(const Target& target, const std::string& table, int rows)
{
    IBPP::Database db = target.connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare("select ID, NAME, AMOUNT, SOLD, STAMP from " + table + " where ID = ?");
    int found = 0, id = 0;
    std::string name;
    double amount = 0;
    IBPP::Date date;
    IBPP::Timestamp stamp;
    for (int i = 1; i <= rows; ++i) {
        st->Set(1, i);
        st->Execute();
        // Every column is read into a typed value, so the baseline includes fetching and
        // converting each one.
        if (st->Fetch()) {
            st->Get(1, id);
            st->Get(2, name);
            st->Get(3, amount);
            st->Get(4, date);
            st->Get(5, stamp);
            ++found;
        }
    }
    tr->Commit();
    // A key that fetches no row leaves found short of rows, and the phase throws.
    if (found != rows)
        throw std::runtime_error("rows missing in the select loop");
}

// Counts the records the comparer window was given, by status.
class CountResults : public wxExpectModalBase<CompareDialog, CountResults>
{
public:
    explicit CountResults(size_t* rows) : rows(rows) {}

protected:
    // Runs when the comparer window is shown modally. Returning wxID_CANCEL closes it at once, so
    // the timed phase ends once the results are counted.
    int OnInvoked(CompareDialog* dlg) const override
    {
        *rows = 0;
        // Entries without a result object are skipped; the counts of the four statuses are added
        // for each entry.
        for (const auto& entry : *dlg->getResults())
            if (entry.second)
                for (RowStatus s : {RowStatus::New, RowStatus::Identical, RowStatus::Different, RowStatus::NotInInput})
                    // A differing record is two rows: its own and the table's.
                    *rows += static_cast<size_t>(entry.second->getStatusCount(s) / (s == RowStatus::Different ? 2 : 1));
        return wxID_CANCEL;
    }

private:
    size_t* rows;
};

class Program
{
public:
    Program(const Target& target, const std::string& folder) : target(target), folder(folder)
    {
        frame = new MainFrame();
        wxTheApp->SetTopWindow(frame);
        // Settings the import reads: comma-delimited CSV with names on the first line, no
        // qualifier, LF records, UTF-8, empty as null, no trimming, and the date and timestamp
        // formats Row writes.
        const char* values[][2] = {
            {"empty_as_null", "1"}, {"trim", "0"}, {"date", "%Y-%m-%d"}, {"time", "%H:%M:%S"},
            {"tstmp", "%Y-%m-%d %H:%M:%S"}, {"decsep", "."}, {"file_charset", "UTF-8"}, {"formatXML", "0"},
            {"formatCSV", "1"}, {"formatFlatFile", "0"}, {"firstlinecolnames", "1"},
            {"flat_colnames_first_line", "0"}, {"qualnone", "1"}, {"qualdbl", "0"}, {"record_separator", "LF"},
            {"delimtab", "0"}, {"delimcomma", "1"}, {"fixed_record_lenght", "0"}, {"flat_rec_len", "0"},
            {"first_record_offset", "0"}};
        for (const auto& v : values)
            frame->settings.set(v[0], v[1]);
        DatabaseSession& s = getDatabaseSession();
        // The connection uses the target's server, path and credentials with UTF8, and must
        // succeed before the database tree can be loaded.
        if (!s.connect(wxString::FromUTF8(target.server), wxString::FromUTF8(target.path),
                       wxString::FromUTF8(target.user), wxString::FromUTF8(target.password), "UTF8"))
            throw std::runtime_error("cannot connect");
        s.acceptCandidate();
        frame->loadDatabaseTree();
        // A prompt reaching RecordDialog is unexpected in these runs. It is printed and answered
        // with cancel, so the run never waits on a window nobody answers.
        RecordDialog::setAnswerSource([](const RecordDialog::Prompt& p) -> RecordDialog::Answer {
            std::fprintf(stderr, "unexpected prompt: %s\n", p.message.utf8_str().data());
            return {wxID_CANCEL, true};
        });
    }
    ~Program()
    {
        // The answer source is cleared before the frame goes, so no later prompt reaches this
        // bench's handler.
        RecordDialog::setAnswerSource({});
        frame->Destroy();
        wxTheApp->SetTopWindow(nullptr);
        releaseDatabaseSession();
    }

    wxTreeItemId child(const wxTreeItemId& parent, const wxString& name)
    {
        // Finds a direct child whose NodeData name equals name. Items without NodeData are passed
        // over, and a missing name throws with that name.
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = frame->inputTree->GetFirstChild(parent, cookie); c.IsOk();
             c = frame->inputTree->GetNextChild(parent, cookie))
            if (auto* n = dynamic_cast<NodeData*>(frame->inputTree->GetItemData(c)); n && n->name == name)
                return c;
        throw std::runtime_error("no input node " + std::string(name.utf8_str()));
    }

    void load(const std::string& file, const std::string& table)
    {
        frame->settings.set("input_file", file);
        if (!frame->loadCsvFile(file))
            throw std::runtime_error("cannot load the file");
        // The file node "input" is mapped to the table, then each column to its upper-case column
        // name; the last argument is true only for id.
        const wxTreeItemId t = child(frame->inputTree->GetRootItem(), "input");
        frame->setMapping(t, nullptr, table, false);
        for (const char* column : {"id", "name", "amount", "sold", "stamp"})
            frame->setMapping(child(t, column), nullptr, wxString(column).Upper(), wxString(column) == "id");
    }

    void import()
    {
        wxCommandEvent event(wxEVT_MENU, idRunImport);
        // Sending the menu command as an event runs the import as a user would. wxTEST_DIALOG
        // expects the options dialog, pressed with OK, then a message box answered Yes, in that
        // order, and fails if they do not come.
        wxTEST_DIALOG(frame->ProcessWindowEvent(event), Press<ImportOptionsDialog>(wxID_OK),
                      wxExpectModal<wxMessageDialog>(wxID_YES));
    }

    // The comparison; the number of rows the comparer window was given.
    size_t compare()
    {
        size_t shown = 0;
        wxCommandEvent event(wxEVT_MENU, idRunImport);
        // The same command. ChooseCompare answers the first dialog, and CountResults stores the
        // comparer window's record count in shown.
        wxTEST_DIALOG(frame->ProcessWindowEvent(event), ChooseCompare(), CountResults(&shown));
        return shown;
    }

    Target target;
    std::string folder;
    MainFrame* frame = nullptr;
};

void run(const Target& target, const std::string& folder, int rows, int differences, const char* where)
{
    // The input file is written whole and closed before the tables exist or the window reads it.
    const std::string file = folder + "/input.csv";
    {
        std::ofstream out(file, std::ios::binary);
        out << "id,name,amount,sold,stamp\n";
        Row r;
        for (int i = 1; i <= rows; ++i) {
            r.fill(i);
            out << r.text;
        }
    }
    // KIT takes the baseline inserts and RUN the import, so the two never share keys; both use the
    // same column list.
    execute(target, std::string("create table KIT ") + columns);
    execute(target, std::string("create table RUN ") + columns);
    std::printf("%s, %d rows of 5 columns, one run of each (machine shared: compare within a block)\n", where,
                rows);
    std::printf("  resident at start: %.1f MB\n", residentKb() / 1024.0);

    Program program(target, folder);
    // Loading has no baseline, so only its time and sizes are printed.
    const Phase loading = measure("loading and analysing", rows, [&] { program.load(file, "RUN"); });
    std::printf("  %-9s %-28s %8d rows %8.2f s  RSS MB first %.1f last %.1f max %.1f\n", "program",
                loading.name.c_str(), rows, loading.seconds, loading.first / 1024.0, loading.last / 1024.0,
                loading.max / 1024.0);

    // Each baseline runs just before its program phase, so both meet the machine in a similar
    // state.
    const Phase kitIn = measure("kit insert loop", rows, [&] { kitInsert(target, "KIT", rows); });
    const Phase imported = measure("import run", rows, [&] { program.import(); });
    // The table must hold exactly rows records, so an import that drops or adds rows ends the
    // bench with an error.
    if (count(target, "RUN") != rows)
        throw std::runtime_error("the run did not import every row");
    print(imported, kitIn);

    // The baseline select reads RUN, the table the comparison is made against.
    const Phase kitOut = measure("kit select loop", rows, [&] { kitSelect(target, "RUN", rows); });
    // shown starts at 1, so a comparison that never reaches CountResults fails the check below.
    size_t shown = 1;
    const Phase compared = measure("compare, nothing differs", rows, [&] { shown = program.compare(); });
    if (shown != 0)
        throw std::runtime_error("the comparison found differences in identical rows");
    print(compared, kitOut);

    if (differences > 0) {
        // every spaces the changed rows evenly: 1000000 rows with 3000 differences give every =
        // 333 and changed = 3003, the count of keys from 1 to rows divisible by 333. The max keeps
        // every at 1 or more when differences exceed rows.
        const int every = std::max(1, rows / differences);
        execute(target, "update RUN set NAME = NAME || ' (changed)' where mod(ID, " + std::to_string(every) + ") = 0");
        const int changed = rows / every;
        const Phase kitAgain = measure("kit select loop", rows, [&] { kitSelect(target, "RUN", rows); });
        const Phase differing = measure("compare, " + std::to_string(changed) + " differ", rows,
                                        [&] { shown = program.compare(); });
        // Each changed name must come back as one differing record, so shown must equal changed.
        if (shown != static_cast<size_t>(changed))
            throw std::runtime_error("the comparison found " + std::to_string(shown) + " differing records, not "
                                     + std::to_string(changed));
        print(differing, kitAgain);
    }
    std::printf("  resident at the end: %.1f MB\n", residentKb() / 1024.0);
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(runbench::BenchApp);

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "embedded";
    const int rows = argc > 2 ? std::atoi(argv[2]) : 1000000;
    const int differences = argc > 3 ? std::atoi(argv[3]) : 3000;
    // Zero or unreadable rows, negative differences or an unknown mode end with the usage line.
    if (rows <= 0 || differences < 0 || (mode != "embedded" && mode != "remote")) {
        std::fprintf(stderr, "usage: %s [embedded|remote] [rows] [differences]\n", argv[0]);
        return 2;
    }
    char folder[] = "/tmp/qv-bench-long-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 1;
    }
    // "last.dip" goes to a home of the bench's own.
    setenv("HOME", folder, 1);
    if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the toolkit (run under xvfb-run -a)\n");
        return 1;
    }
    Target target;
    // chooseTarget fills target for the embedded file or the loopback server; exit code 2 when it
    // cannot.
    if (!chooseTarget(mode == "remote", folder, "qv-bench-long-", target))
        return 2;
    int status = 0;
    {
        // The sampler runs through the whole block, from before the database exists until after it
        // is dropped. The pointer is cleared before the sampler's destructor stops its thread.
        Sampler sampling;
        sampler = &sampling;
        try {
            // The database is created with dialect 3 and a UTF8 default character set before run
            // makes its tables in it.
            IBPP::DatabaseFactory(target.server, target.path, target.user, target.password, "", "",
                                  "DEFAULT CHARACTER SET UTF8")
                ->Create(3);
            run(target, folder, rows, differences, mode == "remote" ? "loopback server" : "embedded");
            // The drop is reached only when run did not throw.
            target.connect()->Drop();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            status = 1;
        }
        sampler = nullptr;
    }
    // The window's database session is released before the folder holding the database and the
    // bench's home is removed.
    releaseDatabaseSession();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
