// Free positions: the footprint test and the ring searches built on it.
#include "game/session/GameSession.h"

#include "functional/framework/Trace.h"

#include <algorithm>
#include <cmath>

namespace {
// Mask bit that switches on the side rule in isAreaBlocked: the footprint then counts as blocked
// unless the SideRuleCell cells away from its corners all fall into just one group, which is one
// of its four edges or its interior.
constexpr uint32_t SideRule = 0x800;
// Cell flag counted by the side rule; like every other cell flag it is also ORed into the result
// word.
constexpr uint32_t SideRuleCell = 0x200;
} // namespace

// The footprint has position as its cell of highest x and y and reaches size.x - 1 cells toward
// lower x and size.y - 1 toward lower y; e.g. position (10,5) with size (3,2) covers x 8 to 10 and
// y 4 to 5. It is blocked when any cell is off the map, or when the OR of all cell flags shares a
// bit with mask. That OR also takes SideRule when the side count fails.
bool GameSession::isAreaBlocked(const Point<int>& position, const Point<int>& size, uint32_t mask) const
{
    // 64-bit bounds: any size may be asked for without overflow.
    const int64_t x0 = position.x;
    const int64_t y0 = position.y;
    const int64_t left = x0 - size.x + 1;
    const int64_t top = y0 - size.y + 1;
    uint32_t word = 0;
    // Right edge, left edge, bottom edge, top edge, interior.
    bool sides[5] = {};
    // Cells are walked from position toward lower coordinates; the first cell off the map returns
    // at once, so no later cell is read.
    for (int64_t y = y0; y >= top; --y) {
        for (int64_t x = x0; x >= left; --x) {
            const Point<int> cell {int(x), int(y)};
            // Off-map cells, including any with a negative coordinate, block the whole footprint.
            if (x < 0 || y < 0 || !mapStore.isInside(cell))
                return true;
            const uint32_t flags = mapStore.getCellFlagWord(cell);
            if ((mask & SideRule) && (flags & SideRuleCell)) {
                // Corner cells lie on two edges, so they are left out of the side count. In a
                // footprint of at most 2 by 2 every cell is a corner, so the count stays 0 and
                // SideRule in mask always blocks.
                const bool corner = (x == x0 || x == left) && (y == y0 || y == top);
                if (!corner) {
                    // A non-corner cell goes to the first group that matches, in the order right,
                    // left, bottom, top; e.g. in a footprint 1 cell wide its middle cells count as
                    // the right edge.
                    if (x == x0)
                        sides[0] = true;
                    else if (x == left)
                        sides[1] = true;
                    else if (y == y0)
                        sides[2] = true;
                    else if (y == top)
                        sides[3] = true;
                    else
                        sides[4] = true;
                }
            }
            word |= flags;
        }
    }
    // Only exactly one marked group passes; none, or two or more, add SideRule to word. If mask
    // lacks SideRule that added bit cannot match, so the rule has no effect.
    int marked = 0;
    for (bool side : sides)
        marked += side ? 1 : 0;
    if (marked != 1)
        word |= SideRule;
    return (word & mask) != 0;
}

// Tests start, then square rings around it at growing distance, and stops at the first position
// test accepts, leaving it in out. Rings 1 to limit - 1 are searched, so limit 3 covers the 5 by 5
// square of 25 positions. On failure out holds an untested position.
template <typename Test>
bool GameSession::getFreePositionIntern(Point<int>& out, const Point<int>& start, const Test& test,
                                        int32_t limit) const
{
    TraceScope scope("GameSession::getFreePositionIntern");
    // Side directions in walk order. From the ring's (+r, -r) corner the walk runs along +y to
    // (+r, +r), along -x to (-r, +r), along -y to (-r, -r) and along +x back to the corner.
    static constexpr int dx[4] = {0, -1, 0, 1};
    static constexpr int dy[4] = {1, 0, -1, 0};
    out = start;
    int32_t ring = 1;
    // start is tested before limit is checked, yet with limit 1 or less a passing start still
    // returns false.
    if (test(out))
        return ring < limit;
    // Each ring starts at its corner (+r, -r) from start, so ring 1 starts at (start.x + 1,
    // start.y - 1).
    out.x += 1;
    out.y -= 1;
    if (limit <= 1)
        return false;
    int direction = 0;
    int32_t onSide = 0;
    int32_t inRing = 0;
    while (ring < limit) {
        if (test(out))
            return true;
        out.x += dx[direction];
        out.y += dy[direction];
        // Each side is 2 * ring steps long, so four sides close a ring of 8 * ring positions; e.g.
        // ring 2 has sides of 4 and holds 16 positions.
        if (++onSide == 2 * ring) {
            direction = (direction + 1) & 3;
            onSide = 0;
        }
        // After 8 * ring steps out is back at the ring's corner, and the diagonal step moves it to
        // the next ring's corner.
        if (++inRing == 8 * ring) {
            direction = 0;
            onSide = 0;
            inRing = 0;
            ++ring;
            out.x += 1;
            out.y -= 1;
        }
    }
    return false;
}

// Ring search for the first footprint that isAreaBlocked lets through.
bool GameSession::getFreePosition(Point<int>& out, const Point<int>& start, const Point<int>& size, uint32_t mask,
                                  int32_t limit) const
{
    TraceScope scope("GameSession::getFreePosition");
    return getFreePositionIntern(out, start, [&](const Point<int>& p) { return !isAreaBlocked(p, size, mask); },
                                 limit);
}

// isPointReachable between the candidate and target must also be nonzero; it is asked only once
// the footprint is free.
bool GameSession::getFreeReachablePosition(Point<int>& out, const Point<int>& start, const Point<int>& size,
                                           uint32_t mask, const Point<int>& target, int32_t limit) const
{
    TraceScope scope("GameSession::getFreeReachablePosition");
    return getFreePositionIntern(out, start, [&](const Point<int>& p) {
        return !isAreaBlocked(p, size, mask) && isPointReachable(p, target, mask, 32) != 0;
    }, limit);
}

// Callers in these files check isInside before calling it.
uint32_t GameSession::getIsleId(const Point<int>& cell) const
{
    return terrainIsle(mapStore.getTerrainAt(cell));
}

// The isle is the one under start, read only after start is known to be on the map. Each candidate
// must be on the map and on that isle, its footprint must be free, and it must be reachable with
// target.
bool GameSession::getFreeReachablePosOnIsle(Point<int>& out, const Point<int>& start, const Point<int>& size,
                                            uint32_t mask, const Point<int>& target, int32_t limit) const
{
    TraceScope scope("GameSession::getFreeReachablePosOnIsle");
    if (!mapStore.isInside(start))
        return false;
    const uint32_t isle = getIsleId(start);
    return getFreePositionIntern(out, start, [&](const Point<int>& p) {
        return mapStore.isInside(p) && getIsleId(p) == isle && !isAreaBlocked(p, size, mask)
            && isPointReachable(p, target, mask, 32) != 0;
    }, limit);
}

// Like getFreeReachablePosOnIsle, but the caller gives the isle and there is no reachability test.
// isInside comes first, so getIsleId is asked only for map cells.
bool GameSession::getFreePosOnThisIsle(Point<int>& out, const Point<int>& start, const Point<int>& size,
                                       uint32_t mask, uint32_t isle, int32_t limit) const
{
    TraceScope scope("GameSession::getFreePosOnThisIsle");
    return getFreePositionIntern(out, start, [&](const Point<int>& p) {
        return mapStore.isInside(p) && getIsleId(p) == isle && !isAreaBlocked(p, size, mask);
    }, limit);
}

// Returns false at once for a start off the map; otherwise searches the isle under start.
bool GameSession::getFreePositionOnIsle(Point<int>& out, const Point<int>& start, const Point<int>& size,
                                        uint32_t mask, int32_t limit) const
{
    TraceScope scope("GameSession::getFreePositionOnIsle");
    if (!mapStore.isInside(start))
        return false;
    return getFreePosOnThisIsle(out, start, size, mask, getIsleId(start), limit);
}

// Candidates must pass isPositionOnCoast for sea and for the isle under start, then have a free
// footprint; the coast test runs before the footprint test.
bool GameSession::getFreePositionOnCoast(Point<int>& out, const Point<int>& start, const Point<int>& size,
                                         uint32_t mask, uint32_t sea, int32_t limit) const
{
    TraceScope scope("GameSession::getFreePositionOnCoast");
    if (!mapStore.isInside(start))
        return false;
    const uint32_t isle = getIsleId(start);
    return getFreePositionIntern(out, start, [&](const Point<int>& p) {
        return mapStore.isInside(p) && isPositionOnCoast(p, size, sea, isle) && !isAreaBlocked(p, size, mask);
    }, limit);
}

// Rejects a free candidate when its distance to any excluded point, truncated, is below 2, which
// means that point and its 8 neighbours. (1,1) gives 1.41, truncated to 1, and is rejected; (2,0)
// gives 2 and is kept. An empty list makes this the same as getFreePosition.
bool GameSession::getFreePosExcept(Point<int>& out, const Point<int>& start, const Point<int>& size, uint32_t mask,
                                   const std::vector<Point<int>>& excluded, int32_t limit) const
{
    TraceScope scope("GameSession::getFreePosExcept");
    return getFreePositionIntern(out, start, [&](const Point<int>& p) {
        if (isAreaBlocked(p, size, mask))
            return false;
        for (const Point<int>& e : excluded) {
            const int64_t ex = int64_t(p.x) - e.x;
            const int64_t ey = int64_t(p.y) - e.y;
            if (int64_t(std::sqrt(double(ex * ex + ey * ey))) < 2)
                return false;
        }
        return true;
    }, limit);
}

// Entries owned by the resource or animal player, or flagged as a structure, are solid; the object
// held by placingMarker never counts.
bool isSolidMapEntry(ObjectId id, const ObjectEntry& entry)
{
    if (id == placingMarker.objectId)
        return false;
    const uint32_t owner = objectOwner(id);
    return owner == ResourcePlayer || owner == AnimalPlayer || (entry.flags & OBJECT_FLAG_STRUCTURE);
}

// Unlike isAreaBlocked, cells off the map are just skipped, so a footprint wholly off the map is
// unoccupied. Each cell's object list is followed until a link has the ListEnd bit; id 0 and
// missing objects are passed over.
bool GameSession::isAreaOccupied(const Point<int>& position, const Point<int>& size) const
{
    // Only the footprint's cells inside the map: any size may be asked for.
    const int64_t bottom = std::min<int64_t>(position.y, int64_t(mapStore.getHeight()) - 1);
    const int64_t right = std::min<int64_t>(position.x, int64_t(mapStore.getWidth()) - 1);
    for (int64_t y = std::max<int64_t>(0, int64_t(position.y) - size.y + 1); y <= bottom; ++y)
        for (int64_t x = std::max<int64_t>(0, int64_t(position.x) - size.x + 1); x <= right; ++x) {
            const Point<int> cell{int(x), int(y)};
            for (uint32_t link = mapStore.getCellValue(cell); !(link & MapStore::ListEnd);
                 link = mapStore.getLink(link).next) {
                const ObjectId id = mapStore.getLink(link).objectId;
                const ObjectEntry* entry = id ? mapStore.getObject(id) : nullptr;
                if (entry && isSolidMapEntry(id, *entry))
                    return true;
            }
        }
    return false;
}

// The flag test runs first; isAreaOccupied only sees footprints that test let through.
bool GameSession::getFreeUnoccupiedPosition(Point<int>& out, const Point<int>& start, const Point<int>& size,
                                            uint32_t mask, int32_t limit) const
{
    TraceScope scope("GameSession::getFreeUnoccupiedPosition");
    return getFreePositionIntern(out, start, [&](const Point<int>& p) {
        return !isAreaBlocked(p, size, mask) && !isAreaOccupied(p, size);
    }, limit);
}

// Casts eight rays from start, one cell per step. When a ray first enters a cell of the sea isle,
// a coast search with limit 32 starts from the cell before it. That cell is start itself if the
// first step lands in the sea.
bool GameSession::getFreePositionOnCoastFast(Point<int>& out, const Point<int>& start, const Point<int>& size,
                                             uint32_t mask, uint32_t sea, int32_t steps) const
{
    TraceScope scope("GameSession::getFreePositionOnCoastFast");
    static constexpr int rayX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static constexpr int rayY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    struct Ray {
        int direction;
        Point<int> cell;
        bool active;
    };
    Ray rays[8];
    for (int i = 0; i < 8; ++i)
        rays[i] = {i, start, true};
    int active = 8;
    // Steps 1 to steps - 1 are taken, so each ray covers at most steps - 1 cells. Every ray
    // advances one step before any goes further, so nearer sea is tried first, and at equal
    // distance the lower ray index wins.
    for (int32_t step = 1; step < steps && active > 0; ++step) {
        for (Ray& ray : rays) {
            if (!ray.active)
                continue;
            const Point<int> previous = ray.cell;
            ray.cell.x += rayX[ray.direction];
            ray.cell.y += rayY[ray.direction];
            // A ray that leaves the map has nothing more to cross.
            if (!mapStore.isInside(ray.cell)) {
                ray.active = false;
                --active;
                continue;
            }
            if (getIsleId(ray.cell) != sea)
                continue;
            // A ray whose coast search fails is dropped and the other rays go on; out may already
            // have been written by that failed search.
            ray.active = false;
            --active;
            if (getFreePositionOnCoast(out, previous, size, mask, sea, 32))
                return true;
        }
    }
    return false;
}
