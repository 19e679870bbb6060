// The editor's frame as far as its dialogs reach it: the three bars that a
// modal dialog switches off, the status bar's tool icon and text, the bar
// font and the screen rectangle that bounds every dialog's moves.
#pragma once

#include "functional/render/Rect.h"

#include <string>

class BitMapFont;
class EditorMenuBar;
class GameSession;
class IGViewBase;

class EditorEnvironment {
public:
    // Sets the active flag of the tool bar, the status bar and the menu bar, each that exists.
    void allowUserInput(bool allow);

    IGViewBase* toolBar = nullptr;
    IGViewBase* statusBar = nullptr;
    EditorMenuBar* menuBar = nullptr;
    GameSession* gameSession = nullptr;
    std::string statusToolIcon;
    std::string statusText;
};

// Null before the editor starts and after it has shut down.
extern EditorEnvironment* editorEnvironment;

// {0, 0, screen width, screen height}, set when the editor starts.
extern Rect editorScreenRect;

// The font of dialog captions and menu rows ("albertus_M_10"); null when it cannot be read.
extern BitMapFont* barFont;
void loadBarFont();

// The status bar's tool icon and text; nothing happens without an editor.
void resetEditorStatusbarTool(const std::string& iconFileName);
void setEditorStatusbarText(const std::string& text);
