// The program's windows on Win32: the options window's layout and start-up
// state, its keys and focus, the menu, the tray icon, the About window and
// the application window, all on real windows (Wine's display-less driver
// when cross-built).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/about_box.h"
#include "app/preferences_window.h"
#include "app/wallpaper_tip.h"
#include "support/kind_files.h"
#include "support/sparse_bitmap.h"
#include "ui/win32/control_window_kinds.h"
#include "ui/win32/resource_pictures.h"
#include "ui/win32/single_instance.h"
#include "ui/win32/window_style.h"
#include "ui/win32/win32_program_fixture.h"

namespace {

using wallturn::test::win32::Backslashed;
using wallturn::test::win32::SystemWallpaper;
using wallturn::test::win32::Win32ProgramTest;
using wallturn::ui::Win32TrayIconWindow;

// Where a window lies in its parent's client area.
RECT PlaceInParent(HWND window)
{
    // Both corners come back relative to the direct parent, with right and bottom one past the
    // last pixel, so widths and heights are plain differences. For a control inside a panel the
    // origin is the panel's client area, not the form's.
    RECT place;
    GetWindowRect(window, &place);
    // A RECT is laid out as two POINTs, left and top followed by right and bottom. The count of 2
    // maps both; with 1 the far corner would stay in screen coordinates and the width and height
    // would come out wrong.
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// Places are relative to the parent window. Image1 at (2, 2) with 267 x 200 leaves a border of 2
// pixels on each side of the 271 x 204 Panel1, which would make no sense measured from the form.
struct PlaceCase {
    const char* control;
    int left, top, width, height; // width 0: sized to its text
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in PlaceCase's namespace.
// Without it a failing case would print the struct's raw bytes.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.control; }

// The program fixture gives the running windows and the interface gives the row under test, so the
// program is started afresh for each row.
class OptionsLayout : public Win32ProgramTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(OptionsLayout, PutsEveryControlAtItsPixelPlace)
{
    Start();
    // The search goes by the control's name and leaves the pointer null when nothing matches. The
    // assertion below then ends the test before the pointer is dereferenced.
    const wallturn::controls::TControl* control = nullptr;
    for (const wallturn::controls::TControl* candidate : Options().Controls())
        if (candidate->Name() == GetParam().control) control = candidate;
    ASSERT_NE(control, nullptr);
    HWND window = Window(*control);
    ASSERT_NE(window, nullptr);
    const RECT place = PlaceInParent(window);
    EXPECT_EQ(place.left, GetParam().left);
    EXPECT_EQ(place.top, GetParam().top);
    // Label1 and Label2 carry a width of 0: their extent follows from the font's measure of their
    // text, so just their corner is held to a fixed pixel.
    if (GetParam().width == 0) return;
    EXPECT_EQ(place.right - place.left, GetParam().width);
    EXPECT_EQ(place.bottom - place.top, GetParam().height);
}

// The lambda turns the control's name into the test's suffix. GoogleTest accepts letters, digits
// and underscores there and wants each suffix once, so a new row needs a name that is not yet in
// the table.
INSTANTIATE_TEST_SUITE_P(Controls, OptionsLayout, ::testing::Values(
    PlaceCase{"Label3", 8, 232, 105, 17}, PlaceCase{"Label4", 296, 192, 81, 17},
    PlaceCase{"Label1", 296, 8, 0, 0}, PlaceCase{"Label2", 440, 192, 0, 0},
    PlaceCase{"BitBtn1", 232, 264, 81, 25}, PlaceCase{"BitBtn2", 320, 264, 81, 25},
    PlaceCase{"Edit1", 120, 227, 281, 21}, PlaceCase{"CheckBox1", 296, 168, 113, 17},
    PlaceCase{"SpinEdit1", 384, 188, 49, 22}, PlaceCase{"RadioGroup1", 296, 104, 193, 57},
    PlaceCase{"BitBtn3", 408, 264, 81, 25}, PlaceCase{"FileListBox1", 296, 24, 193, 73},
    PlaceCase{"Button1", 408, 224, 81, 25}, PlaceCase{"Panel1", 8, 8, 271, 204},
    PlaceCase{"Image1", 2, 2, 267, 200}),
    [](const auto& row) { return std::string(row.param.control); });

TEST_F(Win32ProgramTest, OptionsWindowHasItsDesignedClientAreaAndCaption)
{
    Start();
    HWND window = program->OptionsWindow().Handle();
    RECT client;
    GetClientRect(window, &client);
    // The client area is measured rather than the outer window because the frame, caption and menu
    // bar around it depend on the system's metrics.
    EXPECT_EQ(client.right - client.left, 500);
    EXPECT_EQ(client.bottom - client.top, 297);
    EXPECT_EQ(Text(window), "Wallturn");
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME) << "fixed size";
    EXPECT_TRUE(IsWindowVisible(window));
}

TEST_F(Win32ProgramTest, StartUpShowsTheStateAndHidesTheTaskbarButton)
{
    Start();
    EXPECT_EQ(Text(Window(Options().pathEdit)), Backslashed(images));
    EXPECT_EQ(Text(Window(Options().intervalEdit)), "5");
    HWND list = Window(Options().imageList);
    // The count is asserted first because the selection below is an index: with a.bmp and b.bmp
    // listed in that order, index 1 is b.bmp. Other contents would give the same number another
    // meaning.
    ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1) << "b.bmp, the desktop's wallpaper";
    EXPECT_FALSE(Options().preview.Picture().Empty()) << "the preview shows b.bmp";
    // The application window is what owns the taskbar button, so a hidden one means that no button
    // shows. It appears once the program has been minimized.
    EXPECT_FALSE(IsWindowVisible(program->ApplicationWindow().Handle()));
    EXPECT_TRUE(boxes.empty());
}

// What the image list holds each time its window is drawn.
std::vector<LRESULT> listRowsAtPaints;
// Hook procedures receive no user data, so the window to watch and the counts taken live at
// namespace scope. The test sets this before installing the hooks and puts it back to null after
// removing them.
HWND watchedList = nullptr;

// The count is read while the paint message is being delivered, which tells what the drawing will
// show. The LB_GETCOUNT sent here passes through the sent-message hook as well; the test for
// WM_PAINT keeps that from recursing.
void RecordListPaint(HWND window, UINT message)
{
    if (window == watchedList && message == WM_PAINT)
        listRowsAtPaints.push_back(SendMessageA(watchedList, LB_GETCOUNT, 0, 0));
}

// Drawing asked for at once comes as a sent message, the rest through the
// queue: both are watched.
LRESULT CALLBACK RecordSentPaints(int code, WPARAM wParam, LPARAM lParam)
{
    // For WH_CALLWNDPROC, lParam points to a CWPSTRUCT, and the hook runs before the window
    // procedure gets the message. The count recorded is therefore the one from before the list
    // handles its paint.
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION) RecordListPaint(call->hwnd, call->message);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK RecordQueuedPaints(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    // This hook also runs when a message is merely peeked at and left in the queue. Counting the
    // removing calls alone keeps one queued paint from being recorded more than once.
    if (code == HC_ACTION && wParam == PM_REMOVE) RecordListPaint(message->hwnd, message->message);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(Win32ProgramTest, TheWindowIsDrawnBeforeTheListIsReadAndTheListRightAfter)
{
    // The program is built by hand here instead of through Start(), so that the list's window
    // exists and the hooks can be installed before Show() causes the first drawing.
    program = std::make_unique<wallturn::ui::Win32Program>(
        toolkit, "Wallturn",
        wallturn::app::ProgramServices{*profiles, *directories, desktop, clock, pictures,
                                           wallturn::platform::PathDelimiters()});
    watchedList = Window(Options().imageList);
    listRowsAtPaints.clear();
    // Both hooks are bound to the current thread, the one that owns the windows. A null module
    // handle is allowed because the procedures belong to this same process.
    HHOOK sent = SetWindowsHookExA(WH_CALLWNDPROC, RecordSentPaints, nullptr, GetCurrentThreadId());
    HHOOK queued = SetWindowsHookExA(WH_GETMESSAGE, RecordQueuedPaints, nullptr, GetCurrentThreadId());
    ASSERT_NE(sent, nullptr);
    ASSERT_NE(queued, nullptr);
    // The empty list and the position of -1 are the state between construction and Show(). If the
    // folder were read in the constructor, the zero expected of the first paint could not hold.
    EXPECT_EQ(SendMessageA(watchedList, LB_GETCOUNT, 0, 0), 0) << "not read while the window is built";
    EXPECT_EQ(Options().rotation.Position(), -1);
    program->Show();
    Pump();
    // The hooks come off before the queries below. Left in place, they would go on running for
    // messages of later tests on this thread.
    UnhookWindowsHookEx(sent);
    UnhookWindowsHookEx(queued);
    watchedList = nullptr;

    EXPECT_EQ(SendMessageA(Window(Options().imageList), LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageA(Window(Options().imageList), LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Options().rotation.Position(), 2);
    EXPECT_TRUE(WaitForPreview());
    EXPECT_FALSE(Options().preview.Picture().Empty());
    EXPECT_FALSE(IsWindowVisible(program->ApplicationWindow().Handle()));
    ASSERT_FALSE(listRowsAtPaints.empty());
    // Only the first and last entries are compared, since the number of paints in between is up to
    // the system. Something like 0, 2 or 0, 0, 2 passes; 2, 2 would mean that the folder was read
    // before the window was drawn.
    EXPECT_EQ(listRowsAtPaints.front(), 0) << "the window's first drawing comes before the list is read";
    EXPECT_EQ(listRowsAtPaints.back(), 2) << "and the list is drawn with its rows right after";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Win32ProgramTest, MenuHoldsFileWithPreferencesExitAndAbout)
{
    Start();
    HMENU bar = GetMenu(program->OptionsWindow().Handle());
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    char text[64];
    // The text comes back with its ampersands, which mark the access keys, so these comparisons
    // check the keyboard letters together with the wording. MF_BYPOSITION makes the second
    // argument an index rather than a command identifier.
    GetMenuStringA(bar, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&File");
    GetMenuStringA(bar, 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&About");
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(GetMenuItemCount(file), 2);
    GetMenuStringA(file, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Preferences...");
    GetMenuStringA(file, 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Exit");
}

// Whether `window`'s caption fits it in its own font, with the room a
// check box or radio button takes for its mark.
std::string WindowText(HWND window)
{
    // The buffer starts zeroed, so a window without text gives an empty string. Captions longer
    // than 1023 characters would be cut here.
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// Returns an empty string when the caption fits and otherwise one line of text ending in a
// newline. Callers append the results of many controls and compare the sum with an empty string
// once, so a single failure lists each control at fault.
std::string CaptionCutOff(HWND window, const std::string& name, bool marked)
{
    std::string caption = WindowText(window);
    // An ampersand marks the access key and is not drawn as a character, so counting it would make
    // the caption look wider than it is.
    caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
    if (caption.empty()) return {};
    HDC dc = GetDC(window);
    // A fresh device context measures in its default font, so the control's own is selected first.
    // The old one goes back before the context is released, because a font should not stay
    // selected in it.
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32A(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    RECT box;
    GetClientRect(window, &box);
    // With a text 70 pixels wide and a check mark metric of 13, a marked caption needs 70 + 13 + 4
    // = 87 pixels. In a client area of 85 it is reported, in one of 87 it passes.
    const int need = size.cx + (marked ? GetSystemMetrics(SM_CXMENUCHECK) + 4 : 0);
    if (need <= box.right && size.cy <= box.bottom) return {};
    return name + " needs " + std::to_string(need) + "x" + std::to_string(size.cy) + ", has " +
           std::to_string(box.right) + "x" + std::to_string(box.bottom) + "\n";
}

TEST_F(Win32ProgramTest, PreferencesCommandDrawsTheWindowWholeAndTheKeyboardWorksIt)
{
    Start();
    wallturn::app::TPreferences& p = program->Preferences();
    // The menu item's command number is asked for instead of written down, so the test does not
    // depend on how numbers are handed out. A result of 0 would mean that there is no command to
    // send.
    const UINT command = program->OptionsWindow().CommandOf(*Options().preferencesMenuItem);
    ASSERT_NE(command, 0u);
    SendMessageA(program->OptionsWindow().Handle(), WM_COMMAND, command, 0);
    Pump();
    HWND window = program->PreferencesWindow().Handle();
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(Text(window), "Preferences");
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 329);
    EXPECT_EQ(client.bottom, 209);

    std::string faults;
    std::vector<std::pair<std::string, RECT>> placed;
    for (const wallturn::controls::TControl* control : p.Controls()) {
        HWND drawn = program->PreferencesWindow().WindowOf(*control);
        ASSERT_NE(drawn, nullptr) << control->Name();
        EXPECT_TRUE(IsWindowVisible(drawn)) << control->Name();
        const RECT place = PlaceInParent(drawn);
        // Right and bottom are one past the last pixel, so a control that ends exactly at the
        // client area's edge is still inside.
        if (place.left < 0 || place.top < 0 || place.right > client.right || place.bottom > client.bottom)
            faults += control->Name() + " leaves the window\n";
        const bool group = control == &p.placementGroup;
        // The group is left out here because its frame surrounds other windows; its buttons are
        // measured one by one below. The cast yields a non-null pointer just for a check box, and
        // that is what adds the room for the mark.
        if (!group) faults += CaptionCutOff(drawn, control->Name(), dynamic_cast<const wallturn::controls::TCheckBox*>(control));
        // Each control is compared with those placed before it, which covers every pair once.
        // IntersectRect reports false for rectangles that merely touch, so one control may start
        // at the pixel where another ends.
        for (const auto& [other, rect] : placed) {
            RECT both;
            if (IntersectRect(&both, &rect, &place)) faults += control->Name() + " overlaps " + other + "\n";
        }
        placed.emplace_back(control->Name(), place);
    }
    // The group's radio buttons, apart and whole inside it.
    std::vector<HWND> radios;
    // The buttons are first looked for as children of the group's window. If there are none, the
    // window's own children are searched by caption, so the check holds for either window
    // structure.
    for (HWND child = GetWindow(program->PreferencesWindow().WindowOf(p.placementGroup), GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT))
        radios.push_back(child);
    if (radios.empty()) // the buttons may be the group's siblings
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (Text(child).find("&C") == 0 || Text(child) == "&Fit" || Text(child) == "F&ill" ||
                Text(child) == "&Stretch" || Text(child) == "S&pan")
                radios.push_back(child);
    // Five buttons are demanded before the captions are checked. With fewer found, the loop below
    // would pass without having looked at the rest.
    ASSERT_EQ(radios.size(), 5u);
    for (HWND radio : radios) faults += CaptionCutOff(radio, Text(radio), true);
    EXPECT_EQ(faults, "");

    // Alt and the marked letter, as the keyboard sends them to the control
    // with the focus; Enter presses OK.
    HWND keys = program->PreferencesWindow().WindowOf(p.bitmapBox);
    // Bit 29 of lParam is the context code, which says that Alt is held down. The letter goes to
    // one check box and is meant for another: 'n' ticks the PNG box, and 's' picks Stretch, the
    // item with index 3.
    SendMessageA(keys, WM_SYSCHAR, 'n', 1 << 29);
    SendMessageA(program->PreferencesWindow().WindowOf(p.pngBox), WM_SYSCHAR, 's', 1 << 29);
    Pump();
    EXPECT_TRUE(p.pngBox.Checked());
    EXPECT_EQ(p.placementGroup.ItemIndex(), 3);
    // Enter goes to a check box, not to the OK button, so this also shows that the window hands
    // the key to its default button. The window closes and the settings are written, which the
    // next lines read back.
    Key(program->PreferencesWindow().WindowOf(p.logInBox), VK_RETURN);
    EXPECT_FALSE(IsWindowVisible(window));
    // In the desktop's registry values "2" is the stretched placement, which agrees with the item
    // picked by Alt+S above.
    EXPECT_EQ(wallturn::test::win32::SavedDesktopKeys::Get("WallpaperStyle"), "2");
    char mask[256] = {};
    // The file name has no path, so the profile functions look for it in the Windows directory.
    // The mask holds bitmaps, ticked from the start, and PNG, ticked by Alt+N.
    GetPrivateProfileStringA("Settings", "Mask", "", mask, sizeof mask, "wallturn.ini");
    EXPECT_STREQ(mask, "*.bmp;*.png");

    // Escape leaves everything as it was.
    SendMessageA(program->OptionsWindow().Handle(), WM_COMMAND, command, 0);
    Pump();
    ASSERT_TRUE(IsWindowVisible(window));
    // The handles taken before the first closing are used again, which relies on the window being
    // hidden and shown, not destroyed and rebuilt.
    SendMessageA(keys, WM_SYSCHAR, 'p', 1 << 29);
    Pump();
    EXPECT_EQ(p.placementGroup.ItemIndex(), 4);
    Key(program->PreferencesWindow().WindowOf(p.logInBox), VK_ESCAPE);
    EXPECT_FALSE(IsWindowVisible(window));
    // Alt+P had moved the choice to index 4 in the window, yet the stored value is still the "2"
    // from the earlier OK. Escape must drop the choice without writing it.
    EXPECT_EQ(wallturn::test::win32::SavedDesktopKeys::Get("WallpaperStyle"), "2");
}

TEST_F(Win32ProgramTest, AboutCommandShowsOneAboutWindowThatEnterCloses)
{
    Start();
    HWND options = program->OptionsWindow().Handle();
    HWND about = program->AboutWindow().Handle();
    const UINT command = program->OptionsWindow().CommandOf(*Options().aboutMenuItem);
    ASSERT_NE(command, 0u);
    // The command is sent twice before messages are pumped. The second has to find the window
    // already open and leave it usable, so that one Enter further down is enough to close it.
    SendMessageA(options, WM_COMMAND, command, 0);
    SendMessageA(options, WM_COMMAND, command, 0);
    Pump();
    EXPECT_TRUE(IsWindowVisible(about));
    EXPECT_EQ(Text(about), "About R.T.K.");
    RECT client;
    GetClientRect(about, &client);
    EXPECT_EQ(client.right, 298);
    EXPECT_EQ(client.bottom, 283);
    EXPECT_FALSE(GetWindowLongA(about, GWL_STYLE) & WS_SYSMENU) << "no border icons";

    Key(program->AboutWindow().WindowOf(program->About().okButton), VK_RETURN);
    EXPECT_FALSE(IsWindowVisible(about));
    EXPECT_TRUE(IsWindowVisible(options));
}

// A picture of an owner-drawn button as its window draws it.
class ButtonPicture {
public:
    // With a null button the constructor stops after filling the background and leaves an empty
    // canvas, which other tests draw glyphs and icons on. The fill comes first so that pixels
    // nobody paints keep a known colour.
    ButtonPicture(HWND button, int width, int height, COLORREF background)
    {
        HDC screen = GetDC(nullptr);
        dc_ = CreateCompatibleDC(screen);
        // The bitmap is made compatible with the screen, not with dc_. A new memory context holds
        // a monochrome bitmap of one pixel, and a bitmap made to match that would lose the colours
        // the tests compare.
        bitmap_ = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        old_ = SelectObject(dc_, bitmap_);
        HBRUSH fill = CreateSolidBrush(background);
        const RECT all{0, 0, width, height};
        FillRect(dc_, &all, fill);
        DeleteObject(fill);
        if (button == nullptr) return;
        // A new memory context starts with the default font. The button's own is selected so that
        // a handler drawing in the context's current font gives the same caption as on the screen.
        SelectObject(dc_, reinterpret_cast<HGDIOBJ>(SendMessageA(button, WM_GETFONT, 0, 0)));
        // The request is written by hand, with its state left at 0: neither pressed, focused nor
        // disabled. The control identifier is 0 as well, so hwndItem is what tells the handler
        // which button is meant.
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.itemAction = ODA_DRAWENTIRE;
        item.hwndItem = button;
        item.hDC = dc_;
        item.rcItem = all;
        // Owner-drawn controls are painted by their parent, so the message goes there. SendMessage
        // returns after the handler has run, and the pixels can be read at once.
        SendMessageA(GetParent(button), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
    }
    ~ButtonPicture()
    {
        // The order matters: a bitmap cannot be deleted while it is selected into a context, so
        // the original object goes back first, then the bitmap and the context are freed.
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    // The object owns its context and bitmap. A copy would free the same handles a second time, so
    // copying is ruled out.
    ButtonPicture(const ButtonPicture&) = delete;
    ButtonPicture& operator=(const ButtonPicture&) = delete;
    HDC Dc() const { return dc_; }
    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

TEST_F(Win32ProgramTest, AboutOkButtonHasItsGlyphAtTheLeftAndItsCaptionCentredInTheRest)
{
    Start();
    HWND button = program->AboutWindow().WindowOf(program->About().okButton);
    ASSERT_NE(button, nullptr);
    RECT size;
    GetClientRect(button, &size);
    // The width is asserted because the caption's room is worked out from it below: 77 pixels put
    // the right limit at 76.
    ASSERT_EQ(size.right, 77);
    const ButtonPicture drawn(button, size.right, size.bottom, RGB(255, 0, 255));
    // The check mark alone, drawn 2 pixels from the left on a colour of its own.
    constexpr COLORREF kMagenta = RGB(255, 0, 255);
    // Centres the 16-pixel glyph in the height less one pixel. For a height of 25 this gives (25 -
    // 1) / 2 - 8 = 4.
    const int glyphTop = (size.bottom - 1) / 2 - 8; // inside the default button's outline
    // The reference glyph lies on magenta, so a pixel that is still magenta was transparent and is
    // passed over. Opaque pixels must have the same colour at the same place on the button, which
    // checks position and picture together.
    const ButtonPicture glyph(nullptr, size.right, size.bottom, kMagenta);
    wallturn::ui::DrawResourcePicture(glyph.Dc(), 2, glyphTop, "ok");
    int opaque = 0;
    for (int y = 0; y < size.bottom; ++y) {
        for (int x = 0; x < size.right; ++x) {
            if (glyph.At(x, y) == kMagenta) continue;
            ++opaque;
            EXPECT_EQ(drawn.At(x, y), glyph.At(x, y)) << "glyph pixel " << x << ", " << y;
        }
    }
    // Without a minimum number of compared pixels, a glyph that failed to draw would leave the
    // loop nothing to compare and the test would pass.
    ASSERT_GT(opaque, 20);

    // The caption's text-coloured pixels, right of the glyph and inside the bevel.
    const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
    const int roomLeft = 2 + 16;
    const int roomRight = size.right - 1;
    // The limits start the wrong way round, left at 76 and right at 18. If no text-coloured pixel
    // is found they stay so, and the assertion after the loops fails.
    int textLeft = roomRight, textRight = roomLeft;
    // For the width of 77 the scan covers x from 19 to 72 and stays 4 pixels off the top and
    // bottom. Edge lines of the bevel may have the text's colour and would otherwise be taken for
    // letters.
    for (int x = roomLeft + 1; x < roomRight - 3; ++x) {
        for (int y = 4; y < size.bottom - 4; ++y) {
            if (drawn.At(x, y) != ink) continue;
            textLeft = std::min(textLeft, x);
            textRight = std::max(textRight, x);
        }
    }
    ASSERT_LT(textLeft, textRight) << "the caption is drawn";
    // Compares the gaps on both sides of the caption. Text from 38 to 57 leaves 38 - 18 = 20 on
    // the left and 76 - 57 = 19 on the right, a difference of 1. Up to 3 is allowed, since letters
    // carry uneven space of their own.
    EXPECT_LE(std::abs((textLeft - roomLeft) - (roomRight - textRight)), 3)
        << "caption from " << textLeft << " to " << textRight << " in " << roomLeft << ".." << roomRight;
}

// ---- The windows drawn for a denser screen ----------------------------------

// A length of the 96-dpi design at `dpi`, as a ruler would scale it.
int AtDpi(int design, int dpi)
{
    // Dividing by 96.0 keeps the fraction for the rounding. A width of 81 gives 101.25 and so 101
    // at 120 dpi; at 144 dpi it gives 121.5, which lround takes away from zero to 122.
    return static_cast<int>(std::lround(design * dpi / 96.0));
}

// Whether `got` is the design's `design` pixels at `dpi`, give or take the
// rounding of one pixel.
bool Scaled(int got, int design, int dpi)
{
    // The tolerance lets the program round in its own way. For 81 at 144 dpi, 121, 122 and 123 are
    // accepted.
    return std::abs(got - AtDpi(design, dpi)) <= 1;
}

std::string Show(const RECT& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

// How wide a caption runs in `font`, its access keys' marks left out, with
// the room a check box's or radio button's mark takes at `dpi`.
int CaptionNeed(std::string caption, HFONT font, bool marked, int dpi)
{
    // The caption is taken by value because the ampersands are removed from it. Measuring in a
    // memory context ties the result to the font handed in and not to a window, so one text can be
    // measured in both the drawn and the design's font.
    caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
    SelectObject(dc, old);
    DeleteDC(dc);
    // The mark's room is taken in 96-dpi pixels and scaled. With a metric of 13 it is 17 at 96 dpi
    // and, rounded from 25.5, 26 at 144 dpi.
    return size.cx + (marked ? AtDpi(GetSystemMetrics(SM_CXMENUCHECK) + 4, dpi) : 0);
}

// Whether a caption fits its control drawn at `dpi` in the control's font:
// no more cut off, scaled, than in the window as drawn at 96 dpi (the
// design's font at the design's width).
std::string CaptionFaults(HWND window, const std::string& name, const wallturn::controls::Bounds& design,
                          HFONT designFont, bool marked, int dpi)
{
    const std::string caption = WindowText(window);
    if (caption.empty()) return {};
    RECT box;
    GetClientRect(window, &box);
    const int need = CaptionNeed(caption, reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)), marked, dpi);
    const int designNeed = CaptionNeed(caption, designFont, marked, 96);
    // A caption that is already too long in the design may be too long by the same scaled amount.
    // If it needs 85 of 81 pixels at 96 dpi, the 4 extra become 6 at 144 dpi, and a control 122
    // wide may need 128. The max keeps spare room in the design from lowering the limit below the
    // control's real width.
    const int allowed = box.right + std::max(0, AtDpi(designNeed - design.width, dpi));
    if (need <= allowed) return {};
    return name + " needs " + std::to_string(need) + " pixels, has " + std::to_string(box.right) + " (" +
           std::to_string(designNeed) + " of " + std::to_string(design.width) + " at 96 dpi)\n";
}

// What is wrong with a form's window drawn at `dpi`: a client area or a
// control not of its design's size times dpi/96 (a label sized to its text
// only by its corner), a control outside the client area or over another
// one, a caption cut off (see CaptionFaults; `design` is the window's
// style at 96 dpi), or text in a font not made for the dpi.
std::string DrawnAtDpiFaults(const wallturn::ui::Win32FormWindow& drawn, const wallturn::ui::Win32FormStyle& design,
                             int dpi)
{
    // The form's numbers stay in 96-dpi units whatever the screen, while the window handles report
    // real pixels. Each comparison below scales the former to judge the latter, and the faults are
    // collected so that one run reports them together.
    const wallturn::controls::TForm& form = drawn.Form();
    std::string faults;
    RECT client;
    GetClientRect(drawn.Handle(), &client);
    if (!Scaled(client.right, form.ClientWidth, dpi) || !Scaled(client.bottom, form.ClientHeight, dpi))
        faults += "client area " + Show(client) + " for " + std::to_string(form.ClientWidth) + "x" +
                  std::to_string(form.ClientHeight) + "\n";
    std::vector<std::pair<std::string, RECT>> placed;
    for (const wallturn::controls::TControl* control : form.Controls()) {
        const std::string name = control->Name();
        HWND window = drawn.WindowOf(*control);
        // A control without a window is noted and passed over, so that the remaining controls are
        // still examined.
        if (window == nullptr) {
            faults += name + " has no window\n";
            continue;
        }
        const RECT place = PlaceInParent(window);
        const wallturn::controls::Bounds& b = control->BoundsRect();
        const auto* label = dynamic_cast<const wallturn::controls::TLabel*>(control);
        const bool sizedToText = label != nullptr && label->AutoSize();
        // The far edges are compared, not the width and height. Each edge may be off by one pixel,
        // so a width can differ by two from its scaled value without being reported.
        if (!Scaled(place.left, b.left, dpi) || !Scaled(place.top, b.top, dpi) ||
            (!sizedToText && (!Scaled(place.right, b.left + b.width, dpi) ||
                              !Scaled(place.bottom, b.top + b.height, dpi))))
            faults += name + " at " + Show(place) + " for (" + std::to_string(b.left) + ", " + std::to_string(b.top) +
                      ") " + std::to_string(b.width) + "x" + std::to_string(b.height) + "\n";
        // A nested control's place is relative to its own parent, so testing it against the form's
        // client area or its other controls would mix two origins. Its size and corner have been
        // checked by now; the caption and font checks are skipped as well.
        if (control->Parent != nullptr) continue; // inside its parent, which is checked itself
        if (place.left < 0 || place.top < 0 || place.right > client.right || place.bottom > client.bottom)
            faults += name + " leaves the client area\n";
        for (const auto& [other, rect] : placed) {
            RECT both;
            if (IntersectRect(&both, &rect, &place)) faults += name + " overlaps " + other + "\n";
        }
        // Stored before the early exit below, so that edit boxes and groups still take part in the
        // overlap test for the controls after them.
        placed.emplace_back(name, place);
        // An edit box scrolls its text; a group's caption runs over its frame.
        if (dynamic_cast<const wallturn::controls::TEdit*>(control) != nullptr ||
            dynamic_cast<const wallturn::controls::TRadioGroup*>(control) != nullptr || WindowText(window).empty())
            continue;
        // A label sized to its text fits it by its making; what it may run
        // into is caught above.
        const bool marked = dynamic_cast<const wallturn::controls::TCheckBox*>(control) != nullptr;
        if (!sizedToText) faults += CaptionFaults(window, name, b, design.FontOf(name), marked, dpi);
        // Text in a font made for the screen: its characters all but as
        // tall as the design's, scaled.
        HDC dc = GetDC(window);
        const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)));
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        // Both fonts are measured in the same context. Only the first SelectObject result is kept,
        // since this second call returns the control's font and not the object that has to go back
        // at the end.
        SelectObject(dc, design.FontOf(name));
        TEXTMETRICA designMetrics{};
        GetTextMetricsA(dc, &designMetrics);
        SelectObject(dc, old);
        ReleaseDC(window, dc);
        // Height less internal leading is the size of the characters themselves, without the space
        // for accents that differs from font to font.
        const int tall = metrics.tmHeight - metrics.tmInternalLeading;
        const int designTall = designMetrics.tmHeight - designMetrics.tmInternalLeading;
        // Multiplied out to stay in whole numbers, this reports characters under nine tenths of
        // the scaled height. With 11 pixels in the design and 144 dpi the right side is 14256: 14
        // pixels give 13440 and are reported, 15 give 14400 and pass.
        if (tall * 96 * 10 < designTall * dpi * 9)
            faults += name + "'s characters are " + std::to_string(tall) + " pixels tall, " +
                      std::to_string(designTall) + " at 96 dpi\n";
    }
    return faults;
}

// The radio buttons of a group, apart from one another, whole inside the
// group's frame and each caption fitting its button (as CaptionFaults).
std::string RadioButtonFaults(const wallturn::ui::Win32FormWindow& drawn,
                              const wallturn::controls::TRadioGroup& group, const wallturn::ui::Win32FormStyle& design,
                              int dpi)
{
    // The buttons are reached through the group's view, as the form's list of controls holds the
    // group alone. Without the right kind of view there is nothing to measure, so one fault is
    // returned at once.
    const auto* view = dynamic_cast<const wallturn::ui::RadioGroupWindow*>(drawn.ViewOf(group));
    if (view == nullptr) return group.Name() + " has no radio group window\n";
    // The frame and the buttons are each placed in their own parent's coordinates. Comparing them
    // is meaningful only while the buttons are siblings of the frame; buttons made its children
    // would need another origin here.
    const RECT frame = PlaceInParent(view->Handle());
    std::string faults;
    std::vector<RECT> placed;
    for (int i = 0; i < static_cast<int>(group.Items().size()); ++i) {
        HWND radio = view->Button(i);
        if (radio == nullptr) {
            faults += group.Items()[static_cast<std::size_t>(i)] + " has no button\n";
            continue;
        }
        const RECT place = PlaceInParent(radio);
        RECT inside;
        // The intersection equals the button's rectangle exactly when the whole button lies inside
        // the frame. An empty intersection is caught by the first half of the condition.
        if (!IntersectRect(&inside, &place, &frame) || !EqualRect(&inside, &place))
            faults += WindowText(radio) + " leaves the group at " + Show(place) + "\n";
        for (const RECT& other : placed) {
            RECT both;
            if (IntersectRect(&both, &other, &place)) faults += WindowText(radio) + " overlaps the one above\n";
        }
        placed.push_back(place);
        // The design gives a button the group's width less its margins.
        const wallturn::controls::Bounds button{0, 0, group.BoundsRect().width - 10, 0};
        // The font is looked up by the group's name, because the single buttons are not controls
        // with names of their own.
        faults += CaptionFaults(radio, WindowText(radio), button, design.FontOf(group.Name()), true, dpi);
    }
    return faults;
}

// The box round the opaque pixels of a colour in a picture of `width` x
// `height`, read with `at`.
template <typename At>
RECT ColourBox(int width, int height, COLORREF colour, At at)
{
    // The box starts inside out, so a colour that does not occur leaves left greater than right,
    // which callers can test. Right and bottom are one past the last match: a single pixel at (3,
    // 5) in a 16 x 16 picture gives (3, 5)-(4, 6).
    RECT box{width, height, 0, 0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (at(x, y) == colour) box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                                           std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1)};
    return box;
}

class DrawnAtDpi : public Win32ProgramTest, public ::testing::WithParamInterface<int> {
protected:
    int Dpi() const { return GetParam(); }
    // The scale has to be handed over at the start, since the windows are created in Start().
    // Tests of this class call this in place of the plain Start().
    void StartAtDpi() { Start(wallturn::ui::DpiScale{Dpi()}); }
};

TEST_P(DrawnAtDpi, TheOptionsWindowIsItsDesignScaledWithItsTextWhole)
{
    StartAtDpi();
    // The style for a default scale is the yardstick: its fonts are those of the 96-dpi design,
    // against which the drawn window's captions and character heights are held.
    const wallturn::ui::Win32FormStyle& design = wallturn::ui::OptionsWindowStyle(wallturn::ui::DpiScale{});
    EXPECT_EQ(DrawnAtDpiFaults(program->OptionsWindow(), design, Dpi()), "");
    EXPECT_EQ(RadioButtonFaults(program->OptionsWindow(), Options().orderGroup, design, Dpi()), "");
    // The list's rows and the spin box's arrows grow with the text.
    const int row = static_cast<int>(SendMessageA(Window(Options().imageList), LB_GETITEMHEIGHT, 0, 0));
    EXPECT_TRUE(Scaled(row, wallturn::ui::FileListWindow::ItemHeight, Dpi())) << "row height " << row;
    HWND spin = Window(Options().intervalEdit);
    // The loop checks whichever arrows it finds, so the count afterwards is what fails when the
    // spin box has none or lost one.
    int arrows = 0;
    for (HWND arrow = GetWindow(spin, GW_CHILD); arrow != nullptr; arrow = GetWindow(arrow, GW_HWNDNEXT), ++arrows) {
        RECT place;
        GetClientRect(arrow, &place);
        EXPECT_TRUE(Scaled(place.right, wallturn::ui::SpinEditWindow::ArrowWidth, Dpi())) << "arrow " << place.right;
    }
    EXPECT_EQ(arrows, 2);
}

TEST_P(DrawnAtDpi, ThePreviewReadsThePictureAtTheSizeItIsDrawn)
{
    // Tiled, the picture is stretched over the whole preview: read at the
    // preview's size on this screen, drawn one to one.
    StartAtDpi();
    RECT box;
    GetClientRect(Window(Options().preview), &box);
    EXPECT_TRUE(Scaled(box.right, Options().preview.BoundsRect().width, Dpi())) << box.right;
    // Equality without a tolerance is meant here: a picture one pixel off the drawn box would have
    // to be resampled when painted. Only the box itself may differ from the scaled design by a
    // pixel.
    EXPECT_EQ(Options().preview.Picture().Width(), box.right);
    EXPECT_EQ(Options().preview.Picture().Height(), box.bottom);
    const wallturn::controls::Bounds at = Options().preview.PictureRect();
    EXPECT_EQ(Show({at.left, at.top, at.left + at.width, at.top + at.height}), Show(box));
}

TEST_P(DrawnAtDpi, AFitPictureSitsOnTheScreenShapeAsLargeAsTheDrawnPreviewHoldsIt)
{
    wallturn::test::win32::SavedDesktopKeys::Set("TileWallpaper", "0");
    // The value "6" with tiling off is the desktop's fit placement. Both are set before the
    // program starts, because the preview takes its placement from them during start-up.
    wallturn::test::win32::SavedDesktopKeys::Set("WallpaperStyle", "6");
    StartAtDpi();
    RECT box;
    GetClientRect(Window(Options().preview), &box);
    const wallturn::controls::Bounds screen = Options().preview.ScreenRect();
    ASSERT_GT(screen.width, 0);
    const RECT drawn{screen.left, screen.top, screen.left + screen.width, screen.top + screen.height};
    RECT inside;
    EXPECT_TRUE(IntersectRect(&inside, &drawn, &box) && EqualRect(&inside, &drawn))
        << Show(drawn) << " in " << Show(box);
    // The shape of the screen and of the preview need not agree, so one of the two directions may
    // leave a margin. Filling at least one of them to within a pixel shows that the shape could
    // not be drawn larger.
    EXPECT_TRUE(screen.width >= box.right - 1 || screen.height >= box.bottom - 1)
        << "the screen " << Show(drawn) << " as large as the preview " << Show(box) << " holds it";
    const wallturn::controls::Bounds picture = Options().preview.PictureRect();
    EXPECT_EQ(Options().preview.Picture().Width(), picture.width) << "read at the size it is drawn";
}

TEST_P(DrawnAtDpi, ButtonGlyphsGrowWithTheButtons)
{
    StartAtDpi();
    HWND ok = Window(Options().okButton);
    RECT size;
    GetClientRect(ok, &size);
    const ButtonPicture drawn(ok, size.right, size.bottom, RGB(255, 0, 255));
    // The check mark's own colour, in the picture and on the button.
    const wallturn::ui::XpmPicture* glyph = wallturn::ui::ResourcePicture("ok");
    ASSERT_NE(glyph, nullptr);
    // Takes the first pixel whose top byte, the alpha, is not 0 as the mark's colour, which relies
    // on the picture having at least one such pixel. The pixels are 0xAARRGGBB while a COLORREF
    // keeps red in the low byte, hence the repacking through RGB.
    const std::uint32_t mark = glyph->pixels[static_cast<std::size_t>(
        std::find_if(glyph->pixels.begin(), glyph->pixels.end(), [](std::uint32_t p) { return (p >> 24) != 0; }) -
        glyph->pixels.begin())];
    const COLORREF ink = RGB((mark >> 16) & 0xFF, (mark >> 8) & 0xFF, mark & 0xFF);
    // Transparent pixels are reported as magenta, so that colour bits left under a zero alpha
    // cannot widen the box.
    const RECT own = ColourBox(glyph->width, glyph->height, ink, [&](int x, int y) {
        const std::uint32_t p = glyph->pixels[static_cast<std::size_t>(y * glyph->width + x)];
        return (p >> 24) == 0 ? RGB(255, 0, 255) : RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    });
    // The whole button is searched for the mark's colour, so the measure holds as long as neither
    // caption nor bevel uses the same colour.
    const RECT shown = ColourBox(size.right, size.bottom, ink, [&](int x, int y) { return drawn.At(x, y); });
    ASSERT_LT(shown.left, shown.right) << "the glyph is drawn";
    EXPECT_TRUE(Scaled(shown.right - shown.left, own.right - own.left, Dpi())) << Show(shown) << " of " << Show(own);
    EXPECT_TRUE(Scaled(shown.bottom - shown.top, own.bottom - own.top, Dpi())) << Show(shown) << " of " << Show(own);
}

TEST_P(DrawnAtDpi, TheAboutWindowIsItsDesignScaled)
{
    StartAtDpi();
    SendMessageA(program->OptionsWindow().Handle(), WM_COMMAND,
                 program->OptionsWindow().CommandOf(*Options().aboutMenuItem), 0);
    Pump();
    ASSERT_TRUE(IsWindowVisible(program->AboutWindow().Handle()));
    EXPECT_EQ(DrawnAtDpiFaults(program->AboutWindow(), wallturn::ui::AboutBoxStyle(wallturn::ui::DpiScale{}), Dpi()),
              "");
}

TEST_P(DrawnAtDpi, ThePreferencesWindowIsItsDesignScaledAndTheKeyboardWorksIt)
{
    StartAtDpi();
    wallturn::app::TPreferences& p = program->Preferences();
    SendMessageA(program->OptionsWindow().Handle(), WM_COMMAND,
                 program->OptionsWindow().CommandOf(*Options().preferencesMenuItem), 0);
    Pump();
    HWND window = program->PreferencesWindow().Handle();
    ASSERT_TRUE(IsWindowVisible(window));
    // The preferences window is held against the options window's style, so the two share their
    // fonts. A style of its own for this window would have to be put in here.
    const wallturn::ui::Win32FormStyle& design = wallturn::ui::OptionsWindowStyle(wallturn::ui::DpiScale{});
    EXPECT_EQ(DrawnAtDpiFaults(program->PreferencesWindow(), design, Dpi()), "");
    EXPECT_EQ(RadioButtonFaults(program->PreferencesWindow(), p.placementGroup, design, Dpi()), "");

    // Alt and a marked letter, then Enter for OK.
    SendMessageA(program->PreferencesWindow().WindowOf(p.bitmapBox), WM_SYSCHAR, 'n', 1 << 29);
    Pump();
    EXPECT_TRUE(p.pngBox.Checked());
    Key(program->PreferencesWindow().WindowOf(p.logInBox), VK_RETURN);
    EXPECT_FALSE(IsWindowVisible(window));
    char mask[256] = {};
    GetPrivateProfileStringA("Settings", "Mask", "", mask, sizeof mask, "wallturn.ini");
    EXPECT_STREQ(mask, "*.bmp;*.png");
}

// At 96 dpi nothing is scaled, which checks the measuring functions themselves; the others are
// factors of 1.25, 1.5 and 2. The uneven factors bring out rounding that doubling would hide.
INSTANTIATE_TEST_SUITE_P(Dpi, DrawnAtDpi, ::testing::Values(96, 120, 144, 192),
                         [](const ::testing::TestParamInfo<int>& row) { return std::to_string(row.param); });

TEST_F(Win32ProgramTest, TrayIconCarriesTheTipAndItsClicksBringTheWindowBack)
{
    Start();
    const NOTIFYICONDATAA record = program->TrayIcon().Record();
    EXPECT_STREQ(record.szTip, "Wallturn");
    EXPECT_EQ(record.uCallbackMessage, Win32TrayIconWindow::CallbackMessage);
    EXPECT_EQ(record.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_NE(record.hIcon, nullptr);

    HWND options = program->OptionsWindow().Handle();
    HWND tray = program->TrayIcon().Handle();
    // Plays the notification area's part: it reports the mouse to the icon's window with the
    // icon's number in wParam and the mouse message in lParam.
    const auto report = [&](UINT mouse) {
        SendMessageA(tray, Win32TrayIconWindow::CallbackMessage, Win32TrayIconWindow::IconId, mouse);
        Pump();
    };
    for (const UINT shows : {WM_LBUTTONUP, WM_LBUTTONDBLCLK}) {
        Key(Window(Options().cancelButton), VK_SPACE);
        SendMessageA(Window(Options().cancelButton), BM_CLICK, 0, 0);
        Pump();
        ASSERT_FALSE(IsWindowVisible(options)) << "Cancel hides the window";
        report(shows);
        EXPECT_TRUE(IsWindowVisible(options)) << "mouse report " << shows;
    }
    SendMessageA(Window(Options().cancelButton), BM_CLICK, 0, 0);
    Pump();
    // The window has just been hidden again, so any of these three messages that wrongly showed it
    // would be noticed. Button-down comes before button-up in a real click, and the window should
    // wait for the latter.
    for (const UINT nothing : {WM_RBUTTONDOWN, WM_LBUTTONDOWN, WM_MOUSEMOVE}) report(nothing);
    EXPECT_FALSE(IsWindowVisible(options));
}

// What the menu that the tray icon's right click opened holds, read while
// it is open (by a timer, which the menu's own loop runs), then closed.
std::vector<std::string> OpenedMenuEntries;
// The menu closes at a click elsewhere only while its owner is in front.
HWND OpenedMenuForeground = nullptr;

// Runs inside the menu's own message loop, while the test is still waiting for its SendMessage to
// return. What it learns goes into the two variables above, as a timer procedure has no other way
// to hand back results.
void CALLBACK ReadOpenMenuAndClose(HWND, UINT, UINT_PTR timer, DWORD)
{
    // A timer set with SetTimer repeats until it is killed. Left running, it would fire again and
    // could end the menu opened later in the test.
    KillTimer(nullptr, timer);
    // "#32768" is the system's window class for popup menus, and MN_GETHMENU asks such a window
    // for the menu it shows. If none is open, the list of entries simply stays empty.
    HWND shown = FindWindowA("#32768", nullptr);
    if (shown && IsWindowVisible(shown)) {
        HMENU menu = reinterpret_cast<HMENU>(SendMessageA(shown, MN_GETHMENU, 0, 0));
        for (int index = 0; index < GetMenuItemCount(menu); ++index) {
            char caption[64] = {};
            GetMenuStringA(menu, static_cast<UINT>(index), caption, sizeof caption, MF_BYPOSITION);
            OpenedMenuEntries.emplace_back(caption);
        }
    }
    // Read before the menu is ended, because closing it may change which window is in front.
    // EndMenu is called even if no menu was found, and it is what lets the waiting SendMessage
    // return.
    OpenedMenuForeground = GetForegroundWindow();
    EndMenu();
}

TEST_F(Win32ProgramTest, TrayIconRightClickOpensTheMenuAndLeavesTheWindowAsItIs)
{
    Start();
    HWND options = program->OptionsWindow().Handle();
    SendMessageA(Window(Options().cancelButton), BM_CLICK, 0, 0);
    Pump();
    ASSERT_FALSE(IsWindowVisible(options));
    OpenedMenuEntries.clear();
    // The timer has to be set before the click: the menu's loop keeps the SendMessage below from
    // returning until something closes the menu. With no window given, the system picks the
    // timer's number and passes it to the callback.
    const UINT_PTR timer = SetTimer(nullptr, 0, 200, ReadOpenMenuAndClose);
    ASSERT_NE(timer, 0u);
    SendMessageA(program->TrayIcon().Handle(), Win32TrayIconWindow::CallbackMessage, Win32TrayIconWindow::IconId,
                 WM_RBUTTONUP);
    Pump();
    EXPECT_EQ(OpenedMenuEntries,
              (std::vector<std::string>{"&Next picture", "&Previous picture", "&Pause", "&Options...", "E&xit"}));
    EXPECT_EQ(OpenedMenuForeground, program->TrayIcon().Handle());
    EXPECT_FALSE(IsWindowVisible(options)) << "closing the menu chose nothing";

    // Paused, the menu opened next says Resume.
    Options().pauseMenuItem->Click();
    Pump();
    // The entries are appended by the callback, so the first opening's captions must go before the
    // second is read. Otherwise the size would be 10 and index 2 would still say Pause.
    OpenedMenuEntries.clear();
    ASSERT_NE(SetTimer(nullptr, 0, 200, ReadOpenMenuAndClose), 0u);
    SendMessageA(program->TrayIcon().Handle(), Win32TrayIconWindow::CallbackMessage, Win32TrayIconWindow::IconId,
                 WM_RBUTTONUP);
    Pump();
    ASSERT_EQ(OpenedMenuEntries.size(), 5u);
    EXPECT_EQ(OpenedMenuEntries[2], "&Resume");
}

// What the notification area draws of the icon handed to it: the program's
// picture, and where the picture is transparent whatever lies below (on two
// backgrounds, so that a mask left open or a colour left under a closed one
// shows). Drawn both ways a notification area may draw it: through the
// icon's mask, and by the alpha of its colour bitmap alone, as one that
// composites icons does.
TEST_F(Win32ProgramTest, TrayIconDrawsTheProgramPictureAndLeavesItsTransparentPixels)
{
    Start();
    const NOTIFYICONDATAA record = program->TrayIcon().Record();
    const wallturn::ui::XpmPicture* picture = wallturn::ui::ResourcePicture("wallturn");
    ASSERT_NE(picture, nullptr);
    ICONINFO parts{};
    // GetIconInfo hands out copies of the icon's two bitmaps which belong to the caller. They are
    // deleted at the end of the test.
    ASSERT_TRUE(GetIconInfo(record.hIcon, &parts));
    const auto drawThroughMask = [&](HDC dc) {
        return DrawIconEx(dc, 0, 0, record.hIcon, picture->width, picture->height, 0, nullptr, DI_NORMAL) != FALSE;
    };
    // This path ignores the mask and blends by each pixel's own alpha, with the overall alpha at
    // its full 255. The bitmap is taken out of the source context before that is deleted, so that
    // it can be selected again on the next round.
    const auto drawByAlpha = [&](HDC dc) {
        HDC source = CreateCompatibleDC(dc);
        const HGDIOBJ old = SelectObject(source, parts.hbmColor);
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        const bool drawn = AlphaBlend(dc, 0, 0, picture->width, picture->height, source, 0, 0, picture->width,
                                      picture->height, blend) != FALSE;
        SelectObject(source, old);
        DeleteDC(source);
        return drawn;
    };
    const struct {
        const char* way;
        // The two lambdas have different types, and std::function lets them sit in one array. Each
        // is tried on both backgrounds, which makes four drawings.
        std::function<bool(HDC)> draw;
    } ways[] = {{"through its mask", drawThroughMask}, {"by its alpha", drawByAlpha}};
    for (const auto& way : ways) {
        for (const COLORREF background : {RGB(255, 0, 255), RGB(0, 128, 0)}) {
            const ButtonPicture drawn(nullptr, picture->width, picture->height, background);
            ASSERT_TRUE(way.draw(drawn.Dc())) << way.way;
            int wrong = 0;
            std::string first;
            for (int y = 0; y < picture->height; ++y) {
                for (int x = 0; x < picture->width; ++x) {
                    const std::uint32_t pixel = picture->pixels[static_cast<std::size_t>(y * picture->width + x)];
                    // An alpha of 0 must leave the background, and any other alpha is expected to
                    // give the full colour. The comparison therefore suits a picture whose pixels
                    // are either clear or solid.
                    const COLORREF wanted =
                        (pixel >> 24) == 0 ? background : RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
                    if (drawn.At(x, y) == wanted) continue;
                    // The first differing pixel is described and the rest are only counted, so a
                    // wholly wrong icon gives one readable message and not one for each pixel.
                    if (wrong++ == 0)
                        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                                std::to_string(drawn.At(x, y)) + ", not " + std::to_string(wanted);
                }
            }
            EXPECT_EQ(wrong, 0) << "drawn " << way.way << ": pixels drawn otherwise on background " << background
                                << ", first " << first;
        }
    }
    DeleteObject(parts.hbmColor);
    DeleteObject(parts.hbmMask);
}

TEST_F(Win32ProgramTest, EscapePressesCancelAndEnterInThePathBoxPressesOk)
{
    Start();
    HWND options = program->OptionsWindow().Handle();
    SetFocus(Window(Options().pathEdit));
    Pump();
    ASSERT_EQ(Options().ActiveControl(), &Options().pathEdit);
    Key(Window(Options().pathEdit), VK_ESCAPE);
    EXPECT_FALSE(IsWindowVisible(options));
    // Cancel must hide the window without asking for a wallpaper. The single call expected after
    // Enter further down can then come only from OK.
    EXPECT_TRUE(desktop.calls.empty());

    Options().Show();
    Pump();
    ASSERT_EQ(GetFocus(), Window(Options().pathEdit)) << "showing again keeps the focus where it was";
    Key(Window(Options().pathEdit), VK_RETURN);
    EXPECT_FALSE(IsWindowVisible(options));
    // The number is asserted before the first entry is read, and it also shows that one Enter sets
    // the wallpaper once.
    ASSERT_EQ(desktop.calls.size(), 1u);
    EXPECT_EQ(desktop.calls[0], Backslashed(images) + "b.bmp");
}

TEST_F(Win32ProgramTest, SpinBoxKeepsEnterAndEscapeAndFiltersWhatIsTyped)
{
    Start();
    HWND spin = Window(Options().intervalEdit);
    HWND options = program->OptionsWindow().Handle();
    SetFocus(spin);
    Pump();
    ASSERT_EQ(Options().ActiveControl(), &Options().intervalEdit);
    // Beeps are compared with the count at this point, so that any during start-up do not matter.
    // Enter and Escape together may add just one, which belongs to Enter.
    const int beeps = toolkit.BeepCount();
    Key(spin, VK_RETURN);
    Key(spin, VK_ESCAPE);
    EXPECT_TRUE(IsWindowVisible(options));
    EXPECT_EQ(toolkit.BeepCount(), beeps + 1) << "Enter is refused with a beep";

    // The whole text is selected so that an accepted digit replaces it. The refused 'x' must leave
    // both text and selection alone, or the '7' would be added to the 5 instead of giving "7".
    SendMessageA(spin, EM_SETSEL, 0, -1);
    SendMessageA(spin, WM_CHAR, 'x', 1);
    Pump();
    EXPECT_EQ(Text(spin), "5");
    EXPECT_EQ(toolkit.BeepCount(), beeps + 2);
    SendMessageA(spin, WM_CHAR, '7', 1);
    Pump();
    EXPECT_EQ(Text(spin), "7");
    EXPECT_TRUE(Options().intervalEdit.Modified());
    Key(spin, VK_UP);
    EXPECT_EQ(Text(spin), "8");
    // The window's text and the control's own copy are checked separately, because the arrow key
    // changes the value from the program's side and the two could drift apart.
    EXPECT_EQ(Options().intervalEdit.Text(), "8");
}

TEST_F(Win32ProgramTest, LeavingThePathBoxTakesTheTypedFile)
{
    // The file lies in a subfolder, so the list read at start-up does not contain it. It can
    // become the current image only through the path typed below.
    images.Write("sub\\c.bmp", wallturn::test::MakeBitmap());
    Start();
    HWND edit = Window(Options().pathEdit);
    SetFocus(edit);
    Pump();
    ASSERT_EQ(Options().ActiveControl(), &Options().pathEdit);
    // What the user types or pastes reaches the box as its new text.
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>((Backslashed(images) + "sub\\c.bmp").c_str()));
    Pump();
    ASSERT_TRUE(Options().pathEdit.Modified());

    // Moving the focus is what makes the program take the typed path; until then it is just text
    // in the box. The path is split into the folder for the rotation and the file that becomes
    // current, and the list is read again with its single row.
    SetFocus(Window(Options().imageList));
    Pump();
    EXPECT_EQ(Options().ActiveControl(), &Options().imageList);
    EXPECT_EQ(Options().rotation.ImageFolder(), Backslashed(images) + "sub\\");
    EXPECT_EQ(Options().rotation.CurrentFile(), "c.bmp");
    HWND list = Window(Options().imageList);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
}

TEST_F(Win32ProgramTest, FailingHandlerShowsTheDefaultErrorBox)
{
    Start();
    HWND spin = Window(Options().intervalEdit);
    SetFocus(spin);
    Pump();
    // WM_SETTEXT puts the letters in without going through the typing filter, which would refuse
    // them. That is how a text that is no number gets as far as the handler run on leaving the
    // box.
    SendMessageA(spin, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("abc"));
    Pump();
    SetFocus(Window(Options().pathEdit));
    Pump();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Wallturn");
    EXPECT_EQ(boxes[0].text, "'abc' is not a valid integer value.");
    EXPECT_EQ(boxes[0].icon, wallturn::controls::MessageIcon::Error);
    // The conversion fails before the interval is stored, so the rotation keeps the 5 it started
    // with.
    EXPECT_EQ(Options().rotation.Interval(), 5);
}

TEST_F(Win32ProgramTest, ListClickChangesTheCurrentImage)
{
    Start();
    HWND list = Window(Options().imageList);
    SendMessageA(list, LB_SETCURSEL, 0, 0);
    // A list box does not report a selection set by LB_SETCURSEL, so the notification a real click
    // would cause is sent by hand. The identifier is 0, and lParam names the list.
    SendMessageA(program->OptionsWindow().Handle(), WM_COMMAND, MAKEWPARAM(0, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
    Pump();
    EXPECT_EQ(Options().rotation.CurrentFile(), "a.bmp");
    EXPECT_EQ(Options().rotation.Position(), 2) << "picking an image does not move the rotation";
}

TEST_F(Win32ProgramTest, MinimizingShowsTheApplicationsTaskbarButton)
{
    Start();
    HWND application = program->ApplicationWindow().Handle();
    SendMessageA(program->OptionsWindow().Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Pump();
    EXPECT_TRUE(program->Application().Minimized());
    EXPECT_TRUE(IsWindowVisible(application));
    EXPECT_TRUE(IsIconic(application));

    SendMessageA(application, WM_SYSCOMMAND, SC_RESTORE, 0);
    Pump();
    EXPECT_FALSE(program->Application().Minimized());
    EXPECT_FALSE(IsIconic(application));
    EXPECT_TRUE(IsWindowVisible(application)) << "the button stays once shown";
}

TEST_F(Win32ProgramTest, ClosingTheOptionsWindowEndsTheMessageLoop)
{
    Start();
    // Cleared first, so that only a quit caused by this WM_CLOSE counts.
    quitPosted = false;
    SendMessageA(program->OptionsWindow().Handle(), WM_CLOSE, 0, 0);
    Pump();
    EXPECT_TRUE(program->Application().Terminated());
    EXPECT_TRUE(quitPosted);
}

// ---- minimize, restore and the tray icon ----------------------------------

class MinimizeAndRestore : public Win32ProgramTest {
protected:
    // An assertion in a helper ends just the helper, not the test that called it. A failure here
    // is recorded, but the test goes on to its next line.
    void OpenAbout()
    {
        SendMessageA(program->OptionsWindow().Handle(), WM_COMMAND,
                     program->OptionsWindow().CommandOf(*Options().aboutMenuItem), 0);
        Pump();
        ASSERT_TRUE(IsWindowVisible(program->AboutWindow().Handle()));
    }
    void ClickTrayIcon()
    {
        SendMessageA(program->TrayIcon().Handle(), Win32TrayIconWindow::CallbackMessage, Win32TrayIconWindow::IconId,
                     WM_LBUTTONUP);
        Pump();
    }
    // This state and the restored one below include the About window, so tests that use them open
    // it first with OpenAbout(). Hidden windows and an iconic application window together make up
    // the minimized state.
    void ExpectMinimized()
    {
        EXPECT_TRUE(program->Application().Minimized());
        EXPECT_FALSE(IsWindowVisible(program->OptionsWindow().Handle())) << "the options window goes with it";
        EXPECT_FALSE(IsWindowVisible(program->AboutWindow().Handle())) << "so does the About window";
        EXPECT_TRUE(IsWindowVisible(program->ApplicationWindow().Handle())) << "a taskbar button";
        EXPECT_TRUE(IsIconic(program->ApplicationWindow().Handle()));
    }
    void ExpectRestored()
    {
        HWND options = program->OptionsWindow().Handle();
        EXPECT_FALSE(program->Application().Minimized());
        EXPECT_TRUE(IsWindowVisible(options));
        EXPECT_FALSE(IsIconic(options));
        EXPECT_TRUE(IsWindowVisible(program->AboutWindow().Handle())) << "the About window comes back too";
        EXPECT_FALSE(IsIconic(program->ApplicationWindow().Handle()));
        EXPECT_EQ(Options().WindowState(), wallturn::controls::TWindowState::Normal);
    }
};

TEST_F(MinimizeAndRestore, OptionsWindowIsActiveAtStart)
{
    Start();
    EXPECT_EQ(GetActiveWindow(), program->OptionsWindow().Handle());
    // With no focus set by the test, this is where keys go at first. Tests that check whether the
    // focus is remembered therefore put it on another control.
    EXPECT_EQ(GetFocus(), Window(Options().okButton)) << "the first control in tab order";
}

TEST_F(MinimizeAndRestore, MinimizeBoxHidesTheWindowsAndTheTrayIconBringsThemBackActive)
{
    Start();
    OpenAbout();
    SendMessageA(program->OptionsWindow().Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Pump();
    ExpectMinimized();
    ClickTrayIcon();
    ExpectRestored();
    // Visible is not enough: the window must also be the active one, or keys typed after the click
    // would go elsewhere.
    EXPECT_EQ(GetActiveWindow(), program->OptionsWindow().Handle());
    EXPECT_TRUE(IsWindowVisible(program->ApplicationWindow().Handle())) << "the taskbar button stays";
}

TEST_F(MinimizeAndRestore, TaskbarButtonBringsTheWindowsBack)
{
    Start();
    OpenAbout();
    SendMessageA(program->OptionsWindow().Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Pump();
    ExpectMinimized();
    SendMessageA(program->ApplicationWindow().Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    Pump();
    ExpectRestored();
    EXPECT_EQ(GetActiveWindow(), program->OptionsWindow().Handle());
}

TEST_F(MinimizeAndRestore, WindowIconifiedByOtherMeansMinimizesTheApplication)
{
    // What a window manager's own minimize button does: the window is made
    // iconic without the system command.
    Start();
    OpenAbout();
    ShowWindow(program->OptionsWindow().Handle(), SW_MINIMIZE);
    Pump();
    ExpectMinimized();
    // And the application window mapped again by it.
    ShowWindow(program->ApplicationWindow().Handle(), SW_RESTORE);
    Pump();
    ExpectRestored();
}

TEST_F(MinimizeAndRestore, TrayIconBringsAHiddenWindowBackWhileMinimized)
{
    Start();
    SendMessageA(Window(Options().cancelButton), BM_CLICK, 0, 0); // Cancel hides it
    Pump();
    ASSERT_FALSE(IsWindowVisible(program->OptionsWindow().Handle()));
    // The options window is already hidden by Cancel when the application is minimized. Restoring
    // alone would bring back what was visible before, so the tray click has both to restore the
    // application and to show this window.
    SendMessageA(program->ApplicationWindow().Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Pump();
    ASSERT_TRUE(program->Application().Minimized());
    ClickTrayIcon();
    EXPECT_FALSE(program->Application().Minimized());
    EXPECT_TRUE(IsWindowVisible(program->OptionsWindow().Handle()));
    EXPECT_EQ(GetActiveWindow(), program->OptionsWindow().Handle());
}

TEST_F(MinimizeAndRestore, ClosingTheAboutWindowGivesTheActivationBackToTheOptionsWindow)
{
    Start();
    // The path box is not the control focused at the start. Finding the focus there at the end
    // shows that it was remembered and not reset to the first control.
    SetFocus(Window(Options().pathEdit));
    Pump();
    OpenAbout();
    ASSERT_EQ(GetActiveWindow(), program->AboutWindow().Handle());
    Key(program->AboutWindow().WindowOf(program->About().okButton), VK_RETURN);
    EXPECT_FALSE(IsWindowVisible(program->AboutWindow().Handle()));
    EXPECT_EQ(GetActiveWindow(), program->OptionsWindow().Handle());
    EXPECT_EQ(GetFocus(), Window(Options().pathEdit)) << "the control that had the focus has it again";
}

// ---- a second start --------------------------------------------------------

TEST_F(Win32ProgramTest, SecondStartFindsTheFirstAndBringsItsWindowBack)
{
    Start();
    SendMessageA(Window(Options().cancelButton), BM_CLICK, 0, 0);
    Pump();
    ASSERT_FALSE(IsWindowVisible(program->OptionsWindow().Handle()));

    // The process number in the name keeps test runs at the same time from finding each other's
    // claim, and the Local prefix limits the name to the session.
    const std::string name = "Local\\Wallturn.Test." + std::to_string(GetCurrentProcessId());
    wallturn::ui::Win32SingleInstance first(name, wallturn::ui::Win32ApplicationWindow::WindowClass);
    // Two objects in one process stand for two starts. The window class passed to both is the
    // application window's, and the claim that comes second has to reach the program started above
    // through it.
    wallturn::ui::Win32SingleInstance second(name, wallturn::ui::Win32ApplicationWindow::WindowClass);
    EXPECT_EQ(first.Claim(), wallturn::ui::Win32SingleInstance::Role::First);
    EXPECT_EQ(second.Claim(0), wallturn::ui::Win32SingleInstance::Role::Second);
    Pump();
    EXPECT_TRUE(IsWindowVisible(program->OptionsWindow().Handle())) << "the running one shows its window";
    EXPECT_EQ(GetActiveWindow(), program->OptionsWindow().Handle());
}

TEST(Win32SingleInstance, ClaimGoesWithItsHolder)
{
    // No window has the class named here, so this test is about the claim alone, without a program
    // to bring forward. The name differs from the other test's, so the two cannot meet.
    const std::string name = "Local\\Wallturn.Test.Holder." + std::to_string(GetCurrentProcessId());
    {
        wallturn::ui::Win32SingleInstance first(name, "NoSuchWindowClass");
        ASSERT_EQ(first.Claim(), wallturn::ui::Win32SingleInstance::Role::First);
        wallturn::ui::Win32SingleInstance second(name, "NoSuchWindowClass");
        EXPECT_EQ(second.Claim(0), wallturn::ui::Win32SingleInstance::Role::Second);
    }
    // Both holders ended with the block above. The name is free again only if they let go of it on
    // destruction, and a claim that outlived them would make this one come second.
    wallturn::ui::Win32SingleInstance after(name, "NoSuchWindowClass");
    EXPECT_EQ(after.Claim(0), wallturn::ui::Win32SingleInstance::Role::First) << "the first one has ended";
}

// ---- the radio group's keys ------------------------------------------------

TEST_F(Win32ProgramTest, ArrowKeysChangeTheOrderInTheRadioGroup)
{
    Start();
    auto* group = dynamic_cast<wallturn::ui::RadioGroupWindow*>(program->OptionsWindow().ViewOf(Options().orderGroup));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(Options().rotation.StoredOrder(), 0);
    // The focus is put on the button itself, since the group counts as the active control when one
    // of its buttons has it.
    SetFocus(group->Button(0));
    Pump();
    ASSERT_EQ(Options().ActiveControl(), &Options().orderGroup);

    Key(group->Button(0), VK_DOWN);
    EXPECT_EQ(Options().rotation.StoredOrder(), 1);
    EXPECT_EQ(GetFocus(), group->Button(1));
    EXPECT_EQ(SendMessageA(group->Button(1), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(group->Button(0), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // From the last button, Down must do nothing. Standard dialog handling would go round to the
    // first and treat Left like Up, so these checks show that the group follows its own rules for
    // the arrows.
    Key(group->Button(1), VK_DOWN);
    EXPECT_EQ(Options().rotation.StoredOrder(), 1) << "no wrapping round";
    Key(group->Button(1), VK_LEFT);
    EXPECT_EQ(Options().rotation.StoredOrder(), 1) << "one column: nothing sideways";
    Key(group->Button(1), VK_UP);
    EXPECT_EQ(Options().rotation.StoredOrder(), 0);
    EXPECT_EQ(GetFocus(), group->Button(0));
    EXPECT_EQ(Options().ActiveControl(), &Options().orderGroup);
}

// ---- names the system's code page cannot spell -----------------------------

TEST_F(Win32ProgramTest, NameTheCodePageCannotSpellNeverStopsTheStart)
{
    // First in the folder, and the wallpaper not among the images: the first
    // listed image becomes the current one and is previewed.
    const std::wstring folder = std::filesystem::path(Backslashed(images)).wstring();
    // The wide call is needed because the narrow one cannot express these characters in a code
    // page without them. CREATE_NEW fails on an existing file, so the assertion also guarantees
    // that the name is new.
    HANDLE file = CreateFileW((folder + L"\x65e5\x672c.bmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    wallturn::test::win32::SavedDesktopKeys::Set("wallpaper", Backslashed(images) + "gone.bmp");
    Start();
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
    EXPECT_EQ(Options().rotation.CurrentFile(), "a.bmp");
    // Only the two ordinary bitmaps are listed. The name that cannot be spelled is left out, and
    // a.bmp, the first that can, becomes current.
    EXPECT_EQ(SendMessageA(Window(Options().imageList), LB_GETCOUNT, 0, 0), 2);
    EXPECT_FALSE(IsWindowVisible(program->ApplicationWindow().Handle())) << "start-up ran to its end";
}

// ---- the wallpaper change --------------------------------------------------

// The 400 MB picture takes seconds to read through: OK hands it to the
// system's call on the setter's own thread and gives the window back at
// once. The system then has the picture as its wallpaper.
TEST_F(Win32ProgramTest, OkWithALargePictureGivesTheWindowBackAtOnceAndChangesTheWallpaper)
{
    // 400 MB of 32-bit pixels whose 10-bit channels the reader widens.
    const std::filesystem::path large = images.Path() / "large.bmp";
    // 10000 x 10000 pixels at 4 bytes each make the 400,000,000 bytes spoken of above.
    wallturn::test::WriteSparseBitmap(large, 10000, 10000, wallturn::test::TenBitChannels);
    wallturn::test::win32::SavedDesktopKeys::Set("wallpaper", Backslashed(images) + "large.bmp");
    // Chosen before Start(), so that the program is built with the system's call in place of the
    // recording desktop used by other tests.
    UseTheSystemsWallpaperCall();
    Start();
    ASSERT_EQ(Options().rotation.CurrentFile(), "large.bmp");
    // Start-up waited for the preview's picture: the click comes after it.
    ASSERT_FALSE(Options().preview.Picture().Empty());
    ASSERT_TRUE(IsWindowVisible(program->OptionsWindow().Handle()));

    // SendMessage comes back when the click's handler has finished, so the time taken around it is
    // the time the window would not have responded.
    const auto pressed = std::chrono::steady_clock::now();
    SendMessageA(Window(Options().okButton), BM_CLICK, 0, 0);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed);
    std::printf("OK gave the window back after %lld ms\n", static_cast<long long>(took.count()));
    // The limit sits far below the seconds the picture takes to read, yet leaves room for a slow
    // machine. The window must be hidden already, before any message is pumped.
    EXPECT_LT(took.count(), 250) << "OK held the window";
    EXPECT_FALSE(IsWindowVisible(program->OptionsWindow().Handle()));
    EXPECT_TRUE(boxes.empty());

    const std::string path = Backslashed(images) + "large.bmp";
    // The change is finished on another thread, so the test keeps pumping messages until the
    // system names the new file instead of checking once.
    EXPECT_TRUE(PumpUntil([&] { return SystemWallpaper() == path; })) << SystemWallpaper();
    EXPECT_EQ(wallturn::test::win32::SavedDesktopKeys::Get("wallpaper").value_or("<none>"), path);

    // Wine's desktop holds the picture the keys name until the next change:
    // a small one, for the tests that share it.
    const std::string small = Backslashed(images) + "a.bmp";
    wallturn::test::win32::SavedDesktopKeys::Set("wallpaper", small);
    systemWallpaper->SetDesktopWallpaper(small, wallturn::platform::Placement::Centred);
    EXPECT_TRUE(PumpUntil([&] { return SystemWallpaper() == small; }));
}

// With "Mask" the list, the preview and the system's call take every kind
// it names; without it, the same folder lists its bitmaps alone.
TEST_F(Win32ProgramTest, AMaskListsPreviewsAndAppliesTheKindsItNames)
{
    images.Write("c.jpg", wallturn::test::SmallJpeg());
    images.Write("d.png", wallturn::test::SmallPng());
    images.Write("e.webp", wallturn::test::SmallWebP());
    wallturn::test::win32::SavedDesktopKeys::Set("wallpaper", Backslashed(images) + "c.jpg");
    settings.Write("[Settings]\r\nScrollTime=5\r\nRandom=0\r\nImageDirectory=" + Backslashed(images)
                   + "\r\nMask=*.bmp;*.jpg;*.png;*.webp\r\n");
    UseTheSystemsWallpaperCall();
    Start();
    HWND list = Window(Options().imageList);
    // The fixture's a.bmp and b.bmp and the three files written above make five, one for each name
    // that the mask's four patterns let through.
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 5);
    ASSERT_EQ(Options().rotation.CurrentFile(), "c.jpg");
    EXPECT_TRUE(boxes.empty());
    DIBSECTION shown{};
    // GetObject fills the whole DIBSECTION only for a bitmap whose bits are kept in memory; for
    // another kind it returns a smaller size. The check therefore comes before bmBits is read.
    ASSERT_EQ(GetObjectA(wallturn::ui::Win32BitmapOf(Options().preview.Picture().Graphic()), sizeof shown, &shown),
              static_cast<int>(sizeof shown));
    // The rows are 32-bit pixels without padding, so the index is row times width plus column. In
    // a picture of 267 x 200 the middle is 100 * 267 + 133 = 26833.
    const std::uint32_t middle = static_cast<const std::uint32_t*>(
        shown.dsBm.bmBits)[shown.dsBm.bmHeight / 2 * shown.dsBm.bmWidth + shown.dsBm.bmWidth / 2];
    // The three shifts pick out the colour channels one at a time. JPEG is lossy, so each may
    // differ by up to 2 from the colour that was encoded.
    for (const int at : {0, 8, 16})
        EXPECT_NEAR(static_cast<int>(middle >> at & 0xFF), static_cast<int>(wallturn::test::SmallJpegColour >> at & 0xFF), 2)
            << std::hex << middle;

    SendMessageA(Window(Options().okButton), BM_CLICK, 0, 0);
    const std::string path = Backslashed(images) + "c.jpg";
    EXPECT_TRUE(PumpUntil([&] { return SystemWallpaper() == path; })) << SystemWallpaper();

    // Back to a bitmap for the tests that share the desktop, and to the
    // settings without the key: the same folder shows its two bitmaps.
    const std::string small = Backslashed(images) + "a.bmp";
    wallturn::test::win32::SavedDesktopKeys::Set("wallpaper", small);
    systemWallpaper->SetDesktopWallpaper(small, wallturn::platform::Placement::Centred);
    EXPECT_TRUE(PumpUntil([&] { return SystemWallpaper() == small; }));
    // The first program is gone before the settings are rewritten and the second is started, so
    // the folder is listed anew under the settings without a mask.
    program.reset();
    Pump();
    settings.Write("[Settings]\r\nScrollTime=5\r\nRandom=0\r\nImageDirectory=" + Backslashed(images) + "\r\n");
    // The JPEG is named as the wallpaper again on purpose. As it is not among the listed files
    // now, the first bitmap has to become the current one.
    wallturn::test::win32::SavedDesktopKeys::Set("wallpaper", path);
    Start();
    EXPECT_EQ(SendMessageA(Window(Options().imageList), LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(Options().rotation.CurrentFile(), "a.bmp") << "the JPEG is not listed";
}

// A tick onto a file that is no picture keeps the desktop as it was, and
// the tray icon's tip says so until a change succeeds.
TEST_F(Win32ProgramTest, TheTipSaysTheLastChangeFailedUntilOneSucceeds)
{
    const auto tip = [&] { return std::string(program->TrayIcon().Record().szTip); };
    // Calls the timer's handler directly, so no minute has to pass. With ScrollTime=1 each tick is
    // due to change the picture.
    const auto tick = [&] { Options().minuteTimer.OnTimer(&Options().minuteTimer); };
    // The expected text is taken from the program's own function, so the test checks when the tip
    // changes and not how it is worded.
    const std::string failed = wallturn::app::WallpaperTip::Text(wallturn::platform::WallpaperOutcome::Failed);
    // The listing goes by the name, so this file takes its turn. With random order off, the
    // rotation goes from b.bmp to c.bmp and then round to a.bmp.
    images.Write("c.bmp", "not a picture, though named as one");
    settings.Write("[Settings]\r\nScrollTime=1\r\nRandom=0\r\nImageDirectory=" + Backslashed(images) + "\r\n");
    UseTheSystemsWallpaperCall();
    Start();
    ASSERT_EQ(Options().rotation.CurrentFile(), "b.bmp");
    EXPECT_EQ(tip(), "Wallturn");
    const std::string shown = SystemWallpaper();

    tick(); // onto c.bmp
    EXPECT_TRUE(PumpUntil([&] { return tip() == failed; })) << tip();
    // Checked once the tip has changed, and so after the attempt has ended. Earlier, an unchanged
    // wallpaper might just mean that nothing had been tried yet.
    EXPECT_EQ(SystemWallpaper(), shown);

    tick(); // onto a.bmp
    EXPECT_TRUE(PumpUntil([&] { return tip() == "Wallturn"; })) << tip();
    EXPECT_EQ(SystemWallpaper(), Backslashed(images) + "a.bmp");
}

// ---- the end of the session ------------------------------------------------

TEST_F(Win32ProgramTest, EndOfTheSessionRunsTheCleanUpBeforeTheMessageReturns)
{
    Start();
    HWND application = program->ApplicationWindow().Handle();
    EXPECT_TRUE(SendMessageA(application, WM_QUERYENDSESSION, 0, 0)) << "nothing holds the session up";
    // WM_ENDSESSION also arrives when the log-off was called off, with FALSE in wParam. The
    // program may therefore not clean up on the message alone.
    SendMessageA(application, WM_ENDSESSION, FALSE, 0);
    EXPECT_FALSE(program->Application().Terminated()) << "a log-off called off changes nothing";

    // Asserted beforehand, so that its absence below can only be the result of the clean-up.
    ASSERT_TRUE(program->TrayIcon().Added());
    SendMessageA(application, WM_ENDSESSION, TRUE, 0);
    // No message is pumped: the process may end right here.
    EXPECT_TRUE(program->Application().Terminated());
    EXPECT_FALSE(program->TrayIcon().Added()) << "the tray icon is gone";
    EXPECT_FALSE(IsWindowVisible(program->OptionsWindow().Handle()));
    EXPECT_FALSE(Options().minuteTimer.Enabled());
    EXPECT_TRUE(Options().rotation.Catalogue().empty()) << "the rotation finished";
    EXPECT_TRUE(boxes.empty());
}

} // namespace
