# What `cmake --install` puts in place for the Windows program, and the two
# packages `cpack` builds from it: an installer (NSIS) and a zip.
#
# The installer puts wallturn.exe in its folder (by default under Program
# Files), a Start-menu entry to start it and one to uninstall, and an entry in
# the system's list of installed programs. Its last page offers to start
# Wallturn at log-on (a shortcut in the Startup folder); a silent install
# (/S) does so only when given /AUTOSTART. The uninstaller removes all of
# these and leaves the settings (wallturn.ini and WIN.INI, in the Windows
# folder) alone. The zip holds the program alone: it needs no installing.
install(TARGETS wallturn RUNTIME DESTINATION .)

set(CPACK_GENERATOR NSIS ZIP)
# The NSIS script pieces below are passed on as they are written.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME Wallturn)
set(CPACK_PACKAGE_VENDOR "Wallturn developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Rotates the desktop wallpaper through a folder of bitmaps")
set(CPACK_PACKAGE_FILE_NAME wallturn-${PROJECT_VERSION}-win32)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Wallturn)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Wallturn)
set(CPACK_STRIP_FILES ON)
# The Start-menu entry: wallturn.exe, named "Wallturn", in a folder of that name.
set(CPACK_PACKAGE_EXECUTABLES wallturn Wallturn)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_DISPLAY_NAME Wallturn)
set(CPACK_NSIS_PACKAGE_NAME Wallturn)
set(CPACK_NSIS_INSTALLED_ICON_NAME wallturn.exe)
set(CPACK_NSIS_MUI_ICON ${PROJECT_BINARY_DIR}/src/ui/win32/wallturn.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_BINARY_DIR}/src/ui/win32/wallturn.ico)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MODIFY_PATH OFF)
# The finish page's second check box (the one meant for a read-me) asks for
# the start at log-on, unticked.
set(CPACK_NSIS_DEFINES [=[
  !include "FileFunc.nsh"
  !define MUI_FINISHPAGE_SHOWREADME ""
  !define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
  !define MUI_FINISHPAGE_SHOWREADME_TEXT "Start Wallturn when I log on"
  !define MUI_FINISHPAGE_SHOWREADME_FUNCTION StartAtLogOn
  Function StartAtLogOn
    CreateShortCut "$SMSTARTUP\Wallturn.lnk" "$INSTDIR\wallturn.exe" "--hidden"
  FunctionEnd
]=])
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS [=[
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/AUTOSTART" $R1
  IfErrors +2
    Call StartAtLogOn
]=])
# The installer's own registry key goes with its vendor's key, which would
# otherwise stay behind empty.
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS [=[
  Delete "$SMSTARTUP\Wallturn.lnk"
  DeleteRegKey SHCTX "Software\Wallturn developers\Wallturn"
  DeleteRegKey /ifempty SHCTX "Software\Wallturn developers"
]=])
include(CPack)
