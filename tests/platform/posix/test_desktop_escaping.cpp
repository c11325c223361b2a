// The quoting of file names for each receiver, checked against the real
// parsers where there is one to hand (the shell word expansion sway runs).
#include <gtest/gtest.h>

#include <string>

#include "platform/posix/desktop_test_support.h"
#include "platform/posix/desktop/escaping.h"

namespace wallturn::platform::desktop {
namespace {

// Input and output are both byte strings, so a row can hold bytes that are not UTF-8. They are
// built from literals, which end at the first zero byte, so no row can carry one.
struct Row {
    std::string input;
    std::string expected;
};

class FileUriTest : public testing::TestWithParam<Row> {};

// The encoding goes byte by byte, not by character: é, stored as C3 A9, becomes %C3%A9, and a lone
// FF that is no UTF-8 still becomes %FF. The hex digits are upper case.
TEST_P(FileUriTest, EncodesEveryByteButUnreservedAndSlash)
{
    EXPECT_EQ(FileUri(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FileUriTest,
    testing::Values(Row{"/pics/sea.bmp", "file:///pics/sea.bmp"},
                    Row{"/A-Z_a.z~0-9/", "file:///A-Z_a.z~0-9/"},
                    Row{"/a b/it's \"q\".bmp", "file:///a%20b/it%27s%20%22q%22.bmp"},
                    Row{"/100%#?&=+;,:@!$*()[]", "file:///100%25%23%3F%26%3D%2B%3B%2C%3A%40%21%24%2A%28%29%5B%5D"},
                    Row{"/caf\xC3\xA9/\xFF\x01\x7F\\", "file:///caf%C3%A9/%FF%01%7F%5C"},
                    Row{"/line\nbreak", "file:///line%0Abreak"}));

// What GSettings and D-Bus strings may hold.
TEST(IsValidUtf8, RefusesTextThatIsNotUtf8)
{
    // ED A0 80 would decode to U+D800, and C0 AF spells '/' in two bytes where one is enough.
    for (const char* text : {"\xFF", "caf\xE9", "\xC3", "\xED\xA0\x80" /* a surrogate */, "\xC0\xAF" /* overlong */,
                             "\xF4\x90\x80\x80" /* past U+10FFFF */})
        EXPECT_FALSE(IsValidUtf8(text)) << text;
    // The last text is U+FFFD itself, which is valid when the input really holds it.
    for (const char* text : {"", "centered", "caf\xC3\xA9 \xF0\x9F\x8C\x8A", "\xEF\xBF\xBD"})
        EXPECT_TRUE(IsValidUtf8(text)) << text;
}

class JavaScriptStringTest : public testing::TestWithParam<Row> {};

TEST_P(JavaScriptStringTest, BuildsAnAsciiLiteral)
{
    EXPECT_EQ(JavaScriptString(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, JavaScriptStringTest,
    testing::Values(Row{"", "\"\""}, Row{"file:///a%27b", "\"file:///a%27b\""},
                    Row{"\"); evil(); (\"", "\"\\\"); evil(); (\\\"\""},
                    Row{"it's \\ </script>", "\"it's \\\\ </script>\""},
                    Row{"a\nb\rc\x01", "\"a\\u000Ab\\u000Dc\\u0001\""},
                    // U+2028 ends a line (and so a literal) in older engines.
                    Row{"\xE2\x80\xA8\xC3\xA9", "\"\\u2028\\u00E9\""},
                    Row{"\xF0\x9F\x8C\x8A", "\"\\uD83C\\uDF0A\""}, Row{"x\xFFy", "\"x\\uFFFDy\""}));

class SwayCommandWordTest : public testing::TestWithParam<Row> {};

TEST_P(SwayCommandWordTest, QuotesForSwayAndComesBackWhole)
{
    const std::optional<std::string> word = SwayCommandWord(GetParam().input);
    // Ends the test here when there is no word, as the lines below dereference it.
    ASSERT_TRUE(word.has_value());
    EXPECT_EQ(*word, GetParam().expected);
    // Nothing sway's command parser splits at or expands is left bare: a
    // separator, a blank or a quote only ever follows a backslash, and '$'
    // stands in single quotes.
    for (std::size_t i = 0; i < word->size(); ++i) {
        const char c = (*word)[i];
        if (c == '\\') {
            // Steps over the escaped character, so that an escaped quote is not taken for the
            // start of a quoted '$'.
            ++i;
        } else if (c == '\'') {
            EXPECT_EQ(word->substr(i, 3), "'$'");
            // With the loop's own step this passes all three characters of the quoted dollar.
            i += 2;
        } else {
            EXPECT_EQ(std::string(";, \"[]").find(c), std::string::npos) << "bare '" << c << "' in " << *word;
        }
    }
    EXPECT_EQ(test::ExpandLikeSway(*word), GetParam().input);
}

// In the last row the backslash is doubled and the dollar quoted on its own, so neither changes
// the meaning of the other.
INSTANTIATE_TEST_SUITE_P(
    Paths, SwayCommandWordTest,
    testing::Values(Row{"/pics/sea-1_a.bmp", "/pics/sea-1_a.bmp"},
                    Row{"/a b;exec rm -rf ~,x.bmp", "/a\\ b\\;exec\\ rm\\ -rf\\ \\~\\,x.bmp"},
                    Row{"/two  spaces", "/two\\ \\ spaces"},
                    Row{"/$(touch x)`id`$HOME.bmp", "/'$'\\(touch\\ x\\)\\`id\\`'$'HOME.bmp"},
                    Row{"/it's \"q\" \\ [*?].bmp", "/it\\'s\\ \\\"q\\\"\\ \\\\\\ \\[\\*\\?\\].bmp"},
                    Row{"/caf\xC3\xA9 #1 %d=&|<>{}!", "/caf\xC3\xA9\\ \\#1\\ \\%d\\=\\&\\|\\<\\>\\{\\}\\!"},
                    Row{"/\\$mod", "/\\\\'$'mod"}));

TEST(SwayCommandWord, RefusesWhatNoWordCanCarry)
{
    // "$HOME/x.bmp" is refused for not starting with a slash; a dollar further on is accepted, as
    // the rows above show. Control characters are refused, not escaped.
    for (const char* path : {"", "relative.bmp", "$HOME/x.bmp", "/line\nbreak.bmp", "/tab\t.bmp", "/del\x7F.bmp"})
        EXPECT_FALSE(SwayCommandWord(path).has_value()) << path;
}

TEST(IsValidUtf8, AcceptsWellFormedAndRefusesTheRest)
{
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_TRUE(IsValidUtf8("plain"));
    // F4 8F BF BF is U+10FFFF, the last code point; the next sequence, F4 90 80 80, is refused
    // below.
    EXPECT_TRUE(IsValidUtf8("caf\xC3\xA9 \xE2\x82\xAC \xF4\x8F\xBF\xBF"));
    for (const char* text : {"\x80", "\xC3", "\xE2\x82", "\xF4\x90\x80\x80" /* past U+10FFFF */, "\xE0\x80\x80",
                             "\xED\xBF\xBF", "\xF8\x88\x80\x80\x80"})
        EXPECT_FALSE(IsValidUtf8(text)) << text;
}

} // namespace
} // namespace wallturn::platform::desktop
