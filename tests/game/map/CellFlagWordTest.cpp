/*
 * Checks MapStore::getCellFlagWord, which combines a cell's terrain word, the
 * terrainTypeConditions entry for its terrain type, and the flag byte and owner of an object on
 * the cell. The fixture saves the global condition table and marks every type Undefined except
 * type 0 (0x100) and type 2 (0x10200). It also initialises players 0 to 15. TearDown copies the
 * saved entries back so other tests see the table unchanged.
 */
#include "MapTestSupport.h"
#include "game/map/TerrainConditions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

struct CellFlagWord : ::testing::Test {
    void SetUp() override
    {
        std::copy(std::begin(terrainTypeConditions), std::end(terrainTypeConditions), std::begin(saved));
        std::fill(std::begin(terrainTypeConditions), std::end(terrainTypeConditions), TerrainCondition::Undefined);
        terrainTypeConditions[0] = 0x100;
        terrainTypeConditions[2] = 0x10200;
        for (uint8_t p = 0; p < 16; ++p)
            map->initPlayer(p, 0);
    }
    void TearDown() override { std::copy(std::begin(saved), std::end(saved), std::begin(terrainTypeConditions)); }

    // Puts type 2 into the terrain type field and ORs in any extra high bits the case wants.
    static uint32_t grass(uint32_t high = 0) { return high | (2u << TerrainBits::TypeShift); }

    uint32_t saved[16] = {};
    std::unique_ptr<MapStore> map = makeMap();
};

// Type 5 is Undefined in the fixture's table and yields all ones. Every cell with no object adds
// 0x1000, and a road adds 0x8000. A mine over a road gives 0x20000 without the road's 0x8000.
// SessionMark with Mine gives 0x400 and drops the 0x10200 class word. Other high bits such as
// 0x0AB55000 change nothing.
TEST_F(CellFlagWord, terrain_bits_and_the_class_word_combine_as_the_placement_tests_expect)
{
    struct Case {
        const char* what;
        uint32_t terrain;
        uint32_t expected;
    };
    const Case cases[] = {
        {"plain grass", grass(), 0x1000 | 0x10200},
        {"water", 0, 0x1000 | 0x100},
        {"class without terrain type", 5u << TerrainBits::TypeShift, 0xFFFFFFFF},
        {"road", grass(TerrainBits::Road), 0x1000 | 0x8000 | 0x10200},
        {"mine over road", grass(TerrainBits::Mine | TerrainBits::Road), 0x1000 | 0x20000 | 0x10200},
        {"folded cell: no class bits", grass(TerrainBits::SessionMark | TerrainBits::Mine), 0x1000 | 0x400},
        {"isle id and altitude play no part", grass(0x0AB55000), 0x1000 | 0x10200},
    };
    for (const Case& c : cases) {
        // All cases reuse cell (3, 4), since setTerrainAt replaces the whole word each time.
        map->setTerrainAt({3, 4}, c.terrain);
        EXPECT_EQ(map->getCellFlagWord({3, 4}), c.expected) << c.what;
    }
}

// Placed through setObject, the owned cell keeps the flag byte's low bits (0x08) and adds owner
// 6's bit 0x400000. It has neither 0x80 nor 0x1000.
TEST_F(CellFlagWord, an_owned_cell_gives_its_owners_bit_instead_of_0x80)
{
    map->setTerrainAt({5, 5}, grass());
    map->setTerrainAt({6, 5}, grass());
    const ObjectId owned = map->newObject(6, entryAt(5, 5, 0, CellFlagOwned | 0x08));
    map->setObject(owned);
    EXPECT_EQ(map->getCellFlagWord({5, 5}), 0x08u | 0x400000 | 0x10200);

    // Listed without going through placement: the flag byte has 0x80 but no owner is recorded.
    const ObjectId unrecorded = map->newObject(7, entryAt(6, 5, 0, CellFlagOwned));
    // insertObject followed by updateCellFlags lists the object without recording an owner, so
    // 0x80 and 0x1000 both remain.
    map->insertObject(unrecorded);
    map->updateCellFlags({6, 5});
    EXPECT_EQ(map->getCellFlagWord({6, 5}), 0x80u | 0x1000 | 0x10200);
}

// The owner bit is 0x100000 shifted left by owner − 4: owner 4 gives 0x100000, 11 gives 0x8000000
// and 15 gives 0x80000000, while owner 3 gives none. Each case uses its own cell along row 9.
TEST_F(CellFlagWord, owners_below_four_give_no_bit_and_owners_twelve_to_fifteen_the_top_bits)
{
    struct Case {
        uint8_t owner;
        uint32_t ownerBit;
    };
    const Case cases[] = {{3, 0}, {4, 0x100000}, {11, 0x8000000}, {12, 0x10000000}, {15, 0x80000000}};
    int x = 0;
    for (const Case& c : cases) {
        map->setTerrainAt({x, 9}, grass());
        map->setObject(map->newObject(c.owner, entryAt(x, 9, 0, CellFlagOwned | 0x10)));
        EXPECT_EQ(map->getCellFlagWord({x, 9}), 0x10u | c.ownerBit | 0x10200) << int(c.owner);
        ++x;
    }
}

} // namespace
