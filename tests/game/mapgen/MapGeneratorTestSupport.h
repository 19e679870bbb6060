// Shared set-up for the generator tests: a terrain type table, a map store
// and height stamps mounted from a temporary folder.
#pragma once

#include "functional/fs/FSFolderArchive.h"
#include "functional/fs/FSRootSystem.h"
#include "functional/render/DataCache.h"
#include "game/gfx/MapMgr.h"
#include "game/map/MapStore.h"
#include "game/mapgen/RandomMapGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

// Types 0-1 water, 2 desert, 3-4 grass, 5 swamp; variant counts 3, 2, 4, 1, 5, 2.
inline void fillTerrainTypes(MapMgr& mapMgr)
{
    // Classes and variant counts of types 0 to 5. Types 6 to 15 stay empty.
    const uint32_t classes[] = {0, 0, 1, 2, 2, 3};
    const uint32_t variants[] = {3, 2, 4, 1, 5, 2};
    for (int t = 0; t < 6; ++t) {
        // All three counts get the same number. The tests that break a table set classCount[0] to
        // zero.
        mapMgr.terrainTypes[t].tileCount = variants[t];
        mapMgr.terrainTypes[t].baseTileCount = variants[t];
        mapMgr.terrainTypes[t].classCount[0] = variants[t];
        mapMgr.terrainTypes[t].classValue = classes[t];
    }
}

// The type is read from bits 8 to 11 of the word.
inline uint32_t classOf(const MapMgr& mapMgr, uint32_t word) { return mapMgr.terrainTypes[(word >> 8) & 15].classValue; }

struct GeneratorFixture {
    DataCache cache{31};
    MapMgr mapMgr{&cache};
    std::unique_ptr<MapStore> map;
    std::filesystem::path folder;
    // This member is initialised before the constructor body replaces theRootSystem, so the
    // destructor can restore the old root.
    FSRootSystem* previousRoot = theRootSystem;
    std::unique_ptr<FSRootSystem> root;

    explicit GeneratorFixture(uint32_t width = 256, uint32_t height = 256)
    {
        fillTerrainTypes(mapMgr);
        map = std::make_unique<MapStore>(nullptr, 0);
        map->setSize(width, height);
        map->setMapMgr(&mapMgr);
        // The name joins gtest's random seed and the fixture's address, so fixtures alive at the
        // same time get separate folders.
        folder = std::filesystem::temp_directory_path() /
                 ("zk3-mapgen-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(folder);
        root = std::make_unique<FSRootSystem>();
        root->mount(new FSFolderArchive(folder.string().c_str()));
        theRootSystem = root.get();
    }
    ~GeneratorFixture()
    {
        // The global is restored before the root is destroyed, so it never refers to a freed root.
        // The folder is removed last.
        theRootSystem = previousRoot;
        root.reset();
        std::filesystem::remove_all(folder);
    }

    // Round hills whose weight falls from the centre; colour only where asked.
    void writeStamp(int number, uint8_t peak, uint8_t blue = 0, uint8_t green = 0, uint8_t red = 0)
    {
        // HEIGHT_STAMP_SIZE squared pixels of four bytes each: blue, green, red and weight.
        std::vector<uint8_t> bytes(HEIGHT_STAMP_BYTES, 0);
        for (int j = 0; j < HEIGHT_STAMP_SIZE; ++j) {
            for (int k = 0; k < HEIGHT_STAMP_SIZE; ++k) {
                double d = std::hypot(j - 64.0, k - 64.0) / 64.0;
                // At the centre (64, 64) the weight is the peak. At distance 32, d is 0.5, so a
                // peak of 200 gives 100. From distance 64 outwards the weight is 0.
                uint8_t weight = d < 1.0 ? uint8_t(peak * (1.0 - d)) : 0;
                uint8_t* p = &bytes[size_t(j * HEIGHT_STAMP_SIZE + k) * 4];
                p[3] = weight;
                // Colour is written only under a non-zero weight, so pixels outside the hill stay
                // all zero.
                if (weight) {
                    p[0] = blue;
                    p[1] = green;
                    p[2] = red;
                }
            }
        }
        writeFile(number, bytes);
    }
    void writeFile(int number, const std::vector<uint8_t>& bytes)
    {
        char name[32];
        // Number 1 gives "bump_01.tga.raw"; the %02d pads to two digits.
        std::snprintf(name, sizeof name, "bump_%02d.tga.raw", number);
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};
