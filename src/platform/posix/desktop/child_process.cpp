#include "platform/posix/desktop/child_process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace wallturn::platform::desktop {
namespace {

using Clock = std::chrono::steady_clock;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { Reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    void Reset(int fd = -1)
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

class SpawnSetup {
public:
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

// The helper starts with no blocked signals and the default action for the
// ones a program commonly ignores (an ignored SIGPIPE would survive exec).
void PrepareAttributes(posix_spawnattr_t& attributes)
{
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGPIPE, SIGCHLD, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Its own process group, so that a helper that started helpers of its
    // own can be killed together with them.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
}

// Checks once whether `pid` has ended, reaping it; fills `status` if so.
bool Ended(pid_t pid, int& status)
{
    for (;;) {
        const pid_t result = ::waitpid(pid, &status, WNOHANG);
        if (result == pid) return true;
        if (result == 0) return false;
        if (errno != EINTR) {
            // Reaped elsewhere (SIGCHLD ignored by the program): it is gone.
            status = 0;
            return true;
        }
    }
}

// Waits for `pid` until `deadline`; true with `status` filled when it ended.
bool WaitUntil(pid_t pid, Clock::time_point deadline, int& status)
{
    auto pause = std::chrono::microseconds(200);
    while (!Ended(pid, status)) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
    return true;
}

// Reads the pipe until the helper closes it, the helper ends (a process it
// left behind may hold the pipe open) or the deadline passes. True when the
// helper was seen to end, with `status` filled.
bool ReadOutput(int fd, pid_t pid, Clock::time_point deadline, std::size_t limit, std::string& output, int& status)
{
    constexpr auto ExitCheckInterval = std::chrono::milliseconds(50);
    char buffer[8192];
    bool ended = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return ended;
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, ended ? 0 : static_cast<int>(std::min(left, ExitCheckInterval).count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            // Nothing more is waiting in the pipe of a helper that ended.
            if (ended || ready < 0) return ended;
            ended = Ended(pid, status);
            continue;
        }
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (count <= 0) return ended;
        const std::size_t room = limit - std::min(limit, output.size());
        output.append(buffer, std::min(room, static_cast<std::size_t>(count)));
    }
}

void KillAndReap(pid_t pid)
{
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

ProgramRun RunProgram(const std::vector<std::string>& argv, const ProgramOptions& options)
{
    ProgramRun run;
    if (argv.empty()) return run;

    SpawnSetup setup;
    PrepareAttributes(setup.attributes);
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    FileDescriptor readEnd;
    FileDescriptor writeEnd;
    if (options.captureOutput) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return run;
        readEnd.Reset(ends[0]);
        writeEnd.Reset(ends[1]);
        posix_spawn_file_actions_adddup2(&setup.actions, writeEnd.Get(), STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }

    std::vector<char*> arguments;
    for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, arguments[0], &setup.actions, &setup.attributes, arguments.data(), environ) != 0)
        return run;
    run.started = true;
    // Only the helper may hold the write end, or its end would never be seen.
    writeEnd.Reset();

    const auto deadline = Clock::now() + options.timeout;
    int status = 0;
    bool ended = false;
    if (options.captureOutput) ended = ReadOutput(readEnd.Get(), pid, deadline, options.maxOutput, run.output, status);
    if (!ended && !WaitUntil(pid, deadline, status)) {
        KillAndReap(pid);
        return run;
    }
    run.finished = true;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace wallturn::platform::desktop
