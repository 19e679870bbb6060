// The goal definitions of "text:ZK3missiongoals.txt" in file order, and the
// operations that read goal expressions back into atoms, split them and
// render them as captions.
#pragma once

#include "game/goals/GoalAtom.h"
#include "game/goals/GoalCaption.h"
#include "game/goals/MissiongoalDefinition.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

// Expressions of this many characters or more are refused.
constexpr size_t GOAL_EXPRESSION_LIMIT = 512;

class GameSession;

class MissiongoalParser {
public:
    // True once loaded (at once when already loaded); false when the file is
    // missing, which leaves the parser empty so that the next call retries.
    bool loadGoals();
    // Forgets the definitions so that the next loadGoals reads the file anew.
    void unload();

    // The characters from the cursor up to the terminator or the text's end,
    // without blanks, "(", ")" and ","; the cursor stays on the terminator.
    static std::string extractToken(const std::string& text, size_t& cursor, char terminator);

    // Appends an atom for every goal found in the expression and puts the
    // list in the order of the goals' printed forms in it. False only for an
    // expression of GOAL_EXPRESSION_LIMIT characters or more.
    bool parse_fill(std::string expression, GoalList* list);
    // The printed expression of every goal in the text, appended in order.
    bool extractGoals(std::string expression, std::list<std::string>& goals);

    // The argument as the user reads it, by its parameter kind: a player's
    // name and tribe, a unit type's name. Without a session it stays as is.
    static void convertParam(std::string& argument, std::string kind, const GameSession* session);
    // One caption list per goal of the expression with the join flags; with
    // evaluate set, each goal's expression is run once and "1" fulfils it.
    // Without a session arguments stay unrendered and nothing is evaluated.
    // False only when the definitions cannot be loaded.
    bool extractGoalsNice(std::string expression, std::vector<std::list<GoalCaption>>& captions, bool evaluate,
                          const GameSession* session);

    // Where the definition's function is named whole in the text: nothing but
    // blanks between the name and its "(", no name character before it.
    static size_t findGoalName(const std::string& text, const std::string& name);

    bool loaded = false;
    uint32_t count = 0;
    std::vector<MissiongoalDefinition> definitions;
};
