#pragma once
// Whether the program can show its windows at all, found out at start before
// any window is made. Left to itself, Qt ends a start that reaches no display
// by aborting with its own advice to reinstall the program, and on an X
// display whose pixels its drawing cannot write (8 bits a pixel or fewer) it
// paints into nothing and then crashes. Here either ends the program with one
// line on standard error and exit code 1.
#include <QString>
#include <QtGlobal>

#include <mutex>
#include <vector>

namespace wallturn::ui {

class DisplayCheck {
public:
    // Made before the QApplication: while that opens the display, Qt's
    // failure to open any becomes the program's line and exit code 1, and
    // what Qt says on the way there is held back.
    DisplayCheck();
    // Passes on what was held back, if CanDraw did not.
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

    // Once the QApplication is made: passes on what Qt said while it opened
    // the display, then tells whether the program can draw there; when it
    // cannot, it says why in a line.
    bool CanDraw();

private:
    struct Held {
        QtMsgType type;
        QByteArray category;
        QString text;
    };

    static void Receive(QtMsgType type, const QMessageLogContext& context, const QString& text);
    void PassOn();

    QtMessageHandler before_ = nullptr;
    bool passedOn_ = false;
    std::mutex heldLock_;
    std::vector<Held> held_;
};

} // namespace wallturn::ui
