// The editor's record of one player slot: which Players record it stands
// for, what the players, script and lock dialogs chose for it, and its
// knights' templates. The editor state holds nine of them.
#pragma once

#include "game/db/DataBase.h"
#include "game/session/KnightTemplate.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr size_t PLAYER_NAME_FIELD = 64;
constexpr size_t PLAYER_SCRIPT_NAME_FIELD = 64;
constexpr float DEFAULT_START_X = 16384.0f;
constexpr float DEFAULT_START_Y = 8192.0f;

struct StartPosition {
    float x = DEFAULT_START_X;
    float y = DEFAULT_START_Y;
};

class PlayerData {
public:
    PlayerData() = default;
    // Copies every field and list; the script bytes stay with the source,
    // since they are held only while the scripts entry is written.
    PlayerData(const PlayerData& other);
    PlayerData& operator=(const PlayerData& other);
    // The fields the players dialog edits: all but the lock lists, the
    // knight templates and the script bytes.
    void assignPlayerFields(const PlayerData& from);

    // Copies at most PLAYER_NAME_FIELD - 1 characters, up to the first zero.
    void setName(const std::string& text);
    std::string getName() const;
    void setScriptFileName(const std::string& text);
    std::string getScriptFileName() const;

    RecordHandle playerHandle = 0; // 0 for a free slot
    std::array<char, PLAYER_NAME_FIELD> name{};
    RecordHandle party = 0;
    RecordHandle tribe = 0;
    int32_t isAI = 0;
    uint8_t statusFlag = 0;
    StartPosition startPos;
    int32_t reputation = 50;
    int32_t godsMood = 50;
    // A script file's bytes, held only while the scripts entry is written.
    std::unique_ptr<uint8_t[]> scriptData;
    uint32_t scriptSize = 0;
    std::array<char, PLAYER_SCRIPT_NAME_FIELD> scriptFileName{};
    uint8_t scriptChosen = 0;
    uint8_t colour = 0;
    std::vector<uint16_t> lockedUnits;
    std::vector<uint16_t> lockedBuildings;
    std::vector<uint16_t> lockedInventions;
    std::vector<KnightTemplate> knightTemplates;
};

// Copies text into a zero-terminated field, cut to fit.
template <size_t N>
void copyToField(std::array<char, N>& field, const std::string& text)
{
    field.fill(0);
    text.copy(field.data(), N - 1);
}

template <size_t N>
std::string fieldText(const std::array<char, N>& field)
{
    size_t length = 0;
    while (length < N && field[length] != 0)
        ++length;
    return std::string(field.data(), length);
}
