// The one rule between the picture kinds and the mask that lists them.
#include <gtest/gtest.h>

#include "platform/common/mask.h"

namespace {

using namespace wallturn;
using picture::Kind;
using picture::Kinds;

// Every set of kinds the Preferences window can tick.
std::vector<Kinds> EveryTickableSet()
{
    std::vector<Kinds> sets;
    for (unsigned bits = 1; bits < 16; ++bits) {
        Kinds kinds;
        for (unsigned i = 0; i < 4; ++i)
            if (bits & (1u << i)) kinds = kinds | picture::EveryKind[i];
        sets.push_back(kinds);
    }
    return sets;
}

TEST(MaskOfKinds, ListsEveryExtensionOfEachKindAndGivesTheKindsBack)
{
    EXPECT_EQ(platform::MaskOfKinds(picture::AllKinds), "*.bmp;*.jpg;*.jpeg;*.jpe;*.jfif;*.png;*.webp");
    EXPECT_EQ(platform::MaskOfKinds(picture::BitmapsOnly), platform::BitmapMask);
    EXPECT_EQ(platform::MaskOfKinds(Kind::Png | Kind::WebP), "*.png;*.webp");
    for (const Kinds kinds : EveryTickableSet()) {
        const std::string mask = platform::MaskOfKinds(kinds);
        EXPECT_TRUE(platform::KindsOfMask(mask) == kinds) << mask;
        EXPECT_EQ(platform::UsableMask(mask), mask) << "the list takes it as written";
    }
}

} // namespace
