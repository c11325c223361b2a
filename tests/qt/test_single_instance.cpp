// One Wallturn per user: the socket's folder, the first start listening, a
// later start asking it for the window, a socket left behind by a program
// that died, and the real program started twice.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QLocalSocket>
#include <QProcess>
#include <QTest>

#include "qt_program_fixture.h"
#include "ui/qt/single_instance.h"

namespace {

using namespace wallturn;
using ui::SingleInstance;
using Role = SingleInstance::Role;

// Uses lstat, so a link is reported as itself and not as what it points to. The mask drops the
// file type and keeps the permission, set-id and sticky bits. When lstat fails, info stays zeroed
// and the result is 0, which would satisfy a check such as "no bits for others"; the EXPECT here
// is then what fails the test.
mode_t ModeOf(const std::filesystem::path& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

class SocketFolder : public ::testing::Test {
protected:
    // Declaration order matters in this fixture: tmp takes its value from temp, so temp has to be
    // built first, and it is destroyed after tmp.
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
    const test::ScopedEnvironment xdg{"XDG_RUNTIME_DIR", runtime.Path().string()};
    // The effective user id is part of the name, so user 1000 gets "wallturn-1000".
    const std::filesystem::path own = temp.Path() / ("wallturn-" + std::to_string(::geteuid()));
    EXPECT_EQ(SingleInstance::DefaultSocketPath().toStdString(), (own / "wallturn.socket").string());
    // Nothing in the test makes this folder, so DefaultSocketPath() has to create it as well as
    // name it; ModeOf would fail on a missing one.
    EXPECT_EQ(ModeOf(own), 0700u);
}

TEST_F(SocketFolder, RefusesAFolderThatOthersMayEnterOrThatIsALink)
{
    const test::ScopedEnvironment xdg{"XDG_RUNTIME_DIR", std::nullopt};
    const std::filesystem::path own = temp.Path() / ("wallturn-" + std::to_string(::geteuid()));
    std::filesystem::create_directory(own);
    // Set in a separate step because create_directory is subject to the umask: with 022 the folder
    // would come out as 0755 and not the 0777 wanted here.
    std::filesystem::permissions(own, std::filesystem::perms::all);
    EXPECT_TRUE(SingleInstance::DefaultSocketPath().isEmpty());
    std::filesystem::remove(own);
    // The link leads to a real directory, so a check that followed links would find a folder
    // there. The name had to be freed first, or creating the link would throw.
    std::filesystem::create_directory_symlink(runtime.Path(), own);
    EXPECT_TRUE(SingleInstance::DefaultSocketPath().isEmpty());
}

TEST(SingleInstanceClaim, WithoutASocketTheProgramRunsAlone)
{
    SingleInstance alone{QString()};
    EXPECT_EQ(alone.Claim(), Role::Alone);
}

class Claims : public ::testing::Test {
protected:
    test::TempDir runtime;
    QString path = QString::fromStdString(runtime.WithSlash() + "wallturn.socket");
};

TEST_F(Claims, ALaterStartAsksTheFirstForItsWindow)
{
    SingleInstance first(path);
    int shown = 0;
    // Set before Claim(), so that no request can arrive while there is nobody to count it.
    first.ShowRequested = [&] { ++shown; };
    ASSERT_EQ(first.Claim(), Role::First);
    EXPECT_EQ(ModeOf(path.toStdString()) & 077, 0u);

    SingleInstance second(path);
    EXPECT_EQ(second.Claim(), Role::Second);
    // Both instances live in this thread. qWaitFor processes events between its checks, which
    // gives the first one the chance to serve the request; a plain sleep would hold it up.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown == 1; }, 5000));
    SingleInstance third(path);
    EXPECT_EQ(third.Claim(), Role::Second);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown == 2; }, 5000));
}

TEST_F(Claims, ASocketLeftBehindIsTakenOver)
{
    // A socket file nobody listens on any more, as a program that died leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string file = path.toStdString();
    // Strictly less, because copy() adds no terminator: the zeroed address must keep at least one
    // byte after the path.
    ASSERT_LT(file.size(), sizeof address.sun_path);
    file.copy(address.sun_path, file.size());
    // bind() creates the socket file and close() does not remove it. As listen() is not called, a
    // connection to it is refused, just as with a dead program's socket.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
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
    // Runs the event loop so that the first piece can be read by itself. Without the pause "sh"
    // and "ow\n" could arrive together as "show\n", and the split would go untested.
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
        // Comparing the whole list also catches extra entries, such as a lock file or a socket
        // still under its temporary name.
        EXPECT_EQ(names, std::vector<std::string>{"wallturn.socket"});
    }
    EXPECT_TRUE(std::filesystem::is_empty(runtime.Path()));
}

TEST_F(Claims, AnInstanceThatLostItsSocketLeavesTheNewOneAlone)
{
    // Held by pointer so that its destructor can run in the middle of the test, while the path
    // already belongs to the later instance.
    auto stale = std::make_unique<SingleInstance>(path);
    ASSERT_EQ(stale->Claim(), Role::First);
    // As if it hung: its socket is replaced by a later start's.
    std::filesystem::remove(path.toStdString());
    SingleInstance later(path);
    ASSERT_EQ(later.Claim(), Role::First);
    stale.reset();
    ASSERT_TRUE(std::filesystem::exists(path.toStdString()));
    // That the file exists does not show that it still works; a further claim ending as Second
    // shows that the later instance still answers on it.
    SingleInstance next(path);
    EXPECT_EQ(next.Claim(), Role::Second);
}

TEST_F(Claims, ABusyInstanceKeepsItsSocket)
{
    // Listens but never accepts; its queue (one place with a backlog of
    // none) is filled by one connection.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string file = path.toStdString();
    file.copy(address.sun_path, file.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 0), 0);
    std::vector<int> queued;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, so that connecting to a full queue fails at once instead of hanging the
        // test. That failure ends the loop, and the clients already queued stay open to keep the
        // place taken.
        const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ASSERT_GE(client, 0);
        if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(client);
            break;
        }
        queued.push_back(client);
    }
    ASSERT_FALSE(queued.empty());

    SingleInstance later(path);
    EXPECT_EQ(later.Claim(), Role::Alone);
    struct stat info {};
    ASSERT_EQ(::lstat(file.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    for (const int client : queued) ::close(client);
    ::close(fd);
}

// ---- the lock held while claiming -------------------------------------------

class ClaimLock : public Claims {
protected:
    // Has to be the very name a claim locks, here "wallturn.socket.lock"; with another name these
    // tests would hold or plant a file that no claim looks at.
    std::string lockFile = path.toStdString() + ".lock";
};

TEST_F(ClaimLock, AClaimWaitsForTheOneBeforeIt)
{
    // Another start holds the lock, and lets go of it (removing the file, as
    // a claim does) while this one waits.
    const int held = ::open(lockFile.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(held, 0);
    // A flock lock belongs to the open file description, not to the process, so a second open of
    // the same file conflicts with it even here. That lets one process play both starts.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    std::atomic<bool> released{false};
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Set before close() gives up the lock, so a claim that truly waited finds it true on
        // return. It is atomic because two threads use it.
        released = true;
        ::unlink(lockFile.c_str());
        ::close(held);
    });
    SingleInstance later(path);
    // EXPECT and not ASSERT until the join: returning early would destroy a joinable thread, which
    // ends the whole test program.
    EXPECT_EQ(later.Claim(), Role::First);
    EXPECT_TRUE(released);
    other.join();
    EXPECT_FALSE(std::filesystem::exists(lockFile));
}

TEST_F(ClaimLock, ALockFileLeftBehindStopsNobody)
{
    // What a start killed while claiming leaves: the file, without its lock.
    std::ofstream(lockFile) << "";
    // The kernel drops a flock when its holder dies, so the mere presence of the file must not
    // count as a held lock.
    SingleInstance first(path);
    EXPECT_EQ(first.Claim(), Role::First);
    EXPECT_FALSE(std::filesystem::exists(lockFile));
}

TEST_F(ClaimLock, ALinkInItsPlaceIsNotFollowed)
{
    test::TempDir elsewhere;
    const std::filesystem::path target = elsewhere.Path() / "target";
    // The target does not exist, so opening the link with O_CREAT and following it would create
    // the target; that is how the check below would notice.
    std::filesystem::create_symlink(target, lockFile);
    SingleInstance alone(path);
    EXPECT_EQ(alone.Claim(), Role::Alone);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(std::filesystem::is_symlink(lockFile));
}

TEST(SingleInstanceClaim, ASocketPathTooLongForAnAddressRunsAlone)
{
    test::TempDir runtime;
    // A socket address on Linux holds 108 bytes of path, so the 120 characters of the name are too
    // many whatever the temporary folder is called.
    SingleInstance alone(QString::fromStdString(runtime.WithSlash() + std::string(120, 'x')));
    EXPECT_EQ(alone.Claim(), Role::Alone);
}

TEST_F(Claims, OtherRequestsShowNothing)
{
    SingleInstance first(path);
    int shown = 0;
    first.ShowRequested = [&] { ++shown; };
    ASSERT_EQ(first.Claim(), Role::First);
    // In turn: a complete line with another word, a long run without a line end, and a request
    // broken off by the disconnect.
    for (const QByteArray& request : {QByteArray("hello\n"), QByteArray(4096, 'x'), QByteArray("sho")}) {
        QLocalSocket peer;
        peer.connectToServer(path);
        ASSERT_TRUE(peer.waitForConnected(2000));
        peer.write(request);
        peer.waitForBytesWritten(2000);
        peer.disconnectFromServer();
    }
    // Gives late data time to be handled; checking at once could pass merely because nothing had
    // been read yet.
    QTest::qWait(200);
    EXPECT_EQ(shown, 0);
}

// ---- the real program ------------------------------------------------------

class TwoStarts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program takes the runtime folder only when no one else may enter it; otherwise its
        // socket would be elsewhere and Listening() would stay false.
        std::filesystem::permissions(runtime.Path(), std::filesystem::perms::owner_all);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.Path().string()));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(config.Path().string()));
        for (QProcess* p : {&first, &second, &third}) {
            p->setProcessEnvironment(env);
            p->setProgram(QStringLiteral(WALLTURN_EXECUTABLE));
        }
    }
    void TearDown() override
    {
        for (QProcess* p : {&first, &second, &third}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->kill();
            p->waitForFinished(5000);
        }
    }
    // Tells only that the file is there, not that anyone answers; it therefore stays true after
    // the owner is killed.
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
    // Without this wait the two starts would race for the socket, and the second might become the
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
    // Confirms the precondition: the kill left the socket file behind, so the next start has
    // something to take over.
    ASSERT_TRUE(Listening());

    third.start();
    ASSERT_TRUE(third.waitForStarted(5000));
    // A start that took the dead socket for a live instance would end by itself, as the second
    // does in the test above.
    EXPECT_TRUE(Runs(third));
}

} // namespace
