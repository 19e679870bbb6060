// The editor brought up by its start lines on the packed sample data, for
// benchmarks that run the editor's own operations.
#pragma once

#include "functional/framework/Game.h"
#include "functional/render/DataCache.h"
#include "game/console/CommandMap.h"
#include "game/console/RegisterCommands.h"
#include "game/main/Configuration.h"
#include "game/main/Startup.h"
#include "game/state/EditInGameState.h"

#include "SampleArchive.h"

#include <benchmark/benchmark.h>

#include <string>

// The constructor brings up the editor and the destructor tears it down in reverse. editor stays
// null if the sample archive fails to mount or if the start lines leave a state other than
// EditInGameState; started() turns that into a skipped benchmark.
struct StartedEditor {
    StartedEditor()
    {
        registerCommands();
        theConfiguration.refresh = -1;
        std::string error;
        archive = mountSampleArchive(error);
        if (!archive)
            return;
        theDataCache().setArchive(archive);
        theGame = new Game(nullptr);
        executeCommand(startLines[0]);
        executeCommand(startLines[1]);
        // dynamic_cast gives null when the current state after the start lines is not the editor.
        editor = dynamic_cast<EditInGameState*>(theGame->getCurrentState());
    }
    ~StartedEditor()
    {
        // The game is deleted first, while the data cache and root file system are still in place;
        // the cache is emptied before its archive is detached.
        delete theGame;
        theGame = nullptr;
        theDataCache().clear();
        theDataCache().setArchive(nullptr);
        delete theRootSystem;
        theRootSystem = nullptr;
    }
    StartedEditor(const StartedEditor&) = delete;
    StartedEditor& operator=(const StartedEditor&) = delete;
    bool started(benchmark::State& state) const
    {
        if (!editor)
            state.SkipWithError("the editor did not start");
        return editor != nullptr;
    }

    Archive* archive = nullptr;
    EditInGameState* editor = nullptr;
};
