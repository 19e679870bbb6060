/*
 * Placement state for walls: a piece-placing state driven by a wall segment factory of the given
 * kind, holding the road context for its lifetime. drawPlacingObject puts the preview piece on the
 * map at the cursor cell and shows its footprint, flagged by mayBuildAt. startWallPlacer pushes a
 * new state onto a view.
 */
#include "game/editor/tools/wall/IGWallPlaceMapViewState.h"

#include "functional/framework/Trace.h"
#include "game/editor/tools/segment/PiecePreview.h"
#include "game/mapview/IGMapView.h"
#include "game/mapview/InGamePainter.h"
#include "game/roads/RSSegmentFactory.h"
#include "game/roads/RoadRules.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"

IGWallPlaceMapViewState::IGWallPlaceMapViewState(IGMapView* view, uint8_t wallKind, RecordHandle playerRecord)
    : IGSomethingPlaceMapViewState(view, new RSWallSegmentFactory(wallKind)),
      wallKind(wallKind), playerRecord(playerRecord)
{
    // The wall segments show their previews through this view's painter and
    // build for the player the tool was opened for.
    claimRoadContext(this, view->getPainter(), nullptr);
    // Set after claiming, so the context's player is the one the tool was opened for.
    roadContext.player = playerRecord;
}

IGWallPlaceMapViewState::~IGWallPlaceMapViewState()
{
    // Pairs with the claim in the constructor.
    releaseRoadContext(this);
}

GameSession* IGWallPlaceMapViewState::session()
{
    return viewSession(getMapView());
}

bool IGWallPlaceMapViewState::mayBuildAt(const int32_t cell[2])
{
    TraceScope scope("IGWallPlaceMapViewState::mayBuildAt");
    GameSession* s = session();
    // Wall kind 0 passes false and any other kind passes true.
    return s && mayBuildWallAt({cell[0], cell[1]}, playerRecord, s->mapStore, wallKind != 0, false);
}

void IGWallPlaceMapViewState::drawPlacingObject(const int32_t cell[2])
{
    TraceScope scope("IGWallPlaceMapViewState::drawPlacingObject");
    GameSession* s = session();
    const Point<int> at {cell[0], cell[1]};
    if (!s || !s->database || !s->mapStore.isInside(at))
        return;
    // Kind 0 uses the Wall1_6 type; every other kind uses Wall2_6.
    const RecordHandle type = findUnitTypeInOrder(*s, wallKind == 0 ? types::Wall1_6 : types::Wall2_6);
    const RecordHandle props = s->getPlayerPropsOfType(type, playerRecord);
    ObjectEntry* entry = s->mapStore.getObject(placingObjectId);
    // Nothing is drawn without the player's properties or the placing object entry.
    if (!props || !entry)
        return;
    InGamePainter* painter = getMapView()->getPainter();
    const uint32_t typeId = readField(s->getRecordData(props), Fields::UnitProperties::TypeId);
    const GfxMgr::GfxGroup* group = pieceGroup(*s, *painter, typeId);
    // Without its group the piece is not shown and the footprint stays as it was.
    if (!group)
        return;
    entry->typeId = typeId;
    // Animations start at the game clock's time, or at 0 with no clock.
    startPieceAnimations(*entry, *group, s->gameClock ? s->gameClock->getTime() : 0.0);
    placePieceObject(s->mapStore, *entry, at);
    s->mapStore.insertObject(placingObjectId);
    // The footprint is flagged when the cell is not buildable.
    showPieceFootprint(painter, *group, true, !mayBuildAt(cell));
}

void startWallPlacer(IGMapView* view, uint8_t wallType, uint32_t owner)
{
    // A null view is ignored; otherwise the view takes the new state.
    if (view)
        view->pushMapViewState(new IGWallPlaceMapViewState(view, wallType, owner));
}
