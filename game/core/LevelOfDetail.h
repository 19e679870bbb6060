// The program-wide level of detail that the "set-lod" command changes; it picks
// which per-level animation array of a graphics group is read. Beside it the
// fog-of-war player that "set-fow" and the menu player set.
#pragma once

#include <cstdint>

int32_t getLevelOfDetail();
void setLevelOfDetail(int32_t level);

uint8_t getFogOfWarPlayer();
void setFogOfWarPlayer(uint8_t player);
