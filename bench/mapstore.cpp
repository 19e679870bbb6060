// Terrain entry save and load of a full map, and linking many objects.
#include "game/map/MapStore.h"
#include "game/map/ObjectManager.h"
#include "zk3archive/Archive.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

// An in-memory entry writer: each write appends all the bytes given to `data` and reports the full
// size as written, so a save can be reloaded from memory later.
class VectorWriter : public ArchiveEntryWriter {
public:
    void release() override {}
    bool write(uint32_t size, const void* buffer, uint32_t* written) override
    {
        auto* bytes = static_cast<const uint8_t*>(buffer);
        data.insert(data.end(), bytes, bytes + size);
        *written = size;
        return true;
    }
    std::vector<uint8_t> data;
};

// Serves reads from a vector it only refers to, so that vector must outlive the entry; a fresh
// entry starts at position 0.
class VectorEntry : public ArchiveEntry {
public:
    explicit VectorEntry(const std::vector<uint8_t>& data) : data(data) {}
    void release() override {}
    bool read(uint32_t size, void* buffer, uint32_t* got) override
    {
        // Clamps to the bytes left. For example, with 100 bytes and pos 96, a read of 8 gives n =
        // 4; at the end n is 0, and the read still succeeds with *got = 0.
        const uint32_t n = std::min<uint32_t>(size, uint32_t(data.size()) - pos);
        if (n > 0)
            std::memcpy(buffer, data.data() + pos, n);
        pos += n;
        *got = n;
        return true;
    }
    // Seeking always fails, so only sequential reads are served.
    bool seek(int32_t, int) override { return false; }
    uint32_t tell() override { return pos; }
    const std::vector<uint8_t>& data;
    uint32_t pos = 0;
};

std::unique_ptr<MapStore> fullRandomMap()
{
    auto map = std::make_unique<MapStore>(nullptr, 0);
    // The fixed seed gives the same map on every run.
    std::mt19937 rng(1);
    uint32_t* words = map->getTerrainWords();
    for (uint32_t i = 0; i < MapStore::CellCount; ++i)
        words[i] = (rng() % 255) | ((rng() % 16) << 8) | ((rng() % 256) << 12) | ((i / 4096) << 20);
    for (int r = 0; r < 2000; ++r)
        map->setRoadAt({ int(rng() % 256), int(rng() % 256) }, int32_t(1 + rng() % 15));
    return map;
}

void BM_SaveTerrainFullMap(benchmark::State& state)
{
    auto map = fullRandomMap();
    for (auto _ : state) {
        // A new writer per iteration keeps `data` from growing across iterations.
        VectorWriter writer;
        map->saveTerrain(&writer);
        benchmark::DoNotOptimize(writer.data.data());
    }
}
BENCHMARK(BM_SaveTerrainFullMap)->Unit(benchmark::kMicrosecond);

void BM_LoadTerrainFullMap(benchmark::State& state)
{
    auto source = fullRandomMap();
    VectorWriter writer;
    source->saveTerrain(&writer);
    auto map = std::make_unique<MapStore>(nullptr, 0);
    for (auto _ : state) {
        // A new entry per iteration rewinds the read to the start of the saved bytes.
        VectorEntry entry(writer.data);
        benchmark::DoNotOptimize(map->loadTerrain(&entry));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(writer.data.size()));
}
BENCHMARK(BM_LoadTerrainFullMap)->Unit(benchmark::kMicrosecond);

void BM_Link100000Objects(benchmark::State& state)
{
    auto map = std::make_unique<MapStore>(nullptr, 0);
    std::vector<ObjectId> ids;
    // Five players hold 20,000 objects each, the owned store's limit being 20,480.
    for (uint8_t p = 4; p < 9; ++p) {
        map->initPlayer(p, 0);
        for (int i = 0; i < 20000; ++i) {
            ObjectEntry e {};
            // For example, with i = 300 and p = 4: x = 2104 % 256 = 56, and y = (1 * 13 + 4) % 256
            // = 17.
            e.x = uint16_t((i * 7 + p) % 256);
            e.y = uint16_t((i / 256 * 13 + p) % 256);
            ids.push_back(map->newObject(p, e));
        }
    }
    for (auto _ : state) {
        for (ObjectId id : ids)
            map->setObject(id);
        // resetObject runs untimed, so each timed pass starts from objects set up the same way.
        state.PauseTiming();
        for (ObjectId id : ids)
            map->resetObject(id);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ids.size()));
}
BENCHMARK(BM_Link100000Objects)->Unit(benchmark::kMillisecond);

} // namespace
