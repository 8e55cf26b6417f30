// How much the client kit costs over the bare C API: N rows of 5 columns
// (primary key, text, double, integer, date) inserted in one transaction
// through one prepared statement, into an embedded database.
// Usage: bench_kit_insert [rows]   (default 200000)
#include "ibpp/ibpp.h"

#include <ibase.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Measures how much slower inserting rows through the IBPP client kit is than through the bare
// Firebird C API. main creates a fresh database with six identical tables, then alternates three
// rounds of the C API path (odd tables) and the kit path (even tables). Each run inserts the same
// generated rows through one prepared statement in one transaction. Only the best time of each
// path is kept, printed as rows per second and as a ratio. insertSql and rowName give both paths
// the same statement text and row names.
const char* insertSql(int table)
{
    // The text lives in one static string that each call overwrites, so the returned pointer is
    // valid only until the next call; both paths pass it straight to a prepare.
    static std::string sql;
    sql = "insert into T" + std::to_string(table) + " (ID, NAME, AMOUNT, QTY, SOLD) values (?, ?, ?, ?, ?)";
    return sql.c_str();
}

int rowName(char* buffer, size_t size, int i)
{
    // Returns snprintf's character count, which the callers use as the name's length; for
    // "customer 123" that is 12.
    return std::snprintf(buffer, size, "customer %d", i);
}

void check(const ISC_STATUS* status, const char* what)
{
    // An error status vector starts with 1 followed by a nonzero code; a zero code there means
    // success. fb_interpret moves p through the vector and yields one message per call until none
    // is left; all messages are thrown together.
    if (status[0] == 1 && status[1]) {
        char line[512];
        const ISC_STATUS* p = status;
        std::string text = what;
        while (fb_interpret(line, sizeof line, &p) > 0)
            text += std::string("\n") + line;
        throw std::runtime_error(text);
    }
}

double viaKit(IBPP::Database db, int table, int rows)
{
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare(insertSql(table));
    // Dates are day numbers offset from the 2020-01-01 base; i % 3650 cycles through about ten
    // years so the date column varies.
    const int base = IBPP::Date(2020, 1, 1).GetDate();
    char buffer[64];
    std::string name;
    // The clock starts after the transaction start and the prepare and stops after the commit, as
    // in the C API path, so both time only the executes and the commit.
    const auto start = Clock::now();
    for (int i = 0; i < rows; ++i) {
        const int n = rowName(buffer, sizeof buffer, i);
        name.assign(buffer, static_cast<size_t>(n));
        st->Set(1, i);
        st->Set(2, name);
        st->Set(3, i * 0.5);
        st->Set(4, i % 1000);
        st->Set(5, IBPP::Date(base + i % 3650));
        st->Execute();
    }
    tr->Commit();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double viaCApi(IBPP::Database db, const std::string& path, int table, int rows)
{
    (void)db;   // the kit's connection stays open beside ours, as in the kit run
    ISC_STATUS_ARRAY status;
    isc_db_handle dbh = 0;
    // Attach parameters ask for the UTF8 character set, as the kit's connection in main does; the
    // 4 is the length of the value that follows.
    const char dpb[] = {isc_dpb_version1, isc_dpb_lc_ctype, 4, 'U', 'T', 'F', '8'};
    isc_attach_database(status, 0, path.c_str(), &dbh, sizeof dpb, dpb);
    check(status, "attach");
    isc_tr_handle tr = 0;
    const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait};
    isc_start_transaction(status, &tr, 1, &dbh, static_cast<short>(sizeof tpb), tpb);
    check(status, "start");
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(status, &dbh, &stmt);
    check(status, "allocate");
    isc_dsql_prepare(status, &tr, &stmt, 0, insertSql(table), SQL_DIALECT_V6, nullptr);
    check(status, "prepare");
    // The descriptor is built in long long units so it is suitably aligned, with one extra unit to
    // round up, and is zeroed. describe_bind then fills each parameter's type and length.
    long long area[XSQLDA_LENGTH(5) / sizeof(long long) + 1] = {};
    XSQLDA* in = reinterpret_cast<XSQLDA*>(area);
    in->version = SQLDA_VERSION1;
    in->sqln = 5;
    isc_dsql_describe_bind(status, &stmt, SQLDA_VERSION1, in);
    check(status, "describe");

    int32_t id = 0, qty = 0;
    double amount = 0;
    ISC_DATE day = 0;
    // A length followed by the text, the layout a varying string parameter is read from; 256 bytes
    // is well over the longest name written.
    struct { ISC_USHORT length; char text[256]; } name{};
    short nulls[5] = {};
    void* data[5] = {&id, &name, &amount, &qty, &day};
    for (int i = 0; i < 5; ++i) {
        in->sqlvar[i].sqldata = static_cast<char*>(data[i]);
        in->sqlvar[i].sqlind = &nulls[i];
        // Setting the low bit of sqltype marks a parameter as nullable, so sqlind is read. nulls
        // stays all zero, so every value is sent as not null.
        in->sqlvar[i].sqltype |= 1;
    }
    const int base = IBPP::Date(2020, 1, 1).GetDate();
    const auto start = Clock::now();
    for (int i = 0; i < rows; ++i) {
        id = i;
        name.length = static_cast<ISC_USHORT>(rowName(name.text, sizeof name.text, i));
        amount = i * 0.5;
        qty = i % 1000;
        day = base + i % 3650;
        isc_dsql_execute(status, &tr, &stmt, SQLDA_VERSION1, in);
        check(status, "execute");
    }
    isc_commit_transaction(status, &tr);
    check(status, "commit");
    // Like the kit path, the time covers the executes and the commit; freeing the statement and
    // detaching come after.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    isc_dsql_free_statement(status, &stmt, DSQL_drop);
    isc_detach_database(status, &dbh);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for a non-number, which the check below rejects with the usage line.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int rounds = 3;
    if (rows <= 0) {
        std::fprintf(stderr, "usage: %s [rows]\n", argv[0]);
        return 2;
    }
    char folder[] = "/tmp/qv-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string path = std::string(folder) + "/bench.fdb";
    int status = 0;
    try {
        // The database is created with dialect 3, matching SQL_DIALECT_V6 in the C API prepare,
        // and is then reopened with a UTF8 connection.
        IBPP::DatabaseFactory("", path, "SYSDBA", "", "", "", "DEFAULT CHARACTER SET UTF8")->Create(3);
        IBPP::Database db = IBPP::DatabaseFactory("", path, "SYSDBA", "", "", "UTF8", "");
        db->Connect();
        {
            IBPP::Transaction tr = IBPP::TransactionFactory(db);
            tr->Start();
            IBPP::Statement st = IBPP::StatementFactory(db, tr);
            // 2 * rounds tables, so every run of either path inserts into a table of its own and
            // never meets the keys of an earlier run.
            for (int t = 1; t <= 2 * rounds; ++t)
                st->Execute("create table T" + std::to_string(t) +
                            " (ID integer not null primary key, NAME varchar(40), "
                            "AMOUNT double precision, QTY integer, SOLD date)");
            tr->Commit();
        }
        // Alternate the two paths, each into a fresh table, and keep the best
        // run of each: the machine's noise is larger than the kit's cost.
        double api = 1e30, kit = 1e30;
        for (int r = 0; r < rounds; ++r) {
            // api and kit start at 1e30, so the first run of each path is always kept and later
            // runs replace it only when faster.
            api = std::min(api, viaCApi(db, path, 2 * r + 1, rows));
            kit = std::min(kit, viaKit(db, 2 * r + 2, rows));
        }
        std::printf("rows per run:        %d (best of %d runs each)\n", rows, rounds);
        std::printf("bare C API:          %.0f rows/s\n", rows / api);
        std::printf("client kit:          %.0f rows/s\n", rows / kit);
        // A kit time of 1.05 s against 1.00 s prints 1.050 (+5.0%).
        std::printf("kit time / C API:    %.3f (%+.1f%%)\n", kit / api, (kit / api - 1) * 100);
        db->Drop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 1;
    }
    std::error_code ignored;
    // Errors go into ignored, so the cleanup never throws and the exit status stays the one set
    // above.
    std::filesystem::remove_all(folder, ignored);
    return status;
}
