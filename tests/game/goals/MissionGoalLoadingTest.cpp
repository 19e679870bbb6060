/*
 * Tests loadMissionGoals, which parses a mission record's stored goal texts into condition 0 using
 * the sample goal definitions. block builds a text block with the single-goal text at its start
 * and the combined text at offset GOAL_TEXT_FIELD. The fixture's load passes a remap callback that
 * rewrites "[17]" to "[305]" and returns the captured log. The tests check that block A is
 * remapped and parsed, that extra blocks are merged but capped at seven, and that nothing changes
 * without the goal file.
 */
#include "game/goals/MissionGoalLoading.h"

#include "fixtures/MountedFolder.h"
#include "GoalFiles.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

GoalTextBlock block(const std::string& single, const std::string& combined)
{
    // Value-initialising the block zeroes it, so both copied texts end in a zero byte as long as
    // they are shorter than their field.
    GoalTextBlock b{};
    std::memcpy(b.data(), single.data(), single.size());
    std::memcpy(b.data() + GOAL_TEXT_FIELD, combined.data(), combined.size());
    return b;
}

struct MissionGoalLoading : testing::Test {
    void SetUp() override { data.write("ZK3missiongoals.txt", sampleGoalFile()); }

    std::string load(const std::vector<GoalTextBlock>& extra)
    {
        testing::internal::CaptureStderr();
        loadMissionGoals(record, parser, extra, [](std::string& text) {
            // Replacements are searched again from the same position; the inserted "[305]" does
            // not contain "[17]", so the loop moves on.
            for (size_t pos = text.find("[17]"); pos != std::string::npos; pos = text.find("[17]", pos))
                text.replace(pos, 4, "[305]");
        });
        return testing::internal::GetCapturedStderr();
    }

    MountedFolder data;
    MissiongoalParser parser;
    MissionRecord record;
};

TEST_F(MissionGoalLoading, block_a_is_remapped_and_parsed_into_condition_0)
{
    GoalTextBlock a = block(" was-unit-destroyed([17])", "or ( destroy-opponent(4), was-unit-destroyed([17]))");
    std::memcpy(record.blockA.data(), a.data(), a.size());
    // An atom added before loading must be replaced, not kept, by the parsed goals.
    MissionCondition::addGoal(record.conditions[0].singleGoals, GoalAtom());
    record.conditionBlocks.resize(2);
    std::string log = load({});
    const MissionCondition& c = record.conditions[0];
    ASSERT_EQ(c.singleGoals.atoms.size(), 1u);
    EXPECT_EQ(c.singleGoals.atoms[0].toExpression(), " was-unit-destroyed([305])");
    ASSERT_EQ(c.combinedGoals.atoms.size(), 2u);
    EXPECT_EQ(c.combinedGoals.atoms[1].toExpression(), " was-unit-destroyed([305])");
    EXPECT_EQ(c.combinedGoals.orFlag, 1);
    // Loading empties the condition blocks that were there before.
    EXPECT_TRUE(record.conditionBlocks.empty());
    EXPECT_EQ(countOf(log, "condition index != 0"), 0u);
}

TEST_F(MissionGoalLoading, extra_blocks_merge_into_condition_0_seven_at_most)
{
    // The same record is loaded twice, first with 3 and then with 9 extra blocks. The second round
    // ending with 7 atoms, not 10, shows that loading replaces condition 0's goals rather than
    // adding to them.
    for (size_t count : {3u, 9u}) {
        SCOPED_TRACE(count);
        std::vector<GoalTextBlock> extra;
        for (size_t i = 0; i < count; ++i)
            extra.push_back(block(" was-unit-destroyed([17])", " destroy-opponent(" + std::to_string(i) + ")"));
        std::string log = load(extra);
        size_t read = std::min<size_t>(count, 7);
        // Each extra block that is read logs the "condition index != 0" line once. Blocks after
        // the seventh are dropped with a single "further goal blocks skipped" message.
        EXPECT_EQ(countOf(log, "condition index != 0... not allowed...\n"), read);
        EXPECT_EQ(countOf(log, "further goal blocks skipped"), count > 7 ? 1u : 0u);
        EXPECT_EQ(record.conditionBlocks.size(), read);
        const MissionCondition& c = record.conditions[0];
        ASSERT_EQ(c.singleGoals.atoms.size(), read);
        // Extra blocks keep their saved ids.
        EXPECT_EQ(c.singleGoals.atoms[0].toExpression(), " was-unit-destroyed([17])");
        EXPECT_EQ(c.combinedGoals.atoms.size(), read);
    }
}

TEST(MissionGoalLoadingWithoutFile, block_a_keeps_its_texts_and_no_goal_is_parsed)
{
    MountedFolder empty;
    MissiongoalParser parser;
    MissionRecord record;
    const std::string text = " was-unit-destroyed([17])";
    std::memcpy(record.blockA.data(), text.data(), text.size());
    auto before = record.blockA;
    testing::internal::CaptureStderr();
    // Without the goal file no goal is parsed, and no remap callback is given.
    loadMissionGoals(record, parser, {}, nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(record.conditions[0].singleGoals.atoms.empty());
    // Block A's bytes stay exactly as they were stored.
    EXPECT_EQ(record.blockA, before);
}

} // namespace
