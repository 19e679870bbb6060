/*
 * Checks IGListItemStore on its own: how item heights follow line breaks and the minimum height,
 * and how removal reindexes and re-sums totalHeight. It also checks what out-of-range indexes
 * return and how toggling a parent flips the items below it. Each store is built with a line
 * height of 13, and add() returns the index the store gives the new item.
 */
#include "game/ui/IGListItemStore.h"

#include <gtest/gtest.h>

namespace {

int32_t add(IGListItemStore& s, const std::string& text, int32_t level = 0)
{
    return s.addItem(text, -1, level, 0xFFFF, nullptr, -1, nullptr, nullptr);
}

TEST(ListItemStore, item_heights_count_line_feeds_and_backslash_n)
{
    IGListItemStore s(13);
    EXPECT_EQ(add(s, "one"), 0);
    EXPECT_EQ(add(s, "two\nlines"), 1);
    // A backslash followed by n counts as a line break for height, while carriage returns and a
    // backslash followed by r do not; the empty text still takes one line.
    EXPECT_EQ(add(s, "two\\nlines"), 2);
    EXPECT_EQ(add(s, ""), 3);
    EXPECT_EQ(add(s, "cr\rand \\r"), 4);
    EXPECT_EQ((std::vector<int>{s.getItemHeight(0), s.getItemHeight(1), s.getItemHeight(2), s.getItemHeight(3),
                                s.getItemHeight(4)}),
              (std::vector<int>{13, 26, 26, 13, 13}));
    // 13 + 26 + 26 + 13 + 13 = 91.
    EXPECT_EQ(s.totalHeight, 91);
    // minItemHeight applies to items added afterwards, lifting a 13-pixel line to 20.
    s.minItemHeight = 20;
    add(s, "x");
    EXPECT_EQ(s.getItemHeight(5), 20);
}

TEST(ListItemStore, removing_renumbers_and_sums_the_remaining_heights)
{
    IGListItemStore s(13);
    add(s, "a");
    add(s, "b\nb");
    add(s, "c");
    s.removeItem(0);
    EXPECT_EQ(s.getItemCount(), 2);
    EXPECT_EQ(s.getItemText(0), "b\nb");
    EXPECT_EQ(s.getItemText(1), "c");
    // 26 for the two-line item plus 13.
    EXPECT_EQ(s.totalHeight, 39);
    // The total is set to 1000 so the next check shows it summed again from the items. This
    // happens after an out-of-range removeItem and an empty removeItems, neither of which removes
    // anything.
    s.totalHeight = 1000;
    s.removeItem(7);
    s.removeItems(1, 0);
    EXPECT_EQ(s.getItemCount(), 2);
    EXPECT_EQ(s.totalHeight, 39);
    s.clear();
    EXPECT_EQ(add(s, "new"), 0);
    EXPECT_EQ(s.totalHeight, 13);
}

TEST(ListItemStore, missing_indexes_answer_their_defaults_and_the_text_buffer_keeps_the_last_text)
{
    IGListItemStore first(13), second(13);
    add(first, "kept");
    add(second, "other");
    EXPECT_EQ(first.getItemText(0), "kept");
    // Out of range, getItemText returns the text buffer, which still holds what the other store's
    // lookup left in it.
    EXPECT_EQ(second.getItemText(5), "kept");
    // Other getters answer fixed defaults for a missing index: icon 0, level -1, colour 0, user
    // data 0 and not expanded. The setters report 0 or false.
    EXPECT_EQ(second.getItemIcon(5), 0);
    EXPECT_EQ(second.getItemLevel(5), -1);
    EXPECT_EQ(second.getItemColor(5), 0);
    EXPECT_EQ(second.setItemColor(5, 0x1234), 0);
    EXPECT_FALSE(second.setItemUserData(5, 9));
    EXPECT_EQ(second.getItemUserData(5), 0u);
    EXPECT_FALSE(second.isItemExpanded(5));
    EXPECT_TRUE(second.setItemUserData(0, 9));
    EXPECT_EQ(second.getItemUserData(0), 9u);
    // An item added with icon -1 keeps it, unlike the 0 a missing index gives.
    EXPECT_EQ(second.getItemIcon(0), -1);
}

TEST(ListItemStore, toggling_flips_a_parent_and_its_deeper_followers_and_adjusts_the_total)
{
    IGListItemStore s(13);
    add(s, "root", 0);
    add(s, "child", 1);
    add(s, "grandchild\ntwo", 2);
    add(s, "sibling", 0);
    add(s, "leaf", 0);
    EXPECT_EQ(s.totalHeight, 78);
    // Toggling item 0 flips it and its deeper followers, stopping at the next level-0 item. The
    // total grows by 13 and 26, the heights of items 1 and 2.
    s.toggleItem(0);
    EXPECT_TRUE(s.isItemExpanded(0));
    EXPECT_TRUE(s.isItemExpanded(1));
    EXPECT_TRUE(s.isItemExpanded(2));
    EXPECT_FALSE(s.isItemExpanded(3));
    EXPECT_EQ(s.totalHeight, 78 + 13 + 26);
    s.toggleItem(0);
    EXPECT_EQ(s.totalHeight, 78);
    s.toggleItem(3);  // next item has the same level
    s.toggleItem(4);  // last item
    EXPECT_FALSE(s.isItemExpanded(3));
    EXPECT_FALSE(s.isItemExpanded(4));
    // hasChildren is true when the next item is deeper. Item 1 has item 2 under it, while item 2
    // is followed by a level-0 item.
    EXPECT_TRUE(s.hasChildren(1));
    EXPECT_FALSE(s.hasChildren(2));
}

} // namespace
