// The whole run from the main window's command ("&Run data import...": the
// options dialog and the commit question answered as a user would) beside
// the plain client-kit loop doing the same database work in the same
// process, so that the ratio holds however loaded the machine is.
//
//   bench_run_driver csv [rows]      delimited file of 5 columns into an embedded
//                                    database, beside the kit's insert loop
//   bench_run_driver remote [rows]   the same through the loopback server
//                                    (QV_FB_HOST, QV_FB_USER, QV_FB_PASSWORD, QV_FB_DIR)
//   bench_run_driver xml [MB]        master-detail XML (orders with 3 lines)
//   bench_run_driver compare [rows]  comparison of a file with a table of the same
//                                    rows, beside the kit's select-by-key loop (CPU time)
//
// Run under a display (xvfb-run -a). The input file is loaded and analysed
// first, outside the timing: the figure is the run itself. Peak memory is
// the resident peak during the run alone (the kernel's peak is reset first).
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

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using benchmem::peakKb;
using benchmem::resetPeak;
using benchmem::residentKb;

using namespace runbench;

using Clock = std::chrono::steady_clock;

// Process CPU time in seconds from CLOCK_PROCESS_CPUTIME_ID; the compare figures use it so that
// other load on a shared machine does not count against either side.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Seconds on the steady clock, whose zero point is unspecified; only differences between two calls
// are meaningful.
double wallSeconds()
{
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// One generated record whose fields are all derived from its index, so the file written for the
// run and the kit's loop produce the same values for every row.
struct Row
{
    int id, year, month, day, hour, minute, second;
    std::string name, amount;
    // Worked example, i = 400: d = 400, year 2001, month 400 % 365 = 35, 35 / 31 = 1, so month 2,
    // day 400 % 28 + 1 = 9, time 16:40:06, amount "200.00". Day never exceeds 28, so every
    // month/day pair is a valid date.
    void fill(int i)
    {
        id = i;
        name = "customer " + std::to_string(i);
        // Text form of i * 0.5: i = 3 gives "1.50", matching the double the kit loop binds for the
        // same row.
        amount = std::to_string(i / 2) + (i % 2 ? ".50" : ".00");
        const int d = i % 3650;
        year = 2000 + d / 365;
        month = d % 365 / 31 % 12 + 1;
        day = d % 28 + 1;
        hour = i % 24;
        minute = i % 60;
        second = i / 60 % 60;
    }
    // Fields follow the header order id, name, amount, sold, stamp; the same date is written
    // twice, the second time with the time of day for the timestamp column.
    std::string csv() const
    {
        char buffer[160];
        std::snprintf(buffer, sizeof buffer, "%d,%s,%s,%04d-%02d-%02d,%04d-%02d-%02d %02d:%02d:%02d\n", id,
                      name.c_str(), amount.c_str(), year, month, day, year, month, day, hour, minute, second);
        return buffer;
    }
};

// The kit's loop: one prepared statement, typed values, one transaction.
double kitInsert(const Target& target, const std::string& table, int rows, bool cpu)
{
    // Connecting, starting the transaction and preparing the statement happen before the clock
    // starts, so the figure covers only the per-row binding and execution plus the final commit.
    IBPP::Database db = target.connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare("insert into " + table + " (ID, NAME, AMOUNT, SOLD, STAMP) values (?, ?, ?, ?, ?)");
    Row r;
    const double start = cpu ? cpuSeconds() : wallSeconds();
    for (int i = 1; i <= rows; ++i) {
        r.fill(i);
        st->Set(1, i);
        st->Set(2, r.name);
        // The amount is bound as a double rather than parsed from r.amount; the two agree because
        // r.amount is built from the same i.
        st->Set(3, i * 0.5);
        st->Set(4, IBPP::Date(r.year, r.month, r.day));
        st->Set(5, IBPP::Timestamp(r.year, r.month, r.day, r.hour, r.minute, r.second));
        st->Execute();
    }
    tr->Commit();
    // The commit is inside the timed span because the run driver's own figure also ends after its
    // commit.
    return (cpu ? cpuSeconds() : wallSeconds()) - start;
}

// The kit's select-by-key loop over the same rows, reading every column.
double kitSelect(const Target& target, const std::string& table, int rows)
{
    IBPP::Database db = target.connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    // Reads one row per key with a prepared statement, the pattern the compare run is measured
    // against; only CPU time is taken.
    st->Prepare("select ID, NAME, AMOUNT, SOLD, STAMP from " + table + " where ID = ?");
    const double start = cpuSeconds();
    int found = 0;
    std::string name;
    double amount;
    IBPP::Date date;
    IBPP::Timestamp stamp;
    int id;
    for (int i = 1; i <= rows; ++i) {
        st->Set(1, i);
        st->Execute();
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
    // Every key 1..rows must have been inserted beforehand, otherwise the loop would be timing
    // misses; the exception ends the bench with status 1 through main.
    if (found != rows)
        throw std::runtime_error("rows missing in the select loop");
    return cpuSeconds() - start;
}

// Drives a real MainFrame: the constructor sets import options and opens the shared database
// session, map and child edit the input tree, and run fires the menu command with its dialogs
// answered.
class Bench
{
public:
    Bench(const Target& target, const std::string& folder) : target(target), folder(folder)
    {
        frame = new MainFrame();
        wxTheApp->SetTopWindow(frame);
        // Options for a comma-delimited UTF-8 file with column names in the first line and no
        // qualifier, written into the frame's settings before any file is loaded.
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
        if (!s.connect(wxString::FromUTF8(target.server), wxString::FromUTF8(target.path),
                       wxString::FromUTF8(target.user), wxString::FromUTF8(target.password), "UTF8"))
            throw std::runtime_error("cannot connect");
        // The session must be connected and accepted before the run command, which works on this
        // shared session rather than on the target directly.
        s.acceptCandidate();
        // Any RecordDialog prompt during a run is unplanned: it is printed and cancelled so that a
        // timed run cannot block waiting for input.
        RecordDialog::setAnswerSource([](const RecordDialog::Prompt& p) -> RecordDialog::Answer {
            std::fprintf(stderr, "unexpected prompt: %s\n", p.message.utf8_str().data());
            return {wxID_CANCEL, true};
        });
    }
    ~Bench()
    {
        // Teardown in reverse order: the answer source is cleared first, then the frame goes
        // before the session it used is released.
        RecordDialog::setAnswerSource({});
        frame->Destroy();
        wxTheApp->SetTopWindow(nullptr);
        releaseDatabaseSession();
    }

    void map(const wxTreeItemId& item, const wxString& name, bool key = false)
    {
        // Maps an input item to a table or column name, with key marking the column as part of the
        // key; the null argument is passed as is.
        frame->setMapping(item, nullptr, name, key);
    }
    wxTreeItemId child(const wxTreeItemId& parent, const wxString& name)
    {
        wxTreeItemIdValue cookie;
        // Linear search of direct children by NodeData name, not by the item label; items without
        // NodeData are skipped, and a missing name throws.
        for (wxTreeItemId c = frame->inputTree->GetFirstChild(parent, cookie); c.IsOk();
             c = frame->inputTree->GetNextChild(parent, cookie))
            if (auto* n = dynamic_cast<NodeData*>(frame->inputTree->GetItemData(c)); n && n->name == name)
                return c;
        throw std::runtime_error("no input node " + std::string(name.utf8_str()));
    }

    // A delimited file of rows 1..n, loaded and mapped to `table`.
    void loadCsv(int rows, const std::string& table)
    {
        const std::string file = folder + "/input.csv";
        {
            std::ofstream out(file, std::ios::binary);
            out << "id,name,amount,sold,stamp\n";
            Row r;
            for (int i = 1; i <= rows; ++i) {
                r.fill(i);
                out << r.csv();
            }
        }
        frame->settings.set("input_file", file);
        if (!frame->loadCsvFile(file))
            throw std::runtime_error("cannot load the file");
        // The delimited file appears under an item named "input", and its columns are named by the
        // header line, which is what the child lookups below rely on.
        const wxTreeItemId t = child(frame->inputTree->GetRootItem(), "input");
        map(t, table);
        // Only ID is mapped as a key.
        map(child(t, "id"), "ID", true);
        map(child(t, "name"), "NAME");
        map(child(t, "amount"), "AMOUNT");
        map(child(t, "sold"), "SOLD");
        map(child(t, "stamp"), "STAMP");
    }

    struct Result
    {
        double seconds = 0;
        long peakKb = 0;
    };

    // "&Run data import..." with the options chosen; the run's own question
    // answered Yes, the comparer window closed.
    Result run(bool cpu)
    {
        // The kernel's peak is reset right before the clock starts, so the peak read afterwards
        // belongs to the run and not to loading or analysing the file.
        resetPeak();
        const double start = cpu ? cpuSeconds() : wallSeconds();
        wxCommandEvent event(wxEVT_MENU, idRunImport);
        // The dialogs are expected in this order: the options dialog closed with OK, then the
        // run's modal message answered Yes.
        wxTEST_DIALOG(frame->ProcessWindowEvent(event), Press<ImportOptionsDialog>(wxID_OK),
                      wxExpectModal<wxMessageDialog>(wxID_YES));
        Result r;
        r.seconds = (cpu ? cpuSeconds() : wallSeconds()) - start;
        r.peakKb = peakKb();
        return r;
    }

    Target target;
    std::string folder;
    MainFrame* frame = nullptr;
};

void benchCsv(const Target& target, const std::string& folder, int rows, const char* where)
{
    // KIT and RUN are separate tables so that the kit loop and the run insert the same keys
    // without colliding.
    execute(target, std::string("create table KIT ") + columns);
    execute(target, std::string("create table RUN ") + columns);
    Bench bench(target, folder);
    bench.loadCsv(rows, "RUN");
    // The kit loop runs first, before the run, with the file already loaded and mapped.
    const double kit = kitInsert(target, "KIT", rows, false);
    const Bench::Result run = bench.run(false);
    // A row count other than the file's marks the run as failed, so a short run never yields a
    // fast-looking figure.
    if (count(target, "RUN") != rows)
        throw std::runtime_error("the run did not import every row");
    std::printf("%s, %d rows of 5 columns, one run each, same process (machine shared and loaded)\n", where, rows);
    std::printf("  plain kit loop:     %.0f rows/s\n", rows / kit);
    std::printf("  run driver:         %.0f rows/s\n", rows / run.seconds);
    // Printed as kit time over run time, which equals the run's rate over the kit's rate: kit 2 s
    // and run 4 s give 0.500, the run at half the kit's speed.
    std::printf("  run / kit loop:     %.3f\n", kit / run.seconds);
    std::printf("  peak resident during the run: %ld kB\n", run.peakKb);
}

void benchCompare(const Target& target, const std::string& folder, int rows)
{
    execute(target, std::string("create table T ") + columns);
    // The table is filled through the kit loop first, so the file loaded next holds exactly the
    // rows already in T.
    kitInsert(target, "T", rows, false);
    Bench bench(target, folder);
    bench.loadCsv(rows, "T");
    const double kit = kitSelect(target, "T", rows);
    resetPeak();
    // CPU time from the menu command until the dialogs are handled; the run's peak is read after
    // it.
    const double start = cpuSeconds();
    wxCommandEvent event(wxEVT_MENU, idRunImport);
    // Here the options dialog is handled by ChooseCompare and the comparer window is then
    // cancelled, which ends the run.
    wxTEST_DIALOG(bench.frame->ProcessWindowEvent(event), ChooseCompare(), Press<CompareDialog>(wxID_CANCEL));
    const double run = cpuSeconds() - start;
    std::printf("compare, %d rows against a table of the same rows, CPU time, one run each (machine shared)\n", rows);
    std::printf("  kit select-by-key loop: %.2f s CPU (%.0f rows/s)\n", kit, rows / kit);
    std::printf("  compare run:            %.2f s CPU (%.0f rows/s)\n", run, rows / run);
    std::printf("  run / kit loop:         %.3f\n", kit / run);
    std::printf("  peak resident during the run: %ld kB\n", peakKb());
}

void benchXml(const Target& target, const std::string& folder, int megabytes)
{
    const std::string file = folder + "/orders.xml";
    int orders = 0;
    {
        std::ofstream out(file, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<shop>\n";
        const long long limit = static_cast<long long>(megabytes) * 1000 * 1000;
        // The size is checked only after each whole order, so the file ends slightly over the
        // limit and never cuts an order in half; 50 MB gives as many orders as fit below
        // 50,000,000 bytes plus one.
        while (static_cast<long long>(out.tellp()) < limit) {
            ++orders;
            out << "<order id=\"" << orders << "\"><customer>customer " << orders << "</customer>";
            for (int l = 1; l <= 3; ++l)
                out << "<line no=\"" << l << "\" product=\"product " << l << "\">" << l * 2 << "</line>";
            out << "</order>\n";
        }
        out << "</shop>\n";
    }
    execute(target, "create table ORDERS (ID integer not null primary key, CUSTOMER varchar(40))");
    execute(target, "create table LINES (ORDER_ID integer not null, LINE_NO integer not null, "
                    "PRODUCT varchar(40), QTY integer, primary key (ORDER_ID, LINE_NO))");
    Bench bench(target, folder);
    bench.frame->settings.set("formatCSV", "0");
    bench.frame->settings.set("formatXML", "1");
    bench.frame->settings.set("input_file", file);
    // Resident size is sampled before and after loading the document so that the output shows what
    // the loaded document and tree take, apart from the run's peak.
    const long beforeLoad = residentKb();
    if (!bench.frame->loadXmlFile(file))
        throw std::runtime_error("cannot load the document");
    const long loaded = residentKb();
    wxTreeCtrl* tree = bench.frame->inputTree;
    const wxTreeItemId order = bench.child(bench.child(tree->GetRootItem(), "shop"), "order");
    const wxTreeItemId line = bench.child(order, "line");
    bench.map(order, "ORDERS");
    bench.map(bench.child(order, "id"), "ID", true);
    bench.map(bench.child(order, "customer"), "CUSTOMER");
    bench.map(line, "LINES");
    bench.map(bench.child(line, "no"), "LINE_NO", true);
    bench.map(bench.child(line, "product"), "PRODUCT");
    // The line element's text is found under the child item named NodeData and mapped to QTY.
    bench.map(bench.child(line, "NodeData"), "QTY");
    // The new item is built from the order id's NodeData and renamed order_id, then appended under
    // line and mapped as part of the LINES key, so each line row carries its order's id.
    auto* link = new NodeData(static_cast<NodeData*>(tree->GetItemData(bench.child(order, "id"))));
    link->name = "order_id";
    bench.map(tree->AppendItem(line, link->name, -1, -1, link), "ORDER_ID", true);
    const Bench::Result run = bench.run(false);
    // Each order gives one ORDERS record and three LINES records, so four records per order feed
    // the rate; only the LINES count is checked.
    const int records = orders * 4;
    if (count(target, "LINES") != orders * 3)
        throw std::runtime_error("the run did not import every line");
    std::printf("XML, %d MB: %d orders with 3 lines each (%d records), one run (machine shared)\n", megabytes,
                orders, records);
    std::printf("  run driver:         %.0f records/s (%.1f s)\n", records / run.seconds, run.seconds);
    std::printf("  resident: before loading %ld kB, document and tree loaded %ld kB\n", beforeLoad, loaded);
    std::printf("  peak resident during the run: %ld kB\n", run.peakKb);
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(runbench::BenchApp);

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "csv";
    // Default sizes: 50 MB for xml, 20000 rows for remote, 1000000 rows for csv and compare; a
    // non-numeric argument reads as 0 and is rejected below.
    const int size = argc > 2 ? std::atoi(argv[2]) : (mode == "xml" ? 50 : mode == "remote" ? 20000 : 1000000);
    if (size <= 0 || (mode != "csv" && mode != "remote" && mode != "xml" && mode != "compare")) {
        std::fprintf(stderr, "usage: %s csv|remote|xml|compare [rows or MB]\n", argv[0]);
        return 2;
    }
    char folder[] = "/tmp/qv-bench-run-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 1;
    }
    // "last.dip" goes to a home of the bench's own.
    setenv("HOME", folder, 1);
    // HOME is set before the toolkit starts, so anything the application writes under the home
    // folder lands inside the temporary folder.
    if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the toolkit (run under xvfb-run -a)\n");
        return 1;
    }
    Target target;
    if (!chooseTarget(mode == "remote", folder, "qv-bench-run-", target))
        return 2;
    int status = 0;
    try {
        // The database is created fresh for this run, with UTF-8 as its default character set to
        // match the session's connection.
        IBPP::DatabaseFactory(target.server, target.path, target.user, target.password, "", "",
                              "DEFAULT CHARACTER SET UTF8")
            ->Create(3);
        if (mode == "csv")
            benchCsv(target, folder, size, "embedded");
        else if (mode == "remote")
            benchCsv(target, folder, size, "loopback server");
        else if (mode == "xml")
            benchXml(target, folder, size);
        else
            benchCompare(target, folder, size);
        // The database is dropped after the chosen bench finishes without an exception.
        target.connect()->Drop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 1;
    }
    // The session is released before the folder is removed and before the toolkit is shut down.
    releaseDatabaseSession();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
