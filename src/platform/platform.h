#pragma once
// The services of the system the program runs on. Each platform folder
// (posix/, win32/) supplies these; CMake picks the folder.
#include <memory>
#include <string_view>

#include "clock.h"
#include "directory_service.h"
#include "profile_service.h"
#include "wallpaper_setter.h"

namespace wallturn::platform {

// Characters that end the directory part of a path: "\\:" on Windows, "/" elsewhere.
std::string_view PathDelimiters();

std::unique_ptr<ProfileService> CreateProfileService();
std::unique_ptr<DirectoryService> CreateDirectoryService();
// The desktop's wallpaper call.
std::unique_ptr<WallpaperSetter> CreateWallpaperSetter();
std::unique_ptr<Clock> CreateClock();

} // namespace wallturn::platform
