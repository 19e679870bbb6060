/*
 * Holds the editable mission state: goal lists for each condition, plus raw fixed blocks whose
 * goal fields mirror the lists' texts. setGoalText writes the current condition's text into block
 * A for condition 0, or into conditionBlocks[index - 1] for later conditions, choosing the half by
 * singleGoalMode. MissionList finds records by the id stored inside block A.
 */
#include "game/goals/MissionRecord.h"

#include "functional/framework/Log.h"

#include <algorithm>
#include <cstring>

void MissionCondition::addGoal(GoalList& list, GoalAtom atom)
{
    list.atoms.push_back(std::move(atom));
}

bool MissionCondition::removeGoal(GoalList& list, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= list.atoms.size())
        return false;
    list.atoms.erase(list.atoms.begin() + index);
    return true;
}

std::string readGoalField(const uint8_t* field)
{
    // With no zero byte the whole 512-byte field is taken, so reading never runs past it.
    const void* zero = std::memchr(field, 0, GOAL_TEXT_FIELD);
    size_t length = zero ? static_cast<const uint8_t*>(zero) - field : GOAL_TEXT_FIELD;
    return std::string(reinterpret_cast<const char*>(field), length);
}

static void writeGoalField(uint8_t* field, const std::string& text)
{
    // Zeroing first wipes the tail of a longer old text before the new bytes are copied in.
    std::memset(field, 0, GOAL_TEXT_FIELD);
    std::memcpy(field, text.data(), std::min(text.size(), GOAL_TEXT_FIELD));
}

MissionRecord::MissionRecord()
{
    reset();
}

MissionRecord::MissionRecord(const MissionRecord& other)
    : conditions(other.conditions), conditionIndex(other.conditionIndex), blockA(other.blockA),
      blockB(other.blockB), conditionBlocks(other.conditionBlocks)
{
}

MissionRecord& MissionRecord::operator=(const MissionRecord& other)
{
    if (this != &other) {
        conditions = other.conditions;
        conditionIndex = other.conditionIndex;
        blockA = other.blockA;
        blockB = other.blockB;
        conditionBlocks = other.conditionBlocks;
    }
    return *this;
}

bool MissionRecord::setGoalText(const std::string& text)
{
    if (text.size() > GOAL_TEXT_MAX) {
        logPrintf("goal buffer out of range\n");
        return false;
    }
    if (conditionIndex < 0 || static_cast<size_t>(conditionIndex) >= conditions.size())
        return false;
    MissionCondition& condition = conditions[conditionIndex];
    GoalList& list = condition.singleGoalMode ? condition.singleGoals : condition.combinedGoals;
    // Single goals use the first 512 bytes of a field pair and combined goals the second; e.g.
    // combined mode for condition 0 writes at block A offset 512.
    size_t half = condition.singleGoalMode ? 0 : GOAL_TEXT_FIELD;
    if (conditionIndex == 0) {
        list.text = text;
        writeGoalField(blockA.data() + half, text);
        return true;
    }
    // Later conditions only have a field once a loaded archive brought one.
    if (static_cast<size_t>(conditionIndex) > conditionBlocks.size())
        return false;
    list.text = text;
    // Condition k uses conditionBlocks[k - 1]; e.g. condition 3 writes into block 2, which the
    // check above requires to exist.
    writeGoalField(conditionBlocks[conditionIndex - 1].data() + half, text);
    return true;
}

void MissionRecord::freeTexts()
{
    missionName.reset();
    shortText.reset();
    longText.reset();
}

void MissionRecord::reset()
{
    blockB.fill(0);
    blockA.fill(0);
    // Ten bytes copy the nine characters and their terminating zero, so missionId reads back
    // "mission-0".
    std::memcpy(blockA.data() + MISSION_ID_OFFSET, "mission-0", 10);
    freeTexts();
    // Only the selected condition is cleared, and an index outside 0..7 falls back to condition 0;
    // the other conditions keep their goals.
    MissionCondition& condition = conditions[conditionIndex >= 0 && conditionIndex < 8 ? conditionIndex : 0];
    condition.singleGoals.atoms.clear();
    condition.combinedGoals.atoms.clear();
    condition.singleGoals.text.clear();
    condition.combinedGoals.text.clear();
    conditionBlocks.clear();
    conditionIndex = 0;
}

std::string MissionRecord::missionId() const
{
    const char* id = reinterpret_cast<const char*>(blockA.data() + MISSION_ID_OFFSET);
    // The id field is the 16 bytes before the image name; strnlen stops there when the field has
    // no zero.
    return std::string(id, strnlen(id, MISSION_IMAGE_OFFSET - MISSION_ID_OFFSET));
}

std::string MissionRecord::briefingImage() const
{
    const char* name = reinterpret_cast<const char*>(blockA.data() + MISSION_IMAGE_OFFSET);
    return std::string(name, strnlen(name, MISSION_IMAGE_SIZE));
}

bool MissionList::addMission(const MissionRecord& record)
{
    missions.push_back(record);
    return true;
}

bool MissionList::removeMission(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= missions.size())
        return false;
    missions.erase(missions.begin() + index);
    return true;
}

MissionRecord* MissionList::getMission(const std::string& id)
{
    // Each compared id is logged as well, so one lookup logs a line per record.
    logPrintf("_id: %s...\n", id.c_str());
    for (MissionRecord& record : missions) {
        std::string own = record.missionId();
        logPrintf("missions' id: %s...\n", own.c_str());
        if (own == id)
            return &record;
    }
    logPrintf("getMission(). no mission with id %s found???\n", id.c_str());
    return nullptr;
}
