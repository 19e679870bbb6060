#include "game/editor/EditorMapTools.h"

#include "functional/framework/Log.h"

// The map's move and erase tools are not part of the editor yet: starting
// one says so, and their replays cannot be done.
void startEditorEraser(IGMapView*)
{
    logPrintf("eraser: the map's erase tool is not available yet\n");
}

void startEditorMover(IGMapView*)
{
    logPrintf("move: the map's move tool is not available yet\n");
}

bool replayMove(const UndoAction&)
{
    return false;
}

bool replayErase(const UndoAction&)
{
    return false;
}
