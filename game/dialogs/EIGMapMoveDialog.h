// Shifts the whole map by an offset: after a move cell (x, y) holds the
// landscape, roads and objects of cell (x + xoffset, y + yoffset); the strips
// left behind become flat terrain type 0. Nothing in the editor opens it.
#pragma once

#include "game/dialogs/EditorDialogBase.h"

#include <cstdint>

class IGAlphaImage;
class IGEdit;

class EIGMapMoveDialog : public EditorDialogBase {
public:
    static constexpr int32_t XOffsetId = 100;
    static constexpr int32_t YOffsetId = 101;
    static constexpr int32_t OkId = 102;
    static constexpr int32_t CancelId = 103;

    EIGMapMoveDialog(int32_t id, IGViewBase* parent, Rect rect, std::string caption, bool modal, bool titleButtons);
    ~EIGMapMoveDialog() override;

    void onNotify(IGViewBase* sender, int32_t code) override;

    // The field's number, written back into the field as it was read.
    static int32_t intFromIGEdit(IGEdit* field);
    static void moveMap(int32_t xoffset, int32_t yoffset);

    IGAlphaImage* root = nullptr;
};
