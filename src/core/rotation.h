#pragma once
// The rotation state and the routines that work on it: start-up, the settings
// and desktop keys, the catalogue build and the one-minute tick. The options
// window derives from Rotation and supplies the steps that touch its controls.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_list.h"
#include "core/name_list.h"
#include "core/object.h"
#include "core/random_generator.h"
#include "platform/clock.h"
#include "platform/profile_service.h"
#include "platform/wallpaper_setter.h"

namespace wallturn::core {

// The services a rotation uses. They are owned by whoever builds the program
// (main, or a test) and must outlive the rotation.
struct RotationServices {
    platform::ProfileService& profiles;
    platform::WallpaperSetter& wallpaper;
    platform::Clock& clock;
    std::string_view pathDelimiters;
};

class Rotation {
public:
    // `imageList` is the options window's image list (FileListBox1); the
    // catalogue is built through it.
    Rotation(const RotationServices& services, FileList& imageList);
    virtual ~Rotation() = default;
    Rotation(const Rotation&) = delete;
    Rotation& operator=(const Rotation&) = delete;

    // Start-up, in its fixed order. A failure in any step leaves by exception
    // and skips the steps after it; the caller hands it to the default error box.
    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);

    void ReadDesktopSettings();
    void LoadSettings();
    // Writes "TileWallpaper" and "wallpaper" to "WIN.INI", then makes the
    // wallpaper path the desktop wallpaper. A refused write stops it before the
    // system call.
    void ApplyWallpaper();
    // Writes "ScrollTime", "Random" and "ImageDirectory" to "wallturn.ini", in
    // that order; a refused write stops it.
    void SaveSettings();

    // The catalogue build: EnterImageDirectory, then ReadImageDirectory.
    void FillImageList();
    void Timer1Timer(TObject* Sender);

    // FImageDirectory followed by FCurrentFile (see JoinPath).
    std::string WallpaperPath() const;
    std::string_view PathDelimiters() const { return services_.pathDelimiters; }
    RandomGenerator& Random() { return random_; }

    // The rotation state.
    std::string FImageDirectory;
    std::int32_t FScrollTime = 0;
    std::int32_t FTileWallpaper = 0;
    std::string FCurrentFile;
    std::int32_t FMinutesLeft = 0;
    std::int32_t FOrderMode = 0;
    std::int32_t FPosition = 0;

    // The catalogue: the image list's names in its order, as of the last
    // successful build (shared with the list, which holds the same names).
    NameList ImageFiles;

protected:
    // The start-up steps that belong to the window. Without a window they do
    // nothing, which is what the headless rotation needs.
    virtual void ShowStateInControls() {}
    virtual void ShowPreview() {}
    virtual void HideApplicationWindow() {}
    // Runs the start-up steps from reading the image directory on. A window
    // may keep them until it has been drawn on screen, as long as they run
    // before any handler of its own; without a window they run at once.
    virtual void AfterWindowDrawn(std::function<void()> steps) { steps(); }

private:
    // The first two steps of the catalogue build (the list pointed at the
    // directory, which may fail), and the rest (the directory read, the
    // catalogue copied, the current image looked up and selected).
    void EnterImageDirectory();
    void ReadImageDirectory();

    FileList& imageList_;
    RotationServices services_;
    RandomGenerator random_;
};

} // namespace wallturn::core
