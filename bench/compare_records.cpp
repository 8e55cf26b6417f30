// Comparing a file with a table: N input records against a table of N rows
// (5 columns, integer key) where 10 % of the records differ and 10 % of the
// table's rows are missing from the input (so 10 % of the records are new),
// with identical rows not kept and rows not in the input asked for. Beside
// it, in the same run and the same transaction, a plain kit loop doing one
// prepared SELECT by key per record.
// Usage: bench_compare_records [records]   (default 1000000)
#include "bench/BenchMemory.h"
#include "core/DatabaseSession.h"
#include "core/NodeData.h"
#include "engine/RecordProcessor.h"
#include "engine/RecordValues.h"
#include "ibpp/ibpp.h"

#include <wx/init.h>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Processor time, not wall time: the machines these run on are shared,
// and both loops run on this thread (the embedded engine works in it).
struct Clock
{
    using time_point = double;
    static double now()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
};

double seconds(Clock::time_point since)
{
    return Clock::now() - since;
}

// The texts of input record i: every 10th has a key the table lacks, and
// of the others every 10th has another name.
struct InputRecord
{
    char id[16], name[48], amount[24], qty[16], sold[16];
    int key;

    void make(int i, int n)
    {
        key = i % 10 == 9 ? n + i : i;
        std::snprintf(id, sizeof id, "%d", key);
        std::snprintf(name, sizeof name, i % 10 == 3 ? "changed %d" : "customer %d", key);
        std::snprintf(amount, sizeof amount, "%d.%02d", key % 100000, key % 100);
        std::snprintf(qty, sizeof qty, "%d", key % 1000);
        std::snprintf(sold, sizeof sold, "2020-%02d-%02d", key % 12 + 1, key % 28 + 1);
    }
};

void fillTable(IBPP::Database db, int n)
{
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Execute("create table T (ID integer not null primary key, NAME varchar(40), "
                "AMOUNT numeric(15,2), QTY integer, SOLD date)");
    tr->Commit();
    tr->Start();
    st = IBPP::StatementFactory(db, tr);
    st->Prepare("insert into T values (?, ?, ?, ?, ?)");
    char name[48], amount[24];
    for (int i = 0; i < n; ++i) {
        std::snprintf(name, sizeof name, "customer %d", i);
        std::snprintf(amount, sizeof amount, "%d.%02d", i % 100000, i % 100);
        st->Set(1, i);
        st->Set(2, std::string(name));
        st->Set(3, std::string(amount));
        st->Set(4, i % 1000);
        st->Set(5, IBPP::Date(2020, i % 12 + 1, i % 28 + 1));
        st->Execute();
    }
    tr->Commit();
}

// One prepared SELECT by key per record, the columns read.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
double plainLoop(int n, long& found)
{
    IBPP::Statement st = getDatabaseSession().createStatement();
    st->Prepare("SELECT \"ID\", \"NAME\", \"AMOUNT\", \"QTY\", \"SOLD\" FROM \"T\" where \"ID\" = ?");
    InputRecord r;
    found = 0;
    int32_t id = 0, qty = 0;
    std::string name;
    double amount = 0;
    IBPP::Date sold;
    const auto start = Clock::now();
    for (int i = 0; i < n; ++i) {
        r.make(i, n);
        st->Set(1, int32_t(std::atoi(r.id)));
        st->Execute();
        if (st->Fetch()) {
            st->Get(1, id);
            st->Get(2, name);
            st->Get(3, amount);
            st->Get(4, qty);
            st->Get(5, sold);
            ++found;
        }
    }
    return seconds(start);
}

// Builds the records the way the file feeders do (decoded field texts
// assigned into reused strings, a RecordValues per record) and hands each to
// the processor when there is one. Returns the records filed, or without a
// processor the records that kept all five values.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
long buildRecords(const std::vector<std::unique_ptr<NodeData>>& nodes, int n, CompareRecordProcessor* processor)
{
    InputRecord r;
    std::vector<wxString> fields(5);
    wchar_t wide[64];
    long count = 0;
    for (int i = 0; i < n; ++i) {
        r.make(i, n);
        const char* texts[5] = {r.id, r.name, r.amount, r.qty, r.sold};
        for (int f = 0; f < 5; ++f) {
            size_t k = 0;
            for (const char* s = texts[f]; *s; ++s)
                wide[k++] = static_cast<unsigned char>(*s);
            fields[size_t(f)].assign(wide, k);
        }
        RecordValues values;
        for (int f = 0; f < 5; ++f)
            values.setValue(nodes[size_t(f)].get(), fields[size_t(f)]);
        if (processor)
            count += processor->processRecord(values) ? 1 : 0;
        else
            count += values.size() == 5 ? 1 : 0;
    }
    return count;
}

struct NoScanWindow : CompareRecordProcessor::ScanProgress
{
    bool pulse(const wxString&) override { return true; }
};

} // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    if (n <= 0) {
        std::fprintf(stderr, "usage: %s [records]\n", argv[0]);
        return 2;
    }
    wxInitializer init;
    char folder[] = "/tmp/qv-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string path = std::string(folder) + "/bench.fdb";
    int status = 0;
    try {
        IBPP::DatabaseFactory("", path, "SYSDBA", "", "", "", "DEFAULT CHARACTER SET UTF8")->Create(3);
        {
            IBPP::Database db = IBPP::DatabaseFactory("", path, "SYSDBA", "", "", "UTF8", "");
            db->Connect();
            const auto start = Clock::now();
            fillTable(db, n);
            std::printf("table filled:          %d rows in %.1f s\n", n, seconds(start));
            db->Disconnect();
        }
        DatabaseSession& session = getDatabaseSession();
        if (!session.connect("", wxString::FromUTF8(path.c_str()), "SYSDBA", "", "UTF8"))
            throw std::runtime_error("cannot connect");
        session.acceptCandidate();
        session.startTransaction();

        // Warm the page cache for both, then the baseline.
        long found = 0;
        plainLoop(n, found);
        const double plain = plainLoop(n, found);

        {
            std::vector<std::unique_ptr<NodeData>> nodes;
            for (const char* name : {"ID", "NAME", "AMOUNT", "QTY", "SOLD"}) {
                nodes.push_back(std::make_unique<NodeData>(wxString(name).Lower(), false, false, "%Y-%m-%d",
                                                           "%H:%M:%S", "%Y-%m-%d %H:%M:%S", "."));
                nodes.back()->dbName = name;
                nodes.back()->primaryKey = std::string(name) == "ID";
            }
            DataGridRows results;
            CompareRecordProcessor processor(false, true, true, true);
            processor.setResults(&results);
            for (auto& node : nodes)
                processor.addColumn(node.get());
            processor.prepare("T");

            // What the feeders spend on building the records, apart.
            auto start = Clock::now();
            if (buildRecords(nodes, n, nullptr) != n)
                throw std::runtime_error("records lost values");
            const double building = seconds(start);

            const long before = benchmem::residentKb();
            start = Clock::now();
            const long filed = buildRecords(nodes, n, &processor);
            const double compared = seconds(start);
            const long afterRecords = benchmem::residentKb();
            start = Clock::now();
            NoScanWindow window;
            processor.findMissing(window);
            const double scan = seconds(start);
            // Once more after it: the machine is shared, keep the better.
            const double plainAfter = plainLoop(n, found);
            const double best = std::min(plain, plainAfter);
            const MapIndex& index = processor.getKeyIndex();

            std::printf("records:               %d (plain loop found %ld rows)\n", n, found);
            std::printf("plain kit loop:        %.0f records/s (%.2f s; before %.2f s, after %.2f s)\n",
                        n / best, best, plain, plainAfter);
            std::printf("compare processor:     %.0f records/s (%.2f s), %ld filed\n", n / compared, compared, filed);
            std::printf("processor / plain:     %.2fx the plain loop's rate\n", best / compared);
            std::printf("  of which building the records: %.2f s; without it %.0f records/s, %.2fx\n",
                        building, n / (compared - building), best / (compared - building));
            std::printf("missing-rows scan:     %.2f s\n", scan);
            std::printf("result rows:           new %d, different %d (pairs %d), not in input %d\n",
                        results.getStatusCount(RowStatus::New), results.getStatusCount(RowStatus::Different),
                        results.getStatusCount(RowStatus::Different) / 2,
                        results.getStatusCount(RowStatus::NotInInput));
            std::printf("key index:             %zu keys, %zu bytes, %.1f bytes per key\n", index.size(),
                        index.memoryBytes(), double(index.memoryBytes()) / double(index.size() ? index.size() : 1));
            std::printf("resident during compare: +%ld KiB (result rows and key index)\n", afterRecords - before);
            std::printf("peak resident memory:  %ld KiB\n", benchmem::lifetimePeakKb());
        }

        session.rollback();
        releaseDatabaseSession();
        IBPP::Database db = IBPP::DatabaseFactory("", path, "SYSDBA", "", "", "UTF8", "");
        db->Connect();
        db->Drop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 1;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}
