// The open dialog: what it asks the toolkit and the path it keeps.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "controls/open_dialog.h"
#include "support/scripted_toolkit.h"

namespace wallturn::controls {
namespace {

// Drives the open dialog against a scripted toolkit, which is given its answers in `dialogAnswers`
// and records what it was asked in `dialogRequests`. A test sets the dialog's fields, calls
// Execute, then checks the recorded request or the path left in FileName. The constructor gives
// the tests a common start: a default extension, a pattern in place of a file name and a filter of
// one name and one pattern. State carries over between calls, since a confirmed path becomes the
// initial name of the next request.
class OpenDialog : public ::testing::Test {
protected:
    OpenDialog()
    {
        dialog.DefaultExt = "BMP";
        dialog.FileName = "*.BMP";
        dialog.Filter = "Windows Bitmaps|*.BMP";
    }
    test::ScriptedToolkit toolkit;
    // Declared after the toolkit it is built on, so it is constructed later and destroyed first.
    TOpenDialog dialog{toolkit};
};

TEST_F(OpenDialog, AsksWithTheFilterAndTheLastFileName)
{
    // One answer for each Execute below: a chosen path, then a cancelled dialog.
    toolkit.dialogAnswers = {"/pics/sea.bmp", std::nullopt};
    EXPECT_TRUE(dialog.Execute());
    EXPECT_FALSE(dialog.Execute());
    ASSERT_EQ(toolkit.dialogRequests.size(), 2u);
    EXPECT_EQ(toolkit.dialogRequests[0].filterName, "Windows Bitmaps");
    EXPECT_EQ(toolkit.dialogRequests[0].filterPattern, "*.BMP");
    EXPECT_EQ(toolkit.dialogRequests[0].initialFileName, "*.BMP");
    EXPECT_EQ(toolkit.dialogRequests[1].initialFileName, "/pics/sea.bmp");
    EXPECT_EQ(dialog.FileName, "/pics/sea.bmp") << "a cancelled dialog changes nothing";
}

TEST_F(OpenDialog, TakesTheFirstEntryOfALongerFilterAndANameWithoutPattern)
{
    dialog.Filter = "Bitmaps|*.BMP|All files|*";
    dialog.Execute();
    dialog.Filter = "Bitmaps";
    dialog.Execute();
    EXPECT_EQ(toolkit.dialogRequests[0].filterPattern, "*.BMP");
    // Without a "|" the whole filter is the name, and the pattern stays empty.
    EXPECT_EQ(toolkit.dialogRequests[1].filterName, "Bitmaps");
    EXPECT_EQ(toolkit.dialogRequests[1].filterPattern, "");
}

TEST_F(OpenDialog, OffersTheEntriesAfterTheFirstInOrder)
{
    dialog.Filter = "Windows Bitmaps|*.BMP|All pictures|*.BMP;*.JPG|Half";
    dialog.Execute();
    const OpenDialogRequest& asked = toolkit.dialogRequests.at(0);
    EXPECT_EQ(asked.filterName, "Windows Bitmaps");
    EXPECT_EQ(asked.filterPattern, "*.BMP");
    // The filter splits into five pieces. The first two fill filterName and filterPattern; the
    // other three make one full pair and a lone name, hence two entries. ASSERT stops the test
    // here, before a missing entry is indexed.
    ASSERT_EQ(asked.moreFilters.size(), 2u);
    EXPECT_EQ(asked.moreFilters[0].name, "All pictures");
    EXPECT_EQ(asked.moreFilters[0].pattern, "*.BMP;*.JPG");
    EXPECT_EQ(asked.moreFilters[1].name, "Half") << "a name without its pattern";
    EXPECT_EQ(asked.moreFilters[1].pattern, "");
}

struct AnswerCase {
    const char* name;
    std::optional<std::string> answer;
    // Characters that end a directory part. A full stop counts as the start of an extension only
    // after the last of them.
    const char* delimiters;
    bool confirmed;
    const char* fileName;
};

class OpenDialogAnswer : public OpenDialog, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(OpenDialogAnswer, StoresThePathWithTheDefaultExtension)
{
    toolkit.dialogAnswers = {GetParam().answer};
    dialog.PathDelimiters = GetParam().delimiters;
    EXPECT_EQ(dialog.Execute(), GetParam().confirmed);
    EXPECT_EQ(dialog.FileName, GetParam().fileName);
}

// In "/pics.d/sea" the only full stop lies before the last "/", so ".BMP" is added. With "/" as
// the sole delimiter, "C:\Pics.d\sea" is one long name that already holds a full stop, so nothing
// is added. An empty path counts as cancelled and leaves the fixture's "*.BMP".
INSTANTIATE_TEST_SUITE_P(
    Answers, OpenDialogAnswer,
    ::testing::Values(AnswerCase{"NoExtension", "/pics/sea", "/", true, "/pics/sea.BMP"},
                      AnswerCase{"WithExtension", "/pics/sea.bmp", "/", true, "/pics/sea.bmp"},
                      AnswerCase{"OtherExtension", "/pics/sea.txt", "/", true, "/pics/sea.txt"},
                      AnswerCase{"FullStopInDirectoryOnly", "/pics.d/sea", "/", true, "/pics.d/sea.BMP"},
                      AnswerCase{"TrailingFullStop", "/pics/sea.", "/", true, "/pics/sea."},
                      AnswerCase{"WindowsNoExtension", "C:\\Pics.d\\sea", "\\:", true, "C:\\Pics.d\\sea.BMP"},
                      AnswerCase{"WindowsDriveRelative", "C:sea", "\\:", true, "C:sea.BMP"},
                      AnswerCase{"BackslashIsNoDelimiterHere", "C:\\Pics.d\\sea", "/", true, "C:\\Pics.d\\sea"},
                      AnswerCase{"Cancelled", std::nullopt, "/", false, "*.BMP"},
                      AnswerCase{"EmptyPath", "", "/", false, "*.BMP"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(OpenDialog, WithoutDefaultExtensionTheNameIsKept)
{
    dialog.DefaultExt.clear();
    toolkit.dialogAnswers = {"/pics/sea"};
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, "/pics/sea");
}

} // namespace

} // namespace wallturn::controls
