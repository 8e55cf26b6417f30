#pragma once
// Shared by the benchmarks that drive the main window's runs: the database
// they run against, the kit calls around it, and the answers to the dialogs.
#include "gui/ImportOptionsDialog.h"
#include "ibpp/ibpp.h"

#include <wx/app.h>
#include <wx/radiobut.h>
#include <wx/testing.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace runbench {

class BenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

// The table every run goes into.
inline const char* const columns = "(ID integer not null primary key, NAME varchar(40), AMOUNT numeric(15,2), "
                                   "SOLD date, STAMP timestamp)";

struct Target
{
    std::string server, path, user, password;
    IBPP::Database connect() const
    {
        IBPP::Database db = IBPP::DatabaseFactory(server, path, user, password, "", "UTF8", "");
        db->Connect();
        return db;
    }
};

// An embedded database in `folder`, or with `remote` one the loopback test
// server makes (its facts from QV_FB_*); false when those are missing.
inline bool chooseTarget(bool remote, const std::string& folder, const char* prefix, Target& target)
{
    if (!remote) {
        target = {"", folder + "/bench.fdb", "SYSDBA", ""};
        return true;
    }
    const char* host = std::getenv("QV_FB_HOST");
    const char* user = std::getenv("QV_FB_USER");
    const char* password = std::getenv("QV_FB_PASSWORD");
    const char* dir = std::getenv("QV_FB_DIR");
    if (!host || !user || !password || !dir) {
        std::fprintf(stderr, "remote: QV_FB_HOST, QV_FB_USER, QV_FB_PASSWORD and QV_FB_DIR are needed\n");
        return false;
    }
    target = {host, std::string(dir) + "/" + prefix + std::to_string(getpid()) + ".fdb", user, password};
    return true;
}

inline void execute(const Target& target, const std::string& sql)
{
    IBPP::Database db = target.connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Execute(sql);
    tr->Commit();
}

inline int count(const Target& target, const std::string& table)
{
    IBPP::Database db = target.connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Execute("select count(*) from " + table);
    st->Fetch();
    int n = 0;
    st->Get(1, n);
    tr->Commit();
    return n;
}

// Ends a dialog of the program with the given button.
template <class T>
class Press : public wxExpectModalBase<T, Press<T>>
{
public:
    explicit Press(int button) : button(button) {}

protected:
    int OnInvoked(T*) const override { return button; }

private:
    int button;
};

// Chooses the comparison in the options dialog.
class ChooseCompare : public wxExpectModalBase<ImportOptionsDialog, ChooseCompare>
{
protected:
    int OnInvoked(ImportOptionsDialog* dlg) const override
    {
        dlg->compareRadio->SetValue(true);
        return wxID_OK;
    }
};

} // namespace runbench
