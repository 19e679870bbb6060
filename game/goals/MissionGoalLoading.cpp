/*
 * Clears condition 0 and the stored condition blocks, reloads the goal definitions, then parses
 * block A's two goal fields and each accepted extra block into condition 0's lists. Extra blocks
 * are stored in order, so block i backs condition i + 1 when its text is edited later.
 */
#include "game/goals/MissionGoalLoading.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"

#include <algorithm>

void loadMissionGoals(MissionRecord& record, MissiongoalParser& parser, const std::vector<GoalTextBlock>& extraBlocks,
                      const std::function<void(std::string&)>& remapIds)
{
    TraceScope scope("loadMissionGoals");
    record.conditionIndex = 0;
    MissionCondition& condition = record.conditions[0];
    condition.singleGoals.atoms.clear();
    condition.combinedGoals.atoms.clear();
    condition.singleGoals.text.clear();
    condition.combinedGoals.text.clear();
    record.conditionBlocks.clear();

    // Unloading first forces a fresh read of the definitions file instead of reusing the set
    // already loaded.
    parser.unload();
    // When the definitions cannot be read, block A's texts are skipped, but the extra blocks are
    // still parsed and stored.
    if (parser.loadGoals()) {
        std::string single = readGoalField(record.blockA.data());
        std::string combined = readGoalField(record.blockA.data() + GOAL_TEXT_FIELD);
        if (remapIds) {
            remapIds(single);
            remapIds(combined);
        }
        parser.parse_fill(single, &condition.singleGoals);
        parser.parse_fill(combined, &condition.combinedGoals);
    }

    // Each block re-sorts the whole list: a huge count would stall the load.
    size_t read = std::min(extraBlocks.size(), MAX_EXTRA_CONDITIONS);
    for (size_t i = 0; i < read; ++i) {
        const GoalTextBlock& block = extraBlocks[i];
        logPrintf("condition index != 0... not allowed...\n");
        // The first half of a block holds the single goals and the second half the combined goals,
        // so both lists gain atoms from every block.
        parser.parse_fill(readGoalField(block.data()), &condition.singleGoals);
        parser.parse_fill(readGoalField(block.data() + GOAL_TEXT_FIELD), &condition.combinedGoals);
        record.conditionBlocks.push_back(block);
    }
    if (extraBlocks.size() > read)
        logPrintf("%zu further goal blocks skipped: the mission holds %zu conditions\n", extraBlocks.size() - read,
                  MISSION_CONDITIONS);
}
