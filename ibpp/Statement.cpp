// Prepared statements: parameters are bound into buffers laid out once at
// Prepare, so Set and Execute allocate nothing and build no text unless
// something fails.
#include "ibpp/KitInternal.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace IBPP {
namespace detail {

namespace {

// Powers of ten from 10^0 to 10^18, the largest that fits int64_t. Every use checks the index is
// at most 18 first.
const int64_t powersOfTen[19] = {
    1LL, 10LL, 100LL, 1000LL, 10000LL, 100000LL, 1000000LL, 10000000LL, 100000000LL,
    1000000000LL, 10000000000LL, 100000000000LL, 1000000000000LL, 10000000000000LL,
    100000000000000LL, 1000000000000000LL, 10000000000000000LL, 100000000000000000LL,
    1000000000000000000LL};

// Maps an engine type, whose nullable bit every caller has already stripped, to the library's SDT.
// CHAR and VARCHAR both become sdString, DOUBLE and D_FLOAT sdDouble, and anything unlisted
// sdUnknown.
SDT typeOf(short type)
{
    switch (type) {
    case SQL_ARRAY: return sdArray;
    case SQL_BLOB: return sdBlob;
    case SQL_TYPE_DATE: return sdDate;
    case SQL_TYPE_TIME: return sdTime;
    case SQL_TIMESTAMP: return sdTimestamp;
    case SQL_TEXT:
    case SQL_VARYING: return sdString;
    case SQL_SHORT: return sdSmallint;
    case SQL_LONG: return sdInteger;
    case SQL_INT64: return sdLargeint;
    case SQL_FLOAT: return sdFloat;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return sdDouble;
    case SQL_BOOLEAN: return sdBoolean;
    default: return sdUnknown;
    }
}

// Bytes a value of the type occupies in a data buffer. VARCHAR gets 2 more for its length prefix,
// so VARCHAR(10) takes 12. Unlisted types fall back to the described length, or 0 when that is not
// positive.
size_t bufferSize(short type, short length)
{
    switch (type) {
    case SQL_VARYING: return static_cast<size_t>(length) + 2;
    case SQL_TEXT: return static_cast<size_t>(length);
    case SQL_SHORT: return 2;
    case SQL_LONG:
    case SQL_FLOAT:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME: return 4;
    case SQL_BOOLEAN: return 1;
    case SQL_NULL: return 0;
    case SQL_INT64:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
    case SQL_TIMESTAMP:
    case SQL_BLOB:
    case SQL_ARRAY: return 8;
    default: return length > 0 ? static_cast<size_t>(length) : 0;
    }
}

// Reads a decimal number ("-12.345", "1e+20", surrounding blanks allowed)
// into an integer scaled by 10^scale, rounding half away from zero at the
// last kept digit. False when the text is no number or does not fit.
bool parseScaled(const char* text, size_t length, int scale, int64_t& result)
{
    const char* p = text;
    const char* end = text + length;
    // Only spaces and tabs are trimmed, from both ends, before the sign is read.
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    while (end > p && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    // Leading zeros are never stored, so the 64 slots hold significant digits only. A 65th makes
    // the text unreadable rather than silently dropping precision.
    char digits[64];
    int count = 0;          // significant digits kept in `digits`
    int exponent = 0;       // value = digits * 10^exponent
    bool anyDigit = false, afterPoint = false;
    for (; p < end; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            // A zero before any significant digit is dropped, but after the point it still moves
            // the exponent: "0.004" keeps digits "4" with exponent -3.
            if (count == 0 && c == '0') {
                if (afterPoint)
                    --exponent;
                continue;
            }
            if (count == static_cast<int>(sizeof digits))
                return false;
            digits[count++] = c;
            if (afterPoint)
                --exponent;
        } else if (c == '.' && !afterPoint) {
            afterPoint = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return false;
    // from_chars does not take a leading '+', so one is skipped by hand. The exponent must run to
    // the end of the text, so "1e" and "1e5x" fail.
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        int e = 0;
        auto [next, ec] = std::from_chars(p + (p < end && *p == '+'), end, e);
        if (ec != std::errc() || next != end)
            return false;
        exponent += e;
        p = end;
    }
    if (p != end)
        return false;
    const int shift = exponent + scale;       // digits * 10^shift is the result
    // keep counts the digits left after dropping those below the target scale. "-12.345" at scale
    // 2 gives digits 12345, exponent -3, shift -1 and keep 4, so value is 1234. Then digits[4] is
    // '5', which rounds it to 1235, and the result is -1235.
    int keep = count + (shift < 0 ? shift : 0);
    int64_t value = 0;
    for (int i = 0; i < keep && i < count; ++i) {
        if (__builtin_mul_overflow(value, 10, &value) ||
            __builtin_add_overflow(value, digits[i] - '0', &value))
            return false;
    }
    // A positive shift appends zeros: "1e+20" at scale 0 has shift 20 and fails. A negative keep,
    // as in "0.0004" at scale 2 (keep -1), leaves 0 with no rounding.
    if (shift > 0) {
        if (count == 0)
            value = 0;
        else if (shift > 18 || __builtin_mul_overflow(value, powersOfTen[shift], &value))
            return false;
    } else if (keep >= 0 && keep < count && digits[keep] >= '5') {
        if (__builtin_add_overflow(value, 1, &value))
            return false;
    }
    result = negative ? -value : value;
    return true;
}

// Reads SHORT, LONG or INT64 data by its width after masking off the nullable bit. Any other type
// is read as 8 bytes, so callers pass only these three.
int64_t readInteger(const XSQLVAR* var)
{
    switch (var->sqltype & ~1) {
    case SQL_SHORT: return *reinterpret_cast<const int16_t*>(var->sqldata);
    case SQL_LONG: return *reinterpret_cast<const int32_t*>(var->sqldata);
    default: return *reinterpret_cast<const int64_t*>(var->sqldata);
    }
}

// The scaled integer as exact decimal text.
void scaledText(int64_t value, int scale, std::string& out)
{
    // Example: value -5 at scale 2 gives digits "5", padded to "005", then "0.05", so out is
    // "-0.05". At scale 0 or below the digits are used unchanged.
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    std::string digits(buffer, end);
    bool negative = false;
    if (!digits.empty() && digits[0] == '-') {
        negative = true;
        digits.erase(0, 1);
    }
    if (scale > 0) {
        if (static_cast<int>(digits.size()) <= scale)
            digits.insert(0, static_cast<size_t>(scale) + 1 - digits.size(), '0');
        digits.insert(digits.size() - static_cast<size_t>(scale), 1, '.');
    }
    out = negative ? "-" + digits : digits;
}

// Writes v as exactly two digits, which is correct only for 0 to 99, as for months and days.
void twoDigits(std::string& out, int v)
{
    out += static_cast<char>('0' + v / 10);
    out += static_cast<char>('0' + v % 10);
}

// Appends the date as year-month-day, with the year padded to at least four digits.
void dateText(const Date& d, std::string& out)
{
    int y, m, day;
    d.GetDate(y, m, day);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-", y);
    out += buffer;
    twoDigits(out, m);
    out += '-';
    twoDigits(out, day);
}

// Appends hours:minutes:seconds and a four-digit sub-second part.
void timeText(const Time& t, std::string& out)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%04d", t.Hours(), t.Minutes(),
                  t.Seconds(), t.SubSeconds());
    out += buffer;
}

std::string numberText(int n) { return std::to_string(n); }

} // namespace

// Adds this statement to the lists of its database and its transaction. The destructor removes it
// from both, so those lists never keep a pointer past its lifetime.
StatementImpl::StatementImpl(Database db, Transaction tr) : db(db), tr(tr)
{
    static_cast<DatabaseImpl*>(db.intf())->statements.push_back(this);
    static_cast<TransactionImpl*>(tr.intf())->statements.push_back(this);
}

StatementImpl::~StatementImpl()
{
    dropHandle();
    unregister(static_cast<TransactionImpl*>(tr.intf())->statements, this);
    unregister(static_cast<DatabaseImpl*>(db.intf())->statements, this);
}

// Frees the engine handle only while the database is still attached. Either way it clears the
// handle, cursor and row state and discards the description, so the next Prepare allocates a new
// handle.
void StatementImpl::dropHandle()
{
    if (handle && static_cast<DatabaseImpl*>(db.intf())->handle)
        isc_dsql_free_statement(status, &handle, DSQL_drop);
    handle = 0;
    cursorOpen = false;
    pendingRow = false;
    unprepare();
}

// Forgets the prepared description but keeps the engine handle, so Prepare can reuse it.
void StatementImpl::unprepare()
{
    prepared = false;
    haveRow = false;
    params.clear();
    columns.clear();
    in = out = nullptr;
    statementType = 0;
}

void StatementImpl::closeCursor()
{
    // The flag is cleared before the call, so the statement counts as closed whatever the engine
    // answers.
    if (cursorOpen) {
        cursorOpen = false;
        isc_dsql_free_statement(status, &handle, DSQL_close);
        // A failure here means the engine already closed it.
    }
}

void StatementImpl::Prepare(const std::string& text)
{
    DatabaseImpl* d = static_cast<DatabaseImpl*>(db.intf());
    TransactionImpl* t = static_cast<TransactionImpl*>(tr.intf());
    // Preparing needs an attached database and a started transaction.
    if (!d->handle)
        throwLogic("Statement::Prepare: the database is not connected");
    if (!t->handle)
        throwLogic("Statement::Prepare: the transaction is not started");
    // Any open cursor is closed and the old description discarded first. If preparing fails below,
    // the statement stays unprepared.
    closeCursor();
    pendingRow = false;
    unprepare();
    sql = text;
    // The engine handle is allocated once and reused by later Prepare calls on this statement.
    if (!handle) {
        isc_dsql_allocate_statement(status, &d->handle, &handle);
        if (failed(status)) {
            handle = 0;
            throwSql("Statement::Prepare: cannot allocate a statement", status);
        }
    }

    // Descriptor storage is a vector of long long so the XSQLDA is 8-aligned; the extra element
    // covers the truncating division. sqln is the capacity and sqld what the engine reports.
    auto allocate = [](std::vector<long long>& area, int n) {
        area.assign(XSQLDA_LENGTH(n) / sizeof(long long) + 1, 0);
        XSQLDA* da = reinterpret_cast<XSQLDA*>(area.data());
        da->version = SQLDA_VERSION1;
        da->sqln = static_cast<ISC_SHORT>(n);
        return da;
    };

    // There is room for 16 result columns at first, and the prepare call describes the outputs
    // into it.
    out = allocate(outArea, 16);
    const unsigned short length = sql.size() <= 65535 ? static_cast<unsigned short>(sql.size()) : 0;
    isc_dsql_prepare(status, &t->handle, &handle, length, sql.c_str(), SQL_DIALECT_V6, out);
    if (failed(status)) {
        out = nullptr;
        throwSql("Statement::Prepare: cannot prepare the statement", status);
    }
    // With more columns than room, say 20, sqld is 20, so the area is rebuilt for 20 and described
    // again.
    if (out->sqld > out->sqln) {
        const int n = out->sqld;
        out = allocate(outArea, n);
        isc_dsql_describe(status, &handle, SQLDA_VERSION1, out);
        if (failed(status)) {
            out = nullptr;
            throwSql("Statement::Prepare: cannot describe the result columns", status);
        }
    }

    const char typeItem[] = {isc_info_sql_stmt_type};
    char answer[16];
    isc_dsql_sql_info(status, &handle, sizeof typeItem, typeItem, sizeof answer, answer);
    if (failed(status))
        throwSql("Statement::Prepare: cannot ask for the statement type", status);
    // The answer holds the item code, a 2-byte length n and an n-byte value, which is the
    // statement type.
    if (answer[0] == isc_info_sql_stmt_type) {
        const short n = static_cast<short>(isc_vax_integer(answer + 1, 2));
        statementType = static_cast<int>(isc_vax_integer(answer + 3, n));
    }
    // Statements that start, commit or roll back a transaction are refused. The statement stays
    // unprepared, but the handle remains allocated.
    if (statementType == isc_info_sql_stmt_start_trans ||
        statementType == isc_info_sql_stmt_commit ||
        statementType == isc_info_sql_stmt_rollback)
        throwLogic("Statement::Prepare: transaction control goes through IBPP::Transaction, "
                   "not through SQL");

    in = allocate(inArea, 8);
    // Parameters start with room for 8 and are described again into a larger area when there are
    // more.
    isc_dsql_describe_bind(status, &handle, SQLDA_VERSION1, in);
    if (failed(status))
        throwSql("Statement::Prepare: cannot describe the parameters", status);
    if (in->sqld > in->sqln) {
        const int n = in->sqld;
        in = allocate(inArea, n);
        isc_dsql_describe_bind(status, &handle, SQLDA_VERSION1, in);
        if (failed(status))
            throwSql("Statement::Prepare: cannot describe the parameters", status);
    }

    // One buffer for every result column and parameter, each 8-aligned.
    size_t total = 0;
    // Returns the current offset and rounds each size up to a multiple of 8. A VARCHAR(10) takes
    // 12 bytes and reserves 16.
    auto reserve = [&total](size_t size) {
        const size_t at = total;
        total += (size + 7) & ~size_t(7);
        return at;
    };
    std::vector<size_t> outAt(static_cast<size_t>(out->sqld)), inAt(static_cast<size_t>(in->sqld));
    for (int i = 0; i < out->sqld; ++i) {
        XSQLVAR& v = out->sqlvar[i];
        // Only offsets are stored in these passes. Pointers are taken once outBuffer has its final
        // size, because assign may move its storage.
        outAt[i] = reserve(bufferSize(static_cast<short>(v.sqltype & ~1), v.sqllen));
    }
    for (int i = 0; i < in->sqld; ++i) {
        XSQLVAR& v = in->sqlvar[i];
        short type = static_cast<short>(v.sqltype & ~1);
        if (type == SQL_TEXT)
            type = SQL_VARYING;   // CHAR parameters take text of any shorter length
        inAt[i] = reserve(bufferSize(type, v.sqllen));
    }
    // One zeroed block holds every column buffer followed by every parameter buffer. The
    // descriptors point into it, so it must not be reallocated while the statement is prepared.
    outBuffer.assign(total / sizeof(long long) + 1, 0);
    char* base = reinterpret_cast<char*>(outBuffer.data());

    columns.resize(static_cast<size_t>(out->sqld));
    // Each column descriptor is marked nullable, so the engine always reports NULL through the
    // column's own indicator, and it gets its slice of the buffer. sqlind and var point into
    // columns and params, so neither vector may be resized until the next Prepare.
    for (int i = 0; i < out->sqld; ++i) {
        XSQLVAR& v = out->sqlvar[i];
        Column& c = columns[i];
        c.var = &v;
        c.type = static_cast<short>(v.sqltype & ~1);
        c.name.assign(v.sqlname, static_cast<size_t>(v.sqlname_length));
        c.alias.assign(v.aliasname, static_cast<size_t>(v.aliasname_length));
        c.table.assign(v.relname, static_cast<size_t>(v.relname_length));
        v.sqltype = static_cast<ISC_SHORT>(c.type | 1);
        v.sqldata = base + outAt[i];
        v.sqlind = &c.indicator;
    }
    params.resize(static_cast<size_t>(in->sqld));
    // Parameters start as NULL (indicator -1) and unset in every generation. Each keeps its
    // described type, scale, sub-type and length, so restore can return the descriptor to them
    // after sendAs.
    for (int i = 0; i < in->sqld; ++i) {
        XSQLVAR& v = in->sqlvar[i];
        Param& p = params[i];
        p.var = &v;
        p.type = static_cast<short>(v.sqltype & ~1);
        if (p.type == SQL_TEXT)
            p.type = SQL_VARYING;
        p.scale = v.sqlscale;
        p.subtype = v.sqlsubtype;
        p.length = v.sqllen;
        p.buffer = base + inAt[i];
        p.indicator = -1;
        p.generation = 0;
        p.overridden = false;
        v.sqltype = static_cast<ISC_SHORT>(p.type | 1);
        v.sqldata = p.buffer;
        v.sqlind = &p.indicator;
    }
    // A new generation makes every parameter count as unset until Set or SetNull is called on it.
    ++generation;
    setCount = 0;
    prepared = true;
}

void StatementImpl::Execute(const std::string& text)
{
    Prepare(text);
    Execute();
}

void StatementImpl::Execute()
{
    if (!prepared)
        throwLogic("Statement::Execute: no statement is prepared");
    TransactionImpl* t = static_cast<TransactionImpl*>(tr.intf());
    if (!t->handle)
        throwLogic("Statement::Execute: the transaction is not started");
    // setCount equal to the parameter count means all were set in this generation. The
    // per-parameter scan runs only when one is unset, and it names the first such parameter.
    if (setCount != static_cast<int>(params.size())) {
        for (size_t i = 0; i < params.size(); ++i)
            if (params[i].generation != generation)
                throwLogic("Statement::Execute: parameter " + numberText(static_cast<int>(i) + 1) +
                           " has not been set");
    }
    closeCursor();
    pendingRow = false;
    haveRow = false;
    // Bumping the generation means each parameter must be set again, by Set or SetNull, before the
    // next Execute, even though its bytes stay in the buffer.
    ++generation;
    setCount = 0;
    // The engine gets no input descriptor when the statement has no parameters.
    XSQLDA* input = params.empty() ? nullptr : in;
    // A procedure with outputs returns its single row straight into the column buffers. pendingRow
    // lets the next Fetch hand that row out without calling the engine.
    if (statementType == isc_info_sql_stmt_exec_procedure && !columns.empty()) {
        isc_dsql_execute2(status, &t->handle, &handle, SQLDA_VERSION1, input, out);
        if (failed(status))
            throwSql("Statement::Execute: the statement failed", status);
        pendingRow = true;
        return;
    }
    isc_dsql_execute(status, &t->handle, &handle, SQLDA_VERSION1, input);
    if (failed(status))
        throwSql("Statement::Execute: the statement failed", status);
    // Only SELECT statements leave a cursor open for Fetch.
    if (statementType == isc_info_sql_stmt_select ||
        statementType == isc_info_sql_stmt_select_for_upd)
        cursorOpen = true;
}

bool StatementImpl::Fetch()
{
    // The procedure's row is served once; the next call falls through to the no-cursor case.
    if (pendingRow) {
        pendingRow = false;
        haveRow = true;
        return true;
    }
    if (!cursorOpen) {
        haveRow = false;
        // For an executed procedure, an absent or already delivered row reads as the end of rows
        // rather than an error.
        if (statementType == isc_info_sql_stmt_exec_procedure && prepared)
            return false;
        throwLogic("Statement::Fetch: no result set is open");
    }
    const ISC_STATUS rc = isc_dsql_fetch(status, &handle, SQLDA_VERSION1, out);
    // Status 100 is the end of rows. The cursor is then closed, so a further Fetch throws until
    // the statement is executed again.
    if (rc == 100) {
        haveRow = false;
        closeCursor();
        return false;
    }
    if (rc != 0) {
        haveRow = false;
        throwSql("Statement::Fetch: cannot fetch the next row", status);
    }
    haveRow = true;
    return true;
}

// Ends any cursor and drops an undelivered procedure row; the statement stays prepared and can be
// executed again.
void StatementImpl::Close()
{
    closeCursor();
    pendingRow = false;
    haveRow = false;
}

int StatementImpl::AffectedRows()
{
    if (!prepared)
        throwLogic("Statement::AffectedRows: no statement is prepared");
    const char item[] = {isc_info_sql_records};
    char answer[64];
    isc_dsql_sql_info(status, &handle, sizeof item, item, sizeof answer, answer);
    if (failed(status))
        throwSql("Statement::AffectedRows: cannot ask for the row counts", status);
    if (answer[0] != isc_info_sql_records)
        return 0;
    int selects = 0, changes = 0;
    // The answer has the records item and its 2-byte length, then sub-items from answer+3: a code,
    // a 2-byte length n and an n-byte count, until isc_info_end. A length that is negative or runs
    // past the 64 bytes stops the scan, keeping the counts read so far.
    const char* p = answer + 3;
    const char* end = answer + sizeof answer;
    while (p + 3 <= end && *p != isc_info_end) {
        const char code = *p;
        const short n = static_cast<short>(isc_vax_integer(p + 1, 2));
        if (n < 0 || p + 3 + n > end)
            break;
        const int count = static_cast<int>(isc_vax_integer(p + 3, n));
        if (code == isc_info_req_select_count)
            selects = count;
        else if (code == isc_info_req_insert_count || code == isc_info_req_update_count ||
                 code == isc_info_req_delete_count)
            changes += count;
        p += 3 + n;
    }
    // A SELECT reports its select count; any other statement reports the sum of inserted, updated
    // and deleted rows.
    return statementType == isc_info_sql_stmt_select ? selects : changes;
}

// ---- description ------------------------------------------------------

StatementImpl::Column& StatementImpl::column(int number, const char* operation)
{
    // Columns are numbered from 1. The operation name only shapes the error text, as in
    // "Statement::Get: column 5 does not exist (the statement has 3)".
    if (!prepared)
        throwLogic(std::string("Statement::") + operation + ": no statement is prepared");
    if (number < 1 || number > static_cast<int>(columns.size()))
        throwLogic(std::string("Statement::") + operation + ": column " + numberText(number) +
                   " does not exist (the statement has " +
                   std::to_string(columns.size()) + ")");
    return columns[static_cast<size_t>(number) - 1];
}

// Like column, but also requires a fetched row, as every value read does.
StatementImpl::Column& StatementImpl::rowColumn(int number, const char* operation)
{
    Column& c = column(number, operation);
    if (!haveRow)
        throwLogic(std::string("Statement::") + operation + ": no row has been fetched");
    return c;
}

// Parameters are numbered from 1 and checked like columns.
StatementImpl::Param& StatementImpl::param(int number, const char* operation)
{
    if (!prepared)
        throwLogic(std::string("Statement::") + operation + ": no statement is prepared");
    if (number < 1 || number > static_cast<int>(params.size()))
        throwLogic(std::string("Statement::") + operation + ": parameter " + numberText(number) +
                   " does not exist (the statement has " +
                   std::to_string(params.size()) + ")");
    return params[static_cast<size_t>(number) - 1];
}

int StatementImpl::Columns()
{
    if (!prepared)
        throwLogic("Statement::Columns: no statement is prepared");
    return static_cast<int>(columns.size());
}

// The returned pointers refer to the column's strings, which the next Prepare clears.
const char* StatementImpl::ColumnName(int n) { return column(n, "ColumnName").name.c_str(); }
const char* StatementImpl::ColumnAlias(int n) { return column(n, "ColumnAlias").alias.c_str(); }
const char* StatementImpl::ColumnTable(int n) { return column(n, "ColumnTable").table.c_str(); }
SDT StatementImpl::ColumnType(int n) { return typeOf(column(n, "ColumnType").type); }
int StatementImpl::ColumnSubtype(int n) { return column(n, "ColumnSubtype").var->sqlsubtype; }
int StatementImpl::ColumnSize(int n) { return column(n, "ColumnSize").var->sqllen; }
// The engine stores scale as a negative count of decimal places, so NUMERIC(9,2) reports 2 here.
int StatementImpl::ColumnScale(int n) { return -column(n, "ColumnScale").var->sqlscale; }
// Only CHAR columns count as fixed-length; VARCHAR does not.
bool StatementImpl::ColumnFixedLength(int n) { return column(n, "ColumnFixedLength").type == SQL_TEXT; }

namespace {
// Text carries its set in the sub-type, a text blob in the scale; the
// high byte is the collation.
int describedCharset(short type, int subtype, int scale)
{
    // Example: a sub-type of 0x0304 gives character set 4. Types other than text and text blobs
    // give -1.
    if (type == SQL_TEXT || type == SQL_VARYING)
        return subtype & 0xFF;
    if (type == SQL_BLOB && subtype == 1)
        return scale & 0xFF;
    return -1;
}
} // namespace

int StatementImpl::ColumnCharset(int n)
{
    const Column& c = column(n, "ColumnCharset");
    return describedCharset(c.type, c.var->sqlsubtype, c.var->sqlscale);
}

int StatementImpl::Parameters()
{
    if (!prepared)
        throwLogic("Statement::Parameters: no statement is prepared");
    return static_cast<int>(params.size());
}

SDT StatementImpl::ParameterType(int n) { return typeOf(param(n, "ParameterType").type); }
int StatementImpl::ParameterSubtype(int n) { return param(n, "ParameterSubtype").subtype; }
int StatementImpl::ParameterSize(int n) { return param(n, "ParameterSize").length; }
// Negated as for columns, so it is the count of decimal places.
int StatementImpl::ParameterScale(int n) { return -param(n, "ParameterScale").scale; }

int StatementImpl::ParameterCharset(int n)
{
    const Param& p = param(n, "ParameterCharset");
    return describedCharset(p.type, p.subtype, p.scale);
}

// ---- parameters -------------------------------------------------------

void StatementImpl::markSet(Param& p)
{
    // Sets the indicator to 0 (not NULL) and counts the parameter once per generation, however
    // often it is set.
    p.indicator = 0;
    if (p.generation != generation) {
        p.generation = generation;
        ++setCount;
    }
}

void StatementImpl::restore(Param& p)
{
    // Undoes sendAs: the descriptor goes back to the described type, length, scale and sub-type,
    // and to the parameter's own buffer. Each direct write into p.buffer calls this first.
    if (p.overridden) {
        p.var->sqltype = static_cast<ISC_SHORT>(p.type | 1);
        p.var->sqllen = p.length;
        p.var->sqlscale = p.scale;
        p.var->sqlsubtype = p.subtype;
        p.var->sqldata = p.buffer;
        p.overridden = false;
    }
}

// Makes the engine receive the value as another type and convert it. data points into the Param
// (its scratch or text), which must stay unchanged until Execute. Scale is cleared because the
// value is unscaled. A text's sub-type is kept for a text parameter, so its character set still
// applies.
void StatementImpl::sendAs(Param& p, short type, short length, void* data)
{
    p.var->sqltype = static_cast<ISC_SHORT>(type | 1);
    p.var->sqllen = length;
    p.var->sqlscale = 0;
    if (type != SQL_TEXT || p.type != SQL_VARYING)
        p.var->sqlsubtype = 0;
    p.var->sqldata = static_cast<char*>(data);
    p.overridden = true;
}

void StatementImpl::outOfRange(int number)
{
    throwLogic("Statement::Set: the value is out of range for parameter " + numberText(number));
}

// The operation name's first letter picks the wording: Set and SetScaled name a parameter, Get
// names a column.
void StatementImpl::incompatible(const char* operation, int number)
{
    throwLogic(std::string("Statement::") + operation + ": incompatible type for " +
               (operation[0] == 'S' ? "parameter " : "column ") + numberText(number));
}

void StatementImpl::setScaled(Param& p, int number, int64_t scaled)
{
    // scaled is already in units of the parameter's last decimal. SMALLINT and INTEGER check that
    // it fits their width, while BIGINT takes any 64-bit value.
    restore(p);
    switch (p.type) {
    case SQL_SHORT:
        if (scaled < std::numeric_limits<int16_t>::min() || scaled > std::numeric_limits<int16_t>::max())
            outOfRange(number);
        *reinterpret_cast<int16_t*>(p.buffer) = static_cast<int16_t>(scaled);
        break;
    case SQL_LONG:
        if (scaled < std::numeric_limits<int32_t>::min() || scaled > std::numeric_limits<int32_t>::max())
            outOfRange(number);
        *reinterpret_cast<int32_t*>(p.buffer) = static_cast<int32_t>(scaled);
        break;
    default:
        *reinterpret_cast<int64_t*>(p.buffer) = scaled;
        break;
    }
    markSet(p);
}

void StatementImpl::setInteger(Param& p, int number, int64_t value)
{
    switch (p.type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        // Whole numbers are scaled up to the parameter's decimals: 7 into NUMERIC(9,2) (scale -2)
        // becomes 700. More than 18 decimals, or an overflow, is out of range.
        int64_t scaled = value;
        if (p.scale < 0 &&
            (-p.scale > 18 || __builtin_mul_overflow(value, powersOfTen[-p.scale], &scaled)))
            outOfRange(number);
        setScaled(p, number, scaled);
        return;
    }
    case SQL_FLOAT:
        restore(p);
        *reinterpret_cast<float*>(p.buffer) = static_cast<float>(value);
        break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        restore(p);
        *reinterpret_cast<double*>(p.buffer) = static_cast<double>(value);
        break;
    case SQL_BLOB:
    case SQL_ARRAY:
        incompatible("Set", number);
    // Other types, such as text or dates, get the value as a BIGINT for the engine to convert.
    default:
        p.scratch.i64 = value;
        sendAs(p, SQL_INT64, 8, &p.scratch.i64);
        break;
    }
    markSet(p);
}

void StatementImpl::setReal(Param& p, int number, double value, const char* shortest, size_t length)
{
    switch (p.type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        // Round the decimal form, not the binary fraction: 12.345 -> 12.35.
        int64_t scaled;
        // shortest is the shortest decimal text of the value, which parseScaled rounds at the
        // parameter's scale. Infinities, NaN and values that do not fit 64 bits are out of range.
        if (!std::isfinite(value) || !parseScaled(shortest, length, -p.scale, scaled))
            outOfRange(number);
        setScaled(p, number, scaled);
        return;
    }
    case SQL_FLOAT:
        restore(p);
        *reinterpret_cast<float*>(p.buffer) = static_cast<float>(value);
        break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        restore(p);
        *reinterpret_cast<double*>(p.buffer) = value;
        break;
    case SQL_BLOB:
    case SQL_ARRAY:
        incompatible("Set", number);
    default:
        // Other types get the value as a DOUBLE for the engine to convert.
        p.scratch.d = value;
        sendAs(p, SQL_DOUBLE, 8, &p.scratch.d);
        break;
    }
    markSet(p);
}

void StatementImpl::setText(Param& p, int number, const char* text, size_t length)
{
    // Text that fits a VARCHAR parameter, or a CHAR one bound as VARCHAR, is copied in after its
    // 2-byte length. Longer text falls through and is sent to the engine as text.
    if (p.type == SQL_VARYING && length <= static_cast<size_t>(p.length)) {
        restore(p);
        *reinterpret_cast<ISC_USHORT*>(p.buffer) = static_cast<ISC_USHORT>(length);
        std::memcpy(p.buffer + 2, text, length);
        markSet(p);
        return;
    }
    // An integer or NUMERIC parameter takes decimal text directly: "12.345" at scale -2 stores
    // 1235. Text that does not parse goes on to the engine as text.
    if (p.type == SQL_SHORT || p.type == SQL_LONG || p.type == SQL_INT64) {
        int64_t scaled;
        if (parseScaled(text, length, -p.scale, scaled)) {
            setScaled(p, number, scaled);
            return;
        }
    }
    if (p.type == SQL_ARRAY)
        incompatible("Set", number);
    // The descriptor length is a short, so 32767 bytes is the limit for text sent as text.
    if (length > 32767)
        throwLogic("Statement::Set: the text for parameter " + numberText(number) +
                   " is longer than 32767 bytes");
    // The engine converts (or refuses, e.g. a string too long for its column).
    p.text.assign(text, length);
    sendAs(p, SQL_TEXT, static_cast<short>(length), &p.text[0]);
    markSet(p);
}

void StatementImpl::SetNull(int number)
{
    Param& p = param(number, "SetNull");
    // markSet sets the indicator to 0, so NULL has to be written after it. The old value stays in
    // the buffer but is not sent.
    markSet(p);
    p.indicator = -1;
}

void StatementImpl::Set(int number, const std::string& value)
{
    setText(param(number, "Set"), number, value.data(), value.size());
}

void StatementImpl::Set(int number, const char* value)
{
    // A null pointer is refused rather than read as NULL, which is what SetNull is for.
    if (!value)
        throwLogic("Statement::Set: a null text pointer for parameter " + numberText(number));
    setText(param(number, "Set"), number, value, std::strlen(value));
}

void StatementImpl::Set(int number, int16_t value) { setInteger(param(number, "Set"), number, value); }

void StatementImpl::Set(int number, int32_t value)
{
    Param& p = param(number, "Set");
    // Fast path for a plain INTEGER whose descriptor sendAs has not redirected. Otherwise
    // setInteger runs, which calls restore first.
    if (p.type == SQL_LONG && p.scale == 0 && !p.overridden) {
        *reinterpret_cast<int32_t*>(p.buffer) = value;
        markSet(p);
        return;
    }
    setInteger(p, number, value);
}

void StatementImpl::Set(int number, int64_t value) { setInteger(param(number, "Set"), number, value); }

// The value is already scaled: 1235 sets 12.35 into a parameter with two decimals. Only integer
// and NUMERIC types take it.
void StatementImpl::SetScaled(int number, int64_t scaled)
{
    Param& p = param(number, "SetScaled");
    if (p.type != SQL_SHORT && p.type != SQL_LONG && p.type != SQL_INT64)
        incompatible("SetScaled", number);
    setScaled(p, number, scaled);
}

void StatementImpl::Set(int number, float value)
{
    Param& p = param(number, "Set");
    char text[32];
    size_t length = 0;
    // The decimal text is needed only to round into an integer or NUMERIC parameter. For other
    // types length stays 0 and the text is never read.
    if (p.type == SQL_SHORT || p.type == SQL_LONG || p.type == SQL_INT64) {
        auto r = std::to_chars(text, text + sizeof text, value);
        length = static_cast<size_t>(r.ptr - text);
    }
    // A FLOAT parameter takes the value directly, without widening to double.
    if (p.type == SQL_FLOAT) {
        restore(p);
        *reinterpret_cast<float*>(p.buffer) = value;
        markSet(p);
        return;
    }
    setReal(p, number, value, text, length);
}

void StatementImpl::Set(int number, double value)
{
    Param& p = param(number, "Set");
    char text[32];
    size_t length = 0;
    // As for float, the text serves only integer and NUMERIC parameters.
    if (p.type == SQL_SHORT || p.type == SQL_LONG || p.type == SQL_INT64) {
        auto r = std::to_chars(text, text + sizeof text, value);
        length = static_cast<size_t>(r.ptr - text);
    }
    setReal(p, number, value, text, length);
}

void StatementImpl::Set(int number, bool value)
{
    Param& p = param(number, "Set");
    // BOOLEAN takes the value directly. Other types, except BLOB and ARRAY, get a BOOLEAN for the
    // engine to convert.
    if (p.type == SQL_BOOLEAN) {
        restore(p);
        *reinterpret_cast<FB_BOOLEAN*>(p.buffer) = value ? FB_TRUE : FB_FALSE;
    } else if (p.type == SQL_BLOB || p.type == SQL_ARRAY) {
        incompatible("Set", number);
    } else {
        p.scratch.b = value ? FB_TRUE : FB_FALSE;
        sendAs(p, SQL_BOOLEAN, 1, &p.scratch.b);
    }
    markSet(p);
}

void StatementImpl::Set(int number, const Date& value)
{
    Param& p = param(number, "Set");
    if (p.type == SQL_TYPE_DATE) {
        restore(p);
        *reinterpret_cast<ISC_DATE*>(p.buffer) = value.GetDate();
    } else if (p.type == SQL_TIMESTAMP) {
        restore(p);
        ISC_TIMESTAMP* ts = reinterpret_cast<ISC_TIMESTAMP*>(p.buffer);
        ts->timestamp_date = value.GetDate();
        ts->timestamp_time = 0;
    } else if (p.type == SQL_BLOB || p.type == SQL_ARRAY) {
        incompatible("Set", number);
    } else {
        p.scratch.i32 = value.GetDate();
        sendAs(p, SQL_TYPE_DATE, 4, &p.scratch.i32);
    }
    markSet(p);
}

void StatementImpl::Set(int number, const Time& value)
{
    Param& p = param(number, "Set");
    if (p.type == SQL_TYPE_TIME) {
        restore(p);
        *reinterpret_cast<ISC_TIME*>(p.buffer) = static_cast<ISC_TIME>(value.GetTime());
    } else if (p.type == SQL_BLOB || p.type == SQL_ARRAY) {
        incompatible("Set", number);
    } else {
        p.scratch.i32 = value.GetTime();
        sendAs(p, SQL_TYPE_TIME, 4, &p.scratch.i32);
    }
    markSet(p);
}

void StatementImpl::Set(int number, const Timestamp& value)
{
    Param& p = param(number, "Set");
    // ts points at the parameter's buffer, or at its scratch when the value is sent as a TIMESTAMP
    // for conversion. Both cases are filled below.
    ISC_TIMESTAMP* ts;
    if (p.type == SQL_TIMESTAMP) {
        restore(p);
        ts = reinterpret_cast<ISC_TIMESTAMP*>(p.buffer);
    } else if (p.type == SQL_BLOB || p.type == SQL_ARRAY) {
        incompatible("Set", number);
    } else {
        ts = &p.scratch.ts;
        sendAs(p, SQL_TIMESTAMP, 8, ts);
    }
    ts->timestamp_date = value.GetDate();
    ts->timestamp_time = static_cast<ISC_TIME>(value.GetTime());
    markSet(p);
}

void StatementImpl::Set(int number, const Blob& value)
{
    Param& p = param(number, "Set");
    if (p.type != SQL_BLOB)
        incompatible("Set", number);
    // An empty handle is refused; NULL goes through SetNull.
    if (!value)
        throwLogic("Statement::Set: an empty blob handle for parameter " + numberText(number));
    BlobImpl* b = static_cast<BlobImpl*>(value.intf());
    // The blob must come from this statement's database, because only its id is passed.
    if (b->database() != db.intf())
        throwLogic("Statement::Set: the blob for parameter " + numberText(number) +
                   " belongs to another database");
    const ISC_QUAD id = b->idForParameter();
    restore(p);
    // The blob id is copied into the parameter's 8-byte buffer.
    std::memcpy(p.buffer, &id, sizeof id);
    markSet(p);
}

// ---- results ----------------------------------------------------------

bool StatementImpl::IsNull(int number)
{
    // NULL is read from the indicator the engine filled on the last Fetch.
    return rowColumn(number, "IsNull").indicator < 0;
}

bool StatementImpl::Get(int number, std::string& value)
{
    Column& c = rowColumn(number, "Get");
    // Every Get returns true for NULL and leaves value untouched; false means a value was read.
    if (c.indicator < 0)
        return true;
    const XSQLVAR* v = c.var;
    switch (c.type) {
    case SQL_VARYING:
        // VARCHAR data is a 2-byte length followed by the bytes. CHAR gives its full declared
        // length, trailing blanks included.
        value.assign(v->sqldata + 2, *reinterpret_cast<const ISC_USHORT*>(v->sqldata));
        break;
    case SQL_TEXT:
        value.assign(v->sqldata, static_cast<size_t>(v->sqllen));
        break;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // Integer and NUMERIC columns become exact decimal text: raw 1235 at scale -2 gives
        // "12.35".
        scaledText(readInteger(v), -v->sqlscale, value);
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        char text[32];
        // Floating values use the shortest text that reads back as the same number.
        auto r = c.type == SQL_FLOAT
                     ? std::to_chars(text, text + sizeof text, *reinterpret_cast<const float*>(v->sqldata))
                     : std::to_chars(text, text + sizeof text, *reinterpret_cast<const double*>(v->sqldata));
        value.assign(text, r.ptr);
        break;
    }
    case SQL_BOOLEAN:
        value = *reinterpret_cast<const FB_BOOLEAN*>(v->sqldata) ? "TRUE" : "FALSE";
        break;
    case SQL_TYPE_DATE: {
        // Dates become year-month-day, times hours:minutes:seconds.fraction, and timestamps the
        // two joined by a space.
        std::string text;
        dateText(Date(*reinterpret_cast<const ISC_DATE*>(v->sqldata)), text);
        value.swap(text);
        break;
    }
    case SQL_TYPE_TIME: {
        std::string text;
        timeText(Time(static_cast<int>(*reinterpret_cast<const ISC_TIME*>(v->sqldata))), text);
        value.swap(text);
        break;
    }
    case SQL_TIMESTAMP: {
        const ISC_TIMESTAMP* ts = reinterpret_cast<const ISC_TIMESTAMP*>(v->sqldata);
        std::string text;
        dateText(Date(ts->timestamp_date), text);
        text += ' ';
        timeText(Time(static_cast<int>(ts->timestamp_time)), text);
        value.swap(text);
        break;
    }
    default:
        // BLOB, ARRAY and unknown types have no text form here.
        incompatible("Get", number);
    }
    return false;
}

namespace {
// Integers of a column, scaled ones rounded half away from zero.
bool integerOf(const XSQLVAR* v, short type, int64_t& result)
{
    switch (type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        // Scaled values are rounded to whole numbers. Raw 1235 at scale 2 gives q 12 and r 35,
        // below the half of 50, so 12. 1250 gives 13, and -1250 gives -13. More than 18 decimals
        // yields 0.
        int64_t raw = readInteger(v);
        const int scale = -v->sqlscale;
        if (scale > 0) {
            const int64_t unit = scale > 18 ? 0 : powersOfTen[scale];
            if (unit == 0) {
                raw = 0;
            } else {
                int64_t q = raw / unit, r = raw % unit;
                if (r >= unit / 2 + unit % 2)
                    ++q;
                else if (-r >= unit / 2 + unit % 2)
                    --q;
                raw = q;
            }
        }
        result = raw;
        return true;
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        const double d = type == SQL_FLOAT ? *reinterpret_cast<const float*>(v->sqldata)
                                           : *reinterpret_cast<const double*>(v->sqldata);
        const double r = std::round(d);
        // The negated test also rejects NaN; 2^63 is the first double beyond int64_t.
        if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
            return false;
        result = static_cast<int64_t>(r);
        return true;
    }
    case SQL_BOOLEAN:
        result = *reinterpret_cast<const FB_BOOLEAN*>(v->sqldata) ? 1 : 0;
        return true;
    case SQL_VARYING:
        // Text is read as a decimal number rounded to a whole one, so "2.5" gives 3 and "1e3"
        // gives 1000.
        return parseScaled(v->sqldata + 2, *reinterpret_cast<const ISC_USHORT*>(v->sqldata), 0, result);
    case SQL_TEXT:
        return parseScaled(v->sqldata, static_cast<size_t>(v->sqllen), 0, result);
    default:
        return false;
    }
}

bool realOf(const XSQLVAR* v, short type, double& result)
{
    switch (type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const int scale = -v->sqlscale;
        // Powers of ten up to 10^22 are exact doubles.
        result = static_cast<double>(readInteger(v));
        // Dividing the integer by an exact power of ten gives a correctly rounded double; above 18
        // decimals pow supplies the divisor.
        if (scale > 0)
            result /= scale <= 18 ? static_cast<double>(powersOfTen[scale]) : std::pow(10.0, scale);
        return true;
    }
    case SQL_FLOAT: result = *reinterpret_cast<const float*>(v->sqldata); return true;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: result = *reinterpret_cast<const double*>(v->sqldata); return true;
    case SQL_VARYING:
    case SQL_TEXT: {
        const char* p = type == SQL_VARYING ? v->sqldata + 2 : v->sqldata;
        const char* end = p + (type == SQL_VARYING ? *reinterpret_cast<const ISC_USHORT*>(v->sqldata)
                                                   : static_cast<size_t>(v->sqllen));
        // Only spaces are trimmed here. Empty or blank text, or anything after the number, fails.
        while (p < end && *p == ' ')
            ++p;
        while (end > p && end[-1] == ' ')
            --end;
        auto r = std::from_chars(p, end, result);
        return r.ec == std::errc() && r.ptr == end && p != end;
    }
    default:
        return false;
    }
}
} // namespace

bool StatementImpl::Get(int number, int16_t& value)
{
    Column& c = rowColumn(number, "Get");
    if (c.indicator < 0)
        return true;
    int64_t v;
    // A value that cannot become an integer throws the incompatible-type error. One that converts
    // but does not fit 16 bits throws a range error.
    if (!integerOf(c.var, c.type, v))
        incompatible("Get", number);
    if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
        throwLogic("Statement::Get: the value of column " + numberText(number) +
                   " does not fit a 16-bit integer");
    value = static_cast<int16_t>(v);
    return false;
}

bool StatementImpl::Get(int number, int32_t& value)
{
    Column& c = rowColumn(number, "Get");
    if (c.indicator < 0)
        return true;
    // Fast path for a plain INTEGER column, with no rounding or range check.
    if (c.type == SQL_LONG && c.var->sqlscale == 0) {
        value = *reinterpret_cast<const int32_t*>(c.var->sqldata);
        return false;
    }
    int64_t v;
    if (!integerOf(c.var, c.type, v))
        incompatible("Get", number);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        throwLogic("Statement::Get: the value of column " + numberText(number) +
                   " does not fit a 32-bit integer");
    value = static_cast<int32_t>(v);
    return false;
}

bool StatementImpl::Get(int number, int64_t& value)
{
    Column& c = rowColumn(number, "Get");
    if (c.indicator < 0)
        return true;
    int64_t v;
    if (!integerOf(c.var, c.type, v))
        incompatible("Get", number);
    value = v;
    return false;
}

bool StatementImpl::Get(int number, double& value)
{
    Column& c = rowColumn(number, "Get");
    if (c.indicator < 0)
        return true;
    double v;
    // Integer, NUMERIC, floating and text columns convert; other types throw.
    if (!realOf(c.var, c.type, v))
        incompatible("Get", number);
    value = v;
    return false;
}

bool StatementImpl::Get(int number, float& value)
{
    Column& c = rowColumn(number, "Get");
    if (c.indicator < 0)
        return true;
    // A FLOAT column is copied without passing through double; others narrow a double.
    if (c.type == SQL_FLOAT) {
        value = *reinterpret_cast<const float*>(c.var->sqldata);
        return false;
    }
    double v;
    if (!realOf(c.var, c.type, v))
        incompatible("Get", number);
    value = static_cast<float>(v);
    return false;
}

bool StatementImpl::Get(int number, bool& value)
{
    Column& c = rowColumn(number, "Get");
    if (c.indicator < 0)
        return true;
    if (c.type == SQL_BOOLEAN) {
        value = *reinterpret_cast<const FB_BOOLEAN*>(c.var->sqldata) != 0;
        return false;
    }
    // Only BOOLEAN and integer types convert, and any nonzero raw value is true. For a NUMERIC the
    // raw scaled integer is tested, so 0.01 is true.
    if (c.type != SQL_SHORT && c.type != SQL_LONG && c.type != SQL_INT64)
        incompatible("Get", number);
    value = readInteger(c.var) != 0;
    return false;
}

bool StatementImpl::Get(int number, Date& value)
{
    Column& c = rowColumn(number, "Get");
    if (c.indicator < 0)
        return true;
    // A TIMESTAMP column gives its date part.
    if (c.type == SQL_TYPE_DATE)
        value.SetDate(*reinterpret_cast<const ISC_DATE*>(c.var->sqldata));
    else if (c.type == SQL_TIMESTAMP)
        value.SetDate(reinterpret_cast<const ISC_TIMESTAMP*>(c.var->sqldata)->timestamp_date);
    else
        incompatible("Get", number);
    return false;
}

bool StatementImpl::Get(int number, Time& value)
{
    Column& c = rowColumn(number, "Get");
    if (c.indicator < 0)
        return true;
    // A TIMESTAMP column gives its time of day.
    if (c.type == SQL_TYPE_TIME)
        value.SetTime(static_cast<int>(*reinterpret_cast<const ISC_TIME*>(c.var->sqldata)));
    else if (c.type == SQL_TIMESTAMP)
        value.SetTime(static_cast<int>(
            reinterpret_cast<const ISC_TIMESTAMP*>(c.var->sqldata)->timestamp_time));
    else
        incompatible("Get", number);
    return false;
}

bool StatementImpl::Get(int number, Timestamp& value)
{
    Column& c = rowColumn(number, "Get");
    if (c.indicator < 0)
        return true;
    if (c.type == SQL_TIMESTAMP) {
        const ISC_TIMESTAMP* ts = reinterpret_cast<const ISC_TIMESTAMP*>(c.var->sqldata);
        value = Timestamp(Date(ts->timestamp_date), Time(static_cast<int>(ts->timestamp_time)));
    } else if (c.type == SQL_TYPE_DATE) {
        // A DATE column yields a timestamp with a default-built Time.
        value = Timestamp(Date(*reinterpret_cast<const ISC_DATE*>(c.var->sqldata)), Time());
    } else {
        incompatible("Get", number);
    }
    return false;
}

bool StatementImpl::Get(int number, Blob& value)
{
    Column& c = rowColumn(number, "Get");
    // The type is checked before NULL, so a non-blob column throws even when it is NULL.
    if (c.type != SQL_BLOB)
        incompatible("Get", number);
    if (c.indicator < 0)
        return true;
    // An empty handle gets a new blob on this statement's database and transaction. A given handle
    // must belong to the same database, and only its id is set to the column's.
    if (!value)
        value = BlobFactory(db, tr);
    BlobImpl* b = static_cast<BlobImpl*>(value.intf());
    if (b->database() != db.intf())
        throwLogic("Statement::Get: the blob handle for column " + numberText(number) +
                   " belongs to another database");
    ISC_QUAD id;
    std::memcpy(&id, c.var->sqldata, sizeof id);
    b->setId(id);
    return false;
}

} // namespace detail
} // namespace IBPP
