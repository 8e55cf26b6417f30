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

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <netinet/in.h>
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

// The clock of the run's shells, simulated so that a slow machine is not
// waited for. Every bash of the run reads EPOCHREALTIME from a file of the
// test's (through BASH_ENV), and its sleep returns at once, moving that clock
// on by the time asked plus the time of a look at /proc, 0.3 s (as measured
// at load 45), so that counting sleeps and reading the clock disagree as they
// do on a loaded machine. The clock stands (a sleep waits) while the server
// the script started last (qv_fbserver_pid) runs without having said that it
// has begun, by making the file begun.PID, so that a real process's start
// cannot lag behind it; and from the time the file "hold" names
// ("MICROSECONDS PORT") until something listens on that port (a real server
// starting, or the test's own listener). TERM and KILL sent with kill are
// written to "signals" with the clock; with QV_SIM_TRACE set, each sleep
// writes "@clock MICROSECONDS" to the error output.
struct SimulatedClock
{
    static constexpr long long start = 1000000000000000LL; // microseconds
    static constexpr long long look = 300000;

    explicit SimulatedClock(const TempFolder& folder) : dir(folder.path + "/sim")
    {
        std::filesystem::create_directory(dir);
        std::ofstream(dir + "/clock") << start << "\n";
        std::ofstream(dir + "/clock.sh")
            << "qv_sim='" << dir << "'\n"
               "unset EPOCHREALTIME\n"
               "qv_sim_set() { qv_sim_now=$1; printf -v EPOCHREALTIME '%d.%06d' $(($1 / 1000000)) $(($1 % 1000000)); }\n"
               // Written in place by another process, the file may be read
               // empty: the clock then keeps its time.
               "qv_sim_read() { local now; { read -r now <\"$qv_sim/clock\"; } 2>/dev/null; [[ -z $now ]] || qv_sim_set \"$now\"; }\n"
               "qv_sim_set "
            << start << "\n"
               "qv_sim_read\n"
               "qv_sim_listened() {\n"
               "  local hex local state table\n"
               "  printf -v hex ':%04X' \"$1\"\n"
               "  for table in /proc/net/tcp /proc/net/tcp6; do\n"
               "    while read -r _ local _ state _; do\n"
               "      [[ ${local: -5} == \"$hex\" && $state == 0A ]] && return 0\n"
               "    done <\"$table\"\n"
               "  done\n"
               "  return 1\n"
               "}\n"
               "qv_sim_runs() {\n"
               "  local stat\n"
               "  { read -r stat <\"/proc/$1/stat\"; } 2>/dev/null && [[ ${stat##*) } != Z* ]]\n"
               "}\n"
               "sleep() {\n"
               "  local fraction=000000 at port\n"
               "  [[ $1 == *.* ]] && fraction=${1#*.}000000\n"
               "  while [[ -n ${qv_fbserver_pid:-} && ! -e $qv_sim/begun.$qv_fbserver_pid ]] &&\n"
               "        qv_sim_runs \"$qv_fbserver_pid\"; do\n"
               "    command -p sleep 0.01\n"
               "  done\n"
               "  while { read -r at port <\"$qv_sim/hold\"; } 2>/dev/null && ((qv_sim_now >= at)); do\n"
               "    qv_sim_listened \"$port\" && { command -p rm -f \"$qv_sim/hold\"; break; }\n"
               "    command -p sleep 0.05\n"
               "  done\n"
               "  qv_sim_read\n"
               "  qv_sim_set $((qv_sim_now + 10#${1%%.*} * 1000000 + 10#${fraction:0:6} + "
            << look << "))\n"
               "  echo \"$qv_sim_now\" >\"$qv_sim/clock\"\n"
               "  [[ -z ${QV_SIM_TRACE:-} ]] || echo \"@clock $qv_sim_now\" >&2\n"
               "  return 0\n"
               "}\n"
               "kill() {\n"
               "  case $1 in -TERM|-KILL) echo \"${1#-} $qv_sim_now ${*:2}\" >>\"$qv_sim/signals\" ;; esac\n"
               "  builtin kill \"$@\"\n"
               "}\n";
    }

    std::string env() const { return "BASH_ENV=" + dir + "/clock.sh"; }

    struct Signal
    {
        std::string name;   // TERM or KILL
        long long at;       // microseconds
        std::string target; // kill's other arguments
    };
    std::vector<Signal> signals() const
    {
        std::vector<Signal> result;
        std::ifstream file(dir + "/signals");
        for (std::string line; std::getline(file, line);) {
            std::istringstream fields(line);
            Signal s;
            fields >> s.name >> s.at;
            std::getline(fields >> std::ws, s.target);
            result.push_back(s);
        }
        return result;
    }

    std::string dir;
};

// Seconds between two of the simulated clock's readings.
double seconds(long long from, long long to)
{
    return static_cast<double>(to - from) / 1e6;
}

// Whether a socket listens on TCP port `port` (any address).
bool listenedOn(int port)
{
    char hex[8];
    std::snprintf(hex, sizeof hex, ":%04X", port);
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::istringstream lines(procFile(table));
        std::string line;
        std::getline(lines, line); // the heading
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            if (local.size() >= 5 && local.compare(local.size() - 5, 5, hex) == 0 && state == "0A")
                return true;
        }
    }
    return false;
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
// the machine (short of minutes). The script's clock is simulated
// (SimulatedClock): the server starts listening only 250 s by that clock
// after it began, and the clock then stands until it listens.
TEST(PrivateServer, WaitsForAServerThatIsSlowToStart)
{
    if (::access("/usr/sbin/firebird", X_OK) != 0)
        GTEST_SKIP() << "no Firebird server program installed";
    TempFolder folder;
    SimulatedClock clock(folder);
    const std::string starts = folder.path + "/starts";
    folder.write("server",
                 "#!/bin/bash\n"
                 "echo >>'" + starts + "'\n"
                 ": >\"$qv_sim/begun.$$\"\n"
                 "began=$qv_sim_now\n"
                 "while qv_sim_read; ((qv_sim_now < began + 250000000)); do command -p sleep 0.05; done\n"
                 "port=$(sed -n 's/^RemoteServicePort = //p' \"$FIREBIRD/firebird.conf\")\n"
                 "echo \"$qv_sim_now $port\" >\"$qv_sim/hold\"\n"
                 "exec /usr/sbin/firebird \"$@\"\n",
                 true);
    ScriptRun run({"QV_FB_SERVER=" + folder.path + "/server", clock.env()});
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
        {"a child that ignores TERM is killed 10 s after TERM by the clock (simulated: a look at /proc "
         "takes 0.3 s besides its sleep)",
         true, false, false},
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
        SimulatedClock clock(folder);
        if (c.ignoresTerm)
            env.push_back(clock.env());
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
        if (c.ignoresTerm) {
            EXPECT_EQ("", result) << "the child ignoring TERM ended by itself: " << output;
            // The guard's TERM to the group (the last before a KILL: an
            // interrupted script sends one first), then KILL to what is left.
            long long term = -1, kill = -1;
            for (const SimulatedClock::Signal& s : clock.signals()) {
                if (s.name == "TERM" && s.target.rfind("-- -", 0) == 0 && kill < 0)
                    term = s.at;
                if (s.name == "KILL" && term >= 0 && kill < 0)
                    kill = s.at;
            }
            EXPECT_GE(term, 0) << "the guard never sent TERM to the group";
            EXPECT_GE(kill, 0) << "the guard never sent KILL";
            if (term >= 0 && kill >= 0) {
                EXPECT_TRUE(seconds(term, kill) >= 10 &&
                            seconds(term, kill) < 10 + seconds(0, 100000 + SimulatedClock::look))
                    << "KILL came " << seconds(term, kill) << " s after TERM by the clock";
            }
        } else {
            EXPECT_EQ("TERM present", result)
                << "expected the child told to end while the run's folder was still there: " << output;
        }
        for (pid_t server : servers)
            EXPECT_FALSE(running(server)) << "server " << server << " runs on after the run's folder went";
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(d))
            if (entry.path().filename().string().rfind("qv-fbserver-", 0) == 0)
                left.push_back(entry.path().string());
        EXPECT_TRUE(left.empty()) << "the run's folder was left behind: " << left.front();
    }
}

// A server that lives but never listens is reported while it is waited for,
// and the start is given up 300 s after it began, by the clock: one bound for
// the whole start, not one per attempt. Another port is tried only when the
// port is taken by another process or the server ends at once. The script's
// clock is simulated (SimulatedClock): a look at /proc takes 0.3 s besides
// each sleep, so that counting sleeps would say 5 s where 20 s have passed.
// A never-listening server ignores TERM and has a child, and the run leaves
// neither behind: KILL follows TERM 10 s later by the clock, to its whole
// session.
TEST(PrivateServer, GivesUpAServerThatNeverListens)
{
    struct Case
    {
        const char* reason;
        bool lives;
        bool portTaken;
    };
    const Case cases[] = {
        {"a server that ends at once: the next port is tried, five times", false, false},
        {"a server that lives and never listens: waited for, then given up without another attempt", true, false},
        {"the first port is taken by another process 100 s into the start: another port is tried, and "
         "the start is still given up 300 s after it began",
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        TempFolder folder;
        SimulatedClock clock(folder);
        const std::string log = folder.path + "/log";
        // START PID CLOCK PORT CHILD for each server started. A living one
        // then says it has begun; one that ends does not, so that the clock
        // stands until it has ended.
        if (c.lives)
            folder.write("server",
                         "#!/bin/bash\n"
                         "port=$(sed -n 's/^RemoteServicePort = //p' \"$FIREBIRD/firebird.conf\")\n"
                         "trap '' TERM\n"
                         "command -p sleep 120 & child=$!\n"
                         "first=; [[ -e '" + log + "' ]] || first=1\n"
                         "echo \"START $$ $qv_sim_now $port $child\" >>'" + log + "'\n" +
                             (c.portTaken ? "[[ -z $first ]] || echo \"$((qv_sim_now + 100000000)) $port\" >\"$qv_sim/hold\"\n"
                                          : "") +
                             ": >\"$qv_sim/begun.$$\"\n"
                             "wait $child\n"
                             "echo \"SELF $$\" >>'" + log + "'\n",
                         true);
        else
            folder.write("server",
                         "#!/bin/bash\n"
                         "echo \"START $$ $qv_sim_now 0 0\" >>'" + log + "'\n"
                         "exit 1\n",
                         true);
        ScriptRun run({"QV_FB_SERVER=" + folder.path + "/server", clock.env(), "QV_SIM_TRACE=1"},
                      runArgs({"bash", "-c", reporter}), false, true);
        int taken = -1; // the test's own listener on the first port
        if (c.portTaken) {
            // Once the clock stands at the time the first server named.
            long long at = 0, now = 0;
            std::string port;
            while (!(std::ifstream(clock.dir + "/hold") >> at >> port))
                ::usleep(10000);
            while (!(std::ifstream(clock.dir + "/clock") >> now) || now < at)
                ::usleep(10000);
            taken = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(std::atoi(port.c_str())));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const int one = 1;
            ::setsockopt(taken, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
            EXPECT_EQ(0, ::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address)) << port;
            EXPECT_EQ(0, ::listen(taken, 1));
        }
        const std::string output = run.readUntil("END");
        std::map<std::string, std::string> facts;
        // The waits reported: the seconds they say and the clock when said.
        std::vector<std::pair<int, long long>> waits;
        std::string reported;
        long long now = SimulatedClock::start;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("QV_FB_", 0) == 0)
                facts[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
            else if (line.rfind("@clock ", 0) == 0)
                now = std::atoll(line.c_str() + 7);
            else if (line.rfind("fbserver: waiting ", 0) == 0) {
                waits.emplace_back(std::atoi(line.c_str() + 18), now);
                reported += line + "\n";
            }
        }
        ASSERT_NE(std::string::npos, output.find("END\n")) << "the command never ran: " << output
                                                             << run.ending();
        EXPECT_EQ("", facts["QV_FB_HOST"]) << output;
        EXPECT_EQ(7, run.finish());
        if (taken >= 0)
            ::close(taken);

        struct Started
        {
            pid_t pid;
            long long at;
            std::string port;
            pid_t child;
        };
        std::vector<Started> started;
        int self = 0;
        std::ifstream logFile(log);
        for (std::string line; std::getline(logFile, line);) {
            std::istringstream fields(line);
            std::string word;
            Started s{};
            fields >> word >> s.pid >> s.at >> s.port >> s.child;
            if (word == "START")
                started.push_back(s);
            else if (word == "SELF")
                ++self;
        }
        ASSERT_FALSE(started.empty()) << output;
        for (const Started& s : started) {
            EXPECT_FALSE(running(s.pid)) << "server " << s.pid << " runs on";
            if (s.child > 0) {
                EXPECT_FALSE(running(s.child)) << "the child " << s.child << " of server " << s.pid << " runs on";
                ::kill(s.child, SIGKILL); // the test's own, should it run on
            }
        }
        if (!c.lives) {
            EXPECT_EQ(5u, started.size()) << "servers started (the attempts)";
            EXPECT_TRUE(waits.empty()) << reported;
            EXPECT_NE(std::string::npos, facts["QV_FB_UNAVAILABLE"].find("ended")) << facts["QV_FB_UNAVAILABLE"];
            continue;
        }
        EXPECT_EQ(0, self) << "servers that ended by themselves, never given up";
        EXPECT_NE(std::string::npos, facts["QV_FB_UNAVAILABLE"].find("did not listen")) << facts["QV_FB_UNAVAILABLE"];
        EXPECT_EQ(c.portTaken ? 2u : 1u, started.size()) << "servers started (the attempts)";
        if (c.portTaken && started.size() >= 2) {
            EXPECT_NE(started[0].port, started[1].port) << "the taken port was tried again";
        }

        // The start began at the clock's start (nothing sleeps before the
        // first server is started). The wait is reported after 5 s and every
        // minute after: each report at the first look past its mark, saying
        // the time the clock gives.
        const double step = seconds(0, 1000000 + SimulatedClock::look);
        const std::vector<int> marks{5, 65, 125, 185, 245};
        EXPECT_EQ(marks.size(), waits.size()) << reported;
        for (size_t i = 0; i < marks.size() && i < waits.size(); ++i) {
            const double passed = seconds(SimulatedClock::start, waits[i].second);
            EXPECT_TRUE(passed >= marks[i] && passed < marks[i] + step)
                << "the report of the " << marks[i] << " s mark came " << passed << " s into the start";
            EXPECT_EQ(static_cast<int>(passed), waits[i].first)
                << "a report said " << waits[i].first << " s so far " << passed << " s into the start";
        }

        // Given up 300 s after the start began: TERM to the last server, and
        // KILL 10 s later (it ignores TERM).
        const Started& last = started.back();
        long long term = -1, kill = -1;
        for (const SimulatedClock::Signal& s : clock.signals()) {
            if (s.target != std::to_string(last.pid))
                continue;
            if (s.name == "TERM" && term < 0)
                term = s.at;
            if (s.name == "KILL" && kill < 0)
                kill = s.at;
        }
        ASSERT_GE(term, 0) << "the last server was never sent TERM";
        const double givenUp = seconds(SimulatedClock::start, term);
        EXPECT_TRUE(givenUp >= 300 && givenUp < 300 + step)
            << "given up " << givenUp << " s after the start began (the last attempt began "
            << seconds(SimulatedClock::start, last.at) << " s in)";
        ASSERT_GE(kill, 0) << "the server ignoring TERM was never sent KILL";
        EXPECT_TRUE(seconds(term, kill) >= 10 && seconds(term, kill) < 10 + seconds(0, 100000 + SimulatedClock::look))
            << "KILL came " << seconds(term, kill) << " s after TERM by the clock";
    }
}

// A server program may run the server as its child instead of exec'ing it (a
// wrapper script): the server is then a process of the session the script
// started, not the process itself, and goes with that session however the
// run ends. Such a server serves the run like any other.
TEST(PrivateServer, LeavesNothingOfAServerRunAsAChild)
{
    if (::access("/usr/sbin/firebird", X_OK) != 0)
        GTEST_SKIP() << "no Firebird server program installed";
    enum class Ending { Normal, Term, Kill };
    struct Case
    {
        const char* reason;
        const char* wrapper; // after logging its port
        Ending ending;
        bool serves;
    };
    const Case cases[] = {
        {"the server runs as the program's child; the run ends normally",
         "/usr/sbin/firebird \"$@\"\n", Ending::Normal, true},
        {"the server runs as the program's child; the script is interrupted with TERM",
         "/usr/sbin/firebird \"$@\"\n", Ending::Term, true},
        {"the server runs as the program's child; the script is killed with KILL (its guard cleans up)",
         "/usr/sbin/firebird \"$@\"\n", Ending::Kill, true},
        {"the program starts the server and ends at once: each attempt ends and leaves a server, until the "
         "start is given up",
         "/usr/sbin/firebird \"$@\" &\nexit 1\n", Ending::Normal, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        TempFolder folder;
        const std::string log = folder.path + "/log";
        folder.write("server",
                     "#!/bin/bash\n"
                     "sed -n 's/^RemoteServicePort = //p' \"$FIREBIRD/firebird.conf\" >>'" + log + "'\n" +
                         c.wrapper,
                     true);
        // The processes of the run's server folder (under TMPDIR), whoever
        // their parent is now; zombies have ended.
        const auto ours = [&folder] {
            return processesWhere([&folder](pid_t pid) {
                const std::string root = environmentOf(pid)["FIREBIRD"];
                return running(pid) && root.rfind(folder.path + "/", 0) == 0 &&
                       root.size() > 7 && root.compare(root.size() - 7, 7, "/server") == 0;
            });
        };
        // They are the test's own (started from its folder): whatever is
        // left is ended when the case ends, however it ends. KILL: one still
        // starting may not end on TERM.
        struct EndLeft
        {
            const decltype(ours)& find;
            ~EndLeft()
            {
                for (pid_t pid : find())
                    ::kill(pid, SIGKILL);
                while (!find().empty())
                    ::usleep(100000);
            }
        } endLeft{ours};
        std::string output;
        std::vector<pid_t> left;
        {
            ScriptRun run({"QV_FB_SERVER=" + folder.path + "/server", "TMPDIR=" + folder.path},
                          runArgs({"bash", "-c", reporter}), c.ending == Ending::Kill);
            std::map<std::string, std::string> facts = run.facts();
            ASSERT_FALSE(facts.empty()) << "the script ended without giving the facts: " << run.ending();
            if (c.serves) {
                EXPECT_EQ("", facts["QV_FB_UNAVAILABLE"]) << "the server run as a child did not serve";
                EXPECT_EQ(0u, facts["QV_FB_HOST"].find("127.0.0.1/")) << facts["QV_FB_HOST"];
            } else {
                EXPECT_NE("", facts["QV_FB_UNAVAILABLE"]);
            }
            if (c.ending == Ending::Normal) {
                EXPECT_EQ(7, run.finish());
            } else {
                ::kill(c.ending == Ending::Term ? run.pid : -run.pid, c.ending == Ending::Term ? SIGTERM : SIGKILL);
                // Every process of the run holds the output: its end is theirs.
                output = run.readAll();
                const int status = run.finish();
                if (c.ending == Ending::Term) {
                    EXPECT_EQ(143, status);
                }
            }
            output += run.readAll();
            left = ours();
        }
        EXPECT_EQ("", listed(left)) << "processes of the server's session run on after the run: " << output;
        std::ifstream ports(log);
        int attempts = 0;
        for (int port; ports >> port; ++attempts)
            EXPECT_FALSE(listenedOn(port)) << "something still listens on port " << port;
        EXPECT_EQ(c.serves ? 1 : 5, attempts) << "servers started (the attempts)";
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
