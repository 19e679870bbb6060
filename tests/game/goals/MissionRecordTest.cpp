/*
 * Tests MissionRecord, its goal lists and MissionList. A new or reset record holds zeroed blocks
 * except the id "mission-0" at offset 1024 of block A. setGoalText writes the text of the current
 * condition's active list into its own 512-byte half of block A: singleGoalMode 1 uses the first
 * half, 0 the second. The tests also cover the length limit, how far readGoalField reads, index
 * checks in removeGoal, what reset and copying keep, and lookup and removal in MissionList.
 */
#include "game/goals/MissionRecord.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Makes an atom that differs from others only by its function name.
GoalAtom named(const char* function)
{
    GoalAtom a;
    a.function = function;
    return a;
}

void expectNewBlocks(const MissionRecord& record)
{
    std::array<uint8_t, MISSION_BLOCK_A> a{};
    // Ten bytes copy "mission-0" together with its terminating zero.
    std::memcpy(a.data() + 1024, "mission-0", 10);
    EXPECT_EQ(record.blockA, a);
    EXPECT_EQ(record.blockB, (std::array<uint8_t, MISSION_BLOCK_B>{}));
}

TEST(MissionRecord, a_new_record_is_empty_with_mission_0)
{
    MissionRecord record;
    EXPECT_EQ(record.conditionIndex, 0);
    for (const MissionCondition& c : record.conditions) {
        EXPECT_TRUE(c.singleGoals.atoms.empty() && c.combinedGoals.atoms.empty());
        EXPECT_TRUE(c.singleGoals.text.empty() && c.combinedGoals.text.empty());
        // Every new condition starts in single-goal mode.
        EXPECT_EQ(c.singleGoalMode, 1);
    }
    expectNewBlocks(record);
    EXPECT_TRUE(record.conditionBlocks.empty());
    EXPECT_FALSE(record.shortText || record.longText || record.missionName);
    EXPECT_EQ(record.missionId(), "mission-0");
}

TEST(MissionRecord, set_goal_text_writes_the_half_of_the_current_list)
{
    MissionRecord record;
    ASSERT_TRUE(record.setGoalText(" f(1)"));
    EXPECT_EQ(record.conditions[0].singleGoals.text, " f(1)");
    EXPECT_EQ(readGoalField(record.blockA.data()), " f(1)");

    // Switching to mode 0 sends the next text to the combined list and to the second half, bytes
    // 512 to 1023.
    record.conditions[0].singleGoalMode = 0;
    ASSERT_TRUE(record.setGoalText("or ( g(2))"));
    EXPECT_EQ(record.conditions[0].combinedGoals.text, "or ( g(2))");
    EXPECT_EQ(readGoalField(record.blockA.data() + 512), "or ( g(2))");
    EXPECT_EQ(record.conditions[0].singleGoals.text, " f(1)");
    EXPECT_EQ(readGoalField(record.blockA.data()), " f(1)");

    ASSERT_TRUE(record.setGoalText(""));
    // An empty text clears the whole half, not just its first byte.
    for (size_t i = 512; i < 1024; ++i)
        ASSERT_EQ(record.blockA[i], 0) << i;
}

TEST(MissionRecord, a_text_that_would_fill_its_field_is_refused_and_changes_nothing)
{
    MissionRecord record;
    // 511 characters is the longest text that still leaves room for the zero at byte 511.
    const std::string longest(511, 'x');
    ASSERT_TRUE(record.setGoalText(longest));
    EXPECT_EQ(record.blockA[511], 0);
    EXPECT_EQ(readGoalField(record.blockA.data()), longest);
    auto before = record.blockA;
    for (size_t length : {512u, 600u}) {
        testing::internal::CaptureStderr();
        // A text of 512 characters or more is refused with a log line, and neither the list text
        // nor the block changes.
        EXPECT_FALSE(record.setGoalText(std::string(length, 'y')));
        EXPECT_TRUE(testing::internal::GetCapturedStderr().ends_with("goal buffer out of range\n"));
        EXPECT_EQ(record.conditions[0].singleGoals.text, longest);
        EXPECT_EQ(record.blockA, before);
    }
}

TEST(MissionRecord, a_field_without_zero_reads_its_512_bytes_only)
{
    std::array<uint8_t, 1024> fields;
    fields.fill('z');
    fields[512] = 'q';
    // Without a zero byte the read stops after 512 bytes, so the 'q' in the next field is not
    // included.
    EXPECT_EQ(readGoalField(fields.data()), std::string(512, 'z'));
}

TEST(MissionRecord, remove_goal_keeps_order_and_refuses_indices_that_name_nothing)
{
    GoalList list;
    EXPECT_FALSE(MissionCondition::removeGoal(list, 0));
    for (const char* f : {"a", "b", "c"})
        MissionCondition::addGoal(list, named(f));
    // Both -1 and 3, the list's size, name no atom.
    EXPECT_FALSE(MissionCondition::removeGoal(list, -1));
    EXPECT_FALSE(MissionCondition::removeGoal(list, 3));
    EXPECT_TRUE(MissionCondition::removeGoal(list, 0));
    ASSERT_EQ(list.atoms.size(), 2u);
    EXPECT_EQ(list.atoms[0].function, "b");
    EXPECT_EQ(list.atoms[1].function, "c");
}

TEST(MissionRecord, reset_empties_the_current_condition_and_restores_the_blocks)
{
    MissionRecord record;
    MissionCondition& c = record.conditions[0];
    for (int i = 0; i < 6; ++i)
        MissionCondition::addGoal(c.singleGoals, named("s"));
    for (int i = 0; i < 3; ++i)
        MissionCondition::addGoal(c.combinedGoals, named("c"));
    c.singleGoals.orFlag = 1;
    // Condition 0 is the current one, since conditionIndex is 0 in a new record.
    record.setGoalText(" s()");
    record.blockB.fill(7);
    record.conditionBlocks.resize(2);
    record.shortText = "short";
    record.missionName = "name";
    record.conditions[1].singleGoals.text = "other";
    record.reset();
    EXPECT_TRUE(c.singleGoals.atoms.empty() && c.combinedGoals.atoms.empty());
    EXPECT_TRUE(c.singleGoals.text.empty());
    // reset empties atoms and text but keeps orFlag. It touches only the current condition, so
    // condition 1's text survives.
    EXPECT_EQ(c.singleGoals.orFlag, 1);
    EXPECT_EQ(record.conditions[1].singleGoals.text, "other");
    expectNewBlocks(record);
    EXPECT_TRUE(record.conditionBlocks.empty());
    EXPECT_FALSE(record.shortText || record.longText || record.missionName);
}

TEST(MissionRecord, copies_carry_goals_but_not_briefing_texts)
{
    MissionRecord record;
    MissionCondition::addGoal(record.conditions[0].singleGoals, named("a"));
    record.longText = "long";
    MissionRecord copy = record;
    EXPECT_EQ(copy.conditions[0].singleGoals.atoms.size(), 1u);
    // The goal lists are copied in full, the long briefing text is not.
    EXPECT_FALSE(copy.longText);
    copy.conditions[0].singleGoals.atoms[0].function = "b";
    // Renaming the copy's atom leaves the original's atom as it was.
    EXPECT_EQ(record.conditions[0].singleGoals.atoms[0].function, "a");
}

TEST(MissionList, finds_by_exact_id_and_removes_by_index)
{
    MissionList list;
    EXPECT_FALSE(list.removeMission(0));
    EXPECT_TRUE(list.addMission(MissionRecord()));
    MissionRecord second;
    std::memcpy(second.blockA.data() + 1024, "mission-2", 10);
    list.addMission(second);
    testing::internal::CaptureStderr();
    // getMission returns a pointer into missions; its log on a hit is thrown away here.
    EXPECT_EQ(list.getMission("mission-0"), &list.missions[0]);
    EXPECT_EQ(list.getMission("mission-2"), &list.missions[1]);
    testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    // Ids are compared with their case, and a miss logs the wanted id, each stored id and a final
    // not-found line.
    EXPECT_EQ(list.getMission("Mission-0"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "_id: Mission-0...\nmissions' id: mission-0...\nmissions' id: mission-2...\n"
              "getMission(). no mission with id Mission-0 found???\n");
    EXPECT_TRUE(list.removeMission(0));
    EXPECT_EQ(list.missions[0].missionId(), "mission-2");
    // After the removal only index 0 is left, so 1 is refused.
    EXPECT_FALSE(list.removeMission(1));
}

} // namespace
