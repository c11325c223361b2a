#pragma once
// A real directory under the system's temporary folder, removed with
// everything in it when the object goes out of scope.
#include <filesystem>
#include <string>

namespace wallturn::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The path with a final slash, as the program holds directories.
    std::string WithSlash() const { return path_.string() + "/"; }

    // Writes `content` to `name` (relative to the directory), creating folders.
    std::filesystem::path Write(const std::string& name, const std::string& content = {}) const;
    std::string Read(const std::string& name) const;

private:
    std::filesystem::path path_;
};

// Restores the process's current directory when it goes out of scope, for
// a test that changes it itself.
class CurrentDirectoryGuard {
public:
    CurrentDirectoryGuard() : saved_(std::filesystem::current_path()) {}
    ~CurrentDirectoryGuard() { std::filesystem::current_path(saved_); }

private:
    std::filesystem::path saved_;
};

} // namespace wallturn::test
