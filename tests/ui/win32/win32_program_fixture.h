#pragma once
// The program's windows on Win32, built as the program entry builds them:
// the system's profile service (on the test run's own Wine prefix, with the
// desktop keys and wallturn.ini put back afterwards), the real directory
// listing and picture decoder, and the Win32 toolkit with its modal boxes overridden,
// so message boxes and the open dialog are recorded and answered instead
// of blocking. Only the desktop's wallpaper call is recorded, unless a test
// gives the program the system's own (UseTheSystemsWallpaperCall).
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/win32_test_support.h"
#include "support/bitmap_files.h"
#include "support/fakes.h"
#include "support/recorded_modals.h"
#include "support/temp_dir.h"
#include "ui/win32/program.h"
#include "ui/win32/win32_picture_decoder.h"
#include "ui/win32/win32_toolkit.h"

namespace wallturn::test::win32 {

class Win32ProgramTest : public ::testing::Test {
protected:
    Win32ProgramTest()
    {
        images.Write("a.bmp", MakeBitmap());
        images.Write("b.bmp", MakeBitmap());
        images.Write("notes.txt", "not a picture");
        settings.Write("[Settings]\r\nScrollTime=5\r\nRandom=0\r\nImageDirectory=" + Backslashed(images) + "\r\n");
        SavedDesktopKeys::Set("wallpaper", Backslashed(images) + "b.bmp");
    }
    ~Win32ProgramTest() override
    {
        program.reset();
        Pump();
    }

    // Start-up as the program entry runs it, up to the preview's picture
    // read and in place; the windows drawn at the system's dpi or `scale`.
    void Start(ui::DpiScale scale = ui::DpiScale::System())
    {
        platform::WallpaperSetter& wallpaper = systemWallpaper ? *systemWallpaper : desktop;
        program = std::make_unique<ui::Win32Program>(
            toolkit, "Wallturn",
            app::ProgramServices{*profiles, *directories, wallpaper, clock, pictures, platform::PathDelimiters()},
            scale);
        program->Show();
        Pump();
        EXPECT_TRUE(WaitForPreview());
    }

    // Delivers messages, as the message loop would, until the preview's
    // picture, read in the background, is in place (or refused); false when
    // that takes 20 s.
    bool WaitForPreview() const
    {
        return PumpUntil([this] { return !Options().preview.Picture().Reading(); }, std::chrono::seconds(20));
    }

    // The program changes the desktop itself, through the system's call on
    // the setter's own thread; before Start.
    void UseTheSystemsWallpaperCall() { systemWallpaper = platform::CreateWallpaperSetter(); }

    // Delivers what is waiting in the thread's queue, as the message loop would.
    static void Pump()
    {
        MSG message;
        for (int i = 0; i < 1000 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
            if (message.message == WM_QUIT) {
                quitPosted = true;
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }

    // Pumps the thread's messages, waiting for more, until `done` or a
    // deadline. It looks at `done` every few milliseconds, so that a test
    // that waits for a moment is not late for it.
    template <typename Done>
    static bool PumpUntil(Done done, std::chrono::milliseconds deadline = std::chrono::seconds(60))
    {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            Pump();
        }
        return true;
    }

    HWND Window(const controls::TControl& control) const { return program->OptionsWindow().WindowOf(control); }
    app::TWallturnOptions& Options() const { return program->Options(); }

    void Key(HWND window, WPARAM key) const
    {
        SendMessageA(window, WM_KEYDOWN, key, 1);
        SendMessageA(window, WM_KEYUP, key, 0xC0000001);
        Pump();
    }

    static std::string Text(HWND window)
    {
        char text[1024] = {};
        GetWindowTextA(window, text, sizeof text);
        return text;
    }

    inline static bool quitPosted = false;

    SavedDesktopKeys desktopKeys;
    SavedFile settings{"wallturn.ini"};
    TempDir images;
    std::unique_ptr<platform::ProfileService> profiles = platform::CreateProfileService();
    std::unique_ptr<platform::DirectoryService> directories = platform::CreateDirectoryService();
    RecordingWallpaperSetter desktop;
    std::unique_ptr<platform::WallpaperSetter> systemWallpaper;
    FixedClock clock{0};
    ui::Win32PictureDecoder pictures;
    RecordedModals<ui::Win32Toolkit> toolkit;
    std::vector<controls::MessageBoxRequest>& boxes = toolkit.messageBoxes;
    std::deque<std::optional<std::string>>& dialogAnswers = toolkit.dialogAnswers;
    std::unique_ptr<ui::Win32Program> program;
};

} // namespace wallturn::test::win32
