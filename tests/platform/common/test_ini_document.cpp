/*
 * Checks how one entry of an INI text is found and changed, working on strings in memory. The
 * cases are rows of tables: a read row goes through FindProfileValue, a write row through
 * SetProfileValue and then back through FindProfileValue, and a refused row must be turned down by
 * IsStorableEntry and SetProfileValue alike. Write rows compare the whole text, so a byte changed
 * anywhere outside the entry fails them. The last test pins down which bytes HoldsLineBreakOrNul
 * counts.
 */
#include "platform/common/ini_document.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace wallturn::platform {
namespace {

using namespace std::string_literals;

// ---- Reading ---------------------------------------------------------------

struct ReadCase {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores and
    // must be unique within its instantiation. Another instantiation may use it again, as
    // EmptyText does, because the prefix differs.
    const char* name;
    // Raw bytes of the file. A literal with a NUL inside needs the s suffix, or the string would
    // end at the NUL.
    std::string text;
    std::string section;
    std::string key;
    // No value means the entry is not found; an empty string means it is there and holds nothing.
    // The comparison keeps the two apart.
    std::optional<std::string> expected;
};

// GoogleTest shows a failing row through this operator; without it, it would dump the bytes of the
// struct.
std::ostream& operator<<(std::ostream& out, const ReadCase& c)
{
    return out << c.name;
}

class ReadTable : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadTable, FindsWhatTheProfileServiceWould)
{
    const ReadCase& c = GetParam();
    EXPECT_EQ(FindProfileValue(c.text, c.section, c.key), c.expected);
}

// Longer than the 1023 bytes a read gives back, so the rows can cut pieces from it at, just above
// and far above that limit.
const std::string kLong(1500, 'x');

// Names match without regard to ASCII case, and with the blanks around them dropped on both sides.
// The bytes C4 and E4 differ by 0x20 just as A and a do, so a fold that flips that bit in any byte
// would wrongly match them. A line that starts with a bracket but never closes it is neither
// header nor key: in "[S], [k=1, j=2" section S stays open and j is still found.
INSTANTIATE_TEST_SUITE_P(
    Names, ReadTable,
    ::testing::Values(
        ReadCase{"Exact", "[Desktop]\nwallpaper=/p/sea.bmp\n", "Desktop", "wallpaper", "/p/sea.bmp"},
        ReadCase{"CaseFolded", "[DESKTOP]\nWallPaper=x\n", "desktop", "WALLPAPER", "x"},
        ReadCase{"OnlyAsciiFolds", "[\xC4]\nk=1\n", "\xE4", "k", std::nullopt},
        ReadCase{"BlanksAroundNamesInFile", "  [ \tDesktop ]  \n \t wallpaper \t=x\n", "Desktop", "wallpaper", "x"},
        ReadCase{"BlanksAroundRequestedNames", "[Desktop]\nwallpaper=x\n", " Desktop\t", "\twallpaper ", "x"},
        ReadCase{"InnerBlanksOfNameCount", "[S]\nmy key=v\nmykey=w\n", "S", "my key", "v"},
        ReadCase{"SectionNameMayHoldEquals", "[a=b]\nk=1\n", "a=b", "k", "1"},
        ReadCase{"TextAfterHeaderIgnored", "[S] trailing words\nk=1\n", "S", "k", "1"},
        ReadCase{"EmptySectionNameNeverFound", "[]\nk=1\n", "", "k", std::nullopt},
        ReadCase{"KeyBeforeAnySection", "k=1\n[S]\n", "S", "k", std::nullopt},
        ReadCase{"KeyOfAnotherSection", "[A]\nk=1\n[B]\nj=2\n", "B", "k", std::nullopt},
        ReadCase{"MissingSection", "[A]\nk=1\n", "B", "k", std::nullopt},
        ReadCase{"EmptyText", "", "S", "k", std::nullopt},
        ReadCase{"NameWithoutEqualsIsNoKey", "[S]\nk\n", "S", "k", std::nullopt},
        ReadCase{"NameWithoutEqualsDoesNotShadow", "[S]\nk\nk=2\n", "S", "k", "2"},
        ReadCase{"BracketLineWithoutCloseIsSkipped", "[S]\n[k=1\nj=2\n", "S", "j", "2"}),
    [](const auto& row) { return std::string(row.param.name); });

// The order of steps matters here. The value ends at a NUL, then outer blanks go, then one
// matching pair of quotes, and the cut to 1023 bytes comes last. With 1024 letters in quotes,
// cutting first would lose the closing quote and leave the opening one in the result; this way
// 1023 letters come back. Blanks inside the quotes survive, which is how a value can keep them.
INSTANTIATE_TEST_SUITE_P(
    Values, ReadTable,
    ::testing::Values(
        ReadCase{"BlanksAroundValueDropped", "[S]\nk= \t a b \t \n", "S", "k", "a b"},
        ReadCase{"EmptyValueIsNotMissing", "[S]\nk=\n", "S", "k", ""},
        ReadCase{"BlankValueIsEmpty", "[S]\nk= \t \n", "S", "k", ""},
        ReadCase{"ValueMayHoldEquals", "[S]\nk=a=b\n", "S", "k", "a=b"},
        ReadCase{"SemicolonInsideValueKept", "[S]\nk=a ;b\n", "S", "k", "a ;b"},
        ReadCase{"DoubleQuotesRemoved", "[S]\nk=\"  a b  \"\n", "S", "k", "  a b  "},
        ReadCase{"SingleQuotesRemoved", "[S]\nk='a'\n", "S", "k", "a"},
        ReadCase{"QuotesInsideBlanksRemoved", "[S]\nk=  \"a\"  \n", "S", "k", "a"},
        ReadCase{"OnlyOnePairRemoved", "[S]\nk=\"\"a\"\"\n", "S", "k", "\"a\""},
        ReadCase{"MismatchedQuotesKept", "[S]\nk=\"a'\n", "S", "k", "\"a'"},
        ReadCase{"LoneQuoteKept", "[S]\nk=\"\n", "S", "k", "\""},
        ReadCase{"EmptyQuotes", "[S]\nk=\"\"\n", "S", "k", ""},
        ReadCase{"NulEndsValue", "[S]\nk=ab\0cd\n"s, "S", "k", "ab"},
        ReadCase{"NulAfterBlanks", "[S]\nk= ab \0cd\n"s, "S", "k", "ab"},
        ReadCase{"NoFinalLineBreak", "[S]\nk=1", "S", "k", "1"},
        ReadCase{"LongValueCut", "[S]\nk=" + kLong + "\n", "S", "k", kLong.substr(0, 1023)},
        ReadCase{"ValueOfMaxLengthWhole", "[S]\nk=" + kLong.substr(0, 1023), "S", "k", kLong.substr(0, 1023)},
        ReadCase{"CutAfterQuotesRemoved", "[S]\nk=\"" + kLong.substr(0, 1024) + "\"\n", "S", "k",
                 kLong.substr(0, 1023)}),
    [](const auto& row) { return std::string(row.param.name); });

// CR, LF and CRLF each end a line, even mixed in one text. Only the first section of a name is
// searched, so a key that stands only in a later duplicate is not found. A byte order mark is
// skipped at the very start; further on it is part of its line, which is then no header.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadTable,
    ::testing::Values(
        ReadCase{"CommentSkipped", "[S]\n;k=1\nk=2\n", "S", "k", "2"},
        ReadCase{"IndentedComment", "[S]\n \t;k=1\n", "S", "k", std::nullopt},
        ReadCase{"CommentedHeaderIsNoSection", ";[S]\nk=1\n", "S", "k", std::nullopt},
        ReadCase{"HashLineIsAKey", "[S]\n#k=1\n", "S", "#k", "1"},
        ReadCase{"HashLineIsNoComment", "[S]\n#k=1\nk=2\n", "S", "k", "2"},
        ReadCase{"FirstDuplicateKeyWins", "[S]\nk=1\nK=2\n", "S", "k", "1"},
        ReadCase{"FirstDuplicateSectionWins", "[S]\nk=1\n[s]\nk=2\n", "S", "k", "1"},
        ReadCase{"LaterDuplicateSectionNotSearched", "[S]\na=1\n[S]\nk=2\n", "S", "k", std::nullopt},
        ReadCase{"CrEndsLine", "[S]\rk=1\rj=2", "S", "j", "2"},
        ReadCase{"CrlfEndsLine", "[S]\r\nk=1\r\nj=2\r\n", "S", "k", "1"},
        ReadCase{"MixedLineBreaks", "[A]\r\nx=1\n[S]\rk=3\r\n", "S", "k", "3"},
        ReadCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBF[S]\nk=1\n", "S", "k", "1"},
        ReadCase{"ByteOrderMarkOnlyAtStart", "[A]\n\xEF\xBB\xBF[S]\nk=1\n", "S", "k", std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- Writing ---------------------------------------------------------------

struct WriteCase {
    const char* name;
    std::string before;
    std::string section;
    std::string key;
    // Must read back unchanged, since the test looks it up again: no outer blanks, no surrounding
    // quotes, at most 1023 bytes.
    std::string value;
    // The whole text expected, line breaks included.
    std::string after;
};

std::ostream& operator<<(std::ostream& out, const WriteCase& c)
{
    return out << c.name;
}

class WriteTable : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteTable, ChangesOnlyTheEntry)
{
    const WriteCase& c = GetParam();
    // Gives the complete new text, or no value when the entry is refused, so it is checked before
    // it is dereferenced.
    const std::optional<std::string> after = SetProfileValue(c.before, c.section, c.key, c.value);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(*after, c.after);
    // Whatever was written must be what the next read meets.
    EXPECT_EQ(FindProfileValue(*after, c.section, c.key), c.value);
}

// Holds what a rewrite could disturb: comments, a blank line, an indented key, blanks around the
// value, a line without an equals sign and a last line without a break.
const std::string kMixedFile = "; top comment\n"
                               "[A]\n"
                               "x=1\n"
                               "\n"
                               "[Desktop]\n"
                               "  wallpaper = old value \n"
                               "TileWallpaper=0\n"
                               "unknown line\n"
                               "; end of desktop\n"
                               "[B]\n"
                               "y=2";

// The old value is replaced up to its line break, beyond a NUL where a read would stop: "k=a",
// NUL, "b" becomes "k=z" with no b left over. The blanks before the value stay, while its quotes
// and the blanks after it go. Of duplicate keys the first is changed, because that is the one a
// read finds.
INSTANTIATE_TEST_SUITE_P(
    Replace, WriteTable,
    ::testing::Values(
        WriteCase{"KeepsEveryOtherByte", kMixedFile, "Desktop", "wallpaper", "/p/new.bmp",
                  "; top comment\n[A]\nx=1\n\n[Desktop]\n  wallpaper = /p/new.bmp\nTileWallpaper=0\nunknown line\n"
                  "; end of desktop\n[B]\ny=2"},
        WriteCase{"KeepsFileSpellingOfNames", "[DESKTOP]\nWallPaper=a\n", "desktop", "wallpaper", "b",
                  "[DESKTOP]\nWallPaper=b\n"},
        WriteCase{"QuotedOldValue", "[S]\nk=\"old\"\n", "S", "k", "new", "[S]\nk=new\n"},
        WriteCase{"CrlfKept", "[S]\r\nk=1\r\nj=2\r\n", "S", "k", "22", "[S]\r\nk=22\r\nj=2\r\n"},
        WriteCase{"OldValueWithNul", "[S]\nk=a\0b\nj=1\n"s, "S", "k", "z", "[S]\nk=z\nj=1\n"},
        WriteCase{"LastLineWithoutBreak", "[S]\nk=1", "S", "k", "2", "[S]\nk=2"},
        WriteCase{"EmptyValue", "[S]\nk=1\n", "S", "k", "", "[S]\nk=\n"},
        WriteCase{"FirstOfDuplicateKeys", "[S]\nk=1\nk=2\n", "S", "k", "3", "[S]\nk=3\nk=2\n"},
        WriteCase{"ByteOrderMarkKept", "\xEF\xBB\xBF[S]\nk=1\n", "S", "k", "2", "\xEF\xBB\xBF[S]\nk=2\n"}),
    [](const auto& row) { return std::string(row.param.name); });

// A new key goes below the section's last line that is neither blank nor a comment, or below the
// header if there is none, so that a comment leading the next section stays with it. If the line
// above has no break, it is given one first: "[A]", CRLF, "x=1" gains CRLF, "k=v" and CRLF, taking
// the kind of break the text already uses.
INSTANTIATE_TEST_SUITE_P(
    AppendKey, WriteTable,
    ::testing::Values(
        WriteCase{"AfterLastLineOfSection", "[A]\nx=1\n\n[B]\ny=2\n", "A", "k", "v",
                  "[A]\nx=1\nk=v\n\n[B]\ny=2\n"},
        WriteCase{"BeforeCommentLeadingNextSection", "[A]\nx=1\n\n; about B\n[B]\n", "A", "k", "v",
                  "[A]\nx=1\nk=v\n\n; about B\n[B]\n"},
        WriteCase{"AfterLineWithoutEquals", "[A]\nk\n", "A", "k", "v", "[A]\nk\nk=v\n"},
        WriteCase{"EmptySection", "[A]\n[B]\n", "A", "k", "v", "[A]\nk=v\n[B]\n"},
        WriteCase{"SectionAtEndWithoutBreak", "[A]\nx=1", "A", "k", "v", "[A]\nx=1\nk=v\n"},
        WriteCase{"HeaderAtEndWithoutBreak", "[A]", "A", "k", "v", "[A]\nk=v\n"},
        WriteCase{"CrlfFile", "[A]\r\nx=1\r\n\r\n[B]\r\n", "A", "k", "v", "[A]\r\nx=1\r\nk=v\r\n\r\n[B]\r\n"},
        WriteCase{"CrlfFileWithoutFinalBreak", "[A]\r\nx=1", "A", "k", "v", "[A]\r\nx=1\r\nk=v\r\n"},
        WriteCase{"CrFile", "[A]\rx=1\r[B]\r", "A", "k", "v", "[A]\rx=1\rk=v\r[B]\r"},
        // The new line ends like the one it follows: ending it with the
        // file's first break (CR) would merge with the LF after it.
        WriteCase{"MixedBreaksKeepBlankLine", "[A]\rx=1\n\n[B]\r", "A", "k", "v", "[A]\rx=1\nk=v\n\n[B]\r"},
        WriteCase{"IntoFirstOfDuplicateSections", "[A]\nx=1\n[A]\nk=old\n", "A", "k", "new",
                  "[A]\nx=1\nk=new\n[A]\nk=old\n"},
        WriteCase{"NamesTrimmed", "[S]\n", " S ", "\tk ", "v", "[S]\nk=v\n"}),
    [](const auto& row) { return std::string(row.param.name); });

// A section that is missing, or only commented out, is added at the end with its key, with no
// blank line before it. The name "[a=b" is written as "[[a=b]" and still reads back, because only
// the first bracket opens the header.
INSTANTIATE_TEST_SUITE_P(
    AppendSection, WriteTable,
    ::testing::Values(
        WriteCase{"EmptyText", "", "S", "k", "v", "[S]\nk=v\n"},
        WriteCase{"AfterFinalBreak", "[A]\nx=1\n", "S", "k", "v", "[A]\nx=1\n[S]\nk=v\n"},
        WriteCase{"BreakAddedFirst", "[A]\nx=1", "S", "k", "v", "[A]\nx=1\n[S]\nk=v\n"},
        WriteCase{"CrlfFile", "[A]\r\nx=1\r\n", "S", "k", "v", "[A]\r\nx=1\r\n[S]\r\nk=v\r\n"},
        WriteCase{"CrlfFileWithoutFinalBreak", "[A]\r\nx=1", "S", "k", "v", "[A]\r\nx=1\r\n[S]\r\nk=v\r\n"},
        WriteCase{"ByteOrderMarkOnly", "\xEF\xBB\xBF", "S", "k", "v", "\xEF\xBB\xBF[S]\nk=v\n"},
        WriteCase{"KeyOnlyInCommentedSection", ";[S]\n;k=1\n", "S", "k", "v", ";[S]\n;k=1\n[S]\nk=v\n"},
        WriteCase{"UnusualButStorableNames", "", "[a=b", "#k", "x=y;z", "[[a=b]\n#k=x=y;z\n"}),
    [](const auto& row) { return std::string(row.param.name); });

// Kept out of the write table because the value read back differs from the one stored.
TEST(SetProfileValue, StoresValueAsGivenWithoutQuoting)
{
    // Blanks and quotes around a value are the caller's; a later read drops
    // them as the Windows service would.
    const auto after = SetProfileValue("", "S", "k", " \"q\" ");
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(*after, "[S]\nk= \"q\" \n");
    EXPECT_EQ(FindProfileValue(*after, "S", "k"), "q");
}

struct RefusedCase {
    const char* name;
    std::string section;
    std::string key;
    std::string value;
};

std::ostream& operator<<(std::ostream& out, const RefusedCase& c)
{
    return out << c.name;
}

class RefusedTable : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTable, IsNotStored)
{
    const RefusedCase& c = GetParam();
    EXPECT_FALSE(IsStorableEntry(c.section, c.key, c.value));
    // The section and key already exist here, so a bad value cannot be refused merely for want of
    // a place to put it. The refusal gives no value, not the old text.
    EXPECT_EQ(SetProfileValue("[S]\nk=1\n", c.section, c.key, c.value), std::nullopt);
}

// Each of these would break the text or read back as something else. The value "a, LF, b=c" would
// add a second entry b; section "S]x" would be read as S, since the header ends at the bracket;
// key "k=x" would become key k with x as part of its value; and a key starting with a semicolon,
// even after blanks, would be a comment.
INSTANTIATE_TEST_SUITE_P(
    Entries, RefusedTable,
    ::testing::Values(RefusedCase{"ValueWithLf", "S", "k", "a\nb=c"}, RefusedCase{"ValueWithCr", "S", "k", "a\r"},
                      RefusedCase{"ValueWithNul", "S", "k", "a\0b"s}, RefusedCase{"SectionWithLf", "S\n", "k", "v"},
                      RefusedCase{"SectionWithNul", "S\0"s, "k", "v"},
                      RefusedCase{"SectionWithCloseBracket", "S]x", "k", "v"},
                      RefusedCase{"EmptySection", "", "k", "v"}, RefusedCase{"BlankSection", " \t", "k", "v"},
                      RefusedCase{"KeyWithCr", "S", "k\r", "v"}, RefusedCase{"KeyWithEquals", "S", "k=x", "v"},
                      RefusedCase{"KeyStartingWithBracket", "S", "[k", "v"},
                      RefusedCase{"KeyStartingWithSemicolon", "S", "; k", "v"},
                      RefusedCase{"KeyStartingWithSemicolonAfterBlanks", "S", "  ;k", "v"},
                      RefusedCase{"EmptyKey", "S", "", "v"}, RefusedCase{"BlankKey", "S", "\t", "v"}),
    [](const auto& row) { return std::string(row.param.name); });

// The one rule for the bytes no entry may hold, which the settings accessor
// also applies before a write reaches the service.
TEST(LineBreakOrNul, OnlyCrLfAndNulCount)
{
    // The s suffix keeps the NUL: without it the last literal would be an empty string.
    for (const std::string& text : {"a\rb"s, "a\nb"s, "\r\n"s, "a\0b"s, "\0"s})
        EXPECT_TRUE(HoldsLineBreakOrNul(text)) << testing::PrintToString(text);
    // Vertical tab, form feed, 1A and the next-line character, as the byte 85 or in UTF-8, count
    // as line ends or text ends elsewhere but are ordinary bytes here. Brackets, equals signs and
    // semicolons are left to the rules for names.
    for (const std::string& text : {""s, "a b\tc"s, "\x0B\x0C\x1A\x85"s, "\xC2\x85"s, "[S]=;"s})
        EXPECT_FALSE(HoldsLineBreakOrNul(text)) << testing::PrintToString(text);
}

} // namespace
} // namespace wallturn::platform
