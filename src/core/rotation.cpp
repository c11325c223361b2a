#include "core/rotation.h"

#include <algorithm>
#include <limits>

#include "core/ini_file.h"
#include "core/path_split.h"
#include "platform/common/profile_keys.h"

namespace wallturn::core {

namespace keys = platform::keys;

namespace {
// What a rotation without a window takes part in start-up with: nothing.
RotationView& NoView()
{
    static RotationView none;
    return none;
}
} // namespace

Rotation::Rotation(const RotationServices& services, FileList& imageList, RotationView* view)
    : imageList_(imageList), services_(services), view_(view)
{
}

RotationView& Rotation::View() { return view_ ? *view_ : NoView(); }

void Rotation::Start()
{
    random_.Seed(services_.clock.MillisecondsSinceMidnightUtc());
    catalogue_.clear();
    ReadDesktopKeys();
    // Taken before anything that may fail, and the picture the keys name,
    // not the one the settings' folder would make of it.
    if (!currentFile_.empty())
        View().OnceWindowDrawn([this, path = WallpaperPath(), placement = GetPlacement()] {
            services_.wallpaper.RestoreDesktopWallpaper(path, placement);
        });
    ReadSettings(); // after the desktop keys: their folder is the default
    View().ShowSettings();
    minutesLeft_ = interval_;
    // The catalogue build enters the directory now, so that one that cannot
    // be entered is reported before the window has ever been visible. The
    // reading, which takes long for a large folder, and the steps after it
    // may wait until the window is on screen.
    EnterImageFolder();
    View().AfterWindowDrawn([this] {
        ReadImageFolder();
        View().ShowPreview();
        View().HideApplicationWindow();
    });
}

void Rotation::Finish()
{
    catalogue_.clear();
}

void Rotation::ReadDesktopKeys()
{
    TIniFile ini(services_.profiles, keys::DesktopFile);
    storedTileWallpaper_ = ini.ReadInteger(keys::DesktopSection, keys::TileWallpaper, 0);
    storedWallpaperStyle_ = ini.ReadInteger(keys::DesktopSection, keys::WallpaperStyle, 0);
    const std::string wallpaper = ini.ReadString(keys::DesktopSection, keys::Wallpaper, "");
    currentFile_ = NamePart(wallpaper, services_.pathDelimiters);
    imageFolder_ = DirectoryPart(wallpaper, services_.pathDelimiters);
}

void Rotation::ReadSettings()
{
    TIniFile ini(services_.profiles, keys::SettingsFile);
    interval_ = ini.ReadInteger(keys::SettingsSection, keys::ScrollTime, 15);
    storedOrder_ = ini.ReadInteger(keys::SettingsSection, keys::Random, 1);
    imageFolder_ = ini.ReadString(keys::SettingsSection, keys::ImageDirectory, imageFolder_);
}

std::optional<Order> Rotation::GetOrder() const
{
    switch (storedOrder_) {
    case 0: return Order::InOrder;
    case 1: return Order::AtRandom;
    default: return std::nullopt;
    }
}

// As Windows reads the two keys: a tiled picture is tiled whatever its
// style; a style it does not know is centred.
Placement Rotation::GetPlacement() const
{
    if (storedTileWallpaper_ == 1) return Placement::Tiled;
    switch (storedWallpaperStyle_) {
    case 2: return Placement::Stretched;
    case 6: return Placement::Fit;
    case 10: return Placement::Fill;
    case 22: return Placement::Span;
    default: return Placement::Centred;
    }
}

void Rotation::ChoosePicture(std::string folder, std::string name)
{
    imageFolder_ = std::move(folder);
    currentFile_ = std::move(name);
}

void Rotation::ChooseListedPicture(std::string name)
{
    currentFile_ = std::move(name);
}

std::string Rotation::WallpaperPath() const
{
    return JoinPath(imageFolder_, currentFile_, services_.pathDelimiters);
}

void Rotation::ApplyWallpaper()
{
    const std::string path = WallpaperPath();
    {
        TIniFile ini(services_.profiles, keys::DesktopFile);
        ini.WriteInteger(keys::DesktopSection, keys::TileWallpaper, storedTileWallpaper_);
        ini.WriteString(keys::DesktopSection, keys::Wallpaper, path);
    }
    // Both keys are on disk before the desktop is told: on Windows the
    // system reads the tiling from them. The keys hold the path as the
    // rotation holds it; the desktop is given the file it names in the
    // folder the image list shows.
    services_.wallpaper.SetDesktopWallpaper(imageList_.PathOf(path), GetPlacement());
}

void Rotation::SaveSettings()
{
    TIniFile ini(services_.profiles, keys::SettingsFile);
    ini.WriteInteger(keys::SettingsSection, keys::ScrollTime, interval_);
    ini.WriteInteger(keys::SettingsSection, keys::Random, storedOrder_);
    ini.WriteString(keys::SettingsSection, keys::ImageDirectory, imageFolder_);
}

void Rotation::FillImageList()
{
    EnterImageFolder();
    ReadImageFolder();
}

void Rotation::EnterImageFolder()
{
    position_ = -1;
    imageList_.SetDirectory(imageFolder_);
}

void Rotation::ReadImageFolder()
{
    imageList_.Update();
    catalogue_ = imageList_.Entries();

    imageList_.SetItemIndex(-1);
    const auto found = std::find(catalogue_.begin(), catalogue_.end(), currentFile_);
    if (found != catalogue_.end()) {
        const auto index = static_cast<int>(found - catalogue_.begin());
        position_ = index + 1;
        imageList_.SetItemIndex(index);
    }
    if (imageList_.ItemIndex() == -1) {
        if (imageList_.Count() > 0) {
            currentFile_ = imageList_.Item(0);
            position_ = 0;
            imageList_.SetItemIndex(0);
        } else {
            currentFile_.clear();
            position_ = -1;
        }
    }
}

void Rotation::Tick()
{
    if (position_ == -1) return;

    // A countdown at or below zero is due: a tick that could not change the
    // wallpaper (no order chosen, a failed write, an interval of zero or less)
    // must not stop the rotation for the rest of the run.
    if (minutesLeft_ > std::numeric_limits<std::int32_t>::min()) --minutesLeft_;
    if (minutesLeft_ > 0) return;

    const std::optional<Order> order = GetOrder();
    if (!order) return;
    const auto count = static_cast<std::int32_t>(catalogue_.size());
    switch (*order) {
    case Order::AtRandom: {
        if (imageList_.ItemIndex() == -1) return;
        if (count == 0) return;
        const auto r = static_cast<std::int32_t>(random_.Draw(static_cast<std::uint32_t>(count)));
        position_ = r + 1;
        currentFile_ = catalogue_[static_cast<std::size_t>(r)];
        break;
    }
    case Order::InOrder:
        if (imageList_.Count() == 0) return;
        if (count == 0) return;
        position_ = position_ >= count ? 1 : position_ + 1;
        currentFile_ = catalogue_[static_cast<std::size_t>(position_ - 1)];
        break;
    }
    ApplyWallpaper();
    minutesLeft_ = interval_;
}

} // namespace wallturn::core
