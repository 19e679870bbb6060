#include "OwnDisplay.h"

#include <gtest/gtest.h>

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

struct SettleLook {
    size_t fromBefore, fromLast;
    bool quietOver, still;
};

// A settle after an input that changed the screen: what ends it.
const SettleLook Looks[] = {
    {5000, 0, false, true},                              // a dialog opened and holds still
    {5000, 20, false, true},                             // a dialog opened, a sheep grazes beside it
    {5000, 2000, false, false},                          // still drawing
    {RestlessPixels + 1, RestlessPixels, false, true},   // a change bigger than what moves after it
    {RestlessPixels, RestlessPixels, false, false},      // no bigger than an animation: the input may not have shown
    {30, 20, false, false},                              // only the animation moved so far
    {30, 20, true, true},                                // ... until the quiet time is over
    {30, 0, false, true},                                // a typed letter that holds still
    {30, RestlessPixels + 1, true, false},               // moving water never holds still
};

TEST(ScreenSettle, a_screen_holds_still_when_only_small_animations_move_after_a_bigger_change)
{
    for (const SettleLook& look : Looks)
        EXPECT_EQ(holdsStill(look.fromBefore, look.fromLast, look.quietOver), look.still)
            << look.fromBefore << " from before, " << look.fromLast << " from the last look, quiet over "
            << look.quietOver;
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
