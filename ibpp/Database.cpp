// Connections: attach, detach, create and drop.
#include "ibpp/KitInternal.h"

#include <cstring>

namespace IBPP {
namespace detail {

namespace {
// Parameter blocks carry the password: wipe them once handed over.
struct SecretBuffer
{
    // Holds a parameter block or statement text that contains the password. The destructor also
    // runs when a throw leaves the scope, so the bytes of a failed connect are wiped too.
    std::string bytes;
    ~SecretBuffer()
    {
        if (!bytes.empty())
            explicit_bzero(&bytes[0], bytes.size());
    }
};

// Appends one item as the code, one length byte, then the bytes. For example, user "ann" adds the
// code, 3, 'a', 'n', 'n'. Empty values are left out, and values over 255 bytes are refused because
// the length must fit in one byte.
void addItem(std::string& block, char code, const std::string& value, const char* what)
{
    if (value.empty())
        return;
    if (value.size() > 255)
        throwLogic(std::string("Database::Connect: the ") + what + " is too long");
    block += code;
    block += static_cast<char>(value.size());
    block += value;
}

std::string quoted(const std::string& text)
{
    // Doubles each single quote so the text stays one SQL string literal; for example, it's
    // becomes 'it''s'.
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}
} // namespace

DatabaseImpl::DatabaseImpl(const std::string& server, const std::string& database,
                           const std::string& user, const std::string& password,
                           const std::string& role, const std::string& charset,
                           const std::string& params)
    : server(server), database(database), user(user), password(password), role(role),
      charset(charset), params(params)
{
}

DatabaseImpl::~DatabaseImpl()
{
    // Disconnect can throw, and a destructor must not let that escape.
    try {
        Disconnect();
    } catch (...) {
        // nothing left to report to
    }
    if (!password.empty())
        explicit_bzero(&password[0], password.size());
}

std::string DatabaseImpl::connectionString() const
{
    return server.empty() ? database : server + ":" + database;
}

void DatabaseImpl::Connect()
{
    // Connecting again does nothing while a handle exists.
    if (handle)
        return;
    if (database.empty())
        throwLogic("Database::Connect: no database name was given");
    SecretBuffer dpb;
    // The block starts with its version byte, followed by the items added below.
    dpb.bytes += static_cast<char>(isc_dpb_version1);
    addItem(dpb.bytes, isc_dpb_user_name, user, "user name");
    addItem(dpb.bytes, isc_dpb_password, password, "password");
    addItem(dpb.bytes, isc_dpb_sql_role_name, role, "role name");
    addItem(dpb.bytes, isc_dpb_lc_ctype, charset, "character set name");
    const std::string target = connectionString();
    ISC_STATUS_ARRAY status;
    isc_attach_database(status, 0, target.c_str(), &handle,
                        static_cast<short>(dpb.bytes.size()), dpb.bytes.data());
    if (failed(status)) {
        handle = 0;
        throwSql("Database::Connect: cannot connect to " + target, status);
    }
}

void DatabaseImpl::releaseDependents()
{
    // Copies: the lists change while their members let go. Transactions
    // first, as a rollback of one's own does: that ends their cursors and
    // blobs before the statements are freed.
    for (TransactionImpl* t : std::vector<TransactionImpl*>(transactions))
        t->rollbackQuietly();
    for (StatementImpl* s : std::vector<StatementImpl*>(statements))
        s->dropHandle();
    for (BlobImpl* b : std::vector<BlobImpl*>(blobs))
        b->handleLost();
}

void DatabaseImpl::Disconnect()
{
    if (!handle)
        return;
    // Dependents give up their engine handles before the attachment goes. If the detach fails,
    // handle stays set and Connected() still reports true.
    releaseDependents();
    ISC_STATUS_ARRAY status;
    isc_detach_database(status, &handle);
    if (failed(status))
        throwSql("Database::Disconnect: cannot disconnect from " + connectionString(), status);
    handle = 0;
}

void DatabaseImpl::Create(int dialect)
{
    if (handle)
        throwLogic("Database::Create: the database is connected");
    if (database.empty())
        throwLogic("Database::Create: no database name was given");
    const std::string target = connectionString();
    SecretBuffer sql;
    // The server prefix is part of the quoted target. For example, server "srv" and path
    // "/db/a.fdb" give CREATE DATABASE 'srv:/db/a.fdb'.
    sql.bytes = "CREATE DATABASE " + quoted(target);
    if (!user.empty())
        sql.bytes += " USER " + quoted(user);
    if (!password.empty())
        sql.bytes += " PASSWORD " + quoted(password);
    // params is appended as it is, without quoting, after the user and password clauses.
    if (!params.empty())
        sql.bytes += " " + params;
    ISC_STATUS_ARRAY status;
    // With a zero database handle, execute_immediate runs CREATE DATABASE and returns the new
    // attachment in created. That attachment is detached at once, so this object stays
    // disconnected.
    isc_db_handle created = 0;
    isc_tr_handle noTransaction = 0;
    isc_dsql_execute_immediate(status, &created, &noTransaction, 0, sql.bytes.c_str(),
                               static_cast<unsigned short>(dialect), nullptr);
    if (failed(status))
        throwSql("Database::Create: cannot create " + target, status);
    isc_detach_database(status, &created);
    if (failed(status))
        throwSql("Database::Create: cannot disconnect from the new database " + target, status);
}

void DatabaseImpl::Drop()
{
    if (!handle)
        throwLogic("Database::Drop: the database is not connected");
    // Dropping needs the live attachment, so dependents are released before it is handed over.
    releaseDependents();
    ISC_STATUS_ARRAY status;
    isc_drop_database(status, &handle);
    if (failed(status))
        throwSql("Database::Drop: cannot drop " + connectionString(), status);
    handle = 0;
}

} // namespace detail
} // namespace IBPP
