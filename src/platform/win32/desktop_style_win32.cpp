#include "platform/win32/desktop_style_win32.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/common/desktop_style.h"
#include "platform/common/profile_keys.h"
#include "platform/common/unique_handle.h"

namespace wallturn::platform {

namespace {

constexpr const char* DesktopSettings = "Control Panel\\Desktop";

struct KeyTraits {
    using Handle = HKEY;
    static HKEY Invalid() { return nullptr; }
    static bool Close(HKEY key) { return RegCloseKey(key) == ERROR_SUCCESS; }
};
using Key = UniqueHandle<KeyTraits>;

Key OpenForReading()
{
    HKEY key = nullptr;
    return Key(RegOpenKeyExA(HKEY_CURRENT_USER, DesktopSettings, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS ? key
                                                                                                            : nullptr);
}

Key OpenForWriting()
{
    HKEY key = nullptr;
    const LONG result =
        RegCreateKeyExA(HKEY_CURRENT_USER, DesktopSettings, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    return Key(result == ERROR_SUCCESS ? key : nullptr);
}

// The value's text; none when it is absent or is no text.
std::optional<std::string> ReadText(HKEY key, const char* name)
{
    char buffer[64];
    DWORD type = 0;
    DWORD size = sizeof buffer - 1;
    if (!key || RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return std::nullopt;
    buffer[size] = '\0';
    return std::string(buffer);
}

// As the system reads a profile integer: its leading decimal digits, 0 for
// none. Where this reading and the rotation's differ (a hexadecimal "$A",
// a "2x"), the system is told what the rotation read.
std::int32_t AsTheSystemReadsIt(const std::optional<std::string>& text)
{
    return text ? static_cast<std::int32_t>(std::strtol(text->c_str(), nullptr, 10)) : 0;
}

bool Write(HKEY key, const char* name, const std::optional<std::string>& held, std::int32_t value)
{
    const std::string text = std::to_string(value);
    if (held == text) return true;
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

} // namespace

bool KeepDesktopStyle(Placement placement)
{
    std::optional<std::string> tile;
    std::optional<std::string> style;
    {
        const Key reading = OpenForReading();
        tile = ReadText(reading.Get(), keys::TileWallpaper);
        style = ReadText(reading.Get(), keys::WallpaperStyle);
    }
    if (PlacementOf(AsTheSystemReadsIt(tile), AsTheSystemReadsIt(style)) == placement) return true;
    // Only now is the key opened for writing: one whose writes are refused
    // still shows every placement it already holds.
    const Key writing = OpenForWriting();
    const DesktopStyle wanted = DesktopStyleOf(placement);
    return writing.Get() && Write(writing.Get(), keys::TileWallpaper, tile, wanted.tileWallpaper) &&
           Write(writing.Get(), keys::WallpaperStyle, style, wanted.wallpaperStyle);
}

} // namespace wallturn::platform
