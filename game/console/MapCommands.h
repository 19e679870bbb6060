// Commands that check and reshape the map of the current game session. They
// read no arguments; without a session they change nothing.
#pragma once

#include <string>
#include <vector>

// Destroys every unit and empties the map of the current session.
std::string cmdClearMap(std::vector<std::string>& arguments);
std::string cmdFlattenMap(std::vector<std::string>& arguments);
// Border cells, class-0 cells and their neighbours get height 0; the other
// cells a random walk from their west, north and north-west neighbours.
std::string cmdUnflattenMap(std::vector<std::string>& arguments);
std::string cmdValidateMap(std::vector<std::string>& arguments);
// At most one solid entry (a building, an animal, a resource) per cell: every
// later one is taken off the map and its object destroyed. Entries that name
// no object are logged and kept.
std::string cmdCheckMap(std::vector<std::string>& arguments);
// Refits the straight wall pieces to the ground under them.
std::string cmdCheckWalls(std::vector<std::string>& arguments);
// "1" or "0", never empty: "0" without an editor state.
std::string cmdIsSavegameValid(std::vector<std::string>& arguments);
