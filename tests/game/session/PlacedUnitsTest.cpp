// What the session adds around a unit placed by hand, on the packed sample
// data over a grass map: families, a building's worker, and the walls a gate
// or wall piece replaces.
#include "fixtures/PackedSampleSession.h"
#include "game/roads/RoadRules.h"
#include "game/session/PlacedUnits.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks what completePlacedUnit and clearWallsForPlacement add or remove around a unit placed by
// hand. The fixture extends StartedSampleSession: it loads the map groups, fills a 64 by 64 map
// with one grass terrain value and creates player North before each test. place turns a type
// number into properties and a unit of North. personsAround and hasUnitOfPlayer walk each cell's
// linked list of object links to see which of North's units ended up where. Tests place units at
// points far enough apart that their scans do not overlap.
constexpr uint16_t WoodcutterHut = types::WoodcutterHut;
using types::Settler;
constexpr PlayerId North = 4;

struct PlacedUnits : StartedSampleSession {
    // The terrain word puts Grass at bit 8 and 20 at bit 12. That is 0x300 | 0x14000 = 0x14300 for
    // every cell.
    static constexpr uint32_t Grass = 3;
    void SetUp() override
    {
        StartedSampleSession::SetUp();
        // An ASSERT failure in the base SetUp only returns from that call, so the map is not built
        // over a session that failed to start.
        if (HasFatalFailure())
            return;
        mapMgr.loadGroups();
        map().setMapMgr(&mapMgr);
        map().setSize(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                map().setTerrainAt({x, y}, Grass << 8 | 20u << 12);
        player = session->newPlayer(North, 100, "North", false, 1, 0, false);
        ASSERT_NE(player, 0u);
    }
    MapStore& map() { return session->mapStore; }
    RecordHandle place(uint16_t type, Point<int> at)
    {
        const RecordHandle props = session->getPropsIDFromType(type, 1, 0);
        // A type without properties yields 0 instead of a unit, and callers assert against that.
        return props ? session->newUnit(North, props, at, 1, 0) : 0;
    }
    // The player's persons on the cells within `radius` of `at`.
    std::vector<RecordHandle> personsAround(Point<int> at, int radius)
    {
        std::vector<RecordHandle> found;
        // With radius 6 the scan covers a 13 by 13 square of 169 cells. Cells off the map start at
        // ListEnd, so their list loop never runs.
        for (int y = at.y - radius; y <= at.y + radius; ++y)
            for (int x = at.x - radius; x <= at.x + radius; ++x)
                for (uint32_t link = map().isInside({x, y}) ? map().getCellValue({x, y}) : MapStore::ListEnd;
                     link < MapStore::ListEnd; link = map().getLink(link).next) {
                    const ObjectEntry* o = map().getObject(map().getLink(link).objectId);
                    // Links are skipped when they lead to no object, to an object without a
                    // record, to another owner or to a destroyed object. Only units whose
                    // properties have class Person are kept.
                    if (!o || !o->recordHandle || objectOwner(map().getLink(link).objectId) != North ||
                        (o->flags & ObjectFlags::Destroyed))
                        continue;
                    const RecordHandle props = session->unitPropertiesOf(*o);
                    if (readField(session->getRecordData(props), Fields::UnitProperties::UnitClass) ==
                        Fields::UnitClasses::Person)
                        found.push_back(o->recordHandle);
                }
        return found;
    }
    bool hasUnitOfPlayer(Point<int> cell)
    {
        // No isInside check is made here, so callers must pass cells on the map. Any live, on-map
        // unit of North counts, whatever its class.
        for (uint32_t link = map().getCellValue(cell); link < MapStore::ListEnd; link = map().getLink(link).next) {
            const ObjectId id = map().getLink(link).objectId;
            const ObjectEntry* o = map().getObject(id);
            if (o && objectOwner(id) == North && (o->flags & ObjectFlags::OnMap) &&
                !(o->flags & ObjectFlags::Destroyed))
                return true;
        }
        return false;
    }

    // The map manager is built from the base fixture's cache when the fixture object is
    // constructed, before SetUp runs.
    MapMgr mapMgr{&cache};
    RecordHandle player = 0;
};

TEST_F(PlacedUnits, a_settler_gets_the_family_its_option_bits_ask_for)
{
    const struct {
        int32_t options;
        size_t persons;
        Point<int> at;
    } cases[] = {{0, 1, {12, 12}}, {0x04, 2, {40, 12}}, {0x0C, 3, {12, 40}}, {0x1C, 4, {40, 40}}, {0x10, 2, {26, 54}}};
    for (const auto& c : cases) {
        const RecordHandle settler = place(Settler, c.at);
        ASSERT_NE(settler, 0u);
        completePlacedUnit(*session, settler, c.at, player, c.options, false);
        EXPECT_EQ(personsAround(c.at, 6).size(), c.persons) << "options " << c.options;
    }
}

TEST_F(PlacedUnits, a_building_gets_a_worker_only_when_asked)
{
    for (const bool withWorker : {false, true}) {
        // The two huts lie 28 cells apart, so the radius-8 scans around them do not overlap.
        const Point<int> at{withWorker ? 40 : 12, 20};
        const RecordHandle hut = place(WoodcutterHut, at);
        ASSERT_NE(hut, 0u);
        completePlacedUnit(*session, hut, at, player, 0, withWorker);
        const std::vector<RecordHandle> persons = personsAround(at, 8);
        ASSERT_EQ(persons.size(), withWorker ? 1u : 0u);
        if (withWorker) {
            // The one person found must be the hut's worker, linked under the hut through
            // Employer2Unit.
            EXPECT_EQ(session->database->getParent(persons[0], session->relations.Employer2Unit), hut);
        }
    }
}

TEST_F(PlacedUnits, a_gate_takes_down_the_wall_cells_along_its_run_a_wall_piece_only_its_own)
{
    // Which of the cell and its four neighbours lose the player's units.
    const struct {
        uint32_t type;
        bool cleared[5]; // the cell, west, east, north, south
    } cases[] = {
        {types::NorthSouthGate, {true, false, false, true, false}},
        {types::EastWestGate, {true, true, false, false, false}},
        {types::RampartJunction, {true, false, false, false, false}},
        {WoodcutterHut, {false, false, false, false, false}},
    };
    const Point<int> at{30, 30};
    const Point<int> cells[5] = {at, {at.x - 1, at.y}, {at.x + 1, at.y}, {at.x, at.y - 1}, {at.x, at.y + 1}};
    for (const auto& c : cases) {
        // clearWallsForPlacement takes the unit-type record found by type number, not a properties
        // record.
        const RecordHandle unitType = session->findUnitType(c.type);
        ASSERT_NE(unitType, 0u) << c.type;
        // All cases share one session. Before each case, any of the five cells left empty by the
        // previous case gets a new settler, so every case starts with all five occupied.
        for (const Point<int>& cell : cells) {
            if (!hasUnitOfPlayer(cell)) {
                ASSERT_NE(place(Settler, cell), 0u);
            }
        }
        // A north-south gate clears its cell and the cell to the north. An east-west gate clears
        // its cell and the cell to the west. A rampart junction clears only its own cell, and a
        // woodcutter hut clears nothing.
        clearWallsForPlacement(*session, unitType, at, player);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(hasUnitOfPlayer(cells[i]), !c.cleared[i]) << "type " << c.type << ", cell " << i;
    }
}

} // namespace
