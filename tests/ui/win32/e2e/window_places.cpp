// Tells where a running program's window and its child windows lie, as the
// system has them: the end-to-end test runs it beside the program under the
// same Wine server, for what a screenshot cannot measure.
//
//     window_places.exe TITLE
//
// prints "client WIDTH HEIGHT" for the largest shown top-level window of
// that title (not the program's own window of no size, which bears the
// same title), then "child CLASS LEFT TOP RIGHT BOTTOM TEXT" for each
// shown window inside it (in its client area's pixels). Exit status 1 when no
// such window is shown. It declares itself aware of the system's dpi, so
// that the system tells it the pixels the windows are drawn in.
#include <windows.h>

#include <cstdio>

namespace {

HWND found = nullptr;
LONG foundArea = -1;
const char* wanted = nullptr;

BOOL CALLBACK FindShown(HWND window, LPARAM)
{
    char title[256] = {};
    GetWindowTextA(window, title, sizeof title);
    if (!IsWindowVisible(window) || lstrcmpA(title, wanted) != 0) return TRUE;
    RECT client;
    GetClientRect(window, &client);
    if (client.right * client.bottom > foundArea) {
        found = window;
        foundArea = client.right * client.bottom;
    }
    return TRUE;
}

BOOL CALLBACK PrintChild(HWND child, LPARAM)
{
    if (!IsWindowVisible(child)) return TRUE;
    RECT place;
    GetWindowRect(child, &place);
    MapWindowPoints(HWND_DESKTOP, found, reinterpret_cast<POINT*>(&place), 2);
    char windowClass[64] = {};
    char text[256] = {};
    GetClassNameA(child, windowClass, sizeof windowClass);
    GetWindowTextA(child, text, sizeof text);
    std::printf("child %s %ld %ld %ld %ld %s\n", windowClass, place.left, place.top, place.right, place.bottom, text);
    return TRUE;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_places.exe TITLE\n");
        return 2;
    }
    SetProcessDPIAware();
    wanted = argv[1];
    EnumWindows(FindShown, 0);
    if (found == nullptr) return 1;
    RECT client;
    GetClientRect(found, &client);
    std::printf("client %ld %ld\n", client.right, client.bottom);
    EnumChildWindows(found, PrintChild, 0);
    return 0;
}
