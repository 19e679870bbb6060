/*
 * Tests of picking and rectangle selection through the base map view state and the painter.
 * PickRig adds two one-frame groups: a fully opaque "solid" one, and a "glass" one whose left half
 * has too little alpha to be picked. It places session objects of these types and reads each
 * object's image placement from its display properties, so that rectangles can be aimed at known
 * pixels. pick writes the painter's selectionRect directly and calls getSelectedObjects, while the
 * selection tests drag with the mouse and read each object's selected flag.
 */
#include "game/mapview/IGMapViewState.h"

#include "MapViewRig.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "game/mapview/DisplayProperties.h"
#include "game/mapview/DrawOrder.h"
#include "game/session/GameSession.h"

#include <gtest/gtest.h>

using namespace mapview;

namespace {

// These values serve both as group indices and as object types.
constexpr uint32_t solidType = 1;
constexpr uint32_t glassType = 2;  // left half transparent

struct PickRig : MapViewRig {
    PickRig()
    {
        // Each program shows frame 1 and halts, so the object's picture never changes.
        groups.addGroup(solidType, "solid", {0}, {opFrame(1), opHalt()});
        groups.addFrame("solid", 1, solidPicture(32, 32, 0xFFFF));
        groups.addGroup(glassType, "glass", {0}, {opFrame(1), opHalt()});
        // The right 16 columns keep 0xF0F0, which the first picking test finds pickable.
        std::vector<uint16_t> pixels(32 * 32, 0xF0F0);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 16; ++x)
                pixels[size_t(y) * 32 + size_t(x)] = 0x7FFF;  // alpha 7: not opaque enough
        // Stored under the name addFrame would give frame 1 of "glass".
        groups.archive.put(IMAG_TAG, "glass0000", pictureEntry(32, 32, pixels));
    }
    // A session object showing frame 1, its draw position moved down by `depth` pixels.
    ObjectId unit(Point<int> home, uint32_t type, int depth = 0, uint32_t flags = OBJECT_FLAG_CREATED)
    {
        const ObjectId id = addObject(4, home, type, flags);
        ObjectEntry* o = session->mapStore.getObject(id);
        o->anim[0] = 0;
        // Lowering the draw position by depth pixels moves the image down by the same amount; the
        // first test checks f.top is b.top + 4.
        o->setPixels(o->pixelX(), uint16_t(o->pixelY() + depth));
        return id;
    }
    ImagePlacement placementOf(ObjectId id)
    {
        ObjectEntry* o = session->mapStore.getObject(id);
        DisplayProperties& props = getProperties(id, objectGroup(session->mapStore, *o), o, 450.0, session.get());
        ImagePlacement placement;
        // Frame 1 must have a placement, or every rectangle built from it would be meaningless.
        EXPECT_TRUE(getImagePlacement(placement, props, 1));
        return placement;
    }
    std::set<ObjectId> pick(int32_t x, int32_t y, int32_t w, int32_t h)
    {
        // The rectangle is x, y, width, height; writing it here skips the mouse.
        int32_t* r = vp().selectionRect;
        r[0] = x, r[1] = y, r[2] = w, r[3] = h;
        std::set<ObjectId> out;
        vp().getSelectedObjects(out);
        return out;
    }
    bool selected(ObjectId id) { return session->mapStore.getObject(id)->flags & OBJECT_FLAG_SELECTED; }
};

} // namespace

TEST(MapViewPicking, a_click_picks_the_frontmost_opaque_pixel_and_a_drag_every_touched_box)
{
    PickRig rig;
    const ObjectId back = rig.unit({8, 8}, solidType);
    // Both objects stand on cell (8,8); the glass one is drawn 4 pixels lower and picks first
    // where it is opaque.
    const ObjectId front = rig.unit({8, 8}, glassType, 4);
    const ImagePlacement b = rig.placementOf(back);
    const ImagePlacement f = rig.placementOf(front);
    ASSERT_EQ(f.top, b.top + 4);
    // opaqueX is column 24 of the glass picture, in its opaque right half; glassX is column 4, in
    // its clear left half.
    const int32_t opaqueX = int32_t(f.left) + 24, glassX = int32_t(f.left) + 4, y = int32_t(f.top) + 10;
    const int32_t belowAll = int32_t(b.bottom) + 20;
    struct Case {
        int32_t x, y, w, h;
        std::set<ObjectId> expected;
    };
    // A point on the front object's opaque pixel gives front; on its clear pixel it falls through
    // to back; a drag returns every image box it touches.
    for (const Case& c : {Case{opaqueX, y, 0, 0, {front}},
                          {glassX, y, 0, 0, {back}},
                          {opaqueX - 1, y - 50, 3, 100, {front}},      // 3 x 100 is a click at its centre
                          {glassX, y, 4, 4, {back, front}},            // 4 x 4 is a drag
                          {opaqueX, int32_t(b.top) + 1, 2, 2, {back}},  // above the front image
                          {opaqueX, belowAll, 0, 0, {}},
                          {opaqueX, belowAll, 10, 10, {}}}) {
        EXPECT_EQ(rig.pick(c.x, c.y, c.w, c.h), c.expected) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
}

TEST(MapViewPicking, objects_on_unexplored_cells_or_above_one_are_never_picked)
{
    PickRig rig;
    const ObjectId id = rig.unit({8, 8}, solidType);
    const ImagePlacement p = rig.placementOf(id);
    setFogOfWarPlayer(4);
    MapStore& map = rig.session->mapStore;
    // With fog of war on, nothing is picked while the cell is unexplored.
    EXPECT_TRUE(rig.pick(int32_t(p.left), int32_t(p.top), 40, 40).empty());
    map.explore(4, Point<int>{8, 8}, 0);
    EXPECT_TRUE(rig.pick(int32_t(p.left), int32_t(p.top), 40, 40).empty());
    // The object becomes pickable only once (8,9) is explored as well as its home cell (8,8).
    map.explore(4, Point<int>{8, 9}, 0);
    EXPECT_EQ(rig.pick(int32_t(p.left), int32_t(p.top), 40, 40), std::set<ObjectId>{id});
}

TEST(MapViewPicking, the_selection_frame_fades_after_the_selection_ends)
{
    PickRig rig;
    InGamePainter& painter = rig.vp();
    std::vector<uint32_t> colours;
    // Records the first vertex colour of each drawn frame, or the 0xDEAD marker when nothing is
    // drawn; each drawn frame takes four primitives.
    auto frame = [&] {
        rig.driver.primitives.clear();
        painter.drawSelectionFrame();
        if (rig.driver.primitives.empty()) {
            colours.push_back(0xDEADu);
            return;
        }
        EXPECT_EQ(rig.driver.primitives.size(), 4u);
        colours.push_back(rig.driver.primitives[0].vertices[0].colour);
    };
    painter.paintFlags |= PAINT_SELECTING;
    frame();
    painter.paintFlags &= ~PAINT_SELECTING;
    for (int i = 0; i < 7; ++i)
        frame();
    // While selecting, the frame is 0xCC in every byte; each later frame drops by 0x22 per byte
    // until 0x00, and the frame after that draws nothing.
    EXPECT_EQ(colours, (std::vector<uint32_t>{0xCCCCCCCC, 0xAAAAAAAA, 0x88888888, 0x66666666, 0x44444444,
                                              0x22222222, 0x00000000, 0xDEAD}));
}

TEST(MapViewSelection, a_reversed_drag_gives_the_same_rectangle)
{
    PickRig rig;
    const Point<int> a{300, 200}, b{500, 420};
    rig.drag(a, b);
    const std::vector<int32_t> forward(rig.vp().selectionRect, rig.vp().selectionRect + 4);
    rig.drag(b, a);
    EXPECT_EQ(std::vector<int32_t>(rig.vp().selectionRect, rig.vp().selectionRect + 4), forward);
    // Width 200 is 500 - 300 and height 220 is 420 - 200, so both drag directions give the same
    // top-left corner and a positive size.
    EXPECT_EQ(forward[2], 200);
    EXPECT_EQ(forward[3], 220);
    // The release frees the mouse capture.
    EXPECT_EQ(rig.root.getCapture(), nullptr);
}

TEST(MapViewSelection, a_drag_replaces_shift_adds_and_control_toggles)
{
    PickRig rig;
    const ObjectId left = rig.unit({8, 8}, solidType);
    const ObjectId right = rig.unit({6, 10}, solidType);
    // Flags 0 leaves out OBJECT_FLAG_CREATED, and such objects are never selected.
    const ObjectId scratch = rig.unit({10, 6}, solidType, 0, 0);  // not made by the session
    auto around = [&](ObjectId id) {
        const ImagePlacement p = rig.placementOf(id);
        return std::pair{rig.screenOf(p.left - 2, p.top - 2), rig.screenOf(p.right + 2, p.bottom + 2)};
    };
    auto [l0, l1] = around(left);
    auto [r0, r1] = around(right);
    // A plain drag replaces the selection.
    rig.drag(l0, l1);
    EXPECT_TRUE(rig.selected(left));
    rig.drag(r0, r1);
    EXPECT_FALSE(rig.selected(left));
    EXPECT_TRUE(rig.selected(right));
    // With shift held, a drag adds, and dragging over an already selected object keeps it.
    FakeInput::down = {platform::keys::EitherShift};
    rig.drag(l0, l1);
    EXPECT_TRUE(rig.selected(left));
    EXPECT_TRUE(rig.selected(right));
    rig.drag(l0, l1);  // shift keeps a selected object
    EXPECT_TRUE(rig.selected(left));
    FakeInput::down = {platform::keys::EitherControl};
    // Another unselectable object inside the box, which control must not toggle on.
    rig.unit({9, 9}, solidType, 0, 0);
    const ImagePlacement a = rig.placementOf(left), b = rig.placementOf(right);
    // Both objects were selected, so with control held one box around them toggles both off.
    rig.drag(rig.screenOf(std::min(a.left, b.left) - 2, std::min(a.top, b.top) - 2),
             rig.screenOf(std::max(a.right, b.right) + 2, std::max(a.bottom, b.bottom) + 2));
    EXPECT_FALSE(rig.selected(left));
    EXPECT_FALSE(rig.selected(right));
    rig.drag(l0, l1);
    EXPECT_TRUE(rig.selected(left));
    FakeInput::down.clear();
    auto [s0, s1] = around(scratch);
    // A plain drag over only an unselectable object still replaces the selection, which leaves it
    // empty.
    rig.drag(s0, s1);
    EXPECT_FALSE(rig.selected(scratch));
    EXPECT_FALSE(rig.selected(left));
}

TEST(MapViewSelection, a_release_without_selection_or_session_changes_nothing)
{
    PickRig rig;
    const ObjectId id = rig.unit({8, 8}, solidType);
    rig.session->addSelection(id);
    IGMapViewState* state = rig.view->getMapViewState();
    // A release with no drag before it is handled but leaves the selection alone.
    EXPECT_TRUE(state->onRelease({400, 300}, platform::keys::MouseLeft));
    EXPECT_TRUE(rig.selected(id));
    // With no session, neither a full-screen drag nor a right click touches the selection.
    rig.vp().setSession(nullptr);
    rig.drag({0, 0}, {799, 599});
    rig.click({400, 300}, platform::keys::MouseRight);
    EXPECT_TRUE(rig.selected(id));
}

TEST(MapViewSelection, a_right_click_beyond_an_edge_interacts_with_the_border_cell)
{
    PickRig rig;
    const MapStore& map = rig.session->mapStore;
    struct Case {
        int32_t cellX, cellY;
        Point<int> expected;
    };
    // borderCell clamps each coordinate to 0..15 on the 16 x 16 map: (5,20) gives (5,15), (-3,4)
    // gives (0,4), (30,30) gives (15,15), and an inside cell stays as it is.
    for (const Case c : {Case{5, 20, {5, 15}}, {-3, 4, {0, 4}}, {30, 30, {15, 15}}, {7, 7, {7, 7}}}) {
        float pixel[2];
        cellToMapPixel(pixel, float(c.cellX), float(c.cellY));
        // The 16-pixel offset puts the point inside the cell's diamond, as screenOfCell does.
        const Point<int> at{int32_t(pixel[0]), int32_t(pixel[1]) + 16};
        EXPECT_EQ(CountingState::borderCell(at, map), c.expected) << c.cellX << "," << c.cellY;
    }
    // The 2 x 2 square at the release point stays set as the painter's rectangle.
    rig.click({400, 300}, platform::keys::MouseRight);
    // Released at the screen centre, the rectangle's origin equals the painter's camera position.
    const int32_t* r = rig.vp().selectionRect;
    EXPECT_EQ((std::vector<int32_t>(r, r + 4)), (std::vector<int32_t>{int32_t(rig.vp().camera[0]),
                                                                     int32_t(rig.vp().camera[1]), 2, 2}));
}
