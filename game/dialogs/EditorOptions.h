// The one way into the options dialog: mode 0 opens its settings page, mode 1
// loads and mode 2 saves, each after the user chose an archive of the kind's
// folder.
#pragma once

#include "functional/render/Rect.h"

#include <cstdint>

class IGViewBase;

constexpr int32_t EDITOR_OPTIONS_SAVE = 2;
constexpr const char* DEFAULT_SAVE_SLOT = "sav0";
// Every caller opens the dialog at this size; it centres itself.
constexpr Rect OptionsDialogRect{0, 0, 525, 375};

// 1 when the dialog was made; 0 when no archive was chosen (or its path was too long).
int32_t openEditorOptions(IGViewBase* parent, const Rect& rect, int32_t mode, int32_t documentKind);
