// What the import path costs over the plain client-kit loop: N records of 5
// columns (integer key, varchar, numeric(15,2), date, timestamp) inserted in
// one transaction into an embedded database, once through
// ImportRecordProcessor (texts per field as the delimited-file feeder hands
// them over, a RecordValues per record, the progress sink stepped per
// record) and once through a prepared kit statement with typed values.
// Each path goes into fresh tables, alternating which goes first, best run
// of each kept.
// Run under a display (xvfb-run -a) to include the progress window; without
// one the same progress arithmetic runs without a window.
// Usage: bench_import_records [rows] [rounds] [charset] [name]
//   (default 1000000 2 UTF8 customer; charset: the processor's connection
//   character set, e.g. WIN1252, the columns staying UTF8 as the database's
//   default; name: the word before each row's number in NAME, its bytes
//   read as Latin-1 characters as the other texts are, e.g. $'client\xe9';
//   the kit loop sends those bytes as they are, so a name beyond ASCII
//   needs a single-byte connection set such as WIN1252)
#include "bench/BenchMemory.h"
#include "core/DatabaseSession.h"
#include "core/NodeData.h"
#include "engine/Progress.h"
#include "engine/RecordDialog.h"
#include "engine/RecordProcessor.h"
#include "engine/RecordValues.h"
#include "ibpp/ibpp.h"

#include <wx/app.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using benchmem::lifetimePeakKb;
using benchmem::residentKb;

using Clock = std::chrono::steady_clock;

class BenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

// The same arithmetic and schedule as the dialog, without a window.
class WindowlessProgress : public Progress
{
public:
    bool step(int count, const wxString&) override
    {
        position = advanceProgress(position, count, total);
        ++steps;
        if (isProgressCheckPoint(steps)) {
            const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    Clock::now().time_since_epoch()).count();
            if (isRedrawDue(steps, now, last)) {
                shown = shownProgress(position);
                last = now;
            }
        }
        return !cancelled;
    }
    int shown = 0;

private:
    int64_t steps = 0;
    int64_t last = -1;
};

// The row's field texts, as a record of the input file would give them.
struct RowTexts
{
    char id[16], name[48], amount[32], day[16], stamp[32];
    size_t lengths[5];
    const char* word = "customer";

    void fill(int i)
    {
        lengths[0] = std::snprintf(id, sizeof id, "%d", i);
        lengths[1] = std::snprintf(name, sizeof name, "%s %d", word, i);
        lengths[2] = std::snprintf(amount, sizeof amount, "%d.%02d", i / 2, i % 2 * 50);
        const int d = i % 3650;
        const int year = 2000 + d / 365, month = d % 365 / 31 % 12 + 1, dayOfMonth = d % 28 + 1;
        lengths[3] = std::snprintf(day, sizeof day, "%04d-%02d-%02d", year, month, dayOfMonth);
        lengths[4] = std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", year, month,
                                   dayOfMonth, i % 24, i % 60, i / 60 % 60);
    }
    const char* field(int f) const
    {
        const char* all[5] = {id, name, amount, day, stamp};
        return all[f];
    }
};

std::string tableName(int n)
{
    return "T" + std::to_string(n);
}

#if defined(__GNUC__)
__attribute__((noinline))
#endif
double viaKit(int table, int rows, const char* word)
{
    DatabaseSession& session = getDatabaseSession();
    session.startTransaction();
    IBPP::Statement st = session.createStatement();
    st->Prepare("insert into " + tableName(table) +
                " (ID, NAME, AMOUNT, SOLD, STAMP) values (?, ?, ?, ?, ?)");
    RowTexts texts;
    texts.word = word;
    std::string name;
    const auto start = Clock::now();
    for (int i = 0; i < rows; ++i) {
        texts.fill(i);
        name.assign(texts.name, texts.lengths[1]);
        const int d = i % 3650;
        const int year = 2000 + d / 365, month = d % 365 / 31 % 12 + 1, dayOfMonth = d % 28 + 1;
        st->Set(1, i);
        st->Set(2, name);
        st->Set(3, i * 0.5);
        st->Set(4, IBPP::Date(year, month, dayOfMonth));
        st->Set(5, IBPP::Timestamp(year, month, dayOfMonth, i % 24, i % 60, i / 60 % 60));
        st->Execute();
    }
    session.commit();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct ProgramRun
{
    double seconds = 0;
    long rssAtTenth = 0;
    long rssAtEnd = 0;
    int accepted = 0;
};

#if defined(__GNUC__)
__attribute__((noinline))
#endif
ProgramRun viaProcessor(int table, int rows, const char* word, Progress& progress)
{
    std::vector<std::unique_ptr<NodeData>> nodes;
    const char* names[5] = {"ID", "NAME", "AMOUNT", "SOLD", "STAMP"};
    for (const char* n : names) {
        nodes.push_back(std::make_unique<NodeData>(wxString(n).Lower(), false, false, "%Y-%m-%d",
                                                   "%H:%M:%S", "%Y-%m-%d %H:%M:%S", "."));
        nodes.back()->dbName = n;
    }
    nodes[0]->primaryKey = true;

    ProgramRun run;
    DatabaseSession& session = getDatabaseSession();
    session.startTransaction();
    const auto start = Clock::now();
    ImportRecordProcessor processor(true, false, false);
    for (auto& n : nodes)
        processor.addColumn(n.get());
    processor.prepare(tableName(table));
    progress.setTotal(rows);
    const wxString message = "Importing file into table: " + tableName(table);

    RowTexts texts;
    texts.word = word;
    std::vector<wxString> fields(5);
    wchar_t wide[64];
    for (int i = 0; i < rows; ++i) {
        texts.fill(i);
        // The delimited-file reader assigns decoded text into reused strings.
        for (int f = 0; f < 5; ++f) {
            const char* s = texts.field(f);
            for (size_t k = 0; k < texts.lengths[f]; ++k)
                wide[k] = static_cast<unsigned char>(s[k]);
            fields[f].assign(wide, texts.lengths[f]);
        }
        RecordValues values;
        for (int f = 0; f < 5; ++f)
            values.setValue(nodes[f].get(), fields[f]);
        if (processor.processRecord(values)) {
            ++run.accepted;
            if (!progress.step(1, message))
                break;
        }
        if (i == rows / 10)
            run.rssAtTenth = residentKb();
    }
    session.commit();
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.rssAtEnd = residentKb();
    return run;
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 2;
    const std::string charset = argc > 3 ? argv[3] : "UTF8";
    const char* const word = argc > 4 ? argv[4] : "customer";
    if (rows <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: %s [rows] [rounds] [charset] [name]\n", argv[0]);
        return 2;
    }
    const bool window = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    std::unique_ptr<wxInitializer> baseOnly;
    if (window) {
        if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit()) {
            std::fprintf(stderr, "cannot start the toolkit\n");
            return 1;
        }
    } else {
        baseOnly = std::make_unique<wxInitializer>(argc, argv);
    }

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
            IBPP::Transaction tr = IBPP::TransactionFactory(db);
            tr->Start();
            IBPP::Statement st = IBPP::StatementFactory(db, tr);
            for (int t = 1; t <= 2 * rounds; ++t)
                st->Execute("create table " + tableName(t) +
                            " (ID integer not null primary key, NAME varchar(40), "
                            "AMOUNT numeric(15,2), SOLD date, STAMP timestamp)");
            tr->Commit();
            db->Disconnect();
        }
        DatabaseSession& session = getDatabaseSession();
        if (!session.connect("", wxString::FromUTF8(path), "SYSDBA", "", wxString::FromUTF8(charset)))
            throw std::runtime_error("cannot connect");
        session.acceptCandidate();
        RecordDialog::setAnswerSource([](const RecordDialog::Prompt& p) -> RecordDialog::Answer {
            std::fprintf(stderr, "unexpected prompt: %s\n", p.message.utf8_str().data());
            return {wxID_CANCEL, true};
        });

        double kit = 1e30;
        ProgramRun best;
        best.seconds = 1e30;
        const long peakBefore = lifetimePeakKb();
        for (int r = 0; r < rounds; ++r) {
            // Alternate which path goes first: the engine warms up as it goes.
            if (r % 2 == 0)
                kit = std::min(kit, viaKit(2 * r + 1, rows, word));
            ProgramRun run;
            if (window) {
                ProgressDialog progress("Importing records...", "Preparing the database transaction and statements...",
                                        nullptr);
                run = viaProcessor(2 * r + 2, rows, word, progress);
            } else {
                WindowlessProgress progress;
                run = viaProcessor(2 * r + 2, rows, word, progress);
            }
            if (run.accepted != rows)
                throw std::runtime_error("not every record was imported");
            if (run.seconds < best.seconds)
                best = run;
            if (r % 2 == 1)
                kit = std::min(kit, viaKit(2 * r + 1, rows, word));
        }
        std::printf("rows per run:              %d (best of %d runs each)\n", rows, rounds);
        std::printf("connection character set:  %s; names \"%s <row>\"\n", charset.c_str(), word);
        std::printf("progress sink:             %s\n", window ? "progress dialog" : "no display: arithmetic only");
        std::printf("plain kit loop:            %.0f rows/s\n", rows / kit);
        std::printf("import record processor:   %.0f rows/s\n", rows / best.seconds);
        std::printf("processor / kit loop:      %.3f (goal at least 0.8)\n", kit / best.seconds);
        std::printf("resident at 10%% / 100%%:    %ld kB / %ld kB\n", best.rssAtTenth, best.rssAtEnd);
        std::printf("peak resident:             %ld kB (before the runs %ld kB)\n", lifetimePeakKb(), peakBefore);
        RecordDialog::setAnswerSource({});
        releaseDatabaseSession();
        IBPP::Database db = IBPP::DatabaseFactory("", path, "SYSDBA", "", "", "UTF8", "");
        db->Connect();
        db->Drop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 1;
    }
    releaseDatabaseSession();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (window) {
        wxTheApp->OnExit();
        wxEntryCleanup();
    }
    return status;
}
