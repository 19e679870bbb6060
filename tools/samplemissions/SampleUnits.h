// The units the unit dialog shows, placed beside player 4's start settlement
// of the sample mission: they stand on the map, where a click selects them.
#pragma once

#include "game/db/DataBase.h"

class GameSession;

// A single settler, a married settler with a child, huts with free flats, a
// woodcutter at his hut, a storehouse holding wood and an iron vein with an
// amount; false when one of them found no room.
bool placeUnitDialogUnits(GameSession& session, RecordHandle player);
