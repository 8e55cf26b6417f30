#include "core/TerminationSignals.h"

#include "core/DatabaseSession.h"
#include "ibpp/ibpp.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Touched by the signal handler: lock-free atomics only.
std::atomic<int> noted{0};
std::atomic<bool> libraryAsked{false};
std::atomic<int> pipeRead{-1};
std::atomic<int> pipeWrite{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free atomics");

const int handledSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int signal)
{
    requestTermination(signal);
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
    errno = savedErrno;
}

// Called by the client library's own thread for SIGINT and SIGTERM, which
// does not say which of the two it was. The program's own handler notes the
// signal; this may come before it does, so it only wakes the watcher.
void onClientLibrarySignal()
{
    libraryAsked = true;
    wake();
}

} // namespace

void requestTermination(int signal)
{
    int none = 0;
    noted.compare_exchange_strong(none, signal);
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

    result = true;
    struct sigaction action {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int s : handledSignals)
        sigaddset(&action.sa_mask, s);
    for (int s : handledSignals)
        if (::sigaction(s, &action, nullptr) != 0)
            result = false;
    // The library chains handlers that were there before its own, so the
    // one above still runs; its own reaction is refused here.
    if (!IBPP::KeepAttachmentsOnSignal(onClientLibrarySignal))
        result = false;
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

void endAfterTerminationSignal(int signal)
{
    closeDatabaseSessionConnections();
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    // A signal whose default action does not end the process.
    ::_exit(128 + signal);
}
