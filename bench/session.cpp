// A whole "start" on the packed sample data: the game is shut down and a new
// one initialised, which builds the database from the archive, binds it and
// makes the world players. Run with --benchmark_repetitions=5 for a median.
#include "game/session/GameSession.h"

#include "SampleArchive.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

void BM_StartOnSampleData(benchmark::State& state)
{
    std::string error;
    if (!mountSampleArchive(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The session logs every step; the benchmark measures the work, not the terminal.
    std::FILE* quiet = std::freopen("/dev/null", "w", stderr);
    auto session = std::make_unique<GameSession>();
    for (auto _ : state) {
        session->shutdownGame();
        if (!session->initNewGame()) {
            state.SkipWithError("the new game was not initialised");
            break;
        }
    }
    session.reset();
    delete theRootSystem;
    theRootSystem = nullptr;
    (void)quiet;
}

BENCHMARK(BM_StartOnSampleData)->Unit(benchmark::kMillisecond);

} // namespace
