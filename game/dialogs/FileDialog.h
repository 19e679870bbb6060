// Asks the user for a file name with the modal file chooser. Whoever cannot
// show the chooser (tests of its callers) installs an answer in its place.
#pragma once

#include "game/dialogs/CmpFileDialog.h"

#include <functional>
#include <string>

using FileDialogAnswer = std::function<std::string(const std::string& folder, const std::string& currentName,
                                                   const std::string& pattern, bool editable)>;

// Null brings the chooser back.
void setFileDialogAnswer(FileDialogAnswer answer);

// The chooser's text at "ok" (a listed name without the folder, or a typed
// one), the empty text at "cancel". Without a user to ask it logs a line and
// answers the empty text at once.
std::string displayFileDialog(const FileDialogRequest& request, bool editable);
