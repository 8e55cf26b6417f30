// SIGTERM, SIGINT and SIGHUP end the program as a closed main window does:
// a run in progress is rolled back, the database let go, the process gone
// within seconds. The client library answers SIGINT and SIGTERM on its own
// once a database is attached, so the cases run with one attached and a run
// writing.
#include "RunTestSupport.h"

#include "gui/Application.h"
#include "support/KilledChild.h"
#include "wizard/FileTextControl.h"
#include "wizard/MainWizard.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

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
    const wxString input = wxString::FromUTF8(std::getenv(inputVariable));
    frame->settings.set("input_file", input);
    ASSERT_TRUE(frame->loadCsvFile(input));
    wxTreeCtrl* tree = frame->inputTree;
    const wxTreeItemId table = childNamed(tree, tree->GetRootItem(), "input");
    ASSERT_TRUE(table.IsOk());
    frame->setMapping(table, nullptr, "T", false);
    frame->setMapping(childNamed(tree, table, "id"), nullptr, "ID", true);
    frame->setMapping(childNamed(tree, table, "name"), nullptr, "NAME", false);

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

// A loopback port that takes connections and never says a word: a client
// attaching to it waits for the library's connect time-out (minutes).
class SilentServer
{
public:
    SilentServer()
    {
        listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listening < 0 || ::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listening, 4) != 0 ||
            ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
    }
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

        // Attached at once by this process; the uncommitted row did not stay.
        ASSERT_NO_THROW(database.db()->Connect());
        EXPECT_EQ(database.scalar("select count(*) from T"), "0");
        database.db()->Disconnect();
    }
    database.db()->Connect();
}
