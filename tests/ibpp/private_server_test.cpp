// The test command's private server (scripts/fbserver.sh run COMMAND): the
// facts it hands to COMMAND reach a working server through a port in the
// host name, and the server and its folder are gone when COMMAND ends. The
// script waits for a slow server but gives up one that never listens,
// signals no process but its own server and COMMAND's, and, interrupted,
// removes nothing before COMMAND's processes have ended; killed with KILL, it
// leaves nothing of the run behind. Sourced into a shell with job control,
// its functions work the same. No wait here has a limit: ctest's time-out is
// the backstop.
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace {

const std::string script = std::string(QV_TEST_DATA_DIR) + "/../../scripts/fbserver.sh";

// COMMAND prints its QV_FB_* facts as NAME=VALUE lines and "END", waits for a
// line on its input, then exits with status 7.
const char* reporter =
    "printf 'QV_FB_HOST=%s\\nQV_FB_USER=%s\\nQV_FB_PASSWORD=%s\\nQV_FB_DIR=%s\\n"
    "QV_FB_UNAVAILABLE=%s\\nEND\\n' \"${QV_FB_HOST:-}\" \"${QV_FB_USER:-}\" "
    "\"${QV_FB_PASSWORD:-}\" \"${QV_FB_DIR:-}\" \"${QV_FB_UNAVAILABLE:-}\"; read line; exit 7";

// bash running the script in "run" mode with COMMAND.
std::vector<std::string> runArgs(const std::vector<std::string>& command)
{
    std::vector<std::string> args{"bash", script, "run"};
    args.insert(args.end(), command.begin(), command.end());
    return args;
}

class ScriptRun
{
public:
    // `args` start with the program's name (found through PATH); with
    // `ownGroup` the child leads a process group of its own, as a job does;
    // with `errorsToo` its error output is read with its output.
    explicit ScriptRun(const std::vector<std::string>& extraEnv,
                       std::vector<std::string> args = runArgs({"bash", "-c", reporter}),
                       bool ownGroup = false, bool errorsToo = false)
    {
        // The child's input is a socket so that writing to a child already
        // gone fails instead of raising SIGPIPE.
        int in[2], out[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, in) != 0 || ::pipe(out) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        if (errorsToo)
            posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        if (ownGroup) {
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
            posix_spawnattr_setpgroup(&attributes, 0);
        }
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("QV_FB_", 0) != 0)
                env.push_back(*e);
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(&e[0]);
        envp.push_back(nullptr);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        const int rc = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(in[0]);
        ::close(out[1]);
        toChild = in[1];
        fromChild = out[0];
        if (rc != 0)
            throw std::runtime_error("cannot start " + args[0]);
    }
    ~ScriptRun()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            finish();
        }
        ::close(toChild);
        ::close(fromChild);
    }

    // The output up to and with the first line holding `marker`, or up to
    // the end of the output when none does.
    std::string readUntil(const std::string& marker)
    {
        size_t found;
        while ((found = buffer.find(marker)) == std::string::npos ||
               buffer.find('\n', found) == std::string::npos) {
            if (!readMore())
                return readAll();
        }
        const size_t end = buffer.find('\n', found) + 1;
        std::string part = buffer.substr(0, end);
        buffer.erase(0, end);
        return part;
    }

    // The rest of the output, up to its end (every process holding it gone).
    std::string readAll()
    {
        while (readMore()) {
        }
        std::string all;
        all.swap(buffer);
        return all;
    }

    // The facts up to "END"; empty when the script ends without them.
    std::map<std::string, std::string> facts()
    {
        std::map<std::string, std::string> result;
        const std::string text = readUntil("END");
        if (text.find("END\n") == std::string::npos)
            return result;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            const size_t eq = line.find('=');
            if (eq != std::string::npos)
                result[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return result;
    }

    // Lets COMMAND end; the script's exit status.
    int finish()
    {
        const ssize_t ignored = ::send(toChild, "\n", 1, MSG_NOSIGNAL);
        (void)ignored;
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        pid = -1;
        ended = status;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // How the script ended (waited for here), for a failure's message.
    std::string ending()
    {
        if (pid > 0)
            finish();
        if (WIFSIGNALED(ended))
            return "the script was ended by signal " + std::to_string(WTERMSIG(ended));
        return "the script exited with status " + std::to_string(WEXITSTATUS(ended));
    }

    pid_t pid = -1;

private:
    bool readMore()
    {
        char chunk[512];
        ssize_t n;
        while ((n = ::read(fromChild, chunk, sizeof chunk)) < 0 && errno == EINTR) {
        }
        if (n <= 0)
            return false;
        buffer.append(chunk, static_cast<size_t>(n));
        return true;
    }

    int toChild = -1, fromChild = -1;
    int ended = 0;
    std::string buffer;
};

// A file of /proc whole; empty when it cannot be read (its process may end
// while it is read, which an input stream reports by throwing).
std::string procFile(const std::string& path)
{
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            text.append(chunk, static_cast<size_t>(n));
    ::close(fd);
    return n < 0 ? std::string() : text;
}

// The process ids of `parent`'s children named `name`.
std::vector<pid_t> childrenNamed(pid_t parent, const std::string& name)
{
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    while (dirent* e = proc ? ::readdir(proc) : nullptr) {
        const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
        if (pid <= 0)
            continue;
        const std::string text = procFile("/proc/" + std::to_string(pid) + "/stat");
        const size_t open = text.find('('), close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::istringstream rest(text.substr(close + 2));
        char state = 0;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent && text.substr(open + 1, close - open - 1) == name)
            found.push_back(pid);
    }
    if (proc)
        ::closedir(proc);
    return found;
}

std::map<std::string, std::string> environmentOf(pid_t pid)
{
    std::istringstream file(procFile("/proc/" + std::to_string(pid) + "/environ"));
    std::map<std::string, std::string> env;
    std::string entry;
    while (std::getline(file, entry, '\0')) {
        const size_t eq = entry.find('=');
        if (eq != std::string::npos)
            env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    return env;
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The state letter and process group of process `pid`; state 0 when there is
// no such process. A process that is exiting (PF_EXITING among its flags) is
// given state 'Z': it has closed its files, so the reader of its output may
// look before the kernel has made it a zombie.
std::pair<char, pid_t> stateOf(pid_t pid)
{
    const std::string text = procFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return {0, 0};
    std::istringstream rest(text.substr(close + 2));
    char state = 0;
    pid_t ppid = 0, group = 0, session = 0;
    long terminal = 0, terminalGroup = 0;
    unsigned long flags = 0;
    rest >> state >> ppid >> group >> session >> terminal >> terminalGroup >> flags;
    const unsigned long exiting = 0x4;
    return {(flags & exiting) ? 'Z' : state, group};
}

// Whether process `pid` runs (exists and has not ended: a zombie waits only
// for its parent).
bool running(pid_t pid)
{
    const char state = stateOf(pid).first;
    return state != 0 && state != 'Z';
}

// The processes of every id for which `take` holds.
template <typename Take>
std::vector<pid_t> processesWhere(Take take)
{
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    while (dirent* e = proc ? ::readdir(proc) : nullptr) {
        const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
        if (pid > 0 && take(pid))
            found.push_back(pid);
    }
    if (proc)
        ::closedir(proc);
    return found;
}

// The processes of group `group` that run.
std::vector<pid_t> runningInGroup(pid_t group)
{
    return processesWhere([group](pid_t pid) {
        const std::pair<char, pid_t> s = stateOf(pid);
        return s.second == group && s.first != 0 && s.first != 'Z';
    });
}

// Returns once process `pid` waits for a child (as a shell's wait does), or
// at once where the kernel does not say what a process waits in.
void awaitWaitingForChild(pid_t pid)
{
    for (;;) {
        const std::string wchan = procFile("/proc/" + std::to_string(pid) + "/wchan");
        if (wchan.empty() || wchan == "0" || wchan.find("wait") != std::string::npos)
            return;
        ::usleep(10000);
    }
}

std::string listed(const std::vector<pid_t>& pids)
{
    std::string text;
    for (pid_t pid : pids)
        text += (text.empty() ? "" : " ") + std::to_string(pid);
    return text;
}

// A folder of the test's own, gone with it.
struct TempFolder
{
    TempFolder()
    {
        std::string name = (std::filesystem::temp_directory_path() / "qv-script-test-XXXXXX").string();
        if (!::mkdtemp(&name[0]))
            throw std::runtime_error("mkdtemp");
        path = name;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    void write(const std::string& name, const std::string& text, bool executable = false) const
    {
        std::ofstream(path + "/" + name) << text;
        if (executable)
            ::chmod((path + "/" + name).c_str(), 0755);
    }
    std::string path;
};

std::string lineAfter(const std::string& text, const std::string& prefix)
{
    const size_t at = text.find(prefix);
    if (at == std::string::npos)
        return "";
    const size_t start = at + prefix.size();
    return text.substr(start, text.find('\n', start) - start);
}

TEST(PrivateServer, ServesTheRunThenGoesWithEverythingItMade)
{
    if (::access("/usr/sbin/firebird", X_OK) != 0)
        GTEST_SKIP() << "no Firebird server program installed";
    ScriptRun run({});
    std::map<std::string, std::string> facts = run.facts();
    ASSERT_FALSE(facts.empty()) << "the script ended without giving the facts: " << run.ending();
    ASSERT_EQ("", facts["QV_FB_UNAVAILABLE"]) << "the private server did not start";
    const std::string host = facts["QV_FB_HOST"];
    ASSERT_EQ(0u, host.find("127.0.0.1/")) << host;
    const int port = std::atoi(host.substr(10).c_str());
    EXPECT_TRUE(port >= 20000 && port < 32000) << host;
    EXPECT_NE(3050, port);
    EXPECT_EQ("QV_TEST", facts["QV_FB_USER"]);
    EXPECT_GE(facts["QV_FB_PASSWORD"].size(), 16u);

    // One server, the script's own child, configured from its own folder.
    const std::vector<pid_t> servers = childrenNamed(run.pid, "firebird");
    ASSERT_EQ(1u, servers.size());
    const pid_t server = servers[0];
    std::map<std::string, std::string> env = environmentOf(server);
    const std::string folder = env["FIREBIRD"];
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(0u, facts["QV_FB_DIR"].find(folder + "/")) << facts["QV_FB_DIR"];
    EXPECT_EQ(0u, env["FIREBIRD_LOCK"].find(folder + "/")) << "not the machine's lock folder: "
                                                           << env["FIREBIRD_LOCK"];
    EXPECT_TRUE(exists(folder + "/security.fdb"));

    {
        RemoteServer remote;
        remote.host = host;
        remote.user = facts["QV_FB_USER"];
        remote.password = facts["QV_FB_PASSWORD"];
        remote.dir = facts["QV_FB_DIR"];
        remote.available = true;
        TempDatabase t(remote);
        t.exec("create table T (ID integer not null primary key); insert into T values (11)");
        EXPECT_EQ("11", t.scalar("select ID from T"));
        EXPECT_EQ("QV_TEST", t.scalar("select trim(current_user) from rdb$database"));
    }

    EXPECT_EQ(7, run.finish()) << "the command's own status comes back";
    EXPECT_TRUE(::kill(server, 0) != 0 && errno == ESRCH) << "server " << server << " still runs";
    EXPECT_FALSE(exists(folder)) << folder << " was left behind";
}

TEST(PrivateServer, SaysWhyWhenItCannotStart)
{
    ScriptRun run({"QV_FB_SERVER=/nonexistent/firebird"});
    std::map<std::string, std::string> facts = run.facts();
    ASSERT_FALSE(facts.empty()) << "the script ended without giving the facts: " << run.ending();
    EXPECT_EQ("", facts["QV_FB_HOST"]);
    EXPECT_EQ("", facts["QV_FB_PASSWORD"]);
    EXPECT_NE(std::string::npos, facts["QV_FB_UNAVAILABLE"].find("/nonexistent/firebird"))
        << facts["QV_FB_UNAVAILABLE"];
    EXPECT_TRUE(childrenNamed(run.pid, "firebird").empty());
    EXPECT_EQ(7, run.finish()) << "the command still runs and its status comes back";
}

// A server that dies during the run leaves its id free for another process;
// stopping the run's server must not signal that process.
TEST(PrivateServer, StopsNoProcessThatTookTheIdOfItsServer)
{
    if (::access("/usr/sbin/firebird", X_OK) != 0)
        GTEST_SKIP() << "no Firebird server program installed";
    struct Case
    {
        const char* reason;
        bool childOfScript;
    };
    const Case cases[] = {
        {"the id now names a later child of the script's own shell (same parent)", true},
        {"the id now names a process that is no child of the script", false},
    };
    // The server is started and then dies; the id then names OTHER, as when
    // ids wrap (simulated by giving qv_fbserver_pid OTHER's id).
    const char* scriptText = R"(
        . "$1"
        qv_fbserver_start "$2" || { echo "NOSERVER $QV_FB_UNAVAILABLE"; exit 1; }
        kill -KILL "$qv_fbserver_pid"
        wait "$qv_fbserver_pid" 2>/dev/null
        if [[ -n "${OTHER:-}" ]]; then other=$OTHER; else sleep 600 & other=$!; fi
        qv_fbserver_pid=$other
        qv_fbserver_stop
        stat=$(cat "/proc/$other/stat" 2>/dev/null)
        stat=${stat##*) }
        echo "STATE=${stat%% *}"
        [[ -n "${OTHER:-}" ]] || kill "$other"
    )";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        TempFolder folder;
        pid_t other = -1;
        std::vector<std::string> env;
        if (!c.childOfScript) {
            char sleepName[] = "sleep";
            char seconds[] = "600";
            char* sleepArgs[] = {sleepName, seconds, nullptr};
            ASSERT_EQ(0, posix_spawnp(&other, "sleep", nullptr, nullptr, sleepArgs, environ));
            env.push_back("OTHER=" + std::to_string(other));
        }
        std::string output;
        {
            ScriptRun run(env, {"bash", "-c", scriptText, "bash", script, folder.path + "/server"});
            output = run.readAll();
            run.finish();
        }
        EXPECT_EQ(std::string::npos, output.find("NOSERVER")) << output;
        const std::string state = lineAfter(output, "STATE=");
        EXPECT_TRUE(state == "S" || state == "R" || state == "D")
            << "the other process was signalled (state \"" << state << "\"): " << output;
        if (other > 0) {
            int status = 0;
            EXPECT_EQ(0, ::waitpid(other, &status, WNOHANG)) << "the test's own process ended";
            ::kill(other, SIGKILL);
            ::waitpid(other, &status, 0);
        }
    }
}

// A server that is still starting is given the time it needs, however slow
// the machine (short of minutes). The script's clock runs fast here: its
// sleep (a function handed down through the environment) returns at once and
// counts, and the server listens only after 300 of the script's waits (0.1 s
// each for 5 s, then 1 s each: over four minutes).
TEST(PrivateServer, WaitsForAServerThatIsSlowToStart)
{
    if (::access("/usr/sbin/firebird", X_OK) != 0)
        GTEST_SKIP() << "no Firebird server program installed";
    TempFolder folder;
    const std::string ticks = folder.path + "/ticks", starts = folder.path + "/starts";
    folder.write("server",
                 "#!/bin/bash\n"
                 "echo >>'" + starts + "'\n"
                 "touch '" + ticks + "'\n"
                 "until=$(( $(wc -l <'" + ticks + "') + 300 ))\n"
                 "while (( $(wc -l <'" + ticks + "') < until )); do command -p sleep 0.05; done\n"
                 "exec /usr/sbin/firebird \"$@\"\n",
                 true);
    ScriptRun run({"QV_FB_SERVER=" + folder.path + "/server",
                   "BASH_FUNC_sleep%%=() { echo >>'" + ticks + "'; }"});
    std::map<std::string, std::string> facts = run.facts();
    ASSERT_FALSE(facts.empty()) << "the script ended without giving the facts: " << run.ending();
    EXPECT_EQ("", facts["QV_FB_UNAVAILABLE"]) << "the slow server was given up";
    EXPECT_EQ(0u, facts["QV_FB_HOST"].find("127.0.0.1/")) << facts["QV_FB_HOST"];
    std::ifstream startsFile(starts);
    const std::string started((std::istreambuf_iterator<char>(startsFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(1u, started.size()) << "servers started: " << started.size()
                                  << " (a starting server was stopped and replaced)";
    EXPECT_EQ(1u, childrenNamed(run.pid, "firebird").size());
    EXPECT_EQ(7, run.finish());
}

// Interrupted, the script ends COMMAND's processes (the tests under a test
// runner, which outlive the runner itself for a moment) and removes its
// folder only after the last of them has ended.
TEST(PrivateServer, InterruptedRemovesNothingBeforeTheCommandHasEnded)
{
    struct Case
    {
        const char* reason;
        int signal;
        bool toGroup;
    };
    const Case cases[] = {
        {"INT to the script's process group, as Ctrl-C at a terminal sends it", SIGINT, true},
        {"TERM to the script's process group, as a job is stopped", SIGTERM, true},
        {"TERM to the script alone", SIGTERM, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        TempFolder folder;
        const std::string& d = folder.path;
        // COMMAND ends at once on a signal, as a test runner does; its child,
        // a test, takes a moment to end and then looks at the run's folder.
        folder.write("child.sh",
                     "stop() { kill $waiting 2>/dev/null; command -p sleep 0.5\n"
                     "  [[ -d $FIREBIRD ]] && state=present || state=gone\n"
                     "  echo \"RESULT $1 $FIREBIRD $state\"; exit 0; }\n"
                     "trap 'stop INT' INT; trap 'stop TERM' TERM\n"
                     "command -p sleep 5 >/dev/null & waiting=$!\n"
                     "echo READY\n"
                     "wait $waiting\n"
                     "stop none\n");
        folder.write("command.sh", "env --default-signal=INT bash '" + d + "/child.sh' & wait\n");
        ScriptRun run({"QV_FB_SERVER=/nonexistent/firebird", "TMPDIR=" + d},
                      runArgs({"bash", d + "/command.sh"}), true);
        const std::string ready = run.readUntil("READY");
        ASSERT_NE(std::string::npos, ready.find("READY")) << ready;
        ASSERT_EQ(0, ::kill(c.toGroup ? -run.pid : run.pid, c.signal));
        const std::string output = run.readAll();
        const int status = run.finish();
        std::istringstream result(lineAfter(output, "RESULT "));
        std::string received, checked, state;
        result >> received >> checked >> state;
        EXPECT_EQ(0u, checked.find(d + "/qv-fbserver-")) << output;
        EXPECT_NE("none", received) << "the command's child was never told to end: " << output;
        EXPECT_EQ("present", state) << "the run's folder went while the command's child was ending: "
                                    << output;
        EXPECT_EQ(128 + c.signal, status);
        EXPECT_FALSE(exists(checked)) << "the run's folder was left behind";
    }
}

// Killed with KILL (a CI runner's time-out, `kill -9 %1`), the script runs no
// trap; COMMAND, in a session of its own, would run on under process 1 with
// the run's folder kept. Nothing of the run may go on running, and the folder
// goes once the last of it has ended. COMMAND's children end by themselves
// after 120 s, so that the test ends (and fails) where nobody ends them.
TEST(PrivateServer, KilledWithKillLeavesNothingOfTheRunBehind)
{
    struct Case
    {
        const char* reason;
        bool ignoresTerm;
        bool withServer;
        bool interruptedFirst;
    };
    const Case cases[] = {
        {"a child that ends on TERM, as a test runner's tests do; the server (when installed) runs too",
         false, true, false},
        {"a child that ignores TERM is killed after a wait (the script's clock simulated)", true, false, false},
        {"KILL while the interrupted script waits for a child that ignores TERM", true, false, true},
    };
    const bool installed = ::access("/usr/sbin/firebird", X_OK) == 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        TempFolder folder;
        const std::string& d = folder.path;
        if (c.ignoresTerm)
            folder.write("child.sh", "trap '' TERM\n"
                                     "echo READY\n"
                                     "command -p sleep 120\n"
                                     "echo 'RESULT none'\n");
        else
            folder.write("child.sh",
                         "stop() { [[ -d $FIREBIRD ]] && state=present || state=gone\n"
                         "  echo \"RESULT $1 $state\"; exit 0; }\n"
                         "trap 'stop TERM' TERM\n"
                         "command -p sleep 120 >/dev/null & waiting=$!\n"
                         "echo READY\n"
                         "wait $waiting\n"
                         "stop none\n");
        folder.write("command.sh", "read -r s </proc/$BASHPID/stat; s=(${s##*) }); echo \"GROUP ${s[2]}\"\n"
                                   "trap 'echo COMMAND-TERM; exit 143' TERM\n"
                                   "bash '" + d + "/child.sh' & wait\n");
        std::vector<std::string> env{"TMPDIR=" + d};
        if (!c.withServer || !installed)
            env.push_back("QV_FB_SERVER=/nonexistent/firebird");
        if (c.ignoresTerm)
            env.push_back("BASH_FUNC_sleep%%=() { :; }");
        ScriptRun run(env, runArgs({"bash", d + "/command.sh"}), true);
        const std::string ready = run.readUntil("READY");
        ASSERT_NE(std::string::npos, ready.find("READY")) << ready;
        const pid_t group = static_cast<pid_t>(std::atoi(lineAfter(ready, "GROUP ").c_str()));
        ASSERT_GT(group, 0) << ready;
        const std::vector<pid_t> servers = childrenNamed(run.pid, "firebird");
        if (c.withServer && installed) {
            ASSERT_EQ(1u, servers.size()) << "the private server did not start";
        }

        std::string told;
        if (c.interruptedFirst) {
            ASSERT_EQ(0, ::kill(run.pid, SIGTERM));
            told = run.readUntil("COMMAND-TERM");
            ASSERT_NE(std::string::npos, told.find("COMMAND-TERM")) << told;
        }
        ASSERT_EQ(0, ::kill(-run.pid, SIGKILL));
        // Every process of the run holds the output: its end is theirs.
        const std::string output = ready + told + run.readAll();
        run.finish();

        EXPECT_EQ("", listed(runningInGroup(group))) << "processes of the command still run: " << output;
        const std::string result = lineAfter(output, "RESULT ");
        if (c.ignoresTerm)
            EXPECT_EQ("", result) << "the child ignoring TERM ended by itself: " << output;
        else
            EXPECT_EQ("TERM present", result)
                << "expected the child told to end while the run's folder was still there: " << output;
        for (pid_t server : servers)
            EXPECT_FALSE(running(server)) << "server " << server << " runs on after the run's folder went";
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(d))
            if (entry.path().filename().string().rfind("qv-fbserver-", 0) == 0)
                left.push_back(entry.path().string());
        EXPECT_TRUE(left.empty()) << "the run's folder was left behind: " << left.front();
    }
}

// A server that lives but never listens is reported while it is waited for
// and given up after 5 minutes like one that ends at once: the next
// attempts, then the reason in QV_FB_UNAVAILABLE. The script's clock runs
// fast (its sleep counts and returns at once); the never-listening server
// ends by itself only after 3100 of the script's waits, each of at least
// 0.1 s, so well past 5 minutes.
TEST(PrivateServer, GivesUpAServerThatNeverListens)
{
    struct Case
    {
        const char* reason;
        bool lives;
    };
    const Case cases[] = {
        {"a server that ends at once: the outcome to match", false},
        {"a server that lives and never listens", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        TempFolder folder;
        const std::string ticks = folder.path + "/ticks", log = folder.path + "/log";
        folder.write("ticks", "");
        if (c.lives)
            folder.write("server",
                         "#!/bin/bash\n"
                         "echo \"START $$\" >>'" + log + "'\n"
                         "trap 'echo \"TERM $$\" >>\"" + log + "\"; exit 0' TERM\n"
                         "until=$(( $(wc -l <'" + ticks + "') + 3100 ))\n"
                         "while (( $(wc -l <'" + ticks + "') < until )); do command -p sleep 0.2 & wait $!; done\n"
                         "echo \"SELF $$\" >>'" + log + "'\n",
                         true);
        else
            folder.write("server", "#!/bin/bash\necho \"START $$\" >>'" + log + "'\nexit 1\n", true);
        ScriptRun run({"QV_FB_SERVER=" + folder.path + "/server",
                       "BASH_FUNC_sleep%%=() { echo >>'" + ticks + "'; }"},
                      runArgs({"bash", "-c", reporter}), false, true);
        const std::string output = run.readUntil("END");
        std::map<std::string, std::string> facts;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("QV_FB_", 0) == 0)
                facts[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
        ASSERT_NE(std::string::npos, output.find("END\n")) << "the command never ran: " << output
                                                             << run.ending();
        EXPECT_EQ("", facts["QV_FB_HOST"]) << output;
        EXPECT_NE("", facts["QV_FB_UNAVAILABLE"]) << output;
        EXPECT_EQ(7, run.finish());

        std::ifstream logFile(log);
        std::map<std::string, int> counts;
        std::vector<pid_t> started;
        for (std::string word, pid; logFile >> word >> pid;) {
            ++counts[word];
            if (word == "START")
                started.push_back(static_cast<pid_t>(std::atoi(pid.c_str())));
        }
        EXPECT_EQ(5, counts["START"]) << "servers started (the attempts)";
        for (pid_t pid : started)
            EXPECT_FALSE(running(pid)) << "server " << pid << " runs on";
        if (c.lives) {
            // Stopped with TERM, or with KILL when its trap has not run by
            // the end of the script's (simulated) wait.
            EXPECT_EQ(0, counts["SELF"]) << "servers that ended by themselves, never given up";
            EXPECT_NE(std::string::npos, output.find("fbserver: waiting 5 s so far for the private Firebird server"))
                << "the wait was not reported: " << output;
            EXPECT_NE(std::string::npos, facts["QV_FB_UNAVAILABLE"].find("did not listen"))
                << facts["QV_FB_UNAVAILABLE"];
        } else {
            EXPECT_EQ(std::string::npos, output.find("fbserver: waiting")) << output;
        }
    }
}

// Sourced into a shell with job control (set -m), a job leads a process group
// of its own, and setsid then forks and returns at once: qv_run would return
// while COMMAND runs on, and every server started would seem to have ended.
TEST(PrivateServer, RunWaitsForItsCommandInAJobControlShell)
{
    ScriptRun run({}, {"bash", "-c",
                       "set -m; . \"$1\"\n"
                       "qv_run bash -c 'read line; echo COMMAND-END; exit 7'\n"
                       "echo \"RETURNED $?\"\n"
                       "[[ $- == *m* ]] && echo 'JOB-CONTROL on' || echo 'JOB-CONTROL off'\n",
                       "bash", script});
    run.finish();
    EXPECT_EQ("COMMAND-END\nRETURNED 7\nJOB-CONTROL on\n", run.readAll());
}

TEST(PrivateServer, StartsItsServerInAJobControlShell)
{
    if (::access("/usr/sbin/firebird", X_OK) != 0)
        GTEST_SKIP() << "no Firebird server program installed";
    TempFolder folder;
    // The servers started from the folder, whoever their parent is now.
    const auto ours = [&folder] {
        return processesWhere([&folder](pid_t pid) {
            return running(pid) && environmentOf(pid)["FIREBIRD"].rfind(folder.path + "/", 0) == 0;
        });
    };
    std::vector<pid_t> serversAfter;
    {
        ScriptRun run({}, {"bash", "-c",
                           "set -m; . \"$1\"\n"
                           "if qv_fbserver_start \"$2\"; then echo \"STARTED $qv_fbserver_pid\"\n"
                           "else echo \"NOSERVER $QV_FB_UNAVAILABLE\"; fi\n"
                           "[[ $- == *m* ]] && echo 'JOB-CONTROL on' || echo 'JOB-CONTROL off'\n"
                           "echo READY; read line; qv_fbserver_stop\n",
                           "bash", script, folder.path + "/server"});
        const std::string output = run.readUntil("READY");
        EXPECT_NE(std::string::npos, output.find("JOB-CONTROL on\n")) << output;
        const pid_t started = static_cast<pid_t>(std::atoi(lineAfter(output, "STARTED ").c_str()));
        EXPECT_GT(started, 0) << output;
        EXPECT_EQ(listed({started}), listed(childrenNamed(run.pid, "firebird")))
            << "not the one server, the script's own child: " << output;
        run.finish();
        serversAfter = ours();
    }
    EXPECT_EQ("", listed(serversAfter)) << "servers run on after the script";
    // They are the test's own (started from its folder, now gone): end them.
    // KILL: one still starting may not end on TERM.
    for (pid_t pid : serversAfter)
        ::kill(pid, SIGKILL);
    while (!ours().empty())
        ::usleep(100000);
}

// An interrupted run forgets the group of its COMMAND once that has ended: the
// id may then name another process's group, which a further signal during
// the clean-up must not reach. (The id is simulated to be taken by giving the
// script's remembered one OTHER's, a process group of the test's own.)
TEST(PrivateServer, ForgetsTheCommandsGroupOnceItHasEnded)
{
    char sleepName[] = "sleep";
    char seconds[] = "600";
    char* sleepArgs[] = {sleepName, seconds, nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t other = -1;
    const int spawned = posix_spawnp(&other, "sleep", nullptr, &attributes, sleepArgs, environ);
    posix_spawnattr_destroy(&attributes);
    ASSERT_EQ(0, spawned);
    std::string output;
    int status = -1;
    {
        ScriptRun run({"OTHER=" + std::to_string(other)},
                      {"bash", "-c",
                       ". \"$1\"\n"
                       "cleanup() {\n"
                       "  [[ -n $qv_run_pid ]] && qv_run_pid=$OTHER\n"
                       "  kill -INT $BASHPID\n" // a further signal during the clean-up
                       "  echo CLEANUP-END\n"
                       "}\n"
                       "trap cleanup EXIT\n"
                       "trap 'qv_run_interrupted 130' INT\n"
                       "trap 'qv_run_interrupted 143' TERM\n"
                       "trap 'qv_run_interrupted 129' HUP\n"
                       "qv_run bash -c 'echo READY; read line'\n",
                       "bash", script});
        const std::string ready = run.readUntil("READY");
        EXPECT_NE(std::string::npos, ready.find("READY")) << ready;
        // The script is in qv_run's wait (it knows the group's id) before
        // it is interrupted.
        awaitWaitingForChild(run.pid);
        EXPECT_EQ(0, ::kill(run.pid, SIGTERM));
        output = run.readAll();
        status = run.finish();
    }
    // Ended now with TERM, OTHER tells whether a KILL came first (a KILL
    // sent is never overtaken).
    int otherStatus = 0;
    ::kill(other, SIGTERM);
    while (::waitpid(other, &otherStatus, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFSIGNALED(otherStatus) && WTERMSIG(otherStatus) == SIGTERM)
        << "the process that took the id was signalled: " << output;
    EXPECT_NE(std::string::npos, output.find("CLEANUP-END")) << "the clean-up was cut short: " << output;
    EXPECT_EQ(143, status);
}

} // namespace
