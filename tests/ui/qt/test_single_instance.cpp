// One Wallturn per user: the socket's folder, the first start listening, a
// later start asking it for the window, a socket left behind by a program
// that died, whatever else is put in the socket's place or listens there,
// the lock, and the real program started twice.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QLocalSocket>
#include <QProcess>
#include <QTest>

#include "platform/posix/instance_lock.h"
#include "qt_program_fixture.h"
#include "single_instance_peers.h"
#include "support/child_process.h"
#include "ui/qt/single_instance.h"

namespace {

using namespace wallturn;
using ui::SingleInstance;
using Role = SingleInstance::Role;
using test::AddressOf;
using test::BoundTo;
using test::ClaimMeanwhile;
using test::ListenOn;

mode_t ModeOf(const std::filesystem::path& path)
{
    // lstat looks at the name itself, not at what a link leads to. The mask drops the file type
    // and keeps the permission bits: 040700 for a private folder becomes 0700. If the call fails,
    // the result is 0 beside the recorded failure.
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

class SocketFolder : public ::testing::Test {
protected:
    // Both folders are declared ahead of `tmp`, whose initializer reads the path of `temp`. With
    // TMPDIR pointing there, the fallback folder is made inside the test's own folder and not in
    // the system's.
    test::TempDir runtime;
    test::TempDir temp;
    test::ScopedEnvironment tmp{"TMPDIR", temp.Path().string()};
};

TEST_F(SocketFolder, IsTheRuntimeFolderWhenOnlyTheUserMayEnterIt)
{
    std::filesystem::permissions(runtime.Path(), std::filesystem::perms::owner_all);
    const test::ScopedEnvironment xdg{"XDG_RUNTIME_DIR", runtime.Path().string()};
    EXPECT_EQ(SingleInstance::DefaultSocketPath().toStdString(), runtime.WithSlash() + "wallturn.socket");
}

TEST_F(SocketFolder, IsAPrivateFolderInTheTemporaryFolderOtherwise)
{
    // A runtime folder others may enter is not used.
    std::filesystem::permissions(runtime.Path(), std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
    // The folder's mode is now 0701. This one bit for others is enough for it to be passed over,
    // though it lets nobody list or write there.
    const test::ScopedEnvironment xdg{"XDG_RUNTIME_DIR", runtime.Path().string()};
    const std::filesystem::path own = temp.Path() / ("wallturn-" + std::to_string(::geteuid()));
    EXPECT_EQ(SingleInstance::DefaultSocketPath().toStdString(), (own / "wallturn.socket").string());
    // Asking for the path also makes the folder, so its mode can be checked before anything has
    // claimed the socket.
    EXPECT_EQ(ModeOf(own), 0700u);
}

// Someone else made the temporary folder's name first, or made it a link
// to a folder of theirs: the guard moves to the user's cache folder.
class SquattedFolder : public SocketFolder {
protected:
    test::TempDir cache;
    test::ScopedEnvironment xdg{"XDG_RUNTIME_DIR", std::nullopt};
    test::ScopedEnvironment xdgCache{"XDG_CACHE_HOME", cache.Path().string()};
    // The name DefaultSocketPath would use, for instance "wallturn-1000" for user id 1000. Each
    // test occupies it in its own way before the path is asked for.
    std::filesystem::path own = temp.Path() / ("wallturn-" + std::to_string(::geteuid()));
    std::string cacheSocket = (cache.Path() / "wallturn" / "wallturn.socket").string();

    // Two starts find each other there.
    void ExpectTheGuardHolds()
    {
        const QString path = SingleInstance::DefaultSocketPath();
        // Asserted, so that no claim is made in the occupied folder if the choice went wrong.
        ASSERT_EQ(path.toStdString(), cacheSocket);
        EXPECT_EQ(ModeOf(cache.Path() / "wallturn"), 0700u);
        SingleInstance first(path);
        int shown = 0;
        first.ShowRequested = [&] { ++shown; };
        ASSERT_EQ(first.Claim(), Role::First);
        // The path is looked up a second time, as another process would do it. Both lookups have
        // to turn the occupied folder down and agree on the cache folder, or the two starts would
        // miss each other.
        EXPECT_EQ(ClaimMeanwhile(SingleInstance::DefaultSocketPath()), Role::Second);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown == 1; }, 5000));
    }
};

TEST_F(SquattedFolder, OneThatOthersMayEnter)
{
    std::filesystem::create_directory(own);
    std::filesystem::permissions(own, std::filesystem::perms::all);
    ExpectTheGuardHolds();
    // Being passed over also means being left alone: no socket or lock file may have been put into
    // the folder.
    EXPECT_TRUE(std::filesystem::is_empty(own));
}

TEST_F(SquattedFolder, OneOfAnotherUser)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a folder another user owns";
    std::filesystem::create_directory(own);
    // The mode is as it should be, so the owner, changed in the next line, is the only thing that
    // speaks against this folder.
    std::filesystem::permissions(own, std::filesystem::perms::owner_all);
    ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
    ExpectTheGuardHolds();
    EXPECT_TRUE(std::filesystem::is_empty(own));
}

TEST_F(SquattedFolder, ALinkToAnotherFolder)
{
    // The link leads to a folder that would do by its owner and mode. It is therefore being a link
    // that rules it out.
    std::filesystem::permissions(runtime.Path(), std::filesystem::perms::owner_all);
    std::filesystem::create_directory_symlink(runtime.Path(), own);
    ExpectTheGuardHolds();
    EXPECT_TRUE(std::filesystem::is_empty(runtime.Path()));
}

TEST_F(SocketFolder, IsNotARuntimeFolderOfAnotherUser)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a folder another user owns";
    // Only the owner is wrong here, as the mode is the one the first test accepts. The temporary
    // folder's name is free this time, so the choice falls there and not on the cache folder.
    std::filesystem::permissions(runtime.Path(), std::filesystem::perms::owner_all);
    ASSERT_EQ(::chown(runtime.Path().c_str(), 65534, 65534), 0);
    const test::ScopedEnvironment xdg{"XDG_RUNTIME_DIR", runtime.Path().string()};
    const std::filesystem::path own = temp.Path() / ("wallturn-" + std::to_string(::geteuid()));
    EXPECT_EQ(SingleInstance::DefaultSocketPath().toStdString(), (own / "wallturn.socket").string());
}

TEST(LongRuntimeFolder, HoldsTheGuard)
{
    // 100 characters: the socket's path no longer fits into an address.
    test::TempDir root;
    std::filesystem::path folder = root.Path();
    // Fills the path up to 100 characters whatever the length of the temporary folder's: with 11
    // characters there, a slash and 88 letters are added. With "/wallturn.socket" the whole comes
    // to 116, beyond the 108 bytes an address has for it on Linux.
    folder += "/" + std::string(100 - root.Path().string().size() - 1, 'r');
    ASSERT_EQ(folder.string().size(), 100u);
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    const test::ScopedEnvironment xdg{"XDG_RUNTIME_DIR", folder.string()};
    const QString path = SingleInstance::DefaultSocketPath();
    ASSERT_EQ(path.toStdString(), folder.string() + "/wallturn.socket");

    SingleInstance first(path);
    int shown = 0;
    first.ShowRequested = [&] { ++shown; };
    ASSERT_EQ(first.Claim(), Role::First);
    // The socket has to be found under its full name, although that name cannot be passed to
    // bind() or connect() as it stands.
    EXPECT_TRUE(std::filesystem::exists(path.toStdString()));
    EXPECT_EQ(ClaimMeanwhile(path), Role::Second);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown == 1; }, 5000));
}

TEST(SingleInstanceClaim, WithoutASocketTheProgramRunsAloneAndSaysSo)
{
    SingleInstance alone{QString()};
    testing::internal::CaptureStderr();
    EXPECT_EQ(alone.Claim(), Role::Alone);
    // The whole line is compared, here and in most of the tests below, so a change to the
    // program's wording has to be made here as well.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "wallturn: the one-instance guard could not be set up (no folder only this user may use was found for "
              "its socket); running without it\n");
}

class Claims : public ::testing::Test {
protected:
    test::TempDir runtime;
    // The path is handed straight to the constructor, so these tests depend neither on the
    // environment nor on an instance the user may have running.
    QString path = QString::fromStdString(runtime.WithSlash() + "wallturn.socket");
};

TEST_F(Claims, ALaterStartAsksTheFirstForItsWindow)
{
    SingleInstance first(path);
    int shown = 0;
    first.ShowRequested = [&] { ++shown; };
    ASSERT_EQ(first.Claim(), Role::First);
    // None of the bits for group and others may be set: 0600 and 0700 both pass, while 0660 leaves
    // 060 and fails.
    EXPECT_EQ(ModeOf(path.toStdString()) & 077, 0u);

    EXPECT_EQ(ClaimMeanwhile(path), Role::Second);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown == 1; }, 5000));
    // Asked a second time to show that the first instance goes on listening after it has served a
    // request.
    EXPECT_EQ(ClaimMeanwhile(path), Role::Second);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown == 2; }, 5000));
}

TEST_F(Claims, ASocketLeftBehindIsTakenOver)
{
    // A socket file nobody listens on any more, as a program that died leaves it.
    const std::string file = path.toStdString();
    ::close(BoundTo(file));
    // Closing a bound descriptor does not remove its file, which is the state this test needs to
    // start from.
    ASSERT_TRUE(std::filesystem::exists(file));

    SingleInstance first(path);
    EXPECT_EQ(first.Claim(), Role::First);
}

TEST_F(Claims, ARequestMayArriveInPieces)
{
    SingleInstance first(path);
    int shown = 0;
    first.ShowRequested = [&] { ++shown; };
    ASSERT_EQ(first.Claim(), Role::First);
    QLocalSocket peer;
    peer.connectToServer(path);
    ASSERT_TRUE(peer.waitForConnected(2000));
    peer.write("sh");
    ASSERT_TRUE(peer.waitForBytesWritten(2000));
    // Gives the instance time to read the first half. It must keep "sh" and wait for the rest, as
    // a request ends with its newline; acting on the piece or dropping it would fail one of the
    // two checks.
    QTest::qWait(100);
    EXPECT_EQ(shown, 0);
    peer.write("ow\n");
    ASSERT_TRUE(peer.waitForBytesWritten(2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown == 1; }, 5000));
}

TEST_F(Claims, TheSocketGoesWithItsInstanceAndNothingElseStays)
{
    {
        SingleInstance first(path);
        ASSERT_EQ(first.Claim(), Role::First);
        // The socket was made elsewhere and moved in: nothing of that is left.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(runtime.Path()))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, (std::vector<std::string>{"wallturn.socket", "wallturn.socket.lock"}));
    }
    // The destructor takes both the socket and the lock file away, so a start after a regular end
    // finds nothing to replace.
    EXPECT_TRUE(std::filesystem::is_empty(runtime.Path()));
}

TEST_F(Claims, AnInstanceWhoseSocketWasRemovedIsStillTheOnlyOne)
{
    auto first = std::make_unique<SingleInstance>(path);
    ASSERT_EQ(first->Claim(), Role::First);
    // The lock is still held, so a later start can tell that an instance runs though there is
    // nothing to connect to. That is what makes it Unreachable and not First.
    std::filesystem::remove(path.toStdString());
    testing::internal::CaptureStderr();
    EXPECT_EQ(ClaimMeanwhile(path), Role::Unreachable);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "wallturn: Wallturn already runs, but cannot be asked for its window: " + path.toStdString()
                  + " is missing; not starting a second one\n");
    EXPECT_FALSE(std::filesystem::exists(path.toStdString())) << "the later start made no socket of its own";
    // The guard goes with the instance: the next start is the running one.
    first.reset();
    // With the lock let go by the reset, the same missing socket no longer stands in the way, and
    // a new one is made.
    SingleInstance next(path);
    EXPECT_EQ(next.Claim(), Role::First);
}

TEST_F(Claims, ABusyInstanceKeepsItsSocket)
{
    // A running instance (it holds the lock) that listens but never
    // accepts; its queue (one place with a backlog of none) is filled by
    // one connection.
    platform::posix::InstanceLock running(path.toStdString() + ".lock", std::chrono::seconds(1));
    ASSERT_EQ(running.Get(), platform::posix::InstanceLock::State::Running);
    // The lock stays held but the claim is over. In AClaimWaitsForTheOneBeforeIt, where this call
    // is left out, a later start waits for the holder; here it goes on to try the socket.
    running.EndClaim();
    const std::string file = path.toStdString();
    const int fd = ListenOn(file, 0);
    const sockaddr_un address = AddressOf(file);
    std::vector<int> queued;
    // A non-blocking connect to a full queue fails at once instead of waiting, so the first
    // failure tells that the queue is full. Four tries leave some room in case it takes more than
    // one connection.
    for (int i = 0; i < 4; ++i) {
        const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ASSERT_GE(client, 0);
        if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(client);
            break;
        }
        queued.push_back(client);
    }
    ASSERT_FALSE(queued.empty());

    testing::internal::CaptureStderr();
    SingleInstance later(path);
    EXPECT_EQ(later.Claim(), Role::Unreachable);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(" is a socket whose listener did not take the connection within 1 s;"), std::string::npos)
        << said;
    struct stat info {};
    ASSERT_EQ(::lstat(file.c_str(), &info), 0);
    // A full queue must not be mistaken for a socket left behind: the later start gives up and
    // leaves the file where it is.
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    for (const int client : queued) ::close(client);
    ::close(fd);
}

// ---- something else in the socket's place ----------------------------------

// What may be found where the running instance's socket is: put there while
// it runs, or left from before.
enum class InPlace { RegularFile, LinkToAListeningSocket, Folder, Fifo, DanglingLink, SilentSocket };

struct InPlaceCase {
    // Becomes part of the test's name through CaseName, where GoogleTest takes only letters,
    // digits and underscores, and no name twice.
    const char* name;
    InPlace kind;
};

const InPlaceCase InPlaceCases[] = {
    {"regular_file", InPlace::RegularFile},
    {"link_to_another_listening_socket", InPlace::LinkToAListeningSocket},
    {"folder", InPlace::Folder},
    {"fifo", InPlace::Fifo},
    {"dangling_link", InPlace::DanglingLink},
    {"socket_of_another_process_that_says_nothing", InPlace::SilentSocket},
};

template <typename Case> std::string CaseName(const testing::TestParamInfo<Case>& info) { return info.param.name; }
// GoogleTest finds this through the argument's namespace and uses it in its messages; without it
// the case would be printed as raw bytes.
void PrintTo(const InPlaceCase& found, std::ostream* out) { *out << found.name; }

bool IsSocket(const std::string& path)
{
    struct stat info {};
    // Because of lstat, a link that leads to a socket does not count as one, nor does a path that
    // is missing.
    return ::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// One of them, made at `path`, with what it needs kept until it goes: the
// socket a link leads to, the silent socket's descriptor.
class Impostor {
public:
    // The path has to be free: the tests remove the running instance's socket first or start with
    // an empty folder.
    Impostor(InPlace kind, const std::string& path) : kind_(kind), path_(path)
    {
        switch (kind) {
        case InPlace::RegularFile:
            std::ofstream(path) << "not a socket\n";
            break;
        case InPlace::LinkToAListeningSocket:
            // The listener is made non-blocking in the next line, so that LinkNotFollowed can look
            // into its queue without getting stuck on an empty one.
            listener_ = ListenOn(linked_);
            ::fcntl(listener_, F_SETFL, O_NONBLOCK);
            std::filesystem::create_symlink(linked_, path);
            break;
        case InPlace::Folder:
            std::filesystem::create_directory(path);
            break;
        case InPlace::Fifo:
            EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
            break;
        case InPlace::DanglingLink:
            std::filesystem::create_symlink(elsewhere_.Path() / "nothing", path);
            break;
        case InPlace::SilentSocket:
            // Connections are queued and so taken; nothing is ever said.
            listener_ = ListenOn(path);
            break;
        }
    }
    ~Impostor()
    {
        // Only the descriptor is given back. What was made at the path stays for the test's
        // temporary folder to clear away, as by then it may have been replaced.
        if (listener_ >= 0) ::close(listener_);
    }
    // A copy would close the same descriptor a second time.
    Impostor(const Impostor&) = delete;
    Impostor& operator=(const Impostor&) = delete;

    // As a start names it in its line.
    std::string Description() const
    {
        switch (kind_) {
        case InPlace::RegularFile: return "a regular file";
        case InPlace::Folder: return "a folder";
        case InPlace::Fifo: return "a FIFO";
        case InPlace::LinkToAListeningSocket:
        // Both kinds of link share one text, since the start does not look at where a link leads.
        case InPlace::DanglingLink: return "a symbolic link, which is not followed";
        case InPlace::SilentSocket:
            // The listener belongs to this test process, so its own id is the one a start has to
            // name. The timeout is turned into whole seconds by integer division, so 1500 ms would
            // read as 1 s.
            return "a socket of process " + std::to_string(::getpid()) + ", which did not answer within "
                + std::to_string(SingleInstance::AnswerTimeoutMs / 1000) + " s";
        }
        return {};
    }

    // Still there as it was made.
    bool InItsPlace() const
    {
        struct stat info {};
        // lstat again, so that a link is seen as a link and a dangling one is still found.
        if (::lstat(path_.c_str(), &info) != 0) return false;
        switch (kind_) {
        case InPlace::RegularFile: return S_ISREG(info.st_mode);
        case InPlace::Folder: return S_ISDIR(info.st_mode);
        case InPlace::Fifo: return S_ISFIFO(info.st_mode);
        case InPlace::LinkToAListeningSocket:
        case InPlace::DanglingLink: return S_ISLNK(info.st_mode);
        case InPlace::SilentSocket: return S_ISSOCK(info.st_mode);
        }
        return false;
    }

    // Nothing went through the link: the socket it leads to is there, and
    // nobody connected to it.
    bool LinkNotFollowed() const
    {
        // The other kinds have no link to follow, which lets the tests ask this for every case
        // alike.
        if (kind_ != InPlace::LinkToAListeningSocket) return true;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK);
        if (connection >= 0) ::close(connection);
        // EAGAIN says that the queue is empty. A connection that was accepted makes this false,
        // even if its peer has already hung up. The last check rules out that the link's target
        // was removed in place of the link.
        return connection < 0 && errno == EAGAIN && IsSocket(linked_);
    }

private:
    InPlace kind_;
    std::string path_;
    test::TempDir elsewhere_;
    // Built from `elsewhere_` and so declared after it. The name is short, as ListenOn has to fit
    // the path into a socket address.
    std::string linked_ = elsewhere_.WithSlash() + "s";
    int listener_ = -1;
};

std::string UnreachableLine(const QString& path, const Impostor& found)
{
    // For a folder the line ends in "wallturn.socket is a folder; not starting a second one". The
    // tests of the real program expect the same text, so both stay in step through this function.
    return "wallturn: Wallturn already runs, but cannot be asked for its window: " + path.toStdString() + " is "
        + found.Description() + "; not starting a second one\n";
}

std::string ReplacedLine(const QString& path, const Impostor& found)
{
    return "wallturn: " + path.toStdString() + " was " + found.Description()
        + "; it is replaced by this instance's socket\n";
}

class InTheSocketsPlace : public Claims, public testing::WithParamInterface<InPlaceCase> {};

TEST_P(InTheSocketsPlace, WhileAnInstanceRunsALaterStartSaysWhatItFoundAndDoesNotRun)
{
    SingleInstance first(path);
    int shown = 0;
    first.ShowRequested = [&] { ++shown; };
    ASSERT_EQ(first.Claim(), Role::First);
    // Swapped while the instance holds its lock. The instance goes on listening on a socket that
    // no longer has a name, so nobody can reach it.
    std::filesystem::remove(path.toStdString());
    const Impostor found(GetParam().kind, path.toStdString());

    testing::internal::CaptureStderr();
    EXPECT_EQ(ClaimMeanwhile(path), Role::Unreachable);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), UnreachableLine(path, found));
    EXPECT_TRUE(found.InItsPlace()) << "a later start leaves it alone";
    EXPECT_TRUE(found.LinkNotFollowed());
    // Turns the event loop for a moment, so that a request which did reach the first instance
    // would be counted.
    QTest::qWait(50);
    EXPECT_EQ(shown, 0);
}

TEST_P(InTheSocketsPlace, WithNoInstanceRunningAStartReplacesItAndSaysSo)
{
    const Impostor found(GetParam().kind, path.toStdString());
    SingleInstance first(path);
    int shown = 0;
    first.ShowRequested = [&] { ++shown; };
    testing::internal::CaptureStderr();
    // The same finds as in the test above, but with no lock held by anyone. That alone turns
    // Unreachable into First and allows the find to be removed.
    EXPECT_EQ(first.Claim(), Role::First);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), ReplacedLine(path, found));
    EXPECT_TRUE(found.LinkNotFollowed());
    EXPECT_TRUE(IsSocket(path.toStdString()));
    // A second claim shows that the new socket is not only there but answers.
    EXPECT_EQ(ClaimMeanwhile(path), Role::Second);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown == 1; }, 5000));
}

TEST_F(Claims, AFolderWithFilesInTheSocketsPlaceStaysAndTheGuardStillHolds)
{
    const std::filesystem::path folder = path.toStdString();
    std::filesystem::create_directory(folder);
    // One file in the folder is what sets this apart from the empty folder among the cases:
    // clearing the name now would destroy something of the user's.
    std::ofstream(folder / "kept") << "the user's\n";
    SingleInstance first(path);
    testing::internal::CaptureStderr();
    // The lock decides the role, so this start is First even without a socket of its own. What it
    // loses is only the means to be asked for its window.
    EXPECT_EQ(first.Claim(), Role::First);
    const std::string said = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the start, so this checks a prefix.
    // The system's reason in the brackets is left out of the comparison.
    EXPECT_EQ(said.rfind("wallturn: cannot listen on " + folder.string() + " (", 0), 0u) << said;
    EXPECT_TRUE(said.ends_with("); starting Wallturn again will not bring this window back\n")) << said;
    EXPECT_TRUE(std::filesystem::exists(folder / "kept"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(ClaimMeanwhile(path), Role::Unreachable);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(" is a folder;"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Found, InTheSocketsPlace, testing::ValuesIn(InPlaceCases), CaseName<InPlaceCase>);

// A process that listens in the socket's place and answers a request, as
// Wallturn does or otherwise, as this user or as another.
struct AnsweringPeer {
    const char* name;
    const char* answer;
    bool asAnotherUser;
    // A printf format with exactly one %d, which the test fills with the peer's process id.
    const char* found; // as a later start describes it, after "a socket "
    bool asked;        // whether it is sent the request at all
};

// Each case has one thing wrong: the first gives the right answer as the wrong user, the second
// the wrong answer as the right user. Either has to be enough for the peer to be turned down.
const AnsweringPeer AnsweringPeers[] = {
    {"another_user_answering_as_wallturn", "shown\n", true, "listened on by process %d of user 65534", false},
    {"this_user_answering_otherwise", "hello\n", false, "of process %d, which does not answer as Wallturn does", true},
};

void PrintTo(const AnsweringPeer& peer, std::ostream* out) { *out << peer.name; }

// Binds where the socket was (as this user, who alone may enter the
// folder), then becomes the other user if asked, listens, says so on
// `listening`, and answers the first connection's request: 0 when it did,
// 6 when the connection ended without one. Only system calls: it runs in a
// forked child.
int AnswerOnce(const std::string& path, const AnsweringPeer& peer, int listening)
{
    const sockaddr_un address = AddressOf(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return 1;
    // The group is changed first, because after setuid the process no longer has the right to
    // change it. Binding comes before both, as the other user could not enter the folder.
    if (peer.asAnotherUser && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 2;
    // Writes the one zero byte of the empty literal, and only after listen(), so that whoever
    // reads it can count on a connection being queued.
    if (::listen(fd, 4) != 0 || ::write(listening, "", 1) != 1) return 3;
    pollfd waiting{fd, POLLIN, 0};
    // Ends the child after 10 seconds without a connection, so that it does not outlive a test
    // that failed.
    if (::poll(&waiting, 1, 10000) != 1) return 4;
    const int connection = ::accept(fd, nullptr, nullptr);
    char request[64];
    if (connection < 0) return 5;
    // A result of 0 means that the other side hung up without sending, which is the expected end
    // when the listener belongs to another user.
    if (::recv(connection, request, sizeof request, 0) <= 0) return 6;
    (void)::send(connection, peer.answer, std::strlen(peer.answer), MSG_NOSIGNAL);
    ::close(connection);
    return 0;
}

class ListenedOnBy : public Claims, public testing::WithParamInterface<AnsweringPeer> {};

TEST_P(ListenedOnBy, OnlyAProcessOfThisUserThatAnswersAsWallturnIsTrusted)
{
    if (GetParam().asAnotherUser && ::geteuid() != 0) GTEST_SKIP() << "only root can listen as another user";
    SingleInstance first(path);
    int shown = 0;
    first.ShowRequested = [&] { ++shown; };
    ASSERT_EQ(first.Claim(), Role::First);
    std::filesystem::remove(path.toStdString());
    int listening[2];
    ASSERT_EQ(::pipe(listening), 0);
    // The child is started after the socket's name was freed, since it binds to that very path.
    // The first instance still holds the lock all the while.
    const pid_t peer = test::StartInChild([&] { return AnswerOnce(path.toStdString(), GetParam(), listening[1]); });
    ASSERT_GT(peer, 0);
    ::close(listening[1]);
    char ready = 0;
    // Waits for the child's byte. The parent's own writing end is closed by now, so a child that
    // ends early makes this return 0 instead of blocking for good.
    ASSERT_EQ(::read(listening[0], &ready, 1), 1) << "the peer listens";
    ::close(listening[0]);

    testing::internal::CaptureStderr();
    EXPECT_EQ(ClaimMeanwhile(path), Role::Unreachable);
    char found[160];
    std::snprintf(found, sizeof found, GetParam().found, static_cast<int>(peer));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "wallturn: Wallturn already runs, but cannot be asked for its window: " + path.toStdString()
                  + " is a socket " + found + "; not starting a second one\n");
    // The exit code tells the two cases apart: 0 when the request arrived, 6 when the connection
    // ended without one. Another user's process must not even be sent the request.
    EXPECT_EQ(test::WaitForChild(peer), GetParam().asked ? 0 : 6) << "whether the peer was asked";
    EXPECT_EQ(shown, 0);
}

INSTANTIATE_TEST_SUITE_P(Peers, ListenedOnBy, testing::ValuesIn(AnsweringPeers), CaseName<AnsweringPeer>);

// ---- a flood of connections that say nothing ------------------------------

constexpr int FloodSize = 3000;

// Room for the flood's descriptors in this process.
void RaiseDescriptorLimit()
{
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    // Asks for 4 * 3000 = 12000, or the hard limit if that is lower. A hard limit of 4096 still
    // passes the check below, which needs 3200; one of 1024 fails it.
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 4 * FloodSize);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    ASSERT_GE(limit.rlim_cur, static_cast<rlim_t>(FloodSize + 200));
}

int OpenDescriptors(const std::string& process = "self")
{
    int count = 0;
    // Listing the test's own folder takes a descriptor too, and that one is counted. It is in
    // every such count, so it cancels out when two are subtracted.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/" + process + "/fd")) ++count;
    return count;
}

// Connections that never send a byte. `wait` runs while the listener's
// queue is full.
std::vector<int> Flood(const std::string& path, const std::function<void()>& wait)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zeroed and one byte is left over, so the path stays terminated. A longer
    // path would be cut off, so this is for short ones only.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    std::vector<int> connections;
    // Bounded by tries as well as by size, so that a listener which stops accepting cannot keep
    // this going forever. The result may then be too short, which is why the callers check its
    // size.
    for (int tries = 0; static_cast<int>(connections.size()) < FloodSize && tries < 100000; ++tries) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) break;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            connections.push_back(fd);
            continue;
        }
        ::close(fd);
        // Reached when the connection was refused for now, as happens with a full queue. The
        // listener needs this pause to take connections off it before the next try.
        wait();
    }
    return connections;
}

void CloseAll(const std::vector<int>& fds)
{
    for (const int fd : fds) ::close(fd);
}

TEST_F(Claims, AFloodOfSilentConnectionsHoldsFewDescriptorsAndALaterStartIsStillHeard)
{
    RaiseDescriptorLimit();
    SingleInstance first(path);
    int shown = 0;
    first.ShowRequested = [&] { ++shown; };
    ASSERT_EQ(first.Claim(), Role::First);
    // Taken after the claim, so that the instance's own socket and lock are part of the base and
    // not of the difference.
    const int before = OpenDescriptors();

    // The listener lives on this same thread, so its queue empties only when events are processed
    // here; merely sleeping would leave it full.
    const std::vector<int> flood = Flood(path.toStdString(), [] { QCoreApplication::processEvents(); });
    ASSERT_EQ(flood.size(), static_cast<std::size_t>(FloodSize));
    QTest::qWait(200);
    // What the instance holds beside the flood's own ends, in this process.
    const auto held = [&] { return OpenDescriptors() - before - FloodSize; };
    // With 40 descriptors before and 3056 now, 3056 - 40 - 3000 = 16 are the instance's. It may
    // keep no more silent peers than its limit, however many have connected.
    EXPECT_LE(held(), static_cast<int>(SingleInstance::MaxPendingPeers));

    // Claimed while silent connections are still being held, so the limit on them must not shut
    // out a peer that does speak.
    EXPECT_EQ(ClaimMeanwhile(path), Role::Second);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown == 1; }, 2000)) << "the later start was not heard";
    // Each silent one is hung up on after its second.
    EXPECT_TRUE(QTest::qWaitFor([&] { return held() == 0; }, 3000)) << held() << " still held";
    CloseAll(flood);
}

// ---- the lock held while claiming -------------------------------------------

class ClaimLock : public Claims {
protected:
    std::string lockFile = path.toStdString() + ".lock";
};

TEST_F(ClaimLock, AClaimWaitsForTheOneBeforeIt)
{
    // Another start holds the lock, and lets go of it (removing the file, as
    // the running instance does as it ends) while this one waits.
    auto other = std::make_unique<platform::posix::InstanceLock>(lockFile, std::chrono::seconds(1));
    ASSERT_EQ(other->Get(), platform::posix::InstanceLock::State::Running);
    std::atomic<bool> released{false};
    std::thread ending([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Set before the lock is let go. The other way round, the waiting claim could succeed and
        // look at the flag before it was set.
        released = true;
        other.reset();
    });
    {
        SingleInstance later(path);
        // Returns only once the thread has let go of the lock, and then as First: the former
        // holder is gone and so is its file.
        EXPECT_EQ(later.Claim(), Role::First);
        EXPECT_TRUE(released);
        ending.join();
        EXPECT_TRUE(std::filesystem::exists(lockFile)) << "held while it runs";
    }
    EXPECT_FALSE(std::filesystem::exists(lockFile));
}

TEST_F(ClaimLock, ALockFileLeftBehindStopsNobody)
{
    // What a start killed while claiming leaves: the file, without its lock.
    std::ofstream(lockFile) << "";
    {
        SingleInstance first(path);
        // What counts is the lock on the file and not that the file exists, since a lock ends with
        // its process. The file is then used and removed as if it were new.
        EXPECT_EQ(first.Claim(), Role::First);
    }
    EXPECT_FALSE(std::filesystem::exists(lockFile));
}

TEST_F(ClaimLock, ALinkInItsPlaceIsNotFollowed)
{
    test::TempDir elsewhere;
    const std::filesystem::path target = elsewhere.Path() / "target";
    // The target does not exist, so opening the lock file through the link would create it, which
    // the check below would notice. The start does without the guard instead, and leaves the link
    // as it is.
    std::filesystem::create_symlink(target, lockFile);
    SingleInstance alone(path);
    EXPECT_EQ(alone.Claim(), Role::Alone);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(std::filesystem::is_symlink(lockFile));
}

TEST(SingleInstanceClaim, ASocketPathTooLongForAnAddressRunsAlone)
{
    test::TempDir runtime;
    // Here it is the last part of the path that has 120 characters, more than an address holds.
    // Unlike in LongRuntimeFolder, the length is not in the folder but in the socket's own name.
    SingleInstance alone(QString::fromStdString(runtime.WithSlash() + std::string(120, 'x')));
    EXPECT_EQ(alone.Claim(), Role::Alone);
}

TEST_F(Claims, OtherRequestsShowNothing)
{
    SingleInstance first(path);
    int shown = 0;
    first.ShowRequested = [&] { ++shown; };
    ASSERT_EQ(first.Claim(), Role::First);
    // A complete line with another word, a long run without a newline, and a request cut short by
    // the peer hanging up.
    for (const QByteArray& request : {QByteArray("hello\n"), QByteArray(4096, 'x'), QByteArray("sho")}) {
        QLocalSocket peer;
        peer.connectToServer(path);
        ASSERT_TRUE(peer.waitForConnected(2000));
        peer.write(request);
        peer.waitForBytesWritten(2000);
        peer.disconnectFromServer();
    }
    QTest::qWait(200);
    EXPECT_EQ(shown, 0);
}

// ---- the real program ------------------------------------------------------

class TwoStarts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without this mode the program could turn the folder down and put its socket elsewhere,
        // where Listening() does not look.
        std::filesystem::permissions(runtime.Path(), std::filesystem::perms::owner_all);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.Path().string()));
        // Keeps the program away from the user's own settings, and lets a test see whether a
        // settings file was written.
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(config.Path().string()));
        for (QProcess* p : {&first, &second, &third}) {
            p->setProcessEnvironment(env);
            p->setProgram(QStringLiteral(WALLTURN_EXECUTABLE));
        }
    }
    void TearDown() override
    {
        for (QProcess* p : {&first, &second, &third}) {
            // Processes still run here after a regular pass as well as after a failed assertion.
            // They are ended before the temporary folders go.
            if (p->state() == QProcess::NotRunning) continue;
            p->kill();
            p->waitForFinished(5000);
        }
    }
    // Looks only for the name. A socket left by a killed program counts too, which
    // AfterTheFirstDiedTheNextStartRuns makes use of.
    bool Listening() const { return std::filesystem::exists(runtime.Path() / "wallturn.socket"); }
    // Still running after a moment, as a program that took the socket is.
    static bool Runs(QProcess& p) { return !p.waitForFinished(1500) && p.state() == QProcess::Running; }

    test::TempDir runtime;
    test::TempDir config;
    QProcess first, second, third;
};

TEST_F(TwoStarts, TheSecondEndsWithZeroAndTheFirstRunsOn)
{
    first.start();
    ASSERT_TRUE(first.waitForStarted(5000));
    // The second start has to wait for this, or the two would race and either could become the
    // first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Listening(); }, 10000));

    second.start();
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    // Neither wrote the settings file.
    EXPECT_FALSE(std::filesystem::exists(config.Path() / "wallturn" / "wallturn.ini"));
}

TEST_F(TwoStarts, AfterTheFirstDiedTheNextStartRuns)
{
    first.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Listening(); }, 10000));
    first.kill(); // no chance to remove its socket
    ASSERT_TRUE(first.waitForFinished(5000));
    // Makes sure that the stale socket is really there; otherwise the third start would have
    // nothing to get past.
    ASSERT_TRUE(Listening());

    third.start();
    ASSERT_TRUE(third.waitForStarted(5000));
    EXPECT_TRUE(Runs(third));
}

// Resident memory of a process, in KiB.
long ResidentKiB(qint64 pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    return -1;
}

TEST_F(TwoStarts, AFloodLeavesTheProgramAsItWasAndASecondStartStillEnds)
{
    // Called before the program starts, as a child takes over the limit. The program could then
    // hold the whole flood if it did not limit itself.
    RaiseDescriptorLimit();
    first.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Listening(); }, 10000));
    // The socket appears while the program is still starting, so its descriptors and memory are
    // given time to settle before they are taken as the base.
    QTest::qWait(500);
    const std::string pid = std::to_string(first.processId());
    const int descriptorsBefore = OpenDescriptors(pid);
    const long memoryBefore = ResidentKiB(first.processId());

    const std::vector<int> flood = Flood((runtime.Path() / "wallturn.socket").string(),
                                         [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    ASSERT_EQ(flood.size(), static_cast<std::size_t>(FloodSize));
    second.start();
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    const int descriptorsDuring = OpenDescriptors(pid);
    // The silent ones are hung up on after a second; a loaded machine may
    // take longer to get there.
    QTest::qWaitFor([&] { return OpenDescriptors(pid) == descriptorsBefore; }, 10000);
    // Read anew, as the result of the wait is not checked: the comparison below decides, and its
    // message then shows the actual number.
    const int descriptorsAfter = OpenDescriptors(pid);
    const long memoryAfter = ResidentKiB(first.processId());
    std::printf("program descriptors: %d before, %d during, %d after the flood; resident memory %ld KiB before, "
                "%ld KiB after\n",
                descriptorsBefore, descriptorsDuring, descriptorsAfter, memoryBefore, memoryAfter);
    EXPECT_LE(descriptorsDuring, descriptorsBefore + static_cast<int>(SingleInstance::MaxPendingPeers));
    EXPECT_EQ(descriptorsAfter, descriptorsBefore);
#ifndef __SANITIZE_ADDRESS__
    // (AddressSanitizer holds freed memory back on purpose.)
    EXPECT_LT(memoryAfter, memoryBefore + 1024);
#endif
    CloseAll(flood);
}

TEST_F(TwoStarts, FindEachOtherUnderARuntimeFolderWithALongPath)
{
    std::filesystem::path folder = runtime.Path();
    // Makes the folder's path 100 characters long, as in LongRuntimeFolder, but this time two
    // separate processes have to arrive at the same socket.
    folder += "/" + std::string(100 - runtime.Path().string().size() - 1, 'r');
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    QProcessEnvironment env = first.processEnvironment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(folder.string()));
    for (QProcess* p : {&first, &second}) p->setProcessEnvironment(env);

    first.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(folder / "wallturn.socket"); }, 10000));
    second.start();
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    // Any warning here would mean that the second start went without the guard or could not reach
    // the first.
    EXPECT_EQ(second.readAllStandardError().toStdString(), "");
    EXPECT_EQ(first.state(), QProcess::Running);
}

// Whatever is put in the running program's socket's place, it stays the
// one rotator: a later start says what it found there and ends with exit
// code 1; once the first has ended, the next start takes the name back.
class ProgramWithItsSocketReplaced : public TwoStarts, public testing::WithParamInterface<InPlaceCase> {};

TEST_P(ProgramWithItsSocketReplaced, StaysTheOnlyRotatorAndEachStartSaysWhatItDid)
{
    const QString socket = QString::fromStdString((runtime.Path() / "wallturn.socket").string());
    first.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsSocket(socket.toStdString()); }, 10000));
    std::filesystem::remove(socket.toStdString());
    // Goes in right after the removal, while the first program still runs and holds its lock, so
    // the second start has to meet it.
    const Impostor found(GetParam().kind, socket.toStdString());

    second.start();
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    // Set apart from the 0 of a start that was heard, so that a caller can tell that no window was
    // brought up.
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_EQ(second.readAllStandardError().toStdString(), UnreachableLine(socket, found));
    EXPECT_EQ(first.state(), QProcess::Running) << "the first runs on, the only one";
    EXPECT_TRUE(found.InItsPlace());
    EXPECT_TRUE(found.LinkNotFollowed());

    // Killed, so it cannot clean up: its lock file stays behind without a lock, and the impostor
    // stays at the socket's name for the next start to find.
    first.kill();
    ASSERT_TRUE(first.waitForFinished(5000));
    third.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsSocket(socket.toStdString()); }, 15000)) << "the next start listens";
    const std::string replaced = ReplacedLine(socket, found);
    QByteArray said;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Each read empties the process's buffer, so the pieces are collected until a whole
            // line has arrived.
            said += third.readAllStandardError();
            return said.contains('\n');
        },
        5000));
    // Its first line (Qt's offscreen platform adds lines of its own later).
    EXPECT_EQ(said.left(said.indexOf('\n') + 1).toStdString(), replaced);
    EXPECT_EQ(third.state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(Found, ProgramWithItsSocketReplaced, testing::ValuesIn(InPlaceCases), CaseName<InPlaceCase>);

} // namespace
