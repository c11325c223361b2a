#pragma once
// Test doubles for faults and observations the real services cannot give:
// a desktop call that records what it was handed, a clock that stands still,
// and a profile service that refuses chosen writes.
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/profile_service.h"
#include "platform/wallpaper_setter.h"

namespace wallturn::test {

class RecordingWallpaperSetter final : public platform::WallpaperSetter {
public:
    void SetDesktopWallpaper(const std::string& path, platform::Placement placement) override
    {
        calls.push_back(path);
        placements.push_back(placement);
    }
    void RestoreDesktopWallpaper(const std::string& path, platform::Placement placement) override
    {
        restored.push_back(path);
        restoredPlacements.push_back(placement);
    }
    void SetShownKinds(picture::Kinds given) override { kinds.push_back(given); }
    void SetListener(Listener given) override { listener = std::move(given); }
    bool WaitUntilIdle(std::chrono::milliseconds) override { return true; }
    std::vector<std::string> calls;
    std::vector<platform::Placement> placements;
    std::vector<std::string> restored; // RestoreDesktopWallpaper's, apart from the changes
    std::vector<platform::Placement> restoredPlacements;
    std::vector<picture::Kinds> kinds; // as set, in order
    // The program's listener, as it was last set.
    Listener listener;
};

class FixedClock final : public platform::Clock {
public:
    explicit FixedClock(std::uint32_t value = 0) : ms(value) {}
    std::uint32_t MillisecondsSinceMidnightUtc() override { return ms; }
    std::uint32_t ms;
};

// Passes everything to a real profile service, except the writes of the keys
// named in `refusedKeys`, which it refuses as a full disk would. Every write
// that reaches it is logged as "file/section/key=value".
class RefusingProfileService final : public platform::ProfileService {
public:
    explicit RefusingProfileService(platform::ProfileService& inner) : inner_(inner) {}
    std::string ReadString(std::string_view file, std::string_view section, std::string_view key,
                           std::string_view fallback) override;
    bool WriteString(std::string_view file, std::string_view section, std::string_view key,
                     std::string_view value) override;

    std::set<std::string> refusedKeys;
    std::vector<std::string> writes;

private:
    platform::ProfileService& inner_;
};

} // namespace wallturn::test
