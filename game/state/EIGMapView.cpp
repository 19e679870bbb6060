/*
 * Editor map view that starts either on an editor base state bound back to itself or on a state
 * the caller gives, and sends unit removal to the running edit state, otherwise to the painter's
 * session.
 */
#include "game/state/EIGMapView.h"

#include "functional/framework/Trace.h"
#include "game/mapview/InGamePainter.h"
#include "game/session/GameSession.h"
#include "game/state/EIGMapViewState.h"
#include "game/state/EditInGameState.h"

#include <new>

namespace {

IGMapViewState* newBaseState()
{
    // The state is built without its view, which does not exist yet while the base constructor's
    // argument is evaluated; the constructor binds it afterwards.
    auto* state = new (std::nothrow) EIGMapViewState(nullptr);
    if (!state)
        throw NoMoreMemoryException{};
    return state;
}

} // namespace

EIGMapView::EIGMapView(int32_t id, IGViewBase* parent, const Rect& rect)
    : IGMapView(id, parent, rect, newBaseState())
{
    static_cast<EIGMapViewState*>(getMapViewState())->bind(this);
}

EIGMapView::EIGMapView(int32_t id, IGViewBase* parent, const Rect& rect, IGMapViewState* initialState)
    : IGMapView(id, parent, rect, initialState)
{
}

void EIGMapView::removeUnitOnTerrain(ObjectId id)
{
    if (EditInGameState* state = currentEditState()) {
        state->removeUnit(id);
        return;
    }
    // Outside the editor (the map generator's checks, tests) the session destroys the object alone.
    InGamePainter* p = getPainter();
    // With no painter or no session, nothing is removed.
    if (p && p->gameSession)
        p->gameSession->destroyUnit(id, 1);
}
