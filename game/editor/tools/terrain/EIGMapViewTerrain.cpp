// Terrain tiles on the editor map view: laying tiles, keeping neighbouring
// classes compatible, clearing what can no longer stand, shaping the ground
// under resources and mine caverns.
#include "game/state/EIGMapView.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/random/CRandom.h"
#include "game/db/DataBase.h"
#include "game/gfx/GfxMgr.h"
#include "game/gfx/MapMgr.h"
#include "game/map/MapStore.h"
#include "game/mapview/InGamePainter.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"
#include "game/state/TerrainClasses.h"

#include <vector>

namespace {

// The tile part of a terrain word; retileCell replaces only these bits, and the height mask lies
// within them.
constexpr uint32_t TileBits = 0x000FFFFF;
constexpr uint32_t TopBits = 0xF0000000;
// Random searches draw at most this often before they take the first fitting tile.
constexpr int DrawLimit = 100000;
// Enough for every cell of the map to be re-tiled several times over.
constexpr uint32_t SurroundingsVisitLimit = 8 * MapStore::CellCount;

bool hasStorage(Point<int> p)
{
    // Keeps a cell to indices 0 .. MapSize - 1 on both axes before its terrain word is read or
    // written.
    return p.x >= 0 && p.y >= 0 && p.x < MapStore::MapSize && p.y < MapStore::MapSize;
}

uint32_t tileSizeOf(const MapMgr& mgr, uint32_t tile, uint32_t& width, uint32_t& height)
{
    // Bits 8-11 of the tile give the type and the low byte the index: tile 0x305 is type 3, index
    // 5. The result is the area, so 1 means one cell.
    mgr.getTileSize(&width, &height, tile >> 8 & 15, tile & 0xFF);
    return width * height;
}

// The five steps every re-tiled cell goes through: the height comes back, the
// road, mine and session bits go.
void retileCell(EIGMapView& view, Point<int> cell, uint32_t tile, MapStore& store, MapMgr& mgr)
{
    const uint32_t height = store.getTerrainAt(cell) & TerrainBits::HeightMask;
    store.setTerrainAt(cell, (store.getTerrainAt(cell) & ~TileBits) | (tile & TileBits));
    // The tile was written with the height bits cleared, so the type the object check reads here
    // is not mixed with a height.
    view.checkObjectsOnTerrainAt(cell, &store, &mgr);
    store.setTerrainAt(cell, (store.getTerrainAt(cell) & ~(TerrainBits::HeightMask | TopBits)) | height);
    // Cell flags are refreshed only for cells inside the map.
    if (store.isInside(cell))
        store.updateCellFlags(cell);
}

// Whether the cell already carries a tile of the type that (class << 8) |
// variant names: a load makes its caverns again on the ground the file holds,
// and drawing those tiles afresh would change a map the user never touched.
bool holdsTileOf(const MapStore& store, const MapMgr& mgr, Point<int> cell, int32_t classAndVariant)
{
    const int32_t variant = classAndVariant & 0xFF;
    // Variant 0 asks for a random variant, so it never matches a tile already laid.
    if (variant == 0)
        return false;
    const int32_t type = pickTerrainType(mgr, classAndVariant >> 8, variant, MapMgr::TerrainTypeCount);
    const uint32_t word = store.getTerrainAt(cell);
    // Matches when the cell's type is the one picked for this class and variant and its variant
    // stays below that type's tile count.
    return type >= 0 && terrainType(word) == uint32_t(type) && terrainVariant(word) < tileCountOf(mgr, uint32_t(type));
}

} // namespace

// Returns (type << 8) | index of a random starting tile of the class's variant. The random draws
// stop after DrawLimit tries and a scan from index 0 follows. The result is -1 without a manager,
// without a matching type, or when the type has no starting tile.
int32_t EIGMapView::anyTile(int32_t terrainClass, int32_t variant, const MapMgr* mapMgr)
{
    TraceScope scope("EIGMapView::anyTile");
    if (!mapMgr)
        return -1;
    const int32_t type = pickTerrainType(*mapMgr, terrainClass, variant, MapMgr::TerrainTypeCount);
    if (type < 0 || !hasStartingTile(*mapMgr, uint32_t(type)))
        return -1;
    const uint32_t count = tileCountOf(*mapMgr, uint32_t(type));
    for (int n = 0; n < DrawLimit; ++n) {
        const uint32_t index = uint32_t(crtRand()) % count;
        if (isStartingTile(*mapMgr, uint32_t(type), index))
            return int32_t(uint32_t(type) << 8 | index);
    }
    for (uint32_t index = 0; index < count; ++index)
        if (isStartingTile(*mapMgr, uint32_t(type), index))
            return int32_t(uint32_t(type) << 8 | index);
    return -1;
}

// Like anyTile but only for starting tiles one cell wide and one cell high. A first scan proves
// one exists, so the random draws are only tried when they can succeed.
int32_t EIGMapView::any1x1Tile(int32_t terrainClass, int32_t variant, const MapMgr* mapMgr)
{
    TraceScope scope("EIGMapView::any1x1Tile");
    if (!mapMgr)
        return -1;
    const int32_t type = pickTerrainType(*mapMgr, terrainClass, variant, 100);
    if (type < 0)
        return -1;
    auto fits = [&](uint32_t index) {
        uint32_t w, h;
        const uint32_t tile = uint32_t(type) << 8 | index;
        // Area 1 with width 1 leaves only the 1 by 1 shape.
        return isStartingTile(*mapMgr, uint32_t(type), index) && tileSizeOf(*mapMgr, tile, w, h) == 1 && w == 1;
    };
    const uint32_t count = tileCountOf(*mapMgr, uint32_t(type));
    bool any = false;
    for (uint32_t index = 0; index < count && !any; ++index)
        any = fits(index);
    if (!any)
        return -1;
    for (int n = 0; n < DrawLimit; ++n) {
        const uint32_t index = uint32_t(crtRand()) % count;
        if (fits(index))
            return int32_t(uint32_t(type) << 8 | index);
    }
    for (uint32_t index = 0; index < count; ++index)
        if (fits(index))
            return int32_t(uint32_t(type) << 8 | index);
    return -1;
}

void EIGMapView::setTerrainTileAt(Point<int> cell, int32_t terrainClass, int32_t variant, MapStore* mapStore,
                                  MapMgr* mapMgr)
{
    TraceScope scope("EIGMapView::setTerrainTileAt");
    // Cells outside the stored grid and missing managers change nothing.
    if (!mapStore || !mapMgr || !hasStorage(cell))
        return;
    MapStore& store = *mapStore;
    MapMgr& mgr = *mapMgr;
    // Variant 0 picks a variant 1 .. length of the class's run of types and calls itself once with
    // it: a run of 3 gives variant 1, 2 or 3.
    if (variant == 0) {
        const int32_t first = firstTypeOfClass(mgr, terrainClass, MapMgr::TerrainTypeCount);
        if (first < 0)
            return;
        const int32_t length = classRunLength(mgr, first);
        setTerrainTileAt(cell, terrainClass, 1 + crtRand() % length, mapStore, mapMgr);
        store.incrementChangeCount();
        return;
    }
    const int32_t tile = anyTile(terrainClass, variant, mapMgr);
    // When the class has no starting tile of the variant, only a log line is written and the map
    // stays as it is.
    if (tile < 0) {
        logPrintf("3000 .editor: Terrain class %d has no tile of variant %d; nothing is laid.\n", terrainClass,
                  variant);
        return;
    }
    // The old tile's area first goes back to one-cell tiles of the old type.
    const uint32_t oldTile = store.getTerrainAt(cell) & 0xFFF;
    const uint32_t oldType = oldTile >> 8, oldIndex = oldTile & 0xFF;
    uint32_t oldWidth, oldHeight;
    tileSizeOf(mgr, oldTile, oldWidth, oldHeight);
    // For a tile larger than one cell, the entry's top byte gives this cell's x offset within it
    // and the next byte its y offset. Cell (10,7) with offsets 1 and 2 has its old tile begin at
    // (9,5).
    if (oldWidth > 1 || oldHeight > 1) {
        const uint32_t entry = tileEntry(mgr, oldType, oldIndex);
        const Point<int> origin{cell.x - int(entry >> 24 & 0xFF), cell.y - int(entry >> 16 & 0xFF)};
        const int32_t oldClass = terrainClassOf(mgr, oldType);
        const int32_t oldVariant = variantWithinClass(mgr, oldType, oldClass);
        for (int y = origin.y; y < origin.y + int(oldHeight); ++y)
            for (int x = origin.x; x < origin.x + int(oldWidth); ++x) {
                const Point<int> at{x, y};
                if (!hasStorage(at))
                    continue;
                // Drawn anew for each cell so they need not share one tile; a cell keeps its old
                // tile number when no 1 by 1 tile exists.
                const int32_t small = any1x1Tile(oldClass, oldVariant, mapMgr);
                retileCell(*this, at, small >= 0 ? uint32_t(small) : store.getTerrainAt(at) & 0xFFF, store, mgr);
            }
    }
    uint32_t width, height;
    tileSizeOf(mgr, uint32_t(tile), width, height);
    // k advances along the inner loop over j, so tile + k numbers a large tile's cells column by
    // column: a 2 by 2 tile t gives (0,0) t, (0,1) t+1, (1,0) t+2, (1,1) t+3.
    uint32_t k = 0;
    for (uint32_t i = 0; i < width; ++i)
        for (uint32_t j = 0; j < height; ++j, ++k) {
            const Point<int> at{cell.x + int(i), cell.y + int(j)};
            if (hasStorage(at))
                retileCell(*this, at, uint32_t(tile) + k, store, mgr);
        }
    // The neighbours are brought in line with the new tile's type, taken from its upper bits.
    ensureSurroundings(cell, uint32_t(tile) >> 8, mapStore, mapMgr);
    store.incrementChangeCount();
}

void EIGMapView::ensureSurroundings(Point<int> cell, uint32_t type, MapStore* mapStore, MapMgr* mapMgr)
{
    TraceScope scope("EIGMapView::ensureSurroundings");
    if (!mapStore || !mapMgr)
        return;
    MapStore& store = *mapStore;
    MapMgr& mgr = *mapMgr;
    // One frame per cell whose neighbours are brought into line, walked
    // depth first as nested calls would; a neighbour only descends when it
    // was re-tiled, and the visit bound ends what a damaged table could loop on.
    struct Frame {
        Point<int> at;
        int32_t cls, variant, lo, hi;
        int next = 0;            // the neighbour to look at next, 0..8
        bool pending = false;    // a child frame of neighbour next - 1 is open
        uint32_t pendingHeight = 0;
    };
    auto makeFrame = [&](Point<int> at, uint32_t type) {
        Frame f;
        f.at = at;
        f.cls = terrainClassOf(mgr, type);
        f.variant = variantWithinClass(mgr, type, f.cls);
        // A neighbour's class may differ by at most one: class 3 allows 2 to 4, and class 0 allows
        // 0 to 1.
        f.lo = f.cls <= 0 ? 0 : f.cls - 1;
        f.hi = f.cls + 1;
        return f;
    };
    auto restoreHeight = [&](Point<int> n, uint32_t height) {
        if (!isWater(n))
            store.setTerrainAt(n, (store.getTerrainAt(n) & ~TerrainBits::HeightMask) | height);
    };
    std::vector<Frame> stack{makeFrame(cell, type)};
    uint32_t visits = 0;
    bool bounded = false;
    while (!stack.empty()) {
        Frame& f = stack.back();
        // The step that follows a child frame, as after a returning call: the re-tiled neighbour's
        // objects are checked and its height is put back.
        if (f.pending) {
            const int k = f.next - 1;
            const Point<int> n{f.at.x + k % 3 - 1, f.at.y + k / 3 - 1};
            f.pending = false;
            checkObjectsOnTerrainAt(n, mapStore, mapMgr);
            restoreHeight(n, f.pendingHeight);
            continue;
        }
        if (f.next >= 9) {
            stack.pop_back();
            continue;
        }
        const int k = f.next++;
        // k = 4 is the frame's own cell; k % 3 - 1 and k / 3 - 1 give the offset, so k = 0 is
        // (-1,-1) and k = 5 is (+1,0).
        if (k == 4)
            continue;
        const Point<int> n{f.at.x + k % 3 - 1, f.at.y + k / 3 - 1};
        if (!hasStorage(n))
            continue;
        const uint32_t word = store.getTerrainAt(n);
        const uint32_t height = word & TerrainBits::HeightMask;
        const int32_t own = terrainClassOf(mgr, terrainType(word));
        // Compared unsigned: an undefined class (-1) becomes the upper bound.
        int32_t c = own;
        if (uint32_t(c) < uint32_t(f.lo))
            c = f.lo;
        else if (uint32_t(c) > uint32_t(f.hi))
            c = f.hi;
        const int32_t j = variantWithinClass(mgr, terrainType(word), c);
        int32_t tile = -1;
        // A neighbour one class below gets variant 1 of its own class when this cell is variant 1,
        // or else of this cell's class. A neighbour one class above gets variant 1 of its class
        // unless it already is variant 1. Any other neighbour keeps its tile.
        if (c < f.cls)
            tile = any1x1Tile(f.variant == 1 ? c : f.cls, 1, mapMgr);
        else if (c > f.cls && j != 1)
            tile = any1x1Tile(c, 1, mapMgr);
        if (tile < 0) {
            restoreHeight(n, height);
            continue;
        }
        // The height bits are cleared along with the old tile, so checks on this cell read its
        // type; the height is put back when the frame resumes.
        store.setTerrainAt(n, (word & ~TileBits) | uint32_t(tile));
        // Past the bound, the cell keeps its new tile but its own neighbours are not visited, and
        // a warning is logged once at the end.
        if (++visits > SurroundingsVisitLimit) {
            bounded = true;
            checkObjectsOnTerrainAt(n, mapStore, mapMgr);
            restoreHeight(n, height);
            continue;
        }
        f.pending = true;
        f.pendingHeight = height;
        // f is not used after this push, which may move the stack's storage.
        stack.push_back(makeFrame(n, uint32_t(tile) >> 8));
    }
    if (bounded)
        logPrintf("3000 .editor: The terrain around (%d, %d) did not settle; the terrain table may be damaged.\n",
                  cell.x, cell.y);
}

void EIGMapView::checkObjectsOnTerrainAt(Point<int> cell, MapStore* mapStore, MapMgr* mapMgr)
{
    TraceScope scope("EIGMapView::checkObjectsOnTerrainAt");
    if (!mapStore || !mapStore->isInside(cell))
        return;
    MapStore& store = *mapStore;
    const uint32_t word = store.getTerrainAt(cell);
    // Callers pass the cell with a zero height byte; any other height reads as an undefined type.
    const uint32_t typeBits = (word >> 8) & 0xFFF;
    // Types from 16 up, or no manager, give class -1; every mask bit is then set, so any forbidden
    // bit removes the object.
    const int32_t cls = typeBits < 16 && mapMgr ? terrainClassOf(*mapMgr, typeBits) : -1;
    uint32_t mask = store.getCellFlagWord(cell);
    if (cls < 0)
        mask |= 0xFFFFFFFFu;
    GameSession* session = getPainter() ? getPainter()->gameSession : nullptr;
    if (session && session->database) {
        std::vector<ObjectId> marked;
        // Walks the cell's object link list until ListEnd.
        for (uint32_t link = store.getCellValue(cell); link < MapStore::ListEnd; link = store.getLink(link).next) {
            const ObjectId id = store.getLink(link).objectId;
            const ObjectEntry* object = store.getObject(id);
            if (!object)
                continue;
            const uint16_t typeId = uint16_t(object->typeId);
            const RecordHandle props = session->findUnitTypeRecord(typeId);
            // Objects whose unit record does not carry the same type id are left alone.
            if (!props || readField(session->getRecordData(props), Fields::UnitProperties::TypeId) != typeId)
                continue;
            const RecordHandle unitType = session->database->getParent(props, session->relations.unitType2property);
            if (session->isTypeOfType(unitType, supertypes::Gates)) {
                mask |= 0x08;
                mask &= ~0x1000u;
            }
            const void* data = session->getRecordData(props);
            const uint32_t tolerated = readField(data, Fields::UnitProperties::ToleratedMask);
            const uint32_t forbidden = readField(data, Fields::UnitProperties::ForbiddenMask);
            // Forbidden 0x6 and tolerated 0x2 on a mask of 0x3 leave 0x1 untolerated, which 0x6
            // does not forbid, so the object stays.
            if (forbidden & (mask & ~tolerated))
                marked.push_back(id);
        }
        // Removal waits until the walk is over so the link list is not changed while it is
        // followed; the last found goes first.
        for (auto it = marked.rbegin(); it != marked.rend(); ++it)
            removeUnitOnTerrain(*it);
    }
    // On a class 0 cell the road goes, and each neighbour it joined loses its bit back: bit 1
    // joins y - 1, bit 8 joins y + 1, bit 4 joins x + 1 and bit 2 joins x - 1.
    if (cls == 0) {
        const int32_t road = store.getRoadAt(cell);
        if (road) {
            store.setRoadAt(cell, 0);
            struct Side {
                int32_t bit, dx, dy, back;
            };
            for (Side s : {Side{1, 0, -1, 8}, Side{8, 0, 1, 1}, Side{4, 1, 0, 2}, Side{2, -1, 0, 4}}) {
                const Point<int> n{cell.x + s.dx, cell.y + s.dy};
                if ((road & s.bit) && store.isInside(n))
                    store.setRoadAt(n, store.getRoadAt(n) & ~s.back);
            }
        }
    }
}

void EIGMapView::addTerrainUnderRes(Point<int> cell, RecordHandle properties)
{
    TraceScope scope("EIGMapView::addTerrainUnderRes");
    GameSession* session = getPainter() ? getPainter()->gameSession : nullptr;
    MapMgr* mgr = getPainter() ? getPainter()->mapMgr : nullptr;
    if (!properties || !session || !session->database || !mgr)
        return;
    const RecordHandle terrain = session->database->getParent(properties, session->relations.terrain2property);
    if (!terrain)
        return;
    const int32_t kind = readField(session->getRecordData(terrain), Fields::Terrain::TerrainKind);
    // Kind -1 leaves the ground as it is.
    if (kind == -1)
        return;
    const uint16_t typeId = readField(session->getRecordData(properties), Fields::UnitProperties::TypeId);
    const GfxMgr* gfx = session->mapStore.getGfxMgr();
    // The group id is the low 10 bits of the type id shifted by GFX_GROUP_SHIFT.
    const GfxMgr::GfxGroup* group = gfx ? gfx->getGroup(uint32_t(typeId & 0x3FF) << GFX_GROUP_SHIFT) : nullptr;
    if (!group)
        return;
    MapStore& store = session->mapStore;
    const int w = int(group->footprintWidth()), h = int(group->footprintHeight());
    // The area runs from footprint plus one above and left of the cell to one past it. A 2 by 3
    // footprint at (10,10) covers x 7..11 and y 6..11.
    for (int y = cell.y - h - 1; y <= cell.y + 1; ++y)
        for (int x = cell.x - w - 1; x <= cell.x + 1; ++x) {
            const Point<int> at{x, y};
            if (!store.isInside(at))
                continue;
            // Kind 0 lays variant 1 of class 0 on every cell; any other kind lays a random variant
            // of that class only where the class differs.
            if (kind == 0)
                setTerrainTileAt(at, 0, 1, &store, mgr);
            else if (terrainClassOf(*mgr, terrainType(store.getTerrainAt(at))) != kind)
                setTerrainTileAt(at, kind, 0, &store, mgr);
        }
}

void EIGMapView::setAltitudeUnderMinecavern(Point<int> cell, const void* propertiesData)
{
    TraceScope scope("EIGMapView::setAltitudeUnderMinecavern");
    GameSession* session = getPainter() ? getPainter()->gameSession : nullptr;
    MapMgr* mgr = getPainter() ? getPainter()->mapMgr : nullptr;
    if (!session || !propertiesData)
        return;
    static constexpr int heights[30] = {0,   180, 150, 120, 50,  0,   0,   255, 255, 220, 125, 10, 0, 255, 255,
                                        220, 125, 10,  0,   180, 150, 120, 50,  0,   0,   0,   0,  0, 0,   0};
    static constexpr int32_t tiles[30] = {-1,    0x102, 0x102, 0x102, -1, -1, -1,    0x102, 0x102, -1,
                                          -1,    -1,    -1,    0x102, -1, -1, -1,    -1,    -1,    0x102,
                                          0x102, -1,    -1,    -1,    -1, 0x102, 0x102, 0x102, -1, -1};
    MapStore& store = session->mapStore;
    // Column cell.x is flattened to altitude 0 from row cell.y + 1 up to cell.y - 3 before the
    // shaped block is written.
    for (int y = cell.y + 1; y >= cell.y - 3; --y)
        setAltitudeAtBrutally({cell.x, y}, 0, &store);
    const bool variant = readField(propertiesData, Fields::UnitProperties::Flags) & Fields::UnitProperties::MineVariantBit;
    // Either way the block is 30 cells, walked row by row with columns descending: 5 rows by 6
    // columns, or 6 rows by 5 with the flag bit set.
    const int rowFirst = variant ? cell.y : cell.y + 1, rowLast = variant ? cell.y - 5 : cell.y - 3;
    const int colFirst = variant ? cell.x + 1 : cell.x, colLast = variant ? cell.x - 3 : cell.x - 5;
    int i = 0;
    for (int y = rowFirst; y >= rowLast; --y)
        for (int x = colFirst; x >= colLast && i < 30; --x, ++i) {
            const Point<int> at{x, y};
            // continue still runs ++i, so a cell off the map keeps the table positions of the
            // cells after it aligned.
            if (!store.isInside(at))
                continue;
            const uint32_t word = store.getTerrainAt(at);
            // Heights are only raised to the table's value, never lowered.
            if (int(terrainHeight(word)) < heights[i])
                store.setTerrainAt(at, (word & ~TerrainBits::HeightMask) | uint32_t(heights[i]) << 12);
            // While a map loads, a cell already holding a tile of the table's type keeps it.
            if (tiles[i] != -1 && mgr && !(GameSession::loadingFlag && holdsTileOf(store, *mgr, at, tiles[i])))
                setTerrainTileAt(at, tiles[i] >> 8, tiles[i] & 0xFF, &store, mgr);
        }
}
