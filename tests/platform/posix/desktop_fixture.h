#pragma once
// A test of the desktop wallpaper call as the program makes it: the real
// profile service on a folder of the test's own, the tiling written to
// "WIN.INI" just before the call, in a session isolated from the user's.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "platform/posix/desktop_test_support.h"
#include "platform/posix/desktop/desktop_wallpaper_setter.h"
#include "platform/posix/profile_service_posix.h"
#include "support/temp_dir.h"

namespace wallturn::platform {

// Test names and failure messages name the placement.
inline void PrintTo(Placement placement, std::ostream* out)
{
    switch (placement) {
    case Placement::Tiled: *out << "Tiled"; return;
    case Placement::Centred: *out << "Centred"; return;
    case Placement::Stretched: *out << "Stretched"; return;
    case Placement::Fit: *out << "Fit"; return;
    case Placement::Fill: *out << "Fill"; return;
    case Placement::Span: *out << "Span"; return;
    }
    *out << "Placement " << static_cast<int>(placement);
}

} // namespace wallturn::platform

namespace wallturn::test {

// A table row's test is named by its placement.
template <typename Row> std::string PlacementName(const testing::TestParamInfo<Row>& info)
{
    return testing::PrintToString(info.param.placement);
}

class DesktopFixture : public testing::Test {
protected:
    DesktopFixture() { IsolateSession(environment, temp); }

    // Makes the call and waits for the change to be made or given up.
    void Apply(const std::string& path, platform::Placement placement)
    {
        setter->SetDesktopWallpaper(path, placement);
        Settle();
    }
    void Apply(const std::string& path, bool tiled)
    {
        Apply(path, tiled ? platform::Placement::Tiled : platform::Placement::Centred);
    }

    void Settle() { ASSERT_TRUE(setter->WaitUntilIdle(std::chrono::seconds(20))) << "the change never ended"; }

    // A bitmap of PatternImage under the test's folder "pictures".
    std::string Picture(const std::string& name, int width = 8, int height = 6)
    {
        const std::filesystem::path path = temp.Path() / "pictures" / name;
        SaveBitmap(PatternImage(width, height), path);
        return path.string();
    }

    TempDir temp;
    ScopedEnvironment environment;
    platform::posix::PosixProfileService profiles{(temp.Path() / "settings").string()};
    std::unique_ptr<platform::desktop::DesktopWallpaperSetter> setter =
        std::make_unique<platform::desktop::DesktopWallpaperSetter>();
};

} // namespace wallturn::test
