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
set(CMAKE_FIND_ROOT_PATH /usr/${WALLTURN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CXX_STANDARD 20 CACHE STRING "")
set(CMAKE_CXX_STANDARD_REQUIRED ON CACHE BOOL "")

# The .exe files must run on a bare Windows (and under Wine) without the
# compiler's runtime DLLs next to them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# The ANSI entry points (the ...A functions) and Windows XP's API level.
add_compile_definitions(_WIN32_WINNT=0x0501 WINVER=0x0501 NOMINMAX)

# Tests run through Wine; CTest and gtest_discover_tests use this launcher.
find_program(WALLTURN_WINE NAMES wine)
if(WALLTURN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WALLTURN_WINE} CACHE FILEPATH "Runs the cross-built programs")
endif()
