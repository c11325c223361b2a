#pragma once
// Directory operations behind the image list and the path box. Every call is
// given the folder it works in: the process's current directory is never
// changed, and is taken only where a call is given no folder (an empty one).
// Error codes are the Windows system error codes the program reports
// (2 file not found, 3 path not found, 4 too many open files, 5 access denied),
// so both platforms give the user the same messages.
#include <string>
#include <vector>

namespace wallturn::platform {

class DirectoryService {
public:
    virtual ~DirectoryService() = default;

    // `path` as seen from `folder`: a relative path joined to it, anything
    // else (and every path while `folder` is empty) unchanged.
    virtual std::string PathInFolder(const std::string& folder, const std::string& path) = 0;

    // The full path of the directory `dir` names as seen from `folder`, as
    // the system spells it once entered. Returns 0, or the code with which
    // entering the directory fails (`resolved` is then left alone). An empty
    // `dir` is no directory to go to: 0, and `resolved` left alone.
    virtual int ResolveDirectory(const std::string& folder, const std::string& dir, std::string& resolved) = 0;

    // Lists `folder`: the names of the normal (not hidden, not system)
    // regular files that match one of the ';'-separated wildcard patterns of
    // `mask` without regard to case, sorted without regard to case by the
    // user's locale. Returns 0 or an error code; `names` is only replaced on
    // success.
    virtual int ListFiles(const std::string& folder, const std::string& mask, std::vector<std::string>& names) = 0;

    // True when `path`, as seen from `folder`, names something that exists
    // and is not a directory. On Windows the system's find-first-file lookup
    // answers: a name with wildcards passes when its first match is a file,
    // and a file whose last-write time has no MS-DOS form (before 1980,
    // after 2107) does not.
    virtual bool FileExists(const std::string& folder, const std::string& path) = 0;
};

} // namespace wallturn::platform
