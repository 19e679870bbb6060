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

void startBuildingPlacer(const Rect&, uint16_t typeId, EditInGameState*, uint8_t owner, int32_t brushSize,
                         uint32_t options)
{
    logPrintf("placing type %u for player %u (brush %d, options 0x%x): the building placer is not available yet\n",
              unsigned(typeId), unsigned(owner), brushSize, options);
}

void removeBuildingPlacer() {}

void startWallPlacer(IGMapView*, uint8_t wallType, uint32_t)
{
    logPrintf("placing walls of type %u: the wall placing state is not available yet\n", unsigned(wallType));
}

void startRoadPlacer(IGMapView*)
{
    logPrintf("roads: the road placing state is not available yet\n");
}

void setRoadRemoving(IGMapView*, bool) {}
