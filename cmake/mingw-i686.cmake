# Cross build of the 32-bit Windows program with MinGW-w64 (Debian's
# g++-mingw-w64-i686). Use: cmake -S . -B build-mingw
#   -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(WALLTURN_MINGW_PREFIX i686-w64-mingw32 CACHE STRING "Prefix of the MinGW-w64 tools")
# The POSIX thread model: GoogleTest needs std::mutex, which GCC 12 offers
# on MinGW only with it. Its winpthread library is linked in statically below.
find_program(CMAKE_CXX_COMPILER NAMES ${WALLTURN_MINGW_PREFIX}-g++-posix REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${WALLTURN_MINGW_PREFIX}-gcc-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${WALLTURN_MINGW_PREFIX}-windres REQUIRED)
# Install and CPack strip with these; the import check reads with objdump.
find_program(CMAKE_STRIP NAMES ${WALLTURN_MINGW_PREFIX}-strip REQUIRED)
find_program(CMAKE_OBJDUMP NAMES ${WALLTURN_MINGW_PREFIX}-objdump REQUIRED)
set(CMAKE_FIND_ROOT_PATH /usr/${WALLTURN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CXX_STANDARD 20 CACHE STRING "")
set(CMAKE_CXX_STANDARD_REQUIRED ON CACHE BOOL "")

# The .exe files must run on a bare Windows (and under Wine) without the
# compiler's runtime DLLs next to them.
#
# Windows Vista is the oldest system they run on: the static runtime of the
# POSIX thread model calls GetTickCount64, which Windows XP lacks. The
# headers offer Vista's API and no later one, and the executables say so in
# their headers (subsystem and OS version 6.0), so that an older system
# refuses them at once instead of failing on a missing entry point.
# tests/ui/win32/check_imports.py checks what the program imports.
set(CMAKE_EXE_LINKER_FLAGS_INIT
  "-static -static-libgcc -static-libstdc++ -Wl,--major-subsystem-version,6,--minor-subsystem-version,0,--major-os-version,6,--minor-os-version,0")
# Release builds carry no symbols or debug sections (the static runtime's
# own would more than double the program's size).
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_EXE_LINKER_FLAGS_MINSIZEREL_INIT "-s")
# The ANSI entry points (the ...A functions) and Windows Vista's API level.
add_compile_definitions(_WIN32_WINNT=0x0600 WINVER=0x0600 NOMINMAX)

# Tests run through Wine; CTest and gtest_discover_tests use this launcher.
find_program(WALLTURN_WINE NAMES wine)
if(WALLTURN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WALLTURN_WINE} CACHE FILEPATH "Runs the cross-built programs")
endif()
