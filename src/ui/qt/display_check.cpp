#include "ui/qt/display_check.h"

#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

namespace wallturn::ui {

namespace {

DisplayCheck* checking = nullptr;

void Say(const QString& why)
{
    std::fprintf(stderr, "wallturn: cannot show a window: %s\n", why.toLocal8Bit().constData());
    std::fflush(stderr);
}

QString Named(const char* variable)
{
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? QStringLiteral("%1 unset").arg(QLatin1String(variable))
                           : QStringLiteral("%1=%2").arg(QLatin1String(variable), value);
}

// Why Qt opened no display, from what it was told to open.
QString NoDisplay()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return QStringLiteral("Qt's platform \"%1\", named by QT_QPA_PLATFORM, could not be started")
            .arg(qEnvironmentVariable("QT_QPA_PLATFORM"));
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QStringLiteral("no display is named (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    return QStringLiteral("no display could be opened (%1, %2)").arg(Named("DISPLAY"), Named("WAYLAND_DISPLAY"));
}

// The pixels Qt's drawing writes into an X window, which it makes with the
// depth and the colour channels of the screen's own visual: true colour,
// its channels of these widths, in pixels of 16 or 32 bits. On anything else
// (an 8-bit screen, of any class) it has no image to paint into.
struct Pixels {
    int depth;
    int bitsPerPixel;
    int red, green, blue; // bits per channel
};
constexpr Pixels Drawable[] = {
    {15, 16, 5, 5, 5}, {16, 16, 5, 6, 5}, {24, 32, 8, 8, 8}, {30, 32, 10, 10, 10}, {32, 32, 8, 8, 8}, {32, 32, 10, 10, 10},
};

int Bits(uint32_t mask) { return static_cast<int>(std::bitset<32>(mask).count()); }

const char* ClassName(uint8_t visualClass)
{
    switch (visualClass) {
    case XCB_VISUAL_CLASS_STATIC_GRAY: return "StaticGray";
    case XCB_VISUAL_CLASS_GRAY_SCALE: return "GrayScale";
    case XCB_VISUAL_CLASS_STATIC_COLOR: return "StaticColor";
    case XCB_VISUAL_CLASS_PSEUDO_COLOR: return "PseudoColor";
    case XCB_VISUAL_CLASS_TRUE_COLOR: return "TrueColor";
    case XCB_VISUAL_CLASS_DIRECT_COLOR: return "DirectColor";
    }
    return "unknown";
}

const xcb_screen_t* ScreenOfDisplay(xcb_connection_t* connection)
{
    // The screen DISPLAY names, which Qt shows its windows on.
    char* host = nullptr;
    int display = 0;
    int number = 0;
    if (xcb_parse_display(nullptr, &host, &display, &number) == 0) number = 0;
    std::free(host);
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
    const xcb_screen_t* first = screen.data;
    for (; screen.rem > 0; xcb_screen_next(&screen), --number)
        if (number == 0) return screen.data;
    return first;
}

// Empty when the program's windows can be drawn on the X display; else why not.
QString RefusalOf(xcb_connection_t* connection)
{
    const xcb_screen_t* screen = ScreenOfDisplay(connection);
    if (screen == nullptr) return {};
    int depth = 0;
    const xcb_visualtype_t* visual = nullptr;
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem > 0 && !visual; xcb_depth_next(&d))
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual) {
                depth = d.data->depth;
                visual = v.data;
                break;
            }
    if (visual == nullptr) return {};
    int bitsPerPixel = 0;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f))
        if (f.data->depth == depth) bitsPerPixel = f.data->bits_per_pixel;

    const bool trueColour =
        visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR || visual->_class == XCB_VISUAL_CLASS_DIRECT_COLOR;
    for (const Pixels& pixels : Drawable)
        if (trueColour && pixels.depth == depth && pixels.bitsPerPixel == bitsPerPixel
            && pixels.red == Bits(visual->red_mask) && pixels.green == Bits(visual->green_mask)
            && pixels.blue == Bits(visual->blue_mask))
            return {};
    return QStringLiteral("the X display %1 shows %2-bit %3 pixels, and Wallturn draws only in true colour of 15 to "
                          "32 bits")
        .arg(qEnvironmentVariable("DISPLAY"))
        .arg(depth)
        .arg(QLatin1String(ClassName(visual->_class)));
}

} // namespace

DisplayCheck::DisplayCheck()
{
    checking = this;
    before_ = qInstallMessageHandler(&DisplayCheck::Receive);
}

DisplayCheck::~DisplayCheck() { PassOn(); }

bool DisplayCheck::CanDraw()
{
    PassOn();
    // A Wayland compositor takes the same buffers from every client: only an
    // X display differs in its pixels.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return true;
    const QString refusal = RefusalOf(x11->connection());
    if (refusal.isEmpty()) return true;
    Say(refusal);
    return false;
}

void DisplayCheck::Receive(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        // Qt would abort next; what it said before is no longer of use.
        Say(NoDisplay());
        std::_Exit(1);
    }
    const std::lock_guard lock(checking->heldLock_);
    checking->held_.push_back({type, QByteArray(context.category), text});
}

void DisplayCheck::PassOn()
{
    if (std::exchange(passedOn_, true)) return;
    qInstallMessageHandler(before_);
    std::vector<Held> held;
    {
        const std::lock_guard lock(heldLock_);
        held.swap(held_);
    }
    for (const Held& message : held) {
        const QMessageLogContext context(nullptr, 0, nullptr,
                                         message.category.isEmpty() ? nullptr : message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
}

} // namespace wallturn::ui
