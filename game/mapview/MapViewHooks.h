// Connects the map drawing to the drawing context and the game session: the
// frame end of the property cache, the water refresh, the cache's release
// when a game shuts down, and the console command "check-order".
#pragma once

#include <string>
#include <vector>

class GameSession;

// The session "check-order" orders; the in-game state sets it.
extern GameSession* drawOrderSession;

void installMapViewHooks();
// Only the session's shutdown hook that drops the property cache: its records
// point into the graphics groups the shutdown frees.
void installPropertyCacheRelease();
// Answers the empty text; builds and drops the draw list of the whole map.
std::string cmdCheckOrder(std::vector<std::string>& arguments);
