// What the game adds around a unit the editor places by hand: the walls a
// gate or wall piece replaces, a settler's family, a building's worker with
// its family and dwelling.
#pragma once

#include "game/session/GameSession.h"

#include <cstdint>

// The option bits 0x04, 0x08 and 0x10 of a placement: a spouse, a first and a second child.
constexpr int32_t FamilyOptionMask = 0x1C;

// Takes down the player's walls that a new unit of the type replaces: a gate
// its cell and the wall cell beside it along its run, a wall piece its cell.
void clearWallsForPlacement(GameSession& session, RecordHandle unitType, const Point<int>& cell,
                            RecordHandle player);
// Makes the head (unless headType is 0, when `head` stands for it) and, for
// each of the option bits 0x04, 0x08 and 0x10, a spouse or a child on free
// cells near `near`. Answers the head.
RecordHandle createFamily(GameSession* session, RecordHandle player, int32_t options, const Point<int>* near,
                          uint16_t headType, RecordHandle head);
// A settler faces a random way and gets the family of the option bits; kings,
// guards and knights get neither. A building, when withWorker is set, gets a
// worker of its first employee type with that family, living in the best
// dwelling near it.
void completePlacedUnit(GameSession& session, RecordHandle unit, const Point<int>& cell, RecordHandle player,
                        int32_t options, bool withWorker);
