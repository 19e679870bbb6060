/*
 * Holds the level of detail, starting at 3, behind a getter and setter.
 */
#include "game/console/LevelOfDetail.h"

namespace {
int32_t levelOfDetail = 3;
}

int32_t getLevelOfDetail()
{
    return levelOfDetail;
}

void setLevelOfDetail(int32_t level)
{
    levelOfDetail = level;
}
