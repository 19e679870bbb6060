// The goals of a mission that has just been read: the parser reloaded and the
// goal texts of the mission entry and of the further conditions' blocks parsed
// into condition 0.
#pragma once

#include "game/goals/MissionRecord.h"
#include "game/goals/MissiongoalParser.h"

#include <functional>
#include <string>
#include <vector>

// The record holds no more conditions than this beyond the first.
constexpr size_t MAX_EXTRA_CONDITIONS = MISSION_CONDITIONS - 1;

// Expects block A already read into the record. remapIds rewrites the object
// ids in brackets of block A's texts (not of the extra blocks'); it may be empty.
// Of extraBlocks at most MAX_EXTRA_CONDITIONS are read, the rest logged once.
void loadMissionGoals(MissionRecord& record, MissiongoalParser& parser, const std::vector<GoalTextBlock>& extraBlocks,
                      const std::function<void(std::string&)>& remapIds);
