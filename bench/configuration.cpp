// Reading the editor's configuration from a registry store that holds many
// values besides the editor's own; the missing defaults are written back.
#include "game/main/Configuration.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

// Filler values the store holds besides the editor's three path entries.
constexpr int storeValues = 10000;

struct LargeStore {
    std::filesystem::path folder;
    std::string text;

    LargeStore()
    {
        std::random_device random;
        // A random suffix keeps concurrent runs from sharing one folder.
        folder = std::filesystem::temp_directory_path() / ("zk3-bench-config-" + std::to_string(random()));
        for (const char* name : {"missions", "maps", "install", "state"})
            std::filesystem::create_directories(folder / name);
        // ZK3_REGISTRY and XDG_STATE_HOME are pointed into the temporary folder, so the run uses
        // only files there.
        setenv("ZK3_REGISTRY", (folder / "registry.ini").c_str(), 1);
        setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
        setenv("ZK3_HEADLESS", "1", 1);
        text = "[Software\\Trovik\\ZK3Editor]\n";
        for (const char* name : {"missions", "maps", "install"})
            text += std::string("path.") + name + "=text:" + (folder / name).string() + "\n";
        char line[64];
        for (int i = 0; i < storeValues; ++i) {
            // Each filler line is a five-digit name with its index in hex, e.g. i = 42 gives
            // setting00042=dword:0000002a.
            std::snprintf(line, sizeof line, "setting%05d=dword:%08x\n", i, unsigned(i));
            text += line;
        }
        text += "[Software\\Trovik\\ZK3Editor\\Paths]\n";
    }
    ~LargeStore()
    {
        std::error_code ignored;
        // The error_code overload lets a failed cleanup pass without throwing from the destructor.
        std::filesystem::remove_all(folder, ignored);
    }
    // A fresh file each time, so the defaults are missing again.
    void reset() const
    {
        std::filesystem::remove(folder / "registry.ini");
        std::ofstream(folder / "registry.ini", std::ios::binary) << text;
    }
};

void readConfigurationFromALargeStore(benchmark::State& state)
{
    // Static, so the folder and text are built once for all runs of this benchmark and removed at
    // program exit.
    static LargeStore store;
    for (auto _ : state) {
        // Only readConfiguration is timed; rewriting the file and restoring the defaults happen
        // while timing is paused.
        state.PauseTiming();
        store.reset();
        setDefaultConfiguration();
        state.ResumeTiming();
        readConfiguration();
    }
}
BENCHMARK(readConfigurationFromALargeStore)->Unit(benchmark::kMillisecond);

} // namespace
