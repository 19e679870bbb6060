// The editor's options dialog, in the least form the editor needs of it: in
// modes 1 and 2 it asks for the archive, and in mode 2 it saves the document
// there under the archive's name.
#pragma once

#include "functional/render/Rect.h"

#include <cstdint>

class IGViewBase;

constexpr int32_t EDITOR_OPTIONS_SAVE = 2;
constexpr const char* DEFAULT_SAVE_SLOT = "sav0";

// 0 when the archive choice was cancelled, else 1.
int32_t openEditorOptions(IGViewBase* parent, const Rect& rect, int32_t mode, int32_t documentKind);
