/*
 * Holds the level of detail, starting at 3, and the fog-of-war player, starting at 4, behind
 * getters and setters that accept any value.
 */
#include "game/core/LevelOfDetail.h"

namespace {
int32_t levelOfDetail = 3;
uint8_t fogOfWarPlayer = 4;
}

int32_t getLevelOfDetail()
{
    return levelOfDetail;
}

void setLevelOfDetail(int32_t level)
{
    levelOfDetail = level;
}

uint8_t getFogOfWarPlayer()
{
    return fogOfWarPlayer;
}

void setFogOfWarPlayer(uint8_t player)
{
    fogOfWarPlayer = player;
}
