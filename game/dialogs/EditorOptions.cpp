/*
 * Opens the editor options dialog, first asking the edit state for an archive path when the dialog
 * is opened to load or to save. The folder offered depends on the kind of document, and any other
 * kind gets an empty folder. A cancelled choice or an over-long path means no dialog is created.
 */
#include "game/dialogs/EditorOptions.h"

#include "functional/framework/Log.h"
#include "functional/framework/TrackedHeap.h"
#include "game/dialogs/IGEditorOptions.h"
#include "game/main/Configuration.h"
#include "game/state/EditInGameState.h"

#include <string>

int32_t openEditorOptions(IGViewBase* parent, const Rect& rect, int32_t mode, int32_t documentKind)
{
    std::string path;
    if (mode == 1 || mode == EDITOR_OPTIONS_SAVE) {
        // Without an editor state there is nobody to ask for an archive, so loading and saving do
        // nothing.
        EditInGameState* state = currentEditState();
        if (!state)
            return 0;
        const std::string folder = documentKind == DOCUMENT_MISSION ? theConfiguration.missionsFolder
            : documentKind == DOCUMENT_INFINITE_MAP                  ? theConfiguration.mapsFolder
                                                                     : "";
        path = state->chooseMissionArchive(mode, folder);
        if (path.empty())
            return 0;
        // Refused whole rather than cut: a shortened path names another file.
        if (path.size() > IGEditorOptions::MaxPathLength) {
            logPrintf("openEditorOptions: the archive path is longer than %u characters\n",
                      unsigned(IGEditorOptions::MaxPathLength));
            return 0;
        }
    }
    // Mode 0 reaches this point with an empty path.
    new (TRACKED("openEditorOptions IGEditorOptions")) IGEditorOptions(IGEditorOptions::Id, parent, &rect, path, mode);
    return 1;
}
