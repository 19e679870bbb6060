// Inserting records into a table with one index, and looking each up.
#include "game/db/DataBase.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t RECORDS = 100000;

struct Row {
    uint32_t id;
    uint32_t payload[3];
};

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
            // a scattered key order, as names and ids arrive from text files
            Row row{(i * 2654435761u) % 1000003u, {i, i, i}};
            db.setRecordData(db.newRecord(table), &row);
        }
    }
};

void insertWithIndex(benchmark::State& state) {
    for (auto _ : state) {
        Built b;
        b.fill();
        benchmark::DoNotOptimize(b.db.firstRecord(b.table));
    }
    state.SetItemsProcessed(state.iterations() * RECORDS);
}
BENCHMARK(insertWithIndex)->Unit(benchmark::kMillisecond);

void lookUpEach(benchmark::State& state) {
    Built b;
    b.fill();
    uint64_t found = 0;
    for (auto _ : state) {
        for (uint32_t i = 0; i < RECORDS; ++i) {
            const Row key{(i * 2654435761u) % 1000003u, {}};
            found += b.db.findByU32Key(b.index, &key) != 0;
        }
    }
    if (found != uint64_t(state.iterations()) * RECORDS)
        state.SkipWithError("a record was not found");
    state.SetItemsProcessed(state.iterations() * RECORDS);
}
BENCHMARK(lookUpEach)->Unit(benchmark::kMillisecond);

} // namespace
