/*
 * Builds a player's wall between two cells, sets gates into it, and removes a player's wall
 * objects from a cell. buildWall builds the wall while RoadSessionScope points the road rules at
 * this session. It then splits the span into equal sections and places at most one gate per
 * section, clearing wall objects under each gate's footprint before creating the gate.
 */
#include "game/session/GameSession.h"

#include "functional/framework/Trace.h"
#include "game/gfx/GfxMgr.h"
#include "game/roads/RoadRules.h"
#include "game/roads/WallBuilder.h"
#include "game/session/RecordFields.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The road and wall rules work on the session of roadContext; a session that
// builds a wall is that session while it does.
class RoadSessionScope {
public:
    // Saves the previous session and restores it in the destructor, so an early return or an
    // exception still puts roadContext back as it was; copying is deleted so the restore runs only
    // once.
    explicit RoadSessionScope(GameSession* session) : saved(roadContext.session) { roadContext.session = session; }
    ~RoadSessionScope() { roadContext.session = saved; }
    RoadSessionScope(const RoadSessionScope&) = delete;
    RoadSessionScope& operator=(const RoadSessionScope&) = delete;

private:
    GameSession* saved;
};

} // namespace

RecordHandle GameSession::getPlayerPropsOfType(RecordHandle unitType, RecordHandle player) const
{
    TraceScope scope("GameSession::getPlayerPropsOfType");
    if (!bound() || !unitType)
        return 0;
    return propsOfTypeForParty(unitType, getPlayersParty(player));
}

void GameSession::removeWallAt(const Point<int>& cell, RecordHandle player)
{
    TraceScope scope("GameSession::removeWallAt");
    if (!mapStore.isInside(cell))
        return;
    std::vector<ObjectId> ids;
    for (uint32_t link = mapStore.getCellValue(cell); link < MapStore::ListEnd;
         link = mapStore.getLink(link).next) {
        const ObjectId id = mapStore.getLink(link).objectId;
        const uint32_t owner = objectOwner(id);
        // Only objects whose owner id is 4 to 11 and whose player is the given one are kept. All
        // ids are gathered before any is destroyed, so no unit is destroyed while the cell's link
        // list is being walked.
        if (id && owner >= 4 && owner <= 11 && getPlayer(PlayerId(owner)) == player)
            ids.push_back(id);
    }
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        destroyUnit(*it, 0);
}

void GameSession::buildWall(const Point<int>& from, const Point<int>& to, RecordHandle player, int32_t count)
{
    TraceScope traceScope("GameSession::buildWall");
    RoadSessionScope scope(this);
    WallBuilder(&mapStore, player).build(from, to, 2, 255);

    // A vertical wall (same x) gets the north-south gate type, and every other wall gets the
    // east-west type.
    const uint32_t type = from.x == to.x ? types::NorthSouthGate : types::EastWestGate;
    const RecordHandle props = getPropsIDOfPlayer(type, player, 0);
    const GfxMgr::GfxGroup* group =
        props && gfxMgr ? gfxMgr->getGroup(readField(getRecordData(props), Fields::UnitProperties::TypeId) & 0x3FF)
                        : nullptr;
    // Without a graphics group the building's footprint is unknown.
    if (!group)
        return;
    const Point<int> size {int(std::max(group->footprintWidth(), 1u)), int(std::max(group->footprintHeight(), 1u))};
    const uint32_t mask = readField(getRecordData(props), Fields::UnitProperties::ForbiddenMask);

    const int32_t minX = std::min(from.x, to.x), minY = std::min(from.y, to.y);
    const int32_t dx = from.x != to.x ? 1 : 0, dy = from.y != to.y ? 1 : 0;
    // For an axis-aligned wall this is its span. For example, (10,5) to (10,25) gives length 20;
    // with count 3, n = min(3,10) = 3, step = 6 and hy = 3, so the sections start at y 8, 14 and
    // 20. With from equal to to, or count of 0 or less, no gate is placed.
    const int32_t length = std::abs((from.x + from.y) - (to.x + to.y));
    const int32_t n = std::min(count, length / 2);
    if (n <= 0)
        return;
    const int32_t step = length / n;
    const int32_t hx = dx ? step / 2 : 0, hy = dy ? step / 2 : 0;
    const PlayerId owner = getPlayerId(player);
    for (int32_t i = 0; i < n; ++i) {
        const Point<int> base {minX + dx * i * step + hx, minY + dy * i * step + hy};
        // Tries offsets 0, 1, 2 and so on from the section point, forward first and then backward,
        // and takes the first cell whose footprint is not blocked; a section with no free cell
        // gets no gate.
        for (int32_t j = 0; j < step; ++j) {
            Point<int> c {base.x + dx * j, base.y + dy * j};
            if (isAreaBlocked(c, size, mask)) {
                c = {base.x - dx * j, base.y - dy * j};
                if (isAreaBlocked(c, size, mask))
                    continue;
            }
            // The footprint runs from c toward smaller x and y, so the walls on those size.x by
            // size.y cells are removed before the gate is created.
            for (int32_t y = c.y; y > c.y - size.y; --y)
                for (int32_t x = c.x; x > c.x - size.x; --x)
                    removeWallAt({x, y}, player);
            newUnit(owner, props, c, 0, 0);
            break;
        }
    }
}
