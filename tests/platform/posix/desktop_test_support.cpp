/*
 * Builds the surroundings the desktop tests run in: a changed environment that is put back later,
 * helper programs on pipes, and pictures with known pixels. The X servers, the session bus and
 * sway all run as a HelperProcess, whose destructor ends the whole process group. Each of them
 * looks its program up first and, if that or a later step fails, stays not running instead of
 * throwing, so a test has to ask Running() before it uses one. Readiness is learnt from the
 * program itself: a display number on a descriptor, a first line of output or a socket that
 * accepts a connection. Waits for helpers have time limits, so a silent one cannot hang the tests.
 */
#include "platform/posix/desktop_test_support.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wordexp.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace wallturn::test {
namespace {

using Clock = std::chrono::steady_clock;

// Polls every 5 ms, since waitpid() has no time limit of its own. An error other than EINTR, such
// as no such child, also counts as ended, because waiting longer would bring nothing. The child is
// asked once even if the timeout is zero.
bool WaitForExit(pid_t pid, std::chrono::milliseconds timeout, int* status = nullptr)
{
    const auto deadline = Clock::now() + timeout;
    int ignored = 0;
    for (;;) {
        const pid_t result = ::waitpid(pid, status ? status : &ignored, WNOHANG);
        if (result == pid || (result < 0 && errno != EINTR)) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

// An empty optional means the variable did not exist, which is not the same as an empty value, so
// it is removed rather than set to "".
ScopedEnvironment::~ScopedEnvironment()
{
    for (const auto& [name, value] : saved_) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

// Only the first call for a name records anything. If DISPLAY was ":0", then unset and later set
// to ":5", the saved value stays ":0" and that is what the destructor restores.
void ScopedEnvironment::Remember(const std::string& name)
{
    if (saved_.count(name)) return;
    const char* value = std::getenv(name.c_str());
    saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
}

void ScopedEnvironment::Set(const std::string& name, const std::string& value)
{
    Remember(name);
    ::setenv(name.c_str(), value.c_str(), 1);
}

void ScopedEnvironment::Unset(const std::string& name)
{
    Remember(name);
    ::unsetenv(name.c_str());
}

// Every change goes through `environment`, so the user's values return when that object is
// destroyed. It must therefore live as long as the test needs the isolation.
void IsolateSession(ScopedEnvironment& environment, const TempDir& root)
{
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "WAYLAND_DISPLAY", "DISPLAY", "SWAYSOCK",
                             "XDG_SESSION_TYPE", "XAUTHORITY", "GSETTINGS_SCHEMA_DIR"})
        environment.Unset(name);
    // A bus address that cannot be reached keeps D-Bus clients from the
    // user's bus and from starting one of their own.
    environment.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (root.Path() / "no-bus").string());
    // The keyfile backend keeps settings in a file under XDG_CONFIG_HOME, which is moved into
    // `root` below, instead of in the user's dconf database.
    environment.Set("GSETTINGS_BACKEND", "keyfile");
    for (const auto& [name, folder] : {std::pair{"XDG_CONFIG_HOME", "config"}, std::pair{"HOME", "home"},
                                       std::pair{"XDG_RUNTIME_DIR", "runtime"}, std::pair{"XDG_CACHE_HOME", "cache"}}) {
        const std::filesystem::path path = root.Path() / folder;
        std::filesystem::create_directories(path);
        // A runtime folder is expected to be open to its owner alone, whatever the umask gave it.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        environment.Set(name, path.string());
    }
}

// Walks PATH from left to right, so the first match wins. With "/usr/bin:/bin" the first colon is
// at 8; /usr/bin is tried, then the view shrinks to "/bin", which has no colon and is the last. A
// PATH that is set but empty finds nothing.
std::string FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/usr/bin:/bin";
    while (!folders.empty()) {
        const std::size_t colon = folders.find(':');
        const std::filesystem::path candidate = std::filesystem::path(folders.substr(0, colon)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        folders = colon == std::string_view::npos ? std::string_view{} : folders.substr(colon + 1);
    }
    return {};
}

// On a failed pipe or fork, pid_ stays -1 and Started() is false. A program that cannot be
// executed is different: the fork has succeeded, so Started() is true and the child exits with
// 127.
HelperProcess::HelperProcess(const std::vector<std::string>& argv, int keepFd, bool endsOnInputClose)
    : endsOnInputClose_(endsOnInputClose)
{
    int input[2];
    int output[2];
    // Close-on-exec keeps the parent's pipe ends out of the helper. If it inherited the writing
    // end of its own input, closing input_ would never show it an end of file.
    if (::pipe2(input, O_CLOEXEC) != 0) return;
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return;
    }
    // Built before the fork, so that the child need not allocate memory between fork and exec. The
    // pointers refer to the strings in `argv`, and execvp() needs the null at the end.
    std::vector<char*> arguments;
    for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    // Parent and child both call setpgid(), so the group exists whichever of them runs first and
    // Stop() can signal it by the negative pid.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::dup2(input[0], STDIN_FILENO);
        ::dup2(output[1], STDOUT_FILENO);
        // dup2() of a descriptor onto itself does nothing and would leave close-on-exec set, so a
        // descriptor that is already 3 has the flag cleared instead. A copy made by dup2() starts
        // without the flag.
        if (keepFd == 3)
            ::fcntl(3, F_SETFD, 0);
        else if (keepFd >= 0)
            ::dup2(keepFd, 3);
        ::execvp(arguments[0], arguments.data());
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    if (pid < 0) {
        ::close(input[1]);
        ::close(output[0]);
        return;
    }
    ::setpgid(pid, pid);
    pid_ = pid;
    input_ = input[1];
    output_ = output[0];
}

HelperProcess::~HelperProcess() { Stop(); }

// One read may bring several lines or part of one. What follows the newline stays in pending_ for
// the next call, and a line already there is returned even when the time is up.
std::optional<std::string> HelperProcess::ReadLine(std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (const std::size_t newline = pending_.find('\n'); newline != std::string::npos) {
            std::string line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return line;
        }
        // Worked out anew on each round, so that partial reads and interrupted polls do not
        // stretch the timeout.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (output_ < 0 || left.count() <= 0) return std::nullopt;
        pollfd entry{output_, POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        char buffer[4096];
        const ssize_t count = ::read(output_, buffer, sizeof buffer);
        if (count <= 0) return std::nullopt;
        pending_.append(buffer, static_cast<std::size_t>(count));
    }
}

// May be called again, as the destructor does: each descriptor and the pid are set to -1 once
// dealt with.
void HelperProcess::Stop()
{
    if (input_ >= 0) ::close(input_);
    input_ = -1;
    if (pid_ > 0) {
        if (!endsOnInputClose_) ::kill(-pid_, SIGTERM);
        // The helper gets 3 s to end by itself. After SIGKILL it is waited for again, so that no
        // zombie is left.
        if (!WaitForExit(pid_, std::chrono::milliseconds(3000))) {
            ::kill(-pid_, SIGKILL);
            WaitForExit(pid_, std::chrono::milliseconds(3000));
        } else {
            // Whatever the helper left running in its group goes too.
            ::kill(-pid_, SIGKILL);
        }
        pid_ = -1;
    }
    // Closed only after the helper has ended; closed earlier, a last write of the helper's could
    // end it with SIGPIPE.
    if (output_ >= 0) ::close(output_);
    output_ = -1;
}

// Puts back the newline that ReadLine() strips from each line. The helper is stopped as `process`
// goes out of scope.
std::optional<std::string> RunForOutput(const std::vector<std::string>& argv)
{
    HelperProcess process(argv);
    if (!process.Started()) return std::nullopt;
    std::string output;
    while (std::optional<std::string> line = process.ReadLine(std::chrono::seconds(20))) output += *line + "\n";
    return output;
}

bool WriteGradientWebP(const std::string& path, int width, int height)
{
    // Path and size are passed as arguments, not pasted into the script, so they need no quoting.
    // With -c, sys.argv[0] is "-c" itself and the path is sys.argv[1].
    RunForOutput({"/usr/bin/python3", "-c",
                  "import sys\nfrom PIL import Image\n"
                  "Image.radial_gradient('L').resize((int(sys.argv[2]), int(sys.argv[3]))).convert('RGB')"
                  ".save(sys.argv[1], lossless=True)",
                  path, std::to_string(width), std::to_string(height)});
    // The script's output is ignored; the file is the sign that it worked.
    return std::filesystem::exists(path);
}

namespace {

// Starts an X server given "-displayfd 3" in `argv`, and gives the display
// it names once it accepts clients, or nothing.
std::string StartXServer(const std::vector<std::string>& argv, std::optional<HelperProcess>& process)
{
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return {};
    // It ends when its process group is killed.
    process.emplace(argv, ready[1], false);
    ::close(ready[1]);
    // The parent's copy of the writing end is closed by now, so a server that dies early gives an
    // end of file at once instead of a 10 s wait. A server that writes "5" and a newline yields
    // ":5".
    std::string number;
    pollfd entry{ready[0], POLLIN, 0};
    while (::poll(&entry, 1, 10000) > 0) {
        char buffer[32];
        const ssize_t count = ::read(ready[0], buffer, sizeof buffer);
        if (count <= 0) break;
        number.append(buffer, static_cast<std::size_t>(count));
        if (number.find('\n') != std::string::npos) break;
    }
    ::close(ready[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    return number.empty() ? std::string() : ":" + number;
}

} // namespace

XvfbServer::XvfbServer(const std::string& screen, const std::vector<std::string>& options)
{
    const std::string program = FindProgram("Xvfb");
    if (program.empty()) return;
    // With -displayfd the server picks a free display itself, so tests running side by side do not
    // collide. -noreset keeps it from starting afresh when its last client leaves.
    std::vector<std::string> argv{program, "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    argv.insert(argv.end(), options.begin(), options.end());
    display_ = StartXServer(argv, process_);
}

XephyrServer::XephyrServer(const std::vector<std::string>& screens)
{
    const std::string program = FindProgram("Xephyr");
    if (program.empty()) return;
    // Its screens are windows of the host, which holds them all.
    host_.emplace("2600x900x24");
    // The host comes first, since Xephyr is its client. The members are destroyed in reverse
    // order, so Xephyr also ends before its host. Two screens of 1280x800 side by side take
    // 2560x800, which fits into the host's 2600x900.
    if (!host_->Running()) return;
    std::vector<std::string> argv{"/usr/bin/env", "DISPLAY=" + host_->Display(), program, "-displayfd", "3", "+xinerama",
                                  "-nolisten", "tcp", "-noreset"};
    for (const std::string& screen : screens) {
        argv.emplace_back("-screen");
        argv.push_back(screen);
    }
    display_ = StartXServer(argv, process_);
}

SessionBus::SessionBus(std::vector<std::string> program)
{
    const std::string runner = FindProgram("dbus-run-session");
    if (runner.empty()) return;
    // The shell prints the address, then becomes a cat that lasts until its input closes. That
    // ends the program dbus-run-session runs, and the bus with it.
    if (program.empty())
        program = {"/bin/sh", "-c", "printf '%s\\n' \"$DBUS_SESSION_BUS_ADDRESS\"; exec cat >/dev/null"};
    std::vector<std::string> argv{runner, "--"};
    argv.insert(argv.end(), program.begin(), program.end());
    process_.emplace(argv);
    if (std::optional<std::string> line = process_->ReadLine(std::chrono::seconds(20)); line && !line->empty())
        address_ = *line;
}

// One step to the right changes red by 7 and blue by 5; one step down changes red by 3, green by
// 11 and blue by 13, all modulo 256. So (0,0) is 0,40,90, (1,0) is 7,40,95 and (0,1) is 3,51,103.
QImage PatternImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7 + y * 3) & 0xFF, (y * 11 + 40) & 0xFF, (x * 5 + y * 13 + 90) & 0xFF));
    return image;
}

void SaveBitmap(const QImage& image, const std::filesystem::path& path)
{
    std::filesystem::create_directories(path.parent_path());
    // Saved through a plain name: Qt would pass an unusual one through the
    // locale's codec. The bitmap is then moved to its real name.
    const std::filesystem::path plain = path.parent_path() / ".wallturn-test-picture.bmp";
    if (!image.save(QString::fromStdString(plain.string()), "BMP")) throw std::runtime_error("cannot save bitmap");
    std::filesystem::rename(plain, path);
}

std::optional<std::string> ExpandLikeSway(const std::string& word)
{
    wordexp_t words{};
    // WRDE_UNDEF turns an undefined variable into an error instead of an empty string, so a stray
    // dollar sign in a file name shows as well.
    const int result = ::wordexp(word.c_str(), &words, WRDE_NOCMD | WRDE_UNDEF);
    if (result != 0) {
        // Only this error can leave words allocated that have to be freed.
        if (result == WRDE_NOSPACE) ::wordfree(&words);
        return std::nullopt;
    }
    std::optional<std::string> expanded;
    // An unquoted "a b" expands to two words and so gives nothing, like a word that fails to
    // expand.
    if (words.we_wordc == 1) expanded = words.we_wordv[0];
    ::wordfree(&words);
    return expanded;
}

namespace {

constexpr uid_t Nobody = 65534;

// Tries a real connection because the socket's file appears when it is bound, before the server
// listens on it.
bool Connectable(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The length must stay below the array's size: the zeroed byte left after the copied path ends
    // the string.
    if (path.size() >= sizeof address.sun_path) return false;
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
    return connected;
}

} // namespace

SwaySession::SwaySession(const std::filesystem::path& folder) : folder_(folder), record_(folder / "backgrounds")
{
    const std::string sway = FindProgram("sway");
    if (sway.empty()) return;
    const bool root = ::geteuid() == 0;
    std::filesystem::create_directories(folder_);
    {
        std::ofstream recorder(folder_ / "record-background");
        // Writes the number of arguments and then each argument, all ended by a NUL, which no
        // argument can contain, so names with spaces or newlines survive. Six arguments give "6"
        // and six more fields. Appending keeps the earlier calls.
        recorder << "#!/bin/sh\nprintf '%s\\0' \"$#\" \"$@\" >> '" << record_.string() << "'\n";
    }
    // The script remains the test user's own file, so the compositor's user needs the rights given
    // to others to run it.
    std::filesystem::permissions(folder_ / "record-background", std::filesystem::perms::owner_all
                                     | std::filesystem::perms::group_read | std::filesystem::perms::group_exec
                                     | std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    std::ofstream(folder_ / "config") << "swaybg_command " << (folder_ / "record-background").string() << "\n";
    // The runtime folder must be the compositor's own and closed to others.
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
    // sway runs as another user here and has to create its socket, log and record in this folder,
    // so the folder must belong to that user.
    if (root && (::chown(folder_.c_str(), Nobody, Nobody) != 0
                 || ::chown((folder_ / "config").c_str(), Nobody, Nobody) != 0))
        return;
    // Chosen here and handed over as SWAYSOCK, so the path is known before sway starts.
    socket_ = (folder_ / "sway-ipc.sock").string();

    std::vector<std::string> argv;
    if (root) {
        const std::string setpriv = FindProgram("setpriv");
        if (setpriv.empty()) return;
        argv = {setpriv, "--reuid=" + std::to_string(Nobody), "--regid=" + std::to_string(Nobody), "--clear-groups"};
    }
    // Its log goes to a file of the test's, not into the test's output.
    const std::vector<std::string> run = {"/bin/sh", "-c", "exec \"$@\" 2>>'" + (folder_ / "log").string() + "'",
                                          "sh", "/usr/bin/env", "-i", "PATH=/usr/bin:/bin", "HOME=" + folder_.string(),
                                          "XDG_RUNTIME_DIR=" + folder_.string(), "SWAYSOCK=" + socket_,
                                          "WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1",
                                          "WLR_RENDERER=pixman", sway, "-c", (folder_ / "config").string()};
    argv.insert(argv.end(), run.begin(), run.end());
    // sway does not end when its input closes, so Stop() has to send it SIGTERM.
    process_.emplace(argv, -1, false);
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        if (Connectable(socket_)) {
            running_ = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Reads a count, takes that many fields as one call, and goes on from there: "2", "-i", "a", "1",
// "b" gives {"-i", "a"} and {"b"}. The end is capped at the fields present, as the recorder may
// still be writing.
std::vector<std::vector<std::string>> SwaySession::Backgrounds() const
{
    std::ifstream in(record_, std::ios::binary);
    std::vector<std::string> fields;
    for (std::string field; std::getline(in, field, '\0');) fields.push_back(field);
    std::vector<std::vector<std::string>> calls;
    for (std::size_t at = 0; at < fields.size();) {
        const std::size_t count = std::stoul(fields[at++]);
        const std::size_t end = std::min(at + count, fields.size());
        calls.emplace_back(fields.begin() + static_cast<std::ptrdiff_t>(at),
                           fields.begin() + static_cast<std::ptrdiff_t>(end));
        at = end;
    }
    return calls;
}

// Gives what there is after 10 s even if that is fewer than `count`, so the caller has to check
// the size before indexing.
std::vector<std::vector<std::string>> SwaySession::AwaitBackgrounds(std::size_t count) const
{
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    std::vector<std::vector<std::string>> calls = Backgrounds();
    while (calls.size() < count && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        calls = Backgrounds();
    }
    return calls;
}

// Descriptor 2 itself is redirected, which catches output written past stdio too. Flushing first
// sends text already buffered to the old target, not into the capture. The file loses its name at
// once and vanishes when closed.
StandardErrorCapture::StandardErrorCapture()
{
    std::fflush(stderr);
    char name[] = "/tmp/wallturn-stderr-XXXXXX";
    file_ = ::mkstemp(name);
    if (file_ < 0) return;
    ::unlink(name);
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(file_, STDERR_FILENO);
}

StandardErrorCapture::~StandardErrorCapture()
{
    std::fflush(stderr);
    if (saved_ >= 0) {
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    if (file_ >= 0) ::close(file_);
}

// pread() leaves the file offset alone. Descriptor 2 shares that offset, so moving it would make
// later output land in the wrong place.
std::string StandardErrorCapture::Text()
{
    std::fflush(stderr);
    std::string text;
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t count = ::pread(file_, buffer, sizeof buffer, at);
        if (count <= 0) break;
        text.append(buffer, static_cast<std::size_t>(count));
        at += count;
    }
    return text;
}

std::filesystem::path TestScriptDirectory() { return WALLTURN_PLATFORM_TEST_DIR; }

} // namespace wallturn::test
