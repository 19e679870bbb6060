#include "tools/samplemissions/SampleDocuments.h"

#include "functional/framework/Log.h"
#include "functional/random/CRandom.h"
#include "game/core/CommandMap.h"
#include "game/gfx/MapMgr.h"
#include "game/goals/MissionGoalLoading.h"
#include "game/map/MapStore.h"
#include "game/map/ObjectEntry.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"
#include "game/state/EditInGameState.h"
#include "game/state/TerrainClasses.h"
#include "tools/samplemissions/SampleUnits.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Half the side of the square a start settlement is built in.
constexpr int SettlementReach = 8;

int32_t classAt(const GameSession& session, Point<int> cell)
{
    const uint32_t word = session.mapStore.getTerrainAt(cell);
    return terrainClassOf(*session.mapMgr, (word >> 8) & 0xF);
}

// Water all around: the loader's coast pass turns some shore water into
// land, and a fish there would be dropped on the first open.
bool isOpenWater(const GameSession& session, Point<int> cell)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const Point<int> at{cell.x + dx, cell.y + dy};
            if (!session.mapStore.isInside(at) || classAt(session, at) != 0)
                return false;
        }
    return true;
}

// One object of the wild players on the cell unless something blocks it.
bool placeWild(GameSession& session, PlayerId owner, uint16_t typeId, Point<int> cell)
{
    const RecordHandle properties = session.findUnitTypeRecord(typeId);
    if (!properties)
        return false;
    const uint16_t forbidden = readField(session.getRecordData(properties), Fields::UnitProperties::ForbiddenMask);
    if (session.isAreaBlocked(cell, {1, 1}, forbidden))
        return false;
    return session.newUnit(owner, properties, cell, 1, 0) != 0;
}

// Trees and rocks on land, fish in the water, sheep and bucks on grass, on a
// jittered grid so the map looks scattered but stays the same on every build.
void scatterResourcesAndAnimals(GameSession& session)
{
    int placed = 0;
    for (int y = 4; y < SampleMapSize - 4; y += 7)
        for (int x = 4; x < SampleMapSize - 4; x += 7) {
            const Point<int> cell{x + crtRand() % 4, y + crtRand() % 4};
            const int32_t terrainClass = classAt(session, cell);
            const int pick = crtRand() % 8;
            bool made = false;
            if (terrainClass == 0)
                made = pick < 2 && isOpenWater(session, cell) && placeWild(session, ResourcePlayer, types::Fish1, cell);
            else if (terrainClass == 2 && pick == 0)
                made = placeWild(session, AnimalPlayer, types::Sheep, cell);
            else if (terrainClass == 2 && pick == 1)
                made = placeWild(session, AnimalPlayer, types::Buck, cell);
            else if (terrainClass == 1)
                made = pick < 3 && placeWild(session, ResourcePlayer, types::Stone1, cell);
            else
                made = pick < 6 && placeWild(session, ResourcePlayer, types::Oak, cell);
            placed += made ? 1 : 0;
        }
    logPrintf("samplemissions: %d resources and animals placed\n", placed);
}

// The first cell, from the centre of the map's west or east half outwards,
// whose settlement square is all land; the half's centre when there is none.
Point<int> landCentre(const GameSession& session, bool east)
{
    const int half = SampleMapSize / 2;
    const Point<int> middle{east ? half + half / 2 : half / 2, half};
    for (int ring = 0; ring < half; ++ring)
        for (int dy = -ring; dy <= ring; ++dy)
            for (int dx = -ring; dx <= ring; ++dx) {
                if (std::max(std::abs(dx), std::abs(dy)) != ring)
                    continue;
                const Point<int> centre{middle.x + dx, middle.y + dy};
                bool land = true;
                for (int y = centre.y - SettlementReach; land && y < centre.y + SettlementReach; ++y)
                    for (int x = centre.x - SettlementReach; land && x < centre.x + SettlementReach; ++x)
                        land = session.mapStore.isInside({x, y}) && classAt(session, {x, y}) > 0;
                if (land)
                    return centre;
            }
    return middle;
}

// The start position whose settlement square the session centres on the cell.
StartPosition startPositionOf(Point<int> cell)
{
    return StartPosition{float(64 * (cell.y - cell.x + 256)), float(32 * (cell.x + cell.y))};
}

bool isSolid(const MapStore& map, ObjectId id)
{
    const ObjectEntry* entry = map.getObject(id);
    const uint32_t owner = objectOwner(id);
    return entry && (owner == ResourcePlayer || owner == AnimalPlayer || (entry->flags & OBJECT_FLAG_STRUCTURE));
}

// New buildings do not mark their cells yet, so the start settlements' search
// for room does not see the buildings it made before: where solid objects
// share a cell all but one go, a palace never. The map check would otherwise
// take them out at the next load, palaces included.
void separateBuildings(EditInGameState& editor, GameSession& session)
{
    const MapStore& map = session.mapStore;
    auto victimAt = [&](Point<int> cell) -> ObjectId {
        std::vector<ObjectId> solid;
        for (uint32_t link = map.getCellValue(cell); !(link & MapStore::ListEnd); link = map.getLink(link).next)
            if (isSolid(map, map.getLink(link).objectId))
                solid.push_back(map.getLink(link).objectId);
        if (solid.size() < 2)
            return 0;
        for (ObjectId id : solid) {
            const RecordHandle unit = map.getObject(id)->recordHandle;
            const RecordHandle owner = session.getPlayer(PlayerId(objectOwner(id)));
            if (!owner || session.getPlayersPalace(owner) != unit)
                return id;
        }
        return 0;
    };
    int removed = 0;
    for (int y = 0; y < SampleMapSize; ++y)
        for (int x = 0; x < SampleMapSize; ++x)
            for (ObjectId id = victimAt({x, y}), last = 0; id && id != last; last = id, id = victimAt({x, y})) {
                editor.removeUnit(id);
                ++removed;
            }
    logPrintf("samplemissions: %d objects that shared a cell removed\n", removed);
}

} // namespace

bool buildSampleMap(EditInGameState& editor, GameSession& session)
{
    if (!session.mapMgr || editor.documentKind != DOCUMENT_INFINITE_MAP)
        return false;
    // A new game seeds both sources from the clock; fixed here, every build
    // makes the same documents.
    crtSrand(SampleSeed);
    session.unitSeed = SampleSeed;
    session.newMap(SampleMapSize, SampleMapSize);
    std::array<uint8_t, 100> stamps{};
    stamps[0] = 6;
    stamps[1] = 6;
    stamps[2] = 6;
    session.mapStore.generateMap(0, 25, 10, 50, 15, stamps.data());
    session.analyzeTerrain(1);
    session.mapStore.validateMap(session.mapMgr);
    scatterResourcesAndAnimals(session);
    executeCommand("check-map()");
    return session.mapStore.getWidth() == uint32_t(SampleMapSize);
}

RecordHandle buildSampleMission(EditInGameState& editor, GameSession& session)
{
    crtSrand(SampleSeed + 1);
    session.unitSeed = SampleSeed + 1;
    const RecordHandle north = session.newPlayer(4, 100, "Aldric", false, 1, 0, false);
    const RecordHandle river = session.newPlayer(5, 200, "Brenna", true, 1, 1, false);
    if (!north || !river)
        return 0;
    editor.fillPlayerData();
    editor.setEditorMode(DOCUMENT_MISSION);

    const int32_t northRecord = editor.getPlayerIndex(north);
    const int32_t riverRecord = editor.getPlayerIndex(river);
    if (northRecord < 1 || riverRecord < 1)
        return 0;
    editor.players[size_t(northRecord)].startPos = startPositionOf(landCentre(session, false));
    editor.players[size_t(riverRecord)].startPos = startPositionOf(landCentre(session, true));
    session.validateMap(north);
    session.validateMap(river);
    separateBuildings(editor, session);
    if (!placeUnitDialogUnits(session, north))
        return 0;

    PlayerData& scripted = editor.players[size_t(northRecord)];
    scripted.setScriptFileName("euhu_01.cs");
    scripted.scriptChosen = 1;
    // Player rules: a house player 4 may not build, and 4 and 5 allied.
    scripted.lockedBuildings = {types::House};
    session.setDiplomaticRelation(north, river, 1);

    editor.mission.missionName = "Sample mission";
    editor.mission.shortText = "Hold the valley.";
    editor.mission.longText = "Build a village and hold the valley.";

    const RecordHandle palace = session.getPlayersPalace(river);
    if (!palace)
        return 0;
    const std::string goal = "and (  less (count-units-under-motivation(4, 30),2 ),  has-invented(4, Plough1),  "
                             "was-unit-destroyed([" + std::to_string(session.getUnitsObjectId(palace)) + "]))";
    if (!editor.mission.setGoalText(goal))
        return 0;
    loadMissionGoals(editor.mission, editor.goalParser, {}, nullptr);
    editor.setActualPlayer(uint8_t(northRecord));
    return north;
}
