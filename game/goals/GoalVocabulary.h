// The words goals are written, read and judged with. Every operator name is
// also a test command of the console, so a printed goal runs unchanged.
#pragma once

#include <array>
#include <string_view>

inline constexpr const char* GOAL_OP_LESS = "less";
inline constexpr const char* GOAL_OP_EQUALS = "equals";
inline constexpr const char* GOAL_OP_LESS_EQUALS = "less-equals";
inline constexpr const char* GOAL_OP_GREATER = "greater";
inline constexpr const char* GOAL_OP_GREATER_EQUALS = "greater-equals";
inline constexpr const char* GOAL_OP_DIFFERS = "differs";

// The order in which a read word is tested against them.
inline constexpr std::array<std::string_view, 6> goalOperatorNames = {
    GOAL_OP_LESS, GOAL_OP_EQUALS, GOAL_OP_LESS_EQUALS, GOAL_OP_GREATER, GOAL_OP_GREATER_EQUALS, GOAL_OP_DIFFERS};

inline constexpr const char* DIPLOMACY_PEACE = "peace";
inline constexpr const char* DIPLOMACY_WAR = "war";
inline constexpr unsigned DIPLOMACY_PEACE_TEXT = 41650;
inline constexpr unsigned DIPLOMACY_WAR_TEXT = 41661;

inline constexpr const char* GOAL_TRUE = "1";
