#pragma once
// The public bitmap test corpus (../shared/testdata/bmpsuite, see its
// SOURCE.md), where the machine has it.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace wallturn::test {

inline std::filesystem::path BitmapSuite() { return std::filesystem::path(WALLTURN_SHARED_DIR) / "testdata" / "bmpsuite"; }

// Under CI=true a missing corpus is a failure, not a reason to skip.
inline bool UnderCi()
{
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

// The ".bmp" files of one folder of the corpus ("g", "q", "b", "x"), sorted.
inline std::vector<std::filesystem::path> SuiteFiles(const char* folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(BitmapSuite() / folder, error))
        if (entry.is_regular_file() && entry.path().extension() == ".bmp") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace wallturn::test

// Skips the test when the corpus is not there, and fails it under CI=true.
#define WALLTURN_REQUIRE_BITMAP_SUITE()                                                                   \
    do {                                                                                                  \
        if (!std::filesystem::is_directory(::wallturn::test::BitmapSuite() / "g")) {                      \
            if (::wallturn::test::UnderCi())                                                              \
                FAIL() << "the bitmap corpus is missing under CI: " << ::wallturn::test::BitmapSuite();   \
            GTEST_SKIP() << "the bitmap corpus is not there: " << ::wallturn::test::BitmapSuite();         \
        }                                                                                                 \
    } while (false)
