# What `cmake --install` puts where a Linux desktop looks for it: the program,
# its desktop and picture modules (in a folder of their own, where the program
# looks for them relative to its own place), its menu entry and its icon in the hicolor
# theme, and nothing else; and the
# Debian package that `cpack -G DEB` builds from the same files.
if(NOT TARGET wallturn)
  return()
endif()
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/InstallWindows.cmake)
  return()
endif()

include(GNUInstallDirs)
find_package(Qt6 REQUIRED COMPONENTS Gui)

# The icon theme wants a PNG; the program's own icon is an XPM, so the build
# converts it and the two cannot drift apart.
add_executable(picture_to_png ${PROJECT_SOURCE_DIR}/tools/picture_to_png.cpp)
target_link_libraries(picture_to_png PRIVATE Qt6::Gui)
wallturn_warnings(picture_to_png)
set(WALLTURN_ICON_PNG ${PROJECT_BINARY_DIR}/resources/wallturn.png)
add_custom_command(OUTPUT ${WALLTURN_ICON_PNG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/resources
  COMMAND picture_to_png ${PROJECT_SOURCE_DIR}/resources/wallturn.xpm ${WALLTURN_ICON_PNG}
  DEPENDS picture_to_png ${PROJECT_SOURCE_DIR}/resources/wallturn.xpm
  COMMENT "Converting the program icon to PNG")
add_custom_target(wallturn_icon_png ALL DEPENDS ${WALLTURN_ICON_PNG})

install(TARGETS wallturn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS wallturn_desktops wallturn_pictures LIBRARY DESTINATION ${WALLTURN_MODULE_INSTALL_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/wallturn.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${WALLTURN_ICON_PNG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wallturn)
set(CPACK_PACKAGE_VENDOR "Wallturn developers")
set(CPACK_PACKAGE_CONTACT "Wallturn developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Rotates the desktop wallpaper through a folder of bitmaps")
set(CPACK_PACKAGE_DESCRIPTION
  "Wallturn makes the next bitmap of a folder, in order or at random, the desktop wallpaper every few minutes, tiled or centred. It lives in the notification area; its options window picks the folder, the interval, the order and the tiling.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The run-time dependencies (Qt 6, Xlib, GIO, the picture libraries) are read
# off the program's and the modules' own links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The windows are laid out for this font; shlibdeps cannot see a font.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)
