// Inserting records into a table with one index, and looking each up. The
// anchor is a red-black tree of the standard library (like the index) taking
// and finding the same keys in the same order.
#include "game/db/DataBase.h"

#include "Anchor.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

// Records inserted per timed pass; with SetItemsProcessed the reported rate is records per second.
constexpr uint32_t RECORDS = 100000;

// sizeof(Row) is the record size given to createTable, and a whole Row is copied in by
// setRecordData, so its id field is what the "Id" index reads.
struct Row {
    uint32_t id;
    uint32_t payload[3];
};

// a scattered key order, as names and ids arrive from text files
uint32_t keyOf(uint32_t i) { return (i * 2654435761u) % 1000003u; }

using Anchor = std::multimap<uint32_t, Row>;

// A multimap, so a key that keyOf repeats still gets one entry per i, like the table's one record
// per i.
Anchor anchorFilled()
{
    Anchor rows;
    for (uint32_t i = 0; i < RECORDS; ++i)
        rows.emplace(keyOf(i), Row{keyOf(i), {i, i, i}});
    return rows;
}

// The table must exist before createIndex, which names it by the id createTable returned; the
// second field descriptor is left zero-initialised.
struct Built {
    DataBase db{"bench"};
    uint32_t table = 0;
    uint32_t index = 0;
    Built() {
        FIELD_DESC f[2]{};
        std::strcpy(f[0].name, "Id");
        f[0].type = FT_INT32;
        f[0].size = 4;
        table = db.createTable("Rows", sizeof(Row), f);
        index = db.createIndex("Rows.Id", table, "Id");
    }
    void fill() {
        for (uint32_t i = 0; i < RECORDS; ++i) {
            Row row{keyOf(i), {i, i, i}};
            db.setRecordData(db.newRecord(table), &row);
        }
    }
};

// Each pass builds a fresh database and a fresh anchor, so table and index creation are timed
// along with the 100,000 inserts.
void insertWithIndex(benchmark::State& state) {
    AnchoredTimes times;
    for (auto _ : state) {
        times.work([] {
            Built b;
            b.fill();
            benchmark::DoNotOptimize(b.db.firstRecord(b.table));
        });
        times.anchor(state, [] {
            const Anchor rows = anchorFilled();
            benchmark::DoNotOptimize(rows.begin()->second);
        });
    }
    times.report(state);
    state.SetItemsProcessed(state.iterations() * RECORDS);
}
BENCHMARK(insertWithIndex)->Unit(benchmark::kMillisecond);

void lookUpEach(benchmark::State& state) {
    // Filled once, outside the timed loop, so only lookups are measured.
    Built b;
    b.fill();
    const Anchor rows = anchorFilled();
    uint64_t found = 0, anchorFound = 0;
    AnchoredTimes times;
    for (auto _ : state) {
        times.work([&] {
            for (uint32_t i = 0; i < RECORDS; ++i) {
                // The key is a whole Row whose payload is zero; only its id is meant to be
                // matched.
                const Row key{keyOf(i), {}};
                found += b.db.findByU32Key(b.index, &key) != 0;
            }
        });
        times.anchor(state, [&] {
            for (uint32_t i = 0; i < RECORDS; ++i)
                anchorFound += rows.lower_bound(keyOf(i)) != rows.end();
        });
    }
    // found adds up over every pass, so three iterations must give 300,000; the anchor must find
    // exactly as many.
    if (found != uint64_t(state.iterations()) * RECORDS || anchorFound != found)
        state.SkipWithError("a record was not found");
    times.report(state);
    state.SetItemsProcessed(state.iterations() * RECORDS);
}
BENCHMARK(lookUpEach)->Unit(benchmark::kMillisecond);

} // namespace
