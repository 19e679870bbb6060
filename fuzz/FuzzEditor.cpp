// The harnesses' editor: the program's start-up without a window.
#include "fuzz/FuzzHarness.h"

#include "functional/framework/Game.h"
#include "game/console/RegisterCommands.h"
#include "game/core/CommandMap.h"
#include "game/main/Configuration.h"
#include "game/main/Startup.h"
#include "game/state/EditInGameState.h"
#include "game/state/InGameState.h"

#include <cstdlib>

// The lambda runs once per process and its result is kept, so a start-up that failed returns null
// on every later call without being retried.
EditInGameState* fuzzEditor()
{
    static EditInGameState* editor = [] {
        // The root file system with the packed data and the overlay has to exist before the
        // commands below read any game files.
        fuzzOverlay();
        // No window and no display device, as the sample documents are made.
        ::setenv("ZK3_HEADLESS", "1", 1);
        theConfiguration.refresh = -1;
        registerCommands();
        theGame = new Game(nullptr);
        executeCommand(startLines[0]);
        executeCommand(startLines[1]);
        return currentEditState();
    }();
    return editor;
}

GameSession* fuzzSession()
{
    // Calling fuzzEditor first makes sure the start-up has run before the session is looked up;
    // without an editor the result is null.
    return fuzzEditor() ? currentGameSession() : nullptr;
}

FuzzBytes fuzzSampleSave(const char* file)
{
    FuzzBytes input;
    forEachFuzzEntry(fuzzSampleArchive(file), [&](uint32_t tag, const std::string& name, const FuzzBytes& bytes) {
        // Keeps only the entries named "sav0" and drops the 'shot' one, then re-encodes each in
        // the splitFuzzEntries layout.
        if (name == "sav0" && tag != makeArchiveTag('s', 'h', 'o', 't'))
            appendFuzzEntry(input, tag, bytes);
    });
    return input;
}
