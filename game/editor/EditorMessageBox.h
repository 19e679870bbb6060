// The editor's modal message boxes: its one fixed message in a box taller
// than the default, the quit and replace questions, the version box and plain
// notices.
#pragma once

#include <string>

// Text 47046 under the title 37500, in a panel 325 pixels high; returns when it is closed.
void showEditorMessageBox();
// Text 39610 with OK and Cancel: 1 OK, anything else Cancel.
int askEditorQuit();
// Text 39611 with OK and Cancel, before another document takes the place of a
// changed one: 1 OK, anything else Cancel.
int askReplaceDocument();
// One OK button.
void showEditorNotice(const std::string& message, const std::string& title);
// The version line with the logo picture, under the title 41187.
void showVersionBox(const std::string& versionLine);
