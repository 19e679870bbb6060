// One goal kind of the mission-goal file: the test command a goal calls, the
// kinds of its arguments and how its answer is compared. A goal atom starts
// from one and keeps its chosen arguments in the two parameter texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t GOALDEF_SECOND_PARAM = 0x1;
constexpr uint32_t GOALDEF_MUST_EQUAL = 0x2;
constexpr uint32_t GOALDEF_COMPARED_VALUE = 0x4;
constexpr uint32_t GOALDEF_OPERATOR_ONLY = 0x8;

struct MissiongoalDefinition {
    std::string function;
    std::string param1;
    std::string param2;
    std::vector<std::string> values;
    uint16_t captionId = 0;
    uint32_t flags = 0;
};

// The items of a "Value" comma list: items are not trimmed, an empty item
// between commas counts, a comma at the end adds none.
std::vector<std::string> splitGoalValueList(const std::string& text);
