#include "OwnDisplay.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace {

struct ColourPair {
    const char* shown;
    const char* expected;
    bool same;
};

// Left: what a window run reads from the screen, either the exact colour or
// a 16-bit read-back of it widened again; right: what the run expects.
const ColourPair Pairs[] = {
    {"#333333", "#313431", true},   // the menu bar's title slots
    {"#555555", "#525452", true},   // a dialog's title bar
    {"#777777", "#737573", true},   // a message box's title bar
    {"#222222", "#202020", true},   // the bars' background
    {"#225522", "#205420", true},   // a message box's button
    {"#020202", "#000000", true},   // a list's background
    {"#ffffff", "#FFFFFF", true},   // either case of hex digits
    {"#080808", "#000000", false},  // one 5-bit step apart
    {"#313831", "#313431", false},  // one 6-bit step of green apart
    {"#222222", "#000000", false},
    {"#555555", "#225522", false},
    {"", "#000000", false},  // an unreadable screen matches nothing
    {"#00000", "#000000", false},
    {"#00000g", "#000000", false},
};

TEST(ScreenColour, colours_compare_at_the_surfaces_16_bit_precision)
{
    for (const ColourPair& pair : Pairs) {
        EXPECT_EQ(sameColour(pair.shown, pair.expected), pair.same) << pair.shown << " against " << pair.expected;
        EXPECT_EQ(sameColour(pair.expected, pair.shown), pair.same) << pair.expected << " against " << pair.shown;
    }
}

// Pictures are compared after ImageMagick reduced them: it must agree with sameColour.
TEST(ScreenColour, pictures_are_reduced_as_colours_are)
{
    ZK3_SKIP_UNLESS_CI(!haveTool("convert"), "needs ImageMagick");
    const auto reduced = [](const std::string& colour) {
        return colourInListing(commandOutput("convert xc:'" + colour + "'" + Reduce565 + "txt:- 2>/dev/null | tail -1"));
    };
    for (const ColourPair& pair : Pairs) {
        if (as565(pair.shown) < 0 || as565(pair.expected) < 0)
            continue;
        const std::string shown = reduced(pair.shown);
        ASSERT_FALSE(shown.empty()) << pair.shown;
        EXPECT_EQ(shown == reduced(pair.expected), pair.same) << pair.shown << " against " << pair.expected;
    }
}

TEST(ScreenColour, the_colour_is_read_from_an_image_listing)
{
    EXPECT_EQ(colourInListing("0,0: (49,52,49)  #313431  srgb(49,52,49)\n"), "#313431");
    EXPECT_EQ(colourInListing("# ImageMagick pixel enumeration: 1,1,255,srgb\n0,0: (0,0,0)  #000000  black\n"), "#000000");
    EXPECT_EQ(colourInListing(""), "");
    EXPECT_EQ(colourInListing("# no colour here #12"), "");
}

// Pixels [begin, end) of a look in one colour.
struct Span {
    size_t begin, end;
    uint32_t colour;
};

// A look of 2,000 pixels, black but for the spans.
std::string look(std::initializer_list<Span> spans)
{
    std::string pixels(2000 * 4, '\0');
    for (const Span& span : spans)
        for (size_t at = span.begin; at < span.end; ++at)
            std::memcpy(pixels.data() + at * 4, &span.colour, 4);
    return pixels;
}

// Moving water, in three colours: its pixels 1000-1599 in one look.
Span water(uint32_t frame) { return {1000, 1600, 0x102080 + frame}; }

struct SettleLook {
    const char* what;
    std::string before, last, now;
    // Two looks before the input, with nothing put in between.
    std::string idleA, idleB;
    bool quietOver, still;
};

// A settle after an input that changed the screen: what ends it.
const std::vector<SettleLook>& looks()
{
    static const std::vector<SettleLook> all = {
        {"a dialog opened and holds still", look({}), look({{0, 500, 7}}), look({{0, 500, 7}}), {}, {}, false, true},
        {"a dialog opened, a sheep grazes beside it", look({}), look({{0, 500, 7}, {1900, 1920, 1}}),
         look({{0, 500, 7}, {1900, 1920, 2}}), {}, {}, false, true},
        {"still drawing", look({}), look({{0, 200, 7}}), look({{0, 900, 7}}), {}, {}, false, false},
        {"a change bigger than what moves after it", look({}), look({{0, 401, 7}, {1500, 1900, 1}}),
         look({{0, 401, 7}, {1500, 1900, 2}}), {}, {}, false, true},
        {"no bigger than an animation: the input may not have shown", look({}), look({{0, 400, 7}}), look({{0, 400, 8}}),
         {}, {}, false, false},
        {"only the animation moved so far", look({}), look({{0, 30, 1}}), look({{0, 30, 2}}), {}, {}, false, false},
        {"... until the quiet time is over", look({}), look({{0, 30, 1}}), look({{0, 30, 2}}), {}, {}, true, true},
        {"a typed letter that holds still", look({}), look({{0, 30, 7}}), look({{0, 30, 7}}), {}, {}, false, true},
        {"moving water never holds still while unknown", look({water(0)}), look({water(1)}), look({water(2)}), {}, {},
         true, false},
        {"a dialog over land beside known water", look({water(0)}), look({{0, 500, 7}, water(1)}),
         look({{0, 500, 7}, water(0)}), look({water(0)}), look({water(1)}), false, true},
        {"a dialog opened over known water", look({water(0)}), look({{1000, 1100, 7}, {1100, 1600, 0x102081}}),
         look({{1000, 1100, 7}, {1100, 1600, 0x102080}}), look({water(0)}), look({water(1)}), false, true},
        {"a dialog over known water still drawing", look({water(0)}), look({water(1), {1000, 1050, 7}}),
         look({{1000, 1500, 7}, {1500, 1600, 0x102080}}), look({water(0)}), look({water(1)}), false, false},
        {"the water's colours, never seen before the input, still count", look({water(0)}), look({water(1)}),
         look({water(2)}), look({water(0)}), look({water(1)}), true, false},
        {"water where none moved before (a scrolled map) counts", look({}), look({{0, 1000, 7}, water(0)}),
         look({{0, 1000, 7}, water(1)}), look({{1900, 1910, 1}}), look({{1900, 1910, 2}}), false, false},
    };
    return all;
}

TEST(ScreenSettle, a_screen_holds_still_when_only_its_own_motion_or_small_animations_move_after_a_bigger_change)
{
    for (const SettleLook& settle : looks()) {
        OwnMotion motion;
        motion.learn(settle.idleA, settle.idleB);
        EXPECT_EQ(holdsStill(settle.before, settle.last, settle.now, motion, settle.quietOver), settle.still)
            << settle.what;
    }
}

// Inside a settle, a known moving pixel's replaced colour joins its motion;
// the colour an input leaves stays unexplained.
TEST(ScreenSettle, a_moving_pixel_learns_the_colours_it_leaves)
{
    OwnMotion motion;
    motion.learn(look({water(0)}), look({water(1)}));
    EXPECT_FALSE(motion.explains(1000, 0x102082));
    EXPECT_FALSE(motion.explains(0, 0));  // land never moved
    EXPECT_EQ(changedPixels(look({water(0)}), look({water(1)}), motion), 0u) << "nothing put in";
    motion.learnReplaced(look({water(2)}), look({{1000, 1600, 7}}));
    EXPECT_TRUE(motion.explains(1000, 0x102082));
    EXPECT_FALSE(motion.explains(1000, 7));
    // Land that changes within a settle is the input's, not motion.
    motion.learnReplaced(look({{0, 10, 3}}), look({}));
    EXPECT_FALSE(motion.explains(0, 3));
    EXPECT_EQ(changedPixels(look({water(1)}), look({water(0), {0, 10, 3}}), motion), 10u);
    EXPECT_EQ(changedPixels(look({water(1)}), look({{1000, 1600, 7}}), motion), 600u);
    // Looks of another size (a new screen mode) start afresh, and differ everywhere.
    motion.learn(look({}), std::string(8, '\0'));
    EXPECT_TRUE(motion.explains(1000, 0x102080)) << "two looks of different sizes teach nothing";
    motion.learn(std::string(8, '\0'), std::string(8, '\1'));
    EXPECT_FALSE(motion.explains(1000, 0x102080));
    EXPECT_EQ(changedPixels(std::string(8, '\0'), look({}), motion), 2000u);
    // A pixel keeps its latest colours once its slots are full.
    for (uint32_t frame = 0; frame < 20; ++frame)
        motion.learn(look({water(frame)}), look({water(frame + 1)}));
    EXPECT_TRUE(motion.explains(1000, 0x102080 + 20));
    EXPECT_FALSE(motion.explains(1000, 0x102080));
    motion.clear();
    EXPECT_FALSE(motion.explains(1000, 0x102080 + 20));
}

TEST(ScreenSettle, pictures_differ_by_pixels)
{
    const std::string black(4 * 6, '\0');
    std::string one = black;
    one[4 * 5 + 1] = '\x10';
    EXPECT_EQ(differingPixels(black, black), 0u);
    EXPECT_EQ(differingPixels(black, one), 1u);
    EXPECT_EQ(differingPixels(one, black), 1u);
    // An unreadable screen against a readable one differs everywhere.
    EXPECT_EQ(differingPixels("", black), 6u);
    EXPECT_EQ(differingPixels("", ""), 0u);
}

}  // namespace

namespace {

// Two coloured windows on a black screen are the picture: what the
// shared-memory read, the one-pixel read and the written PNG show must agree.
TEST(ScreenPicture, the_screen_read_whole_agrees_with_single_pixels_and_with_its_png)
{
    ZK3_SKIP_UNLESS_CI(!haveTool("Xvfb"), "needs Xvfb");
    EditorRun run;
    const std::string display = startOwnDisplay(run, "64x48x24");
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    std::unique_ptr<::Display, int (*)(::Display*)> painter(XOpenDisplay(display.c_str()), XCloseDisplay);
    ASSERT_TRUE(painter);
    for (const auto& [x, y, colour] : {std::tuple{5, 4, 0x3366CCul}, std::tuple{30, 20, 0xFFAA01ul}}) {
        const Window window = XCreateSimpleWindow(painter.get(), DefaultRootWindow(painter.get()), x, y, 20, 15, 0, 0, colour);
        XMapWindow(painter.get(), window);
    }
    XSync(painter.get(), False);
    std::string whole;
    ASSERT_TRUE(waitUntil([&] { return differingPixels(whole = screenPrint(display), std::string(whole.size(), '\0')) >= 600; }, 30));
    ASSERT_EQ(whole.size(), 64u * 48u * 4u);
    std::set<uint32_t> colours;
    for (int y = 0; y < 48; y += 5)
        for (int x = 0; x < 64; x += 3) {
            uint32_t word = 0;
            std::memcpy(&word, whole.data() + (size_t(y) * 64 + size_t(x)) * 4, 4);
            char hex[8];
            std::snprintf(hex, sizeof hex, "#%06X", word);
            EXPECT_EQ(screenPixel(display, x, y), hex) << x << ", " << y;
            colours.insert(word);
        }
    EXPECT_EQ(colours, (std::set<uint32_t>{0, 0x3366CC, 0xFFAA01}));

    const std::string file = run.path("screen.png");
    ASSERT_TRUE(saveDisplayPng(display, file));
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, file.c_str()));
    png.format = PNG_FORMAT_BGRA;
    ASSERT_EQ(png.width, 64u);
    ASSERT_EQ(png.height, 48u);
    std::string read(PNG_IMAGE_SIZE(png), '\0');
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, read.data(), 0, nullptr));
    // BGRA bytes are the screen's little-endian words with an opaque top byte.
    for (size_t at = 3; at < read.size(); at += 4)
        read[at] = '\0';
    EXPECT_EQ(differingPixels(read, whole), 0u);
    EXPECT_FALSE(saveDisplayPng(display, run.path("no-such-folder") + "/screen.png"));
    painter.reset();
    stopOwnDisplay(run, display);
}

}  // namespace
