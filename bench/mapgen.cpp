// Generating a full 256 x 256 map with 50 stamp placements, as the map
// generator dialog does. Run with --benchmark_repetitions=5 for a median.
#include "functional/fs/FSFolderArchive.h"
#include "functional/fs/FSRootSystem.h"
#include "functional/random/CRandom.h"
#include "game/gfx/MapMgr.h"
#include "game/map/MapStore.h"
#include "game/mapgen/PlasmaGenerator.h"
#include "game/mapgen/RandomMapGenerator.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

namespace {

// Six types with four tiles each, a map store using them, and five height stamps in a temporary
// folder that becomes the global root system.
struct GeneratorSetup {
    MapMgr mapMgr{nullptr};
    std::unique_ptr<MapStore> map;
    std::filesystem::path folder;
    FSRootSystem root;

    GeneratorSetup()
    {
        const uint32_t classes[] = {0, 0, 1, 2, 2, 3};
        for (int t = 0; t < 6; ++t) {
            mapMgr.terrainTypes[t].tileCount = 4;
            mapMgr.terrainTypes[t].classCount[0] = 4;
            mapMgr.terrainTypes[t].classValue = classes[t];
        }
        map = std::make_unique<MapStore>(nullptr, 0);
        map->setMapMgr(&mapMgr);
        // A random suffix keeps runs that start at the same time from sharing a folder.
        folder = std::filesystem::temp_directory_path() / ("zk3-bench-mapgen-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder);
        for (int n = 1; n <= 5; ++n)
            writeStamp(n, uint8_t(60 + 35 * n));
        root.mount(new FSFolderArchive(folder.string().c_str()));
        theRootSystem = &root;
    }
    ~GeneratorSetup()
    {
        // Cleared before the members go, so theRootSystem never points at the destroyed root.
        theRootSystem = nullptr;
        std::filesystem::remove_all(folder);
    }
    void writeStamp(int number, uint8_t peak)
    {
        // A cone in the fourth byte of each four-byte pixel: height is peak × (1 − d), with d the
        // distance from (64, 64) divided by 64; at d = 0.5 a peak of 200 gives 100.
        std::vector<uint8_t> bytes(HEIGHT_STAMP_BYTES, 0);
        for (int j = 0; j < HEIGHT_STAMP_SIZE; ++j)
            for (int k = 0; k < HEIGHT_STAMP_SIZE; ++k) {
                double d = std::hypot(j - 64.0, k - 64.0) / 64.0;
                bytes[size_t(j * HEIGHT_STAMP_SIZE + k) * 4 + 3] = d < 1.0 ? uint8_t(peak * (1.0 - d)) : 0;
            }
        char name[32];
        std::snprintf(name, sizeof name, "bump_%02d.tga.raw", number);
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};

void BM_GenerateFullMap(benchmark::State& state)
{
    GeneratorSetup setup;
    // Ten placements for each of the first five stamps, 50 in all; the other entries are zero.
    uint8_t counts[100] = {10, 10, 10, 10, 10};
    // Seeded once, so passes differ from each other but the whole run repeats.
    crtSrand(1);
    for (auto _ : state) {
        setup.map->generateMap(0, 30, 20, 30, 20, counts);
        benchmark::DoNotOptimize(setup.map->getTerrainWords()[0]);
    }
}
BENCHMARK(BM_GenerateFullMap)->Unit(benchmark::kMillisecond);

void BM_PlasmaField(benchmark::State& state)
{
    // One value per cell of the 256 x 256 field generated below.
    std::vector<uint32_t> out(65536);
    for (auto _ : state) {
        generatePlasma(out.data(), 256, 256, 7, 1.0f, 40.0f);
        benchmark::DoNotOptimize(out[1000]);
    }
}
BENCHMARK(BM_PlasmaField)->Unit(benchmark::kMillisecond);

} // namespace
