// The mission being edited: its goals grouped in conditions, the two fixed
// blocks of the mission entry, the goal texts of further conditions read from
// a loaded archive, and the briefing texts.
#pragma once

#include "game/goals/GoalAtom.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr int MAX_SINGLE_GOALS = 6;
constexpr size_t GOAL_TEXT_FIELD = 512;
// Longest goal text that still fits its field with a terminating zero.
constexpr size_t GOAL_TEXT_MAX = GOAL_TEXT_FIELD - 1;
constexpr size_t MISSION_BLOCK_A = 1138;
constexpr size_t MISSION_BLOCK_B = 258;
constexpr size_t MISSION_ID_OFFSET = 1024;
constexpr size_t MISSION_IMAGE_OFFSET = 1040;
constexpr size_t MISSION_IMAGE_SIZE = 16;
constexpr size_t MISSION_CONDITIONS = 8;

class MissionCondition {
public:
    static void addGoal(GoalList& list, GoalAtom atom);
    static bool removeGoal(GoalList& list, int32_t index);

    GoalList singleGoals;
    GoalList combinedGoals;
    uint8_t singleGoalMode = 1;
};

// A persistent goal text: up to the first zero byte, never past the field.
std::string readGoalField(const uint8_t* field);

using GoalTextBlock = std::array<uint8_t, 2 * GOAL_TEXT_FIELD>;

class MissionRecord {
public:
    MissionRecord();
    // Copies carry goals and blocks; briefing texts stay with their record.
    MissionRecord(const MissionRecord& other);
    MissionRecord& operator=(const MissionRecord& other);

    // Stores the expression as the current list's text and persistent field.
    // A text longer than GOAL_TEXT_MAX would fill the field without its zero
    // and be refused on the next load: it is logged and nothing changes.
    bool setGoalText(const std::string& text);
    void freeTexts();
    // Back to a new record's blocks, without goals, texts or text blocks.
    void reset();
    std::string missionId() const;
    // The name of the briefing image entry, up to its first zero byte.
    std::string briefingImage() const;

    std::array<MissionCondition, MISSION_CONDITIONS> conditions;
    int32_t conditionIndex = 0;
    std::array<uint8_t, MISSION_BLOCK_A> blockA{};
    std::array<uint8_t, MISSION_BLOCK_B> blockB{};
    std::vector<GoalTextBlock> conditionBlocks;
    std::optional<std::string> shortText;
    std::optional<std::string> longText;
    std::optional<std::string> missionName;
};

class MissionList {
public:
    bool addMission(const MissionRecord& record);
    bool removeMission(int32_t index);
    // The first record with that mission id (case counts), or null.
    MissionRecord* getMission(const std::string& id);

    std::vector<MissionRecord> missions;
};
