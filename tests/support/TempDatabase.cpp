/*
 * Creates a throwaway Firebird database for one test. It is either a local file under TMPDIR (or
 * /tmp) with no server name, or a database made through a server whose host, user, password and
 * folder come from the QV_FB_* environment variables. Each constructor makes a fresh private
 * folder with mkdtemp, fills in the connection fields, then calls create, which makes the database
 * with a UTF8 default character set and opens the fixture's own connection. exec and scalar run
 * SQL over that connection, each in its own transaction. The destructor disconnects, drops the
 * database through a second connection and removes the folder, reporting a failed drop as a test
 * failure instead of throwing.
 */
#include "support/TempDatabase.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
std::string env(const char* name)
{
    // An unset variable and one set to the empty string both give "", so every caller treats the
    // two alike as absent.
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string newFolder(const std::string& parent)
{
    // mkdtemp rewrites the six trailing X characters in place and creates the folder. That is why
    // the string is edited through its own buffer and then returned as the real path.
    std::string pattern = parent + "/qv-db-XXXXXX";
    if (!mkdtemp(&pattern[0]))
        throw std::runtime_error("cannot create a temporary folder in " + parent);
    return pattern;
}

// Splits on ';' outside '...' and "..." quotes; blank pieces are dropped.
std::vector<std::string> splitStatements(const std::string& script)
{
    std::vector<std::string> out;
    std::string current;
    // Holds the opening quote while inside a quoted run, where a ';' is kept as text. For example,
    // "insert into T values ('a;b'); select 1" gives two pieces, not three.
    char quote = 0;
    for (char c : script) {
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            // The ';' is not copied into any piece: continue skips the append below.
            out.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    // Text after the last ';' is a piece too, so a script without a trailing ';' still runs its
    // last statement.
    out.push_back(current);
    std::vector<std::string> kept;
    // Pieces holding only blanks and line breaks, as after a trailing ';' or between ";;", are
    // dropped so they are never executed.
    for (const std::string& s : out)
        if (s.find_first_not_of(" \t\r\n") != std::string::npos)
            kept.push_back(s);
    return kept;
}
} // namespace

RemoteServer::RemoteServer()
    : host(env("QV_FB_HOST")), user(env("QV_FB_USER")), password(env("QV_FB_PASSWORD")),
      dir(env("QV_FB_DIR"))
{
    // All four variables must be non-empty. Any single empty one leaves the server unavailable,
    // which QV_REQUIRE_REMOTE turns into a skip or a failure.
    available = !host.empty() && !user.empty() && !password.empty() && !dir.empty();
}

bool remoteServerRequired()
{
    // Only the exact text "true" counts; "1" or "TRUE" does not.
    return env("CI") == "true";
}

std::string remoteServerMissing()
{
    // A reason given in QV_FB_UNAVAILABLE takes precedence over the generic message about the
    // variables.
    const std::string reason = env("QV_FB_UNAVAILABLE");
    if (!reason.empty())
        return "no Firebird test server: " + reason;
    return "no Firebird test server (QV_FB_HOST, QV_FB_USER, QV_FB_PASSWORD or QV_FB_DIR "
           "is not set; scripts/fbserver.sh run COMMAND starts one)";
}

TempDatabase::TempDatabase(const std::string& charset)
{
    const std::string tmp = env("TMPDIR");
    // serverName stays empty here, so the file is opened locally; SYSDBA is the user and no
    // password is set.
    folder = newFolder(tmp.empty() ? "/tmp" : tmp);
    file = folder + "/test.fdb";
    userName = "SYSDBA";
    create(charset);
}

TempDatabase::TempDatabase(const RemoteServer& remote, const std::string& charset)
{
    if (!remote.available)
        throw std::runtime_error("TempDatabase: no Firebird test server");
    serverName = remote.host;
    userName = remote.user;
    userPassword = remote.password;
    // The server creates the file; the folder is ours to remove afterwards.
    folder = newFolder(remote.dir);
    ::chmod(folder.c_str(), 01777);
    file = folder + "/test.fdb";
    create(charset);
}

void TempDatabase::create(const std::string& charset)
{
    // The database's default character set is fixed to UTF8 here. charset only chooses the
    // connection character set of the fixture's connection opened afterwards.
    IBPP::Database maker = IBPP::DatabaseFactory(serverName, file, userName, userPassword, "",
                                                 "", "DEFAULT CHARACTER SET UTF8");
    maker->Create(3);
    database = connect(charset);
}

TempDatabase::~TempDatabase()
{
    try {
        // The fixture's connection is closed first, and the drop then goes through a fresh UTF8
        // connection.
        if (database) {
            database->Disconnect();
            IBPP::Database dropper = connect("UTF8");
            dropper->Drop();
        }
    } catch (const std::exception& e) {
        // A destructor must not throw, so a failing disconnect or drop becomes a non-fatal test
        // failure and cleanup goes on.
        ADD_FAILURE() << "cannot drop the test database: " << e.what();
    }
    database.clear();
    std::error_code ignored;
    // The error_code overload keeps remove_all from throwing; a folder that cannot be removed is
    // left behind silently.
    std::filesystem::remove_all(folder, ignored);
}

IBPP::Database TempDatabase::connect(const std::string& charset, bool connectNow) const
{
    // Each call builds a separate connection object, so a test can hold connections with different
    // character sets at once.
    IBPP::Database db =
        IBPP::DatabaseFactory(serverName, file, userName, userPassword, "", charset, "");
    if (connectNow)
        db->Connect();
    return db;
}

void TempDatabase::exec(const std::string& script) const
{
    // Every statement runs and commits in its own transaction, so "create table T ...; insert into
    // T ..." can create a table and fill it in one script. When a statement throws, the ones
    // before it stay committed.
    for (const std::string& sql : splitStatements(script)) {
        IBPP::Transaction tr = IBPP::TransactionFactory(database);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(database, tr);
        st->Execute(sql);
        tr->Commit();
    }
}

std::string TempDatabase::scalar(const std::string& sql) const
{
    // The transaction is opened read-only, so sql must only read.
    IBPP::Transaction tr = IBPP::TransactionFactory(database, IBPP::amRead);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(database, tr);
    st->Execute(sql);
    std::string value;
    // Only the first row is fetched; with no row the result stays empty.
    if (st->Fetch())
        st->Get(1, value);
    st->Close();
    tr->Commit();
    return value;
}
