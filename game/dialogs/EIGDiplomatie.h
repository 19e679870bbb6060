// The diplomacy dialog: peace or war between every two of the editor's
// players. It reads all pair states when it opens, toggles them in a matrix
// of its own and writes them to the game session only on "ok".
#pragma once

#include "game/dialogs/EditorDialogBase.h"
#include "game/ui/IGListItemStore.h"

#include <array>
#include <cstdint>
#include <string>

class EditInGameState;
class IGListBox;

constexpr int32_t DIPLOMACY_DIALOG_ID = 60001;

class EIGDiplomatie : public EditorDialogBase {
public:
    enum ControlId : int32_t { PlayerListId = 100, OtherListId = 101, OkId = 102, CancelId = 103 };
    static constexpr int32_t maxPlayers = 8;
    static constexpr uint8_t Peace = 2;
    static constexpr uint8_t War = 3;

    EIGDiplomatie(int32_t id, IGViewBase* parent, Rect rect, std::string caption, bool modal, bool unused);
    ~EIGDiplomatie() override;

    // "ok" and "cancel" delete the dialog: nothing may touch it afterwards.
    void onNotify(IGViewBase* sender, int32_t code) override;

    void initTempData();
    void setPlayer();
    void otherListBoxClicked();
    void saveChanges();
    // The state of records i and j (1 to the player count).
    uint8_t pairState(int32_t i, int32_t j) const { return tempData[size_t((i - 1) * maxPlayers + (j - 1))]; }

    IGListItemStore playerItems{13};
    IGListItemStore otherItems{13};
    std::array<uint8_t, maxPlayers * maxPlayers> tempData{};

private:
    EditInGameState* editState() const;
    IGListBox* list(int32_t id) const;
    int32_t playerCount() const;
    // The row of the chosen player, -1 while none is chosen.
    int32_t chosenRow() const;
};

// Opens the dialog from the menu entry: over the editor's root view, modal.
void openDiplomacyDialog();
