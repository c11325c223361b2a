// The codes a directory that cannot be entered reports, side by side for the two
// systems: built and run on Linux against the POSIX service and on Windows
// (under Wine) against the system's own. Each row states what both give, so
// the table shows where the error box differs between them.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>

#include "platform/platform.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr bool OnWindows = true;
#else
constexpr bool OnWindows = false;
#endif

struct CodeRow {
    const char* label;
    std::string path; // relative to a folder holding file.txt and sub/; '/' stands for the delimiter
    int linuxCode;
    int windowsCode;
};

void PrintTo(const CodeRow& row, std::ostream* os)
{
    *os << row.label << ": Linux " << row.linuxCode << ", Windows " << row.windowsCode;
}

std::string Native(std::string path)
{
    if (OnWindows)
        for (char& c : path)
            if (c == '/') c = '\\';
    return path;
}

class DirectoryErrorCodes : public ::testing::TestWithParam<CodeRow> {
protected:
    wallturn::test::TempDir dir;
    std::unique_ptr<wallturn::platform::DirectoryService> service = wallturn::platform::CreateDirectoryService();
};

TEST_P(DirectoryErrorCodes, MatchTheTable)
{
    dir.Write("file.txt");
    fs::create_directory(dir.Path() / "sub");
    const CodeRow& row = GetParam();
    std::string resolved;
    const int code = service->ResolveDirectory("", dir.Path().string() + Native("/" + row.path), resolved);
    std::cout << "[ codes    ] " << row.label << ": Linux " << row.linuxCode << ", Windows " << row.windowsCode
              << "; this system gave " << code << "\n";
    EXPECT_EQ(code, OnWindows ? row.windowsCode : row.linuxCode);
}

INSTANTIATE_TEST_SUITE_P(Paths, DirectoryErrorCodes, ::testing::Values(
    CodeRow{"existing", "sub/", 0, 0},
    CodeRow{"missing", "nope/", 2, 2},
    CodeRow{"missing_without_delimiter", "nope", 2, 2},
    CodeRow{"missing_inside_missing", "nope/deeper/", 3, 3},
    CodeRow{"through_a_file", "file.txt/sub/", 3, 3},
    CodeRow{"missing_inside_a_file", "file.txt/nope/", 3, 3},
    // Windows tells a file given as a directory from a missing path.
    CodeRow{"regular_file", "file.txt", 3, 267},
    CodeRow{"regular_file_with_delimiter", "file.txt/", 3, 123},
    // Beyond MAX_PATH for Windows; a single name beyond NAME_MAX for Linux.
    CodeRow{"name_too_long", std::string(300, 'n') + "/", 36, 206}),
    [](const auto& row) { return std::string(row.param.label); });

} // namespace
