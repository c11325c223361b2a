#pragma once
// Directory operations behind the image list and the path box.
// Error codes are the Windows system error codes the program reports
// (2 file not found, 3 path not found, 4 too many open files, 5 access denied),
// so both platforms give the user the same messages.
#include <string>
#include <vector>

namespace wallturn::platform {

class DirectoryService {
public:
    virtual ~DirectoryService() = default;

    // Makes `dir` the process's current directory. Returns 0 or an error code.
    virtual int ChangeDirectory(const std::string& dir) = 0;

    // Lists the current directory: the names of the normal (not hidden, not
    // system) regular files that match one of the ';'-separated wildcard
    // patterns of `mask` without regard to case, sorted without regard to case
    // by the user's locale. Returns 0 or an error code; `names` is only
    // replaced on success.
    virtual int ListFiles(const std::string& mask, std::vector<std::string>& names) = 0;

    // True when `path` (relative paths against the current directory) names
    // something that exists and is not a directory. On Windows the system's
    // find-first-file lookup answers: a name with wildcards passes when its
    // first match is a file, and a file whose last-write time has no MS-DOS
    // form (before 1980, after 2107) does not.
    virtual bool FileExists(const std::string& path) = 0;
};

} // namespace wallturn::platform
