// The memory that reading one folder leaves in wallturn.exe's process, beside
// its floor: the system's own enumeration of the same folder
// (FindFirstFileW / FindNextFileW, nothing kept). Run under Wine or on
// Windows:
//
//   win32_listing_memory DIR
//
// Each is measured in a fresh process of its own (this program started again
// with --one), since a second enumeration reuses what the first left behind.
// Printed: the resident memory each adds per file, and the listing's part
// above the floor, which is what the program's own names cost.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/name_list.h"
#include "platform/directory_service.h"
#include "platform/platform.h"

namespace {

using namespace wallturn;

SIZE_T WorkingSet()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.WorkingSetSize;
}

// The folder's entries as the system hands them out, none of them kept.
long Enumerate()
{
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(L"*.bmp", &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    long count = 0;
    do ++count;
    while (FindNextFileW(search, &found));
    FindClose(search);
    return count;
}

// Run in the child: the kibibytes the one way adds, as the exit code.
int MeasureOne(const std::string& way)
{
    const SIZE_T before = WorkingSet();
    core::NameList kept;
    if (way == "floor") {
        Enumerate();
    } else {
        const std::unique_ptr<platform::DirectoryService> directories = platform::CreateDirectoryService();
        std::vector<std::string> names;
        if (directories->ListFiles("", "*.bmp", names) != 0) return -1;
        kept = core::NameList(std::move(names));
    }
    const SIZE_T after = WorkingSet();
    return after > before ? static_cast<int>((after - before) / 1024) : 0;
}

long InChild(const char* self, const std::string& way, const char* dir)
{
    std::string command = std::string("\"") + self + "\" --one " + way + " \"" + dir + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child))
        return -1;
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return static_cast<long>(static_cast<int>(code));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--one") == 0) {
        if (!SetCurrentDirectoryA(argv[3])) return -1;
        return MeasureOne(argv[2]);
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: win32_listing_memory DIR\n");
        return 2;
    }
    if (!SetCurrentDirectoryA(argv[1])) {
        std::fprintf(stderr, "win32_listing_memory: cannot enter %s\n", argv[1]);
        return 1;
    }
    const long files = Enumerate();
    const long floorKib = InChild(argv[0], "floor", argv[1]);
    const long listingKib = InChild(argv[0], "listing", argv[1]);
    if (files <= 0 || floorKib < 0 || listingKib < 0) {
        std::fprintf(stderr, "win32_listing_memory: no bitmaps listed in %s\n", argv[1]);
        return 1;
    }
    const double floor = floorKib * 1024.0 / static_cast<double>(files);
    const double listing = listingKib * 1024.0 / static_cast<double>(files);
    std::printf("%ld bitmaps: resident memory added per file\n", files);
    std::printf("  the system's enumeration, nothing kept (floor)  %6.0f B\n", floor);
    std::printf("  the program's listing, its names kept           %6.0f B  (%.2f x the floor)\n", listing,
                listing / floor);
    std::printf("  the names' own part                             %6.0f B\n", listing - floor);
    return 0;
}
