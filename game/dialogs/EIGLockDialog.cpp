/*
 * Edits per-player locks on unit, building and invention types. The constructor groups each
 * player's unit property records into rows by name and kind, sorted by name, and marks a row
 * locked when its first type id sits in any of the player's lock lists. The player list and the
 * kind buttons only change which rows resetLists shows. Clicks toggle a row's flag, "reset all"
 * clears every flag, and only "ok" rewrites the three lock lists from the flags before the dialog
 * deletes itself.
 */
#include "game/dialogs/EIGLockDialog.h"

#include "functional/dialog/DialogSymbolTable.h"
#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "functional/fs/StringTable.h"
#include "game/dialogs/DialogLoader.h"
#include "game/dialogs/PlayerDialogHelpers.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"
#include "game/state/EditInGameState.h"
#include "game/state/ListSkin.h"
#include "game/ui/IGButton.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGViewEnvironment.h"
#include "game/ui/SkinColours.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* DialogFile = "eiglock1024.dlg";
constexpr uint16_t LockedColour = 0xFF00;

// Maps a kind to the list that saveChanges fills; any other kind gives null, so rows of that kind
// are never written.
std::vector<uint16_t>* listOfKind(PlayerData& record, int32_t kind)
{
    switch (kind) {
    case 1:
        return &record.lockedUnits;
    case 2:
        return &record.lockedBuildings;
    case 4:
        return &record.lockedInventions;
    default:
        return nullptr;
    }
}

} // namespace

EIGLockDialog::EIGLockDialog(int32_t id, IGViewBase* parent, Rect rect, std::string caption, bool modal, bool)
    : EditorDialogBase(id, parent, rect, std::move(caption), modal, false)
{
    TraceScope scope("EIGLockDialog::EIGLockDialog");
    const struct {
        const char* name;
        int32_t id;
    } symbols[] = {{"currentplayer", CurrentPlayerId}, {"lockedlist", LockedListId}, {"buildings", BuildingsId},
                   {"units", UnitsId},                 {"inventions", InventionsId}, {"ok", OkId},
                   {"cancel", CancelId},               {"resetall", ResetAllId}};
    // Registered before loadDialog so creators can resolve the names, and cleared straight after.
    for (const auto& s : symbols)
        registerDialogSymbol(s.name, s.id);
    const Rect local{0, 0, rect.width, rect.height};
    dialogRoot = loadDialog(DialogFile, this, &local);
    clearDialogSymbols();
    if (IGListBox* locked = list(LockedListId)) {
        skinListBox(locked, &lockItems);
        locked->setShowFrame(true, ListFrameColour);
        locked->setBrightHighlight(true);
    }
    if (IGListBox* players = list(CurrentPlayerId)) {
        skinListBox(players, &playerItems);
        players->setShowFrame(true, ListFrameColour);
        players->setBrightHighlight(false);
    }
    // The dialog opens on buildings, matching the initial currentKind of 2.
    showKind(BuildingsId, 2);
    EditInGameState* state = editState();
    // Records run from 1, so at most EDITOR_PLAYER_RECORDS - 1 players are read.
    const int32_t count = state ? std::clamp(state->playerCount, 0, EDITOR_PLAYER_RECORDS - 1) : 0;
    // With no player chosen yet the dialog starts on the first.
    currentPlayer = count > 0 ? std::clamp(state->actualPlayer - 1, 0, count - 1) : -1;
    for (int32_t p = 1; p <= count; ++p) {
        PlayerData& record = state->players[size_t(p)];
        // Player p fills list row p-1 and lockLists entry p-1, keeping both in step with
        // currentPlayer.
        playerItems.addItem(record.getName(), -1, 0, ListItemColour, nullptr, 0, nullptr, nullptr);
        std::vector<LockEntry> rows;
        for (RecordHandle r : partyProperties(gameSession, record.playerHandle)) {
            const void* data = gameSession->getRecordData(r);
            const uint16_t typeId = readField(data, Fields::UnitProperties::TypeId);
            const int32_t kind = readField(data, Fields::UnitProperties::UnitClass);
            const std::string name = unitPropertiesName(*gameSession, r);
            // Rows stay sorted by nameBeforeBytes: at is the first row whose name is not before
            // this one, so all rows with an equal name start there.
            auto at = std::find_if(rows.begin(), rows.end(),
                                   [&](const LockEntry& row) { return !nameBeforeBytes(row.name, name); });
            auto same = at;
            // Among equal names, looks for a row of the same kind; a name shared by two kinds
            // stays two rows.
            while (same != rows.end() && same->name == name && same->kind != kind)
                ++same;
            if (same != rows.end() && same->name == name) {
                // Records sharing name and kind collapse into one row: two records named "Archer"
                // of kind 1 with type ids 5 and 9 give one row holding {5, 9}.
                same->typeIds.insert(typeId);
                continue;
            }
            // A new row goes before any rows with the same name; its flag comes from this first
            // type id, whichever of the three lists holds it.
            rows.insert(at, LockEntry{name, {typeId}, kind, isLocked(uint16_t(p), typeId)});
        }
        lockLists.push_back(std::move(rows));
    }
    if (IGListBox* players = list(CurrentPlayerId))
        players->setSelection(currentPlayer);
    // Fills the visible list for the starting player and kind.
    resetLists();
}

EIGLockDialog::~EIGLockDialog()
{
    closePlayerDialog(dialogRoot, {LockedListId, CurrentPlayerId}, "EIGLockDialog::~EIGLockDialog");
}

EditInGameState* EIGLockDialog::editState() const
{
    return playerDialogState(gameState);
}

IGListBox* EIGLockDialog::list(int32_t id) const
{
    return playerDialogList(dialogRoot, id, DialogFile);
}

std::vector<LockEntry>* EIGLockDialog::shownRows()
{
    return playerRows(lockLists, currentPlayer);
}

void EIGLockDialog::showKind(int32_t buttonId, int32_t kind)
{
    // Only the requested button is checked, and only if it is a toggle; the other two are
    // unchecked.
    for (int32_t id : {BuildingsId, UnitsId, InventionsId})
        if (auto* button = dynamic_cast<IGButton*>(dialogControl(dialogRoot, id, DialogFile)))
            button->checked = id == buttonId && button->toggle;
    currentKind = kind;
}

void EIGLockDialog::onNotify(IGViewBase* sender, int32_t code)
{
    TraceScope scope("EIGLockDialog::onNotify");
    if (!sender)
        return;
    const int32_t id = sender->id;
    if (id == CurrentPlayerId && code == 10) {
        currentPlayer = pickedPlayer(list(CurrentPlayerId), lockLists.size(), currentPlayer);
        // Rebuilt after every player change because resetLists reads currentPlayer.
        resetLists();
    } else if (id == LockedListId && code == 10) {
        clickedLockList();
        resetLists();
    } else if ((id == BuildingsId || id == UnitsId || id == InventionsId) && code == 2) {
        // Buildings map to kind 2, units to 1 and inventions to 4, the values listOfKind accepts.
        showKind(id, id == BuildingsId ? 2 : id == UnitsId ? 1 : 4);
        if (IGListBox* locked = list(LockedListId))
            locked->scrollTo(0);
        resetLists();
    } else if (id == OkId && code == 2) {
        saveChanges();
        // Saved before the delete; nothing touches members afterwards.
        delete this;
    } else if (id == CancelId && code == 2) {
        delete this;
    } else if (id == ResetAllId && code == 2) {
        resetAll();
    }
}

void EIGLockDialog::resetLists()
{
    TraceScope scope("EIGLockDialog::resetLists");
    lockItems.clear();
    std::vector<LockEntry>* rows = shownRows();
    if (!rows)
        return;
    for (const LockEntry& row : *rows) {
        // Only rows of the current kind are shown, in their sorted order; clickedLockList relies
        // on this same filter and order to map a list row back to its entry.
        if (row.kind != currentKind)
            continue;
        const int32_t item = lockItems.addItem(row.name, -1, 0, ListItemColour, nullptr, 0, nullptr, nullptr);
        lockItems.setItemColor(item, row.locked ? LockedColour : ListItemWhite);
    }
}

void EIGLockDialog::clickedLockList()
{
    TraceScope scope("EIGLockDialog::clickedLockList");
    IGListBox* locked = list(LockedListId);
    const int32_t index = locked ? locked->getSelection() : -1;
    std::vector<LockEntry>* rows = shownRows();
    if (index < 0 || !rows)
        return;
    int32_t position = 0;
    for (LockEntry& row : *rows) {
        if (row.kind != currentKind)
            continue;
        // Counts shown rows only, so list index 2 is the third row of the current kind; an index
        // past them toggles nothing.
        if (position++ == index) {
            row.locked = !row.locked;
            break;
        }
    }
    // Cleared so the same row can be clicked again.
    locked->setSelection(-1);
}

void EIGLockDialog::resetAll()
{
    // Clears the flags of every player and kind, not only the shown ones; nothing reaches the
    // records before "ok".
    for (auto& rows : lockLists)
        for (LockEntry& row : rows)
            row.locked = false;
    resetLists();
}

void EIGLockDialog::saveChanges()
{
    TraceScope scope("EIGLockDialog::saveChanges");
    EditInGameState* state = editState();
    if (!state)
        return;
    for (size_t p = 1; p <= lockLists.size() && p < size_t(EDITOR_PLAYER_RECORDS); ++p) {
        PlayerData& record = state->players[p];
        // All three lists are emptied first, so a type ends up locked only if a locked row holds
        // it.
        record.lockedBuildings.clear();
        record.lockedInventions.clear();
        record.lockedUnits.clear();
        // Each locked row adds all its type ids; rows of other kinds give no target and add
        // nothing.
        for (const LockEntry& row : lockLists[p - 1])
            if (std::vector<uint16_t>* target = row.locked ? listOfKind(record, row.kind) : nullptr)
                for (uint32_t typeId : row.typeIds)
                    target->push_back(uint16_t(typeId));
    }
}

bool EIGLockDialog::isLocked(uint16_t playerIndex, uint16_t typeId)
{
    TraceScope scope("EIGLockDialog::isLocked");
    EditInGameState* state = editState();
    // Indices outside 1 to EDITOR_PLAYER_RECORDS - 1 count as unlocked.
    if (!state || playerIndex < 1 || playerIndex >= EDITOR_PLAYER_RECORDS)
        return false;
    PlayerData& record = state->players[playerIndex];
    for (const std::vector<uint16_t>* ids : {&record.lockedBuildings, &record.lockedInventions, &record.lockedUnits})
        if (std::find(ids->begin(), ids->end(), typeId) != ids->end())
            return true;
    return false;
}

void openLockDialog()
{
    IGViewBase* root = playerDialogParent();
    // The pointer is not kept; the dialog is freed by its own "ok" or "cancel" handling.
    new (TRACKED("EditorMenuBar::onNotify EIGLockDialog"))
        EIGLockDialog(LOCK_DIALOG_ID, root, Rect{100, 100, 325, 430}, loadTableString(41119), true, true);
}
