#include "core/rotation.h"

#include <algorithm>
#include <limits>

#include "core/ini_file.h"
#include "core/path_split.h"
#include "platform/common/desktop_style.h"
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
    UseMask(ini.ReadString(keys::SettingsSection, keys::Mask, platform::BitmapMask));
}

void Rotation::UseMask(std::string mask)
{
    mask_ = platform::UsableMask(std::move(mask));
    shownKinds_ = platform::KindsOfMask(mask_);
    imageList_.SetMask(mask_);
    services_.wallpaper.SetShownKinds(shownKinds_);
}

std::optional<Order> Rotation::GetOrder() const
{
    switch (storedOrder_) {
    case 0: return Order::InOrder;
    case 1: return Order::AtRandom;
    default: return std::nullopt;
    }
}

Placement Rotation::GetPlacement() const
{
    return platform::PlacementOf(storedTileWallpaper_, storedWallpaperStyle_);
}

Placement Rotation::UntiledPlacement() const
{
    return platform::PlacementOf(0, storedWallpaperStyle_);
}

void Rotation::SaveWallpaperStyle(Placement untiled)
{
    const std::int32_t style = platform::DesktopStyleOf(untiled == Placement::Tiled ? Placement::Centred : untiled).wallpaperStyle;
    TIniFile ini(services_.profiles, keys::DesktopFile);
    ini.WriteInteger(keys::DesktopSection, keys::WallpaperStyle, style);
    storedWallpaperStyle_ = style;
}

void Rotation::SaveMask(std::string mask)
{
    TIniFile ini(services_.profiles, keys::SettingsFile);
    ini.WriteString(keys::SettingsSection, keys::Mask, mask);
    UseMask(std::move(mask));
    FillImageList();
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
    RememberShown();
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

    history_.clear();
    shown_.clear();
    imageList_.SetItemIndex(-1);
    const auto found = std::find(catalogue_.begin(), catalogue_.end(), currentFile_);
    if (found != catalogue_.end()) {
        shown_ = currentFile_;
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
    if (position_ == -1 || paused_) return;

    // A countdown at or below zero is due: a tick that could not change the
    // wallpaper (no order chosen, a failed write, an interval of zero or less)
    // must not stop the rotation for the rest of the run.
    if (minutesLeft_ > std::numeric_limits<std::int32_t>::min()) --minutesLeft_;
    if (minutesLeft_ > 0) return;
    ChangeToNext();
}

void Rotation::ChangeToNext()
{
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

void Rotation::Next()
{
    if (position_ == -1) return;
    ChangeToNext();
}

bool Rotation::Previous()
{
    if (position_ == -1 || catalogue_.empty()) return false;
    const std::optional<Order> order = GetOrder();
    if (!order) return false;
    const auto count = catalogue_.size();
    std::size_t index = 0;
    if (*order == Order::InOrder) {
        // Position 0 is the first entry, not yet shown by a tick.
        const std::size_t current = position_ <= 1 ? 0 : static_cast<std::size_t>(position_ - 1);
        index = current == 0 ? count - 1 : current - 1;
    } else {
        if (history_.empty()) return false;
        const auto found = std::find(catalogue_.begin(), catalogue_.end(), history_.back());
        history_.pop_back();
        if (found == catalogue_.end()) return false; // not kept: every entry is of the catalogue
        index = static_cast<std::size_t>(found - catalogue_.begin());
    }
    goingBack_ = true;
    try {
        ShowEntry(index);
    } catch (...) {
        goingBack_ = false;
        throw;
    }
    goingBack_ = false;
    return true;
}

void Rotation::ShowEntry(std::size_t index)
{
    position_ = static_cast<std::int32_t>(index) + 1;
    currentFile_ = catalogue_[index];
    ApplyWallpaper();
    minutesLeft_ = interval_;
}

void Rotation::RememberShown()
{
    if (!goingBack_ && !shown_.empty() && shown_ != currentFile_) {
        history_.push_back(shown_);
        if (history_.size() > HistoryLength) history_.pop_front();
    }
    shown_ = currentFile_;
}

} // namespace wallturn::core
