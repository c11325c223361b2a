/*
 * Puts the program's rules between the toolkit's services and the event handlers of the timer,
 * tray icon, open dialog and menu items. The timer passes each change of its settings to its
 * toolkit handle through Restart and filters the ticks that come back in Fire. The tray icon
 * announces real changes and turns mouse reports into events. The dialog translates its fields
 * into a request and takes over the answer only when there is one.
 */
#include "controls/components.h"

#include <string_view>

namespace wallturn::controls {

// ---- TTimer ----------------------------------------------------------------

TTimer::TTimer(Toolkit& toolkit) : toolkit_(toolkit), handle_(toolkit_.CreateTimer([this] { Fire(); }))
{
    // The count begins at construction with the default interval; ticks that come before OnTimer
    // is bound are ignored by Fire.
    Restart();
}

TTimer::~TTimer()
{
    if (handle_) handle_->Stop();
}

void TTimer::SetInterval(int ms)
{
    // A negative interval counts as 0, which Restart treats as stopped even while the timer is
    // enabled.
    if (ms < 0) ms = 0;
    if (ms == interval_) return;
    interval_ = ms;
    Restart();
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Restart();
}

void TTimer::Restart()
{
    if (!handle_) return;
    if (enabled_ && interval_ > 0) handle_->Start(interval_);
    else handle_->Stop();
}

void TTimer::Fire()
{
    if (firing_ || !enabled_ || !OnTimer) return;
    // Reset also when the handler throws, or the timer would stay dead.
    struct Running {
        bool& flag;
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
    } running(firing_);
    OnTimer(this);
}

// ---- TTrayIcon -------------------------------------------------------------

void TTrayIcon::SetIcon(std::string icon)
{
    if (icon == icon_) return;
    icon_ = std::move(icon);
    Changed();
}

void TTrayIcon::SetHint(std::string hint)
{
    if (hint == hint_) return;
    hint_ = std::move(hint);
    Changed();
}

void TTrayIcon::SetVisible(bool visible)
{
    if (visible == visible_) return;
    visible_ = visible;
    Changed();
}

void TTrayIcon::MouseReport(TrayMouse what)
{
    switch (what) {
    case TrayMouse::LeftClick:
        if (OnClick) OnClick(this);
        break;
    case TrayMouse::LeftDoubleClick:
        if (OnDblClick) OnDblClick(this);
        break;
    case TrayMouse::RightClick:
        break; // would open the popup menu; none is set
    }
}

// ---- TOpenDialog -----------------------------------------------------------

namespace {

// The part of `path` after its last delimiter.
std::string_view NameOf(std::string_view path, std::string_view delimiters)
{
    const auto cut = path.find_last_of(delimiters);
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

} // namespace

bool TOpenDialog::Execute()
{
    OpenDialogRequest request;
    const std::string_view filter = Filter;
    const auto bar = filter.find('|');
    request.filterName = std::string(filter.substr(0, bar));
    if (bar != std::string_view::npos) {
        const std::string_view rest = filter.substr(bar + 1);
        // "Pictures|*.bmp|All|*.*" gives the name "Pictures" and the pattern "*.bmp". Without a
        // bar the whole filter is the name and the pattern is left at its default.
        request.filterPattern = std::string(rest.substr(0, rest.find('|')));
    }
    request.initialFileName = FileName;
    request.initialFolder = InitialDir;

    const std::optional<std::string> answer = toolkit_.RunOpenDialog(request);
    if (!answer || answer->empty()) return false;
    std::string path = *answer;
    // Only the name part is searched, so a full stop in a folder does not count: with "bmp",
    // "/my.dir/photo" becomes "/my.dir/photo.bmp", while "photo." stays as it is.
    if (!DefaultExt.empty() && NameOf(path, PathDelimiters).find('.') == std::string_view::npos)
        path += "." + DefaultExt;
    FileName = std::move(path);
    return true;
}

// ---- TMenuItem -------------------------------------------------------------

TMenuItem& TMenuItem::Add(std::string name, std::string caption)
{
    // Each item is allocated on its own, so the reference returned stays valid when Items grows.
    Items.push_back(std::make_unique<TMenuItem>(std::move(name), std::move(caption)));
    return *Items.back();
}

void TMenuItem::Click()
{
    if (OnClick) OnClick(this);
}

} // namespace wallturn::controls
