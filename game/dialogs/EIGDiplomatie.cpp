/*
 * Edits peace or war between the editor's players. The constructor loads the dialog, fills the
 * player list and copies every pair relation from the game session into tempData. Choosing a
 * player rebuilds the list of the others with their state, and clicking one of them flips that
 * pair in both directions. Only "ok" calls saveChanges, which pushes the matrix back to the
 * session; both "ok" and "cancel" delete the dialog.
 */
#include "game/dialogs/EIGDiplomatie.h"

#include "functional/dialog/DialogSymbolTable.h"
#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "functional/fs/StringTable.h"
#include "game/dialogs/DialogLoader.h"
#include "game/dialogs/PlayerDialogHelpers.h"
#include "game/session/GameSession.h"
#include "game/state/EditInGameState.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGViewEnvironment.h"
#include "game/ui/SkinColours.h"

#include <algorithm>

namespace {

constexpr const char* DialogFile = "diplomatie1024.dlg";
constexpr uint16_t OtherColour = 0xFF66;

// Adds one row in the list colour, with a zero shadow offset.
void addRow(IGListItemStore& store, const std::string& text)
{
    const Point<int> noShadow{0, 0};
    store.addItem(text, -1, 0, ListItemColour, nullptr, -1, nullptr, &noShadow);
}

} // namespace

EIGDiplomatie::EIGDiplomatie(int32_t id, IGViewBase* parent, Rect rect, std::string caption, bool modal, bool)
    : EditorDialogBase(id, parent, rect, std::move(caption), modal, false)
{
    TraceScope scope("EIGDiplomatie::EIGDiplomatie");
    // Names must be registered before loadDialog so its creators can resolve them, and are cleared
    // right after.
    registerDialogSymbol("playerlist", PlayerListId);
    registerDialogSymbol("otherlist", OtherListId);
    registerDialogSymbol("ok", OkId);
    registerDialogSymbol("cancel", CancelId);
    // The root covers the dialog from its own origin, so only the size of rect is used.
    const Rect local{0, 0, rect.width, rect.height};
    dialogRoot = loadDialog(DialogFile, this, &local);
    clearDialogSymbols();
    if (IGListBox* players = list(PlayerListId)) {
        players->setItemStore(&playerItems);
        players->setShowFrame(true, ListFrameColour);
    }
    if (IGListBox* others = list(OtherListId)) {
        others->setItemStore(&otherItems);
        others->setShowFrame(true, ListFrameColour);
        others->setBrightHighlight(true);
    }
    EditInGameState* state = editState();
    const int32_t count = playerCount();
    // Player records start at index 1, so record k becomes list row k-1.
    for (int32_t k = 1; k <= count; ++k)
        addRow(playerItems, state->players[size_t(k)].getName());
    // With no player chosen yet the dialog starts on the first.
    if (IGListBox* players = list(PlayerListId))
        players->setSelection(count > 0 ? std::clamp(state->actualPlayer - 1, 0, count - 1) : -1);
    // tempData must be filled before setPlayer, which reads pairState for the selected row.
    initTempData();
    setPlayer();
}

EIGDiplomatie::~EIGDiplomatie()
{
    closePlayerDialog(dialogRoot, {PlayerListId, OtherListId}, "EIGDiplomatie::~EIGDiplomatie");
}

EditInGameState* EIGDiplomatie::editState() const
{
    return playerDialogState(gameState);
}

IGListBox* EIGDiplomatie::list(int32_t id) const
{
    return playerDialogList(dialogRoot, id, DialogFile);
}

int32_t EIGDiplomatie::playerCount() const
{
    EditInGameState* state = editState();
    // Clamped to 0..8 so every index into tempData stays inside the 8 by 8 matrix; a missing state
    // gives 0.
    return state ? std::clamp(state->playerCount, 0, maxPlayers) : 0;
}

int32_t EIGDiplomatie::chosenRow() const
{
    IGListBox* players = list(PlayerListId);
    const int32_t row = players ? players->getSelection() : -1;
    // A selection past the player count counts as no choice.
    return row >= 0 && row < playerCount() ? row : -1;
}

void EIGDiplomatie::onNotify(IGViewBase* sender, int32_t code)
{
    TraceScope scope("EIGDiplomatie::onNotify");
    if (!sender)
        return;
    if (sender->id == PlayerListId && code == 10) {
        setPlayer();
    } else if (sender->id == OtherListId && code == 10) {
        otherListBoxClicked();
    } else if (sender->id == OkId && code == 2) {
        // Changes are written before the delete, and the method returns without touching members
        // afterwards.
        saveChanges();
        delete this;
    } else if (sender->id == CancelId && code == 2) {
        delete this;
    }
}

void EIGDiplomatie::initTempData()
{
    TraceScope scope("EIGDiplomatie::initTempData");
    // Cells of players beyond the count stay zero.
    tempData.fill(0);
    EditInGameState* state = editState();
    const int32_t count = playerCount();
    if (!gameSession || count == 0)
        return;
    // Every ordered pair is read, the diagonal included, into row i-1 and column j-1: records 2
    // and 3 land in cell 1*8+2 = 10.
    for (int32_t i = 1; i <= count; ++i)
        for (int32_t j = 1; j <= count; ++j)
            tempData[size_t((i - 1) * maxPlayers + (j - 1))] = uint8_t(gameSession->getDiplomaticRelation(
                state->players[size_t(i)].playerHandle, state->players[size_t(j)].playerHandle));
}

void EIGDiplomatie::setPlayer()
{
    TraceScope scope("EIGDiplomatie::setPlayer");
    otherItems.clear();
    const int32_t chosen = chosenRow();
    EditInGameState* state = editState();
    // With no chosen player the loop body never runs, leaving the other list empty.
    for (int32_t j = 1; chosen >= 0 && j <= playerCount(); ++j) {
        if (j == chosen + 1)
            continue;
        // Any value other than Peace, War included, gets the second text and the other colour.
        const bool peace = pairState(chosen + 1, j) == Peace;
        addRow(otherItems,
               state->players[size_t(j)].getName() + " - " + loadTableString(peace ? 41130 : 41131));
        otherItems.setItemColor(otherItems.getItemCount() - 1, peace ? ListItemWhite : OtherColour);
    }
    // Cleared so a following click is a fresh pick.
    if (IGListBox* others = list(OtherListId))
        others->setSelection(-1);
}

void EIGDiplomatie::otherListBoxClicked()
{
    TraceScope scope("EIGDiplomatie::otherListBoxClicked");
    const int32_t a = chosenRow();
    IGListBox* others = list(OtherListId);
    int32_t b = others ? others->getSelection() : -1;
    if (a < 0 || b < 0)
        return;
    // The other list skips the chosen player, so rows at or after its position shift by one: with
    // a = 1, other row 1 is player row 2, while other row 0 stays player row 0.
    if (b >= a)
        ++b;
    if (b >= playerCount())
        return;
    // Peace becomes War and every other value becomes Peace; both cells of the pair are written so
    // the pair stays symmetric.
    const uint8_t next = tempData[size_t(a * maxPlayers + b)] == Peace ? War : Peace;
    tempData[size_t(b * maxPlayers + a)] = next;
    tempData[size_t(a * maxPlayers + b)] = next;
    // Rebuilds the other list so the new state shows at once; this also clears its selection.
    setPlayer();
}

void EIGDiplomatie::saveChanges()
{
    TraceScope scope("EIGDiplomatie::saveChanges");
    EditInGameState* state = editState();
    const int32_t count = playerCount();
    if (!gameSession || !state)
        return;
    // Only pairs with j at or above i are written, each with the value in row i-1, column j-1,
    // diagonal included.
    for (int32_t i = 1; i <= count; ++i)
        for (int32_t j = i; j <= count; ++j)
            gameSession->setDiplomaticRelation(state->players[size_t(i)].playerHandle,
                                               state->players[size_t(j)].playerHandle, pairState(i, j));
}

void openDiplomacyDialog()
{
    IGViewBase* root = playerDialogParent();
    // The pointer is not kept; the dialog is freed by its own "ok" or "cancel" handling.
    new (TRACKED("EditorMenuBar::onNotify EIGDiplomatie"))
        EIGDiplomatie(DIPLOMACY_DIALOG_ID, root, Rect{100, 100, 400, 225}, loadTableString(41105), true, true);
}
