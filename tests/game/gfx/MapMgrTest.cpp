/*
 * Checks how the map manager loads the terrain and feature tables from an archive and the lookups
 * built on them. With the packed sample data, it also checks how the terrain conditions loading
 * leaves behind shape a loaded map. The fixture wires a data cache to an in-memory archive. Each
 * test fills 'terr' or 'feat' entries with the TerrainFile and FeatureFile writers, calls
 * loadGroups, and reads terrainTypes, tileValues, featureCounts and the global
 * terrainTypeConditions. Damaged or oversized tables are cut back rather than read past their end.
 */
#include "game/gfx/MapMgr.h"
#include "game/map/TerrainConditions.h"

#include "fixtures/MemoryArchive.h"
#include "fixtures/TerrainFiles.h"
#include "functional/render/DataCache.h"
#include "game/map/MapStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Tag of the image entries that tile pictures are loaded from.
constexpr uint32_t IMAG = makeArchiveTag('i', 'm', 'a', 'g');

struct Fixture {
    MemoryArchive archive;
    DataCache cache{31};
    MapMgr mapMgr{&cache};
    // The destructor body detaches the archive before any member is destroyed, so the cache no
    // longer refers to it during teardown.
    Fixture() { cache.setArchive(&archive); }
    ~Fixture() { cache.setArchive(nullptr); }
};

} // namespace

TEST(MapMgr, terrain_types_fill_classes_and_class_bits)
{
    Fixture f;
    TerrainFile terr;
    // Two class-0 tiles and one class-3 tile, so classStart[3] is 2 and tileValues[2] is 0x12.
    terr.type(0, "water").tile(0x10, 0).tile(0x11, 0).tile(0x12, 3);
    // The second grass tile has a nonzero upper value: it counts in class 0 but not as a base
    // tile.
    terr.type(2, "grass").tile(0x1A5, 0).tile(0x20, 0x01020000);
    f.archive.put(TERR_TAG, "zk3.mti", terr.w.bytes);
    f.mapMgr.loadGroups();

    const MapMgr::TerrainType& water = f.mapMgr.terrainTypes[0];
    EXPECT_EQ(water.tileCount, 3u);
    EXPECT_EQ(water.baseTileCount, 2u);
    EXPECT_EQ(water.variantCount(), 2u);
    EXPECT_STREQ(water.name, "water");
    EXPECT_EQ(water.classStart[0], 0u);
    EXPECT_EQ(water.classStart[3], 2u);
    EXPECT_EQ(f.mapMgr.tileValues[water.classStart[3]], 0x12u);

    const MapMgr::TerrainType& grass = f.mapMgr.terrainTypes[1];
    // Grass's tiles follow water's three in the shared tileValues table.
    EXPECT_EQ(grass.classStart[0], 3u);
    EXPECT_EQ(grass.classCount[0], 2u);
    EXPECT_EQ(grass.baseTileCount, 1u);

    EXPECT_EQ(terrainTypeConditions[0], 0x00000100u);
    EXPECT_EQ(terrainTypeConditions[1], 0x00010200u);
    // Types missing from the file are left all ones.
    EXPECT_EQ(terrainTypeConditions[2], 0xFFFFFFFFu);
    EXPECT_EQ(terrainTypeConditions[15], 0xFFFFFFFFu);
}

TEST(MapMgr, tile_images_are_named_by_type_and_low_byte)
{
    char name[8];
    // The first character is the type plus one in hex, wrapping 15 to 0, followed by the tile
    // value's low byte in two lower-case hex digits, so 0x1A5 gives a5.
    makeTileImageName(name, 0, 0x1A);
    EXPECT_STREQ(name, "1.1a");
    makeTileImageName(name, 2, 0x1A5);
    EXPECT_STREQ(name, "3.a5");
    makeTileImageName(name, 15, 0x07);
    EXPECT_STREQ(name, "0.07");

    Fixture f;
    TerrainFile terr;
    terr.type(1, "desert").tile(0x1A, 0);
    f.archive.put(TERR_TAG, "zk3.mti", terr.w.bytes);
    // A one-by-one picture entry: width, height, four 32-bit zeros, then its single pixel.
    f.archive.put(IMAG, "1.1a", ByteWriter().u16(1).u16(1).u32(0).u32(0).u32(0).u32(0).u16(0x1234).bytes);
    f.mapMgr.loadGroups();

    SurfaceDesc desc;
    uint32_t before = dataCacheUseCounter;
    // Returns the use counter as it was before the load, and the load advances it by one.
    EXPECT_EQ(f.mapMgr.loadTileImage(&desc, 0, 0, 0), before);
    EXPECT_EQ(dataCacheUseCounter, before + 1);
    EXPECT_EQ(desc.width, 1);
    EXPECT_EQ(*static_cast<uint16_t*>(desc.pixels), 0x1234);

    // An index equal to the class count, an absent type, a type past 15.
    EXPECT_EQ(f.mapMgr.loadTileImage(&desc, 0, 1, 0), 0u);
    EXPECT_EQ(desc.pixels, nullptr);
    EXPECT_EQ(f.mapMgr.loadTileImage(&desc, 1, 0, 0), 0u);
    EXPECT_EQ(f.mapMgr.loadTileImage(&desc, 99, 0, 0), 0u);
}

TEST(MapMgr, tile_size_follows_the_offsets_of_the_next_base_entries)
{
    Fixture f;
    TerrainFile terr;
    // Only class-0 entries: the main part, two parts with offsets, another tile.
    terr.type(0, "big").tile(1, 0).tile(2, 0x00010000).tile(3, 0x01020000).tile(4, 0).tile(5, 0).tile(6, 0);
    f.archive.put(TERR_TAG, "zk3.mti", terr.w.bytes);
    f.mapMgr.loadGroups();
    // Entries with offsets are class 0 but not base tiles: the base count is 4.
    ASSERT_EQ(f.mapMgr.terrainTypes[0].baseTileCount, 4u);

    uint32_t w = 0, h = 0;
    // The two offset entries after base tile 0 stretch it to 3 by 2. Base tile 3, the last entry,
    // has none and stays 1 by 1.
    f.mapMgr.getTileSize(&w, &h, 0, 0);
    EXPECT_EQ(w, 3u);
    EXPECT_EQ(h, 2u);
    f.mapMgr.getTileSize(&w, &h, 0, 3);
    EXPECT_EQ(w, 1u);
    EXPECT_EQ(h, 1u);
    // Type 5 is absent, so both sizes come back 0.
    f.mapMgr.getTileSize(&w, &h, 5, 0);
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(h, 0u);
}

TEST(MapMgr, feature_blocks_count_only_valid_markers_and_the_last_block_wins)
{
    Fixture f;
    FeatureFile feat;
    // A block with the accepted marker, holding feature 3 twice.
    feat.block(0x2010).feature(3).feature(3);
    // A block with another marker, whose feature 5 is never counted.
    feat.block(0x1234).feature(5);
    // A later block with the accepted marker replaces the first: 1 at tile 0, 0x13 at tile 1 and 3
    // at tile 2.
    feat.block(0x2010).feature(1).feature(0x13).feature(3);
    feat.w.u32(2).u32(0xDEAD).u32(77);
    f.archive.put(FEAT_TAG, "zk3.fti", feat.w.bytes);
    f.mapMgr.loadGroups();

    // The count of 3 covers both 0x13 and 3 from the last block, and the lookups below give their
    // tiles as 1 and 2.
    EXPECT_EQ(f.mapMgr.featureCounts[3], 2u);
    EXPECT_EQ(f.mapMgr.featureCounts[1], 1u);
    EXPECT_EQ(f.mapMgr.featureCounts[5], 0u);
    EXPECT_EQ(f.mapMgr.getFeatureTile(3, 0), 1u);
    EXPECT_EQ(f.mapMgr.getFeatureTile(0x13, 1), 2u);
    // Feature 1 sits at tile 0 of the last block.
    EXPECT_EQ(f.mapMgr.getFeatureTile(1, 0), 0u);
}

TEST(MapMgr, damaged_or_oversized_tables_are_cut_without_leaving_the_tables)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t type0Tiles;
    };
    TerrainFile truncatedTile;
    truncatedTile.type(0, "w").tile(1, 0);
    // Drops three bytes so the only tile record is incomplete.
    truncatedTile.w.bytes.resize(truncatedTile.w.bytes.size() - 3);
    TerrainFile truncatedType;
    truncatedType.type(0, "w");
    // Cuts the type record itself at 30 bytes.
    truncatedType.w.bytes.resize(30);
    TerrainFile tooManyInClass;
    tooManyInClass.type(0, "w");
    // Forty tiles in class 5, of which 16 are kept.
    for (int i = 0; i < 40; ++i)
        tooManyInClass.tile(uint32_t(i), 5);
    TerrainFile badClass;
    badClass.type(7, "odd").tile(1, 0);
    TerrainFile tilesBeforeType;
    tilesBeforeType.tile(1, 0);
    // Each case expects type 0 to keep only the tiles read before the damage, which is none in
    // most cases.
    const Case cases[] = {
        {"tile record cut short", truncatedTile.w.bytes, 0},
        {"type record cut short", truncatedType.w.bytes, 0},
        {"17 tiles of class 5", tooManyInClass.w.bytes, 16},
        {"class value 7", badClass.w.bytes, 0},
        {"tile before any type", tilesBeforeType.w.bytes, 0},
        {"three stray bytes", {1, 2, 3}, 0},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.archive.put(TERR_TAG, "zk3.mti", c.bytes);
        f.mapMgr.loadGroups();
        EXPECT_EQ(f.mapMgr.terrainTypes[0].tileCount, c.type0Tiles) << c.what;
    }

    // More than 16 types and more than 1,024 tiles in all.
    Fixture f;
    TerrainFile many;
    for (int t = 0; t < 20; ++t) {
        // Twenty types with class values 0 to 3 and a hundred class-0 tiles each, two thousand
        // tiles in all.
        many.type(uint32_t(t) / 5, "t");
        for (int i = 0; i < 100; ++i)
            many.tile(uint32_t(i), 0);
    }
    f.archive.put(TERR_TAG, "zk3.mti", many.w.bytes);
    f.mapMgr.loadGroups();
    uint32_t total = 0;
    for (const auto& t : f.mapMgr.terrainTypes) {
        EXPECT_LE(t.classStart[0] + t.classCount[0], 1024u);
        total += t.classCount[0];
    }
    // Sixteen kept types would need 1,600 tiles, so the table stops at exactly 1,024.
    EXPECT_EQ(total, 1024u);
}

TEST(MapMgr, missing_entries_leave_the_tables_empty)
{
    Fixture f;
    f.mapMgr.loadGroups();
    for (int t = 0; t < MapMgr::TerrainTypeCount; ++t) {
        EXPECT_FALSE(f.mapMgr.terrainTypes[t].present());
        // With no 'terr' entry, every condition is left all ones.
        EXPECT_EQ(terrainTypeConditions[t], 0xFFFFFFFFu);
    }
    EXPECT_EQ(f.mapMgr.getFeatureTile(0, 0), 0u);
}

namespace {

// Writes a terrain entry: 4, width and height, then a 1 and the height byte per cell, and a
// closing 0. The bytes 0xFF, 0, type, 0 come before a cell whenever the type changes. lastType
// starts at 0, so a map whose first cells are type 0 begins without that marker.
std::vector<uint8_t> terrainEntry(int width, int height, const std::vector<uint32_t>& types, uint8_t cellHeight)
{
    ByteWriter w;
    w.u32(4).u32(uint32_t(width)).u32(uint32_t(height));
    uint32_t lastType = 0;
    for (uint32_t type : types) {
        if (type != lastType) {
            for (uint8_t b : { uint8_t(0xFF), uint8_t(0), uint8_t(type), uint8_t(0) })
                w.bytes.push_back(b);
            lastType = type;
        }
        w.bytes.push_back(1);
        w.bytes.push_back(cellHeight);
    }
    w.u32(0);
    return w.bytes;
}

} // namespace

// The packed sample data read as the editor reads it, then a small map of
// water and grass: the conditions loadGroups leaves behind decide levelling,
// shore marks and land corners, with nothing set by hand.
TEST(MapMgr, sample_data_conditions_drive_the_coast_of_a_loaded_map)
{
    // Zeroed first so every condition checked below comes from loadGroups.
    std::fill(std::begin(terrainTypeConditions), std::end(terrainTypeConditions), 0u);
    const std::string path = std::string(ZK3_BINARY_DIR) + "/data/zk3.ca";
    ArchiveSystem* system = nullptr;
    Archive* archive = nullptr;
    ASSERT_TRUE(getArchiveSystem(&system));
    ASSERT_TRUE(system->openArchive(path.c_str(), &archive)) << path;
    // Built without a cache. One is lent only while loadGroups runs, and it is emptied before the
    // archive is released.
    MapMgr mapMgr(nullptr);
    {
        DataCache cache{31};
        cache.setArchive(archive);
        mapMgr.dataCache = &cache;
        mapMgr.loadGroups();
        mapMgr.dataCache = nullptr;
        cache.clear();
        cache.setArchive(nullptr);
    }
    archive->release();
    system->release();

    // The first present types with class values 0 and 2 stand for water and grass.
    int water = -1, grass = -1;
    for (int t = 0; t < MapMgr::TerrainTypeCount; ++t) {
        const MapMgr::TerrainType& type = mapMgr.terrainTypes[t];
        if (!type.present()) {
            EXPECT_EQ(terrainTypeConditions[t], TerrainCondition::Undefined) << t;
            continue;
        }
        if (type.classValue == 0 && water < 0)
            water = t;
        if (type.classValue == 2 && grass < 0)
            grass = t;
    }
    ASSERT_GE(water, 0);
    ASSERT_GE(grass, 0);
    EXPECT_EQ(terrainTypeConditions[water], 0x100u);
    EXPECT_EQ(terrainTypeConditions[grass], 0x10200u);

    // 5 x 4, all height 9: grass at (1,0), (0,1) and in columns 3 and 4, water elsewhere.
    constexpr int W = 5, H = 4;
    std::vector<uint32_t> types;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            types.push_back((x == 1 && y == 0) || (x == 0 && y == 1) || x >= 3 ? uint32_t(grass) : uint32_t(water));
    MemoryArchive entries;
    // Every cell gets height 9, so any 0 read back was set while loading.
    entries.put(TERR_TAG, "map", terrainEntry(W, H, types, 9));
    ArchiveEntry* entry = nullptr;
    ASSERT_TRUE(entries.openEntry(TERR_TAG, "map", &entry));
    MapStore map(nullptr, 0);
    ASSERT_TRUE(map.loadTerrain(entry));
    entry->release();

    // Terrain words are read whole; their top four bits hold the shore mark checked below.
    auto at = [&](int x, int y) { return map.getTerrainAt({ x, y }); };
    // Water and the land right of or below it are levelled to 0; land further away keeps its height.
    for (int y = 0; y < H; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(terrainHeight(at(2, y)), 0u);
        EXPECT_EQ(terrainHeight(at(3, y)), 0u);
        EXPECT_EQ(terrainHeight(at(4, y)), 9u);
        EXPECT_EQ(at(2, y) >> 28, 4u) << "water beside land is shore";
        EXPECT_EQ(at(3, y) >> 28, 0u) << "land is never shore";
        EXPECT_TRUE(map.isLandAt({ 3, y }));
        EXPECT_FALSE(map.isLandAt({ 2, y }));
    }
    // (1,0) is grass with water on its left, so it is levelled too.
    EXPECT_EQ(terrainHeight(at(1, 0)), 0u);
    EXPECT_EQ(at(1, 1) >> 28, 4u);
    EXPECT_EQ(at(1, 3) >> 28, 0u) << "open water";
    // Water cornered by land to the south and east, with water between them: filled as land.
    EXPECT_EQ(terrainType(at(0, 0)), 2u);
}
