/*
 * Exercises a button list inside a logging parent view. It checks how entries flow into rows, and
 * how the slider, arrows and wheel keep the scroll offset within range. It also checks how entry
 * codes are passed up to the parent, and the limits on groups and entries that keep child ids
 * unique. ListRig clears the log after building, so only calls made by a test are checked.
 */
#include "ProbeView.h"

#include "game/ui/IGButtonList.h"
#include "game/ui/IGImageButton.h"
#include "game/ui/IGSlider.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ListRig {
    ListRig()
    {
        parent = new ProbeView(log, "parent", 1, &root, {0, 0, 400, 300});
        list = new IGButtonList(3, parent, {10, 10, 150, 60});
        log.clear();
    }
    std::vector<Point<int>> entryPositions() const
    {
        std::vector<Point<int>> out;
        // Reads back each entry's position through its child id, in the order entryIds holds them.
        for (int32_t id : list->entryIds)
            out.push_back({list->childFromID(id)->rect.x, list->childFromID(id)->rect.y});
        return out;
    }
    CallLog log;
    IGViewEnvironment root{{0, 0, 640, 480}};
    ProbeView* parent;
    IGButtonList* list;
};

TEST(ButtonList, entries_flow_into_rows_from_the_group_origin)
{
    const struct {
        Point<int> origin;
        int32_t count;
        std::vector<Point<int>> positions;
    } cases[] = {
        {{0, 0}, 5, {{0, 0}, {28, 0}, {56, 0}, {84, 0}, {0, 28}}},
        {{40, 0}, 11, {{40, 0}, {68, 0}, {96, 0}, {124, 0}, {0, 28}, {28, 28}, {56, 28}, {84, 28}, {112, 28},
                       {140, 28}, {0, 56}}},
    };
    // Entries are 28 apart; in the second case the first row starts at the origin's x of 40 while
    // later rows start at x 0.
    for (const auto& c : cases) {
        ListRig rig;
        rig.list->firstEntryPos = c.origin;
        ASSERT_EQ(rig.list->addGroup("g"), 0);
        for (int32_t i = 0; i < c.count; ++i)
            EXPECT_EQ(rig.list->addEntry(0, "", nullptr, nullptr, nullptr, nullptr), i);
        EXPECT_EQ(rig.entryPositions(), c.positions);
    }
}

TEST(ButtonList, labels_and_bars_ride_with_their_entry_and_scrolling_stays_in_range)
{
    ListRig rig;
    rig.list->progressBarsOn = true;
    rig.list->setLabelPos({0, 28});
    rig.list->addGroup("g");
    for (int32_t i = 0; i < 12; ++i)
        rig.list->addEntry(0, "", nullptr, nullptr, nullptr, nullptr);
    // Three rows of 28 in a list 60 high.
    EXPECT_EQ(rig.list->scrollRange, 84 - 60);
    EXPECT_TRUE(rig.list->slider->visible);
    EXPECT_FALSE(rig.list->upArrow->visible);  // no skin picture
    const struct {
        int32_t wheel, offset;
    } steps[] = {{-120, -10}, {-240, -24}, {-120, -24}, {11, -24}, {120, -14}, {1200, 0}};
    // Wheel deltas move 10 pixels per 120 and the offset is clamped to [-24, 0]. From -10, a delta
    // of -240 would reach -30 and stops at -24; a delta of 11 moves nothing; 1200 from -14 stops
    // at 0. The slider value is the offset negated after every step.
    for (const auto& s : steps) {
        rig.list->onWheel({0, 0}, s.wheel);
        EXPECT_EQ(rig.list->scrollOffset, s.offset) << s.wheel;
        EXPECT_EQ(rig.list->slider->value, -s.offset);
    }
    // Ids 100, 10100 and 15100 all move with the scroll; 15100 sits 28 lower, the offset given to
    // setLabelPos.
    rig.list->scrollTo(-20);
    EXPECT_EQ(rig.list->childFromID(100)->rect.y, -20);
    EXPECT_EQ(rig.list->childFromID(10100)->rect.y, -20);
    EXPECT_EQ(rig.list->childFromID(15100)->rect.y, 8);
    rig.list->onNotify(rig.list->childFromID(1), 1);  // up arrow pressed
    EXPECT_EQ(rig.list->scrollOffset, -10);
    // The slider reports its value in the upper 16 bits of the code.
    rig.list->onNotify(rig.list->slider, 24 << 16);
    EXPECT_EQ(rig.list->scrollOffset, -24);
    EXPECT_TRUE(rig.log.calls.empty());
}

TEST(ButtonList, clicks_and_hovering_reach_the_parent_as_10_11_12)
{
    ListRig rig;
    rig.list->addGroup("g");
    rig.list->addEntry(0, "first", nullptr, nullptr, nullptr, nullptr);
    rig.list->addEntry(0, "second", nullptr, nullptr, nullptr, nullptr);
    IGViewBase* second = rig.list->childFromID(101);
    // Code 4 from an entry sets hoveredEntry to its index and code 5 resets it to -1; the parent
    // hears the list's own id 3, not the entry's.
    rig.list->onNotify(second, 4);
    EXPECT_EQ(rig.list->hoveredEntry, 1);
    rig.list->onNotify(second, 2);
    rig.list->onNotify(second, 5);
    EXPECT_EQ(rig.list->hoveredEntry, -1);
    rig.list->onNotify(second, 3);
    EXPECT_EQ(rig.log.calls,
              (std::vector<std::string>{"parent:notify 3 11", "parent:notify 3 10", "parent:notify 3 12"}));
    // indexOfEntry takes a child id: the arrow's id 1 belongs to no entry.
    EXPECT_EQ(rig.list->indexOfEntry(1), -1);
    EXPECT_EQ(rig.list->indexOfEntry(101), 1);
}

TEST(ButtonList, ids_stay_unique_a_sixth_group_and_a_1001st_entry_are_refused)
{
    ListRig rig;
    for (int32_t g = 0; g < 5; ++g)
        EXPECT_EQ(rig.list->addGroup("g"), g);
    EXPECT_EQ(rig.list->addGroup("sixth"), -1);
    EXPECT_EQ(rig.list->addEntry(7, "", nullptr, nullptr, nullptr, nullptr), -1);
    for (int32_t i = 0; i < 1000; ++i)
        ASSERT_EQ(rig.list->addEntry(0, "", nullptr, nullptr, nullptr, nullptr), i);
    EXPECT_EQ(rig.list->addEntry(0, "", nullptr, nullptr, nullptr, nullptr), -1);
    // Group 0 is full but group 1 still takes entries. Indices run across groups, and getEntryId
    // gives 1100 for the first entry of group 1, one past the range group 0's thousand entries
    // take from 100.
    EXPECT_EQ(rig.list->addEntry(1, "", nullptr, nullptr, nullptr, nullptr), 1000);
    EXPECT_EQ(rig.list->getEntryId(1000), 1100);
    // clear empties the groups as well as the entries, resets the scroll range and hides the
    // slider.
    rig.list->clear();
    EXPECT_EQ(rig.list->scrollRange, 0);
    EXPECT_EQ(rig.list->childFromID(100), nullptr);
    EXPECT_FALSE(rig.list->slider->visible);
    EXPECT_EQ(rig.list->addGroup("again"), 0);
}

} // namespace
