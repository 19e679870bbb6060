// The chooser of the actual player's end-user script: the scripts that exist
// for the player's kind, headed by a no-script entry, and the description of
// the chosen one. A choice is written into the player's record at once; the
// title bar's close button ends the dialog.
#pragma once

#include "game/dialogs/EditorDialogBase.h"
#include "game/ui/IGListItemStore.h"

#include <map>
#include <string>

class IGEdit;
class PlayerData;

constexpr int32_t SCRIPT_CHOOSER_ID = 1277;
constexpr int32_t SCRIPT_LIST_ID = 254367;
constexpr int32_t SCRIPT_DESCRIPTION_ID = 254368;

class EndUserScriptChooseDialog : public EditorDialogBase {
public:
    EndUserScriptChooseDialog(int32_t id, IGViewBase* parent, Rect rect, std::string caption, bool modal,
                              bool titleButtons);
    ~EndUserScriptChooseDialog() override;

    void onNotify(IGViewBase* sender, int32_t code) override;
    // Lists "euai_NN.cs" or "euhu_NN.cs" from 01 up to the first missing
    // number (at most 09) and reads their descriptions, which must come in
    // number order, one record per script.
    void loadScriptSettings();
    // Selects and describes the script the player's record names.
    void refresh();

    IGListItemStore scriptStore{13};
    PlayerData* player = nullptr;
    IGEdit* descriptionEdit = nullptr;
    std::map<std::string, std::string> descriptions;
};

// Opens the chooser for the actual player; without one nothing opens.
void chooseEndUserScript();
