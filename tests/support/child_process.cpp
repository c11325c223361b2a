/*
 * Carries a test body into a forked child and brings its integer back as the exit status. The same
 * fixed id serves the child that gives up root and the tree handed to it, so files passed over
 * beforehand belong to the user the body runs as.
 */
#include "support/child_process.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wallturn::test {

namespace {
constexpr uid_t Nobody = 65534;

bool DropRoot()
{
    if (geteuid() != 0) return true;
    // Groups go first: setgroups and setgid need the rights that setuid gives away.
    return setgroups(0, nullptr) == 0 && setgid(Nobody) == 0 && setuid(Nobody) == 0 && geteuid() == Nobody;
}
} // namespace

int RunInChild(const std::function<int()>& body, bool unprivileged)
{
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (unprivileged && !DropRoot()) _exit(ChildSetupFailed);
        int result = ChildThrew;
        try {
            result = body();
        } catch (...) {
        }
        _exit(result);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    // An exit status keeps only the low eight bits, so a body returning 256 would arrive as 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
