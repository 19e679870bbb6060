// The building placer on the packed sample data over a grass map of its own:
// the preview under the mouse, the placing tests and what a placement creates.
#include "CellOnScreen.h"
#include "fixtures/PackedSampleSession.h"
#include "game/editor/UndoStack.h"
#include "game/editor/tools/placer/BuildingPlacerServices.h"
#include "game/editor/tools/placer/IGBuildingPlacer.h"
#include "game/gfx/MapMgr.h"
#include "game/map/TerrainConditions.h"
#include "game/mapview/AnimationSlot.h"
#include "game/mapview/InGamePainter.h"
#include "game/session/RecordFields.h"
#include "game/state/EIGMapView.h"
#include "game/ui/IGViewEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Terrain types as setTerrain shifts them by 8. Grass gives 0x300, which holds the 0x200 bit that
// the border cases treat as land; Water gives none.
constexpr uint32_t Water = 0, Grass = 3;
constexpr uint16_t WoodcutterHut = types::WoodcutterHut, Settler = types::Settler, Gate = types::NorthSouthGate,
                   OtherGate = types::EastWestGate;

// Each test gets the packed sample session started, a 64 x 64 grass map, player 4, and a map view
// centred on cell (32, 32). screenOfCell maps cells to screen points through that view.
struct Placing : PackedSampleSession {
    void SetUp() override
    {
        // The global terrain condition table is copied before anything else in SetUp and copied
        // back as the last step of TearDown. That way a test's table never reaches the next test.
        std::copy(std::begin(terrainTypeConditions), std::end(terrainTypeConditions), std::begin(savedConditions));
        PackedSampleSession::SetUp();
        // After a fatal failure in the base SetUp, the rest would run on a session that did not
        // start.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(start());
        mapMgr.loadGroups();
        map().setMapMgr(&mapMgr);
        map().setSize(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                setTerrain(x, y, Grass);
        // Player id 4. Every placer below is created for the same id.
        player = session->newPlayer(4, 100, "North", false, 1, 0, false);
        ASSERT_NE(player, 0u);
        root = std::make_unique<IGViewEnvironment>(Rect{0, 0, 800, 600});
        // view is a raw pointer and is never deleted by the test. Its parent root is reset in
        // TearDown.
        view = new EIGMapView(305, root.get(), Rect{0, 0, 800, 600});
        InGamePainter& p = *view->getPainter();
        p.mapMgr = &mapMgr;
        p.gfxMgr = &gfx;
        p.setSession(session.get());
        // One zoom step, then a scroll to the map pixel of (32, 32). Together these fix the
        // mapping that screenOfCell relies on.
        view->zoomStep();
        float pixel[2];
        cellToMapPixel(pixel, 32, 32);
        view->setScrollPosition(pixel);
        undoStack().clear();
    }
    void TearDown() override
    {
        // The global placer pointer is cleared first, before root and the session are torn down.
        currentBuildingPlacer = nullptr;
        root.reset();
        PackedSampleSession::TearDown();
        std::copy(std::begin(savedConditions), std::end(savedConditions), std::begin(terrainTypeConditions));
    }
    MapStore& map() { return session->mapStore; }
    void setTerrain(int x, int y, uint32_t type)
    {
        // The type goes in bits 8..11, and 20 is put from bit 12 on in every cell written.
        map().setTerrainAt({x, y}, type << 8 | 20u << 12);
    }
    Point<int> screenOfCell(int x, int y) { return ::screenOfCell(*view->getPainter(), x, y); }
    IGBuildingPlacer* placer(uint16_t typeId, int32_t options = 0)
    {
        // Each call makes a new placer, pushes it onto the view and makes it the current placer.
        auto* p = new IGBuildingPlacer(view->getPainter(), view, 4, options);
        p->setPlacingType(typeId, 0);
        view->pushMapViewState(p);
        currentBuildingPlacer = p;
        return p;
    }
    // The preview is a map object whose id is held in the global placingMarker. It may be missing,
    // so markerOnMap checks for null first.
    ObjectEntry* marker() { return map().getObject(placingMarker.objectId); }
    bool markerOnMap() { return marker() && (marker()->flags & ObjectFlags::OnMap); }
    Point<int> footprintOf(uint16_t typeId)
    {
        // The footprint size of the type's graphics group, or (0, 0) when the type has no group.
        const GfxMgr::GfxGroup* g = gfx.getGroup(graphicsIdOfType(typeId));
        return g ? Point<int>{int32_t(g->footprintWidth()), int32_t(g->footprintHeight())} : Point<int>{0, 0};
    }
    // Walks each cell's object list up to ListEnd within the square of the given radius. Each
    // object's typeId is looked up as a unit type to read its class. The preview marker is skipped
    // so it never counts.
    int unitsOfClassAround(uint8_t unitClass, Point<int> at, int radius)
    {
        int n = 0;
        for (int y = at.y - radius; y <= at.y + radius; ++y)
            for (int x = at.x - radius; x <= at.x + radius; ++x) {
                if (!map().isInside({x, y}))
                    continue;
                for (uint32_t link = map().getCellValue({x, y}); link < MapStore::ListEnd;
                     link = map().getLink(link).next) {
                    const ObjectId id = map().getLink(link).objectId;
                    const ObjectEntry* o = map().getObject(id);
                    if (!o || id == placingMarker.objectId)
                        continue;
                    const RecordHandle props = session->findUnitTypeRecord(uint16_t(o->typeId));
                    if (readField(session->getRecordData(props), Fields::UnitProperties::UnitClass) == unitClass)
                        ++n;
                }
            }
        return n;
    }

    uint32_t savedConditions[16] = {};
    MapMgr mapMgr{&cache};
    RecordHandle player = 0;
    std::unique_ptr<IGViewEnvironment> root;
    EIGMapView* view = nullptr;
};

TEST_F(Placing, the_preview_follows_the_mouse_from_cell_to_cell)
{
    IGBuildingPlacer* p = placer(WoodcutterHut);
    ASSERT_NE(p->properties, 0u);
    ASSERT_TRUE(markerOnMap());
    EXPECT_EQ(marker()->x, 10);  // until the first move
    p->onMove(screenOfCell(20, 20));
    EXPECT_EQ((Point<int>{marker()->x, marker()->y}), (Point<int>{20, 20}));
    EXPECT_TRUE(markerOnMap());
    // Within the same cell nothing is recomputed.
    marker()->x = 3;
    // x was set to 3 behind the placer's back. A move one pixel right stays in cell (20, 20), so x
    // still being 3 shows nothing was recomputed.
    const Point<int> inside = screenOfCell(20, 20);
    p->onMove({inside.x + 1, inside.y});
    EXPECT_EQ(marker()->x, 3);
    marker()->x = 20;
    p->onMove(screenOfCell(21, 20));
    EXPECT_EQ(marker()->x, 21);
    // A cell whose footprint would leave the map keeps the preview where it was.
    const Point<int> size = footprintOf(WoodcutterHut);
    // A move this close to column 0 is expected to leave the preview at 21.
    p->onMove(screenOfCell(size.x - 1, 20));
    EXPECT_EQ(marker()->x, 21);
}

TEST_F(Placing, a_type_without_properties_leaves_nothing_on_the_map)
{
    IGBuildingPlacer* p = placer(WoodcutterHut);
    ASSERT_TRUE(markerOnMap());
    // Type 60000 has no properties. The placer's properties drop to 0 and the marker leaves the
    // map, later moves put nothing back, and a left click is not taken.
    p->setPlacingType(60000, 0);
    EXPECT_EQ(p->properties, 0u);
    EXPECT_FALSE(markerOnMap());
    p->onMove(screenOfCell(20, 20));
    EXPECT_FALSE(markerOnMap());
    EXPECT_FALSE(p->onPress({0, 0}, platform::keys::MouseLeft));

    // A placer that ends takes its preview off the map.
    placer(WoodcutterHut)->onMove(screenOfCell(20, 20));
    ASSERT_TRUE(markerOnMap());
    // Popping the placer's state also resets the global placer pointer.
    view->popMapViewState();
    EXPECT_FALSE(markerOnMap());
    EXPECT_EQ(currentBuildingPlacer, nullptr);
}

TEST_F(Placing, a_building_is_tested_with_a_ring_and_wide_footprints_are_marked_as_far_as_the_bitmap_goes)
{
    IGBuildingPlacer* p = placer(WoodcutterHut);
    const Point<int> size = footprintOf(WoodcutterHut);
    // Water one cell beyond the footprint's anchor: inside the ring of a building.
    setTerrain(31, 31, Water);
    p->onMove(screenOfCell(30, 30));
    EXPECT_EQ((Point<int>{p->margin.x, p->margin.y}), (Point<int>{2, 2}));
    EXPECT_EQ(p->blockedCells[0], 1u);  // the anchor moved by one: (31, 31) is bit 0 of row 0
    // One blocked cell is enough to raise the painter's blocked flag and make canPlace refuse.
    EXPECT_TRUE(view->getPainter()->paintFlags & PAINT_PLACING_BLOCKED);
    EXPECT_FALSE(p->canPlace());
    // With grass again and a move to another cell, row 0 clears and both the refusal and the flag
    // go away.
    setTerrain(31, 31, Grass);
    p->onMove(screenOfCell(40, 40));
    EXPECT_EQ(p->blockedCells[0], 0u);
    EXPECT_TRUE(p->canPlace());
    EXPECT_FALSE(view->getPainter()->paintFlags & PAINT_PLACING_BLOCKED);

    // 40 x 48 cells over water: columns from 32 on are tested but not marked, and no row is written past the bitmap.
    GfxMgr::GfxGroup* group = gfx.getGroup(graphicsIdOfType(WoodcutterHut));
    // The table is stretched to 40 x 48 for this single move and set back right after, so later
    // checks see the sample size.
    group->tableWidth = 40;
    group->tableHeight = 48;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            setTerrain(x, y, Water);
    p->onMove(screenOfCell(50, 55));
    group->tableWidth = uint32_t(size.x);
    group->tableHeight = uint32_t(size.y);
    // Rows are 32-bit: all 32 bits are set although 40 columns were tested. Rows 0..49 are full,
    // covering the 48 rows plus the margin, and row 50 stays 0.
    EXPECT_EQ(p->blockedCells[0], 0xFFFFFFFFu);
    EXPECT_EQ(p->blockedCells[49], 0xFFFFFFFFu);
    EXPECT_EQ(p->blockedCells[50], 0u);
    EXPECT_TRUE(view->getPainter()->paintFlags & PAINT_PLACING_BLOCKED);
}

TEST_F(Placing, the_border_rule_wants_land_cells_on_one_side_only)
{
    IGBuildingPlacer* p = placer(WoodcutterHut);
    struct Case {
        const char* name;
        std::vector<Point<int>> land;
        bool blocked;
    };
    // Area (10..13, 10..13) with its anchor at (13, 13); land cells carry 0x200.
    const Case cases[] = {
        {"none", {}, true},
        {"low x side", {{13, 11}, {13, 12}}, false},
        {"high y side", {{11, 10}}, false},
        {"inside", {{11, 11}, {12, 12}}, false},
        {"two sides", {{13, 11}, {10, 12}}, true},
        {"corners only", {{13, 13}, {10, 10}}, true},
    };
    for (const Case& c : cases) {
        // Each case starts from an all-water map, so only its listed cells are land.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                setTerrain(x, y, Water);
        for (Point<int> at : c.land)
            setTerrain(at.x, at.y, Grass);
        // Flag 0x800 applies the border rule. Two cells in column 13 alone pass, while adding (10,
        // 12) puts land on a second side and blocks the area.
        EXPECT_EQ(p->isAreaBlocked(13, 13, 4, 4, 0x800), c.blocked) << c.name;
    }
    // An anchor at (2, 2) with size 4 reaches column and row -1, and is blocked with no flags at
    // all.
    EXPECT_TRUE(p->isAreaBlocked(2, 2, 4, 4, 0)) << "an area reaching off the map";
}

TEST_F(Placing, a_partly_blocked_gate_turns_round_a_fully_blocked_one_is_refused)
{
    // A gate two cells long, so that it can be blocked in part.
    GfxMgr::GfxGroup* group = gfx.getGroup(graphicsIdOfType(Gate));
    ASSERT_NE(group, nullptr);
    const Point<int> sampleSize = footprintOf(Gate);
    // Shrinking the table to 1 x 2 lets one water cell block half the gate. The sample size was
    // saved so it can be put back at the end.
    group->tableWidth = 1;
    group->tableHeight = 2;
    const Point<int> size{1, 2};
    IGBuildingPlacer* p = placer(Gate);
    ASSERT_NE(p->properties, 0u);
    const RecordHandle first = p->properties;
    // On free grass the gate is placeable as it is and keeps its first properties record.
    EXPECT_TRUE(p->canPlaceGate({20, 20}));
    EXPECT_EQ(p->properties, first);

    // With water under one of its two cells, the placer is expected to switch to the other gate
    // type and then allow it. The switch shows in the properties record and in the low 16 bits of
    // the marker's typeId.
    setTerrain(20, 20, Water);
    EXPECT_TRUE(p->canPlaceGate({20, 20}));
    EXPECT_EQ(readField(session->getRecordData(p->properties), Fields::UnitProperties::TypeId), OtherGate);
    EXPECT_EQ(marker()->typeId & 0xFFFF, OtherGate);

    // With both cells water neither gate fits.
    for (int j = 0; j < size.y; ++j)
        for (int i = 0; i < size.x; ++i)
            setTerrain(20 + i, 20 + j, Water);
    EXPECT_FALSE(p->canPlaceGate({20, 20}));
    group->tableWidth = uint32_t(sampleSize.x);
    group->tableHeight = uint32_t(sampleSize.y);
}

TEST_F(Placing, a_mine_handed_back_the_other_variant_switches_once_per_move)
{
    constexpr uint16_t IronMine = types::IronMine;
    const RecordHandle first = session->getPropsIDFromType(IronMine, 1, 0);
    ASSERT_NE(first, 0u);
    auto variantOf = [&](RecordHandle r) {
        return readField(session->getRecordData(r), Fields::UnitProperties::Flags) & Fields::UnitProperties::MineVariantBit;
    };
    IGBuildingPlacer* p = placer(readField(session->getRecordData(first), Fields::UnitProperties::TypeId));
    ASSERT_EQ(p->properties, first);
    // Two sites over the whole map, one of each variant: either variant is handed the other one back,
    // which would switch for ever if a switch could switch again.
    auto site = [](uint8_t variant) {
        // A site is 17 bytes: four int32 of a rectangle, here the whole map, then the variant byte
        // at offset 16.
        std::vector<uint8_t> bytes(17, 0);
        const int32_t rect[4] = {0, 0, 64, 64};
        std::memcpy(bytes.data(), rect, sizeof rect);
        bytes[16] = variant;
        return bytes;
    };
    session->mineSites[IronMine] = {site(1), site(0)};

    RecordHandle before = first;
    // Each move is compared with the properties after the previous move, not with first. A variant
    // that flipped twice within one move would therefore show up as no flip.
    for (int x : {30, 31, 32}) {
        p->onMove(screenOfCell(x, 30));
        ASSERT_NE(p->properties, 0u) << x;
        EXPECT_NE(variantOf(p->properties), variantOf(before)) << x;
        EXPECT_EQ(marker()->typeId & 0xFFFF, readField(session->getRecordData(p->properties), Fields::UnitProperties::TypeId));
        // The move went on with the new variant: the preview stands on the new cell, refused there too.
        EXPECT_EQ((Point<int>{marker()->x, marker()->y}), (Point<int>{x, 30}));
        EXPECT_TRUE(markerOnMap());
        EXPECT_EQ(p->blockedCells[0], 0xFFFFFFFFu);
        before = p->properties;
    }
}

// On its site a mine's click tests the footprint with the ring around it, one
// cell further in x and y; the preview marks and shows the same cells.
TEST_F(Placing, on_its_site_a_mines_preview_marks_the_ring_its_click_tests)
{
    constexpr uint16_t IronMine = types::IronMine;
    const RecordHandle props = session->getPropsIDFromType(IronMine, 1, 0);
    ASSERT_NE(props, 0u);
    const void* data = session->getRecordData(props);
    const uint16_t typeId = readField(data, Fields::UnitProperties::TypeId);
    const uint8_t variant = readField(data, Fields::UnitProperties::Flags) & Fields::UnitProperties::MineVariantBit;
    const Point<int> size = footprintOf(typeId), cell{30, 30};
    std::vector<uint8_t> site(17, 0);
    // The rectangle is placed so that a cursor on (30, 30) stands on a site of the mine's own
    // variant. The ASSERT on properties below depends on that.
    const int32_t rect[4] = {cell.x - size.x + 3, cell.y - size.y + (variant == 0 ? 4 : 3), size.x, size.y};
    std::memcpy(site.data(), rect, sizeof rect);
    site[16] = variant;
    session->mineSites[IronMine] = {site};
    struct Case {
        const char* what;
        Point<int> water;  // none when off the footprint
        bool placeable;
        int row, column;  // the bit of the water cell, counted from the ring's corner
    };
    // The far corner lies size.x + 1 columns and size.y + 1 rows from the ring's near corner, the
    // last bit of the ring the mask can hold.
    const Case cases[] = {
        {"free ground", {-1, -1}, true, 0, 0},
        {"the ring's corner beyond the cursor", {31, 31}, false, 0, 0},
        {"the ring's far corner", {cell.x - size.x, cell.y - size.y}, false, size.y + 1, size.x + 1},
    };
    for (const Case& c : cases) {
        if (c.water.x >= 0)
            setTerrain(c.water.x, c.water.y, Water);
        // A fresh placer for each case, pushed on top of those from earlier cases.
        IGBuildingPlacer* p = placer(typeId);
        p->onMove(screenOfCell(cell.x, cell.y));
        ASSERT_EQ(p->properties, props) << c.what << ": no switch to the other variant";
        const InGamePainter& painter = *view->getPainter();
        EXPECT_EQ(p->canPlace(), c.placeable) << c.what;
        // The painter's blocked flag must agree with canPlace. The margin flag must be set in
        // every case, because a mine on its site shows its ring.
        EXPECT_EQ((painter.paintFlags & PAINT_PLACING_BLOCKED) != 0, !c.placeable) << c.what;
        EXPECT_NE(painter.paintFlags & PAINT_FOOTPRINT_MARGIN, 0u) << c.what << ": the ring is drawn";
        if (!c.placeable) {
            // Only the water cell's bit may be set in its row of the painter's mask.
            EXPECT_EQ(painter.placingMask[c.row], 1u << c.column) << c.what;
        }
        // The water is taken back, so the next case starts from grass.
        if (c.water.x >= 0)
            setTerrain(c.water.x, c.water.y, Grass);
    }
}

TEST_F(Placing, a_building_with_a_worker_and_a_settler_with_a_family)
{
    // The hut placer gets option 0x2. Besides the building on (30, 30), a class-1 worker is
    // expected within 8 cells.
    IGBuildingPlacer* hut = placer(WoodcutterHut, 0x2);
    hut->onMove(screenOfCell(30, 30));
    ASSERT_TRUE(hut->canPlace());
    ASSERT_TRUE(hut->onPress(screenOfCell(30, 30), platform::keys::MouseLeft));
    EXPECT_EQ(getUndoStackSize(), 1);
    EXPECT_EQ(undoStack().top().kind, UNDO_PLACED_OBJECT);
    EXPECT_EQ(undoStack().top().x, 30);
    // Radius 0 counts only the anchor cell, where the class-2 building stands.
    EXPECT_EQ(unitsOfClassAround(2, {30, 30}, 0), 1);
    EXPECT_EQ(unitsOfClassAround(1, {30, 30}, 8), 1) << "the woodcutter";

    // The settler placer gets option 0x1C. Four class-1 units are expected within 6 cells of (45,
    // 45).
    IGBuildingPlacer* settler = placer(Settler, 0x1C);
    settler->onMove(screenOfCell(45, 45));
    ASSERT_TRUE(settler->onPress(screenOfCell(45, 45), platform::keys::MouseLeft));
    EXPECT_EQ(unitsOfClassAround(1, {45, 45}, 6), 4) << "the settler, a spouse and two children";
    // Two placements, two undo records: the extra units do not add records of their own.
    EXPECT_EQ(getUndoStackSize(), 2) << "one record per placement";
}

TEST_F(Placing, water_laid_under_a_settler_removes_it_and_leaves_the_neighbour_cells_alone)
{
    const RecordHandle props = session->getPropsIDFromType(Settler, 1, 0);
    ASSERT_NE(props, 0u);
    // Two settlers of player 4: one on the cell that turns to water, one four columns away.
    const ObjectId onCell = session->getUnitsObjectId(session->newUnit(4, props, Point<int>{30, 30}, 1, 0));
    const ObjectId beside = session->getUnitsObjectId(session->newUnit(4, props, Point<int>{34, 30}, 1, 0));
    ASSERT_NE(onCell, 0u);
    auto standing = [&](ObjectId id) {
        const ObjectEntry* o = map().getObject(id);
        return o && (o->flags & ObjectFlags::OnMap) && !(o->flags & ObjectFlags::Destroyed);
    };
    ASSERT_TRUE(standing(onCell));
    // The terrain tile is laid through the view at (30, 30). That settler must end off the map or
    // destroyed, while the one at (34, 30) keeps standing.
    view->setTerrainTileAt({30, 30}, 0, 1, &map(), &mapMgr);  // the settler forbids water
    EXPECT_FALSE(standing(onCell));
    EXPECT_TRUE(standing(beside));
}

} // namespace
