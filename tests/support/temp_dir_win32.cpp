// Creating and removing the folder on Windows.
#include "support/temp_dir.h"

#include <windows.h>

#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace wallturn::test {

TempDir::TempDir()
{
    // Shared by all objects of the process and raised on each attempt, so two directories made
    // within one clock tick still get different names.
    static unsigned serial = 0;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::wstring name = L"wallturn-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(++serial) + L"-" + std::to_wstring(GetTickCount());
        const std::filesystem::path candidate = base / name;
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            path_ = candidate;
            return;
        }
        // Only a name already taken is worth another try; other errors would most likely repeat.
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir()
{
    // Read-only, hidden and system files refuse to be deleted; tests leave
    // such files behind on purpose.
    std::error_code ec;
    // The root is put in by hand because the iterator yields only what lies below it.
    std::vector<std::filesystem::path> entries{path_};
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        entries.push_back(it->path());
    // Setting the normal attribute replaces the others, so this has to come before the removal.
    for (const std::filesystem::path& entry : entries)
        SetFileAttributesW(entry.c_str(), FILE_ATTRIBUTE_NORMAL);
    // Errors go into the code, as a destructor must not let a filesystem exception out.
    std::filesystem::remove_all(path_, ec);
}

} // namespace wallturn::test
