// Registers the editor's own answers to what the map view's move and erase
// operations ask (mapview/EditorCalls.h): the current state's session and map
// view, its unit dialog and removal, the undo stack, the frame, the eraser panel.
#pragma once

void installEditorOwnCalls();
