// One single goal and the lists that hold them. A goal is written down only
// as a console expression, which the parser reads back character for
// character, so the printed forms must not change.
#pragma once

#include "game/goals/GoalVocabulary.h"
#include "game/goals/MissiongoalDefinition.h"

#include <cstdint>
#include <string>
#include <vector>

class GoalAtom : public MissiongoalDefinition {
public:
    // "function(param1)" or "function(param1, param2)".
    std::string toFunctionCall() const;
    // A blank, then "op (call,value )", "op (call )" or the call alone, by flags.
    std::string toExpression() const;

    std::string value = "0";
    std::string operatorName = GOAL_OP_EQUALS;
};

struct GoalList {
    std::vector<GoalAtom> atoms;
    std::string text;
    uint8_t orFlag = 0;
    uint8_t andFlag = 0;
};
