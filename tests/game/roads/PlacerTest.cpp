/*
 * Checks the segment placer and segment list against journaling fakes, then the road and wall
 * factories on a real map. NoteFactory hands the placer NoteSegments named after their end cells.
 * Each segment logs perform, reverse, commit and its own deletion into a shared Journal, so a test
 * compares the whole call order as one list of lines. The RoadRemoval tests use RoadWorld's map
 * and read road masks through road(). Their neighbour cases show that bit 1 links north, 2 west, 4
 * east and 8 south.
 */
#include "RoadTestSupport.h"
#include "game/roads/RSBuildSegment.h"
#include "game/roads/RSSegmentFactory.h"
#include "game/roads/RSSegmentList.h"
#include "game/roads/RSSegmentPlacer.h"

#include <gtest/gtest.h>

#include <climits>

#include <string>
#include <vector>

namespace {

// Writes what happens to its segments into one journal.
struct Journal {
    // One line per event, in call order, shared by every segment of a test so that the order
    // across segments shows.
    std::vector<std::string> lines;
};

class NoteSegment : public RSBuildSegment {
public:
    NoteSegment(Journal& journal, std::string name) : journal(journal), name(std::move(name)) {}
    // Logging from the destructor lets a test see when the placer or list frees a segment, not
    // only what it calls on it.
    ~NoteSegment() override { journal.lines.push_back("delete " + name); }
    void perform() override { journal.lines.push_back("perform " + name); }
    void reverse() override { journal.lines.push_back("reverse " + name); }
    void commit() override { journal.lines.push_back("commit " + name); }

private:
    Journal& journal;
    std::string name;
};

class NoteFactory : public RSSegmentFactory {
public:
    explicit NoteFactory(Journal& journal) : journal(journal) {}
    RSBuildSegment* createSegment(MapStore*, const Point<int>& from, const Point<int>& to) override
    {
        // Names take the form "fx,fy-tx,ty", so a segment from (10,10) to (15,10) logs as "perform
        // 10,10-15,10".
        return new NoteSegment(journal, std::to_string(from.x) + "," + std::to_string(from.y) + "-"
                                            + std::to_string(to.x) + "," + std::to_string(to.y));
    }
    void removeAt(MapStore*, const Point<int>& cell) override
    {
        journal.lines.push_back("remove " + std::to_string(cell.x) + "," + std::to_string(cell.y));
    }

private:
    Journal& journal;
};

using Lines = std::vector<std::string>;

TEST(SegmentPlacer, drags_snap_to_the_longer_axis_and_a_tie_goes_vertical)
{
    struct Case {
        Point<int> cursor;
        const char* segment;
    };
    // The start is (10,10). The cursor (15,13) has dx 5 and dy 3, so the segment runs east to
    // (15,10), and (13,15) has dy 5, so it runs south. At (13,13) both are 3, and the tie goes
    // vertical to (10,13).
    const Case cases[] = {{{15, 13}, "perform 10,10-15,10"},
                          {{13, 15}, "perform 10,10-10,15"},
                          {{13, 13}, "perform 10,10-10,13"},
                          {{7, 10}, "perform 10,10-7,10"},
                          {{10, 4}, "perform 10,10-10,4"}};
    for (const Case& c : cases) {
        Journal journal;
        NoteFactory factory(journal);
        RSSegmentPlacer placer(nullptr, &factory);
        placer.setStart({10, 10});
        placer.dragTo(c.cursor);
        EXPECT_EQ(journal.lines, Lines{c.segment});
    }
}

TEST(SegmentPlacer, each_drag_takes_back_the_pending_segment_first)
{
    Journal journal;
    NoteFactory factory(journal);
    {
        RSSegmentPlacer placer(nullptr, &factory);
        placer.setStart({10, 10});
        placer.dragTo({12, 10});
        // Each new drag first reverses and deletes the pending segment and only then performs the
        // new one, as the journal's second to sixth lines show.
        placer.dragToPoint({10, 12});
        // Dragging back onto the start cell takes back the pending segment and creates none.
        placer.dragTo({10, 10});
        EXPECT_FALSE(placer.hasPending()) << "nothing over the start cell";
        placer.dragTo({11, 10});
        // Commit commits the segment and deletes it; the second commit and the cancel find nothing
        // pending and log nothing.
        placer.commit();
        placer.commit();
        placer.cancel();
        // This segment is never committed, so destroying the placer at the end of the block
        // reverses and deletes it.
        placer.dragTo({10, 14});
    }
    EXPECT_EQ(journal.lines, (Lines {"perform 10,10-12,10", "reverse 10,10-12,10", "delete 10,10-12,10",
                                     "perform 10,10-10,12", "reverse 10,10-10,12", "delete 10,10-10,12",
                                     "perform 10,10-11,10", "commit 10,10-11,10", "delete 10,10-11,10",
                                     "perform 10,10-10,14", "reverse 10,10-10,14", "delete 10,10-10,14"}));
}

TEST(SegmentList, undo_goes_newest_first_and_drop_until_hands_over_the_segment)
{
    Journal journal;
    RSSegmentList list;
    auto* a = new NoteSegment(journal, "a");
    auto* b = new NoteSegment(journal, "b");
    auto* c = new NoteSegment(journal, "c");
    list.append(a);
    list.append(b);
    list.append(c);
    NoteSegment stranger(journal, "x");
    // A segment that is not in the list makes dropUntil return false and leaves all three entries.
    EXPECT_FALSE(list.dropUntil(&stranger));
    EXPECT_EQ(list.size(), 3u);
    // dropUntil deletes the entries older than b and takes b out without deleting it, so only
    // "delete a" is logged. The caller now owns b, and c stays.
    EXPECT_TRUE(list.dropUntil(b));
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(journal.lines, Lines {"delete a"});
    delete b;
    auto* d = new NoteSegment(journal, "d");
    list.append(d);
    // undoAll goes newest first, reversing and then deleting each entry, so d comes before c.
    list.undoAll();
    EXPECT_EQ(journal.lines, (Lines {"delete a", "delete b", "reverse d", "delete d", "reverse c", "delete c"}));
}

using RoadRemoval = RoadWorld;

TEST_F(RoadRemoval, removing_a_cell_clears_it_and_the_links_of_its_neighbours_to_it)
{
    RSRoadSegmentFactory factory(0);
    RSSegmentPlacer placer(&s.mapStore, &factory);
    // Each neighbour links into (5,5): (4,5) east, (6,5) west, (5,4) south and (5,6) north. The
    // east and north neighbours also carry one other link.
    s.mapStore.setRoadAt({4, 5}, 4);
    s.mapStore.setRoadAt({5, 5}, 6 | 8);
    s.mapStore.setRoadAt({6, 5}, 2 | 8);
    s.mapStore.setRoadAt({5, 4}, 8 | 1);
    s.mapStore.setRoadAt({5, 6}, 1);
    s.mapStore.setTerrainAt({5, 5}, s.mapStore.getTerrainAt({5, 5}) | TerrainBits::Road);
    s.mapStore.setTerrainAt({5, 6}, s.mapStore.getTerrainAt({5, 6}) | TerrainBits::Road);
    // Removal zeroes the cell's mask and its terrain Road bit. Each neighbour loses only the bit
    // that points at the removed cell, so 2|8 at (6,5) keeps 8.
    placer.removeAt({5, 5});
    EXPECT_EQ(road({5, 5}), 0u);
    EXPECT_FALSE(s.mapStore.getTerrainAt({5, 5}) & TerrainBits::Road);
    EXPECT_EQ(road({4, 5}), 0u);
    EXPECT_EQ(road({6, 5}), 8u);
    EXPECT_EQ(road({5, 4}), 1u);
    EXPECT_EQ(road({5, 6}), 0u);
    EXPECT_TRUE(s.mapStore.getTerrainAt({5, 6}) & TerrainBits::Road) << "a neighbour keeps its terrain bit";

    // At the edge and just outside only the cells inside change.
    s.mapStore.setRoadAt({0, 0}, 4);
    s.mapStore.setRoadAt({1, 0}, 2 | 4);
    placer.removeAt({0, 0});
    EXPECT_EQ(road({1, 0}), 4u);
    s.mapStore.setRoadAt({0, 3}, 2 | 8);
    // (-1,3) lies outside the map, yet its inside neighbour (0,3) still loses its west link 2.
    placer.removeAt({-1, 3});
    EXPECT_EQ(road({0, 3}), 8u);
    placer.removeAt({40, 40});
    // Cells at the ends of the int range have neighbours no int can name.
    for (Point<int> far : {Point<int>{INT_MAX, INT_MAX}, Point<int>{INT_MIN, INT_MIN}, Point<int>{INT_MIN, 3},
                           Point<int>{3, INT_MAX}})
        placer.removeAt(far);
    // After the calls at the int extremes, (0,3) still holds 8, so no wrapped neighbour coordinate
    // reached it.
    EXPECT_EQ(road({0, 3}), 8u);
}

TEST_F(RoadRemoval, the_wall_factory_removes_nothing)
{
    RSWallSegmentFactory factory(0);
    s.mapStore.setRoadAt({5, 5}, 6);
    const uint32_t terrain = s.mapStore.getTerrainAt({5, 5});
    factory.removeAt(&s.mapStore, {5, 5});
    EXPECT_EQ(road({5, 5}), 6u);
    EXPECT_EQ(s.mapStore.getTerrainAt({5, 5}), terrain);
}

TEST_F(RoadRemoval, the_road_placer_lays_and_commits_the_dragged_road)
{
    RSRoadSegmentFactory factory(0);
    RSSegmentPlacer placer(&s.mapStore, &factory);
    placer.setStart({3, 3});
    // From (3,3) the cursor (6,4) snaps east, which leaves a west link 2 at the end cell (6,3).
    placer.dragTo({6, 4});
    EXPECT_EQ(road({6, 3}), 2u);
    // (4,7) snaps south to (3,7), and the earlier eastward road is taken back first.
    placer.dragTo({4, 7});
    EXPECT_EQ(road({6, 3}), 0u) << "the first drag is gone";
    EXPECT_EQ(road({3, 3}), 8u);
    EXPECT_EQ(road({3, 7}), 1u);
    // After the commit the middle cell (3,5) has the terrain Road bit and north plus south links,
    // 1|8 = 9.
    placer.commit();
    EXPECT_TRUE(s.mapStore.getTerrainAt({3, 5}) & TerrainBits::Road);
    placer.cancel();
    EXPECT_EQ(road({3, 5}), 9u) << "cancel after a commit changes nothing";
}

} // namespace
