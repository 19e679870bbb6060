/*
 * Turns a goal expression into caption lists a user can read. extractGoalsNice loads the
 * definitions when needed and splits the expression into atoms with parse_fill. For each atom it
 * finds the definition by function name, loads that caption's table text and fills the %VALUE%,
 * %PARAM1% and %PARAM2% placeholders. convertParam renders player and unit type arguments from the
 * session's records. captionFor swaps the technology level and victory captions for their
 * other-player forms when the first argument names someone other than the local player. The text
 * variables are shared state, so each placeholder is set and expanded right before the next one.
 */
#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/fs/StringTable.h"
#include "game/core/CommandMap.h"
#include "game/core/TextVariables.h"
#include "game/goals/GoalVocabulary.h"
#include "game/goals/MissiongoalParser.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned LOCAL_TECHLEVEL_CAPTION = 47017;
constexpr unsigned OTHER_TECHLEVEL_CAPTION = 47027;
constexpr unsigned LOCAL_VICTORY_CAPTION = 47009;
constexpr unsigned OTHER_VICTORY_CAPTION = 41635;
constexpr uint32_t PLAYER_NAME_OFFSET = 0;

// A player number as the console reads integers, kept to 8 bits.
uint8_t playerNumber(const std::string& text)
{
    // Text that is no number gives 0, and bigger numbers keep only their low 8 bits, so "300"
    // reads as 44.
    return static_cast<uint8_t>(std::strtoll(text.c_str(), nullptr, 10));
}

// Picks the caption id to show; without a session the local player counts as 0. For the technology
// level caption "current-player" also counts as local, while the victory caption compares player
// numbers only.
unsigned captionFor(unsigned captionId, const std::string& firstArgument, const GameSession* session)
{
    uint8_t local = session ? session->myPlayerId : 0;
    if (captionId == LOCAL_TECHLEVEL_CAPTION)
        return playerNumber(firstArgument) == local || firstArgument == "current-player" ? LOCAL_TECHLEVEL_CAPTION
                                                                                          : OTHER_TECHLEVEL_CAPTION;
    if (captionId == LOCAL_VICTORY_CAPTION)
        return playerNumber(firstArgument) == local ? LOCAL_VICTORY_CAPTION : OTHER_VICTORY_CAPTION;
    return captionId;
}

} // namespace

void MissiongoalParser::convertParam(std::string& argument, std::string kind, const GameSession* session)
{
    TraceScope scope("MissiongoalParser::convertParam");
    if (!session || !session->database)
        return;
    std::string text = argument;
    // A player argument becomes the player's name, read up to the name field's width, then the
    // tribe's text in parentheses when the player has a tribe, as "Name(Tribe)". When no player
    // has that number the argument stays as logged, with "current-player" already replaced by the
    // command's answer.
    if (kind == "playerID") {
        if (argument == "current-player") {
            std::vector<std::string> none;
            text = cmdCurrentPlayer(none);
        }
        RecordHandle player = session->getPlayer(playerNumber(text));
        if (!player) {
            logPrintf("**Couldnt find param**\n");
        } else {
            const char* name = static_cast<const char*>(session->getRecordData(player)) + PLAYER_NAME_OFFSET;
            text.assign(name, strnlen(name, Fields::Players::Name.info.width));
            RecordHandle tribe = session->database->firstChild(player, session->relations.player2tribe);
            if (tribe)
                text += std::string("(") +
                        loadTableString(readField(session->getRecordData(tribe), Fields::Tribes::Id)) + ")";
        }
    } else if (kind == "unitType" || kind == "unitTypeRes" || kind == "unitTypeHum" || kind == "unitTypeInv") {
        // An empty or unknown unit type name leaves the argument as it was. Any kind other than
        // these player and unit type kinds passes through unchanged.
        if (text.empty())
            return;
        RecordHandle type = session->findByNameIndex(text.c_str());
        if (!type) {
            logPrintf("**Couldnt find param**\n");
            return;
        }
        text = loadTableString(readField(session->getRecordData(type), Fields::UnitProperties::TextId));
    }
    argument = text;
}

bool MissiongoalParser::extractGoalsNice(std::string expression, std::vector<std::list<GoalCaption>>& captions,
                                         bool evaluate, const GameSession* session)
{
    TraceScope scope("MissiongoalParser::extractGoalsNice");
    if ((!loaded || definitions.empty()) && !loadGoals()) {
        logPrintf("warning: missiongoals could not be loaded\n");
        return false;
    }
    // The menu's player becomes the console's current player before any goal is rendered or run.
    if (session)
        consoleCurrentPlayer = session->menuPlayerId;
    GoalList list;
    parse_fill(expression, &list);
    for (size_t i = 0; i < list.atoms.size(); ++i) {
        const GoalAtom& atom = list.atoms[i];
        GoalCaption caption;
        bool known = false;
        // When several definitions share the function, the last one's caption stands. An atom that
        // no definition names keeps an empty text and is dropped below.
        for (const MissiongoalDefinition& definition : definitions) {
            if (definition.function != atom.function)
                continue;
            known = true;
            std::string text = loadTableString(captionFor(definition.captionId, atom.param1, session));
            if (text.find("%VALUE%") != std::string::npos) {
                std::string value = atom.value;
                if (value == DIPLOMACY_PEACE)
                    value = loadTableString(DIPLOMACY_PEACE_TEXT);
                else if (value == DIPLOMACY_WAR)
                    value = loadTableString(DIPLOMACY_WAR_TEXT);
                setTextVariable("%VALUE%", value);
                expandTextVariables(text);
            }
            if (text.find("%PARAM1%") != std::string::npos) {
                std::string argument = atom.param1;
                convertParam(argument, definition.param1, session);
                setTextVariable("%PARAM1%", argument);
                expandTextVariables(text);
            }
            if (text.find("%PARAM2%") != std::string::npos) {
                std::string argument = atom.param2;
                convertParam(argument, definition.param2, session);
                setTextVariable("%PARAM2%", argument);
                expandTextVariables(text);
            }
            caption.text = text;
        }
        // A value holding a call would run it: such a goal is never fulfilled.
        bool runnable = atom.value.find_first_of("()") == std::string::npos;
        // Only a goal with a known function, a session and a runnable value is run; otherwise
        // fulfilled keeps its default.
        if (known && evaluate && session && runnable)
            caption.fulfilled = executeCommand(atom.toExpression()) == GOAL_TRUE;
        if (caption.text.empty())
            continue;
        // The last caption keeps the default join flags and the others take the list's join, with
        // and taking precedence over or.
        if (i + 1 < list.atoms.size()) {
            if (list.andFlag) {
                caption.orFlag = false;
                caption.andFlag = true;
            } else if (list.orFlag) {
                caption.orFlag = true;
                caption.andFlag = false;
            }
        }
        // Each caption goes into a list of its own.
        captions.push_back({caption});
    }
    return true;
}
