// SIGTERM, SIGINT and SIGHUP end the program as a closed main window does:
// a run in progress is rolled back, the database let go, the process gone
// within seconds. The client library answers SIGINT and SIGTERM on its own
// once a database is attached, so the cases run with one attached and a run
// writing.
#include "RunTestSupport.h"

#include "core/TerminationSignals.h"
#include "gui/Application.h"
#include "support/KilledChild.h"
#include "wizard/FileTextControl.h"
#include "wizard/MainWizard.h"

#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>
#include <wx/timer.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char* const databaseVariable = "QV_SIGNAL_DATABASE";
const char* const inputVariable = "QV_SIGNAL_INPUT";
const int rows = 6000;
// The record whose value cannot be converted: its prompt holds the run
// half-way, with the records before it written in the run's transaction.
const int badRecord = 3000;

void writeInput(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "id,name\n";
    for (int i = 1; i <= rows; ++i) {
        if (i == badRecord)
            out << "x" << i << ",customer " << i << "\n";
        else
            out << i << ",customer " << i << "\n";
    }
}

class CancelWizard : public wxExpectModalBase<MainWizard, CancelWizard>
{
protected:
    int OnInvoked(MainWizard*) const override { return wxID_CANCEL; }
};

// The application object started as the toolkit starts it, the wizard
// cancelled; its main window, or null.
MainFrame* startApplication(Application*& app)
{
    app = new Application;
    EXPECT_EQ(wxApp::GetInstance(), app);
    bool started = false;
    wxTEST_DIALOG(started = app->OnInit(), CancelWizard());
    EXPECT_TRUE(started);
    return started ? dynamic_cast<MainFrame*>(app->GetTopWindow()) : nullptr;
}

// "E&xit" from the event loop, so that a child the signal did not end ends
// too.
void exitLater()
{
    if (wxWindow* top = wxTheApp->GetTopWindow())
        top->CallAfter([top] {
            wxCommandEvent e(wxEVT_MENU, idExit);
            top->HandleWindowEvent(e);
        });
}

// The end-of-run question, reached only when the run was not ended: No,
// then "E&xit", so that such a child ends too.
class AnswerCommit : public wxExpectModalBase<wxMessageDialog, AnswerCommit>
{
protected:
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        KilledChild::tell("ASKED " + dlg->GetCaption().utf8_string());
        exitLater();
        return wxID_NO;
    }
};

// The input file of the environment loaded in the child's main window, its
// columns mapped to T's.
void mapInputToT(MainFrame* frame)
{
    const wxString input = wxString::FromUTF8(std::getenv(inputVariable));
    frame->settings.set("input_file", input);
    ASSERT_TRUE(frame->loadCsvFile(input));
    wxTreeCtrl* tree = frame->inputTree;
    const wxTreeItemId table = childNamed(tree, tree->GetRootItem(), "input");
    ASSERT_TRUE(table.IsOk());
    frame->setMapping(table, nullptr, "T", false);
    frame->setMapping(childNamed(tree, table, "id"), nullptr, "ID", true);
    frame->setMapping(childNamed(tree, table, "name"), nullptr, "NAME", false);
}

} // namespace

// The child: the application object started as the toolkit starts it, a
// database attached, a file mapped and "&Run data import..." run from the
// event loop. At the prompt for the bad record it tells the parent and waits
// for its word; the parent signals it first.
TEST(AppChild, RunEndedBySignal)
{
    if (!KilledChild::isChild("RunEndedBySignal"))
        GTEST_SKIP();
    Application* app = nullptr;
    MainFrame* frame = startApplication(app);
    ASSERT_NE(frame, nullptr);

    ASSERT_NO_FATAL_FAILURE(prepareChildFrame(frame, databaseVariable));
    ASSERT_NO_FATAL_FAILURE(mapInputToT(frame));

    int prompts = 0;
    RecordDialog::setAnswerSource([&prompts](const RecordDialog::Prompt& p) {
        if (++prompts == 1) {
            KilledChild::tell("PROMPT " + p.message.utf8_string());
            std::string word;
            KilledChild::listen(word);
            return RecordDialog::Answer{wxID_OK, true}; // skip, and go on writing
        }
        // Only when the run went on after the signal.
        KilledChild::tell("PROMPT AGAIN " + p.message.utf8_string());
        return RecordDialog::Answer{wxID_CANCEL, true};
    });
    frame->CallAfter([frame] {
        wxCommandEvent e(wxEVT_MENU, idRunImport);
        e.SetEventObject(frame);
        frame->HandleWindowEvent(e);
    });
    int result = -1;
    wxTEST_DIALOG(result = app->OnRun(), ExpectOptions(quickImport(true, false, true)), AnswerCommit());
    KilledChild::tell("LOOP RETURNED " + std::to_string(result));
    RecordDialog::setAnswerSource({});
    app->OnExit();
    _exit(3);
}

namespace {

struct SignalCase
{
    int signal;
    const char* why;
};

const SignalCase signalCases[] = {
    {SIGTERM, "the client library would end the attachments and let the program run on"},
    {SIGINT, "the library's other signal (Ctrl+C in a terminal)"},
    {SIGHUP, "a closed terminal: the library leaves it alone, it must end the same way"},
};

} // namespace

TEST(TerminationSignal, EndsTheProgramDuringARunAndRollsTheRunBack)
{
    TempHome home; // the children's "last.dip" goes there
    const std::string input = home.home().utf8_string() + "/input.csv";
    writeInput(input);
    TempDatabase database;
    database.exec("create table T (ID integer not null primary key, NAME varchar(40))");
    // The embedded engine serves one process at a time.
    database.db()->Disconnect();

    for (const SignalCase& c : signalCases) {
        SCOPED_TRACE(testing::Message() << strsignal(c.signal) << ": " << c.why);
        KilledChild child;
        ASSERT_TRUE(child.start("RunEndedBySignal", {{databaseVariable, database.path()}, {inputVariable, input}}));
        ASSERT_TRUE(child.waitForLine("PROMPT", nullptr, 120)) << child.output();
        ASSERT_TRUE(child.sendSignal(c.signal));
        // The signal is in before the run goes on.
        KilledChild::sleepFor(0.3);
        child.send("GO");
        const bool ended = child.endsWithin(10);
        EXPECT_TRUE(ended) << "still running 10 s after the signal\n" << child.output();
        if (!ended)
            child.killAfter(0);
        const int status = child.reap();
        if (ended) {
            EXPECT_EQ(status, 128 + c.signal) << "ended by the signal itself\n" << child.output();
        }
        EXPECT_FALSE(child.printed("PROMPT AGAIN")) << "the run went on without its connection\n" << child.output();
        EXPECT_FALSE(child.printed("ASKED")) << "the run reached its question\n" << child.output();
        EXPECT_FALSE(child.printed("LOOP RETURNED")) << child.output();

        // Attached at once by this process; none of the run's rows stayed.
        ASSERT_NO_THROW(database.db()->Connect());
        EXPECT_EQ(database.scalar("select count(*) from T"), "0");
        database.db()->Disconnect();
    }
    database.db()->Connect();
}

namespace {

const char* const serverVariable = "QV_SIGNAL_SERVER";

// A socket listening on a free loopback port, which goes to `port`; -1
// (port untouched) when that fails.
int listenOnLoopback(int backlog, int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// A loopback port that takes connections and never says a word: a client
// attaching to it waits for the library's connect time-out (minutes).
class SilentServer
{
public:
    SilentServer() { listening = listenOnLoopback(4, port); }
    ~SilentServer()
    {
        if (accepted >= 0)
            ::close(accepted);
        if (listening >= 0)
            ::close(listening);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int getPort() const { return port; }
    // Whether a client connected within `seconds`; it is kept, unanswered.
    bool acceptWithin(int seconds)
    {
        pollfd p{listening, POLLIN, 0};
        if (port == 0 || ::poll(&p, 1, seconds * 1000) != 1)
            return false;
        accepted = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
        return accepted >= 0;
    }

private:
    int listening = -1;
    int accepted = -1;
    int port = 0;
};

// Fills the database page with the silent server and tests the connection,
// as Next on that page does; then cancels the wizard and leaves the program.
class TestSilentConnection : public wxExpectModalBase<MainWizard, TestSilentConnection>
{
protected:
    int OnInvoked(MainWizard* w) const override
    {
        w->serverText->ChangeValue(wxString::FromUTF8(std::getenv(serverVariable)));
        w->databasePathText->ChangeValue(wxString::FromUTF8(std::getenv(databaseVariable)));
        w->userText->ChangeValue("SYSDBA");
        w->passwordText->ChangeValue("unanswered");
        KilledChild::tell("CONNECTING");
        const bool connected = w->testConnection();
        KilledChild::tell(std::string("CONNECT RETURNED ") + (connected ? "true" : "false"));
        exitLater();
        return wxID_CANCEL;
    }
};

} // namespace

// The child: the application started as the toolkit starts it, a database
// attached with a row written and not committed, then the wizard's
// connection test against a server that never answers, from the event loop.
TEST(AppChild, ConnectEndedBySignal)
{
    if (!KilledChild::isChild("ConnectEndedBySignal"))
        GTEST_SKIP();
    Application* app = nullptr;
    MainFrame* frame = startApplication(app);
    ASSERT_NE(frame, nullptr);
    ASSERT_NO_FATAL_FAILURE(prepareChildFrame(frame, databaseVariable));

    DatabaseSession& session = getDatabaseSession();
    session.startTransaction();
    IBPP::Statement st = session.createStatement();
    session.prepare(st, "insert into T (ID, NAME) values (1, 'not committed')");
    st->Execute();

    frame->CallAfter([frame] { frame->startProject(false); });
    int result = -1;
    wxTEST_DIALOG(result = app->OnRun(), TestSilentConnection());
    KilledChild::tell("LOOP RETURNED " + std::to_string(result));
    app->OnExit();
    _exit(3);
}

TEST(TerminationSignal, EndsTheProgramDuringAConnectionAttempt)
{
    TempHome home; // the children's "last.dip" goes there
    TempDatabase database;
    database.exec("create table T (ID integer not null primary key, NAME varchar(40))");
    database.db()->Disconnect();

    for (const SignalCase& c : signalCases) {
        SCOPED_TRACE(testing::Message() << strsignal(c.signal) << ": " << c.why);
        SilentServer server;
        ASSERT_NE(server.getPort(), 0) << "no loopback port to listen on";
        KilledChild child;
        ASSERT_TRUE(child.start("ConnectEndedBySignal",
                                {{databaseVariable, database.path()},
                                 {serverVariable, "127.0.0.1/" + std::to_string(server.getPort())}}));
        ASSERT_TRUE(child.waitForLine("CONNECTING", nullptr, 120)) << child.output();
        ASSERT_TRUE(server.acceptWithin(60)) << "the child's attach never reached the port\n" << child.output();
        // Inside the attach, waiting for the server's answer.
        KilledChild::sleepFor(0.3);
        ASSERT_TRUE(child.sendSignal(c.signal));
        const bool ended = child.endsWithin(10);
        EXPECT_TRUE(ended) << "still waiting for the silent server 10 s after the signal\n" << child.output();
        if (!ended)
            child.killAfter(0);
        const int status = child.reap();
        if (ended) {
            EXPECT_EQ(status, 128 + c.signal) << "ended by the signal itself\n" << child.output();
        }
        EXPECT_FALSE(child.printed("CONNECT RETURNED")) << "the connection test went on\n" << child.output();
        EXPECT_FALSE(child.printed("LOOP RETURNED")) << child.output();

        // Attached at once by this process: nothing the child left holds
        // the database. That the ending detached the open connection, as a
        // dead process would not, shows only on a server, where a dead
        // client's attachment can outlive it (EndsTheProgramWhateverTheServerDoes).
        ASSERT_NO_THROW(database.db()->Connect());
        database.db()->Disconnect();
    }
    database.db()->Connect();
}

namespace {

const char* const relayVariable = "QV_SIGNAL_RELAY";
const char* const userVariable = "QV_SIGNAL_USER";
const char* const passwordVariable = "QV_SIGNAL_PASSWORD";
const char* const serverDatabaseVariable = "QV_SIGNAL_SERVER_DATABASE";
const char* const stageVariable = "QV_SIGNAL_STAGE";
const char* const rowVariable = "QV_SIGNAL_ROW";
const char* const threadsRefusedVariable = "QV_SIGNAL_THREADS_REFUSED";

// A loopback port that passes every connection on to the server until
// stop(); from then on it passes nothing either way and keeps every socket
// open, taking what the clients send: to them the server stopped answering.
// A client that closes its side leaves the server's side open until the
// relay goes, so the server keeps any attachment the client did not detach.
class Relay
{
public:
    // `server`: "HOST" or "HOST/PORT", the host an IPv4 address or localhost.
    explicit Relay(const std::string& server)
    {
        std::string host = server;
        int serverPort = 3050;
        if (const size_t slash = server.find('/'); slash != std::string::npos) {
            host = server.substr(0, slash);
            serverPort = std::atoi(server.c_str() + slash + 1);
        }
        if (host == "localhost")
            host = "127.0.0.1";
        target.sin_family = AF_INET;
        target.sin_port = htons(static_cast<uint16_t>(serverPort));
        if (::inet_pton(AF_INET, host.c_str(), &target.sin_addr) != 1)
            return;
        int listeningPort = 0;
        listening = listenOnLoopback(8, listeningPort);
        if (listening < 0 || ::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        port = listeningPort;
        worker = std::thread([this] { run(); });
    }
    ~Relay()
    {
        if (worker.joinable()) {
            quit = true;
            wakeUp();
            worker.join();
        }
        for (const Pair& p : pairs) {
            if (p.client >= 0)
                ::close(p.client);
            ::close(p.server);
        }
        for (int fd : {listening, wakeFds[0], wakeFds[1]})
            if (fd >= 0)
                ::close(fd);
    }
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    int getPort() const { return port; }

    void stop()
    {
        stopped = true;
        wakeUp();
    }

    // Whether a client sent something after stop() within `seconds`: it is
    // waiting for an answer now.
    bool heldWithin(double seconds)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return held > 0; });
    }

private:
    struct Pair
    {
        int client;
        int server;
    };

    void wakeUp()
    {
        const char byte = 1;
        while (::write(wakeFds[1], &byte, 1) < 0 && errno == EINTR) {
        }
    }

    static bool writeAll(int fd, const char* data, ssize_t size)
    {
        while (size > 0) {
            const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            size -= n;
        }
        return true;
    }

    void accept()
    {
        const int client = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
            if (server >= 0)
                ::close(server);
            ::close(client);
            return;
        }
        pairs.push_back({client, server});
    }

    void run()
    {
        char buffer[65536];
        for (;;) {
            // Built anew each round: pairs change and stop() changes what is watched.
            std::vector<pollfd> watched{{wakeFds[0], POLLIN, 0}, {listening, POLLIN, 0}};
            std::vector<std::pair<size_t, bool>> owners; // pair, client side
            for (size_t i = 0; i < pairs.size(); ++i) {
                if (pairs[i].client < 0)
                    continue;
                watched.push_back({pairs[i].client, POLLIN, 0});
                owners.push_back({i, true});
                if (!stopped) {
                    watched.push_back({pairs[i].server, POLLIN, 0});
                    owners.push_back({i, false});
                }
            }
            if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR)
                return;
            if (quit)
                return;
            while (::read(wakeFds[0], buffer, sizeof buffer) > 0) {
            }
            if (watched[1].revents & POLLIN)
                accept();
            for (size_t w = 2; w < watched.size(); ++w) {
                if (!watched[w].revents)
                    continue;
                Pair& p = pairs[owners[w - 2].first];
                const bool fromClient = owners[w - 2].second;
                const int from = fromClient ? p.client : p.server;
                if (from < 0)
                    continue;
                const ssize_t n = ::read(from, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR)
                    continue;
                if (fromClient && n <= 0) {
                    // The server's side stays: what the client left is the server's.
                    ::close(p.client);
                    p.client = -1;
                } else if (n <= 0) {
                    ::shutdown(p.client, SHUT_WR);
                } else if (fromClient && stopped) {
                    std::lock_guard<std::mutex> lock(mutex);
                    held += n;
                    changed.notify_all();
                } else if (!stopped) {
                    writeAll(fromClient ? p.server : p.client, buffer, n);
                }
            }
        }
    }

    sockaddr_in target{};
    int listening = -1;
    int wakeFds[2] = {-1, -1};
    int port = 0;
    std::atomic<bool> stopped{false};
    std::atomic<bool> quit{false};
    std::vector<Pair> pairs; // the worker's own
    std::mutex mutex;
    std::condition_variable changed;
    ssize_t held = 0; // guarded by mutex
    std::thread worker;
};

// What the child does once its row is written and the parent said GO.
enum class Stage
{
    Idle,           // waits in the event loop
    Refresh,        // "&Refresh": the GUI thread rolls back and detaches, outside any event loop
    ConnectAttempt, // the wizard's connection test against a server that never answers
};

const char* stageName(Stage s)
{
    switch (s) {
    case Stage::Idle:
        return "idle";
    case Stage::Refresh:
        return "refresh";
    case Stage::ConnectAttempt:
        return "connect";
    }
    return "";
}

// Installs the handlers while no thread can start: the connect watcher's
// thread then fails as it would with the process's threads used up. Only
// for that call; the toolkit and the client library start threads later.
void watchWithThreadsRefused()
{
    pthread_attr_t saved, refusing;
    ASSERT_EQ(::pthread_getattr_default_np(&saved), 0);
    ::pthread_attr_init(&refusing);
    // A stack larger than the address space: no thread start can map it.
    ASSERT_EQ(::pthread_attr_setstacksize(&refusing, size_t(1) << 62), 0);
    ASSERT_EQ(::pthread_setattr_default_np(&refusing), 0);
    watchTerminationSignals();
    ::pthread_setattr_default_np(&saved);
    ::pthread_attr_destroy(&refusing);
    ::pthread_attr_destroy(&saved);
}

} // namespace

// The child: the application started as the toolkit starts it (its signal
// handlers installed while no thread could start, when asked), a database
// of the test server attached through the parent's relay as the session's
// current one, a row written and not committed; then, at the parent's
// word, the stage asked for.
TEST(AppChild, EndedWhateverTheServerDoes)
{
    if (!KilledChild::isChild("EndedWhateverTheServerDoes"))
        GTEST_SKIP();
    if (std::getenv(threadsRefusedVariable)) {
        ASSERT_NO_FATAL_FAILURE(watchWithThreadsRefused());
    }
    Application* app = nullptr;
    MainFrame* frame = startApplication(app);
    ASSERT_NE(frame, nullptr);
    KilledChild::tell(std::string("HANDLERS ") + (installTerminationHandlers() ? "complete" : "incomplete"));

    DatabaseSession& session = getDatabaseSession();
    ASSERT_TRUE(session.connect(wxString::FromUTF8(std::getenv(relayVariable)),
                                wxString::FromUTF8(std::getenv(serverDatabaseVariable)),
                                wxString::FromUTF8(std::getenv(userVariable)),
                                wxString::FromUTF8(std::getenv(passwordVariable)), "UTF8"));
    session.acceptCandidate();
    session.startTransaction();
    IBPP::Statement st = session.createStatement();
    session.prepare(st, wxString::FromUTF8(std::string("insert into T (ID, NAME) values (") +
                                           std::getenv(rowVariable) + ", 'not committed')"));
    st->Execute();
    KilledChild::tell("READY");

    const std::string stage = std::getenv(stageVariable);
    frame->CallAfter([frame, stage] {
        std::string word;
        KilledChild::listen(word);
        if (stage == stageName(Stage::Refresh)) {
            wxCommandEvent e(wxEVT_MENU, idRefresh);
            e.SetEventObject(frame);
            frame->HandleWindowEvent(e);
            KilledChild::tell("REFRESH RETURNED");
            exitLater();
        } else if (stage == stageName(Stage::ConnectAttempt)) {
            frame->startProject(false);
        }
    });
    int result = -1;
    if (stage == stageName(Stage::ConnectAttempt)) {
        wxTEST_DIALOG(result = app->OnRun(), TestSilentConnection());
    } else {
        result = app->OnRun();
    }
    KilledChild::tell("LOOP RETURNED " + std::to_string(result));
    app->OnExit();
    _exit(3);
}

namespace {

struct ServerCase
{
    Stage stage;
    bool serverStops;    // the relay stops passing anything once the row is written
    bool threadsRefused; // the connect watcher's thread could not start
    int first;           // the signal
    int second;          // sent once the ending waits for the server; 0: none
    bool detaches;       // the ending reached the server: the child's attachment is gone with it
    const char* why;
};

std::string otherAttachments(const TempDatabase& database)
{
    return database.scalar("select count(*) from mon$attachments "
                           "where mon$attachment_id <> current_connection and mon$system_flag = 0");
}

// The attachments a relay left are the server's to end once it goes; a case
// starts when they are gone (a wait, not a check).
void waitForNoOtherAttachment(const TempDatabase& database)
{
    for (int i = 0; i < 300 && otherAttachments(database) != "0"; ++i)
        KilledChild::sleepFor(0.1);
}

// Whether process `pid` has a handler for `signal` (its status's SigCgt).
bool catches(pid_t pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

void runServerCase(const ServerCase& c, int row, const RemoteServer& server, const TempDatabase& database)
{
    SCOPED_TRACE(testing::Message() << stageName(c.stage) << (c.serverStops ? ", server stops" : "")
                                    << (c.threadsRefused ? ", no connect watcher" : "") << ", "
                                    << strsignal(c.first)
                                    << (c.second ? std::string(" then ") + strsignal(c.second) : "")
                                    << ": " << c.why);
    waitForNoOtherAttachment(database);
    Relay relay(server.host);
    ASSERT_NE(relay.getPort(), 0) << "no loopback port for the relay";
    std::optional<SilentServer> silent;
    if (c.stage == Stage::ConnectAttempt) {
        silent.emplace();
        ASSERT_NE(silent->getPort(), 0) << "no loopback port to listen on";
    }
    KilledChild child;
    std::vector<std::pair<std::string, std::string>> env{
        {relayVariable, "127.0.0.1/" + std::to_string(relay.getPort())},
        {serverDatabaseVariable, database.path()},
        {userVariable, database.user()},
        {passwordVariable, database.password()},
        {stageVariable, stageName(c.stage)},
        {rowVariable, std::to_string(row)},
        // The wizard's connection test: the silent port, any database.
        {serverVariable, silent ? "127.0.0.1/" + std::to_string(silent->getPort()) : ""},
        {databaseVariable, database.path()},
    };
    if (c.threadsRefused)
        env.push_back({threadsRefusedVariable, "1"});
    ASSERT_TRUE(child.start("EndedWhateverTheServerDoes", env));
    ASSERT_TRUE(child.waitForLine("READY", nullptr, 120)) << child.output();
    ASSERT_TRUE(child.printed(c.threadsRefused ? "HANDLERS incomplete" : "HANDLERS complete"))
        << "the connect watcher's thread " << (c.threadsRefused ? "started after all" : "did not start")
        << "\n" << child.output();
    if (c.serverStops)
        relay.stop();
    ASSERT_TRUE(child.send("GO"));
    if (c.stage == Stage::ConnectAttempt) {
        ASSERT_TRUE(silent->acceptWithin(60)) << "the child's attach never reached the port\n" << child.output();
        // Inside the attach, waiting for the server's answer.
        KilledChild::sleepFor(0.3);
    } else if (c.stage == Stage::Refresh) {
        ASSERT_TRUE(relay.heldWithin(60)) << "the refresh never asked the server\n" << child.output();
    }
    const auto signalled = std::chrono::steady_clock::now();
    ASSERT_TRUE(child.sendSignal(c.first));
    if (c.second) {
        if (c.stage != Stage::Refresh) {
            ASSERT_TRUE(relay.heldWithin(60)) << "the ending never asked the server\n" << child.output();
        } else {
            // No ending begins there (no event loop reads the pipe). Two
            // signals close together may nest inside the client library's
            // handler, the later reaching the program's first; so wait
            // until the first was taken: its handler sets the bound's
            // SIGALRM handler (a wait only: without it the case goes on).
            for (int i = 0; i < 100 && !catches(child.processId(), SIGALRM); ++i)
                KilledChild::sleepFor(0.1);
        }
        ASSERT_TRUE(child.sendSignal(c.second));
    }
    const bool ended = child.endsWithin(30);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    EXPECT_TRUE(ended) << "still running 30 s after the signal\n" << child.output();
    if (!ended)
        child.killAfter(0);
    const int status = child.reap();
    std::cout << "  " << stageName(c.stage) << ", " << strsignal(c.first) << (c.second ? " +" : "")
              << ": ended after " << seconds << " s\n";
    const int endedBy = c.second ? c.second : c.first;
    if (ended) {
        EXPECT_EQ(status, 128 + endedBy)
            << "ended by " << strsignal(endedBy) << (c.second ? ", the second signal" : "") << "\n"
            << child.output();
    }
    EXPECT_FALSE(child.printed("REFRESH RETURNED")) << child.output();
    EXPECT_FALSE(child.printed("CONNECT RETURNED")) << "the connection test went on\n" << child.output();
    EXPECT_FALSE(child.printed("LOOP RETURNED")) << child.output();
    if (c.detaches) {
        // The relay still holds the server's side: a child that died without
        // detaching would still be attached.
        EXPECT_EQ(otherAttachments(database), "0")
            << "the child's attachment outlived it: the ending never detached it\n" << child.output();
    }
}

const ServerCase serverCases[] = {
    {Stage::Idle, true, false, SIGTERM, 0, false,
     "the ending's rollback waits for a server that stopped answering: the bound ends it"},
    {Stage::Idle, true, false, SIGINT, SIGTERM, false,
     "a second signal ends it at once, before the bound (which would end it by the first)"},
    {Stage::ConnectAttempt, true, false, SIGTERM, 0, false,
     "the user tested the connection again: the connect watcher's ending, with the handled signals "
     "blocked in its thread, waits for the stopped server"},
    {Stage::ConnectAttempt, true, false, SIGHUP, SIGINT, false,
     "a second signal while the connect watcher waits reaches the GUI thread in its attach"},
    {Stage::Refresh, true, false, SIGHUP, 0, false,
     "Refresh waits in a rollback with no event loop to read the pipe: only the bound ends it"},
    {Stage::Refresh, true, false, SIGINT, SIGTERM, false,
     "a second signal ends it at once there too"},
    {Stage::ConnectAttempt, false, false, SIGTERM, 0, true,
     "with the server answering, the connect watcher's ending rolls back and detaches the open "
     "connection, as a plain death would not"},
};

} // namespace

TEST(TerminationSignal, EndsTheProgramWhateverTheServerDoes)
{
    RemoteServer server;
    QV_REQUIRE_REMOTE(server);
    TempHome home; // the children's "last.dip" goes there
    TempDatabase database(server);
    database.exec("create table T (ID integer not null primary key, NAME varchar(40))");
    int row = 0;
    for (const ServerCase& c : serverCases)
        runServerCase(c, ++row, server, database);
    waitForNoOtherAttachment(database);
}

TEST(TerminationSignal, EndsTheProgramWhenItsConnectWatcherCannotStart)
{
    const ServerCase cases[] = {
        {Stage::Idle, false, true, SIGTERM, 0, true,
         "the event loop still reads the pipe: the ending rolls back and detaches, not the bound"},
        {Stage::ConnectAttempt, false, true, SIGINT, 0, false,
         "during an attach nobody can end it but the bound"},
    };
    RemoteServer server;
    QV_REQUIRE_REMOTE(server);
    TempHome home;
    TempDatabase database(server);
    database.exec("create table T (ID integer not null primary key, NAME varchar(40))");
    int row = 0;
    for (const ServerCase& c : cases)
        runServerCase(c, ++row, server, database);
    waitForNoOtherAttachment(database);
}

namespace {

// The end-of-run question held open as a user holds the real box: its own
// event loop runs (which reads the termination pipe, as the box's does)
// until the parent's signal ends the process. "No" and "E&xit" only when
// the signal never came.
class HoldCommitQuestion : public wxExpectModalBase<wxMessageDialog, HoldCommitQuestion>
{
protected:
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        KilledChild::tell("ASKED " + dlg->GetCaption().utf8_string());
        wxGUIEventLoop loop;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
        timer.StartOnce(120000);
        loop.Run();
        KilledChild::tell("NO SIGNAL CAME");
        exitLater();
        return wxID_NO;
    }
};

} // namespace

// The child: a run of many records into the embedded database, held at its
// commit question.
TEST(AppChild, LargeRunAtCommitQuestion)
{
    if (!KilledChild::isChild("LargeRunAtCommitQuestion"))
        GTEST_SKIP();
    Application* app = nullptr;
    MainFrame* frame = startApplication(app);
    ASSERT_NE(frame, nullptr);
    ASSERT_NO_FATAL_FAILURE(prepareChildFrame(frame, databaseVariable));
    ASSERT_NO_FATAL_FAILURE(mapInputToT(frame));
    frame->CallAfter([frame] {
        wxCommandEvent e(wxEVT_MENU, idRunImport);
        e.SetEventObject(frame);
        frame->HandleWindowEvent(e);
    });
    int result = -1;
    wxTEST_DIALOG(result = app->OnRun(), ExpectOptions(quickImport(true, false, true)), HoldCommitQuestion());
    KilledChild::tell("LOOP RETURNED " + std::to_string(result));
    app->OnExit();
    _exit(3);
}

namespace {

// gfix (firebird3.0-utils) with `arguments`, run with this process's
// environment (its lock folder and client configuration): what it printed,
// and its exit status.
std::pair<std::string, int> gfix(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "gfix");
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {"no pipe", -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    pid_t pid = -1;
    const int failed = ::posix_spawnp(&pid, "gfix", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; !failed && (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            text.append(buffer, static_cast<size_t>(n));
        else if (errno != EINTR)
            break;
    }
    ::close(fds[0]);
    if (failed)
        return {std::string("gfix did not start: ") + std::strerror(failed), -1};
    int raw = 0;
    while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
    }
    return {text, WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw)};
}

// The write calls process `pid` has made so far (its io's syscw); -1 when
// unknown.
long long writeCalls(pid_t pid)
{
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string line;
    while (std::getline(io, line))
        if (line.rfind("syscw:", 0) == 0)
            return std::stoll(line.substr(6));
    return -1;
}

} // namespace

TEST(TerminationSignal, EndsALargeRunAtItsCommitQuestionWithoutCuttingTheEngine)
{
    // Enough for the ending to write some hundred pages (the run's dirty
    // cache); cut half-way, the engine leaves the file for gfix to mend.
    const int largeRows = 100000;
    TempHome home;
    const std::string input = home.home().utf8_string() + "/input.csv";
    {
        std::ofstream out(input, std::ios::binary);
        out << "id,name\n";
        for (int i = 1; i <= largeRows; ++i)
            out << i << ",customer " << i << "\n";
    }
    TempDatabase database;
    database.exec("create table T (ID integer not null primary key, NAME varchar(40))");
    database.db()->Disconnect();

    KilledChild child;
    ASSERT_TRUE(child.start("LargeRunAtCommitQuestion", {{databaseVariable, database.path()}, {inputVariable, input}}));
    ASSERT_TRUE(child.waitForLine("ASKED", nullptr, 600)) << child.output();
    const pid_t pid = child.processId();
    const long long idle = writeCalls(pid);
    ASSERT_GE(idle, 0) << "no /proc/" << pid << "/io to watch";
    const auto signalled = std::chrono::steady_clock::now();
    ASSERT_TRUE(child.sendSignal(SIGTERM));
    // A loaded machine, played: once the ending writes the engine's pages,
    // the child gets no time for longer than the bound.
    bool stopped = false;
    for (int i = 0; i < 60000 && !child.endsWithin(0); ++i) {
        if (writeCalls(pid) - idle >= 50) {
            stopped = ::kill(pid, SIGSTOP) == 0;
            KilledChild::sleepFor(6);
            ::kill(pid, SIGCONT);
            break;
        }
        KilledChild::sleepFor(0.001);
    }
    const bool ended = child.endsWithin(120);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    EXPECT_TRUE(ended) << "still running 2 minutes after the signal\n" << child.output();
    if (!ended)
        child.killAfter(0);
    const int status = child.reap();
    std::cout << "  " << (stopped ? "stopped 6 s in its ending, " : "ended before it wrote 50 times, ")
              << "ended after " << seconds << " s\n";
    if (ended) {
        EXPECT_EQ(status, 128 + SIGTERM) << "ended by the signal itself\n" << child.output();
    }
    EXPECT_FALSE(child.printed("NO SIGNAL CAME")) << child.output();

    const auto [report, gfixStatus] = gfix({"-v", "-full", database.path(), "-user", "SYSDBA"});
    EXPECT_EQ(gfixStatus, 0) << report;
    EXPECT_EQ(report, "") << "gfix -v -full: the engine was cut in the middle of the ending";
    ASSERT_NO_THROW(database.db()->Connect());
    EXPECT_EQ(database.scalar("select count(*) from T"), "0");
}

namespace {

// The parent's lines "WRITE <id>", read by the event loop: each writes a
// row in the session transaction and answers "WROTE <id>".
class WriteRequests : public wxEventLoopSourceHandler
{
public:
    void OnReadWaiting() override
    {
        char bytes[256];
        const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR)
            return;
        if (n <= 0) {
            delete source; // the parent is gone
            source = nullptr;
            return;
        }
        pending.append(bytes, static_cast<size_t>(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line.rfind("WRITE ", 0) == 0)
                write(line.substr(6));
        }
    }
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override {}

    static void write(const std::string& id)
    {
        DatabaseSession& session = getDatabaseSession();
        IBPP::Statement st = session.createStatement();
        session.prepare(st, wxString::FromUTF8("insert into T (ID, NAME) values (" + std::to_string(std::stoi(id)) +
                                               ", 'not committed')"));
        st->Execute();
        KilledChild::tell("WROTE " + id);
    }

    wxEventLoopSource* source = nullptr;

private:
    std::string pending;
};

} // namespace

// The child: the application started as the toolkit starts it (under a
// launcher that ignores a signal), a database attached (the test server's
// when one is named, else the embedded one) and a row written and not
// committed; then the event loop, writing a row at each of the parent's
// requests.
TEST(AppChild, RunsOnAfterAnIgnoredSignal)
{
    if (!KilledChild::isChild("RunsOnAfterAnIgnoredSignal"))
        GTEST_SKIP();
    Application* app = nullptr;
    MainFrame* frame = startApplication(app);
    ASSERT_NE(frame, nullptr);
    DatabaseSession& session = getDatabaseSession();
    if (const char* server = std::getenv(serverVariable); server && *server) {
        ASSERT_TRUE(session.connect(wxString::FromUTF8(server), wxString::FromUTF8(std::getenv(databaseVariable)),
                                    wxString::FromUTF8(std::getenv(userVariable)),
                                    wxString::FromUTF8(std::getenv(passwordVariable)), "UTF8"));
        session.acceptCandidate();
    } else {
        ASSERT_NO_FATAL_FAILURE(prepareChildFrame(frame, databaseVariable));
    }
    session.startTransaction();
    WriteRequests requests;
    requests.source = wxEventLoopBase::AddSourceForFD(STDIN_FILENO, &requests, wxEVENT_SOURCE_INPUT);
    ASSERT_NE(requests.source, nullptr);
    WriteRequests::write("1");
    KilledChild::tell("READY");
    const int result = app->OnRun();
    KilledChild::tell("LOOP RETURNED " + std::to_string(result));
    delete requests.source;
    app->OnExit();
    _exit(3);
}

namespace {

struct IgnoredCase
{
    int ignored;                       // ignored when the program starts
    std::vector<std::string> launcher; // starts it so
    int ending;                        // a signal it handles, sent afterwards
    const char* why;
};

const IgnoredCase ignoredCases[] = {
    {SIGHUP, {"/usr/bin/nohup"}, SIGTERM,
     "nohup quorvane &: closing the terminal must leave it running; the library leaves HUP alone"},
    {SIGINT, {"/bin/sh", "-c", "trap '' INT QUIT; exec \"$0\" \"$@\""}, SIGTERM,
     "as a shell without job control starts a background job (INT and QUIT ignored): the library "
     "puts its own INT handler over the ignoring at the first attach"},
    {SIGTERM, {"/bin/sh", "-c", "trap '' TERM; exec \"$0\" \"$@\""}, SIGHUP,
     "TERM ignored: the library's own TERM handler, too, would end the run"},
};

// Whether process `pid` ignores `signal` (its status's SigIgn).
bool ignores(pid_t pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigIgn:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// `env` names the database the child attaches; `count` reads the rows of T
// once the child has ended.
void runIgnoredCase(const IgnoredCase& c, const std::vector<std::pair<std::string, std::string>>& env,
                    const std::function<std::string()>& count)
{
    SCOPED_TRACE(testing::Message() << strsignal(c.ignored) << " ignored, then " << strsignal(c.ending) << ": "
                                    << c.why);
    KilledChild child;
    ASSERT_TRUE(child.start("RunsOnAfterAnIgnoredSignal", env, c.launcher));
    ASSERT_TRUE(child.waitForLine("READY", nullptr, 120)) << child.output();
    EXPECT_TRUE(ignores(child.processId(), c.ignored))
        << strsignal(c.ignored) << " is handled, not ignored, with a database attached\n" << child.output();

    ASSERT_TRUE(child.sendSignal(c.ignored));
    // Two rounds through the event loop, the second after the one that
    // would have read the signal's byte from the pipe.
    for (const char* id : {"2", "3"}) {
        ASSERT_TRUE(child.send(std::string("WRITE ") + id));
        ASSERT_TRUE(child.waitForLine(std::string("WROTE ") + id, nullptr, 60))
            << "the ignored " << strsignal(c.ignored) << " ended it (status "
            << (child.endsWithin(10) ? child.exitStatus() : -1) << ")\n" << child.output();
    }

    ASSERT_TRUE(child.sendSignal(c.ending));
    const bool ended = child.endsWithin(30);
    EXPECT_TRUE(ended) << strsignal(c.ending) << " did not end it\n" << child.output();
    if (!ended)
        child.killAfter(0);
    const int status = child.reap();
    if (ended) {
        EXPECT_EQ(status, 128 + c.ending) << "ended by " << strsignal(c.ending) << "\n" << child.output();
    }
    EXPECT_FALSE(child.printed("LOOP RETURNED")) << child.output();
    EXPECT_EQ(count(), "0") << "a row the child wrote stayed";
}

} // namespace

TEST(TerminationSignal, LeavesASignalIgnoredAtStartIgnored)
{
    TempHome home; // the children's "last.dip" goes there
    TempDatabase database;
    database.exec("create table T (ID integer not null primary key, NAME varchar(40))");
    database.db()->Disconnect();
    const auto count = [&database] {
        database.db()->Connect();
        const std::string rows = database.scalar("select count(*) from T");
        database.db()->Disconnect();
        return rows;
    };
    for (const IgnoredCase& c : ignoredCases)
        runIgnoredCase(c, {{databaseVariable, database.path()}, {serverVariable, ""}}, count);
    database.db()->Connect();
}

TEST(TerminationSignal, LeavesASignalIgnoredAtStartIgnoredOnAServer)
{
    RemoteServer server;
    QV_REQUIRE_REMOTE(server);
    TempHome home;
    TempDatabase database(server);
    database.exec("create table T (ID integer not null primary key, NAME varchar(40))");
    const auto count = [&database] {
        waitForNoOtherAttachment(database);
        return database.scalar("select count(*) from T");
    };
    for (const IgnoredCase& c : ignoredCases)
        runIgnoredCase(c,
                       {{serverVariable, server.host},
                        {databaseVariable, database.path()},
                        {userVariable, database.user()},
                        {passwordVariable, database.password()}},
                       count);
}
