// Error texts, factories and the calendar arithmetic of Date and Time.
#include "ibpp/KitInternal.h"

#include <atomic>

namespace IBPP {

// Reports the use of a handle that holds no object, as a LogicException.
void throwEmptyHandle()
{
    throw LogicException("IBPP: an empty handle was used");
}

namespace detail {

void throwSql(const std::string& context, const ISC_STATUS* status)
{
    // Each fb_interpret call advances cursor through the status vector and produces one message.
    // The messages are joined with newlines.
    std::string lines;
    char line[1024];
    const ISC_STATUS* cursor = status;
    while (fb_interpret(line, sizeof line, &cursor) > 0) {
        if (!lines.empty())
            lines += '\n';
        lines += line;
    }
    std::vector<int> codes;
    // Status vector entries are a tag plus one value, except isc_arg_cstring, which carries a
    // length and a pointer; hence the step of 3. Only the error part is scanned, up to the end or
    // the first warning, and each isc_arg_gds value is kept as an engine code.
    for (const ISC_STATUS* s = status; *s != isc_arg_end && *s != isc_arg_warning;) {
        if (*s == isc_arg_gds)
            codes.push_back(static_cast<int>(s[1]));
        s += *s == isc_arg_cstring ? 3 : 2;
    }
    // status[1] is the first error code, while the SQL code is derived from the whole vector.
    throw SQLException(context, lines, static_cast<int>(isc_sqlcode(status)),
                       static_cast<int>(status[1]), std::move(codes));
}

void throwLogic(const std::string& context)
{
    throw LogicException(context);
}

} // namespace detail

using namespace detail;

bool SQLException::ValueDoesNotFit() const noexcept
{
    // Returns true when any collected code is string truncation or numeric out of range, that is,
    // a value that does not fit its target.
    for (int code : codes)
        if (code == isc_string_truncation || code == isc_numeric_out_of_range)
            return true;
    return false;
}

namespace {

// Read by the library's own thread.
std::atomic<void (*)()> signalHandler{nullptr};
// Set once the shutdown callback is registered, so repeated calls do not add it again.
std::atomic<bool> callbackRegistered{false};

// What a shutdown callback answers: go on, or keep everything as it is.
constexpr int shutdownGoesOn = 0;
constexpr int shutdownRefused = 1;

// Asked before the library shuts down: a signal's shutdown is refused and
// handed to the program, every other reason (the process's own exit) goes on.
int confirmShutdown(const int reason, const int, void*)
{
    if (reason != fb_shutrsn_signal)
        return shutdownGoesOn;
    void (*handler)() = signalHandler.load();
    if (!handler)
        return shutdownGoesOn;
    handler();
    return shutdownRefused;
}

} // namespace

bool KeepAttachmentsOnSignal(void (*onSignal)())
{
    signalHandler = onSignal;
    // The handler is stored first in every case. A null handler makes confirmShutdown let
    // shutdowns go on. An earlier registration is reused, because exchange reports that it already
    // happened.
    if (!onSignal || callbackRegistered.exchange(true))
        return true;
    ISC_STATUS_ARRAY status;
    fb_shutdown_callback(status, confirmShutdown, fb_shut_confirmation, nullptr);
    if (failed(status)) {
        // Reset so that a later call can try to register again.
        callbackRegistered = false;
        return false;
    }
    return true;
}

void InstallLibrarySignalHandlers()
{
    // A parameter block of an unknown version: refused by the library
    // itself, after its handlers are in place.
    const char unknownVersion = 99;
    ISC_STATUS_ARRAY status;
    isc_db_handle handle = 0;
    isc_attach_database(status, 0, "", &handle, 1, &unknownVersion);
    // If the attach succeeds despite the block, the handle is released again.
    if (handle)
        isc_detach_database(status, &handle);
}

Database DatabaseFactory(const std::string& server, const std::string& database,
                         const std::string& user, const std::string& password,
                         const std::string& role, const std::string& charset,
                         const std::string& params)
{
    return Database(new DatabaseImpl(server, database, user, password, role, charset, params));
}

Transaction TransactionFactory(Database db, TAM access, TIL isolation, TLR lockResolution)
{
    if (!db)
        throwLogic("TransactionFactory: the database handle is empty");
    return Transaction(new TransactionImpl(db, access, isolation, lockResolution));
}

// A statement or blob needs both handles, and the transaction must have been made on the same
// database.
static void checkPair(const char* factory, const Database& db, const Transaction& tr)
{
    if (!db)
        throwLogic(std::string(factory) + ": the database handle is empty");
    if (!tr)
        throwLogic(std::string(factory) + ": the transaction handle is empty");
    if (tr->DatabasePtr() != db)
        throwLogic(std::string(factory) + ": the transaction belongs to another database");
}

Statement StatementFactory(Database db, Transaction tr)
{
    checkPair("StatementFactory", db, tr);
    return Statement(new StatementImpl(db, tr));
}

Blob BlobFactory(Database db, Transaction tr)
{
    checkPair("BlobFactory", db, tr);
    return Blob(new BlobImpl(db, tr));
}

// Days are counted on the proleptic Gregorian calendar; Firebird's day 0 is
// 1858-11-17, which lies 40587 days before 1970-01-01.
namespace {
constexpr int unixDayOfFirebirdZero = -40587;

// Returns days since 1970-01-01 for a Gregorian date. Years are shifted to begin in March, so the
// leap day is the last day of the year, and they are counted in 400-year eras of 146097 days.
// Example for 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and
// 4*146097+135080-719468 gives 0.
int daysFromCivil(int y, int m, int d)
{
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(int z, int& y, int& m, int& d)
{
    // Works as the inverse of daysFromCivil. It splits a day count into era, year of era and day
    // of the March-based year, then maps the month back so that January and February belong to the
    // following year.
    z += 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2);
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : days[m - 1];
}

// Firebird day numbers of 0001-01-01 and 9999-12-31, the range SetDate accepts.
const int firstDay = daysFromCivil(1, 1, 1) - unixDayOfFirebirdZero;
const int lastDay = daysFromCivil(9999, 12, 31) - unixDayOfFirebirdZero;
} // namespace

void Date::SetDate(int firebirdDay)
{
    if (firebirdDay < firstDay || firebirdDay > lastDay)
        throwLogic("Date: day number " + std::to_string(firebirdDay) +
                   " lies outside the years 1 to 9999");
    day = firebirdDay;
}

void Date::SetDate(int year, int month, int dayOfMonth)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || dayOfMonth < 1 ||
        dayOfMonth > daysInMonth(year, month))
        throwLogic("Date: " + std::to_string(year) + "-" + std::to_string(month) + "-" +
                   std::to_string(dayOfMonth) + " is not a valid date");
    // For example, 1970-01-01 gives 0 - (-40587) = 40587.
    day = daysFromCivil(year, month, dayOfMonth) - unixDayOfFirebirdZero;
}

void Date::GetDate(int& year, int& month, int& dayOfMonth) const
{
    // Year, Month and Day below each convert the whole day number again.
    civilFromDays(day + unixDayOfFirebirdZero, year, month, dayOfMonth);
}

int Date::Year() const
{
    int y, m, d;
    GetDate(y, m, d);
    return y;
}

int Date::Month() const
{
    int y, m, d;
    GetDate(y, m, d);
    return m;
}

int Date::Day() const
{
    int y, m, d;
    GetDate(y, m, d);
    return d;
}

void Time::SetTime(int firebirdTime)
{
    // A time counts ten-thousandths of a second since midnight, so one day is 864000000 units,
    // which fits in an int.
    if (firebirdTime < 0 || firebirdTime >= 24 * 3600 * 10000)
        throwLogic("Time: value " + std::to_string(firebirdTime) + " lies outside one day");
    time = firebirdTime;
}

void Time::SetTime(int hour, int minute, int second, int tenThousandths)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        tenThousandths < 0 || tenThousandths > 9999)
        throwLogic("Time: " + std::to_string(hour) + ":" + std::to_string(minute) + ":" +
                   std::to_string(second) + "." + std::to_string(tenThousandths) +
                   " is not a valid time of day");
    // For example, 13:45:30.5000 gives ((13*60+45)*60+30)*10000+5000 = 495305000.
    time = ((hour * 60 + minute) * 60 + second) * 10000 + tenThousandths;
}

void Time::GetTime(int& hour, int& minute, int& second, int& tenThousandths) const
{
    hour = Hours();
    minute = Minutes();
    second = Seconds();
    tenThousandths = SubSeconds();
}

} // namespace IBPP
