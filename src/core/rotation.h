#pragma once
// The rotation: its state and the routines that work on it (start-up, the
// settings and desktop keys, the catalogue build and the one-minute tick).
// The options window holds one and takes part in start-up through a
// RotationView.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/file_list.h"
#include "core/name_list.h"
#include "core/random_generator.h"
#include "platform/clock.h"
#include "platform/common/mask.h"
#include "platform/profile_service.h"
#include "platform/wallpaper_setter.h"

namespace wallturn::core {

// The order of the pictures, as "Random" stores it: 0 in order, 1 at random.
enum class Order { InOrder = 0, AtRandom = 1 };

// How the desktop shows the picture; "TileWallpaper" stores 1 for tiled.
using platform::Placement;

// The services a rotation uses. They are owned by whoever builds the program
// (main, or a test) and must outlive the rotation.
struct RotationServices {
    platform::ProfileService& profiles;
    platform::WallpaperSetter& wallpaper;
    platform::Clock& clock;
    std::string_view pathDelimiters;
};

// The steps of start-up that belong to the window showing the rotation.
// Without a window they do nothing, which is what a headless rotation needs.
class RotationView {
public:
    virtual ~RotationView() = default;
    // The settings just read, shown in the controls.
    virtual void ShowSettings() {}
    virtual void ShowPreview() {}
    virtual void HideApplicationWindow() {}
    // Runs the start-up steps from reading the image folder on. A window may
    // keep them until it has been drawn on screen, as long as they run
    // before any handler of its own; without a window they run at once.
    virtual void AfterWindowDrawn(std::function<void()> steps) { steps(); }
    // Runs a step that is not the window's own once the window has been
    // drawn, whatever comes of the others, so that what it costs (the
    // desktop's libraries loaded beside the window's) does not hold the
    // window up; without a window at once.
    virtual void OnceWindowDrawn(std::function<void()> step) { step(); }
};

class Rotation {
public:
    // `imageList` is the options window's image list; the catalogue is built
    // through it. `view` takes part in Start; none for a headless rotation.
    Rotation(const RotationServices& services, FileList& imageList, RotationView* view = nullptr);
    Rotation(const Rotation&) = delete;
    Rotation& operator=(const Rotation&) = delete;

    // Start-up, in its fixed order. A failure in any step leaves by exception
    // and skips the steps after it; the caller hands it to the default error box.
    // The picture the desktop keys name is given back to a desktop that
    // forgets it (RestoreDesktopWallpaper) once the window has been drawn,
    // also where a later step fails.
    void Start();
    // The program's end: the catalogue is let go.
    void Finish();

    void ReadDesktopKeys();
    // Reads "ScrollTime", "Random", "ImageDirectory" and "Mask" (see
    // platform::UsableMask for a value the list cannot take).
    void ReadSettings();
    // The usable form of `mask` and the kinds it shows, told to the image
    // list and the desktop, so that both list and apply the same kinds.
    void UseMask(std::string mask);
    // Writes "TileWallpaper" and "wallpaper" to "WIN.INI", then asks the
    // desktop to show the wallpaper path with the placement. A refused write
    // stops it before the desktop is asked.
    void ApplyWallpaper();
    // Writes "ScrollTime", "Random" and "ImageDirectory" to "wallturn.ini", in
    // that order; a refused write stops it.
    void SaveSettings();

    // The catalogue build: the image list pointed at the image folder, then
    // read, the current picture looked up and selected in it.
    void FillImageList();
    // The one-minute tick: counts down and, once due, changes the wallpaper.
    // While paused it does nothing.
    void Tick();

    // The user's own steps, which every front end and the command line share.
    // Next: what a tick that is due does, at once, paused or not: the next
    // entry of the catalogue in order, or a draw at random, applied, and the
    // countdown back at the interval. Nothing without a catalogue or an order.
    void Next();
    // Previous: back to the picture shown before the current one.
    //  - In order: the catalogue entry before the current one, wrapping from
    //    the first to the last as the tick wraps from the last to the first.
    //  - At random: the pictures this run showed before the current one, the
    //    latest first, as far back as the history goes; nothing once it is
    //    used up. Going back is not a change of its own: Next after it draws
    //    anew, and a second Previous goes further back.
    // The history holds the pictures that a change (a tick, Next, OK) put
    // away, at most HistoryLength of them; reading the folder again (a new
    // folder, a typed path) starts it afresh, as does a new run. Applied, and
    // the countdown back at the interval. Returns false when there was
    // nothing to go back to (nothing is written then).
    bool Previous();
    static constexpr std::size_t HistoryLength = 100;
    // While paused, ticks do not count down; Next and Previous still change
    // the picture. A new run is never paused.
    void Pause() { paused_ = true; }
    void Resume() { paused_ = false; }
    bool Paused() const { return paused_; }

    // The folder and the picture the user chose; the catalogue is not read
    // again until FillImageList.
    void ChoosePicture(std::string folder, std::string name);
    // A picture of the image list chosen as the current one; the rotation
    // goes on from its own position.
    void ChooseListedPicture(std::string name);

    const std::string& ImageFolder() const { return imageFolder_; }
    void SetImageFolder(std::string folder) { imageFolder_ = std::move(folder); }
    const std::string& CurrentFile() const { return currentFile_; }
    // The image folder followed by the current file (see JoinPath).
    std::string WallpaperPath() const;

    // The image list's patterns, as read ("*.bmp" unless the settings say
    // otherwise), and the kinds of picture they show: the list, the
    // catalogue, the preview and every desktop change take only these.
    const std::string& Mask() const { return mask_; }
    picture::Kinds ShownKinds() const { return shownKinds_; }

    // Writes "Mask" to "wallturn.ini"; once it is written, the list, the
    // catalogue, the preview and every desktop change take its kinds, and
    // the folder is listed again. A refused write changes nothing.
    void SaveMask(std::string mask);

    // Minutes between two changes.
    std::int32_t Interval() const { return interval_; }
    void SetInterval(std::int32_t minutes) { interval_ = minutes; }
    // Minutes until the next change; it is due at zero or less.
    std::int32_t MinutesLeft() const { return minutesLeft_; }
    void CountDownFrom(std::int32_t minutes) { minutesLeft_ = minutes; }

    // The order, or none for a stored value of neither (which the tick
    // leaves alone). The stored integer is kept as it was read until an
    // order is set, so that the settings are written back as they were.
    std::optional<Order> GetOrder() const;
    std::int32_t StoredOrder() const { return storedOrder_; }
    void SetOrder(Order order) { storedOrder_ = static_cast<std::int32_t>(order); }

    // Only a stored 1 tiles. As with the order, the stored integer (a 2
    // read from "WIN.INI") is written back as it was until a placement is set.
    // An untiled picture is placed by "WallpaperStyle" (2 stretched, 6 fit,
    // 10 fill, 22 span, anything else centred): see SaveWallpaperStyle.
    Placement GetPlacement() const;
    std::int32_t StoredTileWallpaper() const { return storedTileWallpaper_; }
    std::int32_t StoredWallpaperStyle() const { return storedWallpaperStyle_; }
    void SetPlacement(Placement placement) { storedTileWallpaper_ = placement == Placement::Tiled ? 1 : 0; }

    // The placement "WallpaperStyle" gives a picture that is not tiled.
    Placement UntiledPlacement() const;
    // Writes "WallpaperStyle" to "WIN.INI" for `untiled` (Tiled is taken as
    // Centred); the next change and the preview take it. A refused write
    // changes nothing.
    void SaveWallpaperStyle(Placement untiled);

    // The current picture's place in the catalogue, counted from 1; 0 before
    // the first tick from the list's first entry, -1 with no catalogue.
    std::int32_t Position() const { return position_; }

    // The catalogue: the image list's names in its order, as of the last
    // successful build (shared with the list, which holds the same names).
    const NameList& Catalogue() const { return catalogue_; }

    std::string_view PathDelimiters() const { return services_.pathDelimiters; }
    RandomGenerator& Random() { return random_; }

private:
    // The first step of the catalogue build (the list pointed at the folder,
    // which may fail), and the rest (the folder read, the catalogue copied,
    // the current picture looked up and selected).
    void EnterImageFolder();
    void ReadImageFolder();
    RotationView& View();
    // The change a due tick makes, without its countdown.
    void ChangeToNext();
    // Shows the catalogue entry at `index` (from 0) as the current picture.
    void ShowEntry(std::size_t index);
    // After a change: the picture shown until now goes into the history.
    void RememberShown();

    FileList& imageList_;
    RotationServices services_;
    RotationView* view_;
    RandomGenerator random_;

    std::string imageFolder_;
    std::string mask_{platform::BitmapMask};
    picture::Kinds shownKinds_ = picture::BitmapsOnly;
    std::int32_t interval_ = 0;
    std::int32_t storedTileWallpaper_ = 0;
    std::int32_t storedWallpaperStyle_ = 0;
    std::string currentFile_;
    std::int32_t minutesLeft_ = 0;
    std::int32_t storedOrder_ = 0;
    std::int32_t position_ = 0;
    NameList catalogue_;

    bool paused_ = false;
    // The picture the desktop was last given (or, before any change, the one
    // WIN.INI named, when the catalogue holds it), and the ones before it,
    // the latest last.
    std::string shown_;
    std::deque<std::string> history_;
    // Set while Previous applies a picture: going back puts nothing away.
    bool goingBack_ = false;
};

} // namespace wallturn::core
