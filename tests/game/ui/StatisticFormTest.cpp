/*
 * Checks IGStatisticForm under a logging ProbeView parent. It covers the cleared canvas sized from
 * the construction rectangle, the code-15 notify driven by the root clock, and the silence of a
 * form built with id -1. It also covers the code-14 hover notify and what resetCurves leaves
 * behind. FormRig builds root, then parent, then form, and empties the log so that only calls made
 * after construction are counted.
 */
#include "ProbeView.h"

#include "game/ui/IGImageResource.h"
#include "game/ui/IGStatisticForm.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Builds the tree root, then a ProbeView parent covering 300 by 200, then the form at 10,10 with a
// 120 by 80 canvas. The id defaults to 4, which is why the expected log lines read "notify 4 ...".
struct FormRig {
    explicit FormRig(int32_t id = 4)
    {
        parent = new ProbeView(log, "parent", 1, &root, {0, 0, 300, 200});
        form = new IGStatisticForm(id, parent, {10, 10, 120, 80});
        log.clear();
    }
    // Counts log entries equal to the whole string, so "parent:notify 4 15" never matches a
    // code-14 notify.
    int count(const std::string& call) const { return int(std::count(log.calls.begin(), log.calls.end(), call)); }
    CallLog log;
    IGViewEnvironment root{{0, 0, 640, 480}};
    ProbeView* parent;
    IGStatisticForm* form;
};

TEST(StatisticForm, a_clear_canvas_of_its_size_and_ten_ticks_a_second)
{
    FormRig rig;
    ASSERT_NE(rig.form->canvas, nullptr);
    EXPECT_EQ(rig.form->canvas->width, 120);
    EXPECT_EQ(rig.form->canvas->height, 80);
    const uint16_t* px = rig.form->canvas->pixels;
    EXPECT_TRUE(std::all_of(px, px + 120 * 80, [](uint16_t v) { return v == 0; }));
    // At ten ticks a second, 0.35 s holds three or four ticks depending on whether time zero
    // counts as one, and the test accepts either.
    rig.root.time = 0.35;
    rig.root.repaint();
    const int ticks = rig.count("parent:notify 4 15");
    EXPECT_GE(ticks, 3);
    EXPECT_LE(ticks, 4);
    // 0.36 s is still inside the same tenth of a second, so the count must not grow.
    rig.root.time = 0.36;
    rig.root.repaint();
    EXPECT_EQ(rig.count("parent:notify 4 15"), ticks);
}

TEST(StatisticForm, without_an_id_it_sends_nothing)
{
    FormRig rig(-1);
    rig.form->curves[0].visible = true;
    rig.form->curves[0].points[0] = {50, 50};
    rig.root.time = 1.0;
    rig.root.repaint();
    // Hover tracking still runs without an id; only the notify is withheld.
    rig.form->onMove({50, 50});
    EXPECT_EQ(rig.form->hoveredCurve, 0);
    for (const auto& call : rig.log.calls)
        EXPECT_EQ(call.find("notify"), std::string::npos) << call;
    // Without this check, an empty log would pass the loop above trivially.
    EXPECT_FALSE(rig.log.calls.empty());  // the frame did run
}

TEST(StatisticForm, hovering_a_point_notifies_14_once_per_arrival)
{
    FormRig rig;
    // Both curves put point 0 at 50,50 and every other point far off at 500,500. A hover therefore
    // shows which curve is searched first (curve 0).
    for (int32_t c : {0, 1}) {
        rig.form->curves[c].visible = true;
        for (auto& p : rig.form->curves[c].points)
            p = {500, 500};
        rig.form->curves[c].points[0] = {50, 50};
    }
    rig.form->curves[2].lastPoint = 40;  // hidden slots are never read
    const struct {
        Point<int> at;
        int32_t curve, point, notes;
    } moves[] = {{{55, 55}, 0, 0, 1}, {{54, 54}, 0, 0, 1}, {{56, 50}, -1, -1, 1}, {{54, 46}, 0, 0, 2}};
    for (const auto& m : moves) {
        rig.form->onMove(m.at);
        EXPECT_EQ(rig.form->hoveredCurve, m.curve);
        EXPECT_EQ(rig.form->hoveredPoint, m.point);
        EXPECT_EQ(rig.count("parent:notify 4 14"), m.notes);
    }
    // A visible curve with lastPoint 40 must not produce a hit at 400,400.
    rig.form->curves[3].visible = true;
    rig.form->curves[3].lastPoint = 40;
    rig.form->onMove({400, 400});
    EXPECT_EQ(rig.form->hoveredCurve, -1);
    // resetCurves must hide every curve and set lastPoint back to 6.
    rig.form->resetCurves();
    for (const auto& c : rig.form->curves) {
        EXPECT_FALSE(c.visible);
        EXPECT_EQ(c.lastPoint, 6);
    }
}

} // namespace
