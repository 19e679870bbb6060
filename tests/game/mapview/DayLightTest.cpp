#include "game/mapview/DayLight.h"

#include "PainterRig.h"
#include "functional/random/CRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace mapview;

TEST(DayLight, the_colour_follows_the_time_of_day)
{
    struct Case {
        double seconds;  // a game day lasts 900 seconds; the time of day runs to 1000
        uint32_t colour;  // expected within one step per channel (the blend truncates)
        bool night;
    };
    const Case cases[] = {
        {0.0, 0xFF000000, true},     // midnight: index 21
        {4.5, 0xFF2F374E, true},     // halfway from 21 to 0
        {450.0, 0xFFFFFFFF, false},  // midday: indexes 10 and 11
        {22.5, 0xFF6F7DA6, false},   // t = 25: halfway from index 0 to 1
        {891.9, 0xFFAC6473, true},   // t = 991: a tenth of the way from index 20 to black
    };
    for (const Case& c : cases) {
        dayLight = DayLightState{};
        updateDaylight(c.seconds);
        EXPECT_EQ(dayLight.colour >> 24, 0xFFu);
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(double((dayLight.colour >> shift) & 0xFF), double((c.colour >> shift) & 0xFF), 1.0)
                << c.seconds << " shift " << shift;
        EXPECT_EQ(dayLight.night, c.night) << c.seconds;
    }
}

TEST(DayLight, the_pulse_swings_to_blue_and_back_over_twenty_frames)
{
    dayLight = DayLightState{};
    std::vector<uint32_t> reds;
    for (int i = 0; i < 23; ++i) {
        updateDaylight(450.0);  // midday: the pulse is the blend times white, 255/256
        reds.push_back((dayLight.pulseColour >> 16) & 0xFF);
        EXPECT_EQ(dayLight.pulseColour & 0xFF, 0xFEu) << i;
    }
    EXPECT_EQ(reds[0], 0xFEu);
    EXPECT_NEAR(double(reds[5]), (0xFF + 0x80) / 2 * 255 / 256, 1.0);
    EXPECT_NEAR(double(reds[10]), 0x7F, 1.0);
    EXPECT_NEAR(double(reds[15]), (0xFF + 0x80) / 2 * 255 / 256, 1.0);
    // The phase restarts once past 2.0: white again after about twenty frames.
    EXPECT_GE(std::max({reds[20], reds[21], reds[22]}), 0xF0u);
}

TEST(DayLight, player_effects_tint_the_light_or_shake_the_camera)
{
    struct Case {
        int32_t kind;
        uint32_t colour;
    };
    for (const Case c : {Case{1, 0xFFFF95D2}, Case{2, 0xFFFFD940}, Case{3, 0xFF95FFA8}}) {
        PainterRig rig;
        rig.session->mapStore.addPlayerEffect(4, PlayerEffect{400.0, 500.0, c.kind, 0});
        rig.session->myPlayerId = 4;
        rig.painter.paint();
        EXPECT_EQ(dayLight.colour, c.colour) << c.kind;
        EXPECT_EQ(rig.painter.currentEffect.kind, c.kind);
    }
    PainterRig rig;
    rig.session->mapStore.addPlayerEffect(4, PlayerEffect{400.0, 500.0, 4, 0});
    rig.session->myPlayerId = 4;
    const float x = rig.painter.camera[0], y = rig.painter.camera[1];
    crtSrand(11);
    const int dx = crtRand() % 30;
    const int dy = crtRand() % 30;
    crtSrand(11);
    rig.painter.paint();
    EXPECT_EQ(rig.painter.camera[0], x + float(dx));
    EXPECT_EQ(rig.painter.camera[1], y + float(dy));
    float sx, sy;
    rig.painter.toScreen(rig.painter.camera[0], rig.painter.camera[1], sx, sy);
    EXPECT_FLOAT_EQ(sx, 320);  // the transform follows the shaken camera
    // After the effect ends the kind goes back to 0 and the camera stays.
    rig.session->gameClock->setTime(600.0);
    rig.painter.paint();
    EXPECT_EQ(rig.painter.currentEffect.kind, 0);
    EXPECT_EQ(rig.painter.camera[0], x + float(dx));
}
