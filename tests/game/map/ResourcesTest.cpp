/*
 * Covers the per-area state of the map store beyond objects. That is resource amounts per kind and
 * per 16 x 16-cell area, exploration bits and per-area counts for players 4 to 11, timed player
 * effects, the projectile time-out heap and animation state. Exploration is checked against a
 * brute-force disc model. Time-outs run once against a game session and once against a
 * session-calls object that records damage. The last tests round-trip entries through an in-memory
 * archive and check that damaged or short entries fail without changing the map.
 */
#include "MapTestSupport.h"
#include "game/core/LevelOfDetail.h"
#include "fixtures/GfxGroupEntries.h"
#include "game/map/ObjectManager.h"
#include "game/session/GameSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

TEST(Resources, amounts_change_per_area_modulo_256_and_search_finds_the_nearest)
{
    auto map = makeMap();
    // Cell (37, 200) lies in area column 37 / 16 = 2 and row 200 / 16 = 12, so it is area 12 * 16
    // + 2 = 194.
    map->changeResourceAmount({ 37, 200 }, 9, 5);
    const auto& amounts = map->getResourceMap().at(9);
    EXPECT_EQ(amounts[194], 5);
    // Each kind keeps 256 amounts, one per area, and only area 194 is set.
    EXPECT_EQ(std::count(amounts.begin(), amounts.end(), 0), 255);
    // Amounts are bytes, so 0 minus 1 wraps to 255.
    map->changeResourceAmount({ 0, 0 }, 9, -1);
    EXPECT_EQ(map->getResourceMap().at(9)[0], 255);

    auto far = makeMap();
    far->changeResourceAmount({ 0, 0 }, 1, 3);
    // Cell (224, 208) is area (14, 13). Searching from area (15, 15), it is nearer than area (0,
    // 0), so its 7 wins, and out gives the area, not the cell.
    far->changeResourceAmount({ 14 * 16, 13 * 16 }, 1, 7);
    Point<int> out {};
    EXPECT_EQ(far->findResources({ 15, 15 }, 1, out), 7);
    EXPECT_EQ(out, (Point<int> { 14, 13 }));

    auto tie = makeMap();
    tie->changeResourceAmount({ 13 * 16, 15 * 16 }, 2, 4);
    // Areas (13, 15) and (15, 13) are both two away from (15, 15), and the test expects (15, 13)
    // with 6.
    tie->changeResourceAmount({ 15 * 16, 13 * 16 }, 2, 6);
    EXPECT_EQ(tie->findResources({ 15, 15 }, 2, out), 6);
    EXPECT_EQ(out, (Point<int> { 15, 13 }));
    out = { 0, 0 };
    // From (16, 3), an x one past the last area column, the search returns 0 and sets out to the
    // start.
    EXPECT_EQ(tie->findResources({ 16, 3 }, 2, out), 0);
    EXPECT_EQ(out, (Point<int> { 16, 3 }));
}

TEST(Resources, search_over_an_empty_kind_removes_it)
{
    auto map = makeMap();
    map->changeResourceAmount({ 5, 5 }, 3, 2);
    map->changeResourceAmount({ 5, 5 }, 3, -2);
    Point<int> out {};
    // A search over a kind whose amounts are all zero erases the kind, and a later change creates
    // it again.
    EXPECT_EQ(map->findResources({ 0, 0 }, 3, out), 0);
    EXPECT_FALSE(map->getResourceMap().contains(3));
    map->changeResourceAmount({ 5, 5 }, 3, 1);
    EXPECT_TRUE(map->getResourceMap().contains(3));
}

TEST(Exploration, radius_disc_sets_bits_once_and_only_for_players_4_to_11)
{
    auto map = makeMap();
    // Player p sets bit p - 4. Radius 1 at (0, 0) reaches (0, 0), (1, 0) and (0, 1); the cells at
    // negative x or y are off the map, and (1, 1) lies at distance squared 2 > 1.
    map->explore(4, { 0, 0 }, 1);
    // Exploring the same cells again sets no bit twice, so the area count stays at 3.
    map->explore(4, { 0, 0 }, 1);
    // Players 3 and 12 fall outside 4 to 11 and leave no bits.
    map->explore(3, { 10, 10 }, 5);
    map->explore(12, { 10, 10 }, 5);
    EXPECT_EQ(map->getExplored({ 0, 0 }), 1);
    EXPECT_EQ(map->getExplored({ 1, 0 }), 1);
    EXPECT_EQ(map->getExplored({ 0, 1 }), 1);
    EXPECT_EQ(map->getExplored({ 1, 1 }), 0);
    EXPECT_EQ(map->getExplored({ 10, 10 }), 0);
    EXPECT_EQ(map->getExploredCount(0, 4), 3);
    // Player 11 owns bit 7, 0x80. Radius 0 marks only the centre, and radius -1 marks nothing.
    map->explore(11, { 100, 100 }, 0);
    EXPECT_EQ(map->getExplored({ 100, 100 }), 0x80);
    map->explore(5, { 50, 50 }, -1);
    EXPECT_EQ(map->getExplored({ 50, 50 }), 0);
}

// Discs of random centres (some off the map) and radii on a smaller map,
// checked cell by cell against the plain rule dx * dx + dy * dy <= r * r.
TEST(Exploration, random_discs_mark_the_cells_and_counts_of_the_plain_rule)
{
    auto map = makeMap();
    // On the smaller map, cells with x >= 200 or y >= 150 must get no bits, which the model checks
    // with isInside.
    map->setSize(200, 150);
    std::vector<uint8_t> bits(MapStore::CellCount, 0);
    std::vector<std::array<uint32_t, 8>> counts(MapStore::AreaCount, std::array<uint32_t, 8> {});
    std::mt19937 random(58);
    for (int round = 0; round < 3000; ++round) {
        const uint8_t player = uint8_t(4 + random() % 8);
        // Centres run from -20 to 219 and from -20 to 169, so some are off the map; radii run from
        // -1 to 10.
        const Point<int> centre { int(random() % 240) - 20, int(random() % 190) - 20 };
        const int radius = int(random() % 12) - 1;
        map->explore(player, centre, radius);
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                const Point<int> c { centre.x + dx, centre.y + dy };
                const uint8_t bit = uint8_t(1u << (player - 4));
                // A cell counts only if it is inside the disc and inside the map, and only the
                // first time that player sees it.
                if (dx * dx + dy * dy > radius * radius || !map->isInside(c) || (bits[MapStore::cellIndex(c)] & bit))
                    continue;
                bits[MapStore::cellIndex(c)] |= bit;
                uint32_t& count = counts[MapStore::areaIndex(c)][player - 4];
                // Counts stop at 255, as the map's per-area counts are expected to.
                count = std::min(count + 1, 255u);
            }
    }
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(map->getExplored({ x, y }), bits[MapStore::cellIndex({ x, y })]) << x << "," << y;
    for (uint32_t area = 0; area < MapStore::AreaCount; ++area)
        for (uint8_t player = 4; player < 12; ++player)
            ASSERT_EQ(map->getExploredCount(area, player), counts[area][player - 4]) << area << " " << int(player);
}

// The whole 256 x 256 map, where a row's last cells end the cell array, with
// discs crowded on a few spots so most of each one was seen before, and sights
// wider than the map; checked against the plain rule as above.
TEST(Exploration, crowded_discs_at_the_maps_edges_and_wider_than_the_map_follow_the_plain_rule)
{
    struct Case {
        int x0, y0, spread;
        int maxRadius;
    };
    const Case cases[] = {
        { 250, 250, 8, 12 }, // the far corner: the end of the cell array
        { -3, 120, 6, 9 },   // centres off the left edge
        { 128, 0, 30, 20 },  // the first rows, wide spread
        { 60, 200, 4, 3 },   // small discs nearly on top of each other
        { 100, 100, 200, 400 }, // sights up to wider than the map
    };
    std::mt19937 random(5858);
    for (const Case& c : cases) {
        auto map = makeMap();
        std::vector<uint8_t> bits(MapStore::CellCount, 0);
        std::vector<std::array<uint32_t, 8>> counts(MapStore::AreaCount, std::array<uint32_t, 8> {});
        for (int round = 0; round < 400; ++round) {
            const uint8_t player = uint8_t(4 + random() % 3);
            // Centres fall within spread of (x0, y0); with a spread of 200 around 100 they reach
            // 299, off the map.
            const Point<int> centre { c.x0 + int(random() % uint32_t(c.spread)), c.y0 + int(random() % uint32_t(c.spread)) };
            const int radius = int(random() % uint32_t(c.maxRadius + 1));
            map->explore(player, centre, radius);
            const uint8_t bit = uint8_t(1u << (player - 4));
            // The model walks only those cells of the disc's bounding box that lie on the 256 x
            // 256 map.
            for (int y = std::max(0, centre.y - radius); y <= std::min(255, centre.y + radius); ++y)
                for (int x = std::max(0, centre.x - radius); x <= std::min(255, centre.x + radius); ++x) {
                    const int64_t dx = x - centre.x, dy = y - centre.y;
                    const Point<int> cell { x, y };
                    if (dx * dx + dy * dy > int64_t(radius) * radius || (bits[MapStore::cellIndex(cell)] & bit))
                        continue;
                    bits[MapStore::cellIndex(cell)] |= bit;
                    uint32_t& count = counts[MapStore::areaIndex(cell)][player - 4];
                    count = std::min(count + 1, 255u);
                }
        }
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                ASSERT_EQ(map->getExplored({ x, y }), bits[MapStore::cellIndex({ x, y })]) << c.x0 << "/" << c.y0 << ": " << x << "," << y;
        for (uint32_t area = 0; area < MapStore::AreaCount; ++area)
            for (uint8_t player = 4; player < 7; ++player)
                ASSERT_EQ(map->getExploredCount(area, player), counts[area][player - 4]) << c.x0 << "/" << c.y0 << ": " << area;
    }
}

TEST(Exploration, area_counts_as_explored_from_half_its_cells)
{
    auto map = makeMap();
    // Rows 32..39 of area (2, 2): 128 cells.
    for (int y = 32; y < 40; ++y)
        for (int x = 32; x < 48; ++x)
            map->explore(5, { x, y }, 0);
    EXPECT_EQ(map->getExploredCount(2 * 16 + 2, 5), 128);
    // Half the area, 128 of its 256 cells, is enough for getCED to report it explored for player
    // 5, while player 6 saw nothing there.
    EXPECT_TRUE(map->getCED(5, { 2, 2 }));
    EXPECT_FALSE(map->getCED(6, { 2, 2 }));
    // Player 2, outside 4 to 11, is expected to report area (7, 7) as explored even though nothing
    // was explored there.
    EXPECT_TRUE(map->getCED(2, { 7, 7 }));
    map->explore(6, { 40, 40 }, 30); // covers the whole area: 256 cells, count stops at 255
    EXPECT_EQ(map->getExploredCount(2 * 16 + 2, 6), 255);
}

TEST(PlayerEffects, kept_in_start_order_and_expired_ones_leave_on_query)
{
    auto map = makeMap();
    // Effects are kept ordered by their first value. On a tie, kind 3, added after kind 1, comes
    // after it, which gives 2, 1, 3.
    map->addPlayerEffect(5, { 5, 50, 1, 0 });
    map->addPlayerEffect(5, { 3, 50, 2, 0 });
    map->addPlayerEffect(5, { 5, 50, 3, 0 });
    std::list<PlayerEffect> all;
    map->getPlayerEffects(5, all);
    std::vector<int> kinds;
    for (const auto& e : all)
        kinds.push_back(e.kind);
    EXPECT_THAT(kinds, ElementsAre(2, 1, 3));

    map->addPlayerEffect(6, { 0, 10, 1, 0 });
    map->addPlayerEffect(6, { 5, 20, 2, 0 });
    map->addPlayerEffect(6, { 12, 30, 3, 0 });
    // The query appends to the list it is given, so kind 99 stays in front.
    std::list<PlayerEffect> current { { 0, 0, 99, 0 } };
    // At time 10, kind 1, which ends at 10, has expired and is removed. Kind 3 starts at 12, so it
    // is kept but not returned, and only kind 2 is current.
    map->getCurrentPlayerEffects(6, 10, current);
    kinds.clear();
    for (const auto& e : current)
        kinds.push_back(e.kind);
    EXPECT_THAT(kinds, ElementsAre(99, 2));
    map->getPlayerEffects(6, all);
    kinds.clear();
    for (const auto& e : all)
        kinds.push_back(e.kind);
    EXPECT_THAT(kinds, ElementsAre(2, 3));
}

TEST(TimeOuts, heap_orders_by_time_and_only_strictly_earlier_entries_are_processed)
{
    auto map = makeMap();
    map->initPlayer(4, 0);
    const ObjectId a = map->newObject(4, entryAt(1, 1));
    const ObjectId b = map->newObject(4, entryAt(2, 2));
    const ObjectId c = map->newObject(4, entryAt(3, 3));
    map->setObject(a);
    // Added out of time order, yet the vector must keep the binary-heap rule that the parent at (i
    // - 1) / 2 is never later than its child.
    map->addProjectile(c, 30, 0);
    map->addProjectile(a, 10, 1);
    map->addProjectile(b, 20, 0);
    map->addProjectile(0x40000999, 5, 0); // an object that is gone: dropped
    ASSERT_EQ(map->getProjectiles().front().time, 5);
    for (size_t i = 1; i < map->getProjectiles().size(); ++i)
        EXPECT_LE(map->getProjectiles()[(i - 1) / 2].time, map->getProjectiles()[i].time);

    auto session = std::make_unique<GameSession>();
    session->gameClock->setTime(20);
    // At time 20 only entries due strictly before 20 run: the gone id at 5 and a at 10. a is
    // destroyed and unlinked, while b, due at 20, waits.
    map->checkProjTimeouts(session.get());
    EXPECT_TRUE(map->isDestroyed(a));
    EXPECT_FALSE(map->isDestroyed(b));
    EXPECT_EQ(cellList(*map, { 1, 1 }).size(), 0u);
    ASSERT_EQ(map->getProjectiles().size(), 2u);
    // The earliest remaining entry, b at 20, is now at the front.
    EXPECT_EQ(map->getProjectiles().front().time, 20);
    session->gameClock->setTime(100);
    // Both remaining entries are now due, and c is destroyed even though its third argument is 0.
    map->checkProjTimeouts(session.get());
    EXPECT_TRUE(map->isDestroyed(b));
    EXPECT_TRUE(map->isDestroyed(c));
    EXPECT_TRUE(map->getProjectiles().empty());
}

// A session stand-in that keeps its own clock and lists the damaged objects.
struct RecordingSessionCalls : MapSessionCalls {
    // Answers the time and damage calls itself, so the test sets the current time and sees every
    // makeDamage call.
    uint32_t getWallOri(uint32_t) const override { return 0; }
    double currentGameTime() const override { return now; }
    void makeDamage(ObjectId id) override { damaged.push_back(id); }
    double now = 0;
    std::vector<ObjectId> damaged;
};

TEST(TimeOuts, only_due_entries_with_bit_0_that_still_exist_are_damaged_before_removal)
{
    auto map = makeMap();
    map->initPlayer(4, 0);
    const ObjectId hit = map->newObject(4, entryAt(1, 1));
    const ObjectId spared = map->newObject(4, entryAt(2, 2));
    const ObjectId later = map->newObject(4, entryAt(3, 3));
    // Third argument 1 asks for damage before removal, and 0 asks for removal only.
    map->addProjectile(later, 50, 1);
    map->addProjectile(spared, 12, 0);
    map->addProjectile(hit, 11, 1);
    map->addProjectile(0x40000999, 10, 1); // gone already: no damage

    RecordingSessionCalls calls;
    calls.now = 12;
    // At time 12 the entries at 10 and 11 are due. The gone id gets no damage, and hit is damaged,
    // then destroyed.
    map->checkProjTimeouts(&calls);
    EXPECT_THAT(calls.damaged, ElementsAre(hit));
    EXPECT_TRUE(map->isDestroyed(hit));
    EXPECT_FALSE(map->isDestroyed(spared)) << "due at the same time: not yet";

    calls.now = 60;
    // spared is destroyed without damage and later is damaged; the damaged list keeps the order of
    // the calls.
    map->checkProjTimeouts(&calls);
    EXPECT_THAT(calls.damaged, ElementsAre(hit, later));
    EXPECT_TRUE(map->isDestroyed(spared));
    EXPECT_TRUE(map->getProjectiles().empty());
}

TEST(Animations, restart_flips_bit_31_and_validity_follows_the_level_of_detail)
{
    ObjectEntry e = entryAt(0, 0);
    e.anim[1] = 0xFFFFFFFF;
    // The new value's bit 31 is the opposite of the old one's. From 0xFFFFFFFF (bit 31 set) it
    // becomes 7; from 7 it becomes 0x80000007 and records the start time; from 0 it is also
    // 0x80000007.
    MapStore::activateAnimation(&e, 1, 7, 2.5);
    EXPECT_EQ(e.anim[1], 7u);
    MapStore::activateAnimation(&e, 1, 7, 3.0);
    EXPECT_EQ(e.anim[1], 0x80000007u);
    EXPECT_EQ(e.animStart[1], 3.0);
    e.anim[2] = 0;
    MapStore::activateAnimation(&e, 2, 7, 0);
    EXPECT_EQ(e.anim[2], 0x80000007u);

    auto map = makeMap();
    GfxGroupArchive groups;
    const uint32_t none = 0xFFFFFFFF;
    // Animation lists for the walker group: list 1 holds one frame, lists 0 and 2 are empty, and
    // list 3 holds six entries, one of them none.
    groups.archive.put(ANIM_TAG, "walker", animationEntry({ {}, { 10 }, {}, { 10, 11, none, 13, 14, 15 } }, std::vector<uint32_t>(16, 0x48)));
    groups.gfx.addGroupFromCache("walker", 0);
    map->setGfxMgr(&groups.gfx);
    map->initPlayer(4, 0);
    const ObjectId id = map->newObject(4, entryAt(0, 0));
    // Type 5 has no group, so its animations are invalid and its count is 0.
    const ObjectId noGroup = map->newObject(4, entryAt(0, 0, 5));

    EXPECT_TRUE(map->isAnimValid(map->getObject(id), 1));
    EXPECT_FALSE(map->isAnimValid(map->getObject(id), 2));
    EXPECT_FALSE(map->isAnimValid(map->getObject(id), 6));
    EXPECT_FALSE(map->isAnimValid(map->getObject(noGroup), 0));
    EXPECT_EQ(map->countAnims(id, 0, 100), 2);
    EXPECT_EQ(map->countAnims(id, 3, 100), 3);
    EXPECT_EQ(map->countAnims(id, 3, 5), 1);
    EXPECT_EQ(map->countAnims(noGroup, 0, 100), 0);
    // The free setLevelOfDetail changes this map's answers: at level 1, animation 1 turns invalid
    // and the first count drops to 1.
    setLevelOfDetail(1);
    EXPECT_FALSE(map->isAnimValid(map->getObject(id), 1));
    EXPECT_EQ(map->countAnims(id, 0, 100), 1);
    // Leaves the level at 3 for the tests that follow in the same process.
    setLevelOfDetail(3);
}

TEST(MapsEntry, resources_next_ids_and_exploration_round_trip)
{
    MapArchive archive;
    auto map = makeMap();
    map->initPlayer(0, 0);
    map->initPlayer(4, 0);
    map->initPlayer(5, 1);
    map->newObject(4, entryAt(0, 0));
    map->changeResourceAmount({ 20, 20 }, 6, 9);
    map->changeResourceAmount({ 200, 20 }, -2, 4);
    map->explore(7, { 30, 30 }, 3);
    ASSERT_TRUE(map->save(&archive, "sec"));
    const auto& maps = archive.entries.at({ 0x6D617073, "sec" });
    // A 4-byte count, then for each kind a 4-byte kind and 256 amounts (260 bytes) for the 2 kinds
    // 6 and -2, then a 4-byte next id for each of the 16 players.
    ASSERT_EQ(maps.size(), 4 + 2 * 260 + 64u);
    EXPECT_EQ(getU32(maps, 4 + 520 + 0), 1u);
    // Player 4's slot at offset 16 = 4 * 4 holds 0x40000001, since one object was made.
    EXPECT_EQ(getU32(maps, 4 + 520 + 16), 0x40000001u);
    EXPECT_EQ(getU32(maps, 4 + 520 + 20), 0u); // non-owned
    EXPECT_EQ(getU32(maps, 4 + 520 + 24), 0u); // absent

    auto loaded = makeMap();
    loaded->initPlayer(4, 0);
    const uint32_t version = 0x2005;
    // Loading restores the resources, player 4's next id and player 7's exploration bit 0x08 from
    // the exploration entry.
    ASSERT_TRUE(loaded->load(&archive, "sec", 0, &version));
    EXPECT_EQ(loaded->getResourceMap(), map->getResourceMap());
    EXPECT_EQ(loaded->newObject(4, entryAt(0, 0)), 0x40000001u);
    EXPECT_EQ(loaded->getExplored({ 30, 30 }), 0x08);
    EXPECT_EQ(loaded->getExploredCount(MapStore::areaIndex({ 30, 30 }), 7), map->getExploredCount(MapStore::areaIndex({ 30, 30 }), 7));
}

TEST(MapsEntry, old_versions_and_damaged_counts)
{
    MapArchive archive;
    std::vector<uint8_t> old;
    // Older layout: a count of 1 and kind 3, then two bytes per area, of which the first is
    // expected to be the amount, so area 200 reads 200.
    putU32(old, 1);
    putU32(old, 3);
    for (int a = 0; a < 256; ++a)
        old.insert(old.end(), { uint8_t(a), 0xEE });
    archive.entries[{ 0x6D617073, "s" }] = old;
    auto map = makeMap();
    const uint32_t v2001 = 0x2001;
    ASSERT_TRUE(map->load(&archive, "s", 0, &v2001));
    EXPECT_EQ(map->getResourceMap().at(3)[200], 200);

    map->changeResourceAmount({ 0, 0 }, 8, 1);
    const auto before = map->getResourceMap();
    std::vector<uint8_t> huge;
    // A count of 0xFFFFFFFF followed by only one kind's data cannot be read in full. The load
    // fails, logs an error and leaves the resources as they were.
    putU32(huge, 0xFFFFFFFF);
    putU32(huge, 1);
    huge.resize(huge.size() + 256, 1);
    archive.entries[{ 0x6D617073, "s" }] = huge;
    const uint32_t v2005 = 0x2005;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(map->load(&archive, "s", 0, &v2005));
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("4000 .mapstore: Error"));
    EXPECT_EQ(map->getResourceMap(), before);
    // Loading a section that has no entry fails as well.
    EXPECT_FALSE(map->load(&archive, "missing", 0, &v2005));
}

TEST(MapsEntry, a_short_exploration_entry_leaves_the_whole_map_unchanged)
{
    MapArchive archive;
    auto source = makeMap();
    source->initPlayer(4, 0);
    for (int i = 0; i < 5; ++i)
        source->newObject(4, entryAt(0, 0));
    source->changeResourceAmount({ 20, 20 }, 6, 9);
    ASSERT_TRUE(source->save(&archive, "sec"));
    // Cutting the saved exploration entry to half its length makes the whole load fail.
    auto& fow = archive.entries.at({ 0x00666F77, "sec" });
    fow.resize(fow.size() / 2);

    auto map = makeMap();
    map->initPlayer(4, 0);
    map->changeResourceAmount({ 100, 100 }, 3, 2);
    map->explore(6, { 50, 50 }, 2);
    const auto resources = map->getResourceMap();
    const uint32_t version = 0x2005;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(map->load(&archive, "sec", 0, &version));
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("4000 .mapstore: Error"));
    EXPECT_EQ(map->getResourceMap(), resources);
    // Nothing from the entries is applied. The resources, player 4's first id 0x40000000 (the
    // source had reached 0x40000005) and player 6's bit 0x04 all stay as they were.
    EXPECT_EQ(map->newObject(4, entryAt(0, 0)), 0x40000000u) << "next ids untouched";
    EXPECT_EQ(map->getExplored({ 50, 50 }), 0x04);
}

} // namespace
