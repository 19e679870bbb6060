// What the players, locks, inventions and diplomacy dialogs share: the
// editor state they work on, the parent they open under, the byte order of
// their lists, a unit type's shown name, and letting go of their stores.
#pragma once

#include "game/db/DataBase.h"

#include <cstdint>
#include <initializer_list>
#include <string>

class EditInGameState;
class GameSession;
class GameState;
class IGViewBase;

// The dialog's game state as the editor state, else the current one.
EditInGameState* playerDialogState(GameState* state);
// The editor's root view, where the menu opens these dialogs.
IGViewBase* playerDialogParent();
// Unsigned byte order, so that accented letters sort after the ASCII ones.
bool nameBeforeBytes(const std::string& a, const std::string& b);
// The string-table name of a UnitProperties record, else its internal name.
std::string unitPropertiesName(GameSession& session, RecordHandle properties);
// Detaches the list boxes with these ids from their item stores, which the
// dialog deletes before its child views go.
void detachItemStores(IGViewBase* root, std::initializer_list<int32_t> listIds);
