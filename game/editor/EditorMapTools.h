// Points the map tools' table of editor calls (game/mapview/EditorCalls.h)
// at the editor frame, the undo stack and the eraser panel's choices.
#pragma once

void installEditorCalls();
