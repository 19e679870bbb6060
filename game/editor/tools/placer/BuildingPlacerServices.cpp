/*
 * Keeps at most one building placer on the editor map view and keeps the global pointer in step
 * with it. createNewBuildingPlacer takes off the earlier placer, registers the new one, gives it
 * its type and pushes it. destroyCurrentBuildingPlacer clears the pointer before it pops, and the
 * placer's destructor also clears the pointer while it still names that placer.
 */
#include "game/editor/tools/placer/BuildingPlacerServices.h"

#include "functional/framework/Game.h"
#include "functional/framework/Trace.h"
#include "game/editor/tools/placer/IGBuildingPlacer.h"
#include "game/mapview/InGamePainter.h"
#include "game/session/GameSession.h"
#include "game/state/EIGMapView.h"
#include "game/state/InGameState.h"
#include "game/ui/IGViewEnvironment.h"

#include <new>

IGBuildingPlacer* currentBuildingPlacer = nullptr;

EIGMapView* editorMapViewOf(InGameState* state)
{
    return state ? dynamic_cast<EIGMapView*>(state->getMapView()) : nullptr;
}

void createNewBuildingPlacer(uint16_t typeId, InGameState* state, uint8_t player, int32_t placing, int32_t options)
{
    TraceScope scope("createNewBuildingPlacer");
    EIGMapView* view = editorMapViewOf(state);
    if (!view || !currentEnvironment)
        return;
    destroyCurrentBuildingPlacer();
    auto* placer = new (std::nothrow) IGBuildingPlacer(view->getPainter(), view, player, options);
    // An allocation failure becomes the game's out-of-memory exception, and the earlier placer is
    // already gone by then.
    if (!placer)
        throw NoMoreMemoryException{};
    currentBuildingPlacer = placer;
    placer->setPlacingType(typeId, placing);
    // The map view pops any state above its base before it pushes: at most one placer.
    {
        TraceScope step("IGMapView::pushMapViewState");
        view->pushMapViewState(placer);
    }
}

bool destroyCurrentBuildingPlacer()
{
    TraceScope scope("destroyCurrentBuildingPlacer");
    if (!currentBuildingPlacer)
        return false;
    auto* state = theGame ? dynamic_cast<InGameState*>(theGame->getCurrentState()) : nullptr;
    EIGMapView* view = editorMapViewOf(state);
    if (!state || !state->getSession() || !view || !currentEnvironment)
        return false;
    IGBuildingPlacer* placer = currentBuildingPlacer;
    // Cleared before the pop, so the placer destructor that the pop runs finds the pointer already
    // null.
    currentBuildingPlacer = nullptr;
    // Only the placer itself is taken off; a state another tool pushed since has ended it already.
    if (view->getMapViewState() == placer && !view->stateStack.empty()) {
        TraceScope step("IGMapView::popMapViewState");
        view->popMapViewState();
    }
    return true;
}
