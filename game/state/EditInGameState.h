// The editor's game state: the one state the command "init" pushes. Holds
// what beginning the editor and its save check need of the editor so far.
#pragma once

#include "game/state/InGameState.h"

class EditInGameState : public InGameState {
public:
    EditInGameState(GameSession* session, int32_t unused);

    // Run by "start" after the session has built a new game.
    void beginEditor();
    // Ends the editor through the console's shutdown.
    void quit();
    // Runs the map checks, then answers whether the document may be saved.
    bool isSavegameValid();
};
