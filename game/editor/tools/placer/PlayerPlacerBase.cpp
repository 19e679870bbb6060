/*
 * Resolves the edit state's actual player into the player id that persons and buildings are placed
 * for, and names that player in the tool's status text. A refresh that finds no actual player
 * deletes the panel; otherwise it refills the list for that player and shows the tool info again.
 */
#include "game/editor/tools/placer/PlayerPlacerBase.h"

#include "functional/fs/StringTable.h"
#include "game/editor/EditorDocument.h"
#include "game/editor/EditorEnvironment.h"
#include "game/session/GameSession.h"
#include "game/core/TextVariables.h"

namespace {

std::string playerText(const EditInGameState* state)
{
    return editorPlayerName(state, editorActualPlayer(state));
}

} // namespace

uint8_t PlayerPlacerBase::actualPlayerId() const
{
    GameSession* s = session();
    EditInGameState* state = frame ? frame->state : nullptr;
    const RecordHandle record = editorPlayerRecord(state, editorActualPlayer(state));
    return s && record ? s->getPlayerId(record) : 0;
}

void PlayerPlacerBase::doRefresh()
{
    EditInGameState* state = frame ? frame->state : nullptr;
    if (editorPlayerCount(state) == 0 || !editorPlayerRecord(state, editorActualPlayer(state))) {
        // The panel deletes itself; the return keeps any member from being read afterwards.
        delete this;
        return;
    }
    refill(actualPlayerId());
    // toolIcon is set only once showToolInfo has run, so a refresh before that leaves the status
    // bar alone.
    if (toolIcon)
        showToolInfo(toolIcon, statusTextId);
}

void PlayerPlacerBase::showToolInfo(const char* icon, unsigned textId)
{
    toolIcon = icon;
    statusTextId = textId;
    setTextVariable("%PLAYER%", playerText(frame ? frame->state : nullptr));
    std::string text = loadTableString(textId);
    expandTextVariables(text);
    setToolInfo(icon, text);
}
