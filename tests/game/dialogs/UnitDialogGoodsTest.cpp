// The unit dialog's goods lists of buildings and mine caverns, its
// information labels and the go-to buttons.
#include "UnitDialogRig.h"

#include "functional/fs/StringTable.h"
#include "game/map/MapStore.h"

namespace {

// items collects row texts in the store's map order; a missing list or store gives an empty
// result.
struct UnitDialogGoods : UnitDialogRig {
    static constexpr uint16_t Stone = types::Stone, Clay = types::Clay, Coal = types::Coal;
    std::vector<std::string> items(int32_t listId) const
    {
        std::vector<std::string> out;
        IGListBox* box = list(listId);
        if (box && box->itemStore)
            for (const auto& [index, item] : box->itemStore->items)
                out.push_back(item.text);
        return out;
    }
    // The unit-type record of a good, used to read and add amounts.
    RecordHandle good(uint16_t type) const { return session->findUnitTypeRecord(type); }
};

// List 204 holds the goods a building handles and 203 its stored amounts; controls 203 to 210 are
// shown and active only when 204 has goods, so the Hut has none.
TEST_F(UnitDialogGoods, each_building_lists_its_categories_or_its_products_sorted_by_name)
{
    using Names = std::vector<std::string>;
    const struct {
        uint32_t type;
        Names names;
    } cases[] = {
        {101, {"Bread", "Cloth", "Iron ore", "Stone", "Tools"}},  // market goods
        {82, {"Bread", "Cloth", "Iron ore", "Stone", "Tools"}},
        {102, {"Flour", "Grain"}},
        {WoodcutterHut, {"Wood"}},
        {Storehouse, {"Clay", "Coal", "Iron", "Stone", "Tools", "Wood"}},  // wood, then building goods
        {108, {"Bread"}},                                                   // a bakery: its product
        {Hut, {}},
    };
    int x = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_NE(open(make(c.type, {x, 40})), nullptr);
        // Each case places its building 12 to the right of the last.
        x += 12;
        EXPECT_EQ(items(204), c.names);
        EXPECT_TRUE(items(203).empty());
        for (int32_t id = 203; id <= 210; ++id) {
            ASSERT_NE(control(id), nullptr) << id;
            EXPECT_EQ(control(id)->visible, !c.names.empty()) << id;
            EXPECT_EQ(control(id)->active, !c.names.empty()) << id;
        }
    }
}

TEST_F(UnitDialogGoods, a_good_of_both_store_categories_is_listed_twice)
{
    // Wood made a building good as well.
    const RecordHandle link = db().newRecord(session->tables.Supertypes);
    db().link(rel().type2superType, session->findUnitType(11), link);
    db().link(rel().superType2type, session->findUnitType(1045), link);
    const RecordHandle store = make(Storehouse, {30, 30});
    session->addResourceToUnit(store, good(11), 4);
    ASSERT_NE(open(store), nullptr);
    EXPECT_EQ(items(204), (std::vector<std::string>{"Clay", "Coal", "Iron", "Stone", "Tools", "Wood", "Wood"}));
    EXPECT_EQ(items(203), (std::vector<std::string>{"  4 Wood", "  4 Wood"}));
}

TEST_F(UnitDialogGoods, names_sort_by_unsigned_bytes_and_of_equal_names_the_later_comes_first)
{
    // Coal named like clay, read after it; stone named with a byte above 0x7F.
    auto rename = [&](uint16_t type, const char* name) {
        void* data = db().getRecordData(good(type));
        // With the text id cleared, the written name is what the dialog shows.
        writeField(data, Fields::UnitProperties::NameTextId, uint16_t(0));
        writeText(data, Fields::UnitProperties::Name, name);
    };
    rename(Coal, "Clay");
    rename(Stone, "\xC3\x89tain");
    const RecordHandle store = make(Storehouse, {30, 30});
    ASSERT_NE(open(store), nullptr);
    // Bytes compare unsigned, so 0xC3 sorts after 'W'; of the two "Clay" rows, the renamed coal
    // comes first.
    EXPECT_EQ(items(204), (std::vector<std::string>{"Clay", "Clay", "Iron", "Tools", "Wood", "\xC3\x89tain"}));
    pickRow(204, 0);
    click(205);
    EXPECT_EQ(session->getResourceAmount(store, good(Coal)), 10) << "the first row is the later one";
    EXPECT_EQ(session->getResourceAmount(store, good(Clay)), 0);
}

TEST_F(UnitDialogGoods, the_buttons_move_amounts_within_the_store_capacity)
{
    const RecordHandle store = make(Storehouse, {30, 30});
    const RecordHandle wood = good(11), stone = good(12);
    ASSERT_NE(wood, 0u);
    session->addResourceToUnit(store, wood, 37);
    session->addResourceToUnit(store, stone, 3);
    ASSERT_NE(open(store), nullptr);
    // Amounts are right-aligned in three columns, e.g. "  3 Stone".
    EXPECT_EQ(items(203), (std::vector<std::string>{"  3 Stone", " 37 Wood"}));

    // Room is 3 (37 wood, 3 stone), so 205's add of 10 stops at 40, the next click adds nothing,
    // and the selection stays on row 5.
    pickRow(204, 5);  // wood: 3 of room left, then none
    click(205);
    EXPECT_EQ(session->getResourceAmount(store, wood), 40);
    click(205);
    click(206);
    EXPECT_EQ(session->getResourceAmount(store, wood), 40);
    EXPECT_EQ(list(204)->getSelection(), 5);

    // Taking 10 from 3 stone leaves 0, so its row goes; 207 then takes one wood, 40 to 39.
    pickRow(203, 0);  // 10 of 3 stone: none left, the item goes and wood moves up
    click(208);
    EXPECT_EQ(session->getResourceAmount(store, stone), 0);
    EXPECT_EQ(items(203), (std::vector<std::string>{" 40 Wood"}));
    click(207);
    EXPECT_EQ(session->getResourceAmount(store, wood), 39);
}

TEST_F(UnitDialogGoods, a_mine_cavern_has_one_unbounded_amount_and_needs_what_it_provides)
{
    make(IronVein, {30, 30}, ResourcePlayer);
    const ObjectId id = cavernAt({30, 30});
    ASSERT_NE(id, 0u);
    // Only the low 16 bits are shown, so 0x10005 reads 5, while 205 adds 10 to the whole value,
    // giving 0x1000F.
    session->setMineCavernResAmount(id, 0x10000 + 5);
    ASSERT_NE(select(id), nullptr);
    EXPECT_EQ(items(204), (std::vector<std::string>{"Iron ore"}));
    EXPECT_EQ(items(203), (std::vector<std::string>{"  5 Iron ore"}));  // the low 16 bits
    EXPECT_FALSE(control(200)->active);
    EXPECT_FALSE(control(202)->active);
    click(205);
    EXPECT_EQ(session->getMineCavernResAmount(id), 0x10000 + 15);

    session->setMineCavernResAmount(id, 3);
    click(208);
    EXPECT_EQ(session->getMineCavernResAmount(id), 0);
    EXPECT_TRUE(items(203).empty());

    // Without a "provide" parent the cavern lists nothing.
    db().unlink(rel().provide, session->mapStore.getObject(id)->recordHandle, false);
    // Closed so the next select builds a fresh dialog from the unlinked record.
    state->closeUnitDialog();
    ASSERT_NE(select(id), nullptr);
    EXPECT_TRUE(items(204).empty());
    EXPECT_FALSE(control(204)->visible);
}

TEST_F(UnitDialogGoods, labels_show_type_owner_tribe_and_number)
{
    const RecordHandle settler = make(Settler, {20, 20});
    ASSERT_NE(open(settler), nullptr);
    // Label 300 shows table string 20001, 301 the owner with the tribe in brackets, 302 string
    // 38014 followed by the number.
    EXPECT_EQ(caption(300), loadTableString(20001));
    EXPECT_EQ(caption(301), "North (Northmen)");
    EXPECT_EQ(caption(302), std::string(loadTableString(38014)) + "12");
}

TEST_F(UnitDialogGoods, go_to_scrolls_to_the_employer_selects_it_and_shows_it)
{
    const RecordHandle worker = make(Woodcutter, {30, 30});
    const RecordHandle hut = make(WoodcutterHut, {10, 20});
    session->setUnitsEmployer(worker, hut, true);
    EIGUnitDialog* dialog = open(worker);
    ASSERT_NE(dialog, nullptr);

    // With no dwelling to go to, the dialog stays on the worker, and a removed unit's record
    // changes nothing.
    click(108);  // no dwelling: the dialog stays on the settler
    EXPECT_EQ(dialog->objectId, idOf(worker));
    const RecordHandle gone = make(Settler, {33, 33});
    state->removeUnit(idOf(gone));
    dialog->gotoUnit(gone);  // a record without object
    EXPECT_EQ(dialog->objectId, idOf(worker));

    // Going to the employer scrolls the map, selects only the hut and reuses the same dialog for
    // it.
    click(107);
    const float* scroll = state->getMapView()->scrollPosition;
    EXPECT_EQ(scroll[0], 17024.0f);
    EXPECT_EQ(scroll[1], 960.0f);
    EXPECT_EQ(session->selection, (std::set<ObjectId>{idOf(hut)}));
    EXPECT_EQ(state->unitDialog, dialog);
    EXPECT_EQ(dialog->objectId, idOf(hut));
    EXPECT_NE(dialog->allResourcesStore, nullptr);
}

} // namespace
