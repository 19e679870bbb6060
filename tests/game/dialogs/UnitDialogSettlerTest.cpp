// The unit dialog's settler state: dwelling and employer picks with their
// messages, residents put in and let out, and the saved marriage and children.
#include "UnitDialogRig.h"

#include "functional/fs/StringTable.h"
#include "game/map/MapStore.h"

namespace {

struct UnitDialogSettler : UnitDialogRig {
    // The log of body, as the headless message boxes and the dialog write it.
    template <typename F>
    std::string logOf(F&& body)
    {
        testing::internal::CaptureStderr();
        body();
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(UnitDialogSettler, a_dwelling_pick_makes_a_family_and_refuses_what_does_not_fit)
{
    const RecordHandle settler = make(Settler, {20, 20});
    const RecordHandle store = make(Storehouse, {30, 30});
    const RecordHandle house = make(House, {40, 40});
    leaveFamily(settler);
    EIGUnitDialog* dialog = open(settler);
    ASSERT_NE(dialog, nullptr);

    // Not a dwelling: text 47048, but the new family stays.
    std::string log = logOf([&] { dialog->setDwelling(store); });
    EXPECT_NE(log.find(loadTableString(47048)), std::string::npos) << log;
    const RecordHandle f = familyOf(settler);
    ASSERT_NE(f, 0u);
    EXPECT_FALSE(button(104)->checked);

    dialog->setDwelling(house);
    EXPECT_EQ(db().getParent(f, rel().dwelling2family), house);
    EXPECT_TRUE(button(104)->checked);

    // The own dwelling, once full, is refused like any other: text 47047.
    while (session->getFreeFlats(house) > 0) {
        const RecordHandle lodger = make(Settler, {44, 44});
        const RecordHandle other = db().newRecord(session->tables.Families);
        session->setUnitsFamily(other, lodger);
        session->setUnitsDwelling(lodger, house, true);
    }
    log = logOf([&] { dialog->setDwelling(house); });
    EXPECT_NE(log.find(loadTableString(47047)), std::string::npos) << log;
    EXPECT_EQ(db().getParent(f, rel().dwelling2family), house);

    // Clearing "wohnhaus" takes the whole family out.
    click(104);
    EXPECT_EQ(db().getParent(f, rel().dwelling2family), 0u);
}

TEST_F(UnitDialogSettler, an_employer_pick_checks_the_type_and_moves_the_worker)
{
    const RecordHandle worker = make(Woodcutter, {20, 20});
    const RecordHandle first = make(WoodcutterHut, {30, 30});
    const RecordHandle second = make(WoodcutterHut, {40, 30});
    const RecordHandle store = make(Storehouse, {30, 40});
    EIGUnitDialog* dialog = open(worker);
    ASSERT_NE(dialog, nullptr);

    dialog->setEmployer(first);
    EXPECT_EQ(db().getParent(worker, rel().Employer2Unit), first);
    EXPECT_TRUE(button(103)->checked);

    const std::string log = logOf([&] { dialog->setEmployer(store); });
    EXPECT_NE(log.find(loadTableString(47048)), std::string::npos) << log;
    EXPECT_EQ(db().getParent(worker, rel().Employer2Unit), first);

    button(103)->checked = false;
    dialog->setEmployer(first);  // the same employer: only the toggle is refreshed
    EXPECT_TRUE(button(103)->checked);
    EXPECT_EQ(db().getParent(worker, rel().Employer2Unit), first);

    dialog->setEmployer(second);
    EXPECT_EQ(db().getParent(worker, rel().Employer2Unit), second);
    EXPECT_EQ(db().firstChild(first, rel().Employer2Unit), 0u);

    click(103);  // cleared: the employer goes
    EXPECT_EQ(db().getParent(worker, rel().Employer2Unit), 0u);
    EXPECT_FALSE(button(103)->checked);
}

TEST_F(UnitDialogSettler, residents_go_in_and_come_out_last_in_first)
{
    const RecordHandle house = make(House, {40, 40});
    const RecordHandle father = make(Settler, {20, 20});
    const RecordHandle f = family(father, {Spouse});
    session->setUnitsDwelling(father, house, true);
    const RecordHandle elsewhere = make(Hut, {60, 20});
    const RecordHandle spouse = members(f)[1];
    db().link(rel().Master2Unit, elsewhere, spouse);  // already inside another building
    ASSERT_NE(open(house), nullptr);

    click(212);
    EXPECT_EQ(db().getParent(father, rel().Master2Unit), house);
    EXPECT_EQ(db().getParent(spouse, rel().Master2Unit), elsewhere);
    const ObjectEntry* inside = session->mapStore.getObject(idOf(father));
    EXPECT_EQ(inside->x, 40);
    EXPECT_EQ(inside->y, 40);
    EXPECT_FALSE(inside->flags & ObjectFlags::OnMap);
    EXPECT_EQ(caption(202), "1");
    EXPECT_EQ(caption(201), "1");

    const RecordHandle second = make(Settler, {22, 22});
    db().link(rel().Master2Unit, house, second);
    click(211);
    EXPECT_EQ(db().firstChild(house, rel().Master2Unit), 0u);
    for (RecordHandle unit : {father, second}) {
        const ObjectEntry* out = session->mapStore.getObject(idOf(unit));
        EXPECT_TRUE(out->flags & ObjectFlags::OnMap);
        EXPECT_EQ(out->pixelX(), uint16_t((out->y - out->x) * 64 + 16384));
        EXPECT_EQ(out->pixelY(), uint16_t((out->x + out->y) * 32 + 32));
    }
    EXPECT_EQ(caption(202), "0");
}

TEST_F(UnitDialogSettler, a_building_walled_in_keeps_its_units)
{
    const RecordHandle house = make(House, {40, 40});
    const RecordHandle unit = make(Settler, {20, 20});
    session->mapStore.resetObject(idOf(unit));
    db().link(rel().Master2Unit, house, unit);
    // Water all around: no cell within reach takes a unit.
    uint32_t* words = session->mapStore.getTerrainWords();
    for (uint32_t i = 0; i < MapStore::CellCount; ++i)
        words[i] = 0;
    Point<int> free;
    ASSERT_FALSE(session->getFreePosition(free, {40, 40}, {1, 1}, 0x52F, 128));
    ASSERT_NE(open(house), nullptr);
    const std::string log = logOf([&] { click(211); });
    EXPECT_EQ(db().getParent(unit, rel().Master2Unit), house);
    EXPECT_FALSE(session->mapStore.getObject(idOf(unit))->flags & ObjectFlags::OnMap);
    EXPECT_NE(log.find("stays inside"), std::string::npos) << log;
}

TEST_F(UnitDialogSettler, saving_divorces_last_first_and_makes_or_removes_children)
{
    const RecordHandle settler = make(Settler, {20, 20});
    const RecordHandle f = family(settler, {Spouse, Son, Woodcutter});
    const std::vector<RecordHandle> before = members(f);
    EIGUnitDialog* dialog = open(settler);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->childrenSelection(), 2);

    // One fewer child: the first member of type 1021 goes; the woodcutter is no child and stays.
    pickRow(102, 1);
    std::vector<RecordHandle> now = members(f);
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[2], before[3]);
    pickRow(102, 0);
    EXPECT_EQ(members(f).size(), 3u);

    // Two wished: children of types 75 and 74, in that order, at the end.
    dialog->reset(0);
    session->setUnitsFamily(0, before[3]);
    dialog->reset(idOf(settler));
    pickRow(102, 2);
    now = members(f);
    ASSERT_EQ(now.size(), 4u);
    EXPECT_EQ(typeIdOf(now[2]), Daughter);
    EXPECT_EQ(typeIdOf(now[3]), Son);

    // "ledig": every other member goes, the last first, and the family keeps the settler.
    click(100);
    EXPECT_EQ(members(f), (std::vector<RecordHandle>{settler}));

    // Married again: the spouse joins the existing family.
    click(101);
    now = members(f);
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(typeIdOf(now[1]), Spouse);
    EXPECT_EQ(familyOf(settler), f);
}

TEST_F(UnitDialogSettler, a_settler_without_family_marries_once_and_a_deleted_one_logs)
{
    const RecordHandle settler = make(Settler, {20, 20});
    leaveFamily(settler);
    EIGUnitDialog* dialog = open(settler);
    ASSERT_NE(dialog, nullptr);
    click(101);
    dialog->saveChanges();
    dialog->saveChanges();
    const RecordHandle f = familyOf(settler);
    ASSERT_NE(f, 0u);
    EXPECT_EQ(members(f).size(), 2u);
    pickRow(102, 1);  // the new family takes children at once
    EXPECT_EQ(members(f).size(), 3u);

    state->removeUnit(idOf(members(f)[1]));
    state->removeUnit(dialog->objectId);
    const std::string log = logOf([&] { dialog->saveChanges(); });
    size_t lines = 0;
    for (size_t at = log.find("Unit was already deleted"); at != std::string::npos;
         at = log.find("Unit was already deleted", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << log;
}

} // namespace
