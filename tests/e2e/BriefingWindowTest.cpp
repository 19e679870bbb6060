// The real editor in a window on a copy of the sample mission, driven with
// xdotool: menu entry 403, a long and a short briefing typed, a name through
// the prompt, "exit", quick save (shift+F4). The saved user texts hold all
// three; the editor started again on the saved file shows them. A PNG of every
// step stays in the build folder under briefing-screens/.
#include "EditorWindow.h"
#include "fixtures/ArchiveFiles.h"

#include <chrono>
#include <string>
#include <thread>

namespace {

struct Spot {
    int x, y;
};

constexpr uint32_t UserTextsTag = makeArchiveTag('u', 't', 'x', 't');

struct BriefingWindow : EditorWindowRun {
    void SetUp() override
    {
        EditorWindowRun::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        useScreens("briefing-screens");
        copySampleMission();
    }
    std::string step(const std::string& name, const std::string& actions, double settle = 1.0)
    {
        xdo(actions, settle);
        return shot(name);
    }
    void openBriefing()
    {
        // The "Mission" title, then its second entry.
        step("menu", "mousemove 390 17 click 1");
        step("dialog", "mousemove 410 74 click 1", 1.5);
    }
};

TEST_F(BriefingWindow, typed_briefing_and_name_are_saved_and_shown_again)
{
    const std::string longText = "The river villages hold out until spring.";
    const std::string shortText = "Hold the river.";
    const std::string name = "River Hold";
    startEditor();
    openBriefing();
    // Empty both fields first: the sample mission has texts of its own.
    step("long", "mousemove 300 250 click 1 key ctrl+a Delete type --delay 20 '" + longText + "'");
    step("short", "mousemove 300 560 click 1 key ctrl+a Delete type --delay 20 '" + shortText + "'");
    xdo("mousemove 140 640 click 1");
    step("prompt", "type --delay 30 '" + name + "'");
    const std::string before = step("named", "key Return");
    step("closed", "mousemove 904 714 click 1");
    ASSERT_TRUE(quickSave()) << log().substr(0, 2000);
    shot("saved");
    stopEditor();

    const std::optional<std::string> texts = archiveEntryBytes(mission, UserTextsTag, "sav0");
    ASSERT_TRUE(texts.has_value());
    for (const std::string& text : {name, shortText, longText})
        EXPECT_NE(texts->find(text), std::string::npos) << text;
    EXPECT_EQ(texts->find("Build a village"), std::string::npos) << "the sample's own long text was replaced";

    // Started again on the saved mission, the dialog shows what was saved.
    startEditor();
    openBriefing();
    // Its long and short text lines (left of where the drawn cursor may stay) and
    // the name look as they did before "exit". A loaded machine may draw the
    // dialog late: shots are taken until they match, for at most half a minute (times the load).
    const char* const areas[] = {"340x16+42+80", "900x16+42+520", "300x16+255+633"};
    std::string after;
    auto matches = [&] {
        for (const char* area : areas)
            if (!sameArea(before, after, area))
                return false;
        return true;
    };
    for (Tries tries(30, 30); tries.another();) {
        after = step("reopened", "mousemove 140 640");
        if (matches())
            break;
    }
    for (const char* area : areas)
        EXPECT_TRUE(sameArea(before, after, area)) << area;
}

// The drawn cursor over the dialog's dark text box: the pixels of its 64 x 64
// square away from the arrow keep their exact colour, not one rounded to 16 bits.
TEST_F(BriefingWindow, the_cursor_square_leaves_the_pixels_beside_its_arrow_as_they_were)
{
    startEditor();
    openBriefing();
    const std::string png = step("cursor", "mousemove 500 300");
    const std::string box = imagePixel(png, 700, 300);
    ASSERT_FALSE(box.empty()) << png;
    for (const Spot& spot : {Spot{470, 270}, Spot{530, 270}, Spot{470, 330}, Spot{530, 330}, Spot{490, 320}})
        EXPECT_EQ(imagePixel(png, spot.x, spot.y), box) << "at " << spot.x << ", " << spot.y << " in " << png;
    EXPECT_NE(imagePixel(png, 503, 308), box) << "no arrow drawn in " << png;
}

} // namespace
