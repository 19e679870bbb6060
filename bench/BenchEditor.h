// The editor brought up by its start lines on the packed sample data, for
// benchmarks that build a document and time what the editor does with it.
#pragma once

#include "functional/framework/Game.h"
#include "functional/render/DataCache.h"
#include "game/console/RegisterCommands.h"
#include "game/core/CommandMap.h"
#include "game/main/Configuration.h"
#include "game/main/Startup.h"
#include "game/session/GameSession.h"
#include "game/state/EditInGameState.h"

#include "SampleArchive.h"

#include <benchmark/benchmark.h>

#include <string>

struct BenchEditor {
    BenchEditor()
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
        editor = dynamic_cast<EditInGameState*>(theGame->getCurrentState());
    }
    ~BenchEditor()
    {
        delete theGame;
        theGame = nullptr;
        theDataCache().clear();
        theDataCache().setArchive(nullptr);
        delete theRootSystem;
        theRootSystem = nullptr;
    }
    BenchEditor(const BenchEditor&) = delete;
    BenchEditor& operator=(const BenchEditor&) = delete;

    bool started(benchmark::State& state) const
    {
        if (!editor)
            state.SkipWithError("the editor did not start");
        return editor != nullptr;
    }

    // Whether `press` (the generator's button) made a map: it asks first when
    // the document changed, and on "no" makes nothing.
    template <typename Press> bool generated(Press&& press) const
    {
        const int32_t before = editor->getSession()->mapStore.getChangeCount();
        press();
        return editor->getSession()->mapStore.getChangeCount() != before;
    }

    Archive* archive = nullptr;
    EditInGameState* editor = nullptr;
};
