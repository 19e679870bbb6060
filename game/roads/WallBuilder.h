// Lays a whole wall line for a player in one go: which cells carry a piece,
// where the towers stand, and the gate or opening in each section between two
// towers. The pieces are units of the session named in roadContext.
#pragma once

#include "game/db/DataBase.h"
#include "game/map/MapStore.h"

#include <cstdint>

class GameSession;

// The 16-bit description of one cell of a line.
namespace WallCode {
constexpr uint16_t Mask = 0x000F;
constexpr uint16_t Family1007 = 0x0100;
constexpr uint16_t Tower = 0x0200;
constexpr uint16_t Gate = 0x0400;
// The gate's other cell, which gets no gate unit of its own.
constexpr uint16_t SecondGate = 0x0800;
constexpr uint16_t EndTower = 0x1000;
// Two codes with equal bits here describe the same piece.
constexpr uint16_t SamePiece = 0x070F;
constexpr uint16_t TowerCode = Tower | Mask;
constexpr uint16_t EndTowerCode = EndTower | TowerCode;
}

// The code a unit type reads back as on the map: its neighbour mask, towers
// and gates marked, plus the family bit for types of the 1007 family.
uint16_t wallCodeOfType(GameSession& session, RecordHandle unitType);

class WallBuilder {
public:
    WallBuilder(MapStore* map, RecordHandle player) : map(map), player(player) {}

    // Modes: 0 towers only; 1 plain pieces with one-cell openings; 2 pieces
    // of the 1007 family with two-cell gates; above 2 the 1007 family with
    // openings. Returns the number of pieces made (gates not counted).
    uint32_t build(const Point<int>& from, const Point<int>& to, uint8_t mode, uint8_t budget);
    // Replaces or makes the cell's piece; true when a piece unit was made.
    bool newWall(const Point<int>& point, uint16_t code, bool family1007);
    // The code of the player's wall on the cell, 0 when none.
    uint16_t getWallTypeAt(const Point<int>& point);

private:
    // Destroys the cell's units with the 1007-family flag, the last listed first.
    void clearRampartsAt(GameSession& session, const Point<int>& point);

    MapStore* map;
    RecordHandle player;
    uint8_t towerSpacing = 8;
};
