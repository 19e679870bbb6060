// Unit creation and destruction on the packed sample data, as loading a large
// map and clearing it do: 5,000 characters and 5,000 finished buildings on a
// 256 x 256 map, then every one destroyed at once. Items are units, so the
// reported rate gives the time per unit; the median of five is reported.
#include "game/session/GameSession.h"

#include "SampleArchive.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int UnitsOfEachKind = 5000;

struct SampleGame {
    SampleGame()
    {
        if (!mountSampleArchive(error))
            return;
        quiet = std::freopen("/dev/null", "w", stderr);
        session = std::make_unique<GameSession>();
        if (!session->initNewGame()) {
            error = "the new game was not initialised";
            return;
        }
        session->startLocalGame();
        session->mapStore.setSize(256, 256);
        player = session->newPlayer(4, 100, "Bench", false, 1, 1, false);
        building = session->getPropsIDOfPlayer(85, player, 0);
        character = session->getPropsIDOfPlayer(45, player, 0);
        if (!player || !building || !character)
            error = "the sample data lacks the player, the hut or the settler";
    }
    ~SampleGame()
    {
        session.reset();
        delete theRootSystem;
        theRootSystem = nullptr;
    }

    std::vector<ObjectId> create()
    {
        std::vector<ObjectId> made;
        made.reserve(2 * UnitsOfEachKind);
        for (int i = 0; i < UnitsOfEachKind; ++i) {
            const Point<int> cell{2 + (i % 120) * 2, 2 + (i / 120) * 5};
            made.push_back(session->getUnitsObjectId(session->newUnit(4, building, cell, 1, 0)));
            made.push_back(
                session->getUnitsObjectId(session->newUnit(4, character, Point<int>{cell.x, cell.y + 2}, 0, 0)));
        }
        return made;
    }
    void destroy(const std::vector<ObjectId>& made)
    {
        for (ObjectId id : made)
            session->destroyUnit(id, 1);
        session->mapStore.deleteDestroyedObjects();
    }

    std::string error;
    std::FILE* quiet = nullptr;
    std::unique_ptr<GameSession> session;
    RecordHandle player = 0, building = 0, character = 0;
};

void BM_NewUnit(benchmark::State& state)
{
    SampleGame game;
    if (!game.error.empty()) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    for (auto _ : state) {
        const std::vector<ObjectId> made = game.create();
        state.PauseTiming();
        game.destroy(made);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 2 * UnitsOfEachKind);
}

void BM_DestroyUnit(benchmark::State& state)
{
    SampleGame game;
    if (!game.error.empty()) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<ObjectId> made = game.create();
        state.ResumeTiming();
        game.destroy(made);
        state.PauseTiming();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 2 * UnitsOfEachKind);
}

// Destroyed settlers leave their families and daily events in the database,
// so each repetition starts a new game and runs once.
BENCHMARK(BM_NewUnit)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_DestroyUnit)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

} // namespace
