#include "game/dialogs/EIGMap.h"
#include "game/dialogs/MapGeneration.h"
#include "game/dialogs/ResourceScattering.h"

#include "fixtures/StartedEditor.h"
#include "functional/random/CRandom.h"
#include "game/gfx/MapMgr.h"
#include "game/map/MapStore.h"
#include "game/session/RecordFields.h"
#include "game/state/TerrainClasses.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct Placed {
    ObjectId id;
    int x, y;
    std::string name;
    // Ids count on from the last object made: a rerun gives the same places and names.
    bool operator==(const Placed& o) const { return x == o.x && y == o.y && name == o.name; }
};

struct Scattering : StartedEditorState {
    MapStore& map() { return session->mapStore; }
    // Every object of players 2 and 3, once, with its type name.
    std::vector<Placed> placed()
    {
        std::map<ObjectId, Placed> seen;
        for (int y = 0; y < int(map().getHeight()); ++y)
            for (int x = 0; x < int(map().getWidth()); ++x)
                for (uint32_t link = map().getCellValue({x, y}); link < MapStore::ListEnd; link = map().getLink(link).next) {
                    const ObjectId id = map().getLink(link).objectId;
                    if ((id >> 28 == 2 || id >> 28 == 3) && !seen.count(id)) {
                        const ObjectEntry* e = map().getObject(id);
                        seen[id] = {id, e ? e->x : -1, e ? e->y : -1, e ? nameOfType(e->typeId & 0x3FF) : ""};
                    }
                }
        std::vector<Placed> out;
        for (auto& [id, p] : seen)
            out.push_back(p);
        return out;
    }
    std::string nameOfType(uint32_t typeId)
    {
        DataBase& db = *session->database;
        const uint32_t table = session->tables.UnitProperties;
        for (RecordHandle p = db.firstRecord(table); p; p = db.nextRecord(table, p)) {
            const void* data = session->getRecordData(p);
            if (readField(data, Fields::UnitProperties::TypeId) == typeId)
                return readText(data, Fields::UnitProperties::Name);
        }
        return "?";
    }
    int logged(const std::string& log)
    {
        const std::string key = "Gesetzte Resourcen: ";
        const size_t at = log.rfind(key);
        return at == std::string::npos ? -1 : std::stoi(log.substr(at + key.size()));
    }
    std::string scatter(unsigned density)
    {
        testing::internal::CaptureStderr();
        EIGMap::generateNewRes(density, 0);
        return testing::internal::GetCapturedStderr();
    }
    // A type slot the terrain table leaves empty: its cells have no class.
    int32_t undefinedType()
    {
        for (int32_t t = 15; t >= 0; --t)
            if (terrainClassOf(*session->mapMgr, uint32_t(t)) < 0)
                return t;
        return -1;
    }
};

TEST_F(Scattering, attempts_follow_density_and_width_and_a_classless_centre_costs_three_draws)
{
    const int32_t none = undefinedType();
    ASSERT_GE(none, 0);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            map().setTerrainAt({x, y}, uint32_t(none) << 8);
    const struct {
        uint32_t size;
        unsigned density;
        int attempts;
    } cases[] = {{256, 1000, 1000}, {128, 1000, 250}, {32, 1000, 15}, {32, 63, 0}, {256, 0, 0}};
    for (const auto& c : cases) {
        map().setSize(c.size, c.size);
        crtSrand(4242);
        const std::string log = scatter(c.density);
        const int next = crtRand();
        crtSrand(4242);
        for (int i = 0; i < 3 * c.attempts; ++i)
            crtRand();
        EXPECT_EQ(next, crtRand()) << c.size << " / " << c.density;
        EXPECT_EQ(logged(log), 0);
    }
}

TEST_F(Scattering, density_zero_still_renews_both_players_and_removes_their_objects)
{
    map().setSize(64, 64);
    doEmptyMap(2, 1000);
    ASSERT_FALSE(placed().empty());
    const std::string log = scatter(0);
    EXPECT_TRUE(placed().empty());
    EXPECT_EQ(logged(log), 0) << log;
    EXPECT_TRUE(session->isPlayerActive(ResourcePlayer));
    EXPECT_TRUE(session->isPlayerActive(AnimalPlayer));
}

TEST_F(Scattering, the_count_is_what_was_created_and_a_seed_gives_the_same_placements)
{
    map().setSize(32, 32);
    doEmptyMap(2, 0);
    // Each creation reseeds from the session's counter: both are set for a rerun.
    session->unitSeed = 500;
    crtSrand(99);
    const std::string log = scatter(2000);
    const std::vector<Placed> first = placed();
    ASSERT_FALSE(first.empty());
    // A refused creation, or one "check-map()" takes away again, still counts.
    EXPECT_GE(logged(log), int(first.size())) << log;
    std::set<std::string> grassNames;
    for (int g : {0, 2, 3, 4, 7, 9})
        for (int i = 0; i < resourceGroups[g].count; ++i)
            grassNames.insert(resourceGroups[g].names[i]);
    for (const Placed& p : first)
        EXPECT_TRUE(grassNames.count(p.name)) << p.name;
    // Destroying the animals of the first run draws their rebirth days: the
    // rerun starts from a cleared map as the first did.
    scatter(0);
    session->unitSeed = 500;
    crtSrand(99);
    scatter(2000);
    EXPECT_EQ(placed(), first);
}

TEST_F(Scattering, water_gets_reefs_and_fish_one_cell_down_left_of_the_drawn_cell)
{
    map().setSize(32, 32);
    doEmptyMap(0, 0);
    crtSrand(5);
    scatter(2000);
    const std::vector<Placed> all = placed();
    ASSERT_FALSE(all.empty());
    for (const Placed& p : all) {
        EXPECT_TRUE(p.name == "Fish1" || p.name.rfind("Reef", 0) == 0) << p.name;
        // The types lack bit 0x100: they stand at (px - 1, py + 1) of a cell on the map.
        EXPECT_LT(p.x, 31);
        EXPECT_GT(p.y, 0);
    }
    // Grass types have the bit and take the drawn cell, the last column and first row included.
    doEmptyMap(2, 0);
    bool edge = false;
    for (uint32_t seed = 1; seed < 6 && !edge; ++seed) {
        crtSrand(seed);
        scatter(2000);
        for (const Placed& p : placed())
            edge = edge || p.x == 31 || p.y == 0;
    }
    EXPECT_TRUE(edge);
}

TEST_F(Scattering, remove_all_res_leaves_other_players_objects)
{
    map().setSize(64, 64);
    doEmptyMap(2, 0);
    const RecordHandle sheep = session->findByNameIndex("Sheep");
    ASSERT_NE(sheep, 0u);
    ASSERT_NE(session->newUnit(12, sheep, Point<int>{40, 40}, 0, 0), 0u);
    const ObjectId keptId = map().getLink(map().getCellValue({40, 40})).objectId;
    scatter(1500);
    ASSERT_FALSE(placed().empty());
    removeAllRes();
    EXPECT_TRUE(placed().empty());
    EXPECT_NE(map().getObject(keptId), nullptr);
    EXPECT_EQ(keptId >> 28, 12u);
}

} // namespace
