#include "core/rotation.h"

#include <algorithm>
#include <limits>

#include "core/ini_file.h"
#include "core/path_split.h"
#include "platform/common/profile_keys.h"

namespace wallturn::core {

namespace keys = platform::keys;

Rotation::Rotation(const RotationServices& services, FileList& imageList)
    : imageList_(imageList), services_(services)
{
}

void Rotation::FormCreate(TObject*)
{
    random_.Seed(services_.clock.MillisecondsSinceMidnightUtc());
    ImageFiles.clear();
    ReadDesktopSettings();
    LoadSettings(); // after the desktop keys: their directory is the default
    ShowStateInControls();
    FMinutesLeft = FScrollTime;
    // The catalogue build enters the directory now, so that one that cannot
    // be entered is reported before the window has ever been visible. The
    // reading, which takes long for a large folder, and the steps after it
    // may wait until the window is on screen.
    EnterImageDirectory();
    AfterWindowDrawn([this] {
        ReadImageDirectory();
        ShowPreview();
        HideApplicationWindow();
    });
}

void Rotation::FormDestroy(TObject*)
{
    ImageFiles.clear();
}

void Rotation::ReadDesktopSettings()
{
    TIniFile ini(services_.profiles, keys::DesktopFile);
    FTileWallpaper = ini.ReadInteger(keys::DesktopSection, keys::TileWallpaper, 0);
    const std::string wallpaper = ini.ReadString(keys::DesktopSection, keys::Wallpaper, "");
    FCurrentFile = NamePart(wallpaper, services_.pathDelimiters);
    FImageDirectory = DirectoryPart(wallpaper, services_.pathDelimiters);
}

void Rotation::LoadSettings()
{
    TIniFile ini(services_.profiles, keys::SettingsFile);
    FScrollTime = ini.ReadInteger(keys::SettingsSection, keys::ScrollTime, 15);
    FOrderMode = ini.ReadInteger(keys::SettingsSection, keys::Random, 1);
    FImageDirectory = ini.ReadString(keys::SettingsSection, keys::ImageDirectory, FImageDirectory);
}

std::string Rotation::WallpaperPath() const
{
    return JoinPath(FImageDirectory, FCurrentFile, services_.pathDelimiters);
}

void Rotation::ApplyWallpaper()
{
    const std::string path = WallpaperPath();
    {
        TIniFile ini(services_.profiles, keys::DesktopFile);
        ini.WriteInteger(keys::DesktopSection, keys::TileWallpaper, FTileWallpaper);
        ini.WriteString(keys::DesktopSection, keys::Wallpaper, path);
    }
    // Both keys are on disk before the desktop is told: the desktop call reads
    // the tiling from them.
    services_.wallpaper.SetDesktopWallpaper(path);
}

void Rotation::SaveSettings()
{
    TIniFile ini(services_.profiles, keys::SettingsFile);
    ini.WriteInteger(keys::SettingsSection, keys::ScrollTime, FScrollTime);
    ini.WriteInteger(keys::SettingsSection, keys::Random, FOrderMode);
    ini.WriteString(keys::SettingsSection, keys::ImageDirectory, FImageDirectory);
}

void Rotation::FillImageList()
{
    EnterImageDirectory();
    ReadImageDirectory();
}

void Rotation::EnterImageDirectory()
{
    FPosition = -1;
    imageList_.SetDirectory(FImageDirectory);
}

void Rotation::ReadImageDirectory()
{
    imageList_.Update();
    ImageFiles = imageList_.Entries();

    imageList_.SetItemIndex(-1);
    const auto found = std::find(ImageFiles.begin(), ImageFiles.end(), FCurrentFile);
    if (found != ImageFiles.end()) {
        const auto index = static_cast<int>(found - ImageFiles.begin());
        FPosition = index + 1;
        imageList_.SetItemIndex(index);
    }
    if (imageList_.ItemIndex() == -1) {
        if (imageList_.Count() > 0) {
            FCurrentFile = imageList_.Item(0);
            FPosition = 0;
            imageList_.SetItemIndex(0);
        } else {
            FCurrentFile.clear();
            FPosition = -1;
        }
    }
}

void Rotation::Timer1Timer(TObject*)
{
    if (FPosition == -1) return;

    // A countdown at or below zero is due: a tick that could not change the
    // wallpaper (no order chosen, a failed write, an interval of zero or less)
    // must not stop the rotation for the rest of the run.
    if (FMinutesLeft > std::numeric_limits<std::int32_t>::min()) --FMinutesLeft;
    if (FMinutesLeft > 0) return;

    const auto count = static_cast<std::int32_t>(ImageFiles.size());
    switch (FOrderMode) {
    case 1: {
        if (imageList_.ItemIndex() == -1) return;
        if (count == 0) return;
        const auto r = static_cast<std::int32_t>(random_.Draw(static_cast<std::uint32_t>(count)));
        FPosition = r + 1;
        FCurrentFile = ImageFiles[static_cast<std::size_t>(r)];
        break;
    }
    case 0:
        if (imageList_.Count() == 0) return;
        if (count == 0) return;
        FPosition = FPosition >= count ? 1 : FPosition + 1;
        FCurrentFile = ImageFiles[static_cast<std::size_t>(FPosition - 1)];
        break;
    default:
        return;
    }
    ApplyWallpaper();
    FMinutesLeft = FScrollTime;
}

} // namespace wallturn::core
