// Where road and wall pieces may stand, which wall piece a cell needs for its
// neighbours, how the ground under a wall is levelled, and how a wall preview
// piece is shown. Everything works on the session named in roadContext.
#pragma once

#include "game/db/DataBase.h"
#include "game/gfx/GfxMgr.h"
#include "game/map/MapStore.h"
#include "game/session/TypeNumbers.h"

#include <cstdint>
#include <functional>

class GameSession;
class InGamePainter;

// What the road and wall code works on. The in-game state fills it; with no
// painter or no counter the segments leave those out.
struct RoadContext {
    GameSession* session = nullptr;
    InGamePainter* painter = nullptr;
    // The database player handle of the editor's actual player.
    RecordHandle player = 0;
    // The road placing state's count of newly laid road cells.
    std::function<void(int32_t)> updateRoadResources;
};
extern RoadContext roadContext;
// A placing tool hands the segments its painter and its count of new road
// cells. Tools replace each other before the old one goes, so only the last
// tool to claim the context gives it up.
void claimRoadContext(const void* tool, InGamePainter* painter, std::function<void(int32_t)> updateRoadResources);
void releaseRoadContext(const void* tool);

// Neighbour bits of road and wall masks.
namespace WallMask {
constexpr uint32_t North = 1;
constexpr uint32_t West = 2;
constexpr uint32_t East = 4;
constexpr uint32_t South = 8;
constexpr uint32_t Directions = 0xF;
// Set by the segments on the cells they linked.
constexpr uint32_t Linked = 0x10;
}

// The piece of a family for a neighbour mask (low four bits), 0 for none;
// straight pieces come level.
uint32_t wallPieceFor(uint32_t mask, bool family1007);
// The straight piece of mask 6 or 9 for the gradient along it.
uint32_t slopedWallPiece(uint32_t mask, bool family1007, int32_t gradient);
// The neighbour mask a wall piece type stands for, 0 for every other type.
uint32_t wallTileOfType(uint32_t type);
// The first UnitTypes record in table order with the type number.
RecordHandle findUnitTypeInOrder(GameSession& session, uint32_t type);
// The unit type record of a map object's unit, found again through the type
// index; 0 when the object's record is no unit. Its properties go to *properties.
RecordHandle unitTypeOfEntry(GameSession& session, const ObjectEntry& entry, RecordHandle* properties = nullptr);

int32_t getRoadPieceLimit(uint8_t player);
bool mayBuildRoadAt(Point<int> point, MapStore& map);
bool mayBuildWallAt(Point<int> point, RecordHandle player, MapStore& map, bool allowOnGate, bool forbidMineGround);
uint32_t getWallTileAt(Point<int> point, RecordHandle player, MapStore& map);
// Walks the cell's objects as the wall readers do: the player's units are
// handed to visit, which answers whether to go on; false when another
// player's object or a unit without a type ends the walk (the cell reads 0).
bool walkPlayersWallUnits(GameSession& session, const MapStore& map, Point<int> point, RecordHandle player,
                          const std::function<bool(RecordHandle unitType)>& visit);
void buildTransparentWall(Point<int> point, uint8_t mask, bool family1007, RecordHandle player, ObjectId object);
// Starts a piece's animation (and its overlay animation 40 where the group has one) and marks it solid.
void startPieceAnimations(ObjectEntry& entry, const GfxMgr::GfxGroup& group, double now);
// Anchors a piece object at the bottom corner of the cell. Its home cell is the
// next one down the map, kept inside the map at the last row and column.
void placePieceObject(const MapStore& map, ObjectEntry& entry, Point<int> cell);
// Corners outside the map are neither read nor written.
void makePlaneAt(Point<int> point, MapStore& map);
int32_t getXGradientAt(Point<int> point, MapStore& map);
int32_t getYGradientAt(Point<int> point, MapStore& map);
// Refits the straight wall piece of the cell to the slope under it; a piece
// that cannot be made leaves the old one standing.
uint32_t checkWallAt(int32_t x, int32_t y, MapStore& map);
// checkWallAt on every cell whose condition word has bit 3.
void checkWalls();
