#pragma once
// SIGTERM, SIGINT and SIGHUP end the program as a closed main window does
// (each one that was not ignored when the program started: such a signal
// stays ignored, as under nohup), without its questions: the database
// session's transactions are rolled back, its connections detached,
// nothing is saved. The signal handler only notes the signal and writes a
// byte to a pipe; the event loop watches the pipe and ends the program from
// there, between two events, where no database call is half done. During an attach, when no event loop runs, a
// thread of this module's own does it instead (BlockingConnectScope).
// Whatever a server does meanwhile, the process ends by the signal within a
// few seconds of it (a bound armed by the first signal, which waits only
// for the embedded engine's own work: EmbeddedEngineWork), and at once on a
// second one.
//
//   installTerminationHandlers();             // at start-up
//   ... the event loop watches terminationPipe() and then calls
//   endAfterTerminationSignal(terminationSignal());

// Installs the handlers and keeps the client library, which answers SIGINT
// and SIGTERM by ending the process's attachments, from doing so: it hands
// the signal over instead. A signal that is ignored when this runs is left
// ignored, and the library's handler, which would replace the ignoring at
// the first attach, is put in place here and replaced by it again. Once
// per process; later calls return the first call's answer. False when the
// pipe, a handler or the connect watcher's thread could not be set up; the
// pipe, when it exists, is to be watched all the same.
bool installTerminationHandlers();

// The pipe's read end, readable once a termination signal came; -1 before
// installation.
int terminationPipe();

// The first termination signal that came, 0 while none did. When only the
// client library reported one, it waits a moment for the program's own
// handler to say which, then takes SIGTERM.
int terminationSignal();

// Notes `signal` as if it had come, bound included. Async-signal-safe.
void requestTermination(int signal);

// Marks, while it lives, that the calling thread blocks in the client
// library for as long as a server keeps silent (an attach: minutes), with
// no event loop to read the pipe. A termination signal that comes then, or
// came before, is handled by a thread of this module's own: it ends the
// process as endAfterTerminationSignal does. Until it is gone the thread
// that made it touches none of the session's other handles; when such an
// ending has begun, its destructor waits for the process to end.
class BlockingConnectScope
{
public:
    BlockingConnectScope();
    ~BlockingConnectScope();
    BlockingConnectScope(const BlockingConnectScope&) = delete;
    BlockingConnectScope& operator=(const BlockingConnectScope&) = delete;
};

// Marks, while it lives, that the calling thread works in the embedded
// engine (`embedded`; else it marks nothing): a rollback, commit or detach
// of a database in this process. The bound is for a server that stopped
// answering; the engine in this process answers, only slowly on a loaded
// machine (a large rollback writes its pages one by one), and cut in the
// middle of its work it leaves what `gfix -v -full` reports (orphan pages,
// the pages of a transaction it never ended). So while
// one lives the bound waits, period after period, and ends the process at
// the first expiry after it; a second signal still ends it at once.
class EmbeddedEngineWork
{
public:
    explicit EmbeddedEngineWork(bool embedded);
    ~EmbeddedEngineWork();
    EmbeddedEngineWork(const EmbeddedEngineWork&) = delete;
    EmbeddedEngineWork& operator=(const EmbeddedEngineWork&) = delete;

private:
    bool marked;
};

// Ends the process after a termination signal: every transaction of the
// session's connections rolled back, the connections detached; then the
// signal's default action, so that whoever sent it sees the process end by
// it. A server that does not answer only delays this until the bound.
[[noreturn]] void endAfterTerminationSignal(int signal);
