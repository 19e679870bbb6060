// The players dialog: adds, deletes and renames the players of the edited
// map and sets each one's race, tribe, computer or human, reputation, gods'
// mood and colour. It edits copies of the editor's player records and
// writes them back, into the records and the game session, only on "ok".
#pragma once

#include "game/dialogs/EditorDialogBase.h"
#include "game/state/PlayerData.h"
#include "game/ui/IGListItemStore.h"

#include <memory>
#include <string>
#include <vector>

class EditInGameState;
class IGEdit;
class IGImageResourceBase;
class IGListBox;

constexpr int32_t PLAYERS_DIALOG_ID = 309;

class EIGPlayer : public EditorDialogBase {
public:
    enum ControlId : int32_t {
        PlayersId = 100,
        NewPlayerId = 101,
        DelPlayerId = 102,
        OkId = 103,
        CancelId = 104,
        TribesId = 105,
        RacesId = 106,
        IsAiId = 107,
        GotoPalaceId = 110,
        ReputationId = 111,
        RepuOutId = 112,
        GodsMoodId = 113,
        GodsOutId = 114,
        ColoursId = 115,
        ScriptId = 116,
        NameId = 118,
        TakeoverId = 119,
        ScriptOutId = 120,
    };
    static constexpr int32_t maxPlayers = 8;
    static constexpr int32_t nameEditLength = 32;

    // The title-buttons flag is not used: the dialog closes by "ok" or "cancel".
    EIGPlayer(int32_t id, IGViewBase* parent, Rect rect, std::string caption, bool modal, bool titleButtons);
    ~EIGPlayer() override;

    // "ok" and "cancel" delete the dialog: nothing may touch it afterwards.
    void onNotify(IGViewBase* sender, int32_t code) override;

    // The working copies.
    void initTempPlayers();
    void newPlayer();
    void delPlayer();
    void saveTempPlayers();
    void discardTempPlayers();
    void killPlayersUnits(RecordHandle player);
    // Non-empty names, later copies of a name (A-Z case ignored) get "_".
    void isPlayerNameExisting();

    // The controls and the current copy.
    void resetDialog(int32_t index, bool readBack);
    void resetTribeList();
    void editPlayerToDialog(PlayerData& record);
    void dialogToEditPlayer(PlayerData& record);

    void gotoPalace();
    void loadScript();

    IGListItemStore playerItems{13};
    IGListItemStore raceItems{13};
    IGListItemStore tribeItems{13};
    IGListItemStore aiItems{13};
    IGListItemStore colourItems{13};
    IGEdit* nameEdit = nullptr;
    std::vector<IGImageResourceBase*> colourPictures;
    std::vector<std::unique_ptr<PlayerData>> tempPlayers;
    int32_t tempPlayerCount = 0;
    int32_t currentPlayer = -1;

private:
    EditInGameState* editState() const;
    IGViewBase* control(int32_t id) const;
    IGListBox* list(int32_t id) const;
    int32_t selectionOf(int32_t id) const;
    void setCaption(int32_t id, const std::string& text);
    void showFieldControls(bool on);
    void showControl(int32_t id, bool on);
    // A tribe of a race that neither another copy than `copy` (-1: none) nor a
    // player outside the dialog holds: what the tribe list offers, what a new copy takes.
    bool offersTribe(RecordHandle tribe, int32_t copy) const;
    RecordHandle raceAt(int32_t position);
    std::string displayName(RecordHandle record) const;
    void computerOrHumanChanged();
    void nameEntered();
};

// Opens the dialog from the menu entry: over the editor's root view, modal.
void openPlayersDialog();
