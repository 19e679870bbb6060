// The wall tool: lays walls of the player in straight runs, with the wall
// piece of the chosen kind, in the look of the player's party, under the
// pointer and its footprint tinted with a one-cell margin.
#pragma once

#include "game/db/DataBase.h"
#include "game/editor/tools/segment/IGSomethingPlaceMapViewState.h"

#include <cstdint>

class GameSession;

class IGWallPlaceMapViewState : public IGSomethingPlaceMapViewState {
public:
    // Kind 0 lays the plain family, any other kind the 1007 family.
    IGWallPlaceMapViewState(IGMapView* view, uint8_t wallKind, RecordHandle playerRecord);
    ~IGWallPlaceMapViewState() override;

    bool mayBuildAt(const int32_t cell[2]) override;
    void drawPlacingObject(const int32_t cell[2]) override;

    uint8_t wallKind;
    RecordHandle playerRecord;

private:
    GameSession* session();
};

// Pushes a wall placing state of the kind for the player over the view's base state.
void startWallPlacer(IGMapView* view, uint8_t wallType, uint32_t owner);
