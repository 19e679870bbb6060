#include "game/dialogs/EIGUnitDialog.h"

EIGUnitDialog::EIGUnitDialog(int32_t id, IGViewBase* parent, const Rect& rect, const std::string& caption,
                             ObjectId objectId)
    : EditorDialogBase(id, parent, rect, caption, false, true), objectId(objectId)
{
}
