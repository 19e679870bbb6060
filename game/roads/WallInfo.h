// The previews of a wall being dragged: per cell the piece's neighbour mask
// and the player-0 object that shows it. One list for the process.
#pragma once

#include "game/db/DataBase.h"
#include "game/map/MapStore.h"

#include <cstdint>
#include <vector>

struct WallInfo {
    int32_t x;
    int32_t y;
    uint8_t mask;
    ObjectId object;
};

// Sets, changes or removes the cell's preview. A record that goes takes its
// object with it, so dragging never fills player 0's objects.
void setWallInfo(MapStore& map, Point<int> point, uint8_t mask, bool family1007, RecordHandle player);
uint8_t getWallInfo(MapStore& map, Point<int> point);
// Removes every preview and its object.
void clearWallInfo(MapStore& map);
const std::vector<WallInfo>& getWallInfoList();
