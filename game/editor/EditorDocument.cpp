/*
 * Accessors over the current editor state for the frame and its tools. Each takes the state,
 * usually from currentEditorState, and answers 0, empty or false, or does nothing, when it is
 * null. Players are looked up by a 1-based number in the state's players vector. switchEditorMode
 * and mayReplaceEditorDocument may ask the user first, and the mode-switch question goes through a
 * replaceable function pointer that defaults to a modal message box.
 */
#include "game/editor/EditorDocument.h"

#include "functional/framework/Game.h"
#include "functional/fs/StringTable.h"
#include "game/editor/EditorMessageBox.h"
#include "game/state/EditInGameState.h"
#include "game/state/IGMessageBoxView.h"
#include "game/ui/IGViewEnvironment.h"

EditInGameState* currentEditorState()
{
    // dynamic_cast gives null when the current state is some other kind of state.
    return theGame ? dynamic_cast<EditInGameState*>(theGame->getCurrentState()) : nullptr;
}

int32_t editorDocumentKind(const EditInGameState* state)
{
    return state ? state->documentKind : 0;
}

int32_t editorPlayerCount(const EditInGameState* state)
{
    return state ? state->playerCount : 0;
}

int32_t editorActualPlayer(const EditInGameState* state)
{
    return state ? state->actualPlayer : 0;
}

namespace {

const PlayerData* record(const EditInGameState* state, int32_t number)
{
    // Example: playerCount 3 with four entries in players accepts 1, 2 and 3. Slot 0 is never
    // returned, and a number past either bound gives null.
    if (!state || number < 1 || number > state->playerCount || number >= int32_t(state->players.size()))
        return nullptr;
    return &state->players[size_t(number)];
}

} // namespace

std::string editorPlayerName(const EditInGameState* state, int32_t number)
{
    const PlayerData* player = record(state, number);
    return player ? player->getName() : std::string();
}

uint32_t editorPlayerRecord(const EditInGameState* state, int32_t number)
{
    const PlayerData* player = record(state, number);
    return player ? player->playerHandle : 0;
}

bool editorFullscreenOn(const EditInGameState* state)
{
    return state && state->editorFullscreen;
}

void editorSetActualPlayer(EditInGameState* state, int32_t number)
{
    if (state)
        state->setActualPlayer(uint8_t(number));
}

void editorScrollToStartPos(EditInGameState* state, int32_t number)
{
    if (state)
        state->scrollToStartPos(number);
}

namespace {

int askWithMessageBox(const std::string& text)
{
    // The box is modal, so the call returns only after the user has answered.
    return displayModalMessageBox(currentEnvironment, text, std::string(), 2, 0);
}

KindSwitchQuestion kindSwitchQuestion = askWithMessageBox;

} // namespace

void setKindSwitchQuestion(KindSwitchQuestion question)
{
    // Null puts the message box back, so the pointer is never null when it is called.
    kindSwitchQuestion = question ? question : askWithMessageBox;
}

bool switchEditorMode(int32_t kind)
{
    EditInGameState* state = currentEditorState();
    // This check runs before the kind check, so without a current game state even an unknown kind
    // answers false.
    if (!theGame || !theGame->getCurrentState())
        return false;
    if (kind != MapDocument && kind != MissionDocument)
        return true;
    // Another kind of state has no document to switch.
    if (!state)
        return false;
    // Only going from a mission with players to a map asks. Answers 2 and 4 keep the mission; any
    // other answer goes on with the switch.
    if (kind == MapDocument && state->documentKind == MissionDocument && state->playerCount != 0) {
        const std::string question = loadTableString(47063);
        const int answer = kindSwitchQuestion(question);
        if (answer == 2 || answer == 4)
            return false;
    }
    state->setEditorMode(kind);
    return true;
}

bool mayReplaceEditorDocument(EditInGameState* state)
{
    // Short-circuits: with no state, or nothing changed, the question is never asked.
    return !state || !state->documentChanged() || askReplaceDocument() == 1;
}

void editorQuickSave(EditInGameState* state)
{
    // The menu entry ignores the answer; shift+F4 is the one that logs it.
    if (state)
        state->doQuickSave();
}

void editorQuit(EditInGameState* state)
{
    if (state)
        state->quit();
}

bool editorConditionHasGoals(const EditInGameState* state)
{
    if (!state)
        return false;
    const MissionRecord& mission = state->mission;
    const int32_t index = mission.conditionIndex;
    // A negative or past-the-end index means no condition is being edited, so it has no goals.
    if (index < 0 || size_t(index) >= mission.conditions.size())
        return false;
    const MissionCondition& condition = mission.conditions[size_t(index)];
    return !condition.singleGoals.atoms.empty() || !condition.combinedGoals.atoms.empty();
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
