// The editor's modal text prompt: a box with one edit field, OK and Cancel,
// and no label; what is asked must be clear from the situation or from the
// text put into the field. promptForText owns the box and runs it.
#pragma once

#include "game/dialogs/EditorDialogBase.h"

#include <cstdint>
#include <string>

class IGCoolButton;
class IGEdit;

constexpr int32_t MODAL_DIALOG_ID = 30000;

class IGEditMessageBox : public EditorDialogBase {
public:
    static constexpr int32_t EDIT_ID = 100;
    static constexpr int32_t OK_ID = 101;
    static constexpr int32_t CANCEL_ID = 102;

    IGEditMessageBox(int32_t id, IGViewBase* parent, const Rect& rect, bool multiLine, std::string text,
                     int32_t filter);
    ~IGEditMessageBox() override;

    void onNotify(IGViewBase* sender, int32_t code) override;

    IGEdit* edit = nullptr;
    IGCoolButton* okButton = nullptr;
    IGCoolButton* cancelButton = nullptr;
    bool done = false;
    std::string result;
};

// The box's place: centred on the display, whose halves are taken first.
Rect editMessageBoxRect();

// The field's text at OK (or Enter), the empty text at Cancel. maxLength
// limits typing only: a longer initial text is shown and returned whole.
// Without a user to ask it logs a line and answers the empty text at once.
std::string promptForText(bool multiLine, int32_t maxLength, std::string initialText, int32_t filter);
