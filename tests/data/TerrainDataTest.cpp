#include "DataFiles.h"

#include "functional/fs/FSCoolArchive.h"
#include "functional/fs/FSRootSystem.h"
#include "functional/random/CRandom.h"
#include "functional/render/DataCache.h"
#include "game/gfx/MapMgr.h"
#include "game/map/MapStore.h"
#include "game/mapgen/TerrainTypeTable.h"
#include "zk3archive/Archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace {

// The built zk3.ca as the main data archive and the one mount.
struct SampleData {
    ArchiveSystem* system = nullptr;
    Archive* archive = nullptr;
    DataCache cache{101};
    FSRootSystem root;
    FSRootSystem* previousRoot = theRootSystem;

    SampleData()
    {
        if (!getArchiveSystem(&system) || !system->openArchive(datatest::archivePath().string().c_str(), &archive))
            return;
        cache.setArchive(archive);
        archive->addRef();
        root.mount(new FSCoolArchive(archive));
        theRootSystem = &root;
    }
    ~SampleData()
    {
        theRootSystem = previousRoot;
        cache.clear();
        cache.setArchive(nullptr);
        if (archive)
            archive->release();
        if (system)
            system->release();
    }
};

// Calls visit(terrain type, picture) for every one-cell tile of every present type.
template <class Visit> void forEachTilePicture(MapMgr& mapMgr, Visit&& visit)
{
    for (uint32_t type = 0; type < 16; ++type) {
        const MapMgr::TerrainType& t = mapMgr.terrainTypes[type];
        if (!t.present())
            continue;
        for (uint32_t tile = 0; tile < t.classCount[0]; ++tile) {
            SurfaceDesc desc;
            mapMgr.loadTileImage(&desc, type, tile, 0);
            SCOPED_TRACE(testing::Message() << "type " << type << " tile " << tile);
            visit(t, desc);
        }
    }
}

} // namespace

TEST(TerrainData, sample_terrain_types_suit_the_generators_and_every_tile_has_a_picture)
{
    SampleData data;
    ASSERT_NE(data.archive, nullptr) << datatest::archivePath();
    MapMgr mapMgr(&data.cache);
    mapMgr.loadGroups();
    EXPECT_TRUE(validateTerrainTypes(mapMgr));

    forEachTilePicture(mapMgr, [](const MapMgr::TerrainType&, const SurfaceDesc& desc) {
        EXPECT_NE(desc.pixels, nullptr);
        EXPECT_GT(desc.width, 0);
    });
}

// The editor lays a 2 x 2 tile from its first cell, column by column; the
// other three cells name their place in the tile.
TEST(TerrainData, every_terrain_class_has_a_type_with_a_2x2_tile_beside_its_one_cell_tiles)
{
    SampleData data;
    ASSERT_NE(data.archive, nullptr) << datatest::archivePath();
    MapMgr mapMgr(&data.cache);
    mapMgr.loadGroups();
    std::set<uint32_t> classesWithSquare;
    for (uint32_t type = 0; type < 16; ++type) {
        const MapMgr::TerrainType& t = mapMgr.terrainTypes[type];
        if (!t.present())
            continue;
        int oneCell = 0, squares = 0;
        for (uint32_t tile = 0; tile < t.classCount[0]; ++tile) {
            if (mapMgr.tileClassWords[t.classStart[0] + tile] != 0)
                continue;
            uint32_t w = 0, h = 0;
            mapMgr.getTileSize(&w, &h, type, tile);
            if (w == 1 && h == 1) {
                ++oneCell;
            } else {
                SCOPED_TRACE(testing::Message() << "type " << type << " tile " << tile);
                ASSERT_EQ(w, 2u);
                ASSERT_EQ(h, 2u);
                ASSERT_LE(tile + 3, t.classCount[0]);
                const uint32_t* words = &mapMgr.tileClassWords[t.classStart[0] + tile + 1];
                EXPECT_EQ(words[0], 0x00010000u);
                EXPECT_EQ(words[1], 0x01000000u);
                EXPECT_EQ(words[2], 0x01010000u);
                ++squares;
            }
        }
        if (squares) {
            EXPECT_GE(oneCell, 1) << "type " << type;
            classesWithSquare.insert(t.classValue);
        }
    }
    EXPECT_EQ(classesWithSquare, (std::set<uint32_t>{0, 1, 2, 3}));
}

TEST(TerrainData, the_generator_uses_the_sample_stamps)
{
    SampleData data;
    ASSERT_NE(data.archive, nullptr);
    MapMgr mapMgr(&data.cache);
    mapMgr.loadGroups();
    MapStore map(nullptr, 0);
    map.setMapMgr(&mapMgr);
    map.setSize(128, 128);
    uint8_t counts[100] = {};
    for (int i = 0; i < 50; ++i)
        counts[i % 5]++;
    crtSrand(3);
    map.generateMap(0, 25, 25, 25, 25, counts);

    // Stamps raise the land: a map of water only would mean none was read.
    uint32_t land = 0, highest = 0;
    for (uint32_t y = 0; y < 128; ++y) {
        for (uint32_t x = 0; x < 128; ++x) {
            uint32_t word = map.getTerrainWords()[y * 256 + x];
            land += mapMgr.terrainTypes[(word >> 8) & 15].classValue != 0 ? 1 : 0;
            highest = std::max(highest, (word >> 12) & 0xFF);
        }
    }
    EXPECT_GT(land, 128u * 128u / 2);
    EXPECT_GT(highest, 200u);
}

// The map shades the ground by its slope, so the classes must differ in hue,
// not only in brightness: each class's mean colour over its one-cell tiles,
// with the brightness divided out, lies clearly apart from every other's.
TEST(TerrainData, every_terrain_class_has_a_hue_of_its_own)
{
    SampleData data;
    ASSERT_NE(data.archive, nullptr) << datatest::archivePath();
    MapMgr mapMgr(&data.cache);
    mapMgr.loadGroups();
    std::map<uint32_t, std::array<double, 4>> sums;  // red, green, blue, pixel count
    forEachTilePicture(mapMgr, [&](const MapMgr::TerrainType& t, const SurfaceDesc& desc) {
        ASSERT_NE(desc.pixels, nullptr);
        std::array<double, 4>& sum = sums[t.classValue];
        for (int32_t y = 0; y < desc.height; ++y) {
            const auto* row = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(desc.pixels) +
                                                                size_t(y) * size_t(desc.pitch));
            for (int32_t x = 0; x < desc.width; ++x) {
                sum[0] += (row[x] >> 8) & 15;
                sum[1] += (row[x] >> 4) & 15;
                sum[2] += row[x] & 15;
                sum[3] += 1;
            }
        }
    });
    ASSERT_EQ(sums.size(), 4u) << "water, desert, grass and swamp";
    std::map<uint32_t, std::array<double, 3>> hue;
    for (const auto& [cls, sum] : sums) {
        const double total = sum[0] + sum[1] + sum[2];
        ASSERT_GT(total, 0.0) << "class " << cls << " is black";
        hue[cls] = {sum[0] / total, sum[1] / total, sum[2] / total};
    }
    for (const auto& [a, ha] : hue)
        for (const auto& [b, hb] : hue) {
            if (a >= b)
                continue;
            const double distance = std::hypot(ha[0] - hb[0], ha[1] - hb[1], ha[2] - hb[2]);
            EXPECT_GT(distance, 0.15) << "classes " << a << " and " << b;
        }
}

// The painter lays a road picture on its cell's diamond with the picture's
// left edge toward the northern neighbour (y - 1), its right edge toward the
// southern one (y + 1), its top edge toward the western one (x - 1) and its
// bottom edge toward the eastern one (x + 1). A road of one link reaches the
// edge of that link and not the opposite one, so a straight run joins up.
TEST(TerrainData, each_road_link_reaches_the_edge_of_its_neighbour)
{
    SampleData data;
    ASSERT_NE(data.archive, nullptr) << datatest::archivePath();
    MapMgr mapMgr(&data.cache);
    mapMgr.loadGroups();
    struct Link {
        uint32_t bit;
        const char* neighbour;
        double u, v;  // the middle of the edge toward it, in the picture
    };
    const Link links[] = {{1, "north", 0, 0.5}, {2, "west", 0.5, 0}, {4, "east", 0.5, 1}, {8, "south", 1, 0.5}};
    for (const Link& link : links) {
        SCOPED_TRACE(link.neighbour);
        char name[16];
        std::snprintf(name, sizeof name, "2010.%03x.00", (mapMgr.getFeatureTile(link.bit, 0) + 1) & 0xFFF);
        ImageDataCacheNode* node = data.cache.loadImage(name);
        ASSERT_NE(node, nullptr) << name;
        const SurfaceDesc& desc = node->surface;
        ASSERT_NE(desc.pixels, nullptr) << name;
        const auto opaqueNear = [&](double u, double v) {
            const int32_t x = std::clamp(int32_t(u * desc.width), 1, desc.width - 2);
            const int32_t y = std::clamp(int32_t(v * desc.height), 1, desc.height - 2);
            const auto* row = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(desc.pixels) +
                                                                size_t(y) * size_t(desc.pitch));
            return (row[x] >> 12) != 0;
        };
        EXPECT_TRUE(opaqueNear(0.5, 0.5)) << "the centre";
        EXPECT_TRUE(opaqueNear(link.u, link.v)) << "the edge of the link";
        EXPECT_FALSE(opaqueNear(1 - link.u, 1 - link.v)) << "the opposite edge";
    }
}
