// The units remainder on the packed sample data over a grass map of its own:
// animations a unit starts, the marks and the site a new building clears,
// ruins, bodies and animals that come back, growing resources and production.
#include "fixtures/PackedSampleSession.h"
#include "game/gfx/MapMgr.h"
#include "game/session/RecordFields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace Fields;
constexpr uint16_t Hut = types::Hut, Oak = types::Oak, Sheep = types::Sheep, Mill = types::Mill,
                   Flour = types::Flour, School = types::School, Plough = types::Plough;
using types::Settler;

// Builds on the started sample session with a 64 x 64 map of one terrain word and a player with id
// 4, the default owner of make().
struct UnitRemains : StartedSampleSession {
    // Shifted into the terrain word from bit 8 up; with 20 << 12 each cell gets 3 << 8 | 20 << 12
    // = 0x14300.
    static constexpr uint32_t Grass = 3;
    void SetUp() override
    {
        StartedSampleSession::SetUp();
        // A fatal failure in the base SetUp leaves nothing to set up, so the rest is skipped.
        if (HasFatalFailure())
            return;
        map().setGfxMgr(&gfx);
        mapMgr.loadGroups();
        map().setMapMgr(&mapMgr);
        map().setSize(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                map().setTerrainAt({x, y}, Grass << 8 | 20u << 12);
        // The record of player 4, which make() uses as owner unless told otherwise.
        player = session->newPlayer(4, 100, "North", false, 1, 0, false);
        ASSERT_NE(player, 0u);
    }
    // Writes back, for each animations() call in the order the calls were made, the begin and end
    // pointers it saved. They are stored as begin then end for each of the 4 levels.
    void TearDown() override
    {
        for (auto& [group, saved] : savedAnimations)
            for (int level = 0; level < 4; ++level) {
                group->animationBegin[level] = saved[size_t(level) * 2];
                group->animationEnd[level] = saved[size_t(level) * 2 + 1];
            }
        StartedSampleSession::TearDown();
    }
    MapStore& map() { return session->mapStore; }
    RecordHandle props(uint16_t type, uint32_t party = 1) { return session->getPropsIDFromType(type, party, 0); }
    // The unit is created and then found again by type and home cell, so the test gets the map
    // object's id rather than the record. On failure the EXPECT reports the type and objectAt
    // returns 0.
    ObjectId make(uint16_t type, Point<int> cell, uint32_t flags, PlayerId owner = 4, uint32_t party = 1)
    {
        const RecordHandle made = session->newUnit(owner, props(type, party), cell, flags, 0);
        EXPECT_NE(made, 0u) << type;
        return objectAt(type, cell);
    }
    uint16_t typeNumberOf(RecordHandle properties)
    {
        // Climbs from a properties record to its unit type; a record without a type parent yields
        // 0.
        const RecordHandle type = session->database->getParent(properties, session->relations.unitType2property);
        return type ? readField(session->getRecordData(type), UnitTypes::Type) : 0;
    }
    // The live object of the type whose home cell this is.
    ObjectId objectAt(uint16_t type, Point<int> cell)
    {
        // Walks the cell's object list from the head stored in the cell until a link at or above
        // ListEnd. Objects homed on another cell, destroyed objects and other types are passed
        // over.
        for (uint32_t link = map().getCellValue(cell); link < MapStore::ListEnd; link = map().getLink(link).next) {
            const ObjectId id = map().getLink(link).objectId;
            const ObjectEntry* o = map().getObject(id);
            if (o && o->x == cell.x && o->y == cell.y && !(o->flags & ObjectFlags::Destroyed)
                && typeNumberOf(session->findUnitTypeRecord(uint16_t(o->typeId))) == type)
                return id;
        }
        return 0;
    }
    // Gives the type's graphics group the animations listed, on every level of detail.
    void animations(uint16_t typeId, std::vector<int32_t> valid)
    {
        GfxMgr::GfxGroup* group = gfx.getGroup(graphicsIdOfType(typeId));
        ASSERT_NE(group, nullptr);
        // The group's current pointers are kept before being overwritten, for TearDown.
        auto& saved = savedAnimations.emplace_back(group, std::vector<uint32_t*>{}).second;
        // Emplacing may move the inner vectors, but a moved vector keeps its heap buffer, so
        // pointers taken by earlier calls still point into live data.
        auto& table = tables.emplace_back(64, -1);
        for (int32_t a : valid)
            table[size_t(a)] = 0;
        for (int level = 0; level < 4; ++level) {
            saved.push_back(group->animationBegin[level]);
            saved.push_back(group->animationEnd[level]);
            // The int32_t data is read through uint32_t pointers, so each -1 entry reads as
            // 0xFFFFFFFF.
            group->animationBegin[level] = reinterpret_cast<uint32_t*>(table.data());
            group->animationEnd[level] = reinterpret_cast<uint32_t*>(table.data() + table.size());
        }
    }
    // Clears the top bit of the anim word before comparing; an empty 0xFFFFFFFF reads as
    // 0x7FFFFFFF.
    static int32_t slot(const ObjectEntry& o, int n) { return int32_t(o.anim[n] & 0x7FFFFFFFu); }

    MapMgr mapMgr{&cache};
    RecordHandle player = 0;
    std::vector<std::pair<GfxMgr::GfxGroup*, std::vector<uint32_t*>>> savedAnimations;
    std::vector<std::vector<int32_t>> tables;
};

TEST_F(UnitRemains, new_objects_start_their_class_animation_and_a_building_marks_its_cells)
{
    animations(Hut, {0, 10});
    const GfxMgr::GfxGroup* hut = gfx.getGroup(graphicsIdOfType(Hut));
    ASSERT_NE(hut, nullptr);
    // The footprint needs at least 2 cells so that the far corner differs from the home cell.
    const Point<int> size{int(hut->footprintWidth()), int(hut->footprintHeight())};
    ASSERT_GE(size.x * size.y, 2);
    // The footprint reaches up and left from the home cell; a 2 x 2 footprint puts the corner at
    // (21 - 2 + 1, 21 - 2 + 1) = (20, 20).
    const Point<int> corner{21 - size.x + 1, 21 - size.y + 1};
    const uint32_t forbidden = readField(session->getRecordData(props(Hut)), UnitProperties::ForbiddenMask);
    // The area is free before the hut exists, so the blocked result later comes from the hut's own
    // marks.
    EXPECT_FALSE(session->isAreaBlocked({21, 21}, size, forbidden));

    const ObjectId site = make(Hut, {21, 21}, 0);
    ASSERT_NE(site, 0u);
    EXPECT_EQ(slot(*map().getObject(site), 0), 10) << "a building site";
    // Checking both ends of the footprint shows the whole area is marked, not only the home cell.
    for (Point<int> c : {Point<int>{21, 21}, corner}) {
        EXPECT_TRUE(map().getCellFlagWord(c) & 0x10) << c.x << "," << c.y;
        EXPECT_FALSE(map().getCellFlagWord(c) & 0x1000) << c.x << "," << c.y;
    }
    // (22, 22) lies down and right of the home cell, outside a footprint that grows up and left.
    EXPECT_FALSE(map().getCellFlagWord({22, 22}) & 0x10) << "beyond the footprint";
    EXPECT_TRUE(session->isAreaBlocked({21, 21}, size, forbidden)) << "the next building keeps off";

    // With make flag 1 the same group starts at 0 instead of the site's 10.
    EXPECT_EQ(slot(*map().getObject(make(Hut, {40, 40}, 1)), 0), 0) << "a finished building";
    EXPECT_EQ(slot(*map().getObject(make(Settler, {30, 30}, 0)), 0), 0);
}

TEST_F(UnitRemains, start_animation_by_class_offset_overlay_and_what_a_group_lacks)
{
    // The settler group gets only 0, 1 and 3.
    animations(Settler, {0, 1, 3});
    const ObjectId settler = make(Settler, {30, 30}, 0);
    ASSERT_NE(settler, 0u);
    ObjectEntry& man = *map().getObject(settler);
    // Written before any StartAnim, so every step below runs with the same orientation.
    writeField(session->database->getRecordData(man.recordHandle), Units::Orientation, uint8_t(1));
    struct Step {
        int32_t animation, slot0;
    };
    // 0 and 2 turned by the offset; 5 turned or not exists nowhere.
    for (Step step : {Step{0, 1}, Step{2, 3}, Step{5, 3}}) {
        ASSERT_TRUE(session->modifyUnit(settler, GameSession::StartAnim, step.animation));
        EXPECT_EQ(slot(man, 0), step.slot0) << step.animation;
    }
    // A marker start time; animation 2 turns into the 3 that is already playing, so the marker
    // must survive.
    man.animStart[0] = 7.0;
    session->modifyUnit(settler, GameSession::StartAnim, 2);
    EXPECT_EQ(man.animStart[0], 7.0) << "a running animation is not restarted";

    // The hut's group now has {0, 2, 40}, which replaces the {0, 10} that was set for another
    // test.
    animations(Hut, {0, 2, 40});
    const ObjectId building = make(Hut, {20, 20}, 1);
    ObjectEntry& hut = *map().getObject(building);
    session->modifyUnit(building, GameSession::StartAnim, 2);
    EXPECT_EQ(slot(hut, 0), 2) << "no overlay 41: the event plays in slot 0";
    EXPECT_EQ(hut.anim[2], 0xFFFFFFFFu);
    EXPECT_FALSE(hut.flags & 0x100);
    // Starting 0 fills slot 2 with 40 and sets flag 0x100. Starting 7, which the group lacks,
    // clears the flag again.
    session->modifyUnit(building, GameSession::StartAnim, 0);
    EXPECT_EQ(slot(hut, 0), 0);
    EXPECT_EQ(slot(hut, 2), 40);
    EXPECT_TRUE(hut.flags & 0x100);
    session->modifyUnit(building, GameSession::StartAnim, 1);
    EXPECT_EQ(slot(hut, 0), 0);
    EXPECT_TRUE(hut.flags & 0x100) << "1 changes nothing";
    session->modifyUnit(building, GameSession::StartAnim, 7);
    EXPECT_EQ(slot(hut, 0), 0) << "the group lacks 7";
    EXPECT_FALSE(hut.flags & 0x100);

    // With the table switched to {0, 41}, the same StartAnim 2 that played in slot 0 above now
    // fills slot 2 with 41.
    animations(Hut, {0, 41});
    session->modifyUnit(building, GameSession::StartAnim, 2);
    EXPECT_EQ(slot(hut, 2), 41);
    EXPECT_TRUE(hut.flags & 0x100);
}

TEST_F(UnitRemains, ruins_and_bodies_stay_a_while_sites_and_flag_1_go_at_once_and_animals_come_back)
{
    // Without a clock now is 0; the time-outs and the rebirth day are measured from it.
    const double now = session->gameClock ? session->gameClock->getTime() : 0.0;
    // Taken before any destruction, so exactly one new record, the sheep's, must appear.
    const uint32_t rebirths = session->database->getRecordCount(session->tables.AnimalCreate);
    struct Case {
        const char* what;
        uint16_t type;
        PlayerId owner;
        uint32_t party, makeFlags, destroyFlags;
        bool stays;
        int32_t animation;
        double from, to;
    };
    // animation is the expected slot 0 of what stays, and from and to bound its time-out after
    // now. Only a finished building destroyed with flags 0, the settler and the sheep leave
    // anything.
    const Case cases[] = {
        {"finished building", Hut, 4, 1, 1, 0, true, 5, 60, 120},
        {"finished building, flags 1", Hut, 4, 1, 1, 1, false, 0, 0, 0},
        {"building site", Hut, 4, 1, 0, 0, false, 0, 0, 0},
        {"settler", Settler, 4, 1, 0, 0, true, 48, 10, 20},
        {"sheep", Sheep, 2, 0, 0, 0, true, 48, 10, 20},
    };
    int x = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // x runs 18, 26, 34, 42, 50, so the sheep, the last case, stands on (50, 30) as the
        // rebirth check expects.
        x += 8;
        const ObjectId id = make(c.type, {x, 30}, c.makeFlags, c.owner, c.party);
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(session->destroyUnit(id, c.destroyFlags));
        const ObjectEntry* o = map().getObject(id);
        // A gone object may have no entry, or an entry without OnMap; both count as not staying.
        const bool onMap = o && (o->flags & ObjectFlags::OnMap);
        EXPECT_EQ(onMap, c.stays);
        const auto& queue = map().getProjectiles();
        // What stays is timed out by an entry in the projectile queue that names the object.
        auto timeOut = std::find_if(queue.begin(), queue.end(), [&](const ProjectileEntry& p) { return p.objectId == id; });
        EXPECT_EQ(timeOut != queue.end(), c.stays);
        // Cases that leave nothing, or whose entry is gone, stop here before o is dereferenced.
        if (!c.stays || !o)
            continue;
        EXPECT_TRUE(o->flags & ObjectFlags::Destroyed);
        EXPECT_EQ(o->recordHandle, 0u);
        EXPECT_EQ(slot(*o, 0), c.animation);
        EXPECT_EQ(o->cellFlagBits, 0x20u);
        if (timeOut != queue.end()) {
            EXPECT_GE(timeOut->time, now + c.from);
            EXPECT_LT(timeOut->time, now + c.to);
        }
        // A second destruction is accepted and changes nothing.
        const size_t queued = queue.size();
        EXPECT_TRUE(session->destroyUnit(id, 0));
        EXPECT_EQ(map().getProjectiles().size(), queued);
    }
    ASSERT_EQ(session->database->getRecordCount(session->tables.AnimalCreate), rebirths + 1);
    RecordHandle rebirth = 0;
    // Keeps the last record met, which the test takes to be the one just added.
    for (RecordHandle r = session->database->firstRecord(session->tables.AnimalCreate); r;
         r = session->database->nextRecord(session->tables.AnimalCreate, r))
        rebirth = r;
    const void* d = session->getRecordData(rebirth);
    EXPECT_EQ(readField(d, AnimalCreate::TypeCode), Sheep);
    EXPECT_EQ(readField(d, AnimalCreate::CellX), 50);
    EXPECT_EQ(readField(d, AnimalCreate::CellY), 30);
    // The rebirth day must fall in [today, today + 10).
    const int32_t today = getGameDay(now);
    EXPECT_GE(int32_t(readField(d, AnimalCreate::RebirthDay)), today);
    EXPECT_LT(int32_t(readField(d, AnimalCreate::RebirthDay)), today + 10) << "the sample's spread of 10 days";
}

TEST_F(UnitRemains, a_resource_grows_a_provider_of_its_ware_on_a_free_cell_only)
{
    const ObjectId oak = make(Oak, {10, 10}, 1, 3, 0);
    ASSERT_NE(oak, 0u);
    map().setTerrainAt({12, 10}, 0u << 8 | 20u << 12);  // water: oaks keep off
    struct Case {
        Point<int> cell;
        ObjectId from;
        int32_t result;
        bool grows;
    };
    // (11, 10) is free grass beside the oak, (12, 10) is water and (100, 10) lies off the 64 x 64
    // map. With 0x3FFFFFF0 instead of the oak as source, the call returns 0 and nothing grows.
    for (Case c : {Case{{11, 10}, oak, 1, true}, Case{{12, 10}, oak, 1, false}, Case{{100, 10}, oak, 1, false},
                   Case{{13, 10}, 0x3FFFFFF0u, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.cell.x << "," << c.cell.y);
        EXPECT_EQ(session->newResource(c.from, c.cell), c.result);
        // objectAt reads the cell's list, so it is only called for cells inside the map.
        const ObjectId grown = map().isInside(c.cell) ? objectAt(Oak, c.cell) : 0;
        EXPECT_EQ(grown != 0, c.grows);
        if (grown) {
            EXPECT_EQ(map().getObject(grown)->lastWord & 0x3F, 0u) << "a new resource starts empty";
        }
    }
}

TEST_F(UnitRemains, production_wares_values_and_times_follow_the_construction_rows)
{
    DataBase& db = *session->database;
    const RecordHandle flour = props(Flour, 0);
    ASSERT_NE(flour, 0u);
    const RecordHandle flourType = db.getParent(flour, session->relations.unitType2property);
    const RecordHandle row = db.firstChild(flourType, session->relations.what2canConstruct);
    ASSERT_NE(row, 0u);
    // A zeroed buffer the size of a CanConstruct record; every field other than BuildTime and
    // ProductValue becomes 0 in the row.
    std::vector<uint8_t> data(db.getTableDesc(session->tables.CanConstruct)->dataSize, 0);
    writeField(data.data(), CanConstruct::BuildTime, 12.5);
    writeField(data.data(), CanConstruct::ProductValue, uint32_t(7));
    // Overwrites the flour type's first CanConstruct row.
    db.setRecordData(row, data.data());

    EXPECT_EQ(session->getConstructionTimeFromProp(props(Mill), flour), 12.5);
    // The mill's row gives 12.5; with producer 0 the first row is taken; School has no row for
    // flour, so the answer is 0.
    EXPECT_EQ(session->getConstructionTimeFromProp(0, flour), 12.5) << "no producer: the first row";
    EXPECT_EQ(session->getConstructionTimeFromProp(props(School), flour), 0.0) << "no row for this producer";

    const RecordHandle mill = session->newUnit(4, props(Mill), Point<int>{30, 30}, 1, 0);
    ASSERT_NE(mill, 0u);
    uint32_t value = 0;
    // Ware 0 of the mill is flour, and the row's ProductValue 7 comes back through value.
    EXPECT_EQ(session->getUnitsProductionWares(mill, 0, false, value), flour);
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(session->getUnitsProductionWares(mill, 1, true), 0u);

    // An invention's time is shortened by the producer's first worker.
    const RecordHandle plough = props(Plough);
    // A second row with School as producer and Plough as product. data still holds ProductValue 7,
    // and BuildTime becomes 30.
    const RecordHandle invention = db.newRecord(session->tables.CanConstruct);
    db.link(session->relations.who2canConstruct, db.getParent(props(School), session->relations.unitType2property),
            invention);
    db.link(session->relations.what2canConstruct, db.getParent(plough, session->relations.unitType2property),
            invention);
    writeField(data.data(), CanConstruct::BuildTime, 30.0);
    db.setRecordData(invention, data.data());
    const RecordHandle school = session->newUnit(4, props(School), Point<int>{40, 40}, 1, 0);
    ASSERT_NE(school, 0u);
    EXPECT_EQ(session->getConstructionTime(school, plough), 30.0) << "nobody works there";
    const RecordHandle worker = session->newUnit(4, props(Settler), Point<int>{44, 40}, 0, 0);
    ASSERT_NE(worker, 0u);
    db.link(session->relations.Employer2Unit, school, worker);
    // The worker's TradeValue divides the time: 30 / 2.0 = 15.
    writeField(db.getRecordData(props(Settler)), UnitProperties::TradeValue, 2.0);
    EXPECT_EQ(session->getConstructionTime(school, plough), 15.0);
    writeField(db.getRecordData(props(Settler)), UnitProperties::TradeValue, 0.0);
    EXPECT_EQ(session->getConstructionTime(school, plough), 30.0) << "a speed of 0 divides nothing";
}

} // namespace
