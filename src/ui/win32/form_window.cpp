#include "ui/win32/form_window.h"

#include "controls/application.h"
#include "ui/win32/control_window_factory.h"
#include "ui/win32/resource_pictures.h"

namespace wallturn::ui {

namespace {

constexpr const char* FormClass = "WallturnForm";
constexpr UINT FirstMenuCommand = 100;

DWORD StyleFor(const controls::TForm& form)
{
    // Fixed size: never a sizing border or a maximize box. Not clipping the
    // children: a group box leaves its inside to the window's background.
    if (!form.SystemMenu) return WS_POPUP | WS_CAPTION | WS_DLGFRAME;
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    if (form.MinimizeBox) style |= WS_MINIMIZEBOX;
    return style;
}

DWORD ExStyleFor(const controls::TForm& form)
{
    return form.SystemMenu ? 0 : WS_EX_DLGMODALFRAME;
}

} // namespace

void Win32FormWindow::RegisterWindowClass()
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = FormClass;
    RegisterClassA(&windowClass);
    RegisterControlWindowClasses();
}

Win32FormWindow::Win32FormWindow(controls::TForm& form, const Win32FormStyle& style, HWND owner,
                                 const controls::TMenuItem* menu)
    : form_(form), scale_(style.scale)
{
    RegisterWindowClass();
    if (menu != nullptr) BuildMenu(*menu);
    RECT frame{0, 0, scale_(form.ClientWidth), scale_(form.ClientHeight)};
    AdjustWindowRectEx(&frame, StyleFor(form), menu_ != nullptr, ExStyleFor(form));
    window_ = OwnedWindow(CreateWindowExA(ExStyleFor(form), FormClass, form.Caption().c_str(), StyleFor(form),
                                          CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                                          frame.bottom - frame.top, owner, menu_, GetModuleHandleA(nullptr), this));
    FitClientArea();
    if (!form.Icon.empty()) {
        if (HICON big = ProgramIcon(GetSystemMetrics(SM_CXICON)))
            SendMessageA(window_.Get(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
        if (HICON little = ProgramIcon(GetSystemMetrics(SM_CXSMICON)))
            SendMessageA(window_.Get(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(little));
    }
    BuildControls(style);

    changed_ = form_.Changed.Connect([this] { Sync(); });
    bringToFront_ = form_.BringToFrontRequested.Connect([this] { BringToFront(); });
    centre_ = form_.CentreRequested.Connect([this] { Centre(); });
    form_.ReportsDrawing = true;
    Sync();
}

// The members end in this order: the form's requests first, then the
// control windows' views, which give back the windows' own procedures, then
// the window itself with its children. The form may outlive its window:
// with the window gone, work given to the form runs at once again.
Win32FormWindow::~Win32FormWindow() { form_.ReportsDrawing = false; }

void Win32FormWindow::FitClientArea()
{
    // A menu bar that wraps takes more height than the frame allowed for.
    RECT client;
    GetClientRect(window_.Get(), &client);
    const int missingWidth = scale_(form_.ClientWidth) - (client.right - client.left);
    const int missingHeight = scale_(form_.ClientHeight) - (client.bottom - client.top);
    if (missingWidth == 0 && missingHeight == 0) return;
    RECT frame;
    GetWindowRect(window_.Get(), &frame);
    SetWindowPos(window_.Get(), nullptr, 0, 0, frame.right - frame.left + missingWidth,
                 frame.bottom - frame.top + missingHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32FormWindow::BuildControls(const Win32FormStyle& style)
{
    for (controls::TControl* control : form_.Controls()) {
        views_.push_back(
            MakeControlWindow(*control, form_.Application(), window_.Get(), style.FontOf(control->Name()), scale_));
    }
    for (const auto& view : views_) {
        const controls::TControl& model = view->Model();
        if (model.Parent != nullptr) {
            if (const Win32ControlWindow* parent = ViewOf(*model.Parent)) SetParent(view->Handle(), parent->Handle());
        }
        // Placed again, now in the right parent.
        view->Sync();
        view->ConnectInput(*this);
    }
}

void Win32FormWindow::BuildMenu(const controls::TMenuItem& menu)
{
    menu_ = CreateMenu();
    UINT next = FirstMenuCommand;
    for (const auto& item : menu.Items) {
        controls::TMenuItem* model = item.get();
        if (model->Items.empty()) {
            // A top-level command acts at once.
            commands_[next] = model;
            AppendMenuA(menu_, MF_STRING, next++, model->Caption.c_str());
            continue;
        }
        HMENU dropDown = CreatePopupMenu();
        dropDowns_[dropDown] = model;
        for (const auto& sub : model->Items) {
            commands_[next] = sub.get();
            AppendMenuA(dropDown, MF_STRING, next++, sub->Caption.c_str());
        }
        AppendMenuA(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(dropDown), model->Caption.c_str());
    }
}

Win32ControlWindow* Win32FormWindow::ViewOf(const controls::TControl& control) const
{
    for (const auto& view : views_)
        if (&view->Model() == &control) return view.get();
    return nullptr;
}

HWND Win32FormWindow::WindowOf(const controls::TControl& control) const
{
    const Win32ControlWindow* view = ViewOf(control);
    return view ? view->Handle() : nullptr;
}

UINT Win32FormWindow::CommandOf(const controls::TMenuItem& item) const
{
    for (const auto& [id, model] : commands_)
        if (model == &item) return id;
    return 0;
}

Win32ControlWindow* Win32FormWindow::ViewHolding(HWND window) const
{
    for (; window != nullptr && window != window_.Get(); window = GetParent(window))
        for (const auto& view : views_)
            if (view->Holds(window)) return view.get();
    return nullptr;
}

void Win32FormWindow::Run(const std::function<void()>& input) const
{
    form_.Application().Dispatch(input);
}

void Win32FormWindow::FocusArrived(Win32ControlWindow& control)
{
    if (form_.ActiveControl() == &control.Model()) return;
    Run([this, &control] { form_.FocusControl(&control.Model()); });
}

void Win32FormWindow::FormKey(Win32ControlWindow&, WPARAM key)
{
    switch (key) {
    case VK_TAB: {
        const bool forward = (GetKeyState(VK_SHIFT) & 0x8000) == 0;
        Run([this, forward] { form_.SelectNext(forward); });
        break;
    }
    case VK_RETURN:
        Run([this] { form_.KeyEnter(); });
        break;
    case VK_ESCAPE:
        Run([this] { form_.KeyEscape(); });
        break;
    default:
        break;
    }
}

bool Win32FormWindow::AccessKey(WPARAM character)
{
    if (character > 0x7F) return false;
    bool taken = false;
    Run([this, &taken, character] { taken = form_.KeyAccess(static_cast<char>(character)); });
    return taken;
}

void Win32FormWindow::Sync()
{
    char caption[256] = {};
    GetWindowTextA(window_.Get(), caption, sizeof caption);
    if (form_.Caption() != caption) SetWindowTextA(window_.Get(), form_.Caption().c_str());
    const bool wanted = form_.Visible() && !form_.Application().Minimized();
    const bool shown = IsWindowVisible(window_.Get()) != FALSE;
    if (wanted && !shown) {
        // A window manager may have iconified the window itself before the
        // application was minimized; it comes back restored.
        ShowWindow(window_.Get(), IsIconic(window_.Get()) ? SW_RESTORE : SW_SHOW);
    } else if (!wanted && shown) {
        const bool wasActive = GetActiveWindow() == window_.Get();
        ShowWindow(window_.Get(), SW_HIDE);
        if (wasActive) HandBackActivation();
    }
    if (wanted && form_.WindowState() == controls::TWindowState::Minimized && !IsIconic(window_.Get()))
        ShowWindow(window_.Get(), SW_MINIMIZE);
    SyncFocus();
}

void Win32FormWindow::SyncFocus()
{
    const controls::TControl* active = form_.ActiveControl();
    Win32ControlWindow* view = active ? ViewOf(*active) : nullptr;
    // Only the active window's controls take the focus: setting it in
    // another window would activate that window.
    if (view == nullptr || GetActiveWindow() != window_.Get()) return;
    if (ViewHolding(GetFocus()) == view) return;
    SetFocus(view->FocusTarget());
}

void Win32FormWindow::Centre()
{
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    RECT frame;
    GetWindowRect(window_.Get(), &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    SetWindowPos(window_.Get(), nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32FormWindow::BringToFront()
{
    // Asked for while the application is minimized (a click on the tray
    // icon), the window brings the application back with it.
    if (form_.Application().Minimized()) form_.Application().Restore();
    if (IsIconic(window_.Get())) ShowWindow(window_.Get(), SW_RESTORE);
    SetWindowPos(window_.Get(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(window_.Get());
    SetActiveWindow(window_.Get());
    SyncFocus();
}

LRESULT CALLBACK Win32FormWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32FormWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self == nullptr || !self->window_.Valid()) return DefWindowProcA(window, message, wParam, lParam);
    try {
        return self->Receive(message, wParam, lParam);
    } catch (...) {
        // Input reaches the model through Dispatch; nothing may unwind into
        // the system's dispatcher all the same.
        return 0;
    }
}

LRESULT Win32FormWindow::Receive(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND: {
        const auto from = reinterpret_cast<HWND>(lParam);
        if (from == nullptr) {
            const auto found = commands_.find(LOWORD(wParam));
            if (found != commands_.end()) {
                controls::TMenuItem* item = found->second;
                Run([item] { item->Click(); });
            }
            return 0;
        }
        if (Win32ControlWindow* view = ViewHolding(from)) {
            if (view->Command(from, HIWORD(wParam))) return 0;
        }
        break;
    }
    case WM_INITMENUPOPUP: {
        // A drop-down's own click comes as it opens.
        const auto found = dropDowns_.find(reinterpret_cast<HMENU>(wParam));
        if (found == dropDowns_.end()) break;
        controls::TMenuItem* item = found->second;
        Run([item] { item->Click(); });
        return 0;
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (Win32ControlWindow* view = ViewHolding(item->hwndItem)) {
            if (view->DrawItem(*item)) return TRUE;
        }
        break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        auto dc = reinterpret_cast<HDC>(wParam);
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) {
            Run([this] { form_.Activated(); });
            SyncFocus();
            // The focus is the model's to place, not the system's.
            return 0;
        }
        break;
    case WM_SETFOCUS:
        SyncFocus();
        return 0;
    case WM_PAINT:
        if (!drawnReported_) {
            const LRESULT painted = DefWindowProcA(window_.Get(), message, wParam, lParam);
            drawnReported_ = true;
            // The controls' windows are drawn now as well, not after the
            // messages that wait: the form hears of the drawing only once the
            // whole window is drawn, by a message of its own, so that what it
            // then does runs outside this drawing.
            RedrawWindow(window_.Get(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            GdiFlush();
            PostMessageA(window_.Get(), DrawnMessage, 0, 0);
            return painted;
        }
        break;
    case DrawnMessage:
        form_.Drawn();
        return 0;
    case WM_CLOSE:
        // The close box, the system menu's Close and Alt+F4: the model
        // decides (the main form ends the program, any other is hidden).
        Run([this] { form_.Close(); });
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_MINIMIZE) {
            // Minimizing concerns the application as a whole.
            controls::TApplication& application = form_.Application();
            Run([&application] { application.Minimize(); });
            return 0;
        }
        break;
    case WM_SIZE:
        // Iconified by some other way than the system command (a window
        // manager's own button): the application is minimized all the same.
        if (wParam == SIZE_MINIMIZED && form_.WindowState() != controls::TWindowState::Minimized
            && !form_.Application().Minimized()) {
            controls::TApplication& application = form_.Application();
            Run([&application] { application.Minimize(); });
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window_.Get(), message, wParam, lParam);
}

} // namespace wallturn::ui
