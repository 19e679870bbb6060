/*
 * Tests MapStore's terrain storage: how terrain words split into fields, how per-area road blocks
 * pack and unpack, and how single road cells are set and read. It also checks the saved byte
 * stream and how loading refuses damaged entries, checks an entry before loading it, and levels
 * water. Entries are built byte by byte with putU32 and read back with getU32. In that stream, tag
 * 4 carries the size and the cells, tag 2 carries one length-prefixed block per area, and tag 0
 * ends the entry. setConditions switches the per-type conditions that decide which types read as
 * water or land. The randomised tests use fixed mt19937 seeds, so a failure repeats on every run.
 */
#include "MapTestSupport.h"
#include "game/map/TerrainConditions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

using ::testing::HasSubstr;

namespace {

// Types 0-3 water, 4-7 desert, 8-11 grass, 12-15 swamp.
void setConditions(bool withClasses)
{
    // All 16 types get a value: four classes of four types, so t / 4 picks the class, e.g. type 9
    // gets byClass[2].
    for (int t = 0; t < 16; ++t) {
        static constexpr uint32_t byClass[4] = { 0x100, 0x2200, 0x10200, 0x4200 };
        // With withClasses false every type's conditions are zero, so no type reads as water and
        // loading levels nothing.
        terrainTypeConditions[t] = withClasses ? byClass[t / 4] : 0;
    }
}

// SetUp and TearDown both clear the conditions, so a test that turns them on cannot leave water
// levelling behind for the tests after it.
struct TerrainFixture : ::testing::Test {
    void SetUp() override { setConditions(false); }
    void TearDown() override { setConditions(false); }
    // Each test gets its own default map, 256 x 256 cells, as the width check and the byte offsets
    // below rely on.
    std::unique_ptr<MapStore> map = makeMap();
};

// A terrain entry of w x h cells, each of variant 0, type 0, height 0: a map
// of that size comes from loading it.
std::vector<uint8_t> blankEntry(uint32_t w, uint32_t h)
{
    // Layout: tag 4, width, height, two bytes per cell (variant, height), then the end tag 0.
    // All-zero cells need no attribute record, so for a 3 x 2 map the entry is 12 + 12 + 4 = 28
    // bytes.
    std::vector<uint8_t> entry;
    putU32(entry, 4);
    putU32(entry, w);
    putU32(entry, h);
    // 2 * w * h is computed in uint32_t; the sizes used here are at most 256 x 256, so it cannot
    // wrap.
    entry.resize(entry.size() + 2 * w * h, 0);
    putU32(entry, 0);
    return entry;
}

uint32_t word(uint32_t variant, uint32_t type, uint32_t height, uint32_t isle, uint32_t top = 0)
{
    // Bits 0-7 variant, 8-11 type, 12-19 height, 20-27 isle, 28-31 top flags. A type above 15
    // spills into the height bits, as the version-three test shows.
    return variant | type << 8 | height << 12 | isle << 20 | top << 28;
}

// Worked example from the last case: 0x12345678 gives variant 0x78, type 6, height 0x45 and isle
// 0x23. Its top nibble is 1, which is none of the road, shore or mine bits.
TEST(TerrainWord, fields_sit_in_their_bits)
{
    setConditions(true);
    struct Case {
        uint32_t word;
        uint32_t variant, type, height, isle;
        bool road, shore, mine, water, land;
    } cases[] = {
        { 0x00000000, 0, 0, 0, 0, false, false, false, true, false },
        { 0x000000FF, 255, 0, 0, 0, false, false, false, true, false },
        { 0x00000F00, 0, 15, 0, 0, false, false, false, false, true },
        { 0x000FF000, 0, 0, 255, 0, false, false, false, true, false },
        { 0x0FF00000, 0, 0, 0, 255, false, false, false, true, false },
        { 0x20000500, 0, 5, 0, 0, true, false, false, false, true },
        { 0x40000000, 0, 0, 0, 0, false, true, false, true, false },
        { 0x80000A00, 0, 10, 0, 0, false, false, true, false, true },
        { 0xFFFFFFFF, 255, 15, 255, 255, true, true, true, false, true },
        { 0x12345678, 0x78, 6, 0x45, 0x23, false, false, false, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(terrainVariant(c.word), c.variant);
        EXPECT_EQ(terrainType(c.word), c.type);
        EXPECT_EQ(terrainHeight(c.word), c.height);
        EXPECT_EQ(terrainIsle(c.word), c.isle);
        EXPECT_EQ((c.word & TerrainBits::Road) != 0, c.road);
        EXPECT_EQ((c.word & TerrainBits::Shore) != 0, c.shore);
        EXPECT_EQ((c.word & TerrainBits::Mine) != 0, c.mine);
        // Water and land come from the type's entry in terrainTypeConditions, not from bits in the
        // word. With the classes on, types 0-3 read as water and the others as land.
        EXPECT_EQ((terrainTypeConditions[terrainType(c.word)] & TerrainCondition::Water) != 0, c.water);
        EXPECT_EQ((terrainTypeConditions[terrainType(c.word)] & TerrainCondition::Land) != 0, c.land);
    }
    setConditions(false);
}

// The density drawn for each round spreads the tests from nearly empty blocks to nearly full ones.
// The road mask byte may be 0, and such a word must still come back as a road word, not as 0.
TEST_F(TerrainFixture, feature_blocks_round_trip_for_random_blocks)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        const uint32_t area = rng() % 256;
        uint32_t words[256];
        const uint32_t density = rng() % 100;
        for (uint32_t& w : words)
            w = rng() % 100 < density ? (RoadFeatureTag << 16 | (rng() & 0xFF)) : 0;
        map->compressFeatureInfo(area, words);
        uint32_t back[256];
        map->decompressFeatureInfo(area, back);
        // All 256 words are compared, so any cell that comes back set when it was saved empty
        // fails the round too.
        EXPECT_TRUE(std::equal(words, words + 256, back)) << round;
    }
}

// Worked layout for area 0 with roads at cells 5 and 6: 0x01 5 skips five empty cells, and each
// 0x02 m stores a road with mask m, so the block takes 6 bytes.
TEST_F(TerrainFixture, packed_block_layout_and_worst_case_size)
{
    uint32_t words[256] = {};
    words[5] = RoadFeatureTag << 16 | 0x09;
    words[6] = RoadFeatureTag << 16 | 0x06;
    map->compressFeatureInfo(0, words);
    std::vector<uint8_t> bytes = saveTerrainBytes(*map);
    // Default map: 256 x 256 cells of 2 bytes, no attribute records.
    const size_t features = 12 + 2 * 65536;
    // The tag-2 section follows the 12-byte size header and the 2 * 65536 cell bytes. It starts
    // with the tag and then area 0's block length.
    ASSERT_EQ(getU32(bytes, features), 2u);
    ASSERT_EQ(getU32(bytes, features + 4), 6u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + features + 8, bytes.begin() + features + 14),
        (std::vector<uint8_t> { 0x01, 5, 0x02, 0x09, 0x02, 0x06 }));

    // Every other cell a road: 128 gaps and roads, the largest block there is.
    uint32_t sparse[256] = {};
    // Alternating empty and road cells need a skip pair and a road pair for each of 128 roads: 128
    // * 4 = 512 bytes. No trailing skip is needed, since cell 255 is a road.
    for (int i = 1; i < 256; i += 2)
        sparse[i] = RoadFeatureTag << 16 | uint32_t(i & 0xF);
    map->compressFeatureInfo(1, sparse);
    bytes = saveTerrainBytes(*map);
    // Area 1's length sits after area 0's 4-byte length and its 6 bytes: features + 4 + 4 + 6.
    EXPECT_EQ(getU32(bytes, features + 14), 512u);
    auto other = makeMap();
    // Loading into a fresh map proves the 512-byte block is accepted and unpacks to the same
    // words.
    ASSERT_TRUE(loadTerrainBytes(*other, bytes));
    uint32_t back[256];
    other->decompressFeatureInfo(1, back);
    EXPECT_TRUE(std::equal(sparse, sparse + 256, back));
}

// Cell (37, 200) lies in area (200 / 16) * 16 + 37 / 16 = 12 * 16 + 2 = 194.
TEST_F(TerrainFixture, roads_set_and_read_per_cell_and_outside_cells_are_ignored)
{
    map->setRoadAt({ 37, 200 }, 0x0B);
    EXPECT_EQ(map->getRoadAt({ 37, 200 }), 0x0B);
    EXPECT_EQ(map->getRoadAt({ 38, 200 }), 0);
    // Setting a road creates the block for that cell's area.
    EXPECT_TRUE(map->hasFeatureBlock(MapStore::areaIndex({ 37, 200 })));
    // Negative or too-large coordinates on either axis must be dropped by setRoadAt and read as 0
    // by getRoadAt, without touching any block.
    for (Point<int> outside : { Point<int> { -1, 0 }, Point<int> { 0, -1 }, Point<int> { 256, 3 }, Point<int> { 3, 256 },
             Point<int> { 100000, -100000 } }) {
        map->setRoadAt(outside, 5);
        EXPECT_EQ(map->getRoadAt(outside), 0);
    }
    // Only the one area written above may own a block; the outside writes must not have created
    // any.
    for (uint32_t area = 0; area < 256; ++area)
        EXPECT_EQ(map->hasFeatureBlock(area), area == MapStore::areaIndex({ 37, 200 })) << area;
    // Mask 0 clears the road, and a block left with no roads is removed altogether.
    map->setRoadAt({ 37, 200 }, 0);
    EXPECT_FALSE(map->hasFeatureBlock(MapStore::areaIndex({ 37, 200 })));
    EXPECT_EQ(map->getRoadAt({ 37, 200 }), 0);
    // The high nibble of the area is the block row and the low nibble the block column. So 0x32
    // with in-block cell (4, 5) gives x = 2 * 16 + 4 = 36 and y = 3 * 16 + 5 = 53.
    EXPECT_EQ(MapStore::blockCellToMapCell(0x32, { 4, 5 }), (Point<int> { 36, 53 }));
}

// Single cells are read and rewritten straight from the packed blocks; the
// whole-block unpacking and a plain array of words must agree with them.
TEST_F(TerrainFixture, random_road_writes_read_back_as_a_plain_word_array_holds_them)
{
    // model holds the expected feature word of every cell in row-major order with stride 256, and
    // 0 means no feature.
    std::mt19937 rng(58);
    std::vector<uint32_t> model(MapStore::CellCount, 0);
    // Few areas, so blocks fill up with runs, skips and holes.
    const Point<int> corners[] = { { 0, 0 }, { 16, 0 }, { 240, 240 }, { 96, 48 } };
    // The change count is tracked so that each write below can be checked to raise it by exactly
    // one.
    int32_t changes = map->getChangeCount();
    for (int op = 0; op < 20000; ++op) {
        // Each corner is a multiple of 16, so a cell up to 15 cells from it stays in the same area
        // as the corner.
        const Point<int> corner = corners[rng() % std::size(corners)];
        const Point<int> cell { corner.x + int(rng() % 16), corner.y + int(rng() % 16) };
        const uint32_t i = uint32_t(cell.y) * 256 + uint32_t(cell.x);
        const uint32_t area = MapStore::areaIndex(cell);
        if (rng() % 50 == 0) {
            // A whole block written at once, with words that are not roads.
            uint32_t words[256];
            for (uint32_t k = 0; k < 256; ++k) {
                const uint32_t r = rng() % 4;
                // A quarter of the words are roads, a quarter odd non-road words and half empty.
                // The model keeps only road-tagged words, since the block is expected to drop the
                // rest.
                words[k] = r == 0 ? RoadFeatureTag << 16 | (rng() & 0xFF) : r == 1 ? rng() | 1 : 0;
                // Maps block cell k of the area to its map index: the block row is (area & 0xF0) *
                // 256, the row in the block is (k / 16) * 256, the block column is (area & 15) *
                // 16, and the column in the block is k % 16.
                model[(area & 0xF0) * 256 + (k / 16) * 256 + (area & 15) * 16 + k % 16]
                    = (words[k] >> 16) == RoadFeatureTag ? words[k] : 0;
            }
            map->compressFeatureInfo(area, words);
        } else {
            // A third of the writes clear the cell. The rest use masks up to 0x2FF, of which only
            // the low byte is expected to be kept, so 0x100 becomes a road word with mask 0.
            const int32_t mask = rng() % 3 == 0 ? 0 : int32_t(rng() % 0x300);
            map->setRoadAt(cell, mask);
            // A mask with a zero low byte still leaves a road word in the model, yet getRoadAt
            // reads it as 0.
            model[i] = mask == 0 ? 0 : (RoadFeatureTag << 16 | (uint32_t(mask) & 0xFF));
        }
        // Every write counts as a change, also one that leaves the word as it was.
        ASSERT_EQ(map->getChangeCount(), ++changes) << op;
        const Point<int> probe { corner.x + int(rng() % 16), corner.y + int(rng() % 16) };
        const uint32_t p = uint32_t(probe.y) * 256 + uint32_t(probe.x);
        // The probe is read from the same area, so neighbouring cells of a just-rewritten block
        // are checked too.
        ASSERT_EQ(map->getRoadAt(probe), int32_t(model[p] & 0xFFFF)) << op;
        ASSERT_EQ(map->getRoadAt(cell), int32_t(model[i] & 0xFFFF)) << op;
        // Every 97th step the whole block is unpacked and compared word by word with the model.
        if (op % 97 == 0) {
            uint32_t words[256];
            map->decompressFeatureInfo(area, words);
            for (uint32_t k = 0; k < 256; ++k)
                ASSERT_EQ(words[k], model[(area & 0xF0) * 256 + (k / 16) * 256 + (area & 15) * 16 + k % 16]) << op << " " << k;
        }
    }
    // A final sweep over all 65536 cells catches writes that landed in the wrong area.
    for (uint32_t c = 0; c < MapStore::CellCount; ++c)
        ASSERT_EQ(map->getRoadAt({ int(c % 256), int(c / 256) }), int32_t(model[c] & 0xFFFF)) << c;
}

// The fixture leaves all conditions at zero, so loading levels nothing and the words must come
// back bit for bit.
TEST_F(TerrainFixture, random_maps_of_each_size_save_and_load_back_identical)
{
    std::mt19937 rng(11);
    // The sizes cover a single cell, single rows and columns, an uneven size and the full 256 x
    // 256.
    const std::pair<uint32_t, uint32_t> sizes[] = { { 1, 1 }, { 1, 256 }, { 256, 1 }, { 17, 33 }, { 200, 130 }, { 256, 256 } };
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        auto source = makeMap();
        // A map of the wanted size comes from loading an entry of that size.
        ASSERT_TRUE(loadTerrainBytes(*source, blankEntry(w, h)));
        // The words are a 256-wide array whatever the map size, so the rows below are indexed with
        // stride 256, and cells outside w x h stay 0.
        uint32_t* words = source->getTerrainWords();
        // The variant stays below 255, which is saved as 254. Types and isles mostly repeat (3 and
        // 9), so runs without attribute records are exercised alongside the changes.
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                words[y * 256 + x] = word(rng() % 255, rng() % 4 == 0 ? rng() % 16 : 3, rng() % 256, rng() % 3 == 0 ? rng() % 256 : 9);
        // Each road also sets TerrainBits::Road on its terrain word, as a load sets it, so the
        // loaded words can match the source exactly.
        for (int r = 0; r < 40; ++r) {
            const Point<int> cell { int(rng() % w), int(rng() % h) };
            source->setRoadAt(cell, int32_t(1 + rng() % 15));
            source->setTerrainAt(cell, source->getTerrainAt(cell) | TerrainBits::Road);
        }
        const std::vector<uint8_t> bytes = saveTerrainBytes(*source);
        auto loaded = makeMap();
        ASSERT_TRUE(loadTerrainBytes(*loaded, bytes));
        EXPECT_EQ(loaded->getWidth(), w);
        EXPECT_EQ(loaded->getHeight(), h);
        // Every cell is compared, including those outside the size, which must stay zero after the
        // load.
        for (uint32_t i = 0; i < MapStore::CellCount; ++i)
            ASSERT_EQ(loaded->getTerrainWords()[i], source->getTerrainWords()[i]) << i;
        for (uint32_t area = 0; area < 256; ++area) {
            uint32_t a[256], b[256];
            source->decompressFeatureInfo(area, a);
            loaded->decompressFeatureInfo(area, b);
            ASSERT_TRUE(std::equal(a, a + 256, b)) << area;
        }
        // Saving the loaded map must give the same bytes again, so the save format has only one
        // form for a given map.
        EXPECT_EQ(saveTerrainBytes(*loaded), bytes);
    }
}

// A 3 x 1 entry of all-zero cells sets the size; the cells are then written directly.
TEST_F(TerrainFixture, attribute_records_only_where_type_or_isle_changes)
{
    std::vector<uint8_t> entry;
    putU32(entry, 4);
    putU32(entry, 3);
    putU32(entry, 1);
    entry.resize(entry.size() + 6, 0);
    putU32(entry, 0);
    ASSERT_TRUE(loadTerrainBytes(*map, entry));
    // Worked stream: a record 0xFF 0 3 0 comes before cell 0, a record 0xFF 0 5 0 comes before
    // cell 1, and cell 2 has the same type and isle as cell 1, so it gets only its two bytes (3,
    // 12).
    map->setTerrainAt({ 0, 0 }, word(1, 3, 10, 0));
    map->setTerrainAt({ 1, 0 }, word(2, 5, 11, 0));
    map->setTerrainAt({ 2, 0 }, word(3, 5, 12, 0));
    const std::vector<uint8_t> bytes = saveTerrainBytes(*map);
    const std::vector<uint8_t> cells(bytes.begin() + 12, bytes.begin() + 12 + 14);
    EXPECT_EQ(cells, (std::vector<uint8_t> { 0xFF, 0, 3, 0, 1, 10, 0xFF, 0, 5, 0, 2, 11, 3, 12 }));
}

// A variant of 255 is stored as 254 and reported on stderr.
TEST_F(TerrainFixture, variant_255_is_saved_as_254_with_a_log_line)
{
    map->setTerrainAt({ 4, 0 }, word(255, 0, 9, 0));
    ::testing::internal::CaptureStderr();
    const std::vector<uint8_t> bytes = saveTerrainBytes(*map);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("variant 255"));
    // Cell (4, 0) is the fifth cell of row 0, so its variant byte sits 4 * 2 bytes after the
    // 12-byte header.
    EXPECT_EQ(bytes[12 + 8], 254);
    auto loaded = makeMap();
    ASSERT_TRUE(loadTerrainBytes(*loaded, bytes));
    EXPECT_EQ(loaded->getTerrainAt({ 4, 0 }), word(254, 0, 9, 0));
    // The cell after it stays zero.
    EXPECT_EQ(loaded->getTerrainAt({ 5, 0 }), 0u);
}

// Tag 77 is unknown and has no body, so the following word, 3, is read as the next tag. Tag 3 is
// then read with width 2 and height 1.
TEST_F(TerrainFixture, version_three_stream_adds_one_to_the_type_and_unknown_tags_are_skipped)
{
    std::vector<uint8_t> entry;
    putU32(entry, 77); // no body: the next word is the next tag
    putU32(entry, 3);
    putU32(entry, 2);
    putU32(entry, 1);
    // Trace: cell 0 is variant 5, height 6, with type 0 + 1 = 1. The record 0xFF 3 15 0 gives isle
    // 3 and type 15 + 1 = 16, which is 0x1000 once shifted into the word. Cell 1 is then variant
    // 7, height 8.
    entry.insert(entry.end(), { 5, 6, 0xFF, 3, 15, 0, 7, 8 });
    putU32(entry, 0);
    ASSERT_TRUE(loadTerrainBytes(*map, entry));
    EXPECT_EQ(map->getTerrainAt({ 0, 0 }), word(5, 1, 6, 0));
    // Stored type 15 plus one carries into the height bits.
    EXPECT_EQ(map->getTerrainAt({ 1, 0 }), (word(7, 0, 8, 3) | 0x1000));
}

// One good entry is cut or damaged in many ways, and each damaged version must be refused with a
// log line and leave the map exactly as it was before the attempt.
TEST_F(TerrainFixture, damaged_entries_are_refused_and_leave_the_map_as_it_was)
{
    auto source = makeMap();
    source->setTerrainAt({ 1, 1 }, word(3, 2, 50, 4));
    source->setRoadAt({ 1, 1 }, 6);
    const std::vector<uint8_t> good = saveTerrainBytes(*source);

    map->setTerrainAt({ 9, 9 }, word(1, 1, 1, 1));
    map->setRoadAt({ 9, 9 }, 3);
    const std::vector<uint32_t> before(map->getTerrainWords(), map->getTerrainWords() + MapStore::CellCount);
    // unchanged compares all 65536 terrain words, the road at (9, 9) and the width, so a partly
    // applied load fails it.
    auto unchanged = [&] {
        return std::equal(before.begin(), before.end(), map->getTerrainWords()) && map->getRoadAt({ 9, 9 }) == 3
            && map->getWidth() == 256;
    };

    std::vector<std::pair<std::string, std::vector<uint8_t>>> bad;
    // The cuts fall inside the header, inside the cells, inside the blocks and in the final 4-byte
    // end tag, so even a missing end tag is refused.
    for (size_t cut : { size_t(0), size_t(3), size_t(8), size_t(12), size_t(13), good.size() / 2, good.size() - 20, good.size() - 4,
             good.size() - 1 })
        bad.emplace_back("cut at " + std::to_string(cut), std::vector<uint8_t>(good.begin(), good.begin() + cut));
    // Zero sizes, sizes above 256 and a width near 2^32 are all refused.
    for (auto [w, h] : { std::pair<uint32_t, uint32_t> { 0, 5 }, { 5, 0 }, { 257, 5 }, { 5, 257 }, { 0xFFFFFFFF, 1 } }) {
        std::vector<uint8_t> e;
        putU32(e, 4);
        putU32(e, w);
        putU32(e, h);
        e.resize(e.size() + 64, 0);
        putU32(e, 0);
        bad.emplace_back("size " + std::to_string(w) + "x" + std::to_string(h), e);
        // Setting the first byte to 1 turns the entry into tag 1 with the same sizes, which must
        // be refused just the same.
        e[0] = 1;
        bad.emplace_back("raw size " + std::to_string(w) + "x" + std::to_string(h), e);
    }
    {
        std::vector<uint8_t> e;
        // 514 bytes of road codes in area 0's block, past the 512 bytes a block can take.
        putU32(e, 2);
        putU32(e, 514);
        e.resize(e.size() + 514, 0x02);
        for (int a = 1; a < 256; ++a)
            putU32(e, 0);
        putU32(e, 0);
        bad.emplace_back("block of 514 bytes", e);
    }
    {
        std::vector<uint8_t> e;
        putU32(e, 2);
        // The block claims 400 bytes, but only 100 follow and the entry then ends.
        putU32(e, 400);
        e.resize(e.size() + 100, 0x02);
        bad.emplace_back("block longer than the entry", e);
    }
    {
        std::vector<uint8_t> e;
        // A 2 x 1 entry holding only an attribute record, with no cell bytes and no end tag.
        putU32(e, 4);
        putU32(e, 2);
        putU32(e, 1);
        e.insert(e.end(), { 0xFF, 1, 2, 0 }); // attribute without its cell
        bad.emplace_back("attribute at the end", e);
    }
    for (const auto& [name, bytes] : bad) {
        ::testing::internal::CaptureStderr();
        // Each damaged version is loaded into the same map, so an earlier refusal that changed the
        // map would also fail the later checks.
        EXPECT_FALSE(loadTerrainBytes(*map, bytes)) << name;
        EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("4000 .mapstore: Error: Damaged terrain entry")) << name;
        EXPECT_TRUE(unchanged()) << name;
    }
    EXPECT_TRUE(loadTerrainBytes(*map, good));
    EXPECT_EQ(map->getTerrainAt({ 1, 1 }), word(3, 2, 50, 4) | TerrainBits::Road);
    // A null entry must be refused both when loading and when saving.
    EXPECT_FALSE(map->loadTerrain(nullptr));
    EXPECT_FALSE(map->saveTerrain(nullptr));
}

// What a check read before the load is taken by a load of the same bytes
// only; the map comes out as a load without the check leaves it.
TEST_F(TerrainFixture, a_load_after_a_check_gives_the_map_of_the_bytes_it_loads)
{
    // A fixed seed keeps entries a and b the same on every run.
    std::mt19937 rng(5);
    // entryOf builds a random saved entry of size w x h. The variant stays below 200, and with
    // conditions off no cell is levelled.
    auto entryOf = [&](uint32_t w, uint32_t h) {
        auto source = makeMap();
        EXPECT_TRUE(loadTerrainBytes(*source, blankEntry(w, h)));
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                source->setTerrainAt({ int(x), int(y) }, word(rng() % 200, rng() % 16, rng() % 256, rng() % 9));
        for (int r = 0; r < 30; ++r)
            source->setRoadAt({ int(rng() % w), int(rng() % h) }, int32_t(1 + rng() % 15));
        return saveTerrainBytes(*source);
    };
    // Roads alone: the map keeps the size it had.
    std::vector<uint8_t> sizeless;
    // sizeless has only a tag-2 section: area 0 holds a road with mask 5 at its first cell, the
    // other 255 areas are empty, then the end tag. Without a tag-4 section the map keeps its 20 x
    // 10 size.
    putU32(sizeless, 2);
    putU32(sizeless, 2);
    sizeless.insert(sizeless.end(), { 0x02, 0x05 });
    for (int area = 1; area < 256; ++area)
        putU32(sizeless, 0);
    putU32(sizeless, 0);
    const std::vector<uint8_t> a = entryOf(40, 30), b = entryOf(70, 90);
    ASSERT_NE(a, b);

    struct Map {
        uint32_t width, height;
        std::vector<uint32_t> words;
        std::vector<uint8_t> saved;
    };
    auto state = [](MapStore& m) {
        return Map { m.getWidth(), m.getHeight(),
            std::vector<uint32_t>(m.getTerrainWords(), m.getTerrainWords() + MapStore::CellCount), saveTerrainBytes(m) };
    };
    // The entry is created with new and handed back with release once checked.
    auto check = [](MapStore& m, const std::vector<uint8_t>& bytes) {
        auto* entry = new MemoryEntry(bytes);
        const bool ok = m.checkTerrainForLoad(entry);
        entry->release();
        return ok;
    };
    // loadedAlone gives the expected state of a 20 x 10 map that loads the bytes without a check
    // first.
    auto loadedAlone = [&](const std::vector<uint8_t>& bytes) {
        auto m = makeMap();
        m->setSize(20, 10);
        EXPECT_TRUE(loadTerrainBytes(*m, bytes));
        return state(*m);
    };
    auto expectMap = [&](MapStore& m, const Map& expected, const char* what) {
        const Map got = state(m);
        EXPECT_EQ(got.width, expected.width) << what;
        EXPECT_EQ(got.height, expected.height) << what;
        EXPECT_TRUE(got.words == expected.words) << what;
        EXPECT_TRUE(got.saved == expected.saved) << what;
    };
    const Map mapA = loadedAlone(a), mapB = loadedAlone(b), mapSizeless = loadedAlone(sizeless);
    ASSERT_EQ(mapSizeless.width, 20u);

    auto m = makeMap();
    m->setSize(20, 10);
    // A successful check must leave the width and the rest of the map untouched, so only the
    // following load changes it.
    ASSERT_TRUE(check(*m, a));
    EXPECT_EQ(m->getWidth(), 20u) << "a check leaves the map alone";
    ASSERT_TRUE(loadTerrainBytes(*m, a));
    expectMap(*m, mapA, "the checked bytes");

    // After checking a, loading b must give b's map, not a's; loading a again must give a's map.
    ASSERT_TRUE(check(*m, a));
    ASSERT_TRUE(loadTerrainBytes(*m, b));
    expectMap(*m, mapB, "other bytes than the checked ones");
    ASSERT_TRUE(loadTerrainBytes(*m, a));
    expectMap(*m, mapA, "a second load");

    // The size is set back to 20 x 10, because the sizeless entry keeps whatever size the map
    // already has.
    m->setSize(20, 10);
    ASSERT_TRUE(check(*m, sizeless));
    ASSERT_TRUE(loadTerrainBytes(*m, sizeless));
    expectMap(*m, mapSizeless, "an entry without a size");

    // The first 100 bytes of a cut the cells short. A check of b made just before must not let the
    // cut load through.
    std::vector<uint8_t> cut(a.begin(), a.begin() + 100);
    ASSERT_TRUE(check(*m, b));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(check(*m, cut));
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("Damaged terrain entry: cells cut short"));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(loadTerrainBytes(*m, cut));
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("Damaged terrain entry: cells cut short"));
    // The refused load leaves the map as the sizeless load left it.
    expectMap(*m, mapSizeless, "a refused load");
}

// The block codes carry on after cell 255; only the road at cell 255 is kept, and the rest of the
// block's bytes are read without error.
TEST_F(TerrainFixture, stored_block_running_past_its_last_cell_stops_at_cell_256)
{
    std::vector<uint8_t> e;
    putU32(e, 2);
    // Skip 255, then three roads: only the first lands in the block.
    const std::vector<uint8_t> block = { 0x01, 255, 0x02, 1, 0x02, 2, 0x02, 3, 0x07 };
    // Only area 0 has a block; the other 255 lengths are 0.
    putU32(e, uint32_t(block.size()));
    e.insert(e.end(), block.begin(), block.end());
    for (int a = 1; a < 256; ++a)
        putU32(e, 0);
    putU32(e, 0);
    ASSERT_TRUE(loadTerrainBytes(*map, e));
    uint32_t words[256];
    map->decompressFeatureInfo(0, words);
    // Cell 255 of area 0 is map cell (15, 15).
    EXPECT_EQ(words[255], RoadFeatureTag << 16 | 1);
    EXPECT_EQ(std::count(words, words + 256, 0u), 255);
    // Loading a road block also sets TerrainBits::Road on the terrain word of each road cell, and
    // only on those.
    EXPECT_NE(map->getTerrainAt({ 15, 15 }) & TerrainBits::Road, 0u);
    EXPECT_EQ(map->getTerrainAt({ 14, 15 }) & TerrainBits::Road, 0u);
}

// The conditions are turned on so that types 0-3 read as water and type 8 as land.
TEST_F(TerrainFixture, loading_levels_water_and_marks_the_coast)
{
    setConditions(true);
    std::vector<uint8_t> e;
    putU32(e, 4);
    putU32(e, 4);
    putU32(e, 4);
    // Row-major 4 x 4: land (type 8) at (0,1), (1,0); water (type 0) elsewhere, all height 9.
    uint32_t lastType = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Land only at (1, 0) and (0, 1); every other cell is water.
            const uint32_t type = (x == 1 && y == 0) || (x == 0 && y == 1) ? 8 : 0;
            if (type != lastType) {
                // An attribute record is written only when the type changes, as a save would write
                // it.
                e.insert(e.end(), { 0xFF, 0, uint8_t(type), 0 });
                lastType = type;
            }
            // Each cell is variant 1 and height 9.
            e.insert(e.end(), { 1, 9 });
        }
    putU32(e, 0);
    ASSERT_TRUE(loadTerrainBytes(*map, e));
    // (0,0): water with land south and east but not south-east: filled as land type 2.
    EXPECT_EQ(terrainType(map->getTerrainAt({ 0, 0 })), 2u);
    EXPECT_EQ(terrainVariant(map->getTerrainAt({ 0, 0 })), 0u);
    // (1,1): water next to land to the north and west: shore, height 0.
    EXPECT_EQ(map->getTerrainAt({ 1, 1 }) >> 28, 4u);
    EXPECT_EQ(terrainHeight(map->getTerrainAt({ 1, 1 })), 0u);
    // Land east of or below water is levelled with it; the land type stays.
    EXPECT_EQ(map->getTerrainAt({ 1, 0 }), word(1, 8, 0, 0));
    // A water cell away from the land gets no top flags, but its height is still levelled to 0.
    EXPECT_EQ(map->getTerrainAt({ 3, 3 }) >> 28, 0u);
    EXPECT_EQ(terrainHeight(map->getTerrainAt({ 3, 3 })), 0u);
}

// Random maps of several sizes and water shares against the plain rule: a
// water cell levels itself and its neighbours right, below and below right,
// as the saved types give water; a corner the coast fills is levelled too.
TEST_F(TerrainFixture, loading_levels_every_cell_that_water_touches_from_above_or_the_left)
{
    // A cell is expected at height 0 when it or its left, upper or upper-left neighbour is water,
    // or when the load changed its type (a corner filled by the coast). Every other cell keeps its
    // height.
    setConditions(true);
    std::mt19937 rng(58);
    const std::pair<uint32_t, uint32_t> sizes[] = { { 1, 1 }, { 1, 40 }, { 40, 1 }, { 2, 2 }, { 37, 23 }, { 256, 256 } };
    for (const auto& size : sizes)
        for (uint32_t waterShare : { 0u, 1u, 5u, 10u }) {
            const uint32_t w = size.first, h = size.second;
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " water " + std::to_string(waterShare));
            std::vector<uint8_t> e;
            putU32(e, 4);
            putU32(e, w);
            putU32(e, h);
            std::vector<uint32_t> types(size_t(w) * h), heights(size_t(w) * h);
            for (size_t i = 0; i < types.size(); ++i) {
                // waterShare is out of 10, so 0 gives no water at all and every height must stay
                // as saved.
                types[i] = rng() % 10 < waterShare ? rng() % 4 : 8;
                heights[i] = 1 + rng() % 255;
                // Every cell gets its own record and a height from 1 to 255, so any cell that is
                // not levelled keeps a height above zero.
                e.insert(e.end(), { 0xFF, 0, uint8_t(types[i]), 0, 1, uint8_t(heights[i]) });
            }
            putU32(e, 0);
            ASSERT_TRUE(loadTerrainBytes(*map, e));
            // At x or y equal to 0, x - 1 and y - 1 wrap to large unsigned values, fail the bounds
            // test and count as no water.
            auto water = [&](uint32_t x, uint32_t y) { return x < w && y < h && types[size_t(y) * w + x] < 4; };
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x) {
                    const uint32_t loaded = map->getTerrainAt({ int(x), int(y) });
                    // Here the expected levelling is computed from the saved types, and a type
                    // change seen in the loaded word counts as levelled too.
                    const bool levelled = water(x, y) || water(x - 1, y) || water(x, y - 1) || water(x - 1, y - 1)
                        || terrainType(loaded) != types[size_t(y) * w + x];
                    ASSERT_EQ(terrainHeight(loaded), levelled ? 0u : heights[size_t(y) * w + x]) << x << "," << y;
                }
        }
}

} // namespace
