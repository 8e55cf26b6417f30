#pragma once
// SIGTERM, SIGINT and SIGHUP end the program as a closed main window does,
// without its questions: the database session's transactions are rolled
// back, its connections detached, nothing is saved. The signal handler only
// notes the signal and writes a byte to a pipe; the event loop watches the
// pipe and ends the program from there, between two events, where no
// database call is half done.
//
//   installTerminationHandlers();             // at start-up
//   ... the event loop watches terminationPipe() and then calls
//   endAfterTerminationSignal(terminationSignal());

// Installs the handlers and keeps the client library, which answers SIGINT
// and SIGTERM by ending the process's attachments, from doing so: it hands
// the signal over instead. Once per process; later calls do nothing. False
// when the pipe or a handler could not be set up.
bool installTerminationHandlers();

// The pipe's read end, readable once a termination signal came; -1 before
// installation.
int terminationPipe();

// The first termination signal that came, 0 while none did. When only the
// client library reported one, it waits a moment for the program's own
// handler to say which, then takes SIGTERM.
int terminationSignal();

// Notes `signal` as if it had come. Async-signal-safe.
void requestTermination(int signal);

// Ends the process after a termination signal: every transaction of the
// session's connections rolled back, the connections detached; then the
// signal's default action, so that whoever sent it sees the process end by
// it.
[[noreturn]] void endAfterTerminationSignal(int signal);
