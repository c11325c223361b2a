#pragma once
// A headless rotation whose image list is the real list control on a real
// temporary directory, with the system's real profile files made scratch for
// the test (a refusing layer in front of them makes writes fail on demand)
// and the desktop call recorded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/file_list_box.h"
#include "core/rotation.h"
#include "platform/platform.h"
#include "support/fakes.h"
#include "scratch_profile_files.h"
#include "support/temp_dir.h"

namespace wallturn::test {

class RotationFixture : public ::testing::Test {
protected:
    // Sets the directory and the current image as the window's handlers do,
    // then builds the catalogue.
    void Fill(const std::string& directory, const std::string& currentFile)
    {
        rotation.SetImageFolder(directory);
        rotation.ChooseListedPicture(currentFile);
        rotation.FillImageList();
    }

    // The test's image folder as the user names one: ending in the system's
    // own path delimiter.
    std::string Folder() const { return dir.Path().string() + platform::PathDelimiters().front(); }

    std::vector<std::string> ListEntries() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < list.Count(); ++i)
            names.push_back(list.Item(i));
        return names;
    }

    std::string DesktopKey(const char* key)
    {
        return settings.Service().ReadString("WIN.INI", "Desktop", key, "<none>");
    }

    TempDir dir;
    ScratchProfileFiles settings;
    CurrentDirectoryGuard guard;
    RefusingProfileService profiles{settings.Service()};
    RecordingWallpaperSetter desktop;
    FixedClock clock{0};
    std::unique_ptr<platform::DirectoryService> directories = platform::CreateDirectoryService();
    controls::TFileListBox list{"FileListBox1", {296, 24, 193, 73}, *directories};
    core::Rotation rotation{core::RotationServices{profiles, desktop, clock, platform::PathDelimiters()}, list};
};

} // namespace wallturn::test
