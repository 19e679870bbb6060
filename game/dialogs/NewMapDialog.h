// The dialog that replaces the edited map by an empty one covered with the
// chosen terrain class; the players stay. Modal and fixed; it deletes itself
// after cancel or a confirmed create.
#pragma once

#include "game/dialogs/EditorDialogBase.h"

#include <memory>

class ChoiceList;

constexpr int32_t NEW_MAP_DIALOG_ID = 995;

class NewMapDialog : public EditorDialogBase {
public:
    NewMapDialog();
    ~NewMapDialog() override;

    void onNotify(IGViewBase* sender, int32_t code) override;
    // The terrain class of the selected row; a row outside the four counts as water.
    uint8_t selectedTerrainClass() const;

    bool generateStartVillages = false;
    std::unique_ptr<ChoiceList> terrainChoices;
};

void openNewMapDialog();
// 1,024 to 1,535, drawn from the seeded generator.
int32_t newMapResourceDensity();
