// The image list's mask, as wallturn.ini's "Mask" sets it: what the list
// and the catalogue hold for a folder of every kind, and the kinds the
// desktop change is told at start. On the system's own profile files, so
// that a value is read as each system reads it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/common/mask.h"
#include "rotation_fixture.h"

namespace {

using namespace wallturn;
using Names = std::vector<std::string>;
using picture::Kind;

// The kinds by their first extension, for a readable failure.
std::string Spelled(picture::Kinds kinds)
{
    std::string names;
    for (const Kind kind : picture::EveryKind)
        if (kinds.Has(kind)) names += std::string(names.empty() ? "" : ",") + std::string(picture::ExtensionsOf(kind)[0]);
    return names.empty() ? "none" : names;
}

struct MaskCase {
    const char* name;
    std::string maskLine; // the line after ImageDirectory, as stored; empty: no key at all
    Names listed;
    picture::Kinds kinds;
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

const Names Everything{"a.bmp", "b.jpg", "c.JPEG", "d.png", "e.webp", "notes.txt"};

class MaskSetting : public test::RotationFixture, public ::testing::WithParamInterface<MaskCase> {
protected:
    void StartWith(const std::string& maskLine)
    {
        for (const std::string& name : Everything)
            dir.Write(name, "x");
        settings.Write("wallturn.ini", "[Settings]\nImageDirectory=" + Folder() + "\n" + maskLine);
        rotation.Start();
    }
};

TEST_P(MaskSetting, ListsWhatTheMaskMatchesAndShowsTheKindsItNames)
{
    const MaskCase& c = GetParam();
    StartWith(c.maskLine);
    EXPECT_EQ(ListEntries(), c.listed);
    EXPECT_EQ(rotation.Catalogue(), c.listed);
    EXPECT_EQ(Spelled(rotation.ShownKinds()), Spelled(c.kinds));
    ASSERT_EQ(desktop.kinds.size(), 1u) << "the desktop change is told once, at start";
    EXPECT_EQ(Spelled(desktop.kinds[0]), Spelled(c.kinds));
}

const std::string LongMask = "*.png" + std::string(1100, ';');

INSTANTIATE_TEST_SUITE_P(
    Masks, MaskSetting,
    ::testing::Values(
        MaskCase{"NoKeyListsBitmapsAsEver", "", {"a.bmp"}, picture::BitmapsOnly},
        MaskCase{"TheFourKinds", "Mask=*.bmp;*.jpg;*.png;*.webp\n", {"a.bmp", "b.jpg", "d.png", "e.webp"},
                 picture::AllKinds},
        MaskCase{"BothJpegNamesInAnyCase", "mask=*.JPG;*.jpeg\n", {"b.jpg", "c.JPEG"}, Kind::Jpeg},
        MaskCase{"StarListsEveryFileAndShowsEveryKind", "Mask=*\n", Everything, picture::AllKinds},
        MaskCase{"StarDotStarToo", "Mask=*.*\n", Everything, picture::AllKinds},
        // ("*.jp?" would list c.JPEG on Windows, by its short name C~1.JPE.)
        MaskCase{"WildcardsInTheExtension", "Mask=*.?ng;?.jp?\n", {"b.jpg", "d.png"}, Kind::Jpeg | Kind::Png},
        // "x.jp.bmp" is listed too, so bitmaps are shown, and so on.
        MaskCase{"AStarAfterTheDotReachesEveryKind", "Mask=*.jp*\n", {"b.jpg", "c.JPEG"}, picture::AllKinds},
        MaskCase{"OneFileByName", "Mask=e.webp\n", {"e.webp"}, Kind::WebP},
        MaskCase{"APatternOfNoKindAddsNone", "Mask=*.txt;*.png\n", {"d.png", "notes.txt"}, Kind::Png},
        MaskCase{"NoKindAtAll", "Mask=*.txt\n", {"notes.txt"}, picture::Kinds{}},
        MaskCase{"EmptyPatternsAreDropped", "Mask=;*.png;;\n", {"d.png"}, Kind::Png},
        MaskCase{"QuotesAroundTheValueAreNotPartOfIt", "Mask=\"*.png;*.webp\"\n", {"d.png", "e.webp"},
                 Kind::Png | Kind::WebP},
        // Values the list cannot take are taken as no key at all.
        MaskCase{"EmptyIsNoKey", "Mask=\n", {"a.bmp"}, picture::BitmapsOnly},
        MaskCase{"SeparatorsOnlyAreNoKey", "Mask=;;;\n", {"a.bmp"}, picture::BitmapsOnly},
        MaskCase{"AValueThatMayHaveBeenCutIsNoKey", "Mask=" + LongMask + "\n", {"a.bmp"}, picture::BitmapsOnly},
        MaskCase{"JustShortEnoughIsTaken", "Mask=*.png" + std::string(1017, ';') + "\n", {"d.png"}, Kind::Png},
        // The profile files' own rules: a line ends the value, so does a NUL.
        MaskCase{"ALineBreakEndsTheValue", "Mask=*.png\r\n*.jpg\n", {"d.png"}, Kind::Png},
        MaskCase{"ANulEndsTheValue", std::string("Mask=*.png\0;*.jpg\n", 18), {"d.png"}, Kind::Png}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(MaskSetting, ASaveKeepsTheStoredMaskAndNeverWritesOne)
{
    for (const std::string& stored : {std::string("*.jpg;*.png"), std::string(";;"), LongMask}) {
        StartWith("Mask=" + stored + "\n");
        const std::string before = settings.Service().ReadString("wallturn.ini", "Settings", "Mask", "<none>");
        rotation.SaveSettings();
        EXPECT_EQ(settings.Service().ReadString("wallturn.ini", "Settings", "Mask", "<none>"), before) << stored;
        for (const std::string& write : profiles.writes)
            EXPECT_EQ(write.find("Mask"), std::string::npos) << write;
    }
}

} // namespace
