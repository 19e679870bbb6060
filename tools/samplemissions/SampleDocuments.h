// The two sample documents the data build writes: an infinite map generated
// from a fixed seed with resources and animals, and a mission on it with two
// players of two parties, their start settlements, a script, the briefing
// texts and a goal.
#pragma once

#include "game/db/DataBase.h"

#include <cstdint>

class EditInGameState;
class GameSession;

constexpr uint32_t SampleSeed = 30;
constexpr int32_t SampleMapSize = 128;
constexpr char SampleMapFile[] = "samplemap.ca";
constexpr char SampleMissionFile[] = "sample.ca";
constexpr char SampleMapName[] = "Sample map";
constexpr char SampleMissionName[] = "Sample mission";
constexpr char SampleSection[] = "sav0";

// Generates the map and scatters its resources and animals; false when the
// terrain could not be made.
bool buildSampleMap(EditInGameState& editor, GameSession& session);
// Turns the map into the mission; the handle of player 4, or 0 on failure.
RecordHandle buildSampleMission(EditInGameState& editor, GameSession& session);
