#pragma once
// The profile files of a rotation test: the real files, in a folder of the
// test's own.
#include <string>

#include "platform/posix/profile_service_posix.h"
#include "support/temp_dir.h"

namespace wallturn::test {

class ScratchProfileFiles {
public:
    platform::ProfileService& Service() { return files_; }
    // Replaces `file` ("wallturn.ini", "WIN.INI") with `text`.
    void Write(const std::string& file, const std::string& text) const { folder_.Write(file, text); }

private:
    TempDir folder_;
    platform::posix::PosixProfileService files_{folder_.Path().string()};
};

} // namespace wallturn::test
