// The one building placer of the editor map view, made for each object type
// the user picks in a placer panel and taken off again.
#pragma once

#include "game/db/DataBase.h"
#include "game/core/Point.h"

#include <cstdint>

class EIGMapView;
class IGBuildingPlacer;
class InGameState;

// The placer on the map view; null when none is active.
extern IGBuildingPlacer* currentBuildingPlacer;

// Replaces any earlier placer by one for the type over the map view's base state.
void createNewBuildingPlacer(uint16_t typeId, InGameState* state, uint8_t player, int32_t placing, int32_t options);
// True when a placer was taken off; false when there was none or no running in-game state.
bool destroyCurrentBuildingPlacer();
// The in-game state's map view when it is the editor's, or null.
EIGMapView* editorMapViewOf(InGameState* state);
