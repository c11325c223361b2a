/*
 * Turns the program's start at log-in on and off through one registry value of the current user.
 * The factory finds the running program's own path, the object keeps it, and switching on stores
 * it as a command line. Nothing is cached: each call opens the key anew, with just the access
 * right it needs.
 */
#include "platform/win32/log_in_start_win32.h"

#include <windows.h>

namespace wallturn::platform::win32 {

std::string RunCommand(const std::string& programPath)
{
    // The quotes keep a path with spaces in one piece.
    return "\"" + programPath + "\" --hidden";
}

bool Win32LogInStart::Enabled()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, RunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    const bool found = RegQueryValueExA(key, RunValue, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
}

bool Win32LogInStart::SetEnabled(bool enabled)
{
    HKEY key = nullptr;
    if (!enabled) {
        const LONG opened = RegOpenKeyExA(HKEY_CURRENT_USER, RunKey, 0, KEY_SET_VALUE, &key);
        if (opened == ERROR_FILE_NOT_FOUND) return true;
        if (opened != ERROR_SUCCESS) return false;
        const LONG deleted = RegDeleteValueA(key, RunValue);
        RegCloseKey(key);
        return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
    }
    if (RegCreateKeyExA(HKEY_CURRENT_USER, RunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const std::string command = RunCommand(programPath_);
    // REG_SZ data includes its ending NUL, hence the + 1: for C:\a.exe the command has 19
    // characters and 20 bytes are stored.
    const LONG set = RegSetValueExA(key, RunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                                    static_cast<DWORD>(command.size() + 1));
    RegCloseKey(key);
    return set == ERROR_SUCCESS;
}

std::string Win32LogInStart::Where() const
{
    return std::string("HKEY_CURRENT_USER\\") + RunKey;
}

} // namespace wallturn::platform::win32

namespace wallturn::platform {

std::unique_ptr<LogInStart> CreateLogInStart()
{
    char path[MAX_PATH + 1] = {};
    // A path too long for the buffer comes back cut, with the buffer's size (261) as its length;
    // that exceeds MAX_PATH (260), so the bare name is used, as after a failure (0).
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH + 1);
    return std::make_unique<win32::Win32LogInStart>(length > 0 && length <= MAX_PATH ? std::string(path, length)
                                                                                      : std::string("wallturn.exe"));
}

} // namespace wallturn::platform
