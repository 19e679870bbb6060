#include "game/editor/tools/placer/BuildingPlacerServices.h"

#include "functional/framework/Game.h"
#include "functional/framework/Trace.h"
#include "functional/random/CRandom.h"
#include "game/editor/tools/placer/IGBuildingPlacer.h"
#include "game/mapview/InGamePainter.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"
#include "game/state/EIGMapView.h"
#include "game/state/InGameState.h"
#include "game/ui/IGViewEnvironment.h"

#include <new>

IGBuildingPlacer* currentBuildingPlacer = nullptr;

namespace {

constexpr uint16_t SpouseType = 73;
constexpr uint16_t FirstChildType = 74;
constexpr uint16_t SecondChildType = 75;
constexpr uint32_t FamilyOptionBits[3] = {0x04, 0x08, 0x10};
constexpr uint32_t PersonCellBit = 0x0002;
constexpr int32_t FamilySearchLimit = 128;

} // namespace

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
    currentBuildingPlacer = nullptr;
    // Only the placer itself is taken off; a state another tool pushed since has ended it already.
    if (view->getMapViewState() == placer && !view->stateStack.empty()) {
        TraceScope step("IGMapView::popMapViewState");
        view->popMapViewState();
    }
    return true;
}

RecordHandle createFamily(GameSession* session, RecordHandle player, int32_t options, const Point<int>* near,
                          uint16_t headType, RecordHandle head)
{
    TraceScope scope("createFamily");
    if (!session || !player || !session->database || !near)
        return 0;
    const uint16_t types[4] = {headType, SpouseType, FirstChildType, SecondChildType};
    int members = 1;
    for (uint32_t bit : FamilyOptionBits)
        if (uint32_t(options) & bit)
            ++members;
    const RecordHandle party = session->getPlayersParty(player);
    const uint32_t partyId = readField(session->getRecordData(party), Fields::Parties::PartyType);
    RecordHandle result = head;
    DataBase* db = session->database;
    for (int m = 0; m < members; ++m) {
        if (types[m] == 0)
            continue;
        const RecordHandle props = session->getPropsIDFromType(types[m], partyId, 0);
        if (!props)
            continue;
        const uint32_t mask =
            readField(session->getRecordData(props), Fields::UnitProperties::ForbiddenMask) | PersonCellBit;
        Point<int> at{0, 0};
        if (!session->getFreePosition(at, *near, Point<int>{1, 1}, mask, FamilySearchLimit))
            continue;
        const RecordHandle unit = session->newUnit(session->getPlayerId(player), props, at, 0, 0);
        // A member the session did not make gets no orientation, marriage or family.
        if (!unit)
            continue;
        writeField(session->database->getRecordData(unit), Fields::Units::Orientation, uint8_t(crtRand() & 7));
        session->setOrientation(unit);
        if (m == 0) {
            result = unit;
        } else if (m == 1) {
            if (result)
                session->marry(result, unit);
        } else {
            db->unlink(session->relations.family2unit, unit, true);
            const RecordHandle family = result ? db->getParent(result, session->relations.family2unit) : 0;
            if (family)
                db->link(session->relations.family2unit, family, unit);
        }
    }
    return result;
}
