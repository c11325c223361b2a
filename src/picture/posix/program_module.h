#pragma once
// The program's own modules (its desktops, its picture decoders): shared
// objects of the same build that it loads when something first needs them,
// so that their libraries cost nothing at start. One rule finds them all:
// beside the program (the build folder), or where the install put them,
// found from the program's own place, so that no other file of that name is
// ever loaded.
#include <string>

namespace wallturn::picture {

// A module's entry point, or why there is none.
struct ProgramModule {
    void* entry = nullptr;
    std::string problem; // when there is no entry
};

// Loads the module `file` (once per process: the dynamic linker keeps it,
// and the caller keeps what it got) and finds `entryName` in it. A module
// is never unloaded: its objects outlive the call that loaded it. Never
// throws but for memory.
ProgramModule LoadProgramModule(const char* file, const char* entryName);

} // namespace wallturn::picture
