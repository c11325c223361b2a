#pragma once
// What the tests of the Windows services share: the Windows directory where
// bare profile names land, profile files of their own there, and paths
// spelled with backslashes as the program holds them on Windows.
#include <windows.h>

#include <string>

#include "support/temp_dir.h"

namespace wallturn::test::win32 {

inline std::string WindowsDirectory()
{
    char buffer[MAX_PATH + 1] = {};
    const UINT length = GetWindowsDirectoryA(buffer, sizeof buffer);
    return std::string(buffer, length);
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

} // namespace wallturn::test::win32
