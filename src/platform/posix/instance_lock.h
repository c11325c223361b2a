#pragma once
// What makes one running instance per user: a lock file with two one-byte
// ranges, each under an open-file-description lock. Such a lock belongs to
// one opening of the file, so two claims in one process exclude each other
// as two processes do, and the system lets go of it with a process that
// dies, so none is ever left behind.
//
//   - The claim range is held by a start while it looks for a running
//     instance and sets itself up: two starts at the same moment take turns.
//   - The running range is held by the running instance for as long as it
//     runs. It alone says whether an instance runs: whatever becomes of the
//     instance's socket (removed, replaced by a file, a link or another
//     process's socket), a later start still finds the running range held.
#include <chrono>
#include <string>

#include "platform/posix/descriptors.h"

namespace wallturn::platform::posix {

class InstanceLock {
public:
    enum class State {
        Running,     // this start holds the running range: it is the running instance
        AnotherRuns, // the running range is held by an instance that runs
        TimedOut,    // another start held the claim range all the time
        Unusable,    // the file cannot be made, opened or locked
    };

    // Opens `file` (made, readable and writable by the user only, when
    // missing; never through a link, and only a regular file of the user's)
    // and waits up to `timeout` for its claim range, then tries the running
    // range. Neither is given up before this object goes, or EndClaim.
    InstanceLock(std::string file, std::chrono::milliseconds timeout);
    // The running instance removes the file as it lets go, so that nothing
    // stays behind it; a start that was waiting for the removed file sees it
    // is gone and opens the next one.
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State Get() const { return state_; }
    // Why it is Unusable or TimedOut, for a message.
    const std::string& Failure() const { return failure_; }
    // Lets go of the claim range; the running range stays held.
    void EndClaim();

private:
    bool TakeRange(int byte);
    void ReleaseRange(int byte);
    bool SetRange(int byte, short type);
    // The file opened is still the one its name names.
    bool StillNamed() const;

    std::string file_;
    Descriptor fd_;
    State state_ = State::Unusable;
    std::string failure_;
};

} // namespace wallturn::platform::posix
