// "start ()" on the packed sample data, as the editor runs it at every start
// and every map load: a new game over a new database, then the editor begins.
#include "functional/framework/Game.h"
#include "functional/render/DataCache.h"
#include "game/console/RegisterCommands.h"
#include "game/core/CommandMap.h"
#include "game/main/Configuration.h"
#include "game/session/GameSession.h"
#include "game/state/InGameState.h"

#include "SampleArchive.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

static void BM_StartCommand(benchmark::State& state)
{
    std::string error;
    Archive* archive = mountSampleArchive(error);
    if (!archive) {
        state.SkipWithError(error.c_str());
        return;
    }
    theConfiguration.refresh = -1;
    theDataCache().setArchive(archive);
    theGame = new Game(nullptr);
    registerCommands();
    // The log goes to standard error; the timing is of the work, not the terminal.
    [[maybe_unused]] std::FILE* quiet = std::freopen("/dev/null", "w", stderr);
    executeCommand("init (local.editor)local()");
    for (auto _ : state)
        executeCommand("start ()");
    if (!currentGameSession() || !currentGameSession()->database)
        state.SkipWithError("start built no game");
    delete theGame;
    theGame = nullptr;
    theDataCache().clear();
    theDataCache().setArchive(nullptr);
    delete theRootSystem;
    theRootSystem = nullptr;
}
BENCHMARK(BM_StartCommand)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
