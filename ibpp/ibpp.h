#pragma once
// Quorvane's own small Firebird client kit over the Firebird C API.
// Only what the program uses; every engine failure is an IBPP::Exception.
//
// Usage:
//   IBPP::Database db = IBPP::DatabaseFactory(server, path, user, password,
//                                             role, charset, createParams);
//   db->Connect();                       // server empty: embedded engine
//   IBPP::Transaction tr = IBPP::TransactionFactory(db);   // write, concurrency, wait
//   tr->Start();
//   IBPP::Statement st = IBPP::StatementFactory(db, tr);
//   st->Prepare("insert into T values (?, ?)");             // dialect 3
//   st->Set(1, 42); st->Set(2, std::string("x")); st->Execute();
//   st->Prepare("select A, B from T");
//   st->Execute();
//   while (st->Fetch()) { int a; std::string b; st->Get(1, a); st->Get(2, b); }
//   tr->Commit();
//
// Handles (Database, Service, Transaction, Statement, Blob) are reference
// counted: copying one shares the object, the last release cleans up (a
// transaction still active is rolled back, a connection is detached). Using
// an empty handle throws LogicException. Column and parameter numbers count
// from 1. Get returns true when the value is NULL and then leaves the target
// untouched. Every parameter must be set (or SetNull) before each Execute.
// Objects of the kit are used from one thread only.

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace IBPP {

// Base of every failure the kit reports. The text is built once: for engine
// failures "<what the kit was doing>\nEngine Message :\n<engine lines>".
// No text ever holds a password or a connection parameter block.
class Exception : public std::exception
{
public:
    const char* what() const noexcept override { return text.c_str(); }
    const char* ErrorMessage() const noexcept { return text.c_str(); }

protected:
    explicit Exception(std::string fullText) : text(std::move(fullText)) {}

private:
    std::string text;
};

// Misuse of the kit (an empty handle, an unset parameter, a value out of
// range): no engine was asked, so the text has no "Engine Message" marker.
class LogicException : public Exception
{
public:
    explicit LogicException(const std::string& context) : Exception(context) {}
};

// A failure reported by the engine, with its SQL code (-803 for a duplicate
// key) and the engine's own error code (the first gds code of the status).
// The engine's lines are in the connection character set (it quotes names
// back as they were sent); the kit's own context is UTF-8.
class SQLException : public Exception
{
public:
    SQLException(const std::string& context, const std::string& engineLines,
                 int sqlCode, int engineCode, std::vector<int> engineCodes = {})
        : Exception(context + "\nEngine Message :\n" + engineLines),
          sql(sqlCode), engine(engineCode), codes(std::move(engineCodes)),
          linesAt(context.size() + 18)
    {
    }
    int SqlCode() const noexcept { return sql; }
    int EngineCode() const noexcept { return engine; }
    // Every gds code of the engine's status, in order (EngineCode first).
    const std::vector<int>& EngineCodes() const noexcept { return codes; }
    // The engine refused a value too long or too large for where it went
    // (string truncation, numeric value out of range), whatever the SQL
    // code: a parameter's value gives -303, a column's -802.
    bool ValueDoesNotFit() const noexcept;
    // Where the engine's lines begin in the text: the text up to there is
    // the kit's context and the marker.
    std::size_t EngineLinesOffset() const noexcept { return linesAt; }

private:
    int sql;
    int engine;
    std::vector<int> codes;
    std::size_t linesAt;
};

// Column and parameter types. Anything else the server may describe is
// sdUnknown, which callers refuse.
enum SDT {
    sdArray, sdBlob, sdDate, sdTime, sdTimestamp, sdString, sdSmallint,
    sdInteger, sdLargeint, sdFloat, sdDouble, sdBoolean, sdUnknown
};

// Transaction settings: access mode, isolation level, lock resolution.
enum TAM { amWrite, amRead };
enum TIL { ilConcurrency, ilReadDirty, ilReadCommitted, ilConsistency };
enum TLR { lrWait, lrNoWait };

// A calendar day, years 1 to 9999. The raw value is Firebird's day number
// (days since 17 November 1858). Invalid days throw LogicException.
class Date
{
public:
    Date() = default;                       // day number 0: 1858-11-17
    explicit Date(int firebirdDay) { SetDate(firebirdDay); }
    Date(int year, int month, int day) { SetDate(year, month, day); }

    void SetDate(int firebirdDay);
    void SetDate(int year, int month, int day);
    int GetDate() const { return day; }
    void GetDate(int& year, int& month, int& day) const;
    int Year() const;
    int Month() const;
    int Day() const;

    bool operator==(const Date& o) const { return day == o.day; }
    bool operator!=(const Date& o) const { return day != o.day; }

private:
    int day = 0;
};

// A time of day in ten-thousandths of a second since midnight.
class Time
{
public:
    Time() = default;
    explicit Time(int firebirdTime) { SetTime(firebirdTime); }
    Time(int hour, int minute, int second, int tenThousandths = 0)
    {
        SetTime(hour, minute, second, tenThousandths);
    }

    void SetTime(int firebirdTime);
    void SetTime(int hour, int minute, int second, int tenThousandths = 0);
    int GetTime() const { return time; }
    void GetTime(int& hour, int& minute, int& second, int& tenThousandths) const;
    int Hours() const { return time / 36000000; }
    int Minutes() const { return time / 600000 % 60; }
    int Seconds() const { return time / 10000 % 60; }
    int SubSeconds() const { return time % 10000; }

    bool operator==(const Time& o) const { return time == o.time; }
    bool operator!=(const Time& o) const { return time != o.time; }

private:
    int time = 0;
};

class Timestamp : public Date, public Time
{
public:
    Timestamp() = default;
    Timestamp(const Date& d, const Time& t) : Date(d), Time(t) {}
    Timestamp(int year, int month, int day, int hour = 0, int minute = 0,
              int second = 0, int tenThousandths = 0)
        : Date(year, month, day), Time(hour, minute, second, tenThousandths)
    {
    }

    bool operator==(const Timestamp& o) const
    {
        return GetDate() == o.GetDate() && GetTime() == o.GetTime();
    }
    bool operator!=(const Timestamp& o) const { return !(*this == o); }
};

// Intrusive reference count shared by every kit object.
class RefCounted
{
public:
    void AddRef() noexcept { ++refs; }
    void Release() noexcept
    {
        if (--refs == 0)
            delete this;
    }

protected:
    RefCounted() = default;
    virtual ~RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

private:
    int refs = 0;
};

[[noreturn]] void throwEmptyHandle();

// A counted handle. Copies share the object; -> on an empty handle throws.
template <class T>
class Ptr
{
public:
    Ptr() = default;
    Ptr(T* object) : p(object) { if (p) p->AddRef(); }
    Ptr(const Ptr& o) : p(o.p) { if (p) p->AddRef(); }
    Ptr(Ptr&& o) noexcept : p(o.p) { o.p = nullptr; }
    ~Ptr() { if (p) p->Release(); }
    Ptr& operator=(const Ptr& o)
    {
        if (o.p) o.p->AddRef();
        T* old = p;
        p = o.p;
        if (old) old->Release();
        return *this;
    }
    Ptr& operator=(Ptr&& o) noexcept
    {
        if (this != &o) {
            T* old = p;
            p = o.p;
            o.p = nullptr;
            if (old) old->Release();
        }
        return *this;
    }

    T* operator->() const
    {
        if (!p) throwEmptyHandle();
        return p;
    }
    T* intf() const noexcept { return p; }
    explicit operator bool() const noexcept { return p != nullptr; }
    bool operator==(const Ptr& o) const noexcept { return p == o.p; }
    bool operator!=(const Ptr& o) const noexcept { return p != o.p; }
    void clear() { *this = Ptr(); }

private:
    T* p = nullptr;
};

class IDatabase;
class IService;
class ITransaction;
class IStatement;
class IBlob;
using Database = Ptr<IDatabase>;
using Service = Ptr<IService>;
using Transaction = Ptr<ITransaction>;
using Statement = Ptr<IStatement>;
using Blob = Ptr<IBlob>;

// One connection. Connect can run again after Disconnect with the same
// parameters. Disconnect rolls back the connection's active transactions and
// frees its statements and blobs first (statements must be prepared again).
class IDatabase : public RefCounted
{
public:
    virtual void Connect() = 0;
    virtual bool Connected() = 0;
    virtual void Disconnect() = 0;
    // CREATE DATABASE with the factory's user, password and creation
    // parameters (e.g. "DEFAULT CHARACTER SET UTF8"); leaves it unconnected.
    virtual void Create(int dialect = 3) = 0;
    // Deletes the connected database's files and ends the connection.
    virtual void Drop() = 0;

    virtual const std::string& ServerName() const = 0;
    virtual const std::string& DatabaseName() const = 0;
    virtual const std::string& Username() const = 0;
    virtual const std::string& RoleName() const = 0;
    virtual const std::string& CharSet() const = 0;
    virtual const std::string& CreateParams() const = 0;
};

// The service manager: "service_mgr" embedded, "server:service_mgr" remote.
class IService : public RefCounted
{
public:
    virtual void Connect() = 0;
    virtual bool Connected() = 0;
    virtual void Disconnect() = 0;
    virtual void GetVersion(std::string& version) = 0;
};

class ITransaction : public RefCounted
{
public:
    virtual void Start() = 0;
    virtual bool Started() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual void CommitRetain() = 0;
    virtual void RollbackRetain() = 0;
    virtual Database DatabasePtr() const = 0;
};

class IStatement : public RefCounted
{
public:
    virtual void Prepare(const std::string& sql) = 0;
    // Runs the prepared statement; an open cursor is closed first.
    virtual void Execute() = 0;
    virtual void Execute(const std::string& sql) = 0;   // Prepare + Execute
    virtual bool Fetch() = 0;                           // next row, false at the end
    virtual void Close() = 0;                           // closes an open cursor
    virtual int AffectedRows() = 0;
    virtual const std::string& Sql() const = 0;

    virtual int Columns() = 0;
    virtual const char* ColumnName(int column) = 0;
    virtual const char* ColumnAlias(int column) = 0;
    virtual const char* ColumnTable(int column) = 0;
    virtual SDT ColumnType(int column) = 0;
    virtual int ColumnSubtype(int column) = 0;   // character set id or blob subtype
    virtual int ColumnSize(int column) = 0;      // bytes
    virtual int ColumnScale(int column) = 0;     // decimal places, 0 or more
    // The character set id the server describes a text column (CHAR,
    // VARCHAR, text BLOB) with: the connection's, or on a NONE connection
    // the column's own. -1 for other columns.
    virtual int ColumnCharset(int column) = 0;
    // CHAR(n): the server pads every value to the declared length.
    virtual bool ColumnFixedLength(int column) = 0;

    virtual int Parameters() = 0;
    virtual SDT ParameterType(int parameter) = 0;
    virtual int ParameterSubtype(int parameter) = 0;
    virtual int ParameterSize(int parameter) = 0;
    virtual int ParameterScale(int parameter) = 0;
    // As ColumnCharset, for a parameter.
    virtual int ParameterCharset(int parameter) = 0;

    virtual bool IsNull(int column) = 0;
    virtual void SetNull(int parameter) = 0;

    virtual void Set(int parameter, const std::string& value) = 0;
    virtual void Set(int parameter, const char* value) = 0;
    virtual void Set(int parameter, int16_t value) = 0;
    virtual void Set(int parameter, int32_t value) = 0;
    virtual void Set(int parameter, int64_t value) = 0;
    virtual void Set(int parameter, float value) = 0;
    virtual void Set(int parameter, double value) = 0;
    virtual void Set(int parameter, bool value) = 0;
    virtual void Set(int parameter, const Date& value) = 0;
    virtual void Set(int parameter, const Time& value) = 0;
    virtual void Set(int parameter, const Timestamp& value) = 0;
    virtual void Set(int parameter, const Blob& value) = 0;
    // A NUMERIC/DECIMAL (or integer) parameter from its raw scaled integer
    // (12.50 in NUMERIC(15,2) is 1250); out of the column's range throws.
    virtual void SetScaled(int parameter, int64_t scaled) = 0;

    // True when the column is NULL (the target is then left untouched).
    virtual bool Get(int column, std::string& value) = 0;
    virtual bool Get(int column, int16_t& value) = 0;
    virtual bool Get(int column, int32_t& value) = 0;
    virtual bool Get(int column, int64_t& value) = 0;
    virtual bool Get(int column, float& value) = 0;
    virtual bool Get(int column, double& value) = 0;
    virtual bool Get(int column, bool& value) = 0;
    virtual bool Get(int column, Date& value) = 0;
    virtual bool Get(int column, Time& value) = 0;
    virtual bool Get(int column, Timestamp& value) = 0;
    // An empty handle receives a new blob on this statement's connection.
    virtual bool Get(int column, Blob& value) = 0;

    virtual Database DatabasePtr() const = 0;
    virtual Transaction TransactionPtr() const = 0;
};

// A blob of one connection. Create + Write + Close makes a new one (then
// Statement::Set binds it); Open + Read + Close reads one fetched by
// Statement::Get. Save and Load do the whole text at once. A blob whose
// transaction has ended is read through another live transaction of the
// connection, or a short read-only one of its own.
class IBlob : public RefCounted
{
public:
    virtual void Create() = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void Cancel() = 0;
    virtual int Read(void* buffer, int size) = 0;   // bytes read, 0 at the end
    virtual void Write(const void* buffer, int size) = 0;
    virtual void Save(const std::string& data) = 0;
    virtual void Load(std::string& data) = 0;
    virtual Database DatabasePtr() const = 0;
    virtual Transaction TransactionPtr() const = 0;
};

Database DatabaseFactory(const std::string& server, const std::string& database,
                         const std::string& user = "", const std::string& password = "",
                         const std::string& role = "", const std::string& charset = "",
                         const std::string& params = "");
Service ServiceFactory(const std::string& server, const std::string& user,
                       const std::string& password);
Transaction TransactionFactory(Database db, TAM access = amWrite,
                               TIL isolation = ilConcurrency, TLR lockResolution = lrWait);
Statement StatementFactory(Database db, Transaction tr);
Blob BlobFactory(Database db, Transaction tr);

// Once used, the client library answers SIGINT and SIGTERM by ending every
// attachment of the process, which then runs on without its connections.
// With a handler given, the library keeps its attachments on these signals
// and calls the handler instead, from a thread of its own, so that the
// program ends its work itself. Any time before or after the first use;
// false when the library refused the request.
bool KeepAttachmentsOnSignal(void (*onSignal)());

// The library puts its own SIGINT and SIGTERM handlers in place once per
// process, at the first attach, even over a signal the process ignores.
// This has it do so now, through an attach it refuses at once (before any
// file or server is reached), so that the caller can put back afterwards
// what it ignores.
void InstallLibrarySignalHandlers();

} // namespace IBPP
