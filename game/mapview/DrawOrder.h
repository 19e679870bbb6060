// The order in which the map objects of an area are drawn, back to front: the
// visible cells are swept in zigzag columns down the screen, each object must
// come before the next different one found below it, and the precedence graph
// this gives is emptied with a rule that breaks cycles. Objects of one cell
// go together by depth; topmost objects come last.
#pragma once

#include "functional/render/Rect.h"
#include "game/core/Point.h"
#include "game/gfx/GfxMgr.h"
#include "game/map/ObjectEntry.h"

#include <cstdint>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

class MapStore;

struct DrawListEntry {
    uint32_t objectId;
    int32_t drawPass;  // 0: the whole object
};

// (-pixelY, id): the top is the smallest pixelY, at equal pixelY the larger id.
using TopmostHeap = std::priority_queue<std::pair<int32_t, uint32_t>>;

// Appends the objects that may show in the area (map pixels) in drawing order.
void getOrderedDrawList(std::vector<DrawListEntry>& out, const MapStore& mapStore, const Rect& area);
void computeSweepArea(const Rect& area, Point<int>& origin, int32_t& columns, int32_t& steps);
// The object standing for the cell, or 0; pushes the cell's topmost objects.
uint32_t getCellDrawObject(const MapStore& mapStore, Point<int> cell, TopmostHeap& topmost);
// One step down a zigzag: x + 1 on even steps, y + 1 on odd ones.
void stepSweep(Point<int>& point, int32_t step);
// Builds and drops the draw list of the whole map.
void checkDrawOrder(const MapStore& mapStore);

// The graphics group of an object's unit type, or null.
GfxMgr::GfxGroup* objectGroup(const MapStore& mapStore, const ObjectEntry& object);

// One image pass of one object, drawn at `cell` (an occupant at its building's cell).
using ObjectPassVisitor = std::function<void(ObjectId, ObjectEntry*, GfxMgr::GfxGroup*, Point<int> cell, int32_t pass)>;
// Splits a draw list entry of pass 0 into its image passes in drawing order:
// body, then for a building of a player the objects standing on its cells
// (at most 64), then the overlay. Drawing and picking both walk this order.
void walkObjectPasses(MapStore& mapStore, ObjectId objectId, ObjectEntry* object, const ObjectPassVisitor& visit);
