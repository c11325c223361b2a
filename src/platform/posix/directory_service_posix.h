#pragma once
// The POSIX directory service. The class itself is reached through
// CreateDirectoryService(); what is declared here is the one rule that tests
// must see apart from real directories: how a failed system call becomes the
// Windows error code the program reports.
#include <string>

namespace wallturn::platform::posix {

// The code for a directory that could not be entered or listed, given the
// errno of the failed call. `parentMissing` matters only for ENOENT: a missing
// directory is "file not found" (2), a missing directory inside a missing one
// "path not found" (3), as the Windows program reports them.
int DirectoryErrorCode(int errnum, bool parentMissing);

// Whether `dir`'s parent directory (what is left after its last component)
// is missing or is not a directory.
bool ParentDirectoryMissing(const std::string& dir);

} // namespace wallturn::platform::posix
