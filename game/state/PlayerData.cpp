/*
 * Copies a player slot field by field, leaving the script bytes behind, and keeps the two fixed
 * text fields zero-terminated.
 */
#include "game/state/PlayerData.h"

void PlayerData::setName(const std::string& text)
{
    // Cut at the first embedded zero so getName returns exactly what was stored; copyToField then
    // cuts it to the field.
    copyToField(name, text.substr(0, text.find('\0')));
}

std::string PlayerData::getName() const
{
    return fieldText(name);
}

void PlayerData::setScriptFileName(const std::string& text)
{
    copyToField(scriptFileName, text.substr(0, text.find('\0')));
}

std::string PlayerData::getScriptFileName() const
{
    return fieldText(scriptFileName);
}

// Delegates to operator=, so scriptData starts null and stays null.
PlayerData::PlayerData(const PlayerData& other)
{
    *this = other;
}

// Self-assignment is skipped. The lists are copied whole, and scriptData keeps whatever this
// object already held.
PlayerData& PlayerData::operator=(const PlayerData& other)
{
    if (this != &other) {
        assignPlayerFields(other);
        lockedUnits = other.lockedUnits;
        lockedBuildings = other.lockedBuildings;
        lockedInventions = other.lockedInventions;
        knightTemplates = other.knightTemplates;
    }
    return *this;
}

void PlayerData::assignPlayerFields(const PlayerData& from)
{
    playerHandle = from.playerHandle;
    name = from.name;
    party = from.party;
    tribe = from.tribe;
    isAI = from.isAI;
    statusFlag = from.statusFlag;
    startPos = from.startPos;
    reputation = from.reputation;
    godsMood = from.godsMood;
    scriptSize = from.scriptSize;
    scriptFileName = from.scriptFileName;
    scriptChosen = from.scriptChosen;
    colour = from.colour;
}
