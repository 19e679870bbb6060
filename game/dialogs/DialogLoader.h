// Builds a dialog's widgets from its description file (".dlg"): a root
// picture view with id 60000 under the parent, and one control per record,
// made by the creator of the record's "Control-Type". The dialog registers
// its control names before and clears them right after, then finds its
// controls with childFromID on the root.
#pragma once

#include "functional/render/Rect.h"

#include <cstdint>
#include <string>

class IGAlphaImage;
class IGViewBase;

constexpr int32_t dialogRootId = 60000;

// Never null. A missing file gives a root without children.
IGAlphaImage* loadDialog(const std::string& fileName, IGViewBase* parent, const Rect* rect);

// childFromID on a dialog's root for a control its description should hold;
// a control the description lacks is logged with the file and id and gives null.
IGViewBase* dialogControl(IGViewBase* root, int32_t id, const char* fileName);
