/*
 * Asks for a file name, either through an installed answer function or through a modal file
 * chooser. An installed answer takes priority over everything else. Without a user, game or view
 * environment, an empty name is returned.
 */
#include "game/dialogs/FileDialog.h"

#include "functional/framework/Game.h"
#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "game/dialogs/IGEditMessageBox.h"
#include "game/ui/IGViewEnvironment.h"

#include <utility>

namespace {

FileDialogAnswer installedAnswer;

} // namespace

void setFileDialogAnswer(FileDialogAnswer answer) { installedAnswer = std::move(answer); }

std::string displayFileDialog(const FileDialogRequest& request, bool editable)
{
    TraceScope scope("displayFileDialog");
    // An installed answer is used even when no user is present.
    if (installedAnswer)
        return installedAnswer(request.folder, request.currentName, request.pattern, editable);
    if (!modalLoopHasUser() || !theGame || !currentEnvironment) {
        logPrintf("<FileDialog> no user to ask: no file chosen in %s\n", request.folder.c_str());
        return {};
    }
    auto* chooser = new (TRACKED("displayFileDialog CmpFileDialog"))
        CmpFileDialog(MODAL_DIALOG_ID, currentEnvironment, chooserRect(), request, editable);
    // The chooser is created on the heap and handed over to runChooser, whose return value is the
    // name given back.
    return runChooser(chooser);
}
