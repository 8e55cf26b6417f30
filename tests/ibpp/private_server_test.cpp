// The test command's private server (scripts/fbserver.sh run COMMAND): the
// facts it hands to COMMAND reach a working server through a port in the
// host name, and the server and its folder are gone when COMMAND ends.
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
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

class ScriptRun
{
public:
    explicit ScriptRun(const std::vector<std::string>& extraEnv)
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
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("QV_FB_", 0) != 0)
                env.push_back(*e);
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(&e[0]);
        envp.push_back(nullptr);
        std::vector<std::string> args{"bash", script, "run", "bash", "-c", reporter};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid, "/bin/bash", &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        toChild = in[1];
        fromChild = out[0];
        if (rc != 0)
            throw std::runtime_error("cannot start " + script);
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

    // The facts up to "END"; empty when they do not come within 120 s.
    std::map<std::string, std::string> facts()
    {
        std::map<std::string, std::string> result;
        std::string buffer;
        while (buffer.find("END\n") == std::string::npos) {
            pollfd p{fromChild, POLLIN, 0};
            if (::poll(&p, 1, 120000) <= 0)
                return {};
            char chunk[512];
            const ssize_t n = ::read(fromChild, chunk, sizeof chunk);
            if (n <= 0)
                return {};
            buffer.append(chunk, static_cast<size_t>(n));
        }
        std::istringstream lines(buffer);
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
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t pid = -1;

private:
    int toChild = -1, fromChild = -1;
};

// The process ids of `parent`'s children named `name`.
std::vector<pid_t> childrenNamed(pid_t parent, const std::string& name)
{
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    while (dirent* e = proc ? ::readdir(proc) : nullptr) {
        const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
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
    std::ifstream file("/proc/" + std::to_string(pid) + "/environ");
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

TEST(PrivateServer, ServesTheRunThenGoesWithEverythingItMade)
{
    if (::access("/usr/sbin/firebird", X_OK) != 0)
        GTEST_SKIP() << "no Firebird server program installed";
    ScriptRun run({});
    std::map<std::string, std::string> facts = run.facts();
    ASSERT_FALSE(facts.empty()) << "the script gave no facts within 120 s";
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
    ASSERT_FALSE(facts.empty()) << "the script gave no facts within 120 s";
    EXPECT_EQ("", facts["QV_FB_HOST"]);
    EXPECT_EQ("", facts["QV_FB_PASSWORD"]);
    EXPECT_NE(std::string::npos, facts["QV_FB_UNAVAILABLE"].find("/nonexistent/firebird"))
        << facts["QV_FB_UNAVAILABLE"];
    EXPECT_TRUE(childrenNamed(run.pid, "firebird").empty());
    EXPECT_EQ(7, run.finish()) << "the command still runs and its status comes back";
}

} // namespace
