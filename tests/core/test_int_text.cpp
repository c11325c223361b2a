#include <gtest/gtest.h>

#include <climits>

#include "core/int_text.h"

using wallturn::core::IntToText;
using wallturn::core::ParseIntText;
using wallturn::core::ReadIntText;

namespace {

struct ReadCase {
    const char* text;
    std::int32_t expected; // with a fallback of 15
};

class IntTextRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IntTextRead, ReadsByTheRules)
{
    const ReadCase& c = GetParam();
    EXPECT_EQ(ReadIntText(c.text, 15), c.expected) << "text: \"" << c.text << "\"";
}

INSTANTIATE_TEST_SUITE_P(Table, IntTextRead, ::testing::Values(
    // hexadecimal in its three spellings
    ReadCase{"0x1E", 30}, ReadCase{"0X1e", 30}, ReadCase{"$1E", 30}, ReadCase{"$1e", 30},
    // leading spaces only
    ReadCase{"30", 30}, ReadCase{"   30", 30}, ReadCase{"  $1E", 30},
    ReadCase{"\t30", 15},
    // nothing may follow the digits
    ReadCase{"30 ", 15}, ReadCase{"30 min", 15}, ReadCase{"30.0", 15}, ReadCase{"3e1", 15},
    // prefixes that are not numbers
    ReadCase{"0x", 15}, ReadCase{"$", 15}, ReadCase{"-$1E", 15}, ReadCase{"+$1E", 15},
    ReadCase{"", 15}, ReadCase{"   ", 15}, ReadCase{"-", 15}, ReadCase{"+", 15}, ReadCase{"abc", 15},
    ReadCase{" 0x1E", 15}, // the 0x form is only seen at the very start
    ReadCase{"0x-5", 15},
    // signs and range
    ReadCase{"-5", -5}, ReadCase{"+7", 7}, ReadCase{"007", 7}, ReadCase{"0", 0}, ReadCase{"-0", 0},
    ReadCase{"2147483647", INT_MAX}, ReadCase{"-2147483647", -INT_MAX},
    ReadCase{"2147483648", 15}, ReadCase{"-2147483648", 15}, ReadCase{"99999999999999999999", 15},
    // hexadecimal is a 32-bit pattern with at most eight significant digits
    ReadCase{"$FFFFFFFF", -1}, ReadCase{"$80000000", INT_MIN}, ReadCase{"$7FFFFFFF", INT_MAX},
    ReadCase{"$000000001", 1}, ReadCase{"$100000000", 15}, ReadCase{"0x80000000", INT_MIN},
    ReadCase{"$1G", 15}, ReadCase{"$ 1", 15}));

TEST(IntTextParse, WithoutHexPrefixTheZeroXFormIsRefused)
{
    EXPECT_FALSE(ParseIntText("0x1E", false).has_value());
    EXPECT_EQ(ParseIntText("$1E", false), 30);
    EXPECT_EQ(ParseIntText(" 42", false), 42);
}

TEST(IntTextWrite, DecimalWithMinusOnly)
{
    EXPECT_EQ(IntToText(0), "0");
    EXPECT_EQ(IntToText(15), "15");
    EXPECT_EQ(IntToText(-5), "-5");
    EXPECT_EQ(IntToText(INT_MIN), "-2147483648");
    EXPECT_EQ(IntToText(INT_MAX), "2147483647");
}

TEST(IntTextWrite, EveryValueOfTheWindowRoundTrips)
{
    for (std::int32_t v : {-1000, -1, 0, 1, 15, 60, 61, 1000000})
        EXPECT_EQ(ReadIntText(IntToText(v), 12345), v);
}

} // namespace
