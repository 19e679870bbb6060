// Unit creation and destruction on the packed sample data, as loading a large
// map and clearing it do: 5,000 characters and 5,000 finished buildings on a
// 256 x 256 map, then every one destroyed at once. Items are units, so the
// reported rate gives the time per unit; the median of five is reported.
// Creation's anchor writes the records a new unit consists of (its data and
// its links to properties and player) straight into the database.
#include "game/session/GameSession.h"

#include "Anchor.h"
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
    // The units' own records without the game: as many as create() makes.
    std::vector<RecordHandle> insertRecords()
    {
        DataBase& db = *session->database;
        std::vector<uint8_t> data(db.getTableDesc(session->tables.Units)->dataSize, 0);
        const RecordHandle props[2] = {building, character};
        std::vector<RecordHandle> made;
        made.reserve(2 * UnitsOfEachKind);
        for (int i = 0; i < 2 * UnitsOfEachKind; ++i) {
            const RecordHandle unit = db.newRecord(session->tables.Units);
            db.link(session->relations.Property2Unit, props[i % 2], unit);
            db.link(session->relations.Player2Unit, player, unit);
            data[0] = uint8_t(i);
            db.setRecordData(unit, data.data());
            made.push_back(unit);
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
    AnchoredTimes times;
    for (auto _ : state) {
        std::vector<ObjectId> made;
        times.work([&] { made = game.create(); });
        std::vector<RecordHandle> records;
        times.anchor(state, [&] { records = game.insertRecords(); });
        state.PauseTiming();
        for (RecordHandle record : records)
            game.session->database->deleteRecord(record, 0);
        game.destroy(made);
        state.ResumeTiming();
    }
    times.report(state);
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
