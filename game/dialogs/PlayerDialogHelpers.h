// What the players, locks, inventions and diplomacy dialogs share: the
// editor state they work on, the parent they open under, the byte order of
// their lists, the unit types of a party and their shown names, their list
// boxes and rows per player, and letting go of their stores.
#pragma once

#include "game/db/DataBase.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class EditInGameState;
class GameSession;
class GameState;
class IGListBox;
class IGViewBase;

// The dialog's game state as the editor state, else the current one.
EditInGameState* playerDialogState(GameState* state);
// The editor's root view, where the menu opens these dialogs.
IGViewBase* playerDialogParent();
// Unsigned byte order, so that accented letters sort after the ASCII ones.
bool nameBeforeBytes(const std::string& a, const std::string& b);
// The UnitProperties records of the player's party, in the relation's order.
std::vector<RecordHandle> partyProperties(GameSession* session, RecordHandle player);
// The string-table name of a UnitProperties record, else its internal name.
std::string unitPropertiesName(GameSession& session, RecordHandle properties);
// A list box of the dialog's description, through the shared lookup (a log
// line when the description lacks it).
IGListBox* playerDialogList(IGViewBase* root, int32_t id, const char* dialogFile);
// The player the players list box now selects, else current: a selection
// outside the dialog's playerCount lists is passed over.
int32_t pickedPlayer(IGListBox* players, size_t playerCount, int32_t current);
// One player's rows (0 the first), or null past the lists.
template <typename Row>
std::vector<Row>* playerRows(std::vector<std::vector<Row>>& lists, int32_t player)
{
    return player >= 0 && player < int32_t(lists.size()) ? &lists[size_t(player)] : nullptr;
}
// A dialog's teardown, called from its destructor while its item stores still
// live: the list boxes with these ids let go of them, then the editor's views
// are drawn again. Never throws; a failure is traced under 'where'.
void closePlayerDialog(IGViewBase* root, std::initializer_list<int32_t> listIds, const char* where) noexcept;
