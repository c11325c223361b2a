// The menu's items and their handlers.
#include <gtest/gtest.h>

#include "controls/menu_item.h"

namespace wallturn::controls {
namespace {

// Builds a small nested menu and checks that a click passes the clicked item to its handler.
TEST(MenuItem, ClickRunsItsHandler)
{
    TMenuItem bar("MainMenu1", "");
    TMenuItem& file = bar.Add("File1", "&File");
    TMenuItem& exit = file.Add("Exit1", "&Exit");
    TMenuItem& about = bar.Add("About1", "&About");
    // Starts null, so the later comparison passes only if the handler ran.
    controls::TObject* sender = nullptr;
    about.OnClick = [&](controls::TObject* s) { sender = s; };
    EXPECT_NO_THROW(exit.Click()); // no handler bound
    about.Click();
    EXPECT_EQ(sender, &about);
    // Exit1 sits under File1, so the bar counts two; ASSERT stops before bad indexing.
    ASSERT_EQ(bar.Items.size(), 2u);
    EXPECT_EQ(bar.Items[0]->Items[0]->Caption, "&Exit");
}

} // namespace

} // namespace wallturn::controls
