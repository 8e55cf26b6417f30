/*
 * Declares the implementation classes behind the public database, transaction, statement and blob
 * interfaces, plus the helpers the kit throws its errors through. A DatabaseImpl owns the engine
 * attachment and keeps plain pointer lists of the transactions, statements and blobs made on it,
 * and a TransactionImpl keeps such lists of its statements and blobs. A blob enters both lists on
 * construction and leaves them with unregister on destruction. The database walks the lists on
 * disconnect or drop so that dependents can give up their engine handles first. Engine calls
 * report through ISC_STATUS vectors, which are tested with failed() and turned into exceptions by
 * throwSql.
 */
#pragma once
// Implementation classes of the client kit; not for use outside ibpp/.

#include "ibpp/ibpp.h"

#include <ibase.h>

#include <string>
#include <vector>

namespace IBPP {
namespace detail {

// Neither returns. throwSql turns a status vector into an SQLException, and throwLogic raises a
// LogicException for misuse.
[[noreturn]] void throwSql(const std::string& context, const ISC_STATUS* status);
[[noreturn]] void throwLogic(const std::string& context);

// A vector starting with isc_arg_gds (1) followed by a nonzero code reports an error; a zero code
// there means success.
inline bool failed(const ISC_STATUS* status) { return status[0] == 1 && status[1] != 0; }

class TransactionImpl;
class StatementImpl;
class BlobImpl;

// Removes the first occurrence by moving the last element into its slot, so order is not kept. An
// absent item leaves the list unchanged. For example, [a,b,c] without a becomes [c,b].
template <class T>
void unregister(std::vector<T*>& list, T* item)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == item) {
            list[i] = list.back();
            list.pop_back();
            return;
        }
    }
}

// Keeps the connection parameters given to the factory. The engine attachment exists only between
// Connect and Disconnect or Drop.
class DatabaseImpl : public IDatabase
{
public:
    DatabaseImpl(const std::string& server, const std::string& database,
                 const std::string& user, const std::string& password,
                 const std::string& role, const std::string& charset,
                 const std::string& params);
    ~DatabaseImpl() override;

    void Connect() override;
    bool Connected() override { return handle != 0; }
    void Disconnect() override;
    void Create(int dialect) override;
    void Drop() override;

    const std::string& ServerName() const override { return server; }
    const std::string& DatabaseName() const override { return database; }
    const std::string& Username() const override { return user; }
    const std::string& RoleName() const override { return role; }
    const std::string& CharSet() const override { return charset; }
    const std::string& CreateParams() const override { return params; }

    // The string handed to the engine: "server:database", or the plain path.
    std::string connectionString() const;

    // Zero when not attached. Connected() tests it, and blobs pass its address to engine calls.
    isc_db_handle handle = 0;
    // These are plain, non-owning pointers. releaseDependents iterates over copies because members
    // may leave the lists while it runs.
    std::vector<TransactionImpl*> transactions;
    std::vector<StatementImpl*> statements;
    std::vector<BlobImpl*> blobs;

private:
    void releaseDependents();

    // password is wiped in the destructor; the other strings are kept as given.
    std::string server, database, user, password, role, charset, params;
};

// A transaction on one database, with its access mode, isolation level and lock resolution fixed
// at construction.
class TransactionImpl : public ITransaction
{
public:
    TransactionImpl(Database db, TAM access, TIL isolation, TLR lockResolution);
    ~TransactionImpl() override;

    void Start() override;
    bool Started() override { return handle != 0; }
    void Commit() override;
    void Rollback() override;
    void CommitRetain() override;
    void RollbackRetain() override;
    Database DatabasePtr() const override { return db; }

    // Rolls back without reporting: release of the last handle, Disconnect.
    void rollbackQuietly();

    // The cast holds for Database handles built by DatabaseFactory, which wraps a DatabaseImpl.
    DatabaseImpl* database() const { return static_cast<DatabaseImpl*>(db.intf()); }

    // Zero when no transaction is running. Blob::Open tests it to decide whether to read through a
    // transaction of its own.
    isc_tr_handle handle = 0;
    std::vector<StatementImpl*> statements;
    std::vector<BlobImpl*> blobs;

private:
    void ended();

    Database db;
    TAM access;
    TIL isolation;
    TLR lockResolution;
    ISC_STATUS_ARRAY status;
};

// A statement prepared on a database and run in a transaction. Values go in through the Set
// overloads and come out of fetched rows through the Get overloads.
class StatementImpl : public IStatement
{
public:
    StatementImpl(Database db, Transaction tr);
    ~StatementImpl() override;

    void Prepare(const std::string& sql) override;
    void Execute() override;
    void Execute(const std::string& sql) override;
    bool Fetch() override;
    void Close() override;
    int AffectedRows() override;
    const std::string& Sql() const override { return sql; }

    int Columns() override;
    const char* ColumnName(int column) override;
    const char* ColumnAlias(int column) override;
    const char* ColumnTable(int column) override;
    SDT ColumnType(int column) override;
    int ColumnSubtype(int column) override;
    int ColumnCharset(int column) override;
    int ColumnSize(int column) override;
    int ColumnScale(int column) override;
    bool ColumnFixedLength(int column) override;

    int Parameters() override;
    SDT ParameterType(int parameter) override;
    int ParameterSubtype(int parameter) override;
    int ParameterCharset(int parameter) override;
    int ParameterSize(int parameter) override;
    int ParameterScale(int parameter) override;

    bool IsNull(int column) override;
    void SetNull(int parameter) override;

    void Set(int parameter, const std::string& value) override;
    void Set(int parameter, const char* value) override;
    void Set(int parameter, int16_t value) override;
    void Set(int parameter, int32_t value) override;
    void Set(int parameter, int64_t value) override;
    void Set(int parameter, float value) override;
    void Set(int parameter, double value) override;
    void Set(int parameter, bool value) override;
    void Set(int parameter, const Date& value) override;
    void Set(int parameter, const Time& value) override;
    void Set(int parameter, const Timestamp& value) override;
    void Set(int parameter, const Blob& value) override;
    void SetScaled(int parameter, int64_t scaled) override;

    bool Get(int column, std::string& value) override;
    bool Get(int column, int16_t& value) override;
    bool Get(int column, int32_t& value) override;
    bool Get(int column, int64_t& value) override;
    bool Get(int column, float& value) override;
    bool Get(int column, double& value) override;
    bool Get(int column, bool& value) override;
    bool Get(int column, Date& value) override;
    bool Get(int column, Time& value) override;
    bool Get(int column, Timestamp& value) override;
    bool Get(int column, Blob& value) override;

    Database DatabasePtr() const override { return db; }
    Transaction TransactionPtr() const override { return tr; }

    // The transaction ended: the engine closed the cursor.
    void cursorLost() { cursorOpen = false; pendingRow = false; }
    // The connection goes away: the statement must be prepared again.
    void dropHandle();

    struct Param;
    struct Column;

private:
    Param& param(int parameter, const char* operation);
    Column& column(int column, const char* operation);
    Column& rowColumn(int column, const char* operation);
    void markSet(Param& p);
    void restore(Param& p);
    void sendAs(Param& p, short type, short length, void* data);
    void setText(Param& p, int parameter, const char* text, size_t length);
    void setScaled(Param& p, int parameter, int64_t scaled);
    void setInteger(Param& p, int parameter, int64_t value);
    void setReal(Param& p, int parameter, double value, const char* shortest, size_t length);
    void closeCursor();
    void unprepare();
    [[noreturn]] void outOfRange(int parameter);
    [[noreturn]] void incompatible(const char* operation, int number);

    Database db;
    Transaction tr;
    std::string sql;
    // The engine statement handle, which is zero while none is allocated.
    isc_stmt_handle handle = 0;
    int statementType = 0;
    bool prepared = false;
    bool cursorOpen = false;
    bool pendingRow = false;   // a procedure's single output row
    bool haveRow = false;
    std::vector<long long> inArea, outArea;   // XSQLDA storage, aligned
    XSQLDA* in = nullptr;
    XSQLDA* out = nullptr;
    std::vector<Param> params;
    std::vector<Column> columns;
    std::vector<long long> outBuffer;
    // Starts at 1 while each Param's generation starts at 0, so no parameter counts as set before
    // its first Set.
    unsigned generation = 1;
    int setCount = 0;
    ISC_STATUS_ARRAY status;
};

// One input parameter. Its XSQLVAR normally points at `buffer` with the
// described type (CHAR sent as VARCHAR); a value the kit does not convert
// itself is sent in its own type (`sendAs`) and the engine converts it.
struct StatementImpl::Param
{
    // var points into the input descriptor; the fields below keep its described attributes.
    XSQLVAR* var = nullptr;
    short type = 0;        // described type without the null bit
    short scale = 0;       // as described: 0 or negative
    short subtype = 0;
    short length = 0;
    bool overridden = false;
    // Starts at -1, the engine's NULL indicator, so a parameter that is never given a value is
    // sent as NULL.
    short indicator = -1;
    unsigned generation = 0;   // equals the statement's once set for this execute
    char* buffer = nullptr;
    std::string text;          // text sent as is
    // Room for a value kept in its own type, whose address can be handed to the engine; only one
    // member is in use at a time.
    union {
        int16_t i16;
        int32_t i32;
        int64_t i64;
        float f;
        double d;
        FB_BOOLEAN b;
        ISC_QUAD quad;
        ISC_TIMESTAMP ts;
    } scratch{};
};

struct StatementImpl::Column
{
    // One result column: its output descriptor entry, its type without the null bit, and the name,
    // alias and table it was described with.
    XSQLVAR* var = nullptr;
    short type = 0;        // without the null bit
    short indicator = 0;
    std::string name, alias, table;
};

// A blob of one database, used within the transaction given to BlobFactory. Its engine handle
// exists only between Create or Open and Close or Cancel.
class BlobImpl : public IBlob
{
public:
    BlobImpl(Database db, Transaction tr);
    ~BlobImpl() override;

    void Create() override;
    void Open() override;
    void Close() override;
    void Cancel() override;
    int Read(void* buffer, int size) override;
    void Write(const void* buffer, int size) override;
    void Save(const std::string& data) override;
    void Load(std::string& data) override;
    Database DatabasePtr() const override { return db; }
    Transaction TransactionPtr() const override { return tr; }

    // The blob id for a parameter; a blob being written is closed first.
    ISC_QUAD idForParameter();
    void setId(const ISC_QUAD& fetched);
    // Its transaction ended or its connection goes away: the engine handle is gone.
    void handleLost();

    DatabaseImpl* database() const { return static_cast<DatabaseImpl*>(db.intf()); }

private:
    // Closed, open for reading after Open, or open for writing after Create.
    enum class Mode { Closed, Reading, Writing };
    void endOwnTransaction();

    Database db;
    Transaction tr;
    isc_blob_handle handle = 0;
    isc_tr_handle ownTransaction = 0;   // reading after our transaction ended
    // Meaningful only while hasId is set, which happens through Create or setId and is undone when
    // a write is cancelled or lost.
    ISC_QUAD id{};
    bool hasId = false;
    Mode mode = Mode::Closed;
    // Status of the last engine call made through this blob.
    ISC_STATUS_ARRAY status;
};

} // namespace detail
} // namespace IBPP
