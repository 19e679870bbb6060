// A harness without the fuzzer: feeds it once with every seed made from the
// packed sample data and every file of the folders named on the command line
// (the inputs of faults mended before). "--write-seeds DIR" writes the seeds
// into DIR instead, as the starting corpus of a fuzzing run.
#include "fuzz/FuzzHarness.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-seeds") == 0) {
        fs::create_directories(argv[2]);
        int count = 0;
        makeFuzzSeeds([&](const FuzzBytes& seed) {
            std::ofstream out(fs::path(argv[2]) / ("seed-" + std::to_string(count++)), std::ios::binary);
            out.write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
        });
        std::printf("%d seeds written to %s\n", count, argv[2]);
        return count > 0 ? 0 : 1;
    }
    int seeds = 0;
    makeFuzzSeeds([&](const FuzzBytes& seed) {
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
        ++seeds;
    });
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        if (!fs::is_directory(argv[i]))
            continue;
        for (const auto& item : fs::directory_iterator(argv[i])) {
            if (!item.is_regular_file())
                continue;
            const FuzzBytes input = readFuzzFile(item.path().string());
            std::fprintf(stderr, "input %s\n", item.path().c_str());
            LLVMFuzzerTestOneInput(input.data(), input.size());
            ++files;
        }
    }
    std::printf("%d seeds and %d saved inputs ran\n", seeds, files);
    // A harness without seeds would pass while testing nothing.
    return seeds > 0 ? 0 : 1;
}
