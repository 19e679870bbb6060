// The editor's map view on a generated map of the packed sample data, driven
// only by injected input: scroll, zoom, select, lay a road run and a wall
// run, paint terrain and heights, erase and move objects. The map store is
// checked after every step.
#include "MapViewRig.h"
#include "fixtures/MapViewScene.h"
#include "fixtures/PackedSampleData.h"
#include "fixtures/RecordingDriver.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "game/core/LevelOfDetail.h"
#include "game/editor/tools/altitude/IGSetAltitudeMapViewState.h"
#include "game/editor/tools/eraser/EraserMapViewState.h"
#include "game/editor/tools/move/ODragDropMapViewState.h"
#include "game/editor/tools/segment/IGSomethingPlaceMapViewState.h"
#include "game/editor/tools/terrain/IGSetTerrainMapViewState.h"
#include "game/editor/UndoStack.h"
#include "game/mapview/EditorCalls.h"
#include "game/roads/RSSegmentFactory.h"
#include "game/roads/RoadRules.h"
#include "game/roads/WallInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <span>

using namespace mapview;

namespace {

// The view size is used for the root and view rectangles, for the painter's display size and for
// the on-screen check in `at`.
constexpr int32_t viewWidth = 800;
constexpr int32_t viewHeight = 600;

struct EditorOnGeneratedMap : ::testing::Test {
    // `editorCalls` holds capture-less lambdas, so they reach the running fixture through this
    // pointer. It is set in `SetUp` and cleared in `TearDown`.
    static inline EditorOnGeneratedMap* current = nullptr;

    void SetUp() override
    {
        current = this;
        ASSERT_TRUE(scene.open(std::string(ZK3_BINARY_DIR) + "/data/zk3.ca"));
        session = scene.session.get();
        ASSERT_TRUE(session->initNewGame());
        scene.generate(11, 300);
        // Player 4 is the owner that `piecesAt` filters on; a handle of 0 means the player was not
        // created.
        me = session->newPlayer(4, 100, "Anna", false, 3, 0, false);
        ASSERT_NE(me, 0u);
        // The global fog-of-war player is saved here and restored in `TearDown`, so later tests
        // see the old value.
        savedFog = getFogOfWarPlayer();
        setFogOfWarPlayer(0);
        // Empty hooks are installed so that no `drawLogoScreen` hook set by another test stays
        // active while the environment draws.
        setPainterEnvironmentHooks({});
        // The environment is held in an optional so `TearDown` can destroy it explicitly, after
        // the view that paints through it is deleted.
        environment.emplace();
        environment->setDisplaySize(viewWidth, viewHeight);
        ASSERT_TRUE(environment->init(&driver));
        root.setPaintDevice(&*environment);
        view = new EIGMapView(7, &root, Rect{0, 0, viewWidth, viewHeight}, nullptr);
        InGamePainter& p = *view->getPainter();
        p.mapMgr = scene.mapMgr.get();
        p.gfxMgr = scene.gfxMgr.get();
        p.setSession(session);
        view->zoomStep();
        roadContext = RoadContext{};
        roadContext.session = session;
        roadContext.painter = &p;
        roadContext.player = me;
        // Each lambda reads `current`, so these calls are valid only between `SetUp` and
        // `TearDown`.
        editorCalls.session = [] { return current->session; };
        editorCalls.mapView = []() -> IGMapView* { return current->view; };
        // Every undo action the tools create is collected here; the erase and move steps check its
        // size and entries.
        editorCalls.newUndoAction = [](const UndoAction& r) { current->undo.push_back(r); };
        editorCalls.eraserSize = [] { return Point<int>{1, 1}; };
        editorCalls.eraserFilter = [] { return 0; };
        area = findFreeLand();
        ASSERT_GE(area.x, 0) << "the generated map has no free land";
    }
    void TearDown() override
    {
        // The view is deleted before `editorCalls` is reset and before the environment it paints
        // into is destroyed. `clearWallInfo` removes the wall data the wall run leaves in the map
        // store.
        delete view;
        editorCalls = EditorCalls{};
        clearWallInfo(session->mapStore);
        roadContext = RoadContext{};
        environment.reset();
        setFogOfWarPlayer(savedFog);
        current = nullptr;
    }

    bool land(Point<int> c) const
    {
        const uint32_t word = session->mapStore.getTerrainAt(c);
        // Here a terrain type counts as land when its `classValue` is nonzero.
        return scene.mapMgr->terrainTypes[terrainType(word)].classValue != 0;
    }
    bool empty(Point<int> c) const
    {
        // A cell value at or above `ListEnd` means the cell's object list is empty.
        return session->mapStore.getCellValue(c) >= MapStore::ListEnd && session->mapStore.getRoadAt(c) == 0;
    }
    // The corner of a 12 x 12 block of land without objects or roads.
    Point<int> findFreeLand() const
    {
        // Candidate corners are tried every third cell from 20 to 217 on each axis. Each is
        // checked over a full 12 x 12 block, and the first block that passes is returned; (-1, -1)
        // means none did.
        for (int y = 20; y < 220; y += 3)
            for (int x = 20; x < 220; x += 3) {
                bool ok = true;
                for (int j = 0; j < 12 && ok; ++j)
                    for (int i = 0; i < 12 && ok; ++i)
                        ok = land({x + i, y + j}) && empty({x + i, y + j});
                if (ok)
                    return {x, y};
            }
        return {-1, -1};
    }
    Point<int> cell(int i, int j) const { return {area.x + i, area.y + j}; }
    // A view point inside the cell's diamond; it must lie on the screen.
    Point<int> at(Point<int> c)
    {
        float pixel[2];
        cellToMapPixel(pixel, float(c.x), float(c.y));
        float sx, sy;
        // The half-pixel and 16.5-pixel offsets aim inside the cell's diamond rather than at its
        // corner. The result is rounded to the nearest screen pixel.
        view->getPainter()->toScreen(pixel[0] + 0.5f, pixel[1] + 16.5f, sx, sy);
        const Point<int> p{int32_t(std::lround(sx)), int32_t(std::lround(sy))};
        // The check is non-fatal, so an off-screen point is still returned and the click lands
        // wherever it falls.
        EXPECT_TRUE(p.x >= 0 && p.x < viewWidth && p.y >= 0 && p.y < viewHeight) << c.x << "," << c.y;
        return p;
    }
    void click(Point<int> c, int32_t key = platform::keys::MouseLeft)
    {
        root.postMove(at(c));
        root.postPress(key);
        root.postRelease(key);
    }
    void paintFrame()
    {
        // The fake clock advances 20 per frame, so time-based animations move between paints.
        FakeInput::now += 20;
        view->onPaint();
    }
    std::vector<uint32_t> terrain() const
    {
        const uint32_t* words = session->mapStore.getTerrainWords();
        // The copy holds 65536 words, a 256 x 256 grid's worth, and is compared whole to prove a
        // step changed no terrain.
        return std::vector<uint32_t>(words, words + 65536);
    }
    bool gone(ObjectId id) const
    {
        const ObjectEntry* e = session->mapStore.getObject(id);
        // An object counts as gone if it has no entry, is not on the map, carries the destroyed
        // flag or is reported destroyed by the store.
        return !e || !(e->flags & ObjectFlags::OnMap) || (e->flags & ObjectFlags::Destroyed) ||
               session->mapStore.isDestroyed(id);
    }
    // The unit type numbers of player 4's live objects in the cell.
    std::vector<uint32_t> piecesAt(Point<int> c) const
    {
        std::vector<uint32_t> types;
        const MapStore& map = session->mapStore;
        // The cell value heads a linked list of links, followed by `next` until `ListEnd`. Only
        // the low 16 bits of `typeId` are kept as the type number.
        for (uint32_t l = map.getCellValue(c); l < MapStore::ListEnd; l = map.getLink(l).next) {
            const ObjectId id = map.getLink(l).objectId;
            if (objectOwner(id) == 4 && !gone(id))
                types.push_back(map.getObject(id)->typeId & 0xFFFF);
        }
        return types;
    }

    FakeInput input;
    CursorAnimations cursor;
    MapViewScene scene;
    GameSession* session = nullptr;
    RecordHandle me = 0;
    RecordingDriver driver;
    std::optional<InGamePainterEnvironment> environment;
    IGViewEnvironment root{Rect{0, 0, viewWidth, viewHeight}};
    EIGMapView* view = nullptr;
    uint8_t savedFog = 0;
    Point<int> area{-1, -1};
    std::vector<UndoAction> undo;
};

} // namespace

TEST_F(EditorOnGeneratedMap, injected_input_scrolls_zooms_selects_builds_paints_erases_and_moves)
{
    MapStore& map = session->mapStore;
    float pixel[2];
    // The scroll position is centred on cell (6, 6) of the free block, so every cell the test
    // clicks lies on screen.
    cellToMapPixel(pixel, float(area.x + 6), float(area.y + 6));
    view->setScrollPosition(pixel);
    // The terrain snapshot and change count prove that scrolling and zooming leave the map
    // untouched.
    const std::vector<uint32_t> untouched = terrain();
    const int32_t changes = map.getChangeCount();

    // Scroll: the pointer at the right edge scrolls right, back in the view it brakes.
    view->edgeScrolling = true;
    const float startX = view->getPainter()->camera[0];
    // The pointer sits 5 pixels inside the right edge for three animation steps. Then, back in the
    // middle, ten more steps let the scroll speed fall to 0.
    root.postMove({viewWidth - 5, viewHeight / 2});
    for (int i = 0; i < 3; ++i)
        view->onAnimate(10, 0);
    root.postMove({viewWidth / 2, viewHeight / 2});
    for (int i = 0; i < 10; ++i)
        view->onAnimate(1, 0);
    EXPECT_GT(view->getPainter()->camera[0], startX);
    EXPECT_EQ(view->scrollSpeed[0], 0);
    view->edgeScrolling = false;

    // Zoom: one wheel notch out, reached within 250 ms and drawn.
    const float zoomBefore = view->getPainter()->zoom;
    root.postWheel(-120);
    // Advancing 300 ms exceeds the 250 ms the zoom needs, so the painted frame shows the final
    // zoom.
    FakeInput::now += 300;
    paintFrame();
    EXPECT_LT(view->getPainter()->zoom, zoomBefore);
    EXPECT_EQ(terrain(), untouched);
    EXPECT_EQ(map.getChangeCount(), changes);

    // A road run of five cells along x, laid with two clicks; a right click ends the tool.
    IGMapViewState* bottom = view->getMapViewState();
    view->pushMapViewState(new IGSomethingPlaceMapViewState(view, new RSRoadSegmentFactory(4)));
    // The first click starts the run at (1, 1) and the second, at (5, 2), commits it. The run is
    // laid along x on row 1, so (5, 2) itself gets no road.
    click(cell(1, 1));
    root.postMove(at(cell(5, 2)));
    click(cell(5, 2));
    click(cell(5, 2), platform::keys::MouseRight);
    // The right click pops the placing state, leaving the state that was on top before.
    EXPECT_EQ(view->getMapViewState(), bottom);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_NE(map.getRoadAt(cell(i, 1)), 0) << i;
        EXPECT_TRUE(map.getTerrainAt(cell(i, 1)) & TerrainBits::Road) << i;
    }
    EXPECT_EQ(map.getRoadAt(cell(5, 2)), 0) << "the second click only commits";
    EXPECT_EQ(map.getRoadAt(cell(0, 1)), 0);

    // A wall run of four cells along y: one wall piece of player 4 in each cell.
    view->pushMapViewState(new IGSomethingPlaceMapViewState(view, new RSWallSegmentFactory(0)));
    click(cell(8, 2));
    root.postMove(at(cell(8, 5)));
    click(cell(8, 5));
    click(cell(8, 5), platform::keys::MouseRight);
    EXPECT_EQ(view->getMapViewState(), bottom);
    for (int j = 2; j <= 5; ++j)
        EXPECT_EQ(piecesAt(cell(8, j)).size(), 1u) << j;
    EXPECT_TRUE(piecesAt(cell(8, 6)).empty());

    // Terrain: a press paints another land type on the cell under it.
    const Point<int> painted = cell(2, 8);
    const uint32_t oldType = terrainType(map.getTerrainAt(painted));
    int32_t newType = -1;
    // The search takes the first of the 16 type slots that is present, is land and differs from
    // the cell's current type.
    for (int t = 0; t < 16 && newType < 0; ++t) {
        const MapMgr::TerrainType& type = scene.mapMgr->terrainTypes[t];
        if (type.present() && type.classValue != 0 && uint32_t(t) != oldType)
            newType = t;
    }
    ASSERT_GE(newType, 0);
    view->pushMapViewState(new IGSetTerrainMapViewState(view, newType, 0, 1));
    click(painted);
    EXPECT_EQ(terrainType(map.getTerrainAt(painted)), uint32_t(newType));
    view->popMapViewState();

    // Heights: an absolute brush raises the cell under it and its neighbours.
    const Point<int> raised = cell(4, 10);
    const uint32_t heightBefore = terrainHeight(map.getTerrainAt(raised));
    // The target height lies on the far side of 128 from the current one, so the expected
    // direction of change is known either way.
    const uint8_t wanted = heightBefore < 128 ? 250 : 10;
    view->pushMapViewState(new IGSetAltitudeMapViewState(view, 1, wanted, false, 255));
    click(raised);
    view->popMapViewState();
    const uint32_t heightAfter = terrainHeight(map.getTerrainAt(raised));
    EXPECT_TRUE(wanted > heightBefore ? heightAfter > heightBefore : heightAfter < heightBefore)
        << heightBefore << " -> " << heightAfter;
    // The altitude brush changes only heights, so the cell's type must match the snapshot.
    EXPECT_EQ(terrainType(map.getTerrainAt(raised)), terrainType(untouched[MapStore::cellIndex(raised)]));

    // Erase: the eraser takes the oak under the pointer and records it.
    const ObjectId settler = scene.add(MapViewScene::kinds[0], area.x + 9, area.y + 9);
    map.getObject(settler)->flags |= OBJECT_FLAG_CREATED;
    const ObjectId oak = scene.add(MapViewScene::kinds[8], area.x + 6, area.y + 4);
    // The eraser reports through `editorCalls.newUndoAction`, which is why exactly one entry
    // appears in `undo`.
    startObjectEraser();
    click(cell(6, 4));
    EXPECT_TRUE(gone(oak));
    ASSERT_EQ(undo.size(), 1u);
    EXPECT_EQ(undo[0].kind, UNDO_ERASED_UNIT);
    EXPECT_EQ((Point<int>{undo[0].x, undo[0].y}), (Point<int>{area.x + 6, area.y + 4}));
    EXPECT_FALSE(gone(settler));

    // Move: a rectangle around the settler selects it, the next click drops it there.
    startObjectDragDrop();
    // Only the bottom state remains on the stack once drag-and-drop starts, so the eraser is no
    // longer active.
    EXPECT_EQ(view->stateStack, (std::deque<IGMapViewState*>{bottom}));
    {
        const ObjectEntry* o = map.getObject(settler);
        float sx, sy;
        view->getPainter()->toScreen(o->pixelX(), o->pixelY(), sx, sy);
        // The drag spans from 20 pixels left and 40 above the settler's screen point to 20 right
        // and 10 below, enclosing it.
        root.postMove({int32_t(sx) - 20, int32_t(sy) - 40});
        root.postPress(platform::keys::MouseLeft);
        root.postDrag({int32_t(sx) + 20, int32_t(sy) + 10});
        root.postRelease(platform::keys::MouseLeft);
    }
    EXPECT_EQ(session->selection, std::set<ObjectId>{settler});
    EXPECT_TRUE(map.getObject(settler)->flags & OBJECT_FLAG_SELECTED);
    EXPECT_EQ(map.getObject(settler)->x, area.x + 9) << "selecting moves nothing";
    const Point<int> target = cell(10, 6);
    click(target);
    const ObjectEntry* moved = map.getObject(settler);
    EXPECT_EQ((Point<int>{moved->x, moved->y}), target);
    // The settler heads the object list of its new cell.
    EXPECT_EQ(map.getLink(map.getCellValue(target)).objectId, settler);
    EXPECT_TRUE(session->selection.empty());
    ASSERT_EQ(undo.size(), 2u);
    EXPECT_EQ(undo[1].kind, UNDO_MOVED_OBJECT);
    // The move's undo entry holds the settler's old position, (9, 9) of the block.
    EXPECT_EQ((Point<int>{undo[1].x, undo[1].y}), (Point<int>{area.x + 9, area.y + 9}));
    click(target, platform::keys::MouseRight);
    EXPECT_EQ(view->getMapViewState(), bottom);
    paintFrame();
}

TEST(MapViewSampleData, the_stone_wall_piece_has_its_extra_animation_at_index_40_only)
{
    MapViewScene scene;
    ASSERT_TRUE(scene.open(std::string(ZK3_BINARY_DIR) + "/data/zk3.ca"));
    // Group 171 is loaded from the cache and then looked up by that number shifted by
    // `GFX_GROUP_SHIFT`.
    scene.gfxMgr->addGroupFromCache("w2_6pi", 171);
    const GfxMgr::GfxGroup* group = scene.gfxMgr->getGroup(171u << GFX_GROUP_SHIFT);
    ASSERT_NE(group, nullptr);
    for (int32_t level = 0; level < 4; ++level) {
        const std::span<const int32_t> entries = group->getAnimations(level);
        ASSERT_EQ(entries.size(), 41u) << level;
        EXPECT_NE(entries[0], -1);
        EXPECT_NE(entries[40], -1);
        // Past the looks that creation starts (0 to 10), only 40 is set.
        EXPECT_EQ(std::count(entries.begin() + 11, entries.begin() + 40, -1), 29) << level;
    }
}

TEST(MapViewSampleData, the_move_tools_icon_is_a_light_cross_on_a_dark_plate)
{
    PackedSampleData data;
    ASSERT_NE(data.archive, nullptr);
    ImageDataCacheNode* icon = theDataCache().loadImage("ei_move.tga");
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->surface.width, 24);
    ASSERT_EQ(icon->surface.height, 24);
    // The surface is read as 24 x 24 16-bit pixels, row-major.
    auto px = [&](int x, int y) { return static_cast<const uint16_t*>(icon->surface.pixels)[y * 24 + x]; };
    // The top four bits of the corner pixel must be zero.
    EXPECT_EQ(px(0, 0) >> 12, 0) << "clear corners";
    EXPECT_EQ(px(12, 3), px(12, 12)) << "the arrows are one colour";
    EXPECT_NE(px(12, 12), px(6, 6)) << "the cross stands out from the plate";
}
