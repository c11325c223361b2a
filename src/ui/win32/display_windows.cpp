#include <string>

#include "ui/win32/control_window_kinds.h"
#include "ui/win32/resource_pictures.h"
#include "ui/win32/win32_picture_decoder.h"

namespace wallturn::ui {

namespace {

constexpr const char* PaintedClass = "WallturnPainted";

// Null until WM_NCCREATE has stored the object, so callers check the result.
PaintedWindow* PaintedOf(HWND window)
{
    return reinterpret_cast<PaintedWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// Serves all self-painting windows. The catch keeps exceptions from unwinding into the system,
// which calls this procedure.
LRESULT CALLBACK PaintedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        switch (message) {
        case WM_NCCREATE: {
            const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            auto* control = static_cast<Win32ControlWindow*>(create->lpCreateParams);
            // The pointer was passed as Win32ControlWindow, so it is cast to that first and only
            // then to PaintedWindow. This works during creation because CreateMain is called from
            // PaintedWindow's own constructor body, where the object already is a PaintedWindow.
            // Paint is still pure virtual then, so it must not be called from here.
            SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(dynamic_cast<PaintedWindow*>(control)));
            // Goes on to DefWindowProcA, whose result lets the creation continue.
            break;
        }
        case WM_ERASEBKGND:
            return 1; // Paint covers every pixel
        case WM_PAINT: {
            PAINTSTRUCT paint;
            // BeginPaint also marks the window as painted. It is needed even when there is no
            // object to paint, or WM_PAINT would keep coming.
            HDC dc = BeginPaint(window, &paint);
            RECT area;
            // Paint gets the whole client area, not just the damaged part, so its layout does not
            // depend on what was uncovered; the device context clips the rest.
            GetClientRect(window, &area);
            if (PaintedWindow* painted = PaintedOf(window)) painted->Paint(dc, area);
            EndPaint(window, &paint);
            return 0;
        }
        // A panel holds other controls; what they report goes on to the form.
        case WM_COMMAND:
        case WM_DRAWITEM:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
            // The result has to travel back as well: for the colour messages it is the brush the
            // control is painted with. A panel inside a panel passes the message up one level at a
            // time.
            return SendMessageA(GetParent(window), message, wParam, lParam);
        default:
            break;
        }
    } catch (...) {
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void FillBackground(HDC dc, const RECT& area)
{
    // A system colour brush belongs to the system and is not deleted.
    FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
}

} // namespace

void RegisterPaintedClass()
{
    // Everything left at zero stays unset, including the background brush; Paint fills the
    // background instead. The user data slot exists in every window and needs no extra bytes.
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = PaintedProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = PaintedClass;
    RegisterClassA(&windowClass);
}

// ---- LabelWindow ------------------------------------------------------------

LabelWindow::LabelWindow(controls::TLabel& model, controls::TApplication& application, HWND parent, HFONT font,
                         DpiScale scale)
    : Win32ControlWindow(model, application, scale), label_(model), font_(font)
{
    CreateMain("STATIC", model.Caption().c_str(), WS_CLIPSIBLINGS | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, parent, font);
}

void LabelWindow::SyncContent()
{
    SetWindowTextA(Handle(), label_.Caption().c_str());
}

void LabelWindow::SyncGeometry()
{
    const RECT b = ScreenBounds();
    if (!label_.AutoSize()) {
        Win32ControlWindow::SyncGeometry();
        return;
    }
    // Sized to its text in the font it is drawn with.
    HDC dc = GetDC(Handle());
    const HGDIOBJ old = SelectObject(dc, font_);
    SIZE text{};
    const std::string& caption = label_.Caption();
    GetTextExtentPoint32A(dc, caption.c_str(), static_cast<int>(caption.size()), &text);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(Handle(), dc);
    SetWindowPos(Handle(), nullptr, b.left, b.top, text.cx, metrics.tmHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- PaintedWindow ----------------------------------------------------------

PaintedWindow::PaintedWindow(controls::TControl& model, controls::TApplication& application, HWND parent,
                             DWORD style, DpiScale scale)
    : Win32ControlWindow(model, application, scale)
{
    CreateMain(PaintedClass, "", WS_CLIPSIBLINGS | style, 0, parent, nullptr);
}

void PaintedWindow::SyncContent()
{
    // No erasing is asked for, as Paint fills the background itself.
    InvalidateRect(Handle(), nullptr, FALSE);
}

// ---- PanelWindow ------------------------------------------------------------

PanelWindow::PanelWindow(controls::TPanel& model, controls::TApplication& application, HWND parent, HFONT font,
                         DpiScale scale)
    : PaintedWindow(model, application, parent, WS_CLIPCHILDREN, scale), panel_(model), font_(font)
{
}

// Draws the background, up to two bevels and the caption. Each bevel shrinks r by one pixel, so
// the next bevel and the caption lie inside it. In a 100 by 50 panel the outer bevel runs along x
// 0 and 99, the inner one along x 1 and 98.
void PanelWindow::Paint(HDC dc, const RECT& area)
{
    FillBackground(dc, area);
    RECT r = area;
    // The outer bevel, then the inner one, one pixel each.
    for (const controls::TBevel bevel : {panel_.BevelOuter(), panel_.BevelInner()}) {
        // An absent bevel takes no room: the inner one then moves out to the panel's edge.
        if (bevel == controls::TBevel::None) continue;
        const bool lowered = bevel == controls::TBevel::Lowered;
        // Light seems to come from the top left, so a lowered bevel is dark there and a raised one
        // is light.
        HPEN topLeft = CreatePen(PS_SOLID, 1, GetSysColor(lowered ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT));
        HPEN bottomRight = CreatePen(PS_SOLID, 1, GetSysColor(lowered ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW));
        const HGDIOBJ old = SelectObject(dc, topLeft);
        // One continuous path, clockwise from the bottom left. LineTo leaves out its end point, so
        // the top right corner is not drawn until the second pen starts on it.
        MoveToEx(dc, r.left, r.bottom - 1, nullptr);
        LineTo(dc, r.left, r.top);
        LineTo(dc, r.right - 1, r.top);
        SelectObject(dc, bottomRight);
        LineTo(dc, r.right - 1, r.bottom - 1);
        // Ends one pixel past the left edge because the end point is left out; the bottom left
        // corner thus takes the second pen's colour.
        LineTo(dc, r.left - 1, r.bottom - 1);
        // The pens must be out of the device context before they are deleted.
        SelectObject(dc, old);
        DeleteObject(topLeft);
        DeleteObject(bottomRight);
        InflateRect(&r, -1, -1);
    }
    const std::string& caption = panel_.Caption();
    if (!caption.empty()) {
        const HGDIOBJ old = SelectObject(dc, font_);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        // Centred in what the bevels leave. DT_VCENTER works only together with DT_SINGLELINE, and
        // DT_NOPREFIX shows an ampersand as typed.
        DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &r,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
    }
}

// ---- ImageWindow ------------------------------------------------------------

ImageWindow::ImageWindow(controls::TImage& model, controls::TApplication& application, HWND parent,
                         DpiScale scale)
    : PaintedWindow(model, application, parent, 0, scale), image_(model)
{
    // The picture is read at the size the preview is drawn, so that it
    // stays as sharp as the screen allows, and laid out in those pixels.
    model.DrawnArea = [&model, scale] {
        const RECT drawn = scale.Rect(model.BoundsRect());
        return controls::PictureSize{drawn.right - drawn.left, drawn.bottom - drawn.top};
    };
}

void ImageWindow::Paint(HDC dc, const RECT& area)
{
    // Without a picture the panel's background shows.
    FillBackground(dc, area);
    HBITMAP bitmap = Win32BitmapOf(image_.Picture().Graphic());
    if (bitmap == nullptr) return;
    const controls::Bounds screen = image_.ScreenRect();
    // Black whatever the colour scheme, as a desktop's bars are.
    if (screen.width > 0 && screen.height > 0)
        BitBlt(dc, screen.left, screen.top, screen.width, screen.height, nullptr, 0, 0, BLACKNESS);
    const controls::Bounds at = image_.PictureRect();
    const int width = image_.Picture().Width();
    const int height = image_.Picture().Height();
    HDC source = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(source, bitmap);
    if (at.width == width && at.height == height) {
        BitBlt(dc, at.left, at.top, width, height, source, 0, 0, SRCCOPY);
    } else {
        SetStretchBltMode(dc, HALFTONE);
        SetBrushOrgEx(dc, 0, 0, nullptr);
        StretchBlt(dc, at.left, at.top, at.width, at.height, source, 0, 0, width, height, SRCCOPY);
    }
    SelectObject(source, old);
    DeleteDC(source);
}

// ---- ResourceImageWindow ----------------------------------------------------

ResourceImageWindow::ResourceImageWindow(controls::TResourceImage& model, controls::TApplication& application,
                                         HWND parent, DpiScale scale)
    : PaintedWindow(model, application, parent, 0, scale), image_(model)
{
}

void ResourceImageWindow::Paint(HDC dc, const RECT& area)
{
    FillBackground(dc, area);
    const XpmPicture* picture = ResourcePicture(image_.Resource());
    if (picture == nullptr) return;
    const int width = scale_(picture->width);
    const int height = scale_(picture->height);
    int x = 0;
    int y = 0;
    if (image_.Center()) {
        x = (area.right - area.left - width) / 2;
        y = (area.bottom - area.top - height) / 2;
    }
    DrawResourcePicture(dc, x, y, width, height, image_.Resource());
}

} // namespace wallturn::ui
