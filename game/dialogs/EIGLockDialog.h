// The locks dialog: per player, the unit, building and invention types the
// player may not use. It works on rows of its own, one per shown name and
// kind, and rewrites the players' three lock lists only on "ok".
#pragma once

#include "game/dialogs/EditorDialogBase.h"
#include "game/ui/IGListItemStore.h"

#include <set>
#include <string>
#include <vector>

class EditInGameState;
class IGListBox;

constexpr int32_t LOCK_DIALOG_ID = 60000;

struct LockEntry {
    std::string name;
    std::set<uint32_t> typeIds;
    int32_t kind = 0; // 1 unit, 2 building, 4 invention; others are kept but never shown or written
    bool locked = false;
};

class EIGLockDialog : public EditorDialogBase {
public:
    enum ControlId : int32_t {
        CurrentPlayerId = 100,
        LockedListId = 101,
        BuildingsId = 102,
        UnitsId = 103,
        InventionsId = 104,
        OkId = 105,
        CancelId = 106,
        ResetAllId = 107,
    };

    EIGLockDialog(int32_t id, IGViewBase* parent, Rect rect, std::string caption, bool modal, bool unused);
    ~EIGLockDialog() override;

    // "ok" and "cancel" delete the dialog: nothing may touch it afterwards.
    void onNotify(IGViewBase* sender, int32_t code) override;

    void resetLists();
    void clickedLockList();
    void resetAll();
    void saveChanges();
    // In any of the three lists of the player record (1 to 8), whatever the kind.
    bool isLocked(uint16_t playerIndex, uint16_t typeId);

    std::vector<std::vector<LockEntry>> lockLists;
    int32_t currentPlayer = -1;
    IGListItemStore lockItems{13};
    IGListItemStore playerItems{13};
    int32_t currentKind = 2;

private:
    EditInGameState* editState() const;
    IGListBox* list(int32_t id) const;
    void showKind(int32_t buttonId, int32_t kind);
    std::vector<LockEntry>* shownRows();
};

// Opens the dialog from the menu entry: over the editor's root view, modal.
void openLockDialog();
