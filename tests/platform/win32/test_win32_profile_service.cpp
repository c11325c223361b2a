// The profile service on the system's own GetPrivateProfileStringA and
// WritePrivateProfileStringA, on files of the Windows directory.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "core/errors.h"
#include "core/ini_file.h"
#include "platform/platform.h"
#include "platform/win32/win32_test_support.h"

namespace {

using wallturn::test::win32::ScratchProfile;

// Stores entries through the profile service in a scratch file of the Windows directory and looks
// at the outcome from two sides: Read asks the service again, FileBytes shows what is on disk.
// Write hands back the service's own verdict, so a refusal can be told from a write that went
// wrong silently. Where a refusal must leave the file alone, a test takes the bytes before the
// attempt and compares them afterwards. Each test has a fixture of its own, and with it a file
// that does not exist until the first successful write.
class Win32ProfileServiceTest : public ::testing::Test {
protected:
    std::string Read(const std::string& section, const std::string& key, const std::string& fallback = "<none>")
    {
        return service->ReadString(file.Name(), section, key, fallback);
    }

    bool Write(const std::string& section, const std::string& key, const std::string& value)
    {
        return service->WriteString(file.Name(), section, key, value);
    }

    // Goes round the service to the full path, so a fault shared by its reading and writing cannot
    // hide. A file that cannot be opened gives an empty string.
    std::string FileBytes() const
    {
        std::ifstream in(file.FullPath(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    ScratchProfile file;
    std::unique_ptr<wallturn::platform::ProfileService> service = wallturn::platform::CreateProfileService();
};

TEST_F(Win32ProfileServiceTest, MissingFileSectionOrKeyYieldsTheFallback)
{
    EXPECT_EQ(Read("Settings", "ScrollTime", "15"), "15") << "no file";
    ASSERT_TRUE(Write("Settings", "ScrollTime", "30"));
    EXPECT_EQ(Read("Other", "ScrollTime", "15"), "15") << "no such section";
    EXPECT_EQ(Read("Settings", "Random", "1"), "1") << "no such key";
    // An empty fallback comes back empty too; it is not taken for a missing argument.
    EXPECT_EQ(Read("Settings", "Random", ""), "");
}

// A file its owner made read-only is not written, whatever the value and
// whoever runs the program (root under Wine too); the service reports the
// refusal and the file stays as it was.
TEST_F(Win32ProfileServiceTest, AReadOnlyFileIsNotWritten)
{
    ASSERT_TRUE(Write("Desktop", "wallpaper", "old"));
    const std::string before = FileBytes();
    ASSERT_TRUE(SetFileAttributesA(file.FullPath().c_str(), FILE_ATTRIBUTE_READONLY));

    // The four attempts differ in kind: a new value for a stored key, a new key in a stored
    // section, a new section, and a value equal to the stored one. The last must fail as well, so
    // an unchanged value is no shortcut to success.
    EXPECT_FALSE(Write("Desktop", "wallpaper", "new"));
    EXPECT_FALSE(Write("Desktop", "TileWallpaper", "1"));
    EXPECT_FALSE(Write("Other", "key", "value"));
    EXPECT_FALSE(Write("Desktop", "wallpaper", "old"));
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(Read("Desktop", "wallpaper"), "old");

    // Its owner's to lift again.
    ASSERT_TRUE(SetFileAttributesA(file.FullPath().c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(Write("Desktop", "wallpaper", "new"));
    EXPECT_EQ(Read("Desktop", "wallpaper"), "new");
}

TEST_F(Win32ProfileServiceTest, BareNameIsAFileOfTheWindowsDirectory)
{
    ASSERT_TRUE(Write("Settings", "ScrollTime", "30"));
    // The service was given the bare name only, while FileBytes opens the path under the Windows
    // directory; finding the entry here proves where the name led.
    const std::string bytes = FileBytes();
    EXPECT_NE(bytes.find("[Settings]"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("ScrollTime=30"), std::string::npos) << bytes;
    EXPECT_EQ(Read("Settings", "ScrollTime"), "30");
}

TEST_F(Win32ProfileServiceTest, WriteReplacesTheValueAndKeepsTheOtherKeys)
{
    ASSERT_TRUE(Write("Settings", "ScrollTime", "30"));
    ASSERT_TRUE(Write("Settings", "Random", "0"));
    ASSERT_TRUE(Write("Settings", "ImageDirectory", "C:\\Pictures\\"));
    // Rewrites the first key after two others have followed it, so a write that cut the file off
    // behind the changed line would lose Random and ImageDirectory.
    ASSERT_TRUE(Write("Settings", "ScrollTime", "5"));
    EXPECT_EQ(Read("Settings", "ScrollTime"), "5");
    EXPECT_EQ(Read("Settings", "Random"), "0");
    EXPECT_EQ(Read("Settings", "ImageDirectory"), "C:\\Pictures\\");
}

TEST_F(Win32ProfileServiceTest, PresentEmptyValueIsEmptyNotTheFallback)
{
    ASSERT_TRUE(Write("Settings", "ImageDirectory", ""));
    // The fallback is deliberately not empty: were an empty value treated as missing, this would
    // read C:\Desktop\.
    EXPECT_EQ(Read("Settings", "ImageDirectory", "C:\\Desktop\\"), "");
}

TEST_F(Win32ProfileServiceTest, LongValueIsCutToTheLongestRead)
{
    const std::string value(2000, 'v');
    ASSERT_TRUE(Write("Settings", "ImageDirectory", value));
    // The write itself succeeds; the limit applies to reading, which gives the first
    // MaxValueLength characters and not the fallback.
    EXPECT_EQ(Read("Settings", "ImageDirectory"), value.substr(0, wallturn::platform::ProfileService::MaxValueLength));
}

struct NameCase {
    const char* section;
    const char* key;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing case as section/key
// rather than as raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.section << "/" << c.key; }

class NamesIgnoreCase : public Win32ProfileServiceTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NamesIgnoreCase, ReadAndRewriteTheSameKey)
{
    ASSERT_TRUE(Write("Desktop", "TileWallpaper", "1"));
    EXPECT_EQ(Read(GetParam().section, GetParam().key), "1");
    ASSERT_TRUE(Write(GetParam().section, GetParam().key, "0"));
    // Read back under the first spelling: had the write missed the stored key, its old value 1
    // would still be there.
    EXPECT_EQ(Read("Desktop", "TileWallpaper"), "0") << "the write met the key already there";
    const std::string bytes = FileBytes();
    EXPECT_EQ(bytes.find("TileWallpaper"), bytes.rfind("TileWallpaper")) << "one key only:\n" << bytes;
}

// The first two cases change section and key together; the third keeps the section's spelling and
// changes the key alone.
INSTANTIATE_TEST_SUITE_P(Spellings, NamesIgnoreCase, ::testing::Values(
    NameCase{"DESKTOP", "TILEWALLPAPER"}, NameCase{"desktop", "tilewallpaper"}, NameCase{"Desktop", "tileWallPaper"}));

// Entries that, stored as they are, would add lines to the file or hide
// others: refused before the system sees them, the file left as it was.
struct UnstorableCase {
    const char* label;
    // Strings rather than char pointers, because some cases carry a NUL inside and a pointer would
    // end the text there.
    std::string section;
    std::string key;
    std::string value;
};

void PrintTo(const UnstorableCase& c, std::ostream* os) { *os << c.label; }

class UnstorableEntries : public Win32ProfileServiceTest, public ::testing::WithParamInterface<UnstorableCase> {};

TEST_P(UnstorableEntries, AreRefusedAndChangeNothing)
{
    ASSERT_TRUE(Write("Settings", "ScrollTime", "30"));
    const std::string before = FileBytes();
    EXPECT_FALSE(Write(GetParam().section, GetParam().key, GetParam().value));
    EXPECT_EQ(FileBytes(), before);
    // Random is the key that several of the entries would slip in, so it must still be absent.
    EXPECT_EQ(Read("Settings", "Random"), "<none>");
}

// Stored raw, the first value would end its line after C:\x and leave Random=0 as an entry of its
// own. The texts with a NUL need an explicit length: C:\x is 4 characters, the NUL 1 and Random=0
// another 8, hence 13. The labels become test names, so they keep to letters and underscores.
INSTANTIATE_TEST_SUITE_P(Entries, UnstorableEntries, ::testing::Values(
    UnstorableCase{"line_feed_in_value", "Settings", "ImageDirectory", "C:\\x\nRandom=0"},
    UnstorableCase{"carriage_return_in_value", "Settings", "ImageDirectory", "C:\\x\rRandom=0"},
    UnstorableCase{"nul_in_value", "Settings", "ImageDirectory", std::string("C:\\x\0Random=0", 13)},
    UnstorableCase{"bracket_in_section", "Settings]\r\nRandom=0\r\n[x", "k", "v"},
    UnstorableCase{"equals_in_key", "Settings", "Random=0", "v"},
    UnstorableCase{"key_starting_a_section", "Settings", "[Random", "v"},
    UnstorableCase{"nul_in_key", "Settings", std::string("Random\0x", 8), "v"}),
    [](const auto& row) { return std::string(row.param.label); });

TEST_F(Win32ProfileServiceTest, NulInANameReadsTheFallback)
{
    ASSERT_TRUE(Write("Settings", "Random", "0"));
    // Cut at the NUL, the key would be Random and give the stored 0; the fallback 1 shows that it
    // was not cut.
    EXPECT_EQ(service->ReadString(file.Name(), "Settings", std::string("Random\0x", 8), "1"), "1");
    // The same for the file name, which up to its NUL names the file that does hold the key.
    EXPECT_EQ(service->ReadString(file.Name() + std::string("\0x", 2), "Settings", "Random", "1"), "1");
}

// A file the system cannot write: here a folder of the file's name.
TEST_F(Win32ProfileServiceTest, RefusedWriteIsReportedWithTheBareFileName)
{
    ASSERT_TRUE(CreateDirectoryA(file.FullPath().c_str(), nullptr));
    EXPECT_FALSE(Write("Settings", "ScrollTime", "30"));

    // The accessor turns the service's false into an exception, whose message carries the name as
    // given, without the Windows directory.
    wallturn::core::TIniFile accessor(*service, file.Name());
    try {
        accessor.WriteInteger("Settings", "ScrollTime", 30);
        FAIL() << "no error";
    } catch (const wallturn::core::Exception& e) {
        EXPECT_EQ(e.Message(), "Unable to write to " + file.Name());
    }
    EXPECT_EQ(accessor.ReadInteger("Settings", "ScrollTime", 15), 15);
}

// A file another program holds open without sharing it: the write is
// refused and the file keeps its bytes. (A read-only attribute refuses the
// write the same way, except to root under Wine, which ignores it.)
TEST_F(Win32ProfileServiceTest, FileHeldOpenElsewhereRefusesTheWriteAndKeepsItsBytes)
{
    ASSERT_TRUE(Write("Settings", "ScrollTime", "30"));
    const std::string before = FileBytes();
    // Share mode 0 denies every other open of the file while this handle lives.
    const HANDLE held = CreateFileA(file.FullPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const bool written = Write("Settings", "ScrollTime", "5");
    // Closed before the checks, since FileBytes could not open the file while it is held, nor
    // could the fixture delete it.
    CloseHandle(held);
    EXPECT_FALSE(written);
    EXPECT_EQ(FileBytes(), before);
}

} // namespace
