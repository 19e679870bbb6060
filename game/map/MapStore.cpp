/*
 * Holds the per-cell state of the map: terrain words, exploration, cell flags, and for each cell a
 * singly linked list of object ids. The lists are threaded through a fixed pool of links, and the
 * unused links form a free list headed by freeLinkHead. The objects themselves live in one
 * ObjectManager per player, chosen by objectOwner(id). setObject links an object into each in-map
 * cell of its footprint, resetObject unlinks it, and destroyObject unlinks it, marks it and queues
 * its id for deleteDestroyedObjects. After each link change updateCellFlags recomputes that cell's
 * flag byte, and the wall functions follow wall pieces through masks they ask of the session.
 */
#include "game/map/MapStore.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "game/gfx/GfxMgr.h"
#include "game/gfx/MapMgr.h"
#include "game/map/ObjectManager.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t IgnoredFlagOwner = 1;

} // namespace

MapStore::MapStore(IsleGraph* isleGraph, int32_t emptyMark)
    : changeCount(1)
    , width(MapSize)
    , height(MapSize)
    , isleGraph(isleGraph)
    , regionCount(0)
    , gfxMgr(nullptr)
    , mapMgr(nullptr)
{
    cellHead.fill(uint32_t(emptyMark) | ListEnd);
    terrain.fill(0);
    explored.fill(0);
    cellFlags.fill(0);
    featureBlocks.fill(nullptr);
    managers.fill(nullptr);
    resetLinkPool();
    playerAnimIndex.fill(3);
    for (auto& counts : exploredCount)
        counts.fill(0);
    // mapMgr is still null here, so this only logs the generator's parameters.
    const uint8_t noStamps[100] = {};
    generateMap(14, 2, 10, 20, 40, noStamps);
}

MapStore::~MapStore()
{
    freeFeatureBlocks();
    for (ObjectManager*& manager : managers) {
        if (manager)
            manager->release();
        manager = nullptr;
    }
}

// Logs the operation's name together with the bad player number, so a failed call can be traced to
// its caller.
bool MapStore::validPlayer(uint8_t player, const char* operation) const
{
    if (player < PlayerCount)
        return true;
    logPrintf("4000 .mapstore: Error: %s called for invalid player %d.\n", operation, player);
    return false;
}

// Chains link k to k + 1 and ends the last link with ListEnd, so links are handed out from 0
// upwards; linksAsReset records that this order is intact.
void MapStore::resetLinkPool()
{
    for (uint32_t k = 0; k + 1 < LinkCount; ++k)
        links[k] = { k + 1, 0 };
    links[LinkCount - 1] = { ListEnd, 0 };
    freeLinkHead = 0;
    freeLinkCount = LinkCount;
    linksAsReset = true;
}

void MapStore::freeFeatureBlocks()
{
    for (uint8_t*& block : featureBlocks) {
        if (block)
            _deallocate(block);
        block = nullptr;
    }
}

bool MapStore::cellsEmpty() const
{
    // A link taken since the pool was reset may have come back in another order.
    if (!linksAsReset || freeLinkHead != 0 || freeLinkCount != LinkCount)
        return false;
    for (const uint8_t* block : featureBlocks)
        if (block)
            return false;
    // Compared piece by piece, so that a map in use is told apart early.
    constexpr uint32_t Piece = 4096;
    static const std::array<uint32_t, Piece> emptyHeads = [] {
        std::array<uint32_t, Piece> heads;
        heads.fill(ListEnd);
        return heads;
    }();
    static const std::array<uint32_t, Piece> zeros {};
    // Each pass compares 4096 heads and 4096 terrain words, so CellCount is taken to be a multiple
    // of 4096.
    for (uint32_t start = 0; start < CellCount; start += Piece)
        if (std::memcmp(&cellHead[start], emptyHeads.data(), sizeof emptyHeads) != 0
            || std::memcmp(&terrain[start], zeros.data(), sizeof zeros) != 0)
            return false;
    // The flags are bytes, so one comparison against the 16384-byte zero block covers 16384 cells,
    // and the step grows to match.
    for (uint32_t start = 0; start < CellCount; start += sizeof zeros)
        if (std::memcmp(&cellFlags[start], zeros.data(), sizeof zeros) != 0)
            return false;
    return true;
}

// Exploration is left as it is; clearAll resets it separately.
void MapStore::emptyCells()
{
    // A load clears the map up to four times; one that is clear stays as it is.
    if (cellsEmpty())
        return;
    cellHead.fill(ListEnd);
    terrain.fill(0);
    cellFlags.fill(0);
    freeFeatureBlocks();
    resetLinkPool();
}

// No check for an empty pool: callers test freeLinkCount first, as setObject and insertObject do.
uint32_t MapStore::takeLink()
{
    const uint32_t index = freeLinkHead;
    freeLinkHead = links[index].next;
    // Any taken link breaks the reset order, and releasing it later does not restore the flag.
    linksAsReset = false;
    --freeLinkCount;
    return index;
}

// A released link goes to the front of the free list, so it is the next one taken.
void MapStore::releaseLink(uint32_t index)
{
    links[index] = { freeLinkHead, 0 };
    freeLinkHead = index;
    ++freeLinkCount;
}

void MapStore::clearAll()
{
    TraceScope scope("MapStore::clearAll");
    explored.fill(0);
    for (auto& counts : exploredCount)
        counts.fill(0);
    emptyCells();
    ++changeCount;
    clearResourceMap();
    destroyedIds.clear();
    regionCount = 0;
}

// Wraps each variant into its type's variant count: for a type with 4 variants, variant 6 becomes
// 6 % 4 = 2, and the other bits stay.
void MapStore::validateMap(const MapMgr* types)
{
    if (!types)
        return;
    // Per type the count a variant wraps at, 0 where variants stay as they are.
    std::array<uint32_t, MapMgr::TerrainTypeCount> wrapAt {};
    for (int t = 0; t < MapMgr::TerrainTypeCount; ++t)
        if (types->terrainTypes[t].present())
            wrapAt[t] = types->terrainTypes[t].variantCount();
    for (uint32_t& word : terrain) {
        const uint32_t count = wrapAt[terrainType(word)];
        if (count != 0 && terrainVariant(word) >= count)
            word = (word & ~TerrainBits::VariantMask) | (terrainVariant(word) % count);
    }
}

// nonOwned 0 makes an owned manager and any other value a non-owned one; a second call for the
// same player is logged and refused.
void MapStore::initPlayer(uint8_t player, uint8_t nonOwned)
{
    TraceScope scope("MapStore::initPlayer");
    if (!validPlayer(player, "initPlayer"))
        return;
    if (managers[player]) {
        logPrintf("4000 .mapstore: Error: initPlayer called for player %d that already existed.\n", player);
        return;
    }
    if (nonOwned == 0)
        managers[player] = createOwnedObjectManager(player);
    else
        managers[player] = createNonOwnedObjectManager(player);
}

void MapStore::killPlayer(uint8_t player)
{
    if (!validPlayer(player, "killPlayer") || !managers[player])
        return;
    managers[player]->release();
    managers[player] = nullptr;
}

bool MapStore::hasObjectManager(uint8_t player) const
{
    return validPlayer(player, "hasObjectManager") && managers[player] != nullptr;
}

ObjectManager* MapStore::getObjectManager(uint8_t player) const
{
    return validPlayer(player, "getObjectManager") ? managers[player] : nullptr;
}

// Both coordinates are cut to their low 8 bits before the key is built, so (3, 2) looks up 2 *
// MapSize + 3. setObject fills the map for objects with CellFlagOwned; -1 means no owner is
// recorded.
int MapStore::getCellOwner(Point<int> p) const
{
    auto it = cellOwners.find(uint16_t((uint32_t(p.y) & 0xFF) * MapSize + (uint32_t(p.x) & 0xFF)));
    return it == cellOwners.end() ? -1 : it->second;
}

int32_t MapStore::getPlayerAnimIndex(uint8_t player) const
{
    return validPlayer(player, "getPlayerAnimIndex") ? playerAnimIndex[player] : 0;
}

void MapStore::setPlayerAnimIndex(uint8_t player, int32_t animation)
{
    if (validPlayer(player, "setPlayerAnimIndex"))
        playerAnimIndex[player] = animation;
}

// ---- Map objects ----

ObjectEntry* MapStore::getObject(ObjectId id) const
{
    // The owner part of the id picks the manager; a player without one gives null.
    ObjectManager* manager = managers[objectOwner(id)];
    return manager ? manager->getObject(id) : nullptr;
}

void MapStore::defineObject(ObjectId id, const ObjectEntry& entry)
{
    TraceScope scope("MapStore::defineObject");
    if (ObjectManager* manager = managers[objectOwner(id)])
        manager->defineObject(id, entry);
}

void MapStore::deleteObject(ObjectId id)
{
    TraceScope scope("MapStore::deleteObject");
    if (ObjectManager* manager = managers[objectOwner(id)])
        manager->deleteObject(id);
}

ObjectId MapStore::newObject(uint8_t player, const ObjectEntry& entry)
{
    TraceScope scope("MapStore::newObject");
    if (!validPlayer(player, "newObject"))
        return 0;
    ObjectManager* manager = managers[player];
    // The cast to OwnedObjectManager is taken only when bit 0 of the manager's info flags is set;
    // otherwise an error is logged and 0 returned.
    if (manager && (manager->getInfo().flags & 1))
        return static_cast<OwnedObjectManager*>(manager)->newObject(entry);
    logPrintf("4000 .mapstore: Error: Trying to create owned object for non-owned player %d.\n", player);
    return 0;
}

ObjectId MapStore::nextObjectId(uint8_t player) const
{
    ObjectManager* manager = validPlayer(player, "nextObjectId") ? managers[player] : nullptr;
    return manager && (manager->getInfo().flags & 1) ? static_cast<OwnedObjectManager*>(manager)->getNextId() : 0;
}

void MapStore::footprintOf(const ObjectEntry& entry, uint32_t& w, uint32_t& h) const
{
    // Without a graphics manager, a group or a footprint, an object covers one cell.
    w = h = 1;
    const GfxMgr::GfxGroup* group = gfxMgr ? gfxMgr->getGroup(entry.groupGraphicsId()) : nullptr;
    if (group && group->hasFootprint()) {
        w = group->footprintWidth();
        h = group->footprintHeight();
    }
}

// The footprint extends left and up from (x, y): a 2 by 2 object at (10, 5) covers (10, 5), (9,
// 5), (10, 4) and (9, 4). Cells outside the map are skipped, and each inside cell gets the object
// pushed at the front of its list.
void MapStore::setObject(ObjectId id)
{
    TraceScope scope("MapStore::setObject");
    ObjectEntry* entry = getObject(id);
    if (!entry || (entry->flags & ObjectFlags::OnMap))
        return;
    uint32_t w, h;
    footprintOf(*entry, w, h);
    const int homeX = entry->x;
    const int homeY = entry->y;
    uint32_t needed = 0;
    for (uint32_t j = 0; j < h; ++j)
        for (uint32_t i = 0; i < w; ++i)
            needed += isInside({ homeX - int(i), homeY - int(j) }) ? 1 : 0;
    // Checked up front so that a refused object leaves no half-linked footprint.
    if (needed > freeLinkCount) {
        logPrintf("4000 .mapstore: Error: Out of cell links, object %u not placed.\n", id);
        return;
    }
    entry->flags |= ObjectFlags::OnMap;
    for (uint32_t j = 0; j < h; ++j) {
        for (uint32_t i = 0; i < w; ++i) {
            const Point<int> cell { homeX - int(i), homeY - int(j) };
            if (!isInside(cell))
                continue;
            const uint32_t index = cellIndex(cell);
            const uint32_t link = takeLink();
            links[link] = { cellHead[index], id };
            cellHead[index] = link;
            updateCellFlags(cell);
            if (entry->cellFlagBits & CellFlagOwned)
                cellOwners.try_emplace(uint16_t(index), uint8_t(objectOwner(id)));
        }
    }
}

// Links only the home cell and appends the object at the end of its list, behind every object
// already there; it neither updates cell flags nor records an owner. An object outside the map is
// still marked as on the map.
void MapStore::insertObject(ObjectId id)
{
    TraceScope scope("MapStore::insertObject");
    ObjectEntry* entry = getObject(id);
    if (!entry || (entry->flags & ObjectFlags::OnMap))
        return;
    const Point<int> home { entry->x, entry->y };
    if (isInside(home) && freeLinkCount == 0) {
        logPrintf("4000 .mapstore: Error: Out of cell links, object %u not placed.\n", id);
        return;
    }
    entry->flags |= ObjectFlags::OnMap;
    if (!isInside(home))
        return;
    uint32_t* slot = &cellHead[cellIndex(home)];
    // slot ends at the field holding the list's end marker, which the new link takes over.
    while (*slot < ListEnd)
        slot = &links[*slot].next;
    const uint32_t end = *slot;
    const uint32_t link = takeLink();
    links[link] = { end, id };
    *slot = link;
}

// Walks the same footprint as setObject, unlinks the first link holding this id from each cell,
// and refreshes each cell's flags afterwards.
void MapStore::resetObject(ObjectId id)
{
    TraceScope scope("MapStore::resetObject");
    ObjectEntry* entry = getObject(id);
    if (!entry) {
        logPrintf("MapStore::resetObject - invalid entry from id...\n");
        return;
    }
    if (!(entry->flags & ObjectFlags::OnMap))
        return;
    entry->flags &= ~ObjectFlags::OnMap;
    uint32_t w, h;
    footprintOf(*entry, w, h);
    for (uint32_t j = 0; j < h; ++j) {
        for (uint32_t i = 0; i < w; ++i) {
            const Point<int> cell { int(entry->x) - int(i), int(entry->y) - int(j) };
            if (!isInside(cell))
                continue;
            const uint32_t index = cellIndex(cell);
            if (entry->cellFlagBits & CellFlagOwned)
                cellOwners.erase(uint16_t(index));
            for (uint32_t* slot = &cellHead[index]; *slot < ListEnd; slot = &links[*slot].next) {
                if (links[*slot].objectId == id) {
                    const uint32_t link = *slot;
                    *slot = links[link].next;
                    releaseLink(link);
                    break;
                }
            }
            updateCellFlags(cell);
        }
    }
}

void MapStore::destroyObject(ObjectId id)
{
    TraceScope scope("MapStore::destroyObject");
    if (!getObject(id))
        return;
    resetObject(id);
    // Read again after resetObject; the object stays in its manager until deleteDestroyedObjects
    // runs.
    ObjectEntry* entry = getObject(id);
    entry->flags = (entry->flags & ~ObjectFlags::Alive) | ObjectFlags::Destroyed;
    destroyedIds.insert(id);
}

void MapStore::deleteDestroyedObjects()
{
    TraceScope scope("MapStore::deleteDestroyedObjects");
    // Each id is deleted before it leaves the set, one at a time from the front.
    while (!destroyedIds.empty()) {
        const ObjectId id = *destroyedIds.begin();
        deleteObject(id);
        destroyedIds.erase(destroyedIds.begin());
    }
}

void MapStore::destroyObjectsOfPlayer(uint8_t player)
{
    TraceScope scope("MapStore::destroyObjectsOfPlayer");
    // With no object in its store, every id found would name nothing to destroy.
    ObjectManager* manager = player < PlayerCount ? managers[player] : nullptr;
    if (!manager || manager->getInfo().objectCount == 0)
        return;
    // Ids are gathered first because destroyObject unlinks them and would change the lists while
    // they are walked. An object with several cells is found several times; the later calls only
    // set the same flags again.
    std::vector<ObjectId> found;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (uint32_t link = cellHead[y * MapSize + x]; link < ListEnd; link = links[link].next)
                if (objectOwner(links[link].objectId) == player)
                    found.push_back(links[link].objectId);
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        destroyObject(*it);
}

// Objects of owner IgnoredFlagOwner add nothing, and the result is cut to the 8 bits the flag byte
// holds.
uint32_t MapStore::updateCellFlags(Point<int> cell)
{
    uint32_t bits = 0;
    const uint32_t index = cellIndex(cell);
    for (uint32_t link = cellHead[index]; link < ListEnd; link = links[link].next) {
        const ObjectId id = links[link].objectId;
        if (objectOwner(id) == IgnoredFlagOwner)
            continue;
        if (const ObjectEntry* entry = getObject(id))
            bits |= entry->cellFlagBits;
    }
    cellFlags[index] = uint8_t(bits);
    return bits;
}

void MapStore::updateAllCellFlags()
{
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t index = y * MapSize + x;
            if (cellHead[index] >= ListEnd)
                cellFlags[index] = 0;
            else
                updateCellFlags({ int(x), int(y) });
        }
}

bool MapStore::isPositionFree(Point<int> cell, ObjectId ignoreId) const
{
    TraceScope scope("isPositionFree");
    for (uint32_t link = cellHead[cellIndex(cell)]; link < ListEnd; link = links[link].next) {
        const ObjectId id = links[link].objectId;
        const uint32_t owner = objectOwner(id);
        // Only objects of owners 4 to 12 can occupy the cell; the ignored id and destroyed objects
        // do not.
        if (id == ignoreId || ((owner < 4 || owner > 11) && owner != 12))
            continue;
        const ObjectEntry* entry = getObject(id);
        if (entry && !(entry->flags & ObjectFlags::Destroyed))
            return false;
    }
    return true;
}

bool MapStore::cellListHolds(Point<int> cell, ObjectId id) const
{
    for (uint32_t link = cellHead[cellIndex(cell)]; link < ListEnd; link = links[link].next)
        if (links[link].objectId == id)
            return true;
    return false;
}

bool MapStore::findObjectNextTo(Point<int> cell, Point<int>& out, ObjectId id) const
{
    // Tried in the order east, south, west, north, and the first hit wins. On failure out is left
    // at the last cell tried, the one north of cell.
    static constexpr int offsets[4][2] = { { 1, 0 }, { 0, 1 }, { -1, 0 }, { 0, -1 } };
    for (const auto& offset : offsets) {
        out = { cell.x + offset[0], cell.y + offset[1] };
        if (isInside(out) && cellListHolds(out, id))
            return true;
    }
    return false;
}

bool MapStore::isNextToObject(Point<int> cell, ObjectId id) const
{
    Point<int> scratch {};
    return findObjectNextTo(cell, scratch, id);
}

uint32_t MapStore::getWallOri(const MapSessionCalls* session, uint32_t listHead) const
{
    TraceScope scope("getWallOri");
    // The first live wall piece in the list decides; the walk also stops at an index past the
    // pool. Without a session the mask is 0.
    for (uint32_t link = listHead; link < ListEnd && link < LinkCount; link = links[link].next) {
        const ObjectEntry* entry = getObject(links[link].objectId);
        if (entry && (entry->flags & ObjectFlags::WallPiece) && !(entry->flags & ObjectFlags::Destroyed))
            return session ? session->getWallOri(entry->recordHandle) : 0;
    }
    return 0;
}

namespace {

// Bits 0-3 of a wall mask: north, west, east, south, as in the road mask.
constexpr Point<int> WallDirections[4] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};

// The one walk along a wall's neighbours that callers continue with null.
struct WallNeighborWalk {
    // direction 4 means every bit has been handed out. This is one shared walk at file scope, not
    // one per store, so two walks cannot run interleaved.
    int direction = 4;
    Point<int> cell {};
    uint32_t mask = 0;
} wallWalk;

} // namespace

// A non-null start restarts the walk on that cell's mask; null continues it. With mask 5, bits 0
// and 2, the first call gives the cell to the north, the next the cell to the east, and the third
// returns false.
bool MapStore::getWallNeighbor(const MapSessionCalls* session, Point<int>& out, const Point<int>* start) const
{
    if (start) {
        wallWalk.direction = 0;
        wallWalk.cell = *start;
        wallWalk.mask = isInside(*start) ? getWallOri(session, cellHead[cellIndex(*start)]) : 0;
    }
    while (wallWalk.direction < 4) {
        const int bit = wallWalk.direction++;
        if (wallWalk.mask & (1u << bit)) {
            out = {wallWalk.cell.x + WallDirections[bit].x, wallWalk.cell.y + WallDirections[bit].y};
            return true;
        }
    }
    return false;
}

bool MapStore::getNextWall(const MapSessionCalls* session, Point<int>& out, Point<int> cell, Point<int> prev) const
{
    TraceScope scope("getNextWall");
    Point<int> first {}, second {};
    // Only the first two set bits of the mask are used; a wall with fewer than two connections has
    // no next piece.
    if (!getWallNeighbor(session, first, &cell) || !getWallNeighbor(session, second, nullptr))
        return false;
    // For a piece at (5, 5) with mask north and south, coming from (5, 4) gives (5, 6); a prev
    // that is neither neighbour gives false.
    if (prev == first)
        out = second;
    else if (prev == second)
        out = first;
    else
        return false;
    return true;
}

// The footprint extends left and up from (x, y), so the centre is x + 1 - w / 2: a 2-wide object
// at x = 10 spans 9 to 11 and is centred at 10.
void ObjectEntry::getCenter(float out[2], const GfxMgr* gfxMgr) const
{
    const GfxMgr::GfxGroup* group = gfxMgr ? gfxMgr->getGroup(groupGraphicsId()) : nullptr;
    const float w = group ? float(group->footprintWidth()) : 1.0f;
    const float h = group ? float(group->footprintHeight()) : 1.0f;
    out[0] = float(x) + 1.0f - 0.5f * w;
    out[1] = float(y) + 1.0f - 0.5f * h;
}
