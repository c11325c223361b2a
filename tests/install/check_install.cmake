# Installs the build into a staging folder the way a package build does
# (prefix /usr, DESTDIR) and checks that exactly the program, its desktop
# and picture modules, its menu entry and its icon arrive, each usable by a
# desktop.
#
#   cmake -DBUILD_DIR=... -DCONFIG=... -DSTAGING=... -DPROGRAM=... -DMODULES=desktops;pictures -P check_install.cmake

cmake_minimum_required(VERSION 3.25)

function(fail)
  string(JOIN "" message ${ARGN})
  message(FATAL_ERROR "${message}")
endfunction()

file(REMOVE_RECURSE "${STAGING}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGING} ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix /usr --config "${CONFIG}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  fail("cmake --install failed (${result}):\n${output}")
endif()

set(expected
  usr/bin/wallturn
  usr/lib/wallturn/wallturn-desktops.so
  usr/lib/wallturn/wallturn-pictures.so
  usr/share/applications/wallturn.desktop
  usr/share/icons/hicolor/32x32/apps/wallturn.png)
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${STAGING}" "${STAGING}/*")
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
  string(REPLACE ";" "\n  " got "${installed}")
  string(REPLACE ";" "\n  " want "${expected}")
  fail("installed files differ\n got:\n  ${got}\n expected:\n  ${want}")
endif()

# The program: the one that was built, and executable.
file(SHA256 "${STAGING}/usr/bin/wallturn" installed_hash)
file(SHA256 "${PROGRAM}" built_hash)
if(NOT installed_hash STREQUAL built_hash)
  fail("usr/bin/wallturn is not the program built at ${PROGRAM}")
endif()
execute_process(COMMAND test -x "${STAGING}/usr/bin/wallturn" RESULT_VARIABLE not_executable)
if(not_executable)
  fail("usr/bin/wallturn is not executable")
endif()

# The modules: the ones that were built, where the program looks for them
# (../lib/wallturn from its own folder).
foreach(module ${MODULES})
  get_filename_component(name "${module}" NAME)
  file(SHA256 "${STAGING}/usr/bin/../lib/wallturn/${name}" installed_module_hash)
  file(SHA256 "${module}" built_module_hash)
  if(NOT installed_module_hash STREQUAL built_module_hash)
    fail("usr/lib/wallturn/${name} is not the module built at ${module}")
  endif()
endforeach()

# The menu entry starts the installed program by name and names the icon.
file(STRINGS "${STAGING}/usr/share/applications/wallturn.desktop" entry)
list(GET entry 0 group)
if(NOT group STREQUAL "[Desktop Entry]")
  fail("wallturn.desktop does not begin with [Desktop Entry]: ${group}")
endif()
foreach(line Type=Application Name=Wallturn Exec=wallturn Icon=wallturn)
  if(NOT line IN_LIST entry)
    fail("wallturn.desktop lacks the line ${line}")
  endif()
endforeach()
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} "${STAGING}/usr/share/applications/wallturn.desktop"
    RESULT_VARIABLE invalid OUTPUT_VARIABLE report ERROR_VARIABLE report)
  if(invalid OR report)
    fail("desktop-file-validate: ${report}")
  endif()
endif()

# The icon: a PNG of the size of the theme folder it lies in.
file(READ "${STAGING}/usr/share/icons/hicolor/32x32/apps/wallturn.png" head LIMIT 24 HEX)
string(SUBSTRING "${head}" 0 16 signature)
string(SUBSTRING "${head}" 24 8 chunk)
string(SUBSTRING "${head}" 32 16 size)
if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT chunk STREQUAL "49484452")
  fail("wallturn.png is not a PNG file (starts ${head})")
endif()
if(NOT size STREQUAL "0000002000000020")
  fail("wallturn.png is not 32 x 32 pixels (IHDR size ${size})")
endif()
message(STATUS "installed: ${installed}")
