#pragma once
// Running a piece of a test in a forked child, for conditions the test process
// itself must not be left in (a lowered open-file limit) or cannot be in
// (permissions that bite, which they never do for root).
#include <filesystem>
#include <functional>
#include <optional>

#include <sys/types.h>

namespace wallturn::test {

// Exit code of a child that could not drop root's rights, or whose body threw.
inline constexpr int ChildSetupFailed = 250;
inline constexpr int ChildThrew = 251;

// Forks, runs `body` in the child and returns the int it returned (0 to 249),
// ChildThrew, ChildSetupFailed, or -1 when the child died by a signal. The
// child leaves with _exit, so no destructor or test hook of the parent runs
// there. With `unprivileged`, a child of root first becomes the user and group
// "nobody" (65534); other users run the body as themselves.
int RunInChild(const std::function<int()>& body, bool unprivileged = false);

// The same, without waiting: the child's process id (-1 when it could not be
// made), for WaitForChild to collect. The child should do no more than
// system calls: only the forking thread goes on in it.
pid_t StartInChild(const std::function<int()>& body, bool unprivileged = false);

// The child's result as RunInChild gives it; `hang` false only asks whether
// it ended, and gives std::nullopt while it runs.
std::optional<int> WaitForChild(pid_t child, bool hang = true);

// Makes the user of an unprivileged RunInChild the owner of `tree` (every
// file and folder in it), so that a permission test's own files stay its own;
// does nothing when the test does not run as root.
void GiveToUnprivilegedUser(const std::filesystem::path& tree);

} // namespace wallturn::test
