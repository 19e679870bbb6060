/*
 * Builds a straight run of road or wall cells between two points as undoable steps. Each segment
 * derives its run from from and to. perform writes tentative link masks into the map and records
 * what it replaces, reverse undoes that, and commit turns the masks into final map state. For
 * roads, commit sets the terrain road bit and removes players' objects; for walls, it swaps the
 * player's wall units for the piece each mask selects.
 */
#include "game/roads/RSBuildSegment.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "game/core/ConsoleFlags.h"
#include "game/roads/RoadRules.h"
#include "game/roads/WallInfo.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The painter is the view's: the segment only hands it to the hook.
void preview(InGamePainter* painter, SegmentPreview what, const uint32_t* rows = nullptr)
{
    // Nothing is shown when the segment has no painter or the session has no preview hook.
    if (painter && gameSessionHooks().showSegmentPreview)
        gameSessionHooks().showSegmentPreview(painter, what, rows);
}

constexpr uint32_t OwnerPlayersFirst = 4;
constexpr uint32_t OwnerPlayersLast = 11;

uint32_t roadMask(const MapStore& map, Point<int> cell)
{
    return uint32_t(map.getRoadAt(cell)) & 0xFF;
}

void setRoadBit(MapStore& map, Point<int> cell, bool on)
{
    // Cells outside the map are ignored, and the other terrain bits are kept.
    if (!map.isInside(cell))
        return;
    const uint32_t word = map.getTerrainAt(cell);
    map.setTerrainAt(cell, on ? word | TerrainBits::Road : word & ~TerrainBits::Road);
}

// Ids of the players' objects (owners 4 to 11) in the cell, in list order.
std::vector<ObjectId> playerObjectsAt(const MapStore& map, Point<int> cell)
{
    std::vector<ObjectId> ids;
    if (!map.isInside(cell))
        return ids;
    for (uint32_t link = map.getCellValue(cell); link < MapStore::ListEnd; link = map.getLink(link).next) {
        const ObjectId id = map.getLink(link).objectId;
        if (objectOwner(id) >= OwnerPlayersFirst && objectOwner(id) <= OwnerPlayersLast)
            ids.push_back(id);
    }
    return ids;
}

void destroyLastFirst(const std::vector<ObjectId>& ids)
{
    // With no session, nothing is destroyed.
    if (GameSession* session = roadContext.session)
        for (auto it = ids.rbegin(); it != ids.rend(); ++it)
            session->destroyUnit(*it, 1);
}

} // namespace

RSBuildSegment::Run RSBuildSegment::runOf(Point<int> from, Point<int> to)
{
    const int32_t dx = to.x - from.x, dy = to.y - from.y;
    Run run {};
    // Integer division gives unit steps on straight and 45-degree runs, while on other slopes the
    // shorter axis truncates. Example: (2,3) to (6,5) gives n = 5 and step (1, 0).
    run.n = std::max(std::abs(dx), std::abs(dy)) + 1;
    if (run.n > 1)
        run.step = {dx / (run.n - 1), dy / (run.n - 1)};
    // The x step decides first, so diagonals link east or west. A single-cell run, with step (0,
    // 0), gets South forward and North backward.
    if (run.step.x > 0)
        run.forward = WallMask::East, run.backward = WallMask::West;
    else if (run.step.x < 0)
        run.forward = WallMask::West, run.backward = WallMask::East;
    else if (run.step.y < 0)
        run.forward = WallMask::North, run.backward = WallMask::South;
    else
        run.forward = WallMask::South, run.backward = WallMask::North;
    return run;
}

void RSBuildSegment::showPlacing(bool refused)
{
    std::fill(std::begin(placing), std::end(placing), refused ? 0xFFFFFFFFu : 0u);
    preview(painter, SegmentPreview::Footprint, placing);
}

RSBuildRoadSegment::RSBuildRoadSegment(MapStore* map, Point<int> from, Point<int> to, int32_t cellLimit)
    : RSBuildSegment(map, from, to), cellLimit(cellLimit)
{
    painter = roadContext.painter;
    preview(painter, SegmentPreview::Road, placing);
    flagShowActive = true;
}

void RSBuildRoadSegment::perform()
{
    TraceScope scope("RSBuildRoadSegment::perform");
    const Run run = runOf(from, to);
    const int32_t row = n + 2;
    // The buffer holds three rows of n + 2 entries: one side line, the centre line and the other
    // side line. The centre row's ends hold the cells at index -1 and n.
    saved.assign(size_t(3 * row), -1);
    int32_t* left = saved.data();
    int32_t* centre = left + row;
    int32_t* right = centre + row;
    centre[0] = int32_t(roadMask(*map, run.cell(from, -1)));
    centre[n + 1] = int32_t(roadMask(*map, run.cell(from, n)));
    bool failed = false;
    int32_t count = 0;
    uint32_t prev = uint32_t(centre[0]);
    for (int32_t i = 0; i < n; ++i) {
        const Point<int> cell = run.cell(from, i);
        uint32_t linkIn = WallMask::Linked;
        // With step (1, 0), the left neighbour is (x, y - 1) and the right one is (x, y + 1).
        left[i + 1] = int32_t(roadMask(*map, {cell.x + run.step.y, cell.y - run.step.x}));
        centre[i + 1] = int32_t(roadMask(*map, cell));
        right[i + 1] = int32_t(roadMask(*map, {cell.x - run.step.y, cell.y + run.step.x}));
        const uint32_t m = uint32_t(centre[i + 1]);
        // Once a cell is refused or i reaches cellLimit, every later cell is skipped, although its
        // old masks are still recorded.
        if (failed || !mayBuildRoadAt(cell, *map) || i >= cellLimit) {
            failed = true;
            showPlacing(true);
            continue;
        }
        showPlacing(false);
        // The previous cell is rewritten with its forward bit, so the last placed cell never gets
        // one. Example, three east cells: cell 0 gains East, cell 1 West and East, cell 2 only
        // West.
        if (i > 0) {
            map->setRoadAt(run.cell(from, i - 1), int32_t(prev & WallMask::Directions));
            linkIn = run.backward | WallMask::Linked;
        }
        // Counts the cells that had no road before.
        if (m == 0)
            ++count;
        map->setRoadAt(cell, int32_t((m | linkIn) & WallMask::Directions));
        prev = linkIn | m | run.forward;
    }
    if (roadContext.updateRoadResources)
        roadContext.updateRoadResources(count);
}

void RSBuildRoadSegment::reverse()
{
    TraceScope scope("RSBuildRoadSegment::reverse");
    // Returns without effect unless perform has recorded masks. Clearing at the end makes a second
    // reverse a no-op.
    if (saved.empty())
        return;
    const Run run = runOf(from, to);
    const int32_t row = n + 2;
    const int32_t* left = saved.data();
    const int32_t* centre = left + row;
    const int32_t* right = centre + row;
    const auto restore = [&](Point<int> cell, int32_t mask) {
        if (mask >= 0)
            map->setRoadAt(cell, mask & int32_t(WallMask::Directions));
    };
    restore(run.cell(from, -1), centre[0]);
    restore(run.cell(from, n), centre[n + 1]);
    for (int32_t i = 0; i < n; ++i) {
        const Point<int> cell = run.cell(from, i);
        restore({cell.x + run.step.y, cell.y - run.step.x}, left[i + 1]);
        restore(cell, centre[i + 1]);
        restore({cell.x - run.step.y, cell.y + run.step.x}, right[i + 1]);
    }
    saved.clear();
}

void RSBuildRoadSegment::commit()
{
    TraceScope scope("RSBuildRoadSegment::commit");
    const Run run = runOf(from, to);
    // n + 1 cells: units on a road in the after cell are cleared away too.
    for (int32_t i = 0; i <= n; ++i) {
        const Point<int> cell = run.cell(from, i);
        if (!map->isInside(cell))
            continue;
        // A cell without a mask loses the road bit. A cell with one gets the bit, and its players'
        // objects, collected beforehand, are destroyed.
        if (roadMask(*map, cell) == 0) {
            setRoadBit(*map, cell, false);
            continue;
        }
        const std::vector<ObjectId> ids = playerObjectsAt(*map, cell);
        setRoadBit(*map, cell, true);
        destroyLastFirst(ids);
    }
}

RSBuildWallSegment::RSBuildWallSegment(MapStore* map, Point<int> from, Point<int> to, uint8_t wallKind)
    : RSBuildSegment(map, from, to), wallKind(wallKind), player(roadContext.player)
{
    painter = roadContext.painter;
    preview(painter, SegmentPreview::Wall, placing);
    flagShowActive = true;
}

RSBuildWallSegment::~RSBuildWallSegment()
{
    showPlacing(false);
    preview(painter, SegmentPreview::WallEnd);
    flagShowActive = false;
    // Clears the map's tentative wall info on teardown.
    clearWallInfo(*map);
}

void RSBuildWallSegment::perform()
{
    TraceScope scope("RSBuildWallSegment::perform");
    const Run run = runOf(from, to);
    const bool family1007 = wallKind != 0;
    saved.assign(size_t(n + 2), 0);
    saved[0] = getWallInfo(*map, run.cell(from, -1));
    saved[n + 1] = getWallInfo(*map, run.cell(from, n));
    uint32_t prev = saved[0];
    bool failed = false;
    for (int32_t i = 0; i < n; ++i) {
        const Point<int> cell = run.cell(from, i);
        uint32_t linkIn = WallMask::Linked;
        // Records the tile already in each run cell; reverse never reads these.
        saved[i + 1] = uint8_t(getWallTileAt(cell, player, *map));
        if (failed || !mayBuildWallAt(cell, player, *map, family1007, false)) {
            // Only on the first refused cell is the forward bit taken off the cell before it,
            // which is the cell at index -1 if cell 0 fails.
            if (!failed) {
                const Point<int> q = run.cell(from, i - 1);
                setWallInfo(*map, q, uint8_t(getWallInfo(*map, q) & ~run.forward), family1007, player);
                showPlacing(true);
                preview(painter, SegmentPreview::Blocked);
            }
            failed = true;
            continue;
        }
        if (i > 0) {
            setWallInfo(*map, run.cell(from, i - 1), uint8_t(prev), family1007, player);
            linkIn |= run.backward;
            if (i != n - 1)
                linkIn |= run.forward | run.backward;
        }
        setWallInfo(*map, cell, uint8_t(saved[i + 1] | linkIn), family1007, player);
        prev = saved[i + 1] | linkIn | run.forward;
    }
}

void RSBuildWallSegment::reverse()
{
    TraceScope scope("RSBuildWallSegment::reverse");
    // Restores nothing from saved; the whole wall info is cleared instead.
    saved.clear();
    clearWallInfo(*map);
}

void RSBuildWallSegment::commit()
{
    TraceScope scope("RSBuildWallSegment::commit");
    GameSession* session = roadContext.session;
    const Run run = runOf(from, to);
    const bool family1007 = wallKind != 0;
    for (int32_t i = 0; i <= n; ++i) {
        const Point<int> cell = run.cell(from, i);
        const uint32_t m = getWallInfo(*map, cell);
        // Tentative info is cleared first, and cells with no direction bits, with no session or
        // outside the map place nothing.
        setWallInfo(*map, cell, 0, family1007, player);
        if (!(m & WallMask::Directions) || !session || !map->isInside(cell))
            continue;
        uint32_t piece;
        // A low nibble of 6 selects the x gradient and 9 the y gradient for a sloped piece. Any
        // other mask flattens the ground and uses the plain piece.
        if ((m & 0xF) == 6) {
            const int32_t g = getXGradientAt(cell, *map);
            logPrintf("Steigung in X-Richtung: %d\n", g);
            piece = slopedWallPiece(m, family1007, g);
        } else if ((m & 0xF) == 9) {
            const int32_t g = getYGradientAt(cell, *map);
            logPrintf("Steigung in Y-Richtung: %d\n", g);
            piece = slopedWallPiece(m, family1007, g);
        } else {
            makePlaneAt(cell, *map);
            piece = wallPieceFor(m, family1007);
        }
        // A piece that cannot be built leaves the player's old one standing.
        const RecordHandle props = session->getPlayerPropsOfType(findUnitTypeInOrder(*session, piece), player);
        if (!props)
            continue;
        const RecordHandle propsType = session->database->getParent(props, session->relations.unitType2property);
        const RecordHandle typeRecord =
            session->findUnitType(readField(session->getRecordData(propsType), Fields::UnitTypes::Type));
        if (session->isTypeOfType(typeRecord, types::RampartJunction) && !session->checkTechlevelLimits(player, props))
            continue;
        std::vector<ObjectId> walls;
        // Collects only this player's objects whose type falls under the walls supertype. An entry
        // with object id 0 is logged and left standing.
        for (ObjectId id : playerObjectsAt(*map, cell)) {
            if (session->getPlayer(PlayerId(objectOwner(id))) != player)
                continue;
            const ObjectEntry* entry = map->getObject(id);
            const RecordHandle unitProps = entry ? session->unitPropertiesOf(*entry) : 0;
            if (!unitProps)
                continue;
            if (readField(session->getRecordData(entry->recordHandle), Fields::Units::ObjectId) == 0) {
                logPrintf("UUUUUUAAAAAAAAAAAAAAAAAAA!!!!!!!!!!!!!!!!!!!!!!!\nHab da was ned l\xc3\xb6schen k\xc3\xb6nnen.\n"
                          "Vielen Danke f\xc3\xbcr Ihre Aufmerksamkeit.\nIhr RSBuildWallSegment::commit\n");
                continue;
            }
            const RecordHandle unitType = session->database->getParent(unitProps, session->relations.unitType2property);
            const RecordHandle type =
                session->findUnitType(readField(session->getRecordData(unitType), Fields::UnitTypes::Type));
            if (session->isTypeOfType(type, supertypes::Walls)) {
                logPrintf("removed wallTile %d\n", int(getWallTileAt(cell, player, *map)));
                walls.push_back(id);
            }
        }
        destroyLastFirst(walls);
        // A new piece is placed only where no wall tile of the player remains.
        if (getWallTileAt(cell, player, *map) == 0)
            session->newUnit(session->getPlayerId(player), props, cell, 1, 0);
    }
}
