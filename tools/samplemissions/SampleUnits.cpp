#include "tools/samplemissions/SampleUnits.h"

#include "functional/framework/Log.h"
#include "game/gfx/GfxMgr.h"
#include "game/map/MapStore.h"
#include "game/map/ObjectEntry.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int StoredWood = 10, VeinAmount = 50;
constexpr int Reach = 12;

// The footprint open to the unit's forbidden mask, and it and a ring of one
// around it on the map and holding no object, so nothing shares a cell and a
// click on one unit never lands on another.
bool roomFor(const GameSession& session, Point<int> at, Point<int> size, uint32_t mask)
{
    const MapStore& map = session.mapStore;
    for (int y = at.y - size.y; y <= at.y + 1; ++y)
        for (int x = at.x - size.x; x <= at.x + 1; ++x)
            if (!map.isInside({x, y}) || !(map.getCellValue({x, y}) & MapStore::ListEnd))
                return false;
    return !session.isAreaBlocked(at, size, mask);
}

// The nearest cell from `start` whose footprint has room; {-1, -1} when none.
Point<int> placeNear(const GameSession& session, Point<int> start, Point<int> size, uint32_t mask)
{
    for (int ring = 0; ring < Reach; ++ring)
        for (int dy = -ring; dy <= ring; ++dy)
            for (int dx = -ring; dx <= ring; ++dx)
                if (std::max(std::abs(dx), std::abs(dy)) == ring &&
                    roomFor(session, {start.x + dx, start.y + dy}, size, mask))
                    return {start.x + dx, start.y + dy};
    return {-1, -1};
}

struct Placer {
    GameSession& session;
    RecordHandle player;
    Point<int> home;

    RecordHandle place(uint32_t type, Point<int> offset) const
    {
        const RecordHandle properties = session.getPropsIDOfPlayer(type, player, 0);
        if (!properties)
            return 0;
        ObjectEntry shape{};
        shape.typeId = readField(session.getRecordData(properties), Fields::UnitProperties::TypeId);
        const GfxMgr::GfxGroup* group = session.gfxMgr ? session.gfxMgr->getGroup(shape.groupGraphicsId()) : nullptr;
        const Point<int> size = group && group->hasFootprint()
                                    ? Point<int>{int(group->footprintWidth()), int(group->footprintHeight())}
                                    : Point<int>{1, 1};
        const uint32_t mask = readField(session.getRecordData(properties), Fields::UnitProperties::ForbiddenMask);
        const Point<int> at = placeNear(session, {home.x + offset.x, home.y + offset.y}, size, mask);
        if (at.x < 0) {
            logPrintf("samplemissions: no room for unit type %u\n", type);
            return 0;
        }
        return session.newUnit(session.getPlayerId(player), properties, at, 1, 0);
    }
};

} // namespace

bool placeUnitDialogUnits(GameSession& session, RecordHandle player)
{
    const RecordHandle palace = session.getPlayersPalace(player);
    if (!palace || !session.database)
        return false;
    Point<int> home;
    session.getUnitsPosition(home, palace);
    const Placer placer{session, player, home};
    DataBase& database = *session.database;

    // Right below the palace on the screen the window opens on: the single
    // settler between two huts, the storehouse beside them. The married
    // family and the woodcutter further off, with a hut of their own: a save
    // houses every settler in the nearest hut with room, so one hut near the
    // single settler stays empty.
    const RecordHandle single = placer.place(types::Settler, {2, 2});
    const RecordHandle hut = placer.place(types::Hut, {0, 4});
    const RecordHandle otherHut = placer.place(types::Hut, {4, 0});
    const RecordHandle store = placer.place(types::Storehouse, {-3, 3});
    const RecordHandle workplace = placer.place(types::WoodcutterHut, {11, 3});
    const RecordHandle farHut = placer.place(types::Hut, {10, 6});
    const RecordHandle head = placer.place(types::Settler, {8, 8});
    const RecordHandle spouse = placer.place(types::Spouse, {9, 8});
    const RecordHandle son = placer.place(types::Son, {8, 9});
    const RecordHandle worker = placer.place(types::Woodcutter, {12, 6});
    if (!single || !head || !spouse || !son || !hut || !otherHut || !farHut || !workplace || !worker || !store)
        return false;

    // Each new settler heads a family of its own: the spouse and the son join the head's.
    const RecordHandle family = database.getParent(head, session.relations.family2unit);
    if (!family || database.getParent(single, session.relations.family2unit) == family)
        return false;
    session.marry(head, spouse);
    session.setUnitsFamily(family, son);
    session.setUnitsEmployer(worker, workplace, true);
    if (const RecordHandle wood = session.findUnitTypeRecord(types::Wood))
        session.addResourceToUnit(store, wood, StoredWood);

    const RecordHandle veinProperties = session.findUnitTypeRecord(types::IronVein);
    const Point<int> veinAt = placeNear(session, {home.x + 4, home.y + 11}, {1, 1}, 0);
    if (!veinProperties || veinAt.x < 0)
        return false;
    if (!session.newUnit(ResourcePlayer, veinProperties, veinAt, 1, 0))
        return false;
    // A cavern is a map object only: no unit record names its id.
    const MapStore& map = session.mapStore;
    ObjectId vein = 0;
    for (uint32_t link = map.getCellValue(veinAt); !(link & MapStore::ListEnd); link = map.getLink(link).next)
        if (const ObjectEntry* entry = map.getObject(map.getLink(link).objectId);
            entry && ((entry->typeId >> 16) & 0xF) == Fields::UnitClasses::MineCavern)
            vein = map.getLink(link).objectId;
    if (!vein)
        return false;
    session.setMineCavernResAmount(vein, VeinAmount);
    logPrintf("samplemissions: the unit dialog's units placed\n");
    return true;
}
