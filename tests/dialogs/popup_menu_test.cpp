// The pop-up menu: its layout and hit test, choosing by release, cancelling, and scrolling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.h"
#include "support/toolkit_fixture.h"
#include "toolkit/popup_menu.h"
#include "dialogs_fixture.h"

namespace {

class PopupMenuTest : public DialogTest {};

// "item 0", "item 1", ...: the texts and the array of pointers to them.
struct Items {
    explicit Items(int n)
    {
        for (int i = 0; i < n; ++i) texts.push_back("item " + std::to_string(i));
        for (const std::string& t : texts) pointers.push_back(t.c_str());
    }
    const char* const* data() const { return pointers.data(); }
    std::vector<std::string> texts;
    std::vector<const char*> pointers;
};

PopupMenuWindow* FrontMenu() { return dynamic_cast<PopupMenuWindow*>(g_windowManager.front); }

// The middle of visible row r of the menu in front, once it is open.
Point RowCentre(u32 row)
{
    PopupMenuWindow* m = FrontMenu();
    Point o = m->GetScreenOrigin();
    return {o.x + 4 + static_cast<i32>(m->textWidth) / 2, o.y + 16 + 20 * static_cast<i32>(row - m->firstRow) + 10};
}

// Until the menu is open and its loop waits for input.
void WhenMenuWaits()
{
    headless::When([] { return FrontMenu() != nullptr; });
    headless::IdlePolls(5);
}

// Once the menu is open: a held click on row r as it then lies.
void ClickRowWhenOpen(u32 row)
{
    WhenMenuWaits();
    headless::Do([row] {
        Point p = RowCentre(row);
        ScriptHeldClick(p.x, p.y);
    });
}

TEST(PopupMenuLayout, WidthHeightAndTheBar)
{
    Items three(3), fifteen(15);
    MenuLayout small = GetMenuLayout(3, three.data(), nullptr, 10, 0);
    EXPECT_FALSE(small.scrolls);
    EXPECT_EQ(small.textWidth, 8u * 7);  // "item 0" and a blank
    EXPECT_EQ(small.width, 8 * 7 + 8);
    EXPECT_EQ(small.height, 3 * 20 + 20);
    MenuLayout big = GetMenuLayout(15, fifteen.data(), nullptr, 10, 120);
    EXPECT_TRUE(big.scrolls);
    EXPECT_EQ(big.rowsShown, 10u);
    EXPECT_EQ(big.textWidth, 120u);  // the minimum width wins
    EXPECT_EQ(big.width, 120 + 24);
    EXPECT_EQ(big.height, 220);
}

TEST_F(PopupMenuTest, HitTestFindsTheRowsOnly)
{
    Items items(4);
    PopupMenuWindow menu;
    LayoutPopupMenu(&menu, 100, 50, 4, items.data(), nullptr, 1, 10, 0);
    EXPECT_EQ(menu.screenPosition, (Point{96, 50}));  // x on the 8-pixel grid
    EXPECT_EQ(menu.HitTestMenuRow({100, 66}), 0u);
    EXPECT_EQ(menu.HitTestMenuRow({100, 66 + 79}), 3u);
    EXPECT_EQ(menu.HitTestMenuRow({100, 60}), NO_EVENT_ID);  // the frame above the rows
    EXPECT_EQ(menu.HitTestMenuRow({96 + 2, 70}), NO_EVENT_ID);  // left of the rows
    EXPECT_EQ(menu.HitTestMenuRow({400, 70}), NO_EVENT_ID);
    menu.Close();
    EXPECT_TRUE(WindowOrder().empty());
}

TEST_F(PopupMenuTest, TheReleaseChoosesAndOutsideTheItemsTheMenuStays)
{
    Items items(5);
    // Pressed on item 1, dragged off the items and released: nothing chosen.
    WhenMenuWaits();
    headless::Do([] {
        Point p = RowCentre(1);
        headless::Press(p.x, p.y);
        headless::IdlePolls(4);
        headless::MoveTo(p.x, p.y + 200);
        headless::IdlePolls(4);
        headless::Release(p.x, p.y + 200);
        headless::IdlePolls(10);
        headless::Do([] {
            EXPECT_NE(FrontMenu(), nullptr);
            Point q = RowCentre(3);
            ScriptHeldClick(q.x, q.y);
        });
    });
    EXPECT_EQ(ShowMenu(5, items.data(), 1, 10, 0), 3u);
    EXPECT_TRUE(WindowOrder().empty());
}

// A press and its release that arrive together (a fast tap) still choose the item under them.
TEST_F(PopupMenuTest, AQuickClickChoosesTheItemUnderIt)
{
    Items items(5);
    WhenMenuWaits();
    headless::Do([] {
        Point p = RowCentre(2);
        headless::Click(p.x, p.y);
    });
    EXPECT_EQ(ShowMenu(5, items.data(), 1, 10, 0), 2u);
}

TEST_F(PopupMenuTest, ARightClickCancelsOnlyACancellableMenu)
{
    Items items(3);
    WhenMenuWaits();
    ScriptHeldClick(5, 5, 4, HOST_BUTTON_RIGHT);
    EXPECT_EQ(ShowMenuAt(200, 200, 3, items.data(), 1, 10, 0), NO_EVENT_ID);
    WhenMenuWaits();
    ScriptHeldClick(5, 5, 4, HOST_BUTTON_RIGHT);
    ScriptHeldClick(5, 5);  // outside: nothing either
    headless::IdlePolls(10);
    ClickRowWhenOpen(0);
    EXPECT_EQ(ShowMenuAt(200, 200, 3, items.data(), 0, 10, 0), 0u);
}

const char* CallbackText(u32 index)
{
    static std::string text;
    text = "row " + std::to_string(index);
    return text.c_str();
}

TEST_F(PopupMenuTest, FifteenItemsScrollOneItemPerArrowStep)
{
    // Three held clicks on the down arrow, then the first visible row.
    WhenMenuWaits();
    headless::Do([] {
        PopupMenuWindow* m = FrontMenu();
        EXPECT_EQ(m->rowsShown, 10u);
        EXPECT_EQ(m->scrollBar.visible, 1);
        Point o = m->GetScreenOrigin();
        const Rect& arrow = m->scrollBar.down.rect;
        for (int k = 0; k < 3; ++k) {
            ScriptHeldClick(o.x + arrow.pos.x + 8, o.y + arrow.pos.y + 8, 1);
            headless::IdlePolls(4);
        }
        headless::Do([] {
            EXPECT_EQ(FrontMenu()->firstRow, 3u);
            Point p = RowCentre(3);
            ScriptHeldClick(p.x, p.y);
        });
    });
    EXPECT_EQ(ShowMenuByCallback(15, CallbackText, 1, 10, 0), 3u);
}

}  // namespace
