#include "game/dialogs/EditorOptions.h"

#include "game/main/Configuration.h"
#include "game/state/EditInGameState.h"

#include <filesystem>
#include <string>

int32_t openEditorOptions(IGViewBase*, const Rect&, int32_t mode, int32_t documentKind)
{
    EditInGameState* state = currentEditState();
    if (!state || (mode != 1 && mode != EDITOR_OPTIONS_SAVE))
        return 0;
    const std::string folder =
        documentKind == DOCUMENT_MISSION ? theConfiguration.missionsFolder : theConfiguration.mapsFolder;
    const std::string path = state->chooseMissionArchive(mode, folder);
    if (path.empty())
        return 0;
    if (mode == EDITOR_OPTIONS_SAVE) {
        const std::string name = state->mapName.empty() ? std::filesystem::path(path).stem().string() : state->mapName;
        state->saveDocument(path, name, DEFAULT_SAVE_SLOT);
    }
    return 1;
}
