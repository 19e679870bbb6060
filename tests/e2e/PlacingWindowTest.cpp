// The real editor in a window on a copy of the packed sample mission: a hut,
// a settler, an oak and a robbers' fort placed by clicking on the sample's
// own ground, each drawn where it was clicked and taken away again by Undo.
#include "EditorWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

namespace {

struct Placement {
    const char* what;
    int toolX;         // the tool bar button
    int x, y;          // the click on the map, on free grass of the sample; each is undone before the next
};

void PrintTo(const Placement& p, std::ostream* out) { *out << p.what; }

struct SamplePlacingWindow : EditorWindowRun {
    // Pixels that differ by more than a tenth in the square of side 2 * half around (x, y).
    int differing(const std::string& a, const std::string& b, int x, int y, int half = 40) const
    {
        const std::string area = std::to_string(2 * half) + "x" + std::to_string(2 * half) + "+" +
                                 std::to_string(x - half) + "+" + std::to_string(y - half);
        const std::string out = run.path("compare.txt");
        sh("compare -metric AE -fuzz 10% -extract " + area + " '" + a + "' '" + b + "' null: 2>'" + out + "'");
        return std::atoi(EditorRun::read(out).c_str());
    }
    // The pointer over the tool bar's empty end, where the map view neither scrolls nor previews.
    void park() { xdo("mousemove 950 60", 1.5); }
    // The editor on the sample mission, two steps out, so that open grass lies beside the village.
    void startZoomedOut()
    {
        useScreens("placing-screens");
        copySampleMission();
        startEditor();
        if (HasFatalFailure())
            return;
        click(683, 54);
        click(683, 54);
    }
};

// One start for each placer, so that the four can run side by side.
struct PlacerWindow : SamplePlacingWindow, testing::WithParamInterface<Placement> {};

TEST_P(PlacerWindow, draws_its_object_where_clicked_and_undo_takes_it_away)
{
    startZoomedOut();
    ASSERT_FALSE(HasFatalFailure());
    park();
    const Placement& p = GetParam();
    click(p.toolX, 82);
    click(128, 146);  // the panel's first entry
    park();
    const std::string before = shot(std::string(p.what) + "-before");
    click(p.x, p.y);
    // The right button ends the placer, so that its preview leaves the picture.
    xdo("click 3", 1.0);
    park();
    const std::string placed = shot(std::string(p.what) + "-placed");
    EXPECT_GT(differing(before, placed, p.x, p.y - 30), 300) << "nothing drawn at the click";
    EXPECT_GT(differing(before, placed, 681, 86, 15), 20) << "the undo counter did not change";
    click(629, 85);  // Undo
    EXPECT_TRUE(waitForLog("undo size: 0", 20)) << log().substr(0, 3000);
    park();
    const std::string after = shot(std::string(p.what) + "-undone");
    EXPECT_LT(differing(before, after, p.x, p.y - 30), 150) << "the object stayed after undo";
    EXPECT_EQ(logCount("DataMissing: 0 "), logCount("DataMissing: 0 \n")) << "a picture is missing";
}

INSTANTIATE_TEST_SUITE_P(SamplePlacing, PlacerWindow,
                         testing::Values(Placement{"hut", 502, 960, 700}, Placement{"settler", 537, 900, 660},
                                         Placement{"oak", 467, 900, 660}, Placement{"fort", 572, 820, 200}),
                         [](const testing::TestParamInfo<Placement>& info) { return std::string(info.param.what); });

// The ground brush at its size of 4: water on open grass makes a lake with a
// sand rim; grass painted on swamp ten cells away greens the swamp there and
// leaves the lake as it was drawn.
TEST_F(SamplePlacingWindow, grass_painted_away_from_a_painted_lake_leaves_the_lake)
{
    startZoomedOut();
    ASSERT_FALSE(HasFatalFailure());
    click(292, 82);  // the ground tool; its panel opens with "Water" chosen
    park();
    // The swamp point lies inside the sample's swamp west of the village's southern
    // house: on its grass edge a repaint only redraws grass variants. The brush
    // paints the cells above the pointer's tip: the square measured lies 30
    // higher, clear of the ragged rim whose shape the variants decide.
    const int lake[] = {924, 690}, swamp[] = {200, 560};
    const std::string before = shot("ground-before");
    click(lake[0], lake[1]);
    park();
    const std::string watered = shot("ground-lake");
    EXPECT_GT(differing(before, watered, lake[0], lake[1], 15), 700) << "no lake was drawn";
    click(60, 131);  // "Grass"
    click(swamp[0], swamp[1]);
    park();
    const std::string grassed = shot("ground-grass");
    EXPECT_GT(differing(watered, grassed, swamp[0], swamp[1] - 30), 600) << "the swamp did not turn to grass";
    EXPECT_LT(differing(watered, grassed, lake[0], lake[1], 15), 90) << "the lake changed";
}

} // namespace

namespace {

// The buildings panel opens with its first row highlighted, and that row is
// the armed one: the list left untouched, the ghost under the pointer is that
// building and one click on free grass places it.
TEST_F(SamplePlacingWindow, the_buildings_panels_highlighted_row_is_placed_with_one_click)
{
    startZoomedOut();
    ASSERT_FALSE(HasFatalFailure());
    park();
    click(502, 82);  // the buildings tool
    park();
    const std::string before = shot("highlighted-before");
    // Open grass above the palace: no tree, rock or animal under the hut's footprint.
    const int x = 570, y = 240;
    xdo("mousemove " + std::to_string(x) + " " + std::to_string(y), 1.0);
    const std::string ghost = shot("highlighted-ghost");
    // The hut's ghost fills the square measured; an unarmed pointer tints one cell (about 1,400 pixels).
    EXPECT_GT(differing(before, ghost, x, y - 30), 3000) << "no ghost of the highlighted building";
    xdo("click 1", 1.0);
    // The right button ends the placer, so that its ghost leaves the picture.
    xdo("click 3", 1.0);
    park();
    const std::string placed = shot("highlighted-placed");
    EXPECT_GT(differing(before, placed, x, y - 30), 300) << "nothing drawn at the click";
    EXPECT_GT(differing(before, placed, 681, 86, 15), 20) << "the undo counter did not change";
}

} // namespace
