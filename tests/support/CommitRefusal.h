#pragma once
// A database whose commits can be refused: Firebird 3 refuses a commit when
// an ON TRANSACTION COMMIT trigger raises an exception. While armed, every
// commit of another connection than the test database's own is refused, so
// the test can still look at the tables.
//
//   CommitRefusal refusal(t);
//   refusal.arm();      // the program's commits now fail
//   refusal.disarm();
//
// A connection learns the database's triggers when it attaches: connect
// the program after making the refusal. The destructor disarms.

#include "support/TempDatabase.h"

class CommitRefusal
{
public:
    explicit CommitRefusal(const TempDatabase& t) : t(t)
    {
        ddl("create exception QV_COMMIT_REFUSED 'commit refused by the test'");
        ddl("create table QV_REFUSE (ATT bigint)");
        ddl("create trigger QV_REFUSE_COMMIT on transaction commit as begin "
            "if (exists(select 1 from QV_REFUSE where ATT <> current_connection)) then "
            "exception QV_COMMIT_REFUSED; end");
    }
    ~CommitRefusal()
    {
        try {
            disarm();
        } catch (...) {
        }
    }
    CommitRefusal(const CommitRefusal&) = delete;
    CommitRefusal& operator=(const CommitRefusal&) = delete;

    void arm() { t.exec("insert into QV_REFUSE values (current_connection)"); }
    void disarm() { t.exec("delete from QV_REFUSE"); }

private:
    // Trigger bodies hold semicolons: one statement, run as it stands.
    void ddl(const std::string& sql)
    {
        IBPP::Database db = t.db();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Execute(sql);
        tr->Commit();
    }

    const TempDatabase& t;
};
