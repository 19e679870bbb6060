// The gathered dwelling search against the plain one, on random buildings,
// owners, sites, ruins, families and settlers moving in one after another.
#include "UnitRecords.h"
#include "game/session/DwellingSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using namespace Fields;

// The fixture adds nothing: livesIn, props, placed, unit, family, p4, p5, sample and the session s
// all come from UnitRecords.
struct DwellingSearchTest : UnitRecords {};

TEST_F(DwellingSearchTest, picks_what_the_plain_search_picks_while_settlers_move_in)
{
    // Two resident types; 45 lives in two dwelling types, one of them listed twice.
    std::mt19937 random(58);
    // Inclusive on both ends and drawn from a generator seeded with 58, so every run builds the
    // same town and settlers.
    auto draw = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    livesIn(45, 85, uint8_t(draw(1, 3)));
    livesIn(45, 86, uint8_t(draw(1, 3)));
    livesIn(46, 85, uint8_t(draw(1, 3)));
    livesIn(45, 85, uint8_t(draw(1, 3)));
    // Index 0 and index 2 both give dwelling type 85 through two separate property records.
    const RecordHandle dwellingProps[] = {props(85, 2, 100), props(86, 2, 100), props(85, 2, 100)};
    const RecordHandle mill = props(90, 2, 100);
    const RecordHandle settlerProps[] = {props(45, 1, 10), props(46, 1, 10)};
    const RecordHandle players[] = {p4, p5};

    // Distinct cells on a grid of two, so that many distances tie.
    std::vector<Point<int>> cells;
    // Cells 2 to 30 in steps of 2 give 15 by 15 = 225 sites, more than 6 rounds of at most 25
    // placements (150) can use.
    for (int y = 2; y <= 30; y += 2)
        for (int x = 2; x <= 30; x += 2)
            cells.push_back({x, y});
    std::shuffle(cells.begin(), cells.end(), random);
    // Each placement takes the next shuffled cell, so no two buildings share a cell.
    size_t nextCell = 0;

    std::vector<RecordHandle> dwellings, mills;
    int picks = 0, changedPicks = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        for (int i = 0; i < 25 && nextCell < cells.size(); ++i) {
            const PlayerId owner = PlayerId(draw(4, 5));
            // About one placement in six is a mill, which gives settlers an employer to link to.
            if (draw(0, 5) == 0) {
                mills.push_back(placed(owner, mill, cells[nextCell++]));
                continue;
            }
            const RecordHandle d = placed(owner, dwellingProps[draw(0, 2)], cells[nextCell++]);
            dwellings.push_back(d);
            // About one dwelling in seven is made a site.
            if (draw(0, 6) == 0)
                s.setUnitsLivingStatus(d, 8); // a site
            const uint16_t hitpoints[] = {10, 19, 20, 100};
            writeField(sample.db->getRecordData(d), Units::Hitpoints, hitpoints[draw(0, 3)]);
            // Zero to two empty families are linked to the dwelling from the start.
            for (int f = draw(0, 2); f > 0; --f)
                sample.db->link(s.relations.dwelling2family, d, family({}));
        }
        std::vector<RecordHandle> settlers;
        for (int i = 0; i < 40; ++i) {
            const RecordHandle u = unit(players[draw(0, 1)], settlerProps[draw(0, 1)]);
            // Kind 0 gets no family, and kinds 1 and 2 get a family of their own. Kind 3 also
            // links that family to a random dwelling that is already placed, so a pick can change
            // its home.
            const int kind = draw(0, 3);
            if (kind > 0) {
                const RecordHandle f = family({u});
                if (kind == 3 && !dwellings.empty())
                    sample.db->link(s.relations.dwelling2family, dwellings[size_t(draw(0, int(dwellings.size()) - 1))], f);
            }
            // When a mill exists, about half the settlers get a random mill as employer.
            if (!mills.empty() && draw(0, 1) == 0)
                sample.db->link(s.relations.Employer2Unit, mills[size_t(draw(0, int(mills.size()) - 1))], u);
            settlers.push_back(u);
        }

        // A new search per round, as each save starts one.
        DwellingSearch search(s);
        // Each settler is checked before it moves in, so later checks in the round see counts
        // changed by earlier moves.
        for (RecordHandle u : settlers) {
            const Point<int> start{draw(0, 32), draw(0, 32)};
            for (RecordHandle player : players)
                for (RecordHandle settler : settlerProps) {
                    const RecordHandle type = sample.db->getParent(settler, s.relations.unitType2property);
                    // The gathered search must match the plain one exactly, including which
                    // dwelling wins a tie.
                    ASSERT_EQ(search.best(start, player, type), s.getBestDwelling(start, player, type))
                        << "from " << start.x << "," << start.y;
                }
            const RecordHandle plain = s.getBestDwelling(u);
            ASSERT_EQ(search.best(u), plain);
            const RecordHandle family = sample.db->getParent(u, s.relations.family2unit);
            // This is 0 when the unit has no family or its family has no dwelling.
            const RecordHandle before = family ? sample.db->getParent(family, s.relations.dwelling2family) : 0;
            if (plain) {
                ++picks;
                changedPicks += plain != before;
                // The move goes through the search, and both searches must then agree on the
                // changed occupancy.
                search.moveIn(u, plain);
            }
        }
    }
    // The settling filled dwellings and moved families: the counts were kept up to date.
    EXPECT_GT(picks, 50);
    // At least 21 picks must have sent a settler somewhere other than its family's current
    // dwelling.
    EXPECT_GT(changedPicks, 20);
    std::vector<RecordHandle> full;
    for (RecordHandle d : dwellings)
        if (s.getFreeFlats(d) <= 0)
            full.push_back(d);
    // Some dwelling must end with no free flats, which shows the moves reached the session's
    // counts.
    EXPECT_FALSE(full.empty());
}

TEST_F(DwellingSearchTest, finds_nothing_for_a_type_that_lives_nowhere_and_an_unbound_unit)
{
    livesIn(45, 85, 1);
    const RecordHandle hut = placed(4, props(85, 2, 100), {6, 6});
    DwellingSearch search(s);
    // The hut at (6,6) is the only dwelling, so it is picked for type 45.
    EXPECT_EQ(search.best(Point<int>{5, 5}, p4, sample.unitType(45)), hut);
    // Type 46 has no livesIn entry, type 0 is no type and unit 0 is no unit; each of these gives
    // 0.
    EXPECT_EQ(search.best(Point<int>{5, 5}, p4, sample.unitType(46)), 0u);
    EXPECT_EQ(search.best(Point<int>{5, 5}, p4, 0), 0u);
    EXPECT_EQ(search.best(RecordHandle(0)), 0u);
}

} // namespace
