// The inventions dialog: per player, which inventions are already made and
// at which technology level the player starts. Marks live in lists of its
// own until "ok"; the level buttons change the session's units at once.
#pragma once

#include "game/db/DataBase.h"
#include "game/dialogs/EditorDialogBase.h"
#include "game/ui/IGListItemStore.h"

#include <string>
#include <vector>

class EditInGameState;
class IGListBox;

constexpr int32_t INVENTIONS_DIALOG_ID = 60001;

struct InventionEntry {
    std::string name;
    uint32_t typeId = 0;
    bool invented = false;
};

class EIGOptions : public EditorDialogBase {
public:
    enum ControlId : int32_t {
        CurrentPlayerId = 100,
        InventionListId = 101,
        TL1Id = 104,
        TL2Id = 105,
        TL3Id = 106,
        OkId = 107,
        CancelId = 108,
    };

    EIGOptions(int32_t id, IGViewBase* parent, Rect rect, std::string caption, bool modal, bool unused);
    ~EIGOptions() override;

    // "ok" and "cancel" delete the dialog: nothing may touch it afterwards.
    void onNotify(IGViewBase* sender, int32_t code) override;

    bool isInvented(uint32_t typeId, RecordHandle player);
    bool isInvented(const std::string& name, RecordHandle player);
    void makeInvention(uint32_t typeId);
    void removeInvention(uint32_t typeId);
    // Sets the shown player to level techLevel + 1 in the session at once.
    void setToTechlevel();
    void checkTechlevel();
    void saveChanges();
    void resetLists();
    void clickedInventionList();

    IGListItemStore playerItems{13};
    IGListItemStore inventionItems{13};
    std::vector<std::vector<InventionEntry>> inventionLists;
    int32_t currentPlayer = -1;
    uint8_t techLevel = 0;

private:
    EditInGameState* editState() const;
    IGListBox* list(int32_t id) const;
    std::vector<InventionEntry>* shownRows();
    RecordHandle shownPlayer() const;
    RecordHandle propertiesOf(uint32_t typeId);
    RecordHandle unitTypeOf(uint32_t typeId);
    void showTechlevel();
    // The invention units of the player, in the session's order.
    std::vector<RecordHandle> inventionUnits(RecordHandle player);
};

// Opens the dialog from the menu entry: over the editor's root view, modal.
void openInventionsDialog();
