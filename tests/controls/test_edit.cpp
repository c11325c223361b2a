// The edit box's modified flag: set by the user's edits, cleared only when
// the program puts in a different text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/edit.h"

namespace wallturn::controls {
namespace {

// Plays sequences of edits on an edit box and checks its text and modified flag at the end. A step
// goes either through SetText, as the program's change, or through UserEdit, as the user's, and
// the order decides the result. Separate tests cover leaving the box and the redraw signal.
struct Step {
    enum Kind { Program, User } kind;
    std::string text;
};

struct FlagCase {
    const char* name;
    std::vector<Step> steps;
    std::string text;
    bool modified;
};

class ModifiedFlag : public ::testing::TestWithParam<FlagCase> {};

TEST_P(ModifiedFlag, FollowsTheEditsInOrder)
{
    TEdit edit("Edit1", {});
    for (const Step& step : GetParam().steps) {
        if (step.kind == Step::Program) edit.SetText(step.text);
        else edit.UserEdit(step.text);
    }
    EXPECT_EQ(edit.Text(), GetParam().text);
    EXPECT_EQ(edit.Modified(), GetParam().modified);
}

using S = Step;
// The program's text is compared with the current one, whoever put that in: after the user types
// "a", setting "a" keeps the flag and setting "b" clears it. A user edit sets the flag even when
// the text stays the same.
INSTANTIATE_TEST_SUITE_P(
    Sequences, ModifiedFlag,
    ::testing::Values(
        FlagCase{"ClearWhenCreated", {}, "", false},
        FlagCase{"SetByTyping", {{S::User, "a"}}, "a", true},
        FlagCase{"ProgramSameTextKeepsIt", {{S::User, "a"}, {S::Program, "a"}}, "a", true},
        FlagCase{"ProgramOtherTextClearsIt", {{S::User, "a"}, {S::Program, "b"}}, "b", false},
        FlagCase{"ProgramTextThenUserThenSame", {{S::Program, "C:\\"}, {S::User, "C:\\x"}, {S::Program, "C:\\x"}},
                 "C:\\x", true},
        FlagCase{"ClearedStaysClearOnRepeat", {{S::User, "a"}, {S::Program, "b"}, {S::Program, "b"}}, "b", false},
        FlagCase{"PastingTheSameTextSetsIt", {{S::Program, "x"}, {S::User, "x"}}, "x", true},
        FlagCase{"DeletingAllThenProgramEmpty", {{S::Program, "a"}, {S::User, ""}, {S::Program, ""}}, "", true},
        FlagCase{"UserAfterProgramAfterUser", {{S::User, "a"}, {S::Program, "c"}, {S::User, "d"}}, "d", true},
        FlagCase{"ProgramOnlyNeverSetsIt", {{S::Program, "a"}, {S::Program, "b"}}, "b", false}),
    [](const auto& row) { return std::string(row.param.name); });

// Leaving the box only reports it: a handler can still read the flag to learn whether the user
// typed anything.
TEST(Edit, ExitRunsTheHandlerWithTheBoxAsSenderAndLeavesTheFlag)
{
    TEdit edit("Edit1", {});
    edit.UserEdit("typed");
    controls::TObject* sender = nullptr;
    edit.OnExit = [&](controls::TObject* s) { sender = s; };
    edit.DoExit();
    EXPECT_EQ(sender, &edit);
    EXPECT_TRUE(edit.Modified());
    EXPECT_EQ(edit.Text(), "typed");
}

TEST(Edit, OnlyAProgramChangeOfTextAsksTheViewToRedraw)
{
    TEdit edit("Edit1", {});
    int redraws = 0;
    const auto connection = edit.Changed.Connect([&] { ++redraws; });
    edit.SetText("a");
    edit.SetText("a");
    // Redrawing here would be needless, so the count stays at the one real change made by SetText.
    edit.UserEdit("ab"); // the view shows the user's text already
    EXPECT_EQ(redraws, 1);
}

} // namespace
} // namespace wallturn::controls
