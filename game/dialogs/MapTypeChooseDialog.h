// The dialog in which the user makes the open document a mission or an
// infinite map: three buttons from "placer.dlg" and two texts explaining the
// kinds. Modal and fixed; it deletes itself when one of the buttons is clicked.
#pragma once

#include "game/dialogs/EditorDialogBase.h"

constexpr int32_t MAP_TYPE_DIALOG_ID = 998;

class MapTypeChooseDialog : public EditorDialogBase {
public:
    explicit MapTypeChooseDialog(Rect rect);
    ~MapTypeChooseDialog() override;

    void onNotify(IGViewBase* sender, int32_t code) override;

    // False when the description lacks one of the three buttons.
    bool usable = false;
};

// Opens the dialog in the middle of the display under the editor's root view;
// without an editor frame, or when the description lacks a button, nothing opens.
void openMapTypeChooseDialog();
