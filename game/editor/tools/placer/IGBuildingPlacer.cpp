/*
 * Previews and places one object type in the editor through a placing object in the map store,
 * named by placingMarker.objectId. setPlacingType retypes that object, starts its animations, sets
 * its flags and parks it on the map. Each mouse move to a new cell runs updatePreview, which moves
 * the object, picks the margin, handles the gate and mine cases and fills blockedCells for the
 * painter. A left press runs canPlace before buildIt, and a right release destroys the placer.
 * properties is the current properties record, and 0 means no type, which makes onMove and
 * canPlace do nothing. Every change to the object runs between resetObject and insertObject, so
 * its cells are unlinked and linked whole.
 */
#include "game/editor/tools/placer/IGBuildingPlacer.h"

#include "functional/framework/Trace.h"
#include "game/core/ConsoleFlags.h"
#include "game/core/LevelOfDetail.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/tools/placer/BuildingPlacerServices.h"
#include "game/gfx/GfxMgr.h"
#include "game/map/MapStore.h"
#include "game/mapview/DisplayProperties.h"
#include "game/mapview/IGMapView.h"
#include "game/mapview/InGamePainter.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"
#include "game/ui/IGViewEnvironment.h"

#include <algorithm>

namespace {

// BorderRuleBit is a bit of a type's forbidden mask that turns the border rule on. It is also the
// bit isAreaBlocked adds to the collected cell flags when the rule fails.
constexpr uint32_t BorderRuleBit = 0x800;
constexpr uint32_t BorderCellBit = 0x200;
constexpr uint32_t PlacementNotice = 0x800000;
// Index into the group's animation list for a building's overlay, also passed as the animation
// number for slot 2.
constexpr int32_t BuildingAnimation = 40;

} // namespace

IGBuildingPlacer::IGBuildingPlacer(InGamePainter* painter, IGMapView* mapView, uint8_t player, int32_t options)
    : IGMapViewState(mapView), options(options), painter(painter), player(player)
{
    TraceScope scope("IGBuildingPlacer::IGBuildingPlacer");
    // Without a painter, gameSession and mapStore stay null, and the methods that need them return
    // early.
    gameSession = painter ? painter->gameSession : nullptr;
    mapStore = gameSession ? &gameSession->mapStore : nullptr;
    if (painter)
        painter->setPlacingObject(blockedCells);
}

IGBuildingPlacer::~IGBuildingPlacer()
{
    // Whoever deletes the placer (a pop, another tool's push) ends it as the current one.
    if (currentBuildingPlacer == this)
        currentBuildingPlacer = nullptr;
    // Failures are only traced, because a destructor must not throw.
    try {
        if (currentEnvironment)
            currentEnvironment->dispatchToListeners(PlacementNotice, 0);
        // resetPlacingType does nothing without properties, so removePlacingObject still takes the
        // preview off in that case.
        resetPlacingType();
        removePlacingObject();
    } catch (...) {
        addTraceEntry("IGBuildingPlacer::~IGBuildingPlacer");
    }
}

ObjectEntry* IGBuildingPlacer::placingObject() const
{
    // An id of 0 gives no placing object.
    return mapStore && placingMarker.objectId ? mapStore->getObject(placingMarker.objectId) : nullptr;
}

bool IGBuildingPlacer::footprint(int32_t& width, int32_t& height) const
{
    const ObjectEntry* object = placingObject();
    const GfxMgr* gfx = gameSession ? gameSession->gfxMgr : nullptr;
    const GfxMgr::GfxGroup* group = object && gfx ? gfx->getGroup(graphicsIdOfType(object->typeId)) : nullptr;
    if (!group)
        return false;
    width = int32_t(group->footprintWidth());
    height = int32_t(group->footprintHeight());
    return true;
}

RecordHandle IGBuildingPlacer::unitTypeOfProperties() const
{
    // 0 when there are no properties, session or database.
    return properties && gameSession && gameSession->database
               ? gameSession->database->getParent(properties, gameSession->relations.unitType2property)
               : 0;
}

uint8_t IGBuildingPlacer::objectClass() const
{
    // Needs gameSession and properties; the callers test both first.
    return readField(gameSession->getRecordData(properties), Fields::UnitProperties::UnitClass);
}

RecordHandle IGBuildingPlacer::propertiesForPlayer(RecordHandle unitType) const
{
    return gameSession->getPlayerPropsOfType(unitType, gameSession->getPlayer(player));
}

void IGBuildingPlacer::removePlacingObject()
{
    if (placingObject())
        mapStore->resetObject(placingMarker.objectId);
}

bool IGBuildingPlacer::isAreaBlocked(int32_t ax, int32_t ay, int32_t width, int32_t height, uint32_t mask) const
{
    enum Side { LowX, HighX, LowY, HighY, Inside };
    bool marks[5] = {};
    uint32_t acc = 0;
    // The anchor is the largest x and y. For example, anchor (10,8) with width 3 and height 2
    // gives left 8 and top 7, so the area covers x 8..10 and y 7..8.
    const int32_t left = ax - width + 1, top = ay - height + 1;
    for (int32_t y = ay; y >= top; --y)
        for (int32_t x = ax; x >= left; --x) {
            // A cell off the map blocks whatever the mask.
            if (!mapStore->isInside({x, y}))
                return true;
            const uint32_t f = mapStore->getCellFlagWord({x, y});
            acc |= f;
            // Corner cells never count for a side.
            const bool corner = (x == ax || x == left) && (y == ay || y == top);
            if ((mask & BorderRuleBit) && (f & BorderCellBit) && !corner) {
                // The x tests come first, so a border cell on both an x side and a y side counts
                // for the x side.
                if (x == ax)
                    marks[LowX] = true;
                else if (x == left)
                    marks[HighX] = true;
                else if (y == ay)
                    marks[LowY] = true;
                else if (y == top)
                    marks[HighY] = true;
                else
                    marks[Inside] = true;
            }
        }
    // The rule passes only when the border cells lie on exactly one side, or only inside. Border
    // cells along the x == ax column alone pass, but cells along that column and along y == top
    // fail. Without the rule in the mask no side is marked, so the bit is added, yet acc & mask
    // ignores it.
    if (std::count(std::begin(marks), std::end(marks), true) != 1)
        acc |= BorderRuleBit;
    return (acc & mask) != 0;
}

void IGBuildingPlacer::setPlacingType(uint16_t typeId, int32_t brush)
{
    TraceScope scope("IGBuildingPlacer::setPlacingType");
    // Stored even when the method returns early below.
    brushSize = brush;
    if (!gameSession || !gameSession->database)
        return;
    const RecordHandle found = gameSession->findUnitTypeRecord(typeId);
    // A record whose TypeId differs from the requested one counts as not found.
    if (!found || readField(gameSession->getRecordData(found), Fields::UnitProperties::TypeId) != typeId) {
        // A type without properties shows nothing: the preview must not stay behind.
        properties = 0;
        removePlacingObject();
        return;
    }
    properties = found;
    // Without a preview object, only properties change.
    ObjectEntry* object = placingObject();
    if (!object)
        return;
    // Off the map before its type and footprint change, so that its cells are unlinked whole.
    mapStore->resetObject(placingMarker.objectId);
    // The painter keeps the preview's picture from the last frame: another type needs a fresh one.
    if (object->typeId != typeId)
        erasePropertyCacheItem(placingMarker.objectId);
    object->typeId = typeId;
    const uint8_t cls = objectClass();
    // Classes 6 to 9 take variant 1 for plants and 3 otherwise, and all other classes take 0. The
    // variant goes to animation slot 0.
    const int32_t variant =
        cls >= 6 && cls <= 9 ? (gameSession->isTypeOfType(unitTypeOfProperties(), supertypes::Plants) ? 1 : 3) : 0;
    const GfxMgr* gfx = gameSession->gfxMgr;
    const GfxMgr::GfxGroup* group = gfx ? gfx->getGroup(graphicsIdOfType(typeId)) : nullptr;
    // Without a group, the object stays off the map, since the insert below is skipped.
    if (!group)
        return;
    // Without a game clock, the animations start at time 0.
    const double now = gameSession->gameClock ? gameSession->gameClock->getTime() : 0.0;
    MapStore::activateAnimation(object, 0, variant, now);
    if (cls == Fields::UnitClasses::Building) {
        object->flags |= OBJECT_FLAG_STRUCTURE;
        const std::span<const int32_t> animations = group->getAnimations(getLevelOfDetail());
        // The overlay is used only when the list reaches index 40 and that entry isn't -1.
        if (animations.size() > size_t(BuildingAnimation) && animations[BuildingAnimation] != -1) {
            object->flags |= OBJECT_FLAG_OVERLAY;
            MapStore::activateAnimation(object, 2, BuildingAnimation, now);
        } else {
            object->flags &= ~OBJECT_FLAG_OVERLAY;
        }
    }
    const int32_t w = int32_t(group->footprintWidth()), h = int32_t(group->footprintHeight());
    // Any footprint larger than one cell also gets the structure flag, whatever the class.
    if (w > 1 || h > 1)
        object->flags |= OBJECT_FLAG_STRUCTURE;
    // Parked at (10,10) with drawKey 0 until the next updatePreview moves it to the cursor.
    object->x = 10;
    object->y = 10;
    object->drawKey = 0;
    mapStore->insertObject(placingMarker.objectId);
    if (painter) {
        painter->setPlacingMode(w, h);
        if (cls == Fields::UnitClasses::Building)
            painter->paintFlags |= PAINT_FOOTPRINT_MARGIN;
    }
    flagShowActive = true;
}

void IGBuildingPlacer::resetPlacingType()
{
    TraceScope scope("IGBuildingPlacer::resetPlacingType");
    // Without properties nothing is taken off here, and the destructor's removePlacingObject
    // covers that case.
    if (!painter || !mapStore || !properties)
        return;
    if (!placingObject())
        return;
    mapStore->resetObject(placingMarker.objectId);
    // With properties at 0, onMove and canPlace do nothing until setPlacingType runs again.
    properties = 0;
    painter->paintFlags &= ~PAINT_FOOTPRINT_MARGIN;
    flagShowActive = false;
    painter->setPlacingMode(1, 1);
}

bool IGBuildingPlacer::canPlaceGate(const Point<int>& cell)
{
    TraceScope scope("IGBuildingPlacer::canPlaceGate");
    int32_t w = 0, h = 0;
    if (!properties || !footprint(w, h))
        return false;
    const uint32_t mask = readField(gameSession->getRecordData(properties), Fields::UnitProperties::ForbiddenMask);
    int32_t blocked = 0;
    // Unlike isAreaBlocked, this counts from the cell towards larger x and y. BorderRuleBit is
    // ORed into each flag word, so a mask holding that bit counts every cell as blocked.
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i) {
            const Point<int> at{cell.x + i, cell.y + j};
            if (!mapStore->isInside(at) || ((mapStore->getCellFlagWord(at) | BorderRuleBit) & mask))
                ++blocked;
        }
    // An empty footprint or one with no blocked cell may be placed.
    if (w * h == 0 || blocked == 0)
        return true;
    // A fully blocked footprint fails without the other gate being tried.
    if (blocked >= w * h)
        return false;
    // Partly blocked: the other gate, which runs the other way, may fit.
    const uint32_t other = gameSession->isTypeOfType(unitTypeOfProperties(), types::NorthSouthGate) ? types::EastWestGate
                                                                                                  : types::NorthSouthGate;
    const RecordHandle otherProperties = propertiesForPlayer(gameSession->findUnitType(other));
    if (!otherProperties)
        return false;
    ObjectEntry* object = placingObject();
    // setPlacingType parks the object at (10,10), so its place, draw key and on-map state are
    // saved here to be restored after the switch.
    const bool onMap = object && (object->flags & ObjectFlags::OnMap);
    const uint16_t x = object ? object->x : 0, y = object ? object->y : 0;
    const uint32_t drawKey = object ? object->drawKey : 0;
    properties = otherProperties;
    setPlacingType(readField(gameSession->getRecordData(otherProperties), Fields::UnitProperties::TypeId), 0);
    if ((object = placingObject())) {
        mapStore->resetObject(placingMarker.objectId);
        object->x = x;
        object->y = y;
        object->drawKey = drawKey;
        // Put back on the map only when it was there before the switch.
        if (onMap)
            mapStore->insertObject(placingMarker.objectId);
    }
    // A partly blocked footprint counts as placeable once the other gate's type is in place.
    return true;
}

bool IGBuildingPlacer::canPlace()
{
    TraceScope scope("IGBuildingPlacer::canPlace");
    const ObjectEntry* object = placingObject();
    int32_t w = 0, h = 0;
    if (!object || !properties || !footprint(w, h) || !gameSession->getRecordData(properties))
        return false;
    int32_t px = object->x, py = object->y;
    // A building with a margin has its anchor moved one cell out, so the margin forms a ring. For
    // example, an object at (20,20) with a 3 by 3 footprint and margin 2 tests 5 by 5 cells from
    // 17 to 21, around the footprint's 18 to 20.
    if (objectClass() == Fields::UnitClasses::Building && (margin.x || margin.y)) {
        ++px;
        ++py;
    }
    const RecordHandle unitType = unitTypeOfProperties();
    const void* data = gameSession->getRecordData(properties);
    if (gameSession->isTypeOfType(unitType, supertypes::Mines)) {
        uint8_t variant = readField(data, Fields::UnitProperties::Flags) & Fields::UnitProperties::MineVariantBit;
        const uint32_t number = readField(gameSession->getRecordData(unitType), Fields::UnitTypes::Type);
        // Mines test the cursor cell. Any variant canPlaceMine writes back is ignored here,
        // because only updatePreview switches variants.
        if (!gameSession->canPlaceMine(Rect{cursorCell.x, cursorCell.y, w, h}, number, variant))
            return false;
    } else if (gameSession->isTypeOfType(unitType, supertypes::Gates)) {
        // Gates are decided by canPlaceGate alone, without the margin test below.
        return canPlaceGate(cursorCell);
    }
    return !isAreaBlocked(px, py, w + margin.x, h + margin.y,
                          readField(data, Fields::UnitProperties::ForbiddenMask));
}

void IGBuildingPlacer::onMove(const Point<int>& p)
{
    TraceScope scope("IGBuildingPlacer::onMove");
    int32_t w = 0, h = 0;
    if (!properties || !painter || !mapStore || !gameSession || !placingObject() || !footprint(w, h))
        return;
    const Point<int> cell = cellAt(p);
    // The preview is recomputed only when the cell changes or forceUpdate asks for it.
    if (cell.x != cursorCell.x || cell.y != cursorCell.y || forceUpdate) {
        // The cell w and h steps up and left must also be on the map. For example, a width of 3 at
        // cell (2,5) reaches (-1,2), so the preview stays where it was.
        if (!gameSession->gfxMgr || !mapStore->isInside(cell) || !mapStore->isInside({cell.x - w, cell.y - h})) {
            // The preview stays behind, and a click is tested there: its footprint must not follow the mouse.
            painter->hilite(cursorCell.x, cursorCell.y);
            return;
        }
        updatePreview(cell, true);
    }
    // The base state sees every move that gets this far.
    IGMapViewState::onMove(p);
}

void IGBuildingPlacer::updatePreview(const Point<int>& cell, bool maySwitchMine)
{
    // Cleared first, so a mine switch below can set it again for the next move.
    forceUpdate = false;
    cursorCell = cell;
    // A record without data moves the cursor cell but not the preview.
    if (!gameSession->getRecordData(properties))
        return;
    ObjectEntry* object = placingObject();
    int32_t w = 0, h = 0;
    footprint(w, h);
    mapStore->resetObject(placingMarker.objectId);
    // Keeps the low 24 bits of the flags and clears the top byte before the object is placed
    // again.
    object->flags &= 0x00FFFFFFu;
    object->x = uint16_t(cursorCell.x);
    object->y = uint16_t(cursorCell.y);
    // The upper half steps 32 and the lower half steps 64 per cell, as in the move tool. For
    // example, cell (3,5) gives 10 shifted left by 21 and a lower half of 2*64+16384 = 16512.
    object->drawKey = uint32_t(cursorCell.x + cursorCell.y + 2) << 21 |
                      (uint32_t((cursorCell.y - cursorCell.x) * 64 + 16384) & 0xFFFF);
    const uint8_t cls = objectClass();
    // Buildings and classes 8 and 9 get a two-cell margin, which the anchor shift turns into a
    // one-cell ring; other classes get none.
    margin = cls == Fields::UnitClasses::Building || cls == 8 || cls == 9 ? Point<int>{2, 2} : Point<int>{0, 0};
    bool allBlocked = false;
    const RecordHandle unitType = unitTypeOfProperties();
    const void* data = gameSession->getRecordData(properties);
    if (gameSession->isTypeOfType(unitType, types::NorthSouthGate)
        || gameSession->isTypeOfType(unitType, types::EastWestGate)) {
        margin = {0, 0};
        // canPlaceGate may swap the placer to the other gate type before the cells are marked.
        allBlocked = !canPlaceGate(cursorCell);
    } else if (gameSession->isTypeOfType(unitType, supertypes::Mines)) {
        const uint8_t variant = readField(data, Fields::UnitProperties::Flags) & Fields::UnitProperties::MineVariantBit;
        uint8_t wanted = variant;
        const uint32_t number = readField(gameSession->getRecordData(unitType), Fields::UnitTypes::Type);
        // canPlaceMine may rewrite wanted to the variant this spot takes.
        allBlocked = !gameSession->canPlaceMine(Rect{cursorCell.x, cursorCell.y, w, h}, number, wanted);
        if (wanted != variant && maySwitchMine) {
            // The preview comes off and properties is cleared before the other variant is
            // searched.
            resetPlacingType();
            const RecordHandle party = gameSession->getPlayersParty(gameSession->getPlayer(player));
            const uint32_t partyId = readField(gameSession->getRecordData(party), Fields::Parties::PartyType);
            RecordHandle other = 0;
            // Walks the type's properties records for the party, each call taking the previous
            // record as its cursor and starting from 0, and keeps the first record whose variant
            // bit differs.
            for (RecordHandle r = gameSession->getPropsIDFromType(number, partyId, 0); r && !other;
                 r = gameSession->getPropsIDFromType(number, partyId, r))
                if ((readField(gameSession->getRecordData(r), Fields::UnitProperties::Flags) &
                     Fields::UnitProperties::MineVariantBit) != variant)
                    other = r;
            if (!other) {
                // Without the other variant the placer has no type; nothing may stay on the map.
                removePlacingObject();
                return;
            }
            setPlacingType(readField(gameSession->getRecordData(other), Fields::UnitProperties::TypeId), 0);
            // Even when the nested update doesn't run, the next move redraws at the same cell.
            forceUpdate = true;
            // One switch per move: the variant just chosen is tested, never switched back.
            if (properties && placingObject() && footprint(w, h))
                updatePreview(cell, false);
            return;
        }
    }
    std::fill(std::begin(blockedCells), std::end(blockedCells), 0u);
    bool blocked = false;
    const uint32_t mask = readField(data, Fields::UnitProperties::ForbiddenMask);
    const int32_t width = w + margin.x, height = h + margin.y;
    int32_t ax = cursorCell.x, ay = cursorCell.y;
    if (cls == Fields::UnitClasses::Building) {
        // A mine's click tests the ring around it as any building's does: the preview marks the same cells.
        if (margin.x || margin.y) {
            ++ax;
            ++ay;
            painter->paintFlags |= PAINT_FOOTPRINT_MARGIN;
        } else {
            painter->paintFlags &= ~PAINT_FOOTPRINT_MARGIN;
        }
    }
    // The border rule can only be judged over the whole area, so a failure marks every cell.
    // Without the rule in the mask, the cells are tested one by one.
    if (allBlocked || ((mask & BorderRuleBit) && isAreaBlocked(ax, ay, width, height, mask))) {
        std::fill(std::begin(blockedCells), std::end(blockedCells), 0xFFFFFFFFu);
        blocked = true;
    } else {
        // Every cell is tested; only those the bitmap can hold are marked.
        for (int32_t y = ay; y > ay - height; --y)
            for (int32_t x = ax; x > ax - width; --x) {
                if (mapStore->isInside({x, y}) && !(mapStore->getCellFlagWord({x, y}) & mask))
                    continue;
                blocked = true;
                // The anchor is bit 0 of row 0, and bits grow towards smaller x and rows towards
                // smaller y.
                const int32_t column = ax - x, row = ay - y;
                if (column < MarkedColumns && row < MarkedRows)
                    blockedCells[row] |= 1u << column;
            }
    }
    // Handed over again after every refill, together with the blocked flag below.
    painter->setPlacingObject(blockedCells);
    if (blocked)
        painter->paintFlags |= PAINT_PLACING_BLOCKED;
    else
        painter->paintFlags &= ~PAINT_PLACING_BLOCKED;
    // Linked again at the new place after the resetObject above.
    mapStore->insertObject(placingMarker.objectId);
}

bool IGBuildingPlacer::onPress(const Point<int>&, int32_t key)
{
    TraceScope scope("IGBuildingPlacer::onPress");
    // Only a left press places; any other key or a failed test is left to the view.
    if (key != platform::keys::MouseLeft || !canPlace())
        return false;
    buildIt();
    // Refreshes the editor's panels after each placement.
    refreshEditorEnvironment(true);
    return true;
}

bool IGBuildingPlacer::onRelease(const Point<int>&, int32_t key)
{
    TraceScope scope("IGBuildingPlacer::onRelease");
    if (key != platform::keys::MouseRight)
        return false;
    // Deletes this placer: nothing of it is touched afterwards.
    destroyCurrentBuildingPlacer();
    // True so the view handles this release no further.
    return true;
}

void IGBuildingPlacer::onDrag(const Point<int>&)
{
    TraceScope scope("IGBuildingPlacer::onDrag");
    // Dragging leaves no selection rectangle, because the placer never selects.
    if (painter)
        std::fill(std::begin(painter->selectionRect), std::end(painter->selectionRect), 0);
}
