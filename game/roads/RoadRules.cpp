/*
 * Gives the road and wall tools their map rules: whether a cell may take a road or a wall, which
 * wall piece type fits a cell's neighbour mask and slope, and how terrain corners are levelled. A
 * tool installs its painter and resource callback with claimRoadContext, and only that same tool
 * can clear them with releaseRoadContext. The checks read roadContext.session and give false, 0 or
 * no change when it is unset. PieceTable turns a neighbour mask into a piece type, TileTable turns
 * a type back into its mask, and checkWalls and checkWallAt use both with the gradient helpers to
 * swap straight pieces for sloped ones.
 */
#include "game/roads/RoadRules.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "game/core/LevelOfDetail.h"
#include "game/gfx/GfxMgr.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"

#include <algorithm>
#include <vector>

RoadContext roadContext;

namespace {
const void* roadContextTool = nullptr;
}

// Replaces any earlier claim without notice; session is left as it is.
void claimRoadContext(const void* tool, InGamePainter* painter, std::function<void(int32_t)> updateRoadResources)
{
    roadContextTool = tool;
    roadContext.painter = painter;
    roadContext.updateRoadResources = std::move(updateRoadResources);
}

void releaseRoadContext(const void* tool)
{
    // A release from a tool that no longer holds the claim is ignored, so a later claimer's
    // painter and callback stay in place.
    if (roadContextTool != tool)
        return;
    roadContextTool = nullptr;
    roadContext.painter = nullptr;
    roadContext.updateRoadResources = nullptr;
}

namespace {

constexpr uint32_t OwnerPlayersFirst = 4;
constexpr uint32_t OwnerPlayersLast = 11;
constexpr uint32_t MineCavernKind = 7;
constexpr uint32_t PalisadeFlag = 0x200000;
constexpr uint32_t MineGround = 0x20000;
constexpr uint32_t FootprintBorder = 0x800;
constexpr uint32_t PreviewOverlay = 0x100;

// Pieces by neighbour mask: 1006 family, 1007 family.
constexpr uint16_t PieceTable[16][2] = {
    {0, 0},     {180, 184}, {181, 185}, {163, 169}, {182, 186}, {164, 170}, {165, 171}, {200, 121},
    {183, 187}, {166, 172}, {167, 173}, {201, 121}, {168, 174}, {202, 121}, {203, 121}, {175, 121},
};
// Straight pieces by gradient band (steep down, down, level, up, steep up).
constexpr uint16_t EastWestSlopes[2][5] = {{224, 225, 165, 226, 227}, {216, 217, 171, 218, 219}};
constexpr uint16_t NorthSouthSlopes[2][5] = {{220, 221, 166, 222, 223}, {212, 213, 172, 214, 215}};

struct TileOfType {
    uint16_t first;
    uint16_t last;
    uint8_t tile;
};
// Inverts PieceTable and the slope tables by mapping a piece type back to its neighbour mask: 165
// and 216 to 219 read back as 6. Type 121 fills several rows of the 1007 column but reads back
// only as 15.
constexpr TileOfType TileTable[] = {
    {121, 121, 15}, {163, 163, 3},  {169, 169, 3},  {164, 164, 5},  {170, 170, 5},  {165, 165, 6},
    {171, 171, 6},  {216, 219, 6},  {224, 227, 6},  {166, 166, 9},  {172, 172, 9},  {212, 215, 9},
    {220, 223, 9},  {167, 167, 10}, {173, 173, 10}, {168, 168, 12}, {174, 174, 12}, {175, 175, 15},
    {180, 180, 1},  {184, 184, 1},  {181, 181, 2},  {185, 185, 2},  {182, 182, 4},  {186, 186, 4},
    {183, 183, 8},  {187, 187, 8},  {200, 200, 7},  {201, 201, 11}, {202, 202, 13}, {203, 203, 14},
};

// Sorts a height difference into the five columns of the slope tables. Levelled heights are
// multiples of 80, so a gradient of 80 falls in band 3 and 160 in band 4; a value exactly on a
// boundary stays in the milder band.
int slopeBand(int32_t gradient)
{
    if (gradient < -100)
        return 0;
    if (gradient < -50)
        return 1;
    if (gradient > 100)
        return 4;
    if (gradient > 50)
        return 3;
    return 2;
}

uint32_t heightAt(const MapStore& map, Point<int> cell)
{
    return terrainHeight(map.getTerrainAt(cell));
}

void setHeightAt(MapStore& map, Point<int> cell, uint32_t height)
{
    const uint32_t word = map.getTerrainAt(cell);
    // Heights above 255 are stored as 255; all other terrain bits keep their value.
    map.setTerrainAt(cell, (word & ~TerrainBits::HeightMask) | (std::min(height, 255u) << TerrainBits::HeightShift));
}

uint32_t levelled(uint32_t average)
{
    // Rounds to the nearest multiple of 80: an average of 119 gives 80, 120 gives 160 and 255
    // gives 240.
    return std::min((average + 40) / 80 * 80, 255u);
}

// The level of the corners that exist among the given ones; false when none does.
bool levelOf(const MapStore& map, std::initializer_list<Point<int>> corners, uint32_t& level)
{
    uint32_t sum = 0, count = 0;
    for (Point<int> c : corners)
        if (map.isInside(c))
            sum += heightAt(map, c), ++count;
    if (count == 0)
        return false;
    // Integer mean, so heights 100 and 61 average 80 and level to 80.
    level = levelled(sum / count);
    return true;
}

// Writes the level into the existing corners whose cells are no wall-check cells.
void levelCorners(MapStore& map, std::initializer_list<Point<int>> corners, uint32_t level)
{
    for (Point<int> c : corners)
        if (map.isInside(c) && !(map.getCellFlagWord(c) & 0x08))
            setHeightAt(map, c, level);
}

// Levels both sides before measuring, so a gradient query also rewrites terrain heights. With
// alongX, side a is the corner pair at x and side b the pair at x+1; otherwise the pairs are split
// by y.
int32_t gradientAt(Point<int> point, MapStore& map, bool alongX)
{
    const Point<int> p = point;
    const Point<int> a1 = p, a2 = alongX ? Point<int>{p.x, p.y + 1} : Point<int>{p.x + 1, p.y};
    const Point<int> b1 = alongX ? Point<int>{p.x + 1, p.y} : Point<int>{p.x, p.y + 1};
    const Point<int> b2 = {p.x + 1, p.y + 1};
    uint32_t a = 0, b = 0;
    const bool hasA = levelOf(map, {a1, a2}, a);
    const bool hasB = levelOf(map, {b1, b2}, b);
    if (hasA)
        levelCorners(map, {a1, a2}, a);
    if (hasB)
        levelCorners(map, {b1, b2}, b);
    // Zero when a side has no corner on the map. Example: heights 100 and 60 level to 80, heights
    // 200 and 220 level to 240, so the gradient is 160, band 4.
    const int32_t gradient = hasA && hasB ? int32_t(b) - int32_t(a) : 0;
    logPrintf("Y-Steilheit: %d\n", gradient);
    return gradient;
}

bool isPlayerOwner(uint32_t owner)
{
    return owner >= OwnerPlayersFirst && owner <= OwnerPlayersLast;
}

} // namespace

// Follows the entry's property record to its parent through unitType2property and looks up the
// type named by the parent's Type field. The properties out-parameter is written even when the
// result is 0, which happens with no properties or no parent.
RecordHandle unitTypeOfEntry(GameSession& session, const ObjectEntry& entry, RecordHandle* properties)
{
    const RecordHandle props = session.unitPropertiesOf(entry);
    if (properties)
        *properties = props;
    const RecordHandle parent = props ? session.database->getParent(props, session.relations.unitType2property) : 0;
    if (!parent)
        return 0;
    return session.findUnitType(readField(session.getRecordData(parent), Fields::UnitTypes::Type));
}

uint32_t wallPieceFor(uint32_t mask, bool family1007)
{
    // Only the four direction bits pick the row; mask 0 gives piece 0.
    return PieceTable[mask & WallMask::Directions][family1007 ? 1 : 0];
}

// Only the straight masks 6 and 9 have slope variants; band 2 gives the same piece as
// wallPieceFor, for example 165 for mask 6 in the 1006 family.
uint32_t slopedWallPiece(uint32_t mask, bool family1007, int32_t gradient)
{
    const int family = family1007 ? 1 : 0;
    switch (mask & WallMask::Directions) {
    case 6:
        return EastWestSlopes[family][slopeBand(gradient)];
    case 9:
        return NorthSouthSlopes[family][slopeBand(gradient)];
    default:
        return wallPieceFor(mask, family1007);
    }
}

// Takes the first matching range; a type outside all of them gives 0.
uint32_t wallTileOfType(uint32_t type)
{
    for (const TileOfType& t : TileTable)
        if (type >= t.first && type <= t.last)
            return t.tile;
    return 0;
}

// Walks the UnitTypes table in record order; 0 with no database, a zero type or no match.
RecordHandle findUnitTypeInOrder(GameSession& session, uint32_t type)
{
    if (!session.database || !type)
        return 0;
    DataBase& db = *session.database;
    for (RecordHandle r = db.firstRecord(session.tables.UnitTypes); r; r = db.nextChild(r, 0))
        if (readField(db.getRecordData(r), Fields::UnitTypes::Type) == type)
            return r;
    return 0;
}

int32_t getRoadPieceLimit(uint8_t)
{
    // Each player gets the largest int32_t value; the argument is not read.
    return 0x7FFFFFFF;
}

bool mayBuildRoadAt(Point<int> point, MapStore& map)
{
    TraceScope scope("mayBuildRoadAt");
    GameSession* session = roadContext.session;
    if (!map.isInside(point) || !session)
        return false;
    // The cell is refused when its flag word shares any bit with the ForbiddenMask of the record
    // found under the name index "road".
    const RecordHandle road = session->findByNameIndex("road");
    const uint32_t mask = readField(session->getRecordData(road), Fields::UnitProperties::ForbiddenMask);
    return (map.getCellFlagWord(point) & mask) == 0;
}

bool mayBuildWallAt(Point<int> point, RecordHandle player, MapStore& map, bool allowOnGate, bool forbidMineGround)
{
    TraceScope scope("mayBuildWallAt");
    GameSession* session = roadContext.session;
    if (!map.isInside(point) || !session)
        return false;
    const RecordHandle rampart = session->findByNameIndex("Rampart2_6_Pi");
    // The rampart record's forbidden bits without bits 0x1 and 0x8; forbidMineGround adds
    // MineGround.
    uint32_t mask = readField(session->getRecordData(rampart), Fields::UnitProperties::ForbiddenMask) & ~9u;
    if (forbidMineGround)
        mask |= MineGround;
    if ((map.getCellFlagWord(point) | FootprintBorder) & mask)
        return false;
    const uint32_t playerId = session->getPlayerId(player);
    // The 3x3 block around the cell, clipped to the map edges, is searched; only its centre counts
    // as the own cell.
    const int x0 = std::max(point.x - 1, 0), x1 = std::min(point.x + 1, int(map.getWidth()) - 1);
    const int y0 = std::max(point.y - 1, 0), y1 = std::min(point.y + 1, int(map.getHeight()) - 1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const bool ownCell = x == point.x && y == point.y;
            for (uint32_t link = map.getCellValue({x, y}); link < MapStore::ListEnd;
                 link = map.getLink(link).next) {
                const ObjectId id = map.getLink(link).objectId;
                const ObjectEntry* entry = map.getObject(id);
                if (!entry)
                    continue;
                const uint32_t owner = objectOwner(id);
                if (!isPlayerOwner(owner)) {
                    // A non-player object matters only when bits 16 to 19 of its typeId equal
                    // MineCavernKind; then an object owned by ResourcePlayer anywhere from that
                    // link on in the same cell refuses the cell.
                    if (((entry->typeId >> 16) & 0xF) != MineCavernKind)
                        continue;
                    for (uint32_t l = link; l < MapStore::ListEnd; l = map.getLink(l).next)
                        if (objectOwner(map.getLink(l).objectId) == ResourcePlayer)
                            return false;
                    continue;
                }
                // Order matters: a wall piece on the own cell refuses before the own-player
                // exemption unless allowOnGate; otherwise the player's own walls and palisades,
                // destroyed objects, objects without properties and rampart junctions pass, gates
                // pass only on the own cell, and any remaining object of the Building class
                // refuses.
                if (ownCell && (entry->flags & ObjectFlags::WallPiece) && !allowOnGate)
                    return false;
                if (owner == playerId && (entry->flags & (ObjectFlags::WallPiece | PalisadeFlag)))
                    continue;
                if (entry->flags & ObjectFlags::Destroyed)
                    continue;
                RecordHandle props = 0;
                const RecordHandle type = unitTypeOfEntry(*session, *entry, &props);
                if (!props || session->isTypeOfType(type, types::RampartJunction))
                    continue;
                if (ownCell && session->isTypeOfType(type, supertypes::Gates))
                    continue;
                if (readField(session->getRecordData(props), Fields::UnitProperties::UnitClass)
                    == Fields::UnitClasses::Building)
                    return false;
            }
        }
    }
    return true;
}

// Gives false when the cell holds an object not wholly the player's: another player's unit, a
// non-player owner that getPlayer does not map to this player, or a unit whose type cannot be
// found. Links without an entry are skipped; a cell outside the map or a visitor returning false
// gives true.
bool walkPlayersWallUnits(GameSession& session, const MapStore& map, Point<int> point, RecordHandle player,
                          const std::function<bool(RecordHandle unitType)>& visit)
{
    if (!map.isInside(point))
        return true;
    for (uint32_t link = map.getCellValue(point); link < MapStore::ListEnd; link = map.getLink(link).next) {
        const ObjectId id = map.getLink(link).objectId;
        const uint32_t owner = objectOwner(id);
        const bool playersOwn = session.getPlayer(PlayerId(owner)) == player;
        if (!isPlayerOwner(owner)) {
            if (playersOwn)
                continue;
            return false;
        }
        if (!playersOwn)
            return false;
        const ObjectEntry* entry = map.getObject(id);
        if (!entry)
            continue;
        const RecordHandle type = unitTypeOfEntry(session, *entry);
        if (!type)
            return false;
        if (!visit(type))
            return true;
    }
    return true;
}

uint32_t getWallTileAt(Point<int> point, RecordHandle player, MapStore& map)
{
    TraceScope scope("getWallTileAt");
    GameSession* session = roadContext.session;
    uint32_t tile = 0;
    // The first of the player's units decides.
    const auto first = [&](RecordHandle type) {
        tile = wallTileOfType(readField(session->getRecordData(type), Fields::UnitTypes::Type));
        return false;
    };
    // A foreign object or a missing session gives 0, and so does an empty cell, since tile keeps
    // its start value.
    return session && walkPlayersWallUnits(*session, map, point, player, first) ? tile : 0;
}

// Turns the given object into the wall piece that fits mask and family and puts it on the map, or
// resets it when mask is 0. It returns early with no session, no player properties for the piece,
// or a rampart junction that the player's tech level limits forbid.
void buildTransparentWall(Point<int> point, uint8_t mask, bool family1007, RecordHandle player, ObjectId object)
{
    TraceScope scope("buildTransparentWall");
    GameSession* session = roadContext.session;
    if (!session)
        return;
    MapStore& map = session->mapStore;
    if (mask == 0) {
        map.resetObject(object);
        return;
    }
    const uint32_t piece = wallPieceFor(mask, family1007);
    if (!piece)
        logPrintf("nanu - Palisade 0 gibt's ned\n");
    const RecordHandle props = session->getPlayerPropsOfType(findUnitTypeInOrder(*session, piece), player);
    if (!props)
        return;
    const RecordHandle propsType = session->database->getParent(props, session->relations.unitType2property);
    const RecordHandle typeRecord =
        session->findUnitType(readField(session->getRecordData(propsType), Fields::UnitTypes::Type));
    if (session->isTypeOfType(typeRecord, types::RampartJunction) && !session->checkTechlevelLimits(player, props))
        return;
    ObjectEntry* entry = map.getObject(object);
    if (!entry)
        return;
    entry->typeId = readField(session->getRecordData(props), Fields::UnitProperties::TypeId);
    // Without a graphics group the object is not inserted into the map.
    const GfxMgr::GfxGroup* group = session->gfxMgr ? session->gfxMgr->getGroup(entry->groupGraphicsId()) : nullptr;
    if (!group)
        return;
    startPieceAnimations(*entry, *group, session->gameClock ? session->gameClock->getTime() : 0.0);
    placePieceObject(map, *entry, point);
    map.insertObject(object);
}

// The first animation always starts; animation index 40 of the current level of detail starts as
// well when the list reaches that far and holds no -1 there, and PreviewOverlay records whether it
// did.
void startPieceAnimations(ObjectEntry& entry, const GfxMgr::GfxGroup& group, double now)
{
    MapStore::activateAnimation(&entry, 0, 0, now);
    entry.flags |= OBJECT_FLAG_STRUCTURE;
    const std::span<const int32_t> animations = group.getAnimations(getLevelOfDetail());
    if (animations.size() > 40 && animations[40] != -1) {
        entry.flags |= PreviewOverlay;
        MapStore::activateAnimation(&entry, 2, 40, now);
    } else {
        entry.flags &= ~PreviewOverlay;
    }
}

void placePieceObject(const MapStore& map, ObjectEntry& entry, Point<int> cell)
{
    // The object sits one cell down and right, clamped into the map, while the pixels use the
    // unclamped values: cell (2,5) gives x 3, y 6, pixel x (6-3)*64+0x4000 = 16576 and pixel y
    // (3+6)*32 = 288.
    const int32_t x = cell.x + 1, y = cell.y + 1;
    entry.x = uint16_t(std::clamp(x, 0, std::max(int32_t(map.getWidth()) - 1, 0)));
    entry.y = uint16_t(std::clamp(y, 0, std::max(int32_t(map.getHeight()) - 1, 0)));
    entry.setPixels(uint16_t((y - x) * 64 + 0x4000), uint16_t((x + y) * 32));
}

// Sets the cell's four corners to one level, including corners whose flag word has 0x08, which
// levelCorners would skip. Corners 0, 0, 80 and 100 average 45 and all become 80.
void makePlaneAt(Point<int> point, MapStore& map)
{
    TraceScope scope("makePlaneAt");
    const std::initializer_list<Point<int>> corners = {
        point, {point.x + 1, point.y}, {point.x, point.y + 1}, {point.x + 1, point.y + 1}};
    uint32_t level = 0;
    if (!levelOf(map, corners, level))
        return;
    for (Point<int> c : corners)
        if (map.isInside(c))
            setHeightAt(map, c, level);
}

int32_t getXGradientAt(Point<int> point, MapStore& map)
{
    TraceScope scope("getXGradientAt");
    return gradientAt(point, map, true);
}

int32_t getYGradientAt(Point<int> point, MapStore& map)
{
    TraceScope scope("getYGradientAt");
    return gradientAt(point, map, false);
}

// Returns the piece type it put in place, or 0 when nothing changed.
uint32_t checkWallAt(int32_t x, int32_t y, MapStore& map)
{
    TraceScope scope("checkWallAt");
    GameSession* session = roadContext.session;
    const Point<int> cell {x, y};
    if (!session || !map.isInside(cell))
        return 0;
    ObjectId wall = 0;
    RecordHandle player = 0;
    // The loop stops at the first wall piece or palisade and takes the player that owns it.
    for (uint32_t link = map.getCellValue(cell); link < MapStore::ListEnd; link = map.getLink(link).next) {
        const ObjectId id = map.getLink(link).objectId;
        const ObjectEntry* entry = map.getObject(id);
        wall = id;
        if (entry && (entry->flags & (ObjectFlags::WallPiece | PalisadeFlag))) {
            player = session->getPlayer(PlayerId(objectOwner(id)));
            break;
        }
    }
    const ObjectEntry* entry = wall ? map.getObject(wall) : nullptr;
    if (!entry)
        return 0;
    const uint32_t tile = getWallTileAt(cell, player, map);
    const uint32_t current =
        readField(session->getRecordData(session->unitPropertiesOf(*entry)), Fields::UnitProperties::TypeId);
    // A palisade without the WallPiece flag is matched against the 1006 column.
    const bool family1007 = entry->flags & ObjectFlags::WallPiece;
    uint32_t wanted = current;
    // Only straight runs are resloped, tile 6 by the X gradient and tile 9 by the Y gradient, and
    // both calls level corners too. Any other tile keeps the current type, so the call ends with
    // 0.
    if (tile == 6)
        wanted = slopedWallPiece(tile, family1007, getXGradientAt(cell, map));
    else if (tile == 9)
        wanted = slopedWallPiece(tile, family1007, getYGradientAt(cell, map));
    if (wanted == current)
        return 0;
    const RecordHandle props = session->getPlayerPropsOfType(findUnitTypeInOrder(*session, wanted), player);
    if (!props)
        return 0;
    // The old unit is destroyed and one of the wanted type is created on the same cell for the
    // same player.
    session->destroyUnit(wall, 1);
    session->newUnit(session->getPlayerId(player), props, cell, 1, 0);
    return wanted;
}

// Visits each map cell row by row and rechecks those whose flag word has bit 0x08.
void checkWalls()
{
    TraceScope scope("checkWalls");
    GameSession* session = roadContext.session;
    if (!session)
        return;
    MapStore& map = session->mapStore;
    for (int y = 0; y < int(map.getHeight()); ++y)
        for (int x = 0; x < int(map.getWidth()); ++x)
            if (map.getCellFlagWord({x, y}) & 0x08)
                checkWallAt(x, y, map);
}
