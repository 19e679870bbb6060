/*
 * Tests a menu list hung on the editor menu bar, drawn in a fixed font where each 'W' is 8 pixels
 * wide. Adding items makes one button row each, and each row stays hidden until the list opens.
 * Opening shows the rows, grows the list by 20 a row and stretches the bar over editorScreenRect,
 * and closing undoes both. Rows are found by the first item with a given id, and sub items hang a
 * second list off that row. A press on the bar outside the open list closes it.
 */
#include "game/dialogs/MenuItemList.h"
#include "functional/framework/Log.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorMenuBar.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGViewEnvironment.h"

#include "fixtures/FixedFont.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

namespace {

// Captions of 'W's measure 8 pixels a character in the fixed font.
std::string captionOfWidth(int pixels)
{
    // Rounds down to whole characters: 200 pixels give 25 'W's.
    return std::string(size_t(pixels / 8), 'W');
}

class MenuList : public testing::Test {
protected:
    MenuList()
    {
        // The bar stretches to this screen rect while a menu is open, so it is set here and
        // cleared again in the destructor.
        editorScreenRect = Rect{0, 0, 640, 480};
        bar = new EditorMenuBar(1, &root, {0, 0, 640, 20});
        menu = new MenuItemList(20, bar);
        menu->font = font;
        // The first line a process logs brings the system report; have it now,
        // outside any captured log.
        logPrintf("%s", "");
    }
    ~MenuList() override
    {
        editorScreenRect = Rect{};
        // Deletes the bar, the root's first child, under which the menu list was built.
        delete root.firstChild;
        delete font;
    }

    // Built before the root view and the bar, by declaration order, and deleted by hand last.
    BitMapFont* font = makeFixedFont();
    IGViewEnvironment root{{0, 0, 640, 480}};
    EditorMenuBar* bar;
    MenuItemList* menu;
};

TEST_F(MenuList, rows_widen_for_wider_captions_and_the_first_follows_the_second)
{
    struct Case {
        std::vector<int> captions;
        std::vector<int> rows;
        int list;
    };
    const Case cases[] = {
        {{40, 200, 40}, {210, 210, 310}, 310},
        {{40, 80, 40}, {150, 150, 150}, 150},
    };
    for (const Case& c : cases) {
        auto* list = new MenuItemList(21, bar);
        list->font = font;
        int32_t id = 100;
        for (int width : c.captions) {
            EXPECT_EQ(list->addMenuItem(id, captionOfWidth(width), {0, 0}, nullptr), id);
            ++id;
        }
        ASSERT_EQ(list->items.size(), c.rows.size());
        for (size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(list->items[i]->button->rect.width, c.rows[i]) << i;
            // Rows stack 20 pixels apart below the list's own 20-pixel line.
            EXPECT_EQ(list->items[i]->button->rect.y, 20 * int32_t(i + 1));
            EXPECT_FALSE(list->items[i]->button->visible);
            EXPECT_EQ(list->items[i]->button->captionColor, 0xF888u);
        }
        EXPECT_EQ(list->rect.width, c.list);
        delete list;
    }
}

TEST_F(MenuList, three_rows_open_80_high_over_a_screen_wide_bar_and_close_to_20)
{
    for (int32_t id : {1, 2, 3})
        menu->addMenuItem(id, "Item", {0, 0}, nullptr);
    menu->setOpen(true);
    EXPECT_TRUE(menu->open);
    // 20 for the list's line plus 20 for each of the three rows.
    EXPECT_EQ(menu->rect.height, 80);
    EXPECT_EQ(bar->rect, (Rect{0, 0, 640, 480}));
    for (auto* item : menu->items)
        EXPECT_TRUE(item->button->visible);
    EXPECT_EQ(bar->openMenu(), menu);
    menu->setOpen(false);
    EXPECT_EQ(menu->rect.height, 20);
    EXPECT_EQ(bar->rect, (Rect{0, 0, 640, 20}));
    for (auto* item : menu->items)
        EXPECT_FALSE(item->button->visible);
    menu->addMenuItem(4, "Late", {0, 0}, nullptr);
    menu->setOpen(true);
    menu->addMenuItem(5, "Open", {0, 0}, nullptr);
    // An item added while the list is closed stays hidden until the next open; one added while it
    // is open shows at once.
    EXPECT_TRUE(menu->items.back()->button->visible);
}

TEST_F(MenuList, an_empty_list_logs_and_changes_nothing_but_its_flag)
{
    Rect before = menu->rect;
    testing::internal::CaptureStderr();
    menu->setOpen(true);
    std::string log = testing::internal::GetCapturedStderr();
    // The log names the list by its id, 20.
    EXPECT_EQ(log, "...20 is an empty list\n");
    EXPECT_TRUE(menu->open);
    EXPECT_EQ(menu->rect, before);
    EXPECT_EQ(bar->rect, (Rect{0, 0, 640, 20}));
}

TEST_F(MenuList, rows_are_found_by_the_first_matching_id)
{
    menu->addMenuItem(7, "One", {0, 0}, nullptr);
    menu->addMenuItem(7, "Two", {0, 0}, nullptr);
    // Both calls act only on the first item with id 7; id 99 matches nothing and is ignored.
    menu->setItemState(7, false);
    menu->setItemsCaption(7, "First");
    menu->setItemsCaption(99, "None");
    EXPECT_FALSE(menu->items[0]->button->active);
    EXPECT_TRUE(menu->items[1]->button->active);
    EXPECT_EQ(menu->items[0]->button->caption, "First");
    EXPECT_EQ(menu->items[1]->button->caption, "Two");
    // A sub item under an unknown id still answers its own id but builds no sub list.
    EXPECT_EQ(menu->addSubItem(50, 99, "Orphan", {0, 0}, nullptr), 50);
    EXPECT_EQ(menu->items[0]->subList, nullptr);
    menu->addSubItem(51, 7, "Sub one", {0, 0}, nullptr);
    menu->addSubItem(52, 7, "Sub two", {0, 0}, nullptr);
    MenuItemList* sub = menu->items[0]->subList;
    ASSERT_NE(sub, nullptr);
    // The sub list gets id 3000, is parented to the bar and stays hidden.
    EXPECT_EQ(sub->id, 3000);
    EXPECT_EQ(sub->parent, bar);
    EXPECT_EQ(sub->items.size(), 2u);
    EXPECT_FALSE(sub->visible);
}

TEST_F(MenuList, a_press_outside_the_open_menu_closes_it)
{
    menu->addMenuItem(1, "Item", {0, 0}, nullptr);
    menu->setOpen(true);
    // A press at (5, 30) falls on the open list and leaves it open; (300, 300) lies outside and
    // closes it.
    bar->onPress({5, 30}, platform::keys::MouseLeft);
    EXPECT_TRUE(menu->open);
    bar->onPress({300, 300}, platform::keys::MouseLeft);
    EXPECT_FALSE(menu->open);
    EXPECT_EQ(bar->rect, (Rect{0, 0, 640, 20}));
}

} // namespace
