// What the frame reads of the edited document through the editor state:
// its kind, its players and the current player.
#pragma once

#include <cstdint>
#include <string>

class EditInGameState;

constexpr int32_t MapDocument = 666;
constexpr int32_t MissionDocument = 667;

// The editor state the current game state is, or null.
EditInGameState* currentEditorState();
int32_t editorDocumentKind(const EditInGameState* state);
int32_t editorPlayerCount(const EditInGameState* state);
// 1-based; 0 while no player is current.
int32_t editorActualPlayer(const EditInGameState* state);
// The player's name and database record, by 1-based number; empty and 0 outside the players.
std::string editorPlayerName(const EditInGameState* state, int32_t number);
uint32_t editorPlayerRecord(const EditInGameState* state, int32_t number);
bool editorFullscreenOn(const EditInGameState* state);
void editorSetActualPlayer(EditInGameState* state, int32_t number);
void editorScrollToStartPos(EditInGameState* state, int32_t number);
// Switches the document between map (666) and mission (667). Leaving a mission
// with players asks first; false when the user declined or no state is current.
// Any other kind is left alone and answers true.
bool switchEditorMode(int32_t kind);
// Asks the leave-the-mission question and returns the box's answer (1 OK, 2
// Cancel); null restores the message box.
using KindSwitchQuestion = int (*)(const std::string& text);
void setKindSwitchQuestion(KindSwitchQuestion question);
// True when the open document may give way to another: nothing a save keeps
// changed since it was loaded, made or saved, or the user said OK to the question.
bool mayReplaceEditorDocument(EditInGameState* state);
void editorQuickSave(EditInGameState* state);
void editorQuit(EditInGameState* state);
// Whether the mission's edited condition holds a single or a combined goal.
bool editorConditionHasGoals(const EditInGameState* state);
// The ground tool's brush size, kept by the editor state (4 at its start).
int32_t editorTerrainBrushSize(const EditInGameState* state);
void setEditorTerrainBrushSize(EditInGameState* state, int32_t size);
