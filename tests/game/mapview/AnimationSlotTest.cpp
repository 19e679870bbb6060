/*
 * Tests how advanceObjectAnimations steps an object's animation programs, stored as words in a
 * graphics group, through the channels of a DisplayProperties entry. SlotRig builds a one-group
 * GroupSet from a word pool and an object at cell (10, 10) whose slot 0 runs program 0 from a
 * given start time, then links both into the entry. Each advance call moves the channels to a new
 * time and returns channel 0, so frame, sleep, speed, register and event state can be read after
 * each step. The last test checks the height, cell, point and depth helpers.
 */
#include "game/mapview/AnimationSlot.h"

#include "MapViewFixture.h"
#include "game/mapview/DisplayProperties.h"
#include "game/session/GameSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace mapview;

namespace {

// The top four bits of an id give the owner. Player 4 also matches the menu player in the events
// test.
constexpr ObjectId playerObject = 0x40000001;  // player 4

struct SlotRig {
    GroupSet groups;
    GfxMgr::GfxGroup* group = nullptr;
    ObjectEntry object{};
    DisplayProperties entry;

    SlotRig(const std::vector<uint32_t>& pool, double start = 10.0)
    {
        group = groups.addGroup(1, "anim", {0}, pool);
        object.typeId = 1;
        object.x = 10;
        object.y = 10;
        object.anim[0] = 0;
        object.anim[1] = object.anim[2] = ANIMATION_NUMBER_MASK;
        object.animStart[0] = start;
        entry.object = &object;
        entry.group = group;
    }
    const AnimationSlot& advance(double now, GameSession* session = nullptr)
    {
        // The 10 is read as steps per second: a sleep of 5 lasts 0.5 s, as the first test shows.
        advanceObjectAnimations(entry, playerObject, now, 10, session);
        return entry.channels[0];
    }
};

} // namespace

TEST(AnimationSlot, a_sleep_of_five_shows_the_next_frame_after_half_a_second)
{
    SlotRig rig({opFrame(3), opSleep(5), opFrame(4), opHalt()});
    EXPECT_EQ(rig.advance(10.0).frame, 3u);
    // 0.45 s is 4.5 of the 5 steps, so the sleep is still running.
    EXPECT_EQ(rig.advance(10.45).frame, 3u);
    EXPECT_TRUE(rig.entry.channels[0].running());
    EXPECT_EQ(rig.advance(10.51).frame, 4u);
    EXPECT_FALSE(rig.entry.channels[0].running());
    EXPECT_EQ(rig.advance(30.0).frame, 4u);
}

TEST(AnimationSlot, a_counted_loop_alternates_two_frames_three_times_then_goes_on)
{
    // Register 0 starts at 3, and opCount repeats the frame 1 / frame 2 pair three times before
    // going on to frame 9.
    SlotRig rig({opSet(0, 3), opFrame(1), opSleep(1), opFrame(2), opSleep(1), opCount(0, 0, -5), opFrame(9), opHalt()});
    std::vector<uint32_t> frames;
    for (int step = 0; step <= 6; ++step)
        frames.push_back(rig.advance(10.0 + 0.1 * step + 0.05).frame);
    EXPECT_EQ(frames, (std::vector<uint32_t>{1, 2, 1, 2, 1, 2, 9}));
}

TEST(AnimationSlot, speeds_are_kept_between_one_and_twenty)
{
    struct Case {
        uint32_t speed;
        uint16_t kept;
    };
    // Speed 0 is raised to 1, 100 is cut to 20, and 15 is kept.
    for (const Case c : {Case{0, 1}, Case{100, 20}, Case{15, 15}}) {
        SlotRig rig({opSpeed(c.speed), opSleep(1), opFrame(1), opSleep(1), opHalt()});
        EXPECT_EQ(rig.advance(10.0).speed, c.kept) << c.speed;
    }
}

TEST(AnimationSlot, an_hour_off_screen_catches_up_only_twenty_seconds)
{
    // 'S' 0 waits 255 steps: 25.5 seconds at ten steps a second.
    SlotRig rig({opSleep(0), opFrame(5), opHalt()}, 0.0);
    EXPECT_EQ(rig.advance(0.0).sleep, 255);
    // An hour has passed, but only 20 s (200 steps) are caught up, which is fewer than the 255
    // steps the sleep needs.
    EXPECT_EQ(rig.advance(3600.0).frame, 0u);
    EXPECT_TRUE(rig.entry.channels[0].running());
    // Six more seconds add 60 steps, for 260 in all, which ends the sleep.
    EXPECT_EQ(rig.advance(3606.0).frame, 5u);
}

TEST(AnimationSlot, a_restarted_animation_runs_again_from_its_first_word)
{
    SlotRig rig({opFrame(3), opSleep(2), opFrame(4), opHalt()});
    rig.advance(11.0);
    ASSERT_EQ(rig.entry.channels[0].frame, 4u);
    // The restart sets anim[0] to a nonzero value, yet slot 0 still runs program 0 from its first
    // word at time 20.
    MapStore::activateAnimation(&rig.object, 0, 0, 20.0);
    EXPECT_NE(rig.object.anim[0], 0u);
    EXPECT_EQ(rig.advance(20.05).frame, 3u);
}

TEST(AnimationSlot, runaway_programs_halt_the_slot_with_one_line_naming_the_group)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> pool;
    };
    const Case cases[] = {
        {"a jump past the program's words", {opFrame(2), opCount(0, 100, 100), opHalt()}},
        {"a jump before them", {opFrame(2), opCount(0, -100, -100), opHalt()}},
        {"a loop that never sleeps", {opFrame(2), opCount(0, -2, -2)}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SlotRig> rig;
        // The rig is built inside the capture, so any line logged during setup is counted too.
        const std::string log = logLinesOf(" .painter: ", [&] {
            rig = std::make_unique<SlotRig>(c.pool);
            rig->advance(10.0);
        });
        EXPECT_FALSE(rig->entry.channels[0].running()) << c.what;
        EXPECT_EQ(rig->entry.channels[0].frame, 2u) << c.what;
        EXPECT_NE(log.find("group anim"), std::string::npos) << c.what << ": " << log;
        // Exactly one line is logged, whichever way the program runs away.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.what << ": " << log;
    }
}

TEST(AnimationSlot, events_are_queued_only_once_the_cell_is_explored)
{
    GameSession session;
    session.menuPlayerId = 4;
    SlotRig rig({opEvent(1, 7), opEvent(0, 3), opSleep(1), opFrame(1), opSleep(1), opHalt()});
    // The cell is still unexplored, so the event waits in the channel's eventCode and
    // registers[7].
    rig.advance(10.0, &session);
    EXPECT_TRUE(session.eventQueue.empty());
    EXPECT_EQ(rig.entry.channels[0].eventCode, 7);
    EXPECT_EQ(rig.entry.channels[0].registers[7], 3);
    // The cell is explored for player 4, the same player as menuPlayerId and as the object's
    // owner.
    session.mapStore.explore(4, Point<int>{10, 10}, 0);
    rig.advance(10.15, &session);
    ASSERT_EQ(session.eventQueue.size(), 1u);
    // Once the event is queued, both the code and the register are cleared.
    EXPECT_EQ(session.eventQueue.front(), (std::pair<uint32_t, uint32_t>{playerObject, 7}));
    EXPECT_EQ(rig.entry.channels[0].eventCode, 0);
    EXPECT_EQ(rig.entry.channels[0].registers[7], 0);
}

TEST(AnimationSlot, an_animal_animates_slot_zero_only)
{
    SlotRig rig({opFrame(3), opSleep(1), opHalt()});
    rig.object.flags = OBJECT_FLAG_STRUCTURE;
    rig.object.anim[1] = 0;
    rig.object.anim[2] = 0;
    rig.entry.channels[3].program = 0;
    // 0x20000001 is an object of player 2. Its slots 1 and 2 keep frame 0 even though they hold
    // program 0.
    advanceObjectAnimations(rig.entry, 0x20000001, 10.0, 10, nullptr);
    EXPECT_EQ(rig.entry.channels[0].frame, 3u);
    EXPECT_EQ(rig.entry.channels[1].frame, 0u);
    EXPECT_EQ(rig.entry.channels[2].frame, 0u);
    EXPECT_FALSE(rig.entry.channels[3].running());
    EXPECT_EQ(rig.entry.channels[3].sleep, 1);
    // The same object of a player plays all three.
    SlotRig building({opFrame(3), opSleep(1), opHalt()});
    building.object.flags = OBJECT_FLAG_STRUCTURE;
    building.object.anim[1] = building.object.anim[2] = 0;
    // Slots 1 and 2 each need their own start time before they can play.
    building.object.animStart[1] = building.object.animStart[2] = 10.0;
    building.advance(10.0);
    EXPECT_EQ(building.entry.channels[1].frame, 3u);
    EXPECT_EQ(building.entry.channels[2].frame, 3u);
}

TEST(AnimationSlot, height_and_cell_utilities)
{
    EXPECT_FLOAT_EQ(interpolateHeight(1, 2, 3, 4, 1.5f, -0.2f), 2.0f);
    // At the centre the result is the plain average of the four corners: 70 / 4 = 17.5.
    EXPECT_FLOAT_EQ(interpolateHeight(0, 10, 20, 40, 0.5f, 0.5f), 17.5f);
    const float world[2] = {16512, 768};
    float cell[2];
    // Pixel x is 64 * (y - x) + 16384 and pixel y is 32 * (x + y). So 128 gives y - x = 2 and 768
    // gives x + y = 24, which is cell (11, 13).
    worldToMap(cell, world);
    EXPECT_FLOAT_EQ(cell[0], 11);
    EXPECT_FLOAT_EQ(cell[1], 13);
    const int32_t a[2] = {3, -4}, b[2] = {10, 20};
    int32_t sum[2];
    // addPoints returns its destination array.
    EXPECT_EQ(addPoints(sum, a, b), sum);
    EXPECT_EQ(sum[0], 13);
    EXPECT_EQ(sum[1], 16);
    // The greater depth comes first. Equal depths answer false.
    EXPECT_TRUE(compareDrawDepth({1, 5.0f}, {2, 4.0f}));
    EXPECT_FALSE(compareDrawDepth({1, 4.0f}, {2, 4.0f}));
}
