#pragma once
// What the tests of the Windows services share: the Windows directory where
// bare profile names land, profile files of their own there, the settings
// file and the desktop keys put back as they were after a test, and paths
// spelled with backslashes as the program holds them on Windows, and the
// wallpaper the system names.
#include <windows.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace wallturn::test::win32 {

inline std::string WindowsDirectory()
{
    char buffer[MAX_PATH + 1] = {};
    const UINT length = GetWindowsDirectoryA(buffer, sizeof buffer);
    return std::string(buffer, length);
}

// The file the system names as its wallpaper.
inline std::string SystemWallpaper()
{
    char buffer[1024] = {};
    SystemParametersInfoA(SPI_GETDESKWALLPAPER, sizeof buffer, buffer, 0);
    return buffer;
}

// The folder with a final backslash.
inline std::string Backslashed(const TempDir& dir)
{
    return dir.Path().string() + "\\";
}

// A profile file of the test's own in the Windows directory, named by a bare
// name that no other test uses; removed, whatever became of it, at the end.
class ScratchProfile {
public:
    ScratchProfile()
    {
        static unsigned serial = 0;
        name_ = "wallturn-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial) + ".ini";
        Remove();
    }
    ~ScratchProfile() { Remove(); }
    ScratchProfile(const ScratchProfile&) = delete;
    ScratchProfile& operator=(const ScratchProfile&) = delete;

    const std::string& Name() const { return name_; }
    std::string FullPath() const { return WindowsDirectory() + "\\" + name_; }

private:
    void Remove() const
    {
        const std::string path = FullPath();
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
        RemoveDirectoryA(path.c_str());
    }

    std::string name_;
};

// The settings file in the Windows directory, put back as it was when the
// test ends.
class SavedFile {
public:
    explicit SavedFile(const std::string& name) : path_(WindowsDirectory() + "\\" + name)
    {
        std::ifstream in(path_, std::ios::binary);
        if (in) {
            std::ostringstream bytes;
            bytes << in.rdbuf();
            saved_ = bytes.str();
        }
        DeleteFileA(path_.c_str());
    }
    ~SavedFile()
    {
        if (saved_)
            std::ofstream(path_, std::ios::binary | std::ios::trunc) << *saved_;
        else
            DeleteFileA(path_.c_str());
    }
    SavedFile(const SavedFile&) = delete;
    SavedFile& operator=(const SavedFile&) = delete;

    void Write(const std::string& text) const { std::ofstream(path_, std::ios::binary | std::ios::trunc) << text; }

private:
    std::string path_;
    std::optional<std::string> saved_;
};

// The two desktop keys of WIN.INI. The system keeps them in the user's
// registry (the profile service maps that section there), so they are read
// and put back through the service, and absent at the start of each test.
class SavedDesktopKeys {
public:
    SavedDesktopKeys()
    {
        for (Key& key : keys_) {
            key.saved = Get(key.name);
            Set(key.name, std::nullopt);
        }
    }
    ~SavedDesktopKeys()
    {
        for (const Key& key : keys_) Set(key.name, key.saved);
    }
    SavedDesktopKeys(const SavedDesktopKeys&) = delete;
    SavedDesktopKeys& operator=(const SavedDesktopKeys&) = delete;

    static std::optional<std::string> Get(const char* key)
    {
        constexpr const char* Absent = "\x01" "absent";
        char buffer[1024] = {};
        GetPrivateProfileStringA("Desktop", key, Absent, buffer, sizeof buffer, "WIN.INI");
        if (std::string(buffer) == Absent) return std::nullopt;
        return std::string(buffer);
    }
    static void Set(const char* key, const std::optional<std::string>& value)
    {
        WritePrivateProfileStringA("Desktop", key, value ? value->c_str() : nullptr, "WIN.INI");
    }

private:
    struct Key {
        const char* name;
        std::optional<std::string> saved;
    };
    Key keys_[3] = {{"TileWallpaper", {}}, {"WallpaperStyle", {}}, {"wallpaper", {}}};
};

} // namespace wallturn::test::win32
