// Inputs the fuzz targets (fuzz/) found faults with, kept as plain tests so
// that the faults stay fixed in every normal build.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "platform/common/ini_document.h"

namespace {

using wallturn::platform::FindProfileValue;
using wallturn::platform::SetProfileValue;

struct RewriteCase {
    const char* name;
    std::string text;
    std::string value;
};

void PrintTo(const RewriteCase& c, std::ostream* os) { *os << c.name; }

class RewritingTheSameValue : public ::testing::TestWithParam<RewriteCase> {};

// fuzz_profile_file: a value that starts with a blank gained the blanks after
// the '=' at every write of it, so the tick, writing the same wallpaper
// again and again, made the line grow without end.
TEST_P(RewritingTheSameValue, ChangesNothing)
{
    const RewriteCase& c = GetParam();
    const std::optional<std::string> once = SetProfileValue(c.text, "Settings", "ImageDirectory", c.value);
    ASSERT_TRUE(once.has_value());
    std::string text = *once;
    for (int i = 0; i < 100; ++i) text = SetProfileValue(text, "Settings", "ImageDirectory", c.value).value();
    EXPECT_EQ(text, *once);
    EXPECT_EQ(FindProfileValue(text, "Settings", "ImageDirectory"),
              FindProfileValue("[Settings]\nImageDirectory=" + c.value + "\n", "Settings", "ImageDirectory"));
}

INSTANTIATE_TEST_SUITE_P(Found, RewritingTheSameValue, ::testing::Values(
    // The input as found: "[Other]\nImageDirectory=/elsewhere/" with " /q/ " written.
    RewriteCase{"NewSection", "[Other]\nImageDirectory=/elsewhere/", " /q/ "},
    RewriteCase{"BlanksAfterEquals", "[Settings]\nImageDirectory = \t/old/\n", " /q/"},
    RewriteCase{"TabFirst", "[Settings]\nImageDirectory=/old/\n", "\t/q/"},
    RewriteCase{"NoBlanks", "[Settings]\nImageDirectory=  /old/\n", "/q/"}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
