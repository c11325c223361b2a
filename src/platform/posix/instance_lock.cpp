/*
 * Decides at start whether this process is the one running instance, using write locks on two
 * single bytes of a file. A start first takes the claim byte, so that starts take turns, and then
 * tries the running byte, whose holder is the running instance. The constructor retries until it
 * has an answer or the deadline passes, and leaves the outcome in state_ and failure_. EndClaim
 * then lets the next start through, while the running byte stays locked until the descriptor
 * closes.
 */
#include "platform/posix/instance_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

namespace wallturn::platform::posix {

namespace {

constexpr int ClaimByte = 0;
constexpr int RunningByte = 1;
constexpr auto RetryPause = std::chrono::milliseconds(5);

bool HeldElsewhere(int error) { return error == EAGAIN || error == EACCES || error == EINTR; }

} // namespace

InstanceLock::InstanceLock(std::string file, std::chrono::milliseconds timeout) : file_(std::move(file))
{
    // The deadline is tested only after an attempt, so a timeout of zero still tries once.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Without blocking: a FIFO put in its place must not hold the start.
        fd_ = Descriptor(::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, S_IRUSR | S_IWUSR));
        if (!fd_.Valid()) {
            failure_ = errno == ELOOP ? file_ + " is a symbolic link"
                                      : file_ + " cannot be opened: " + std::strerror(errno);
            return;
        }
        struct stat info {};
        if (::fstat(fd_.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
            failure_ = file_ + " is not a regular file of this user";
            fd_.Close();
            return;
        }
        if (TakeRange(ClaimByte)) {
            // The running instance removes the file as it ends: a lock on
            // the removed file guards nothing, the next one is opened.
            if (StillNamed()) {
                if (TakeRange(RunningByte)) {
                    // Asked again because the previous holder may have unlinked the file and
                    // closed it after the first check, which is what freed this byte.
                    if (StillNamed()) {
                        state_ = State::Running;
                        return;
                    }
                } else if (HeldElsewhere(errno)) {
                    // The descriptor stays open, so the claim is still held here until EndClaim.
                    state_ = State::AnotherRuns;
                    return;
                } else {
                    break;
                }
            }
        } else if (!HeldElsewhere(errno)) {
            break;
        }
        fd_.Close();
        if (std::chrono::steady_clock::now() >= deadline) {
            state_ = State::TimedOut;
            failure_ = "another start held " + file_ + " for "
                + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()) + " s";
            return;
        }
        std::this_thread::sleep_for(RetryPause);
    }
    // A file system without such locks: no guard.
    failure_ = file_ + " cannot be locked: " + std::strerror(errno);
    fd_.Close();
}

InstanceLock::~InstanceLock()
{
    // Still locked while it is removed: closing lets go of both ranges.
    if (state_ == State::Running && StillNamed()) ::unlink(file_.c_str());
}

void InstanceLock::EndClaim()
{
    if (fd_.Valid()) ReleaseRange(ClaimByte);
}

bool InstanceLock::TakeRange(int byte) { return SetRange(byte, F_WRLCK); }

void InstanceLock::ReleaseRange(int byte) { SetRange(byte, F_UNLCK); }

bool InstanceLock::SetRange(int byte, short type)
{
    // Zeroed because F_OFD_SETLK demands an l_pid of 0.
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = byte;
    range.l_len = 1;
    return ::fcntl(fd_.Get(), F_OFD_SETLK, &range) == 0;
}

bool InstanceLock::StillNamed() const
{
    // lstat, so that a link put under the name is compared itself, not its target.
    struct stat opened {}, named {};
    return ::fstat(fd_.Get(), &opened) == 0 && ::lstat(file_.c_str(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

} // namespace wallturn::platform::posix
