// The sample goal definitions against the registered goal commands, evaluated
// on the editor's own session.
#include "fixtures/StartedEditorSession.h"
#include "game/goals/MissiongoalParser.h"

#include <gtest/gtest.h>

namespace {

struct RegisteredGoalCommands : StartedEditorSession {
    void SetUp() override
    {
        StartedEditorSession::SetUp();
        // A fatal failure inside the base SetUp returns only from that call, so this stops here
        // before the parser runs against a session that never started.
        ASSERT_FALSE(HasFatalFailure());
        // The goal loader's diagnostics are captured and thrown away, so only its result is
        // checked.
        testing::internal::CaptureStderr();
        const bool loaded = parser.loadGoals();
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(loaded);
    }

    MissiongoalParser parser;
};

TEST_F(RegisteredGoalCommands, each_sample_definition_names_a_registered_command)
{
    // The count is checked first, so a changed sample set fails here instead of passing a loop
    // over fewer definitions.
    ASSERT_EQ(parser.count, 24u);
    for (const MissiongoalDefinition& d : parser.definitions)
        EXPECT_EQ(theCommandMap().count(d.function), 1u) << d.function;
}

TEST_F(RegisteredGoalCommands, a_building_count_goal_is_fulfilled_once_the_count_is_reached)
{
    ASSERT_NE(session->newPlayer(4, 100, "Anna", false, 1, 0, false), 0u);
    const RecordHandle hut = session->findByNameIndex("Hut1");
    ASSERT_NE(hut, 0u);
    const std::string goal = " greater-equals (count-buildings(4),3 )";
    for (int built = 1; built <= 3; ++built) {
        ASSERT_NE(session->newUnit(4, hut, Point<int>{10 * built, 10}, 1, 0), 0u);
        std::vector<std::list<GoalCaption>> out;
        testing::internal::CaptureStderr();
        const bool parsed = parser.extractGoalsNice(goal, out, true, session);
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(parsed);
        ASSERT_EQ(out.size(), 1u);
        ASSERT_EQ(out[0].size(), 1u);
        // Each pass adds one hut and evaluates the same goal again: with 1 and 2 buildings the
        // goal is unfulfilled, and only the third makes count-buildings(4) reach 3.
        EXPECT_EQ(out[0].front().fulfilled, built == 3) << built << " buildings";
    }
}

} // namespace
