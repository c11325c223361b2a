// The XDG autostart entry: written where the desktops look for it, valid
// by desktop-file-validate for any path the program may live at, replaced
// in one rename and removed again.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/posix/log_in_start_posix.h"
#include "support/temp_dir.h"

namespace {

using namespace wallturn;
using platform::posix::PosixLogInStart;

// The status is the wait status from pclose, zero only after a normal exit with code 0. It stays
// -1 when the pipe could not be opened.
struct Validation {
    int status = -1;
    std::string output;
};

Validation Validate(const std::filesystem::path& entry)
{
    Validation result;
    // The quotes keep the temp path one shell word, and 2>&1 is needed because popen passes on
    // standard output only.
    const std::string command = "desktop-file-validate '" + entry.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) result.output += buffer;
    // Called once the output has been read to its end; it waits for the validator and yields its
    // status.
    result.status = ::pclose(pipe);
    return result;
}

bool HaveValidator() { return std::system("command -v desktop-file-validate >/dev/null 2>&1") == 0; }

std::string ExecLine(const std::string& entry)
{
    // The leading newline ties the match to the start of a line, so a key such as TryExec cannot
    // match. The + 1 below steps over that newline.
    const std::size_t start = entry.find("\nExec=");
    if (start == std::string::npos) return {};
    const std::size_t end = entry.find('\n', start + 1);
    return entry.substr(start + 1, end - start - 1);
}

TEST(Autostart, TheEntryValidatesForEveryKindOfProgramPath)
{
    if (!HaveValidator()) GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) is not installed";
    // Two layers of escaping meet in the expected lines. Quoting puts a backslash before $, `, \"
    // and \\, then every backslash is doubled: $ becomes \\\\$ and one backslash becomes four. A
    // percent sign is doubled, and an apostrophe stays as it is.
    const struct {
        const char* program;
        const char* exec;
    } cases[] = {
        {"/usr/local/bin/wallturn", R"(Exec="/usr/local/bin/wallturn" --hidden)"},
        {"/opt/my apps/wallturn", R"(Exec="/opt/my apps/wallturn" --hidden)"},
        {"/home/u/100%/wallturn", R"(Exec="/home/u/100%%/wallturn" --hidden)"},
        {R"(/home/u/$x `y` "z"/wallturn)", R"(Exec="/home/u/\\$x \\`y\\` \\"z\\"/wallturn" --hidden)"},
        {R"(/home/u/back\slash/it's/wallturn)", R"(Exec="/home/u/back\\\\slash/it's/wallturn" --hidden)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        test::TempDir config;
        PosixLogInStart start(config.Path().string(), c.program);
        EXPECT_FALSE(start.Enabled());
        ASSERT_TRUE(start.SetEnabled(true));
        EXPECT_TRUE(start.Enabled());
        const std::filesystem::path entry = config.Path() / "autostart" / "wallturn.desktop";
        EXPECT_EQ(start.Where(), entry.string());
        const std::string text = config.Read("autostart/wallturn.desktop");
        EXPECT_EQ(ExecLine(text), c.exec);
        const Validation validation = Validate(entry);
        EXPECT_EQ(validation.status, 0) << validation.output;
        EXPECT_EQ(validation.output, "");
        // Compares the exact mode, 0644, so an entry left with a temporary file's narrower mode
        // would fail.
        EXPECT_EQ(std::filesystem::status(entry).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                      std::filesystem::perms::group_read | std::filesystem::perms::others_read);

        ASSERT_TRUE(start.SetEnabled(false));
        EXPECT_FALSE(start.Enabled());
        // Disabling removes the entry but leaves the folder, which also shows that no temporary
        // file remained.
        EXPECT_TRUE(std::filesystem::is_empty(config.Path() / "autostart"));
    }
}

TEST(Autostart, AnEntryThereIsReplacedWholeAndARemovedOneStaysRemoved)
{
    test::TempDir config;
    config.Write("autostart/wallturn.desktop", "[Desktop Entry]\nExec=/old/wallturn\nHidden=true\n");
    config.Write("autostart/other.desktop", "[Desktop Entry]\n");
    PosixLogInStart start(config.Path().string(), "/new/wallturn");
    // The existing entry counts as enabled although it names another program and says Hidden=true.
    EXPECT_TRUE(start.Enabled());
    ASSERT_TRUE(start.SetEnabled(true));
    const std::string text = config.Read("autostart/wallturn.desktop");
    // Equality with a freshly built entry shows that nothing of the old file was merged in.
    EXPECT_EQ(text, platform::posix::AutostartEntry("/new/wallturn"));
    EXPECT_EQ(text.find("Hidden"), std::string::npos);
    ASSERT_TRUE(start.SetEnabled(false));
    ASSERT_TRUE(start.SetEnabled(false)) << "removing what is gone already is done";
    std::vector<std::string> left;
    for (const auto& file : std::filesystem::directory_iterator(config.Path() / "autostart"))
        left.push_back(file.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"other.desktop"}) << "nothing else goes, and no temporary file stays";
}

TEST(Autostart, AFolderThatCannotBeMadeRefusesAndLeavesNothing)
{
    test::TempDir config;
    // A regular file occupies the folder's name, so the folder cannot be created; the file must
    // survive the attempt.
    config.Write("autostart", "a file where the folder belongs");
    PosixLogInStart start(config.Path().string(), "/usr/bin/wallturn");
    EXPECT_FALSE(start.SetEnabled(true));
    EXPECT_FALSE(start.Enabled());
    EXPECT_EQ(config.Read("autostart"), "a file where the folder belongs");

    // With no configuration directory there is nowhere to write, so the entry reads as disabled
    // and enabling it is refused.
    PosixLogInStart homeless("", "/usr/bin/wallturn");
    EXPECT_FALSE(homeless.Enabled());
    EXPECT_FALSE(homeless.SetEnabled(true));
}

} // namespace
