#pragma once
// A body of this test executable ("AppChild.<name>", left out of test
// discovery) run in a child process that the test may kill at any moment:
// the child reports its progress as lines on its standard output, the parent
// waits for them, kills the child with SIGKILL and reaps it before looking at
// what it left behind.
//
//   KilledChild child;
//   child.start("SaveOverOldProject", {{"QV_CRASH_FOLDER", folder}});
//   std::string line;
//   child.waitForLine("READY", &line, 30);
//   child.killAfter(0.010);
//   int status = child.reap();       // everything the child printed is in output()
//
// In the child: `if (!KilledChild::isChild("SaveOverOldProject")) GTEST_SKIP();`
// and KilledChild::tell("READY ...") for each step the parent waits on. A
// child that serves several rounds reads the parent's requests with
// KilledChild::listen() (the parent's send()).

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

class KilledChild
{
public:
    static constexpr const char* variable = "QV_APPLICATION_CHILD";

    static bool isChild(const char* name)
    {
        const char* v = std::getenv(variable);
        return v && std::strcmp(v, name) == 0;
    }

    // One line to the parent, unbuffered so that it is out before any kill.
    static void tell(const std::string& text)
    {
        const std::string line = text + "\n";
        const char* p = line.data();
        size_t left = line.size();
        while (left > 0) {
            ssize_t n = ::write(STDOUT_FILENO, p, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            p += n;
            left -= static_cast<size_t>(n);
        }
    }

    // The parent's next line, without the newline; false at the end of the
    // input. A line may be the rest of one that a killed process had begun
    // to read (the two share the pipe), even an empty one.
    static bool listen(std::string& line)
    {
        line.clear();
        char c;
        for (;;) {
            ssize_t n = ::read(STDIN_FILENO, &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return !line.empty();
            if (c == '\n')
                return true;
            line += c;
        }
    }

    static void sleepFor(double delay)
    {
        if (delay <= 0)
            return;
        timespec t{};
        t.tv_sec = static_cast<time_t>(delay);
        t.tv_nsec = static_cast<long>((delay - static_cast<double>(t.tv_sec)) * 1e9);
        while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
        }
    }

    KilledChild() = default;
    KilledChild(const KilledChild&) = delete;
    KilledChild& operator=(const KilledChild&) = delete;
    ~KilledChild()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            reap();
        }
        if (fd >= 0)
            ::close(fd);
        if (input >= 0)
            ::close(input);
    }

    // Starts AppChild.<name> with the environment of this process plus
    // `extra`; its standard output and error come to this process. With a
    // `launcher` (a command and its arguments, e.g. {"/usr/bin/nohup"}), the
    // child is started as that command's last arguments; a launcher that
    // execs the child leaves it this process's child.
    bool start(const std::string& name, const std::vector<std::pair<std::string, std::string>>& extra,
               const std::vector<std::string>& launcher = {})
    {
        char exe[4096];
        ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n <= 0)
            return false;
        exe[n] = 0;
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0)
            return false;
        // A child that died is seen by the waits, not by a send() that kills
        // this process.
        ::signal(SIGPIPE, SIG_IGN);
        int inputFds[2];
        if (::pipe2(inputFds, O_CLOEXEC) != 0) {
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
            return false;
        }

        std::vector<std::string> envText;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            bool replaced = entry.rfind(std::string(variable) + "=", 0) == 0;
            for (const auto& [key, value] : extra)
                replaced = replaced || entry.rfind(key + "=", 0) == 0;
            if (!replaced)
                envText.push_back(entry);
        }
        envText.push_back(std::string(variable) + "=" + name);
        for (const auto& [key, value] : extra)
            envText.push_back(key + "=" + value);
        std::vector<char*> envp;
        for (std::string& s : envText)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        std::string filter = "--gtest_filter=AppChild." + name;
        std::vector<std::string> args = launcher;
        args.push_back(exe);
        args.push_back(filter);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, inputFds[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
        // The program keeps a termination signal ignored that it started
        // with ignored: the child starts with their default actions however
        // this process was started (under nohup, as a background job), and
        // only a launcher ignores one.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int s : {SIGTERM, SIGINT, SIGHUP})
            sigaddset(&defaults, s);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        const int failed = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        ::close(inputFds[0]);
        if (failed != 0) {
            pid = -1;
            ::close(pipeFds[0]);
            ::close(inputFds[1]);
            return false;
        }
        fd = pipeFds[0];
        input = inputFds[1];
        started = Clock::now();
        text.clear();
        seen = 0;
        return true;
    }

    // One line to the child's standard input.
    bool send(const std::string& text)
    {
        const std::string line = text + "\n";
        return input >= 0 && ::write(input, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    }

    // Waits until the child has printed a line starting with `prefix` (the
    // line in *line), it has ended, or the time is up. Each line is found
    // once: the next wait looks only after it.
    bool waitForLine(const std::string& prefix, std::string* line, double seconds)
    {
        const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(seconds));
        for (;;) {
            if (findLine(prefix, line))
                return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            if (left.count() <= 0 || !readSome(static_cast<int>(left.count()) + 1))
                return findLine(prefix, line);
        }
    }

    // Kills the child `delay` seconds from now (at once for 0).
    void killAfter(double delay)
    {
        sleepFor(delay);
        if (pid > 0)
            ::kill(pid, SIGKILL);
    }

    // The child's process id while it runs, else -1.
    pid_t processId() const { return pid; }

    // Sends `signal` to the child (only to it, by its process id).
    bool sendSignal(int signal) { return pid > 0 && ::kill(pid, signal) == 0; }

    // Whether the child ends within `seconds`; when it does it is reaped
    // (status() and output() hold what it left), else it runs on.
    bool endsWithin(double seconds)
    {
        if (pid <= 0)
            return true;
        const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(seconds));
        for (;;) {
            int raw = 0;
            const pid_t got = ::waitpid(pid, &raw, WNOHANG);
            if (got == pid) {
                pid = -1;
                while (readSome(0)) {
                }
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
                return true;
            }
            if (got < 0 && errno != EINTR)
                return false;
            if (Clock::now() >= until)
                return false;
            // Keeps the pipe from filling while waiting.
            if (!readSome(20))
                sleepFor(0.01);
        }
    }
    int exitStatus() const { return status; }

    // Waits for the child to end and collects the rest of its output. The
    // status as the shell gives it: the exit code, or 128 + the signal.
    int reap()
    {
        if (pid <= 0)
            return status;
        int raw = 0;
        while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
        }
        pid = -1;
        // What a dead child wrote is in the pipe already (a helper it left
        // running may hold the pipe open, so do not wait for its end).
        while (readSome(0)) {
        }
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return status;
    }

    // Seconds since start.
    double elapsed() const { return std::chrono::duration<double>(Clock::now() - started).count(); }
    const std::string& output() const { return text; }
    bool printed(const std::string& prefix) const
    {
        return text.rfind(prefix, 0) == 0 || text.find("\n" + prefix) != std::string::npos;
    }

private:
    using Clock = std::chrono::steady_clock;

    bool findLine(const std::string& prefix, std::string* line)
    {
        size_t begin = seen;
        for (size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
            if (text.compare(begin, prefix.size(), prefix) == 0) {
                if (line)
                    *line = text.substr(begin, end - begin);
                seen = end + 1;
                return true;
            }
        return false;
    }

    // False at the end of the output or when nothing came in time.
    bool readSome(int timeoutMs)
    {
        if (fd < 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        int ready = ::poll(&p, 1, timeoutMs);
        if (ready <= 0)
            return false;
        char buffer[4096];
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            ::close(fd);
            fd = -1;
            return false;
        }
        text.append(buffer, static_cast<size_t>(n));
        return true;
    }

    pid_t pid = -1;
    int fd = -1;
    int input = -1;
    int status = -1;
    size_t seen = 0;
    std::string text;
    Clock::time_point started;
};
