// What a placement creates: the object with its undo record, then what the
// session adds around it and, for a knight, its template; or, in brush mode,
// a scatter of resources followed by the map check.
#include "game/editor/tools/placer/IGBuildingPlacer.h"

#include "functional/framework/Game.h"
#include "functional/framework/Trace.h"
#include "functional/random/CRandom.h"
#include "game/core/CommandMap.h"
#include "game/editor/tools/placer/PlacerBase.h"
#include "game/editor/UndoStack.h"
#include "game/editor/tools/eraser/ObjectEraserTool.h"
#include "game/editor/tools/placer/BuildingPlacerServices.h"
#include "game/gfx/GfxMgr.h"
#include "game/gfx/MapMgr.h"
#include "game/map/MapStore.h"
#include "game/session/GameSession.h"
#include "game/session/PlacedUnits.h"
#include "game/session/RecordFields.h"
#include "game/state/EIGMapView.h"
#include "game/state/EditInGameState.h"
#include "game/state/InGameState.h"

#include <vector>

namespace {

// A PartyType of this value keeps a knight person from getting a knight template.
constexpr uint8_t RobberParty = 5;
// Set on the type's shared properties record, not on the new unit; it stays set even when
// placement stops after this point.
constexpr uint8_t PlacedBit = 0x02;
// The search limit given to getFreeUnoccupiedPosition; once no fitting cell lies within it, the
// brush stops.
constexpr int32_t BrushSearchLimit = 5;

// Erases what the placement made on the placed object's cell; what stood
// there before stays.
bool erasePlaced(const UndoAction& action)
{
    UndoAction erase = action;
    // pushPlacementUndo records eraseMode 0, so the mode is chosen here: ERASE_PLACED when an
    // object id was recorded, and ERASE_EVERYTHING on the cell when it is 0.
    erase.eraseMode = action.objectId ? ERASE_PLACED : ERASE_EVERYTHING;
    return ObjectEraserTool(false).apply(erase);
}

// Built during static initialisation, so every UNDO_PLACED_OBJECT step is replayed through
// erasePlaced.
const UndoReplayRegistration placedObjectUndo(UNDO_PLACED_OBJECT, {erasePlaced, 41517});

} // namespace

void IGBuildingPlacer::buildIt()
{
    TraceScope scope("IGBuildingPlacer::buildIt");
    ObjectEntry* object = placingObject();
    const GfxMgr* gfx = gameSession ? gameSession->gfxMgr : nullptr;
    // Nothing is placed when the session, the map store, the placing object, the graphics manager
    // or the type's graphics group is missing.
    if (!gameSession || !mapStore || !object || !gfx || !gfx->getGroup(graphicsIdOfType(object->typeId)))
        return;
    const Point<int> pos{object->x, object->y};
    const uint16_t typeId = uint16_t(object->typeId);
    const RecordHandle props = gameSession->findUnitTypeRecord(typeId);
    const RecordHandle playerRecord = gameSession->getPlayer(player);
    void* data = props ? gameSession->database->getRecordData(props) : nullptr;
    // Returns before the flag is written when the type has no properties data.
    if (!data)
        return;
    writeField(data, Fields::UnitProperties::Flags,
               uint8_t(readField(data, Fields::UnitProperties::Flags) | PlacedBit));
    const uint8_t cls = readField(data, Fields::UnitProperties::UnitClass);
    // The brush applies only to natural objects; with a brush size set, any other class is still
    // placed singly.
    if (brushSize != 0 && cls == Fields::UnitClasses::NaturalObject) {
        TraceScope step("IGBuildingPlacer::buildIt - hugeBrush");
        brushPlacement(pos, props);
        return;
    }
    const RecordHandle unitType = gameSession->database->getParent(props, gameSession->relations.unitType2property);
    clearWallsForPlacement(*gameSession, unitType, pos, playerRecord);
    // Read before newUnit, so the undo step holds the id that the player's next object takes.
    const ObjectId firstMade = mapStore->nextObjectId(player);
    const RecordHandle unit = gameSession->newUnit(player, props, pos, uint32_t(options) & 1, 0);
    // An undo step is pushed only when a unit was made.
    if (unit)
        pushPlacementUndo(pos, typeId, firstMade);
    // Natural objects and mine caverns end here, after their undo step.
    if (cls == Fields::UnitClasses::NaturalObject || cls == Fields::UnitClasses::MineCavern || !unit)
        return;
    completePlacement(unit, pos, props, playerRecord);
}

void IGBuildingPlacer::pushPlacementUndo(const Point<int>& cell, uint16_t typeId, ObjectId firstMade)
{
    UndoAction action;
    action.kind = UNDO_PLACED_OBJECT;
    action.x = cell.x;
    action.y = cell.y;
    action.typeId = typeId;
    action.objectId = firstMade;
    // Each step covers only the 1x1 cell, so every object the brush scatters gets a step of its
    // own.
    action.areaWidth = 1;
    action.areaHeight = 1;
    action.player = player;
    action.eraseMode = 0;
    newUndoAction(action);
}

void IGBuildingPlacer::completePlacement(RecordHandle unit, const Point<int>& pos, RecordHandle props,
                                         RecordHandle playerRecord)
{
    // The class comes from the unit's own properties, the parent through Property2Unit, while the
    // party type below is read from the props passed in.
    const RecordHandle own = gameSession->database->getParent(unit, gameSession->relations.Property2Unit);
    const RecordHandle unitType = gameSession->database->getParent(own, gameSession->relations.unitType2property);
    const uint8_t cls = readField(gameSession->getRecordData(own), Fields::UnitProperties::UnitClass);
    if (cls == Fields::UnitClasses::Person && gameSession->isTypeOfType(unitType, supertypes::Knights) &&
        readField(gameSession->getRecordData(props), Fields::UnitProperties::PartyType) != RobberParty)
        makeKnightTemplate(unit, pos);
    // Bit 2 of options is also passed on as a separate flag.
    completePlacedUnit(*gameSession, unit, pos, playerRecord, options, (options & 0x2) != 0);
}

void IGBuildingPlacer::makeKnightTemplate(RecordHandle unit, const Point<int>& pos)
{
    EditInGameState* editor = currentEditState();
    // Without an edit state no template is made, but completePlacement still finishes the unit.
    if (!editor)
        return;
    KnightTemplate knight;
    knight.objectId = gameSession->getUnitsObjectId(unit);
    // The object id's top 4 bits choose the standard template: id 0x30000012 gives 3.
    knight.data = editor->makeStandardTemplate(uint8_t(knight.objectId >> 28));
    // Stored as uint8_t, so only the low 8 bits of each coordinate are kept.
    knight.cellX = uint8_t(pos.x);
    knight.cellY = uint8_t(pos.y);
    knight.knightType = supertypes::Knights;
    editor->newKnightTemplate(knight);
}

void IGBuildingPlacer::brushPlacement(const Point<int>& anchor, RecordHandle props)
{
    if (!gameSession->database || !theGame || !theGame->getCurrentState())
        return;
    DataBase* db = gameSession->database;
    // kind stays -1 unless the map manager knows the anchor cell's terrain type.
    int32_t kind = -1;
    const MapMgr* mgr = mapStore->getMapMgr();
    const uint32_t terrainTypeIndex = terrainType(mapStore->getTerrainAt(anchor));
    if (mgr && mgr->terrainTypes[terrainTypeIndex].present())
        kind = int32_t(mgr->terrainTypes[terrainTypeIndex].classValue);
    const RecordHandle unitType = db->getParent(props, gameSession->relations.unitType2property);
    std::vector<RecordHandle> candidates;
    // Candidates are the unit type's properties records that either have no terrain parent or
    // whose terrain kind equals kind.
    for (RecordHandle r : db->children(unitType, gameSession->relations.unitType2property)) {
        const RecordHandle terrain = db->getParent(r, gameSession->relations.terrain2property);
        if (!terrain || readField(gameSession->getRecordData(terrain), Fields::Terrain::TerrainKind) == kind)
            candidates.push_back(r);
    }
    if (candidates.empty())
        return;
    // Each object takes the nearest cell to the anchor, the anchor first, that
    // its mask allows and that holds no resource, animal or structure yet: the
    // map check below would remove a second one in a cell, after its undo step.
    const GfxMgr* gfx = gameSession->gfxMgr;
    // brushSize + 2 attempts: a brush size of 3 makes up to 5 objects.
    for (int32_t n = 0; n < brushSize + 2; ++n) {
        // A random candidate each time, so one type may be placed several times.
        const RecordHandle candidate = candidates[size_t(crtRand()) % candidates.size()];
        const void* data = gameSession->getRecordData(candidate);
        const uint16_t typeId = data ? readField(data, Fields::UnitProperties::TypeId) : 0;
        const GfxMgr::GfxGroup* group = data && gfx ? gfx->getGroup(graphicsIdOfType(typeId)) : nullptr;
        // An attempt without a graphics group is skipped but still counted.
        if (!group)
            continue;
        const Point<int> size{int32_t(group->footprintWidth()), int32_t(group->footprintHeight())};
        Point<int> cur;
        // The first attempt that finds no free cell ends the whole brush.
        if (!gameSession->getFreeUnoccupiedPosition(cur, anchor, size,
                                                    readField(data, Fields::UnitProperties::ForbiddenMask),
                                                    BrushSearchLimit))
            break;
        const ObjectId firstMade = mapStore->nextObjectId(player);
        if (gameSession->newUnit(player, candidate, cur, 0, 0))
            pushPlacementUndo(cur, typeId, firstMade);
        // The terrain goes under the anchor cell, not under the cell the object took.
        if (resourceTerrainOption) {
            auto* state = dynamic_cast<InGameState*>(theGame->getCurrentState());
            if (EIGMapView* view = editorMapViewOf(state))
                view->addTerrainUnderRes(anchor, candidate);
        }
    }
    // Runs once after the scatter, and only when there were candidates, even if no object was
    // made.
    executeCommand("check-map()");
}
