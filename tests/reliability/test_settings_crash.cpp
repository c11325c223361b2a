// Crash safety of the settings: the settings writer (SaveSettings and
// ApplyWallpaper in a loop, on the real profile files) is killed with SIGKILL
// at random moments, a few hundred times. After every kill each file must
// read back as it was before some write or after it, never torn or empty,
// with the comments, the foreign sections and the foreign keys it held, and
// the temporary files of the atomic replace must not pile up.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/profile_service_posix.h"
#include "reliability/settings_writer_values.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using wallturn::test::SettingsWriterDirectory;
using wallturn::test::SettingsWriterImage;
using wallturn::test::SettingsWriterRound;

constexpr int Kills = 300;
constexpr auto TimeBudget = std::chrono::seconds(45);

// Lines that are no business of the program; every one must survive. The
// comment block makes the files a few kilobytes long, so that a write that
// is not atomic would be caught half done.
std::vector<std::string> ForeignLines(const std::string& file)
{
    std::vector<std::string> lines{"; " + file + " as left by hand: nothing of this may get lost."};
    for (int i = 0; i < 40; ++i)
        lines.push_back("; padding line " + std::to_string(i) + " ...............................................");
    return lines;
}

std::string DesktopFile(const std::string& lineBreak)
{
    std::string text;
    for (const std::string& line : ForeignLines("WIN.INI")) text += line + lineBreak;
    for (const char* line : {"[windows]", "load=", "run=", "", "[Desktop]", "; the wallpaper of the desktop",
                             "Pattern=(None)", "TileWallpaper=0", "wallpaper=/pictures/set-0/image-0.bmp",
                             "WallpaperStyle=2", "", "[Foreign Program]", "key=value with = and ; inside"})
        text += std::string(line) + lineBreak;
    return text;
}

std::string SettingsFile()
{
    std::string text;
    for (const std::string& line : ForeignLines("wallturn.ini")) text += line + "\n";
    for (const char* line : {"[Settings]", "; minutes between changes", "ScrollTime=0", "Random=0",
                             "ImageDirectory=/pictures/set-0/", "ForeignKey=stays", "", "[Other]", "x=1"})
        text += std::string(line) + "\n";
    return text;
}

// What must still be in each file, byte for byte, after any write.
std::vector<std::string> KeptLines(const std::string& file)
{
    std::vector<std::string> lines = ForeignLines(file);
    if (file == "WIN.INI") {
        for (const char* line : {"[windows]", "load=", "run=", "[Desktop]", "; the wallpaper of the desktop",
                                 "Pattern=(None)", "WallpaperStyle=2", "[Foreign Program]",
                                 "key=value with = and ; inside"})
            lines.emplace_back(line);
    } else {
        for (const char* line : {"[Settings]", "; minutes between changes", "ForeignKey=stays", "[Other]", "x=1"})
            lines.emplace_back(line);
    }
    return lines;
}

class Writer {
public:
    // Starts the settings writer on `settings`, `rounds` rounds (or until
    // killed when negative), and waits until it has read the files.
    Writer(const fs::path& settings, int rounds)
    {
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        std::string program = WALLTURN_SETTINGS_WRITER;
        std::string directory = settings.string();
        std::string count = std::to_string(rounds);
        std::vector<char*> argv{program.data(), directory.data()};
        if (rounds >= 0) argv.push_back(count.data());
        argv.push_back(nullptr);
        const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        output_ = fds[0];
        if (spawned != 0) throw std::runtime_error("cannot start " + program);
    }

    ~Writer()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        ::close(output_);
    }

    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool WaitUntilWriting()
    {
        pollfd ready{output_, POLLIN, 0};
        char byte = 0;
        return ::poll(&ready, 1, 10000) == 1 && ::read(output_, &byte, 1) == 1 && byte == 'R';
    }

    void Kill() const { ::kill(pid_, SIGKILL); }

    // The wait status.
    int Wait()
    {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
};

// One file's state after a kill, read through the real profile service.
struct Values {
    std::optional<std::int32_t> scrollTime, random, directory, tile, wallpaper;
};

std::optional<std::int32_t> Integer(const std::string& text)
{
    return SettingsWriterRound(text, "", "");
}

Values ReadValues(const fs::path& settings)
{
    wallturn::platform::posix::PosixProfileService profiles(settings.string());
    const auto read = [&](const char* file, const char* section, const char* key) {
        return profiles.ReadString(file, section, key, "<missing>");
    };
    Values v;
    v.scrollTime = Integer(read("wallturn.ini", "Settings", "ScrollTime"));
    v.random = Integer(read("wallturn.ini", "Settings", "Random"));
    v.directory = SettingsWriterRound(read("wallturn.ini", "Settings", "ImageDirectory"), "/pictures/set-", "/");
    v.tile = Integer(read("WIN.INI", "Desktop", "TileWallpaper"));
    const std::string wallpaper = read("WIN.INI", "Desktop", "wallpaper");
    v.wallpaper = SettingsWriterRound(wallpaper.substr(0, wallpaper.rfind('/') + 1), "/pictures/set-", "/");
    if (v.wallpaper && wallpaper != SettingsWriterDirectory(*v.wallpaper) + SettingsWriterImage(*v.wallpaper))
        v.wallpaper.reset();
    return v;
}

std::vector<std::string> OtherFiles(const fs::path& settings)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(settings)) {
        const std::string name = entry.path().filename().string();
        if (name != "WIN.INI" && name != "wallturn.ini") names.push_back(name);
    }
    return names;
}

std::string Bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SettingsCrash : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(settings);
        tmp.Write("settings/WIN.INI", DesktopFile("\r\n"));
        tmp.Write("settings/wallturn.ini", SettingsFile());
    }

    // Everything a kill may leave: each key of each file from the round
    // before a write or after it, the rounds in the order the program writes,
    // every foreign line in place, and the line breaks of the file kept.
    void ExpectConsistentFiles(const std::string& when)
    {
        SCOPED_TRACE(when);
        for (const char* file : {"WIN.INI", "wallturn.ini"}) {
            const std::string text = Bytes(settings / file);
            ASSERT_FALSE(text.empty()) << file << " is empty";
            const std::string lineBreak = std::string(file) == "WIN.INI" ? "\r\n" : "\n";
            for (const std::string& line : KeptLines(file))
                EXPECT_NE(text.find(line + lineBreak), std::string::npos) << file << " lost \"" << line << "\"";
        }
        const Values v = ReadValues(settings);
        ASSERT_TRUE(v.scrollTime && v.random && v.directory && v.tile && v.wallpaper)
            << "a key is missing or holds a value no round wrote";
        // wallturn.ini is written key by key: ScrollTime first, then Random,
        // then ImageDirectory; WIN.INI after it, TileWallpaper before wallpaper.
        const std::int32_t round = *v.directory;
        EXPECT_TRUE(*v.scrollTime == round || *v.scrollTime == round + 1) << *v.scrollTime << " vs " << round;
        EXPECT_TRUE(*v.random == *v.scrollTime % 2 || *v.random == round % 2);
        EXPECT_TRUE(*v.wallpaper == round || *v.wallpaper == round - 1) << *v.wallpaper << " vs " << round;
        EXPECT_TRUE(*v.tile == 0 || *v.tile == 1);
        EXPECT_GE(*v.scrollTime, lastScrollTime) << "a value went back to an older round";
        if (*v.scrollTime != round || *v.wallpaper != round) ++betweenWrites;
        lastScrollTime = *v.scrollTime;
    }

    // Runs the writer to its end; returns how long a round took.
    Clock::duration CleanRun(int rounds)
    {
        const auto started = Clock::now();
        Writer writer(settings, rounds);
        EXPECT_TRUE(writer.WaitUntilWriting());
        const int status = writer.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer failed on its own";
        return (Clock::now() - started) / rounds;
    }

    // Starts and kills the writer `count` times (fewer when `budget` runs
    // out), each time at a random moment within three rounds after it has
    // read the files, so kills fall on every step of a round, the first
    // reads included. Checks the files after each kill; returns the kills.
    int KillRepeatedly(int count, Clock::duration budget, Clock::duration round)
    {
        const std::uint32_t seed = std::random_device{}();
        SCOPED_TRACE("random seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const auto longest =
            std::clamp<Clock::duration>(3 * round, std::chrono::milliseconds(1), std::chrono::milliseconds(60));
        std::uniform_int_distribution<long long> delay(
            0, std::chrono::duration_cast<std::chrono::microseconds>(longest).count());

        int kills = 0;
        const auto begin = Clock::now();
        while (kills < count && Clock::now() - begin < budget) {
            Writer writer(settings, -1);
            if (!writer.WaitUntilWriting()) {
                ADD_FAILURE() << "the writer did not start";
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            writer.Kill();
            const int status = writer.Wait();
            if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
                ADD_FAILURE() << "the writer ended before the kill";
                break;
            }
            ++kills;
            ExpectConsistentFiles("after kill " + std::to_string(kills));
            if (HasFailure()) break;
            mostLeftovers = std::max(mostLeftovers, OtherFiles(settings).size());
        }
        return kills;
    }

    wallturn::test::TempDir tmp;
    fs::path settings = tmp.Path() / "settings";
    std::int32_t lastScrollTime = 0;
    int betweenWrites = 0;
    std::size_t mostLeftovers = 0;
};

TEST_F(SettingsCrash, KilledWriterLeavesEachFileOldOrNewWithEverythingElseKept)
{
    const Clock::duration round = CleanRun(20);
    ExpectConsistentFiles("after 20 rounds");
    EXPECT_EQ(lastScrollTime, 19);
    EXPECT_TRUE(OtherFiles(settings).empty()) << "a writer that ends normally leaves only the two files";

    const int kills = KillRepeatedly(Kills, TimeBudget, round);
    EXPECT_GE(kills, 100) << "too few kills in the time budget";
    EXPECT_GT(betweenWrites, kills / 10) << "the kills hardly ever fell between two writes of a round";
    std::cout << kills << " kills, " << betweenWrites << " of them between two writes of a round; up to "
              << mostLeftovers << " temporary files left behind; " << lastScrollTime << " rounds written\n";
}

TEST_F(SettingsCrash, TemporaryFilesOfKilledWritersDoNotPileUp)
{
    const Clock::duration round = CleanRun(5);
    const int kills = KillRepeatedly(60, std::chrono::seconds(10), round);
    ASSERT_GE(kills, 20);
    // The first round redoes the one the files hold and may change nothing;
    // the second replaces both files.
    CleanRun(2);
    ExpectConsistentFiles("after two clean rounds");

    const std::vector<std::string> left = OtherFiles(settings);
    EXPECT_TRUE(left.empty()) << left.size() << " temporary files left by " << kills
                              << " killed writers are still there after the next writes, first " << left.front();
}

} // namespace
