#include "game/editor/EditorDocument.h"

#include "functional/framework/Game.h"
#include "functional/framework/Log.h"
#include "game/state/EditInGameState.h"

EditInGameState* currentEditorState()
{
    return theGame ? dynamic_cast<EditInGameState*>(theGame->getCurrentState()) : nullptr;
}

int32_t editorDocumentKind(const EditInGameState*)
{
    return 0;
}

int32_t editorPlayerCount(const EditInGameState*)
{
    return 0;
}

int32_t editorActualPlayer(const EditInGameState*)
{
    return 0;
}

std::string editorPlayerName(const EditInGameState*, int32_t)
{
    return {};
}

uint32_t editorPlayerRecord(const EditInGameState*, int32_t)
{
    return 0;
}

bool editorFullscreenOn(const EditInGameState*)
{
    return false;
}

void editorSetActualPlayer(EditInGameState*, int32_t) {}

void editorScrollToStartPos(EditInGameState*, int32_t) {}

bool switchEditorMode(int32_t kind)
{
    logPrintf("switch editor mode to %d: not available yet\n", kind);
    return false;
}

void editorQuickSave(EditInGameState*)
{
    logPrintf("quick save: not available yet\n");
}

void editorQuit(EditInGameState* state)
{
    if (state)
        state->quit();
}

bool editorConditionHasGoals(const EditInGameState*)
{
    return false;
}

namespace {
// Until the editor state keeps it, the size lives here for the whole run.
int32_t terrainBrushSizeOfRun = 4;
} // namespace

int32_t editorTerrainBrushSize(const EditInGameState*)
{
    return terrainBrushSizeOfRun;
}

void setEditorTerrainBrushSize(EditInGameState*, int32_t size)
{
    terrainBrushSizeOfRun = size;
}
