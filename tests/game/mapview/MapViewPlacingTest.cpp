/*
 * Tests of the placing tool on the map view. A PlacingTool over the base placing state is pushed
 * onto the rig's view, and its factory hands out LoggedSegments whose perform, reverse, commit and
 * remove calls all land in one string log. Each test drives mouse events through the root view,
 * then compares that log, the tool's placing and segmentStart fields, and the placing object's
 * OnMap flag. PlacingRig uses a 17 x 17 map centred on cell (12,13), so row 17 is on the screen
 * but off the map. The two death counters show when the tool and the factory are deleted.
 */
#include "game/editor/tools/segment/IGSomethingPlaceMapViewState.h"

#include "MapViewRig.h"
#include "game/core/ConsoleFlags.h"
#include "game/ui/MouseAnimation.h"
#include "game/roads/RSBuildSegment.h"
#include "game/roads/RSSegmentFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mapview;

namespace {

// Writes a cell as "(x,y)", so a segment from (10,10) to (14,10) logs as "(10,10)(14,10)".
std::string cellText(const Point<int>& c)
{
    return "(" + std::to_string(c.x) + "," + std::to_string(c.y) + ")";
}

// A segment that only writes what happens to it: "+" shown, "-" taken back, "=" committed.
struct LoggedSegment : RSBuildSegment {
    // The log is not owned; it points at the rig's vector, which outlives every segment made
    // during a test.
    LoggedSegment(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
    void perform() override { log->push_back("+" + name); }
    void reverse() override { log->push_back("-" + name); }
    void commit() override { log->push_back("=" + name); }
    std::vector<std::string>* log;
    std::string name;
};

// Names each segment by its two end cells and logs a removal as "x" plus the cell; the destructor
// bumps the counter so tests can see the factory deleted exactly once.
struct LoggedFactory : RSSegmentFactory {
    LoggedFactory(std::vector<std::string>* log, int* deaths) : log(log), deaths(deaths) {}
    ~LoggedFactory() override { ++*deaths; }
    RSBuildSegment* createSegment(MapStore*, const Point<int>& from, const Point<int>& to) override
    {
        return new LoggedSegment(log, cellText(from) + cellText(to));
    }
    void removeAt(MapStore*, const Point<int>& cell) override { log->push_back("x" + cellText(cell)); }
    std::vector<std::string>* log;
    int* deaths;
};

// A tool that shows its placing object at the pointer's cell and refuses cells with y 15.
struct PlacingTool : IGSomethingPlaceMapViewState {
    PlacingTool(IGMapView* view, RSSegmentFactory* factory, int* deaths)
        : IGSomethingPlaceMapViewState(view, factory), deaths(deaths)
    {
    }
    ~PlacingTool() override { ++*deaths; }
    // Inserts the placing object at the pointer's cell; the EXPECT catches a second insertion with
    // no removal between them.
    void drawPlacingObject(const int32_t cell[2]) override
    {
        MapStore& map = getMapView()->getPainter()->gameSession->mapStore;
        ObjectEntry* o = map.getObject(placingObjectId);
        EXPECT_FALSE(o->flags & ObjectFlags::OnMap) << "shown twice";
        o->x = uint16_t(cell[0]);
        o->y = uint16_t(cell[1]);
        map.insertObject(placingObjectId);
    }
    // Row 15 is the only refused row, which the refused-start test reaches through cell (11,15).
    bool mayBuildAt(const int32_t cell[2]) override { return cell[1] != 15; }
    int* deaths;
};

// The footprint switch is the program's: handed back, after the view and its
// states are gone, as the rig found it.
struct KeptShowActive {
    // KeptShowActive is listed before MapViewRig in PlacingRig's bases, so it copies the switch
    // before the rig runs and restores it after the rig's destructor has deleted the view and its
    // states.
    const bool saved = flagShowActive;
    ~KeptShowActive() { flagShowActive = saved; }
};

struct PlacingRig : KeptShowActive, MapViewRig {
    CursorAnimations cursor;
    std::vector<std::string> log;
    int factoryDeaths = 0;
    int toolDeaths = 0;
    PlacingTool* tool = nullptr;

    PlacingRig()
    {
        // The valid rows are 0 to 16, so row 17, used by offMap, is the first row past the edge.
        session->mapStore.setSize(17, 17);
        // Moves the view down-right so that cells up to row 17 still fall inside the 800 x 600
        // screen.
        centreOn(12, 13);
        tool = new PlacingTool(view, new LoggedFactory(&log, &factoryDeaths), &toolDeaths);
        // The tool goes on top of the rig's bottom state; the tests expect the view to delete it,
        // and the factory with it, when it is popped.
        view->pushMapViewState(tool);
    }
    // A view point inside the cell's diamond, on the screen.
    Point<int> at(int x, int y)
    {
        // Checking the cell round trip and the on-screen bounds here makes a bad layout fail at
        // its source, not later as a wrong log.
        const Point<int> p = screenOfCell(x, y);
        EXPECT_EQ(probeCell(p), (Point<int>{x, y}));
        EXPECT_TRUE(p.x >= 0 && p.x < 800 && p.y >= 0 && p.y < 600) << x << "," << y;
        return p;
    }
    // A point on the screen whose cell lies below the last row.
    Point<int> offMap() { return at(12, 17); }
    Point<int> probeCell(Point<int> p)
    {
        // A throwaway state that is never pushed, used only to reach the protected cellAt; its
        // destruction adds to the rig's deaths counter, not toolDeaths.
        CountingState probe(view, &deaths);
        return probe.cellAt(p);
    }
    const ObjectEntry* placingObject() { return session->mapStore.getObject(tool->placingObjectId); }
    bool placingShownAt(int x, int y)
    {
        const ObjectEntry* o = placingObject();
        return o && (o->flags & ObjectFlags::OnMap) && o->x == x && o->y == y;
    }
    // Each check then sees only the calls made since the previous takeLog.
    std::vector<std::string> takeLog() { return std::exchange(log, {}); }
};

} // namespace

TEST(MapViewPlacing, clicks_lay_a_chain_of_straight_segments_turning_at_each_end)
{
    PlacingRig rig;
    // Hovering alone shows the placing object at the hovered cell.
    rig.root.postMove(rig.at(10, 10));
    EXPECT_TRUE(rig.placingShownAt(10, 10));
    rig.root.postPress(platform::keys::MouseLeft);
    rig.root.postRelease(platform::keys::MouseLeft);
    EXPECT_TRUE(rig.tool->placing);
    // Once a run has started, the placing object is taken off the map.
    EXPECT_FALSE(rig.placingObject()->flags & ObjectFlags::OnMap);
    // From (10,10) to (14,12), dx is 4 and dy is 2, so x dominates and the segment runs along x to
    // (14,10).
    rig.root.postMove(rig.at(14, 12));
    EXPECT_EQ(rig.takeLog(), (std::vector<std::string>{"+(10,10)(14,10)"}));
    rig.root.postPress(platform::keys::MouseLeft);
    rig.root.postRelease(platform::keys::MouseLeft);
    // The release moves the pointer again, which drags the next segment from the corner.
    EXPECT_EQ(rig.takeLog(), (std::vector<std::string>{"-(10,10)(14,10)", "+(10,10)(14,10)", "=(10,10)(14,10)",
                                                       "+(14,10)(14,12)"}));
    // The committed segment's end becomes the start of the next one.
    EXPECT_EQ((Point<int>{rig.tool->segmentStart[0], rig.tool->segmentStart[1]}), (Point<int>{14, 10}));
    // With dx 0 the new pending segment runs along y; the old one is reversed before the new one
    // is performed.
    rig.root.postMove(rig.at(14, 16));
    EXPECT_EQ(rig.takeLog(), (std::vector<std::string>{"-(14,10)(14,12)", "+(14,10)(14,16)"}));
    // A tie of |dx| and |dy| runs along y and moves the start's y.
    rig.root.postMove(rig.at(11, 13));
    // From (14,10) to (11,13), |dx| and |dy| are both 3, so the tie runs along y to (14,13); the
    // press then reverses, performs again and commits it.
    rig.root.postPress(platform::keys::MouseLeft);
    EXPECT_EQ(rig.takeLog(), (std::vector<std::string>{"-(14,10)(14,16)", "+(14,10)(14,13)", "-(14,10)(14,13)",
                                                       "+(14,10)(14,13)", "=(14,10)(14,13)"}));
    EXPECT_EQ((Point<int>{rig.tool->segmentStart[0], rig.tool->segmentStart[1]}), (Point<int>{14, 13}));
}

TEST(MapViewPlacing, a_refused_or_outside_start_cell_starts_nothing)
{
    PlacingRig rig;
    for (const Point<int> p : {rig.at(11, 15), rig.offMap()}) {
        rig.root.postMove(p);
        // False means the view did not handle the press.
        EXPECT_FALSE(rig.view->onPress(p, platform::keys::MouseLeft));
        rig.root.postRelease(platform::keys::MouseLeft);
        EXPECT_FALSE(rig.tool->placing);
        EXPECT_EQ(rig.root.getCapture(), nullptr) << "the release frees the capture of the refused press";
    }
    rig.root.postMove(rig.at(12, 12));
    // A later move logs nothing, so no segment is pending.
    EXPECT_TRUE(rig.log.empty());
}

TEST(MapViewPlacing, cells_outside_the_map_never_reach_the_segment_placer)
{
    PlacingRig rig;
    rig.click(rig.at(10, 10));
    // The click at (10,10) started a run; this move makes (10,10)(10,13) pending, and takeLog
    // drops those lines.
    rig.root.postMove(rig.at(10, 13));
    rig.takeLog();
    // Off the map the pending segment stays where it was, also for a committing press.
    rig.root.postMove(rig.offMap());
    rig.root.postPress(platform::keys::MouseLeft);
    rig.root.postRelease(platform::keys::MouseLeft);
    EXPECT_TRUE(rig.log.empty());
    EXPECT_TRUE(rig.tool->placing);
    // Brings the tool back to idle by hand; the next takeLog drops anything cancel logged.
    rig.tool->segmentPlacer.cancel();
    rig.tool->enablePlacing(false);
    rig.takeLog();
    // Nor do a right release while idle, the placing object, or a remove-mode press and drag.
    rig.root.postMove(rig.offMap());
    EXPECT_FALSE(rig.placingObject()->flags & ObjectFlags::OnMap);
    rig.root.postRelease(platform::keys::MouseRight);
    // Remove mode, with the left press and drag that follow, is checked off the map too.
    rig.tool->removeMode = true;
    rig.root.postPress(platform::keys::MouseLeft);
    rig.root.postDrag(rig.offMap());
    rig.root.postRelease(platform::keys::MouseLeft);
    EXPECT_TRUE(rig.log.empty());
}

TEST(MapViewPlacing, remove_mode_removes_at_the_pressed_and_every_dragged_cell)
{
    PlacingRig rig;
    rig.tool->removeMode = true;
    rig.root.postMove(rig.at(8, 10));
    EXPECT_TRUE(rig.placingShownAt(8, 10));
    // The press is not reported as handled, yet it still removes at (8,10), as the log below
    // shows.
    EXPECT_FALSE(rig.view->onPress(rig.at(8, 10), platform::keys::MouseLeft)) << "the press goes on to the view behind";
    rig.root.postDrag(rig.at(9, 10));
    rig.root.postDrag(rig.at(10, 10));
    rig.root.postRelease(platform::keys::MouseLeft);
    rig.root.postMove(rig.at(9, 9));
    // One removal for the pressed cell and one for each dragged cell.
    EXPECT_EQ(rig.takeLog(), (std::vector<std::string>{"x(8,10)", "x(9,10)", "x(10,10)"}));
    EXPECT_FALSE(rig.placingObject()->flags & ObjectFlags::OnMap) << "hidden while removing";
    // A right release while idle removes at its cell and shows the placing object there.
    rig.tool->enablePlacing(false);
    rig.tool->removeMode = false;
    rig.root.postMove(rig.at(11, 11));
    rig.root.postRelease(platform::keys::MouseRight);
    EXPECT_EQ(rig.takeLog(), (std::vector<std::string>{"x(11,11)"}));
    EXPECT_TRUE(rig.placingShownAt(11, 11));
}

TEST(MapViewPlacing, a_right_press_cancels_only_the_pending_run_and_ends_the_tool)
{
    for (const bool dragging : {true, false}) {
        PlacingRig rig;
        // stateStack holds the states under the current one, so its front is the rig's bottom
        // state.
        IGMapViewState* bottom = rig.view->stateStack.front();
        if (dragging) {
            rig.click(rig.at(10, 10));
            // The first click starts at (10,10); the second commits (10,10)(10,12) and starts the
            // next segment from (10,12).
            rig.click(rig.at(10, 12));
        }
        rig.root.postMove(rig.at(13, 12));
        // Only the pending (10,12)(13,12) is reversed; the committed segment stays, and the tool
        // is popped.
        rig.root.postPress(platform::keys::MouseRight);
        const std::vector<std::string> expected =
            dragging ? std::vector<std::string>{"+(10,10)(10,12)", "-(10,10)(10,12)", "+(10,10)(10,12)",
                                                "=(10,10)(10,12)", "+(10,12)(13,12)", "-(10,12)(13,12)"}
                     : std::vector<std::string>{};
        EXPECT_EQ(rig.log, expected) << dragging;
        EXPECT_EQ(rig.view->getMapViewState(), bottom);
        // The bottom state is current again with nothing under it, and the tool and the factory
        // were each deleted once.
        EXPECT_TRUE(rig.view->stateStack.empty());
        EXPECT_EQ(rig.toolDeaths, 1);
        EXPECT_EQ(rig.factoryDeaths, 1);
    }
}

TEST(MapViewPlacing, the_destructor_resets_footprint_switch_cursor_and_placing_object)
{
    PlacingRig rig;
    // 8 is the cursor animation the placing tool sets while active; 0 is the one restored after it
    // is popped.
    EXPECT_EQ(getMouseAnimation(), 8);
    rig.root.postMove(rig.at(9, 9));
    const ObjectId placing = rig.tool->placingObjectId;
    InGamePainter& painter = rig.vp();
    // Changes the placing size, footprint flags and show switch, so the pop can be seen to reset
    // them.
    painter.setPlacingMode(3, 2);
    painter.paintFlags |= PAINT_FOOTPRINT_MARGIN | PAINT_SELECTING;
    flagShowActive = true;
    rig.click(rig.at(9, 9));
    rig.root.postMove(rig.at(9, 11));
    rig.log.clear();
    // Popping runs the tool's destructor, which reverses the pending (9,9)(9,11), puts the placing
    // size back to 1 x 1, clears the footprint margin flag while keeping PAINT_SELECTING, and
    // turns flagShowActive off.
    rig.view->popMapViewState();
    EXPECT_EQ(rig.log, (std::vector<std::string>{"-(9,9)(9,11)"}));
    EXPECT_EQ(painter.placingSize[0], 1);
    EXPECT_EQ(painter.placingSize[1], 1);
    EXPECT_EQ(painter.paintFlags, PAINT_SELECTING);
    EXPECT_FALSE(flagShowActive);
    EXPECT_EQ(getMouseAnimation(), 0);
    const ObjectEntry* o = rig.session->mapStore.getObject(placing);
    // The destructor takes the placing object off the map but leaves its entry in the store.
    ASSERT_NE(o, nullptr) << "the placing object stays in the store";
    EXPECT_FALSE(o->flags & ObjectFlags::OnMap);
    EXPECT_EQ(rig.factoryDeaths, 1);
}
