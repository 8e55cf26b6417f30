#include "core/TerminationSignals.h"

#include "core/DatabaseSession.h"
#include "ibpp/ibpp.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <pthread.h>
#include <semaphore.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// Touched by the signal handler: lock-free atomics only.
std::atomic<int> noted{0};
std::atomic<bool> libraryAsked{false};
std::atomic<int> pipeRead{-1};
std::atomic<int> pipeWrite{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free atomics");

const int handledSignals[] = {SIGTERM, SIGINT, SIGHUP};

// From the first signal on, the process ends within this many seconds
// whatever the ending, or the call the GUI thread is in, waits for: a
// server that stopped answering holds a rollback as long as an attach, and
// the server rolls back what a lost connection held.
constexpr unsigned endingBound = 5;
std::atomic<bool> watchdogArmed{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs lock-free atomics");
// Threads inside the embedded engine's work (EmbeddedEngineWork): the bound
// waits for them.
std::atomic<int> embeddedWork{0};

// Ends the process by `signal` now, from any thread, whatever it blocks.
// Async-signal-safe.
[[noreturn]] void endBySignal(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    // A signal whose default action does not end the process.
    ::_exit(128 + signal);
}

void onWatchdog(int)
{
    if (embeddedWork.load() > 0) {
        ::alarm(endingBound);
        return;
    }
    const int signal = noted.load();
    endBySignal(signal != 0 ? signal : SIGTERM);
}

// alarm(), not a thread: nothing to fail to start, nothing to hold a lock.
// Async-signal-safe.
void armWatchdog()
{
    if (watchdogArmed.exchange(true))
        return;
    struct sigaction action {};
    action.sa_handler = onWatchdog;
    sigfillset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    ::alarm(endingBound);
}

// Posted with every wake-up (sem_post is async-signal-safe); the connect
// watcher waits on it.
sem_t connectWatcherWake;
std::atomic<bool> connectWatcherReady{false};

// Held by the GUI thread to enter or leave a blocking connect, and by the
// connect watcher, for good, once it ends the process.
std::mutex connectMutex;
int connectsInProgress = 0; // guarded by connectMutex

bool terminationPending()
{
    return noted.load() != 0 || libraryAsked.load();
}

// While the GUI thread blocks in a connect, no event loop reads the pipe:
// this thread ends the process in its place. The GUI thread, in the
// library's attach, touches nothing else of the session meanwhile, and
// cannot leave the connect while the mutex is held here.
void watchConnects()
{
    for (;;) {
        while (::sem_wait(&connectWatcherWake) != 0 && errno == EINTR) {
        }
        connectMutex.lock();
        if (connectsInProgress > 0 && terminationPending()) {
            if (const int signal = terminationSignal())
                endAfterTerminationSignal(signal); // never unlocks
        }
        connectMutex.unlock();
    }
}

// The thread starts with the handled signals blocked, so that they go to
// the GUI thread or the library's threads, not to this one.
bool startConnectWatcher()
{
    if (::sem_init(&connectWatcherWake, 0, 0) != 0)
        return false;
    sigset_t handled, previous;
    sigemptyset(&handled);
    for (int s : handledSignals)
        sigaddset(&handled, s);
    ::pthread_sigmask(SIG_BLOCK, &handled, &previous);
    bool started = true;
    try {
        std::thread(watchConnects).detach();
    } catch (const std::system_error&) {
        started = false;
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    connectWatcherReady = started;
    return started;
}

void wake();

void onSignal(int signal)
{
    int none = 0;
    // A second signal: whoever sent it will not wait for the ending.
    if (!noted.compare_exchange_strong(none, signal))
        endBySignal(signal);
    armWatchdog();
    wake();
}

// Makes the pipe readable. Async-signal-safe.
void wake()
{
    const int savedErrno = errno;
    const int fd = pipeWrite.load();
    if (fd >= 0) {
        const char byte = 1;
        // A full pipe is readable already.
        while (::write(fd, &byte, 1) < 0 && errno == EINTR) {
        }
    }
    if (connectWatcherReady.load())
        ::sem_post(&connectWatcherWake);
    errno = savedErrno;
}

// Called by the client library's own thread for SIGINT and SIGTERM, which
// does not say which of the two it was. The program's own handler notes the
// signal; this may come before it does, so it only wakes the watcher.
void onClientLibrarySignal()
{
    libraryAsked = true;
    armWatchdog();
    wake();
}

} // namespace

void requestTermination(int signal)
{
    int none = 0;
    noted.compare_exchange_strong(none, signal);
    armWatchdog();
    wake();
}

bool installTerminationHandlers()
{
    static bool installed = false;
    static bool result = false;
    if (installed)
        return result;
    installed = true;

    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0)
        return false;
    pipeRead = fds[0];
    pipeWrite = fds[1];

    result = startConnectWatcher();
    // A signal ignored at start stays ignored, as programs do (under nohup,
    // as a background job of a shell that has no job control).
    bool ignored[std::size(handledSignals)] = {};
    struct sigaction action {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int s : handledSignals)
        sigaddset(&action.sa_mask, s);
    for (size_t i = 0; i < std::size(handledSignals); ++i) {
        struct sigaction current {};
        ignored[i] = ::sigaction(handledSignals[i], nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
        if (!ignored[i] && ::sigaction(handledSignals[i], &action, nullptr) != 0)
            result = false;
    }
    // The library chains handlers that were there before its own, so the
    // one above still runs; its own reaction is refused here.
    if (!IBPP::KeepAttachmentsOnSignal(onClientLibrarySignal))
        result = false;
    // The library would put its handler over an ignored signal at the first
    // attach: it does so now, and the signal is ignored again.
    if (std::find(std::begin(ignored), std::end(ignored), true) != std::end(ignored)) {
        IBPP::InstallLibrarySignalHandlers();
        struct sigaction ignoring {};
        ignoring.sa_handler = SIG_IGN;
        sigemptyset(&ignoring.sa_mask);
        for (size_t i = 0; i < std::size(handledSignals); ++i)
            if (ignored[i] && ::sigaction(handledSignals[i], &ignoring, nullptr) != 0)
                result = false;
    }
    // A signal that came before the pipe existed.
    if (noted.load() != 0)
        requestTermination(noted.load());
    return result;
}

int terminationPipe()
{
    return pipeRead.load();
}

int terminationSignal()
{
    if (noted.load() == 0 && libraryAsked.load()) {
        // The library's thread may run before the program's own handler.
        for (int i = 0; i < 50 && noted.load() == 0; ++i)
            ::usleep(10000);
        if (noted.load() == 0)
            return SIGTERM;
    }
    return noted.load();
}

BlockingConnectScope::BlockingConnectScope()
{
    std::lock_guard<std::mutex> lock(connectMutex);
    ++connectsInProgress;
    // A signal whose byte still waits in the pipe.
    if (terminationPending() && connectWatcherReady.load())
        ::sem_post(&connectWatcherWake);
}

BlockingConnectScope::~BlockingConnectScope()
{
    std::lock_guard<std::mutex> lock(connectMutex);
    --connectsInProgress;
}

EmbeddedEngineWork::EmbeddedEngineWork(bool embedded) : marked(embedded)
{
    if (marked)
        ++embeddedWork;
}

EmbeddedEngineWork::~EmbeddedEngineWork()
{
    if (marked)
        --embeddedWork;
}

void endAfterTerminationSignal(int signal)
{
    armWatchdog();
    closeDatabaseSessionConnections();
    endBySignal(signal);
}
