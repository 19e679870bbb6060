// The dialog's message box: a small window of its own with the text and one
// OK button, modal to the dialog: until it is closed the dialog and the
// preview are only repainted and take no input.
#pragma once

#include "briefimp/BitmapFont.h"

#include "platform/PictureWindow.h"

#include <functional>
#include <string>

// Shows the box centred over the frame (x, y, width, height) and returns when
// it is closed. Events of other windows go to `others`, input excluded.
void runMessageWindow(const std::string& caption, const std::string& text, bool error, const BitmapFont& font,
                      int x, int y, int width, int height, const std::function<void(const platform::PictureEvent&)>& others);
