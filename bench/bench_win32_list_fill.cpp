// Three ways of putting n names into a Win32 list box, run under Wine or on
// Windows, each timed from an empty list box to the list drawn with its last
// row selected, and each with the memory it adds to the process:
//   add-each     LB_ADDSTRING per name with redraw off (the plain way)
//   add-reserved the same after LB_INITSTORAGE has reserved the whole list
//   no-data      an owner-drawn list box without data (LBS_NODATA), told
//                only the count with LB_SETCOUNT; rows are drawn from the
//                program's own names
// beside the floor: copying the n names into a vector of strings, the least
// any list that holds its own texts must do.
//
//   bench_win32_list_fill [N...]     (100000 1000000 by default)
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::vector<std::string>* drawnNames = nullptr;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (drawnNames != nullptr && item->itemID < drawnNames->size()) {
            const std::string& name = (*drawnNames)[item->itemID];
            const bool selected = (item->itemState & ODS_SELECTED) != 0;
            FillRect(item->hDC, &item->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
            SetBkMode(item->hDC, TRANSPARENT);
            SetTextColor(item->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            RECT text = item->rcItem;
            DrawTextA(item->hDC, name.c_str(), static_cast<int>(name.size()), &text, DT_SINGLELINE | DT_NOPREFIX);
        }
        return TRUE;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

double NowMs()
{
    LARGE_INTEGER now;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

double PrivateMb()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return static_cast<double>(counters.PagefileUsage) / (1024.0 * 1024.0);
}

std::vector<std::string> Names(int count)
{
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count));
    char name[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "IMG_%07d.bmp", i);
        names.emplace_back(name);
    }
    return names;
}

enum class Way { AddEach, AddReserved, NoData };

struct Figures {
    double ms;
    double addedMb;
};

Figures Fill(HWND parent, const std::vector<std::string>& names, Way way)
{
    DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
    style |= way == Way::NoData ? LBS_NODATA | LBS_OWNERDRAWFIXED : LBS_HASSTRINGS;
    HWND list = CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "", style, 0, 0, 193, 73, parent, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    SendMessageA(list, LB_SETITEMHEIGHT, 0, 13);
    UpdateWindow(list);
    const double memoryBefore = PrivateMb();
    const double start = NowMs();
    const auto count = static_cast<WPARAM>(names.size());
    if (way == Way::NoData) {
        drawnNames = &names;
        SendMessageA(list, LB_SETCOUNT, count, 0);
    } else {
        SendMessageA(list, WM_SETREDRAW, FALSE, 0);
        if (way == Way::AddReserved) {
            std::size_t bytes = 0;
            for (const std::string& name : names) bytes += name.size() + 1;
            SendMessageA(list, LB_INITSTORAGE, count, static_cast<LPARAM>(bytes));
        }
        for (const std::string& name : names) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        SendMessageA(list, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list, nullptr, TRUE);
    }
    SendMessageA(list, LB_SETCURSEL, count - 1, 0);
    UpdateWindow(list);
    const double ms = NowMs() - start;
    const Figures figures{ms, PrivateMb() - memoryBefore};
    if (SendMessageA(list, LB_GETCOUNT, 0, 0) != static_cast<LRESULT>(count) ||
        SendMessageA(list, LB_GETCURSEL, 0, 0) != static_cast<LRESULT>(count - 1)) {
        std::fprintf(stderr, "the list box does not hold every name\n");
        std::exit(1);
    }
    DestroyWindow(list);
    drawnNames = nullptr;
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {100000, 1000000};

    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = ParentProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "BenchListParent";
    RegisterClassA(&windowClass);
    HWND parent = CreateWindowExA(0, "BenchListParent", "bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);

    std::printf("%10s %14s %12s %14s %12s\n", "names", "way", "ms", "ratio to floor", "added MB");
    for (const int count : counts) {
        const std::vector<std::string> names = Names(count);
        const double floorStart = NowMs();
        std::vector<std::string> copy(names);
        const double floorMs = NowMs() - floorStart;
        std::printf("%10d %14s %12.1f %14s %12s\n", count, "floor (copy)", floorMs, "1.00", "-");
        copy.clear();
        copy.shrink_to_fit();
        const struct {
            Way way;
            const char* label;
        } ways[] = {{Way::AddEach, "add-each"}, {Way::AddReserved, "add-reserved"}, {Way::NoData, "no-data"}};
        for (const auto& way : ways) {
            const Figures figures = Fill(parent, names, way.way);
            std::printf("%10d %14s %12.1f %14.2f %12.1f\n", count, way.label, figures.ms, figures.ms / floorMs,
                        figures.addedMb);
        }
    }
    DestroyWindow(parent);
    return 0;
}
