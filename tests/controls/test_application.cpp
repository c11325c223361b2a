// The application object: its title, the default error box, the main form,
// termination and the taskbar button.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "controls/application.h"
#include "controls/form.h"
#include "core/errors.h"
#include "support/scripted_toolkit.h"

namespace wallturn::controls {
namespace {

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores.
struct TitleCase {
    const char* name;
    const char* path;
    // A set of characters, not one string to look for: with "\\:" either the backslash or the
    // colon ends the directory part.
    const char* delimiters;
    const char* title;
};

class Title : public ::testing::TestWithParam<TitleCase> {};

// The name is what follows the last delimiter, cut at its first full stop; its first character is
// kept and the rest put in lower case. So "MY.PROG.EXE" is cut to "MY" and becomes "My", while
// "my.prog.exe" stays "my".
TEST_P(Title, IsTheFileNameUpToItsFirstFullStopRestInLowerCase)
{
    EXPECT_EQ(ApplicationTitle(GetParam().path, GetParam().delimiters), GetParam().title);
}

// The rows cover the edges of that rule. The directory goes before the full stop is looked for, so
// "wall.d" cuts nothing. A name that starts with a full stop, or a path that ends in a delimiter,
// gives an empty title. With "/" alone as delimiter, a Windows path counts as one long file name.
// The two bytes of the non-ASCII letter pass unchanged while the letters after it are put in lower
// case.
INSTANTIATE_TEST_SUITE_P(
    Paths, Title,
    ::testing::Values(TitleCase{"WindowsPath", "C:\\Apps\\WALLTURN.EXE", "\\:", "Wallturn"},
                      TitleCase{"DriveOnly", "C:WALLTURN.EXE", "\\:", "Wallturn"},
                      TitleCase{"LinuxLowerCaseKeepsItsFirst", "/usr/bin/wallturn", "/", "wallturn"},
                      TitleCase{"LinuxCapital", "/opt/Wallturn/WallTurn", "/", "Wallturn"},
                      TitleCase{"FirstFullStopEndsIt", "MY.PROG.EXE", "/", "My"},
                      TitleCase{"LowerCaseWithStops", "my.prog.exe", "/", "my"},
                      TitleCase{"Empty", "", "/", ""}, TitleCase{"OneLetter", "x", "/", "x"},
                      TitleCase{"OneCapital", "X", "/", "X"}, TitleCase{"LeadingFullStop", ".wallturn", "/", ""},
                      TitleCase{"HiddenInDirectory", "/usr/bin/.wallturn", "/", ""},
                      TitleCase{"EndsInDelimiter", "/usr/bin/", "/", ""},
                      TitleCase{"FullStopInDirectoryOnly", "/opt/wall.d/WALLTURN", "/", "Wallturn"},
                      TitleCase{"BackslashIsNoDelimiterHere", "C:\\Apps\\WALLTURN.EXE", "/", "C:\\apps\\wallturn"},
                      TitleCase{"NonAsciiStaysWhole", "/bin/W\xC3\x84LLTURN", "/", "W\xC3\x84llturn"}),
    [](const auto& row) { return std::string(row.param.name); });

class Application : public ::testing::Test {
protected:
    test::ScriptedToolkit toolkit;
    // Declared after the toolkit it is given, so it is built after it and destroyed before it.
    TApplication app{toolkit, "Wallturn"};
};

// ---- default error box ----

struct ErrorCase {
    const char* name;
    // Throws the failure under test. A callable is needed because the rows throw different types,
    // one of them not an exception class at all.
    std::function<void()> fail;
    // A string that owns its text, since one row puts its message together at run time.
    std::string text;
};

class DefaultErrorBox : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(DefaultErrorBox, ShowsTheMessageWithAFullStop)
{
    test::ScriptedToolkit toolkit;
    TApplication app(toolkit, "Wallturn");
    // The failure must end inside Dispatch; if it came through, the test would fail here, before
    // any box is looked at.
    app.Dispatch(GetParam().fail);
    ASSERT_EQ(toolkit.messageBoxes.size(), 1u);
    EXPECT_EQ(toolkit.messageBoxes[0].caption, "Wallturn");
    EXPECT_EQ(toolkit.messageBoxes[0].text, GetParam().text);
    EXPECT_EQ(toolkit.messageBoxes[0].icon, MessageIcon::Error);
}

// The full stop is added without looking at the message: "Done." becomes "Done.." and an empty
// message becomes "." alone. A standard library exception is shown by its own text, and a thrown
// number, which has none, as "Unknown error.". The I/O row takes its text from IOErrorMessage, so
// it stays right if that wording changes.
INSTANTIATE_TEST_SUITE_P(
    Failures, DefaultErrorBox,
    ::testing::Values(
        ErrorCase{"ProgramError", [] { throw core::EConvertError("'x' is not a valid integer value"); },
                  "'x' is not a valid integer value."},
        ErrorCase{"InOutError", [] { throw core::EInOutError(3); }, core::IOErrorMessage(3) + "."},
        ErrorCase{"AlreadyEndsInFullStop", [] { throw core::Exception("Done."); }, "Done.."},
        ErrorCase{"EmptyMessage", [] { throw core::Exception(""); }, "."},
        ErrorCase{"LibraryError", [] { throw std::out_of_range("vector"); }, "vector."},
        ErrorCase{"NotAnException", [] { throw 42; }, "Unknown error."}),
    [](const auto& row) { return std::string(row.param.name); });

// The handler after the failing one must still run: the count reaches 2, with one box for the
// single failure.
TEST_F(Application, DispatchWithoutFailureShowsNothingAndTheProgramGoesOn)
{
    int runs = 0;
    app.Dispatch([&] { ++runs; });
    app.Dispatch([] { throw core::Exception("first"); });
    app.Dispatch([&] { ++runs; });
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(toolkit.messageBoxes.size(), 1u);
}

TEST_F(Application, GuardedRunsTheHandlerInsideDispatchWithItsSender)
{
    controls::TObject sender;
    controls::TObject* seen = nullptr;
    // The handler notes its sender before it throws, so the check below holds even though the
    // handler never finishes.
    TNotifyEvent guarded = app.Guarded([&](controls::TObject* s) {
        seen = s;
        throw core::Exception("tick failed");
    });
    EXPECT_NO_THROW(guarded(&sender));
    EXPECT_EQ(seen, &sender);
    ASSERT_EQ(toolkit.messageBoxes.size(), 1u);
    EXPECT_EQ(toolkit.messageBoxes[0].text, "tick failed.");
    // Calling an empty std::function would throw, so wrapping a null handler has to give something
    // that can be called and does nothing.
    EXPECT_NO_THROW(app.Guarded(nullptr)(&sender)); // an unbound handler
}

// ---- forms ----

TEST_F(Application, TheFirstFormBecomesTheMainFormAndEveryFormIsListed)
{
    EXPECT_EQ(app.MainForm(), nullptr);
    // Constructing a form registers it. The application gets no other call for it, yet it becomes
    // the main form.
    TForm options(app, "WallturnOptions");
    {
        // The inner block ends this form's life while the application is still there, so its
        // leaving the list can be seen.
        TForm about(app, "AboutBox");
        app.RegisterForm(about); // again: no change
        EXPECT_EQ(app.MainForm(), &options);
        ASSERT_EQ(app.Forms().size(), 2u);
        EXPECT_EQ(app.Forms()[1], &about);
    }
    EXPECT_EQ(app.Forms().size(), 1u) << "a destroyed form leaves the list";
}

TEST_F(Application, DestroyingTheMainFormLeavesNoDanglingMainForm)
{
    // Held by pointer so that it can be destroyed while the application lives on. The main form
    // must then read as null, as nothing else would tell a caller that the object is gone.
    auto options = std::make_unique<TForm>(app, "WallturnOptions");
    options.reset();
    EXPECT_EQ(app.MainForm(), nullptr);
}

// ---- termination, minimizing ----

TEST_F(Application, TerminateAsksTheToolkitOnce)
{
    int requests = 0;
    const auto connection = app.TerminateRequested.Connect([&] { ++requests; });
    EXPECT_FALSE(app.Terminated());
    app.Terminate();
    // The second call finds the application already terminated and raises no further request, so a
    // front end is told to quit once.
    app.Terminate();
    EXPECT_TRUE(app.Terminated());
    EXPECT_EQ(requests, 1);
}

TEST_F(Application, MinimizingShowsTheTaskbarButtonAndItStaysAfterRestoring)
{
    int changes = 0;
    const auto connection = app.Changed.Connect([&] { ++changes; });
    EXPECT_TRUE(app.TaskbarButtonVisible()) << "until start-up hides it";
    app.SetTaskbarButtonVisible(false);
    // Setting the value it already has raises no change.
    app.SetTaskbarButtonVisible(false);
    EXPECT_EQ(changes, 1);
    // Changes two things, the minimized state and the hidden button, but raises one change.
    // Repeating it raises none.
    app.Minimize();
    app.Minimize();
    EXPECT_TRUE(app.Minimized());
    EXPECT_TRUE(app.TaskbarButtonVisible());
    app.Restore();
    app.Restore();
    EXPECT_FALSE(app.Minimized());
    EXPECT_TRUE(app.TaskbarButtonVisible());
    // Hiding the button, minimizing and restoring make three; the repeated calls add nothing.
    EXPECT_EQ(changes, 3);
}

} // namespace
} // namespace wallturn::controls
