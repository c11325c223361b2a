#pragma once
// One running Wallturn per user. The first start listens on a local socket in
// the user's runtime folder; a later start finds it, asks it to show its
// window and ends. A socket left behind by a program that died is taken over.
//
// A plain local socket watched by the event loop: the guard needs nothing of
// Qt's network module, whose libraries would only lengthen every start.
#include <functional>
#include <list>
#include <memory>

#include <sys/types.h>

#include <QByteArray>
#include <QString>

class QSocketNotifier;

namespace wallturn::ui {

class SingleInstance {
public:
    enum class Role {
        First,  // this process is the running instance and listens
        Second, // another instance runs and has been asked to show itself
        Alone,  // no socket could be set up: run, without the guard
    };

    // The socket in $XDG_RUNTIME_DIR, or else in a folder of our own under
    // the temporary folder (made with mode 0700, refused when someone else
    // owns it or others may enter it). Empty when neither can be used.
    static QString DefaultSocketPath();

    explicit SingleInstance(QString socketPath);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Needs the application object (the event loop watches the socket).
    Role Claim();

    // Runs in the first instance when a later start asks for the window.
    std::function<void()> ShowRequested;

    static constexpr const char* ShowRequest = "show\n";

private:
    // A later start that connected, until it has said its one line.
    struct Peer {
        int fd;
        QSocketNotifier* readable;
        QByteArray request;
    };

    bool Listen();
    void Accept();
    void Read(std::list<Peer>::iterator peer);
    static void Close(Peer& peer);
    void StopListening();

    QString path_;
    int listener_ = -1;
    std::unique_ptr<QSocketNotifier> accepting_;
    std::list<Peer> peers_;
    // The socket file as bound, so that only this one is removed at the end.
    dev_t socketDevice_ = 0;
    ino_t socketInode_ = 0;
};

} // namespace wallturn::ui
