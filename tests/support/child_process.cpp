/*
 * Forks a child to run a test's function and turns the way it ended into one int. RunInChild is
 * StartInChild followed by a blocking WaitForChild; the result travels as the exit status, so
 * nothing the body changes in memory reaches the parent. GiveToUnprivilegedUser prepares files for
 * a child that gives up root.
 */
#include "support/child_process.h"

#include <cerrno>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wallturn::test {

namespace {
constexpr uid_t Nobody = 65534;

bool DropRoot()
{
    if (geteuid() != 0) return true;
    // The groups go first, because once setuid has succeeded the process no longer has the right
    // to change them.
    return setgroups(0, nullptr) == 0 && setgid(Nobody) == 0 && setuid(Nobody) == 0 && geteuid() == Nobody;
}
} // namespace

pid_t StartInChild(const std::function<int()>& body, bool unprivileged)
{
    const pid_t child = fork();
    if (child != 0) return child;
    if (unprivileged && !DropRoot()) _exit(ChildSetupFailed);
    int result = ChildThrew;
    try {
        result = body();
    } catch (...) {
    }
    _exit(result);
}

std::optional<int> WaitForChild(pid_t child, bool hang)
{
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(child, &status, hang ? 0 : WNOHANG);
        if (ended == child) break;
        if (ended == 0) return std::nullopt;
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunInChild(const std::function<int()>& body, bool unprivileged)
{
    const pid_t child = StartInChild(body, unprivileged);
    // The dereference holds because a blocking wait never yields std::nullopt.
    return child < 0 ? -1 : *WaitForChild(child);
}

void GiveToUnprivilegedUser(const std::filesystem::path& tree)
{
    if (geteuid() != 0) return;
    (void)lchown(tree.c_str(), Nobody, Nobody);
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(tree, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        (void)lchown(it->path().c_str(), Nobody, Nobody);
}

} // namespace wallturn::test
