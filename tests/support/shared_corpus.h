#pragma once
// The public bitmap test corpus (../shared/testdata/bmpsuite, see its
// SOURCE.md), where the machine has it.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace wallturn::test {

inline std::filesystem::path BitmapSuite() { return std::filesystem::path(WALLTURN_SHARED_DIR) / "testdata" / "bmpsuite"; }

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

// Skips the test when the corpus is not there (under CI=true a skip counts
// as a failure, tests/support/skips_fail_in_ci.cpp).
#define WALLTURN_REQUIRE_BITMAP_SUITE()                                                              \
    do {                                                                                             \
        if (!std::filesystem::is_directory(::wallturn::test::BitmapSuite() / "g"))                   \
            GTEST_SKIP() << "the bitmap corpus is not there: " << ::wallturn::test::BitmapSuite();   \
    } while (false)
