#pragma once
// What the desktop wallpaper tests share: an environment that keeps every
// test away from the real user's desktop and settings, helper processes
// (a private X server, a private D-Bus session) and test pictures.
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <sys/types.h>

#include "support/temp_dir.h"

namespace wallturn::test {

// Sets environment variables for the lifetime of the object and restores
// the old values afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void Set(const std::string& name, const std::string& value);
    void Unset(const std::string& name);

private:
    void Remember(const std::string& name);
    std::map<std::string, std::optional<std::string>> saved_;
};

// An environment with no desktop session at all, a D-Bus address that leads
// nowhere, the GSettings keyfile backend and the configuration, home and
// runtime folders inside `root`. Tests then add the session they stand up.
void IsolateSession(ScopedEnvironment& environment, const TempDir& root);

// The absolute path of `name` on PATH, or empty.
std::string FindProgram(const std::string& name);

// A program run with its standard input and output on pipes, in a process
// group of its own that Stop() (and the destructor) ends.
class HelperProcess {
public:
    // `keepFd`: a descriptor of this process passed on as descriptor 3.
    // `endsOnInputClose`: false for a helper that only ends when told to.
    HelperProcess(const std::vector<std::string>& argv, int keepFd = -1, bool endsOnInputClose = true);
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    // The next line of its output without the newline; nothing when it ends
    // or stays silent past `timeout`.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
    // Closes its input (the sign to end for helpers that wait on it) or
    // sends SIGTERM, then kills what still runs after a grace period.
    void Stop();

private:
    bool endsOnInputClose_;
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string pending_;
};

// Runs a program to its end (at most 20 s) and gives its standard output,
// or nothing when it could not start, failed or timed out.
std::optional<std::string> RunForOutput(const std::vector<std::string>& argv);

// Writes a lossless WebP of a grey radial gradient, `width` x `height`, at
// `path` with Pillow (python3-pil): a picture GdkPixbuf cannot read, whose
// every pixel differs from its neighbours'. False when Pillow could not.
bool WriteGradientWebP(const std::string& path, int width, int height);

// A private Xvfb server with one screen of `screen` (e.g. "320x240x24"),
// on a display number it picks itself, given `options` besides. DISPLAY is
// not changed.
class XvfbServer {
public:
    explicit XvfbServer(const std::string& screen, const std::vector<std::string>& options = {});
    bool Running() const { return !display_.empty(); }
    const std::string& Display() const { return display_; }

private:
    std::optional<HelperProcess> process_;
    std::string display_;
};

// A private Xephyr server on a private Xvfb server, with one screen per
// entry of `screens` (e.g. "1280x800+0+0") joined by Xinerama into one root
// window, on a display number it picks itself. DISPLAY is not changed.
class XephyrServer {
public:
    explicit XephyrServer(const std::vector<std::string>& screens);
    bool Running() const { return !display_.empty(); }
    const std::string& Display() const { return display_; }

private:
    std::optional<XvfbServer> host_;
    std::optional<HelperProcess> process_;
    std::string display_;
};

// A private D-Bus session bus run by dbus-run-session around `program`,
// which must print the bus address ($DBUS_SESSION_BUS_ADDRESS) as its first
// line once it is ready, and end when its input closes. Without a program,
// a shell that does just that.
class SessionBus {
public:
    explicit SessionBus(std::vector<std::string> program = {});
    bool Running() const { return !address_.empty(); }
    const std::string& Address() const { return address_; }

private:
    std::optional<HelperProcess> process_;
    std::string address_;
};

// A picture whose every pixel differs from its neighbours, so that any
// shift, flip or mix-up of tiles shows.
QImage PatternImage(int width, int height);

// Saves `image` as a Windows bitmap under `path` (creating folders).
void SaveBitmap(const QImage& image, const std::filesystem::path& path);

// What the shell word expansion that sway runs on a background file makes of
// `word` (one word, or nothing), with command substitution refused so that
// any attempt at one shows.
std::optional<std::string> ExpandLikeSway(const std::string& word);

// A real sway compositor on the headless backend, with the IPC socket at
// `Socket()`. sway will not run as root, so a root test runs it as the user
// "nobody"; everything it reads must then be open to others. Its
// background program is a recorder: Backgrounds() gives, per background
// it was told to show, the arguments it got ("-o", "*", "-i", path, "-m",
// mode).
class SwaySession {
public:
    explicit SwaySession(const std::filesystem::path& folder);
    bool Running() const { return running_; }
    const std::string& Socket() const { return socket_; }
    std::vector<std::vector<std::string>> Backgrounds() const;
    // Waits until at least `count` backgrounds were recorded.
    std::vector<std::vector<std::string>> AwaitBackgrounds(std::size_t count) const;

private:
    std::filesystem::path folder_;
    std::filesystem::path record_;
    std::string socket_;
    std::optional<HelperProcess> process_;
    bool running_ = false;
};

// Captures what this process writes to standard error (descriptor 2, from
// any thread) while it lives.
class StandardErrorCapture {
public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;
    // Everything written so far.
    std::string Text();

private:
    int saved_ = -1;
    int file_ = -1;
};

// Folder of this test's own helper scripts.
std::filesystem::path TestScriptDirectory();

} // namespace wallturn::test
