// The one building placer of the editor map view, made for each object type
// the user picks in a placer panel and taken off again; and the families the
// placer gives the settlers and workers it places.
#pragma once

#include "game/db/DataBase.h"
#include "game/core/Point.h"

#include <cstdint>

class EIGMapView;
class GameSession;
class IGBuildingPlacer;
class InGameState;

// The placer on the map view; null when none is active.
extern IGBuildingPlacer* currentBuildingPlacer;

// Replaces any earlier placer by one for the type over the map view's base state.
void createNewBuildingPlacer(uint16_t typeId, InGameState* state, uint8_t player, int32_t placing, int32_t options);
// True when a placer was taken off; false when there was none or no running in-game state.
bool destroyCurrentBuildingPlacer();
// Makes the head (unless headType is 0, when `head` stands for it) and, for
// each of the option bits 0x04, 0x08 and 0x10, a spouse or a child on free
// cells near `near`. Answers the head.
RecordHandle createFamily(GameSession* session, RecordHandle player, int32_t options, const Point<int>* near,
                          uint16_t headType, RecordHandle head);
// The in-game state's map view when it is the editor's, or null.
EIGMapView* editorMapViewOf(InGameState* state);
