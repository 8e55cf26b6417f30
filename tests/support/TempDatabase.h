#pragma once
// Real Firebird databases for tests.
//
//   TempDatabase t;                         // fresh embedded database, UTF8, dialect 3
//   t.exec("create table T (A integer); insert into T values (1)");
//   IBPP::Database db = t.db();             // connected, connection character set UTF8
//   IBPP::Database w = t.connect("WIN1252"); // a second connection, another character set
//
//   RemoteServer server;
//   QV_REQUIRE_REMOTE(server);              // fails when CI=true and no server, else skips
//   TempDatabase r(server);                 // a fresh database created through the server
//
// The database lives in a folder of its own and is dropped, the folder
// removed, when the object goes.

#include "ibpp/ibpp.h"

#include <gtest/gtest.h>

#include <string>

// The loopback server the test command starts (QV_FB_HOST, QV_FB_USER,
// QV_FB_PASSWORD, QV_FB_DIR); `available` is false when any is missing.
// QV_FB_HOST may carry a port ("127.0.0.1/3051").
struct RemoteServer
{
    RemoteServer();
    bool available = false;
    std::string host, user, password, dir;
};

// True when tests must not skip for lack of a server (CI=true).
bool remoteServerRequired();

// Why there is no server: the test command's reason (QV_FB_UNAVAILABLE)
// when it tried to start one, else which variables are missing.
std::string remoteServerMissing();

#define QV_REQUIRE_REMOTE(server)                                              \
    do {                                                                       \
        if (!(server).available) {                                             \
            if (remoteServerRequired())                                        \
                FAIL() << "CI=true but " << remoteServerMissing();             \
            GTEST_SKIP() << remoteServerMissing();                             \
        }                                                                      \
    } while (0)

class TempDatabase
{
public:
    // An embedded database in a new temporary folder, connected with `charset`.
    explicit TempDatabase(const std::string& charset = "UTF8");
    // A database created through the server in its QV_FB_DIR.
    explicit TempDatabase(const RemoteServer& server, const std::string& charset = "UTF8");
    ~TempDatabase();
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;

    // The fixture's own connection (connected).
    IBPP::Database db() const { return database; }
    // A new connection to the same database with another character set
    // (not yet connected when `connectNow` is false).
    IBPP::Database connect(const std::string& charset, bool connectNow = true) const;

    // Runs statements separated by ';' (outside quotes), each committed.
    void exec(const std::string& script) const;
    // The first column of the first row as text, empty for no row or NULL.
    std::string scalar(const std::string& sql) const;

    const std::string& server() const { return serverName; }
    const std::string& path() const { return file; }
    const std::string& user() const { return userName; }
    const std::string& password() const { return userPassword; }

private:
    void create(const std::string& charset);

    std::string serverName, file, userName, userPassword, folder;
    IBPP::Database database;
};
