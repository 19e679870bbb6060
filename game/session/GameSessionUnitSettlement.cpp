// A player's start settlement: the ground of its tribe around the start
// position, the area cleared of resources and animals, the palace with its
// stock and king, a few buildings and the first families.
#include "game/session/GameSession.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "game/core/CommandMap.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Builds a player's start settlement around the cell of the start position. Ground of the tribe's
// terrain is painted over a 16 x 16 area through a hook, the map command is run, and every
// resource or animal object in the area is removed. The palace is then placed with its stock and a
// king, followed by the other buildings of a human or computer player, all through the same
// free-position search. Last come the families, created inside the player's palace: for each head
// type a head, a spouse and two children.
constexpr uint32_t FamilyMembers[2] = {types::Son, types::Daughter};
// Added to the forbidden mask of every start building except the palace.
constexpr uint32_t KeepOffRoads = 0x20000;
// The last argument handed to getFreePosition for each start building.
constexpr int32_t SearchRings = 64;

struct Stock {
    uint32_t type;
    int amount;
};
// Added to the palace; a good whose properties cannot be found is skipped.
constexpr Stock PalaceStock[] = {
    {types::Stone, 40}, {types::Bread, 40}, {types::IronOre, 20}, {types::Tools, 20}, {types::Cloth, 10}};

struct Buildings {
    uint32_t type;
    int count;
};
// Each row is built count times, so a human player gets 2 huts and a computer player 7 buildings.
const std::vector<Buildings> humanBuildings = {{types::Hut, 2}};
const std::vector<Buildings> computerBuildings = {
    {types::Hut, 4}, {types::School, 1}, {types::WoodcutterHut, 1}, {types::Storehouse, 1}};
// With every unit created, this gives 4 families of 4 units for a human player and 6 for a
// computer player.
const std::vector<uint32_t> humanHeads = {types::Settler, types::Woodcutter, types::Farmer, types::Stonemason};
const std::vector<uint32_t> computerHeads = {types::Settler, types::Woodcutter, types::Farmer,
                                            types::Stonemason, types::Fisher, types::Baker};

// The hundreds digit of the tribe id picks the terrain. For example, 215 gives 3 and 305 gives 1;
// any other hundreds digit, including ids below 100, gives 2.
int32_t terrainOfTribe(uint32_t tribe)
{
    switch (tribe / 100) {
    case 2:
        return 3;
    case 3:
        return 1;
    default:
        return 2;
    }
}

} // namespace

void GameSession::validateMap(RecordHandle player)
{
    TraceScope scope("GameSession::validateMap");
    // Does nothing without a bound session or a player.
    if (!bound() || !player)
        return;
    const PlayerId id = getPlayerId(player);
    // The editor's start position of the player, else the record's own.
    const GameSessionHooks& hooks = gameSessionHooks();
    Point<float> start{float(field(player, Fields::Players::StartX)), float(field(player, Fields::Players::StartY))};
    if (hooks.editorStartPosition)
        hooks.editorStartPosition(player, start);
    const int32_t sx = int32_t(start.x), sy = int32_t(start.y);
    // Inverts the fine coordinates of screenPosition in GameSessionUnits.cpp. Start (16384, 64)
    // gives ((128 - 16384) >> 7) + 128 = 1 and ((16384 + 128) >> 7) - 128 = 1, which is cell (1,
    // 1). The right shift rounds negative values down.
    const Point<int> centre{((2 * sy - sx) >> 7) + 128, ((sx + 2 * sy) >> 7) - 128};

    const RecordHandle tribe = database->firstChild(player, relations.player2tribe);
    const int32_t terrain = terrainOfTribe(field(tribe, Fields::Tribes::TribeId));
    std::vector<Point<int>> area;
    // x and y run from centre - 8 to centre + 7, and cells off the map are left out.
    for (int y = centre.y - 8; y <= centre.y + 7; ++y)
        for (int x = centre.x - 8; x <= centre.x + 7; ++x)
            if (mapStore.isInside({x, y}))
                area.push_back({x, y});
    if (hooks.paintTerrain)
        hooks.paintTerrain(*this, area, terrain);
    // The map change count is raised before the validate command runs over the painted ground.
    mapStore.incrementChangeCount();
    executeCommand("validate-map()");

    std::vector<ObjectId> wild;
    for (const Point<int>& cell : area)
        for (uint32_t link = mapStore.getCellValue(cell); link < MapStore::ListEnd;
             link = mapStore.getLink(link).next) {
            const ObjectId object = mapStore.getLink(link).objectId;
            const uint32_t owner = objectOwner(object);
            // An object listed in several of the area's cells is collected only once, so it is
            // removed only once.
            if ((owner == ResourcePlayer || owner == AnimalPlayer)
                && std::find(wild.begin(), wild.end(), object) == wild.end())
                wild.push_back(object);
        }
    for (ObjectId object : wild) {
        // A hook that returns true has removed the object itself; otherwise, or without a hook,
        // destroyUnit removes it.
        if (!hooks.removeUnit || !hooks.removeUnit(object))
            destroyUnit(object, 1);
    }

    // A building whose place cannot be found is left out.
    auto build = [&](RecordHandle properties, uint32_t extraMask) -> RecordHandle {
        // Only the type id is set on this entry, since footprintOfObject needs nothing more to
        // size the building.
        ObjectEntry shape{};
        shape.typeId = field(properties, Fields::UnitProperties::TypeId);
        const Point<int> size = footprintOfObject(shape);
        Point<int> at{0, 0};
        const uint32_t mask = field(properties, Fields::UnitProperties::ForbiddenMask) | extraMask;
        // The search asks for room two cells wider and higher than the footprint, and the unit is
        // placed one cell up and left of the spot found.
        if (!properties || !getFreePosition(at, centre, {size.x + 2, size.y + 2}, mask, SearchRings)) {
            logPrintf("GameSession::validateMap: no place for %s of player %d.\n",
                      readText(getRecordData(properties), Fields::UnitProperties::Name).c_str(), int(id));
            return 0;
        }
        return newUnit(id, properties, Point<int>{at.x - 1, at.y - 1}, 1, 0);
    };

    const RecordHandle palace = build(getPropsIDOfPlayer(types::Palace, player, 0), 0);
    if (palace) {
        for (const Stock& stock : PalaceStock)
            if (const RecordHandle good = getPropsIDFromType(stock.type, 0, 0))
                addResourceToUnit(palace, good, stock.amount);
        // The king is created inside the palace and takes it as both dwelling and employer.
        if (const RecordHandle king = newUnit(id, getPropsIDOfPlayer(types::King, player, 0), palace, 0, 0)) {
            setUnitsDwelling(king, palace, true);
            setUnitsEmployer(king, palace, true);
        }
    }
    const bool computer = field(player, Fields::Players::PlayerFlags) & Fields::Players::AiPlayer;
    for (const Buildings& row : computer ? computerBuildings : humanBuildings)
        for (int i = 0; i < row.count; ++i)
            build(getPropsIDOfPlayer(row.type, player, 0), KeepOffRoads);

    // Families are created inside the palace that getPlayersPalace returns; without one, no
    // families are made.
    const RecordHandle home = getPlayersPalace(player);
    if (!home)
        return;
    for (uint32_t headType : computer ? computerHeads : humanHeads) {
        const RecordHandle head = newUnit(id, getPropsIDOfPlayer(headType, player, 0), home, 0, 0);
        // The spouse is created before the head is checked.
        const RecordHandle spouse = newUnit(id, getPropsIDOfPlayer(types::Spouse, player, 0), home, 0, 0);
        if (!head)
            continue;
        if (spouse)
            marry(head, spouse);
        // The head's home is whatever getBestDwelling picks for it.
        setUnitsDwelling(head, getBestDwelling(head), true);
        const RecordHandle family = database->getParent(head, relations.family2unit);
        for (uint32_t memberType : FamilyMembers) {
            const RecordHandle member = newUnit(id, getPropsIDOfPlayer(memberType, player, 0), home, 0, 0);
            if (!member)
                continue;
            // Any family link a child got when it was created is removed, so it joins only the
            // head's family, if the head has one.
            if (database->getParent(member, relations.family2unit))
                database->unlink(relations.family2unit, member, true);
            if (family)
                database->link(relations.family2unit, family, member);
        }
    }
}
