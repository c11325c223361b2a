// A report is one line of readable length, whatever it quotes.
#include <gtest/gtest.h>

#include <string>

#include "platform/common/report_line.h"

namespace wallturn::platform {
namespace {

struct Row {
    std::string text;
    std::string line;
};

class ReportLineTest : public testing::TestWithParam<Row> {};

TEST_P(ReportLineTest, IsOneLine)
{
    EXPECT_EQ(ReportLine(GetParam().text), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReportLineTest,
    testing::Values(Row{"xfconf: no answer within 3 s", "xfconf: no answer within 3 s"},
                    Row{"Plasma: line one\nline two\r\n\tthree", "Plasma: line one line two   three"},
                    Row{"caf\xC3\xA9 \xE2\x80\xA8 ok", "caf\xC3\xA9 \xE2\x80\xA8 ok"},
                    Row{std::string(MaxReportLine, 'a'), std::string(MaxReportLine, 'a')}));

// The start says who failed, the end what was done instead.
TEST(ReportLine, ALongTextKeepsItsStartAndItsEnd)
{
    const std::string start = "Plasma shell: ";
    const std::string end = "; the picture was put on the X11 root window instead";
    const std::string text = start + std::string(32 << 20, 'x') + end;
    const std::string line = ReportLine(text);
    EXPECT_LE(line.size(), MaxReportLine);
    EXPECT_TRUE(line.starts_with(start + "xxx")) << line;
    EXPECT_TRUE(line.ends_with("xxx" + end)) << line;
    const std::size_t gap = line.find(" [... ");
    ASSERT_NE(gap, std::string::npos) << line;
    const std::size_t kept = line.size() - (line.find(" ...] ") + 6 - gap);
    EXPECT_EQ(line.substr(gap + 6, line.find(' ', gap + 6) - gap - 6), std::to_string(text.size() - kept)) << line;
}

// A cut never leaves half a character, at either side of the gap.
TEST(ReportLine, ACutFallsBetweenCharacters)
{
    for (const std::size_t shift : {0, 1, 2}) {
        std::string text(shift, 'a');
        while (text.size() < 3 * MaxReportLine) text += "\xE2\x82\xAC"; // the euro sign, three bytes
        const std::string line = ReportLine(text);
        const std::size_t gap = line.find(" [... ");
        ASSERT_NE(gap, std::string::npos);
        const std::size_t after = line.find(" ...] ") + 6;
        EXPECT_EQ((gap - shift) % 3, 0u) << "shift " << shift;
        EXPECT_EQ((line.size() - after) % 3, 0u) << "shift " << shift;
        EXPECT_EQ(static_cast<unsigned char>(line[after]), 0xE2u) << "shift " << shift;
    }
}

} // namespace
} // namespace wallturn::platform
