#include "core/DatabaseSession.h"
#include "core/Errors.h"
#include "core/ServerText.h"
#include "core/TerminationSignals.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/window.h>
#include <wx/module.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

std::unique_ptr<DatabaseSession>& sessionInstance()
{
    static std::unique_ptr<DatabaseSession> instance;
    return instance;
}

// Releases the session when the toolkit shuts down, should the application
// not have done so already: the client library must not see its handles
// released by static destruction.
class DatabaseSessionModule : public wxModule
{
public:
    bool OnInit() override { return true; }
    void OnExit() override { releaseDatabaseSession(); }

private:
    wxDECLARE_DYNAMIC_CLASS(DatabaseSessionModule);
};

wxIMPLEMENT_DYNAMIC_CLASS(DatabaseSessionModule, wxModule);

// The password only lives as long as the factory call needs it.
struct WipedString
{
    std::string text;
    ~WipedString()
    {
        if (!text.empty())
            explicit_bzero(&text[0], text.size());
    }
};

IBPP::Transaction newTransaction(const IBPP::Database& db)
{
    return IBPP::TransactionFactory(db, IBPP::amWrite, IBPP::ilConcurrency, IBPP::lrWait);
}

// A database of the engine in this process, not of a server.
bool isEmbedded(const IBPP::Database& db)
{
    return db && db->ServerName().empty();
}

} // namespace

void rollbackQuietly(const IBPP::Transaction& transaction) noexcept
{
    try {
        if (transaction && transaction->Started())
            transaction->Rollback();
    } catch (...) {
        // a lost connection: the kit drops the handle anyway
    }
}

// Around an attach, which blocks for as long as the server keeps silent: a
// termination signal meanwhile ends the process from another thread, which
// must leave the handle being attached alone.
class DatabaseSession::Attaching
{
public:
    Attaching(DatabaseSession& session, const IBPP::Database& db) : session(session)
    {
        session.attaching = db.intf();
        scope.emplace();
    }
    ~Attaching()
    {
        scope.reset();
        session.attaching = nullptr;
    }
    Attaching(const Attaching&) = delete;
    Attaching& operator=(const Attaching&) = delete;

private:
    DatabaseSession& session;
    std::optional<BlockingConnectScope> scope;
};

DatabaseSession::DatabaseSession() = default;

DatabaseSession::~DatabaseSession()
{
    // Nothing is committed behind the user's back, and nothing stays open.
    rollbackQuietly(transaction);
    transaction.clear();
    currentDatabase.clear();
    candidateDatabase.clear();
}

bool DatabaseSession::connect(const wxString& server, const wxString& databasePath,
                              const wxString& user, const wxString& password,
                              const wxString& charset, wxWindow* boxParent)
{
    candidateServerVersion = _("Unable to retrieve");
    candidateDatabaseCharset = _("Unknown");
    // Refused before the server sees anything: text in a set the program
    // cannot convert exactly would be stored as other text.
    if (!charsetIsServed(charset)) {
        candidateDatabase.clear();
        wxMessageBox(unservedCharsetText(charset), _("Connection character set"),
                     wxOK | wxICON_ERROR, boxParent ? boxParent : databaseErrorBoxParent(wxWindow::FindFocus()));
        return false;
    }
    bool connected = false;
    IBPP::Transaction tr;
    try {
        const std::string serverText = wxToStd(server);
        const std::string userText = wxToStd(user);
        WipedString passwordText{ wxToStd(password) };
        candidateDatabase = IBPP::DatabaseFactory(serverText, wxToStd(databasePath), userText,
                                                  passwordText.text, "", wxToStd(charset), "");
        {
            Attaching during(*this, candidateDatabase);
            candidateDatabase->Connect();
        }
        // Built apart from the current converter: the wizard may still
        // abandon this connection.
        candidateConverter.setCharset(charset);
        connected = true;

        {
            IBPP::Service service = IBPP::ServiceFactory(serverText, userText, passwordText.text);
            {
                Attaching during(*this, IBPP::Database());
                service->Connect();
            }
            std::string version;
            service->GetVersion(version);
            candidateServerVersion = stdToWxWithFallback(version);
        }

        tr = newTransaction(candidateDatabase);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(candidateDatabase, tr);
        st->Prepare("select rdb$character_set_name from rdb$database");
        st->Execute();
        if (st->Fetch()) {
            std::string name;
            // Blank-padded; NULL keeps "Unknown".
            if (!st->Get(1, name))
                candidateDatabaseCharset =
                    stdToWxWithFallback(name, candidateConverter).Trim(true).Trim(false);
        }
        tr->Commit();
        return true;
    } catch (const IBPP::Exception& e) {
        rollbackQuietly(tr);
        if (connected)
            return true;
        showDatabaseErrorBox(e, boxParent);
        return false;
    }
}

void DatabaseSession::dropCandidate()
{
    if (candidateDatabase != currentDatabase)
        candidateDatabase.clear();
}

void DatabaseSession::acceptCandidate()
{
    if (currentDatabase && currentDatabase != candidateDatabase) {
        // The old database is let go: its kept transaction would hold the
        // attachment, and the embedded engine locks the file against every
        // other process for as long as one is attached.
        rollbackQuietly(transaction);
        transaction.clear();
        try {
            currentDatabase->Disconnect();
        } catch (const IBPP::Exception&) {
            // Detaching is tidying up; the handle still goes below.
        }
    }
    currentDatabase = candidateDatabase;
    serverVersion = candidateServerVersion;
    databaseCharset = candidateDatabaseCharset;
    charsetConverter.setCharset(candidateConverter.getCharset());
}

bool DatabaseSession::reconnect()
{
    try {
        if (currentDatabase->Connected()) {
            // An open transaction would block the detach.
            rollbackQuietly(transaction);
            currentDatabase->Disconnect();
        }
        {
            Attaching during(*this, currentDatabase);
            currentDatabase->Connect();
        }
        return true;
    } catch (const IBPP::Exception& e) {
        showDatabaseErrorBox(e);
        return false;
    }
}

void DatabaseSession::closeConnections() noexcept
{
    for (IBPP::Database* db : {&currentDatabase, &candidateDatabase}) {
        // The attaching thread writes that handle; nothing was done on it yet.
        if (!*db || db->intf() == attaching)
            continue;
        EmbeddedEngineWork work(isEmbedded(*db));
        // Rolled back first, as "No" does: the session transaction is
        // always one of the current connection; detaching rolls back the
        // kit's other transactions before it frees their statements.
        if (db == &currentDatabase)
            rollbackQuietly(transaction);
        try {
            if ((*db)->Connected())
                (*db)->Disconnect();
        } catch (...) {
            // A lost connection: the server ends it on its own.
        }
    }
}

void DatabaseSession::startTransaction()
{
    // A transaction that a failed action left uncommitted ends here rather
    // than holding its locks until the session goes.
    rollbackQuietly(transaction);
    transaction = newTransaction(currentDatabase);
    transaction->Start();
}

void DatabaseSession::commit()
{
    EmbeddedEngineWork work(isEmbedded(currentDatabase));
    transaction->Commit();
}

void DatabaseSession::rollback()
{
    EmbeddedEngineWork work(isEmbedded(currentDatabase));
    transaction->Rollback();
}

IBPP::Statement DatabaseSession::createStatement()
{
    return IBPP::StatementFactory(currentDatabase, transaction);
}

void DatabaseSession::prepare(IBPP::Statement& statement, const wxString& sql) const
{
    std::string text;
    if (!wxToStdChecked(sql, text, charsetConverter))
        throw IBPP::LogicException(wxToStd(wxString::Format(
            _("The statement contains characters that the connection character set %s cannot hold."),
            charsetConverter.getCharset())));
    statement->Prepare(text);
}

bool DatabaseSession::executeSql(const wxString& sql)
{
    IBPP::Transaction tr;
    try {
        tr = newTransaction(currentDatabase);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(currentDatabase, tr);
        prepare(st, sql);
        st->Execute();
        tr->Commit();
        return true;
    } catch (const IBPP::Exception& e) {
        // A failed DDL statement left open would hold its metadata locks and
        // make the next DDL statement wait for ever.
        rollbackQuietly(tr);
        showDatabaseErrorBox(e);
        return false;
    }
}

DatabaseSession& getDatabaseSession()
{
    std::unique_ptr<DatabaseSession>& instance = sessionInstance();
    if (!instance)
        instance = std::make_unique<DatabaseSession>();
    return *instance;
}

void releaseDatabaseSession()
{
    sessionInstance().reset();
}

void closeDatabaseSessionConnections() noexcept
{
    if (std::unique_ptr<DatabaseSession>& instance = sessionInstance())
        instance->closeConnections();
}
