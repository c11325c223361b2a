#pragma once
// One running Wallturn per user. The first start listens on a local socket in
// the user's runtime folder; a later start finds it, asks it to show its
// window and ends. A socket left behind by a program that died is taken over.
#include <functional>
#include <memory>
#include <optional>

#include <QLocalServer>
#include <QString>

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

    Role Claim();

    // Runs in the first instance when a later start asks for the window.
    std::function<void()> ShowRequested;

    static constexpr const char* ShowRequest = "show\n";

private:
    bool Listen();
    void Accept();
    QString path_;
    QLocalServer server_;
};

} // namespace wallturn::ui
