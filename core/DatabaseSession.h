#pragma once
// The one process-wide database connection holder. Every window and run
// reaches Firebird through it.
//
//   DatabaseSession& s = getDatabaseSession();
//   if (s.connect(server, path, user, password, "UTF8"))   // the candidate
//       s.acceptCandidate();                              // now current
//   s.startTransaction();
//   IBPP::Statement st = s.createStatement();
//   s.prepare(st, sql);
//   ...
//   s.commit();
//
// The wizard tests a candidate connection; it becomes the current one only
// through acceptCandidate, together with its character set, so an abandoned
// test never changes how the open project's text is encoded.

#include "core/Charset.h"
#include "ibpp/ibpp.h"

#include <wx/string.h>

#include <list>
#include <map>

class TableColumn;
class wxWindow;

class DatabaseSession
{
public:
    DatabaseSession();
    ~DatabaseSession();
    DatabaseSession(const DatabaseSession&) = delete;
    DatabaseSession& operator=(const DatabaseSession&) = delete;

    // Opens and tests the candidate connection (server empty: the embedded
    // engine). False after a failed connection, which it has shown in the
    // "Database error" box. A server that refuses the service manager or the
    // character-set query still gives true. A connection character set the
    // program cannot serve exactly (charsetIsServed) is refused in a box
    // naming it, before anything reaches the server. The boxes go over
    // `boxParent` when given, else over the window that has the focus.
    bool connect(const wxString& server, const wxString& databasePath, const wxString& user,
                 const wxString& password, const wxString& charset, wxWindow* boxParent = nullptr);
    // Makes the candidate connection, its character set and texts current.
    void acceptCandidate();
    // Lets a tested candidate that was not taken go (the wizard was
    // cancelled): the embedded engine would keep its file locked.
    void dropCandidate();
    // Disconnects the current connection (rolling back the session
    // transaction) and connects it again; false after a shown failure.
    bool reconnect();

    // Rolls back every transaction on the session's connections, the
    // session transaction first, and detaches them, ignoring failures: for
    // a process that ends at once, with a run's statements still alive.
    // A connection whose attach is under way is left to the process's end.
    // The embedded engine's part is EmbeddedEngineWork (core/TerminationSignals.h),
    // as are commit() and rollback() on an embedded connection.
    void closeConnections() noexcept;

    // The session transaction of runs and comparer actions. Starting one
    // rolls back the one it replaces. Failures reach the caller.
    void startTransaction();
    void commit();
    void rollback();
    // A statement on the current connection and the session transaction.
    IBPP::Statement createStatement();
    // Prepares sql in the connection character set, as every statement of
    // the session goes, so names outside ASCII reach the server intact.
    // Throws IBPP::LogicException, naming the set, for text it cannot hold.
    void prepare(IBPP::Statement& statement, const wxString& sql) const;

    // Runs one statement in a transaction of its own, committed on success;
    // on failure it is rolled back, shown, and false returned.
    bool executeSql(const wxString& sql);

    // Appends every column of every user table of the current connection to
    // `list`, sorted (see core/TableMetadata.h). On failure (shown) nothing
    // is appended and false returned.
    bool loadTableColumns(std::list<TableColumn>& list);
    // The character set id of every text column (CHAR, VARCHAR, text BLOB)
    // of a table, by column name, read on the session transaction. Failures
    // reach the caller.
    std::map<wxString, int> loadColumnCharsets(const wxString& tableName);

    wxString getServerVersion() const { return serverVersion; }
    wxString getDatabaseCharset() const { return databaseCharset; }
    // The converter of the current connection's character set.
    CharsetConverter& getCharsetConverter() { return charsetConverter; }

    // The current connection and the session transaction (empty handles
    // until acceptCandidate and startTransaction).
    IBPP::Database getDatabase() const { return currentDatabase; }
    IBPP::Transaction getTransaction() const { return transaction; }

    // What the last connect found, before it is accepted.
    wxString getCandidateServerVersion() const { return candidateServerVersion; }
    wxString getCandidateDatabaseCharset() const { return candidateDatabaseCharset; }
    const CharsetConverter& getCandidateCharsetConverter() const { return candidateConverter; }

private:
    class Attaching;

    IBPP::Database currentDatabase;
    IBPP::Database candidateDatabase;
    IBPP::Transaction transaction;
    CharsetConverter charsetConverter;
    CharsetConverter candidateConverter;
    wxString serverVersion;
    wxString candidateServerVersion;
    wxString databaseCharset;
    wxString candidateDatabaseCharset;
    // The connection whose attach is under way (see Attaching): the one
    // handle closeConnections leaves alone.
    IBPP::IDatabase* attaching = nullptr;
};

// The process-wide session, created on first use.
DatabaseSession& getDatabaseSession();
// Rolls back what the session left open and releases its connections. The
// application calls it on exit, before the toolkit and the client library
// shut down; a later getDatabaseSession() starts an empty session.
void releaseDatabaseSession();

// closeConnections() of the session, when there is one.
void closeDatabaseSessionConnections() noexcept;

// Rolls a transaction back when it is still active, ignoring failures: for
// clean-up paths where an error is already being reported.
void rollbackQuietly(const IBPP::Transaction& transaction) noexcept;
