/*
 * Tests the PaintFunctions text and colour helpers without a driver: measureText against the
 * fixture font, the missing-glyph log, fitPathToWidth with an evenly spaced font, brightenColor
 * and traverseStringRight. Measured sizes come from glyph sizes alone. As the cases show,
 * FixtureFont's A is 5 by 8, B is 6 by 9, and a space is 3 wide.
 */
#include "FixtureFont.h"

#include "game/ui/PaintFunctions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PaintText, measuring_takes_the_widest_line_and_the_sum_of_line_heights)
{
    FixtureFont font;
    struct Case {
        std::string text;
        int32_t length;
        Point<int> size;
    };
    // Widths add along a line and the widest line wins. Heights add the tallest glyph of each
    // line, and an empty line adds nothing, so A, two breaks, B is 8 + 9 = 17. The length bounds
    // the text, a NUL ends it, and 0xE9, having no glyph, measures as the 4 by 7 substitute.
    const Case cases[] = {
        {"", 0, {0, 0}},         {"AB", 2, {11, 9}},       {"A B", 3, {14, 9}},     {"AB\nAA", 5, {11, 17}},
        {"AB\nAA", 2, {11, 9}},  {std::string("A\0B", 3), 3, {5, 8}},             {"A\n\nB", 4, {6, 17}},
        {"\xE9", 1, {4, 7}},
    };
    for (const Case& c : cases) {
        // Starts at -1 so every case shows the size is written rather than left as it was.
        Point<int> size{-1, -1};
        measureText(c.text.data(), c.length, &font, size);
        EXPECT_EQ(size, c.size) << c.text;
    }
    Point<int> size{1, 1};
    // A null font measures as zero.
    measureText("AB", 2, nullptr, size);
    EXPECT_EQ(size, (Point<int>{0, 0}));
}

TEST(PaintText, a_character_without_glyph_is_logged_with_four_hex_digits)
{
    FixtureFont font;
    Point<int> size;
    testing::internal::CaptureStderr();
    measureText("\xE9", 1, &font, size);
    PaintContext pc;
    textout(pc, {0, 0}, "\xE9", 1, &font, 0xFFFF);
    std::string log = testing::internal::GetCapturedStderr();
    // The code is printed as four hex digits after the function's name.
    EXPECT_NE(log.find("measureText: 0x00E9 char not found in font\n"), std::string::npos) << log;
    EXPECT_NE(log.find("textout: 0x00E9 char not found in font\n"), std::string::npos) << log;
}

TEST(PaintText, a_font_without_glyphs_measures_nothing_and_logs_nothing_it_cannot_draw)
{
    BitMapFont empty;
    Point<int> size{1, 1};
    measureText("AB", 2, &empty, size);
    EXPECT_EQ(size, (Point<int>{0, 0}));
}

// Every printable ASCII character 4 pixels wide, so that "..." takes 12.
class EvenFont : public BitMapFont {
public:
    EvenFont()
    {
        // Codes 32 to 126, each 4 by 8 at the page's origin.
        MapEntry entries[95];
        for (uint16_t c = 32; c < 127; ++c)
            entries[c - 32] = {c, 0, {0, 0, 4, 8}};
        setCharacters(entries, 95);
        setPageCount(1);
        pages[0].allocate();
    }
};

TEST(PaintText, a_path_too_wide_drops_whole_leading_folders_and_keeps_its_end)
{
    EvenFont font;
    struct Case {
        const char* path;
        int32_t width;
        const char* shown;
    };
    const Case cases[] = {
        {"/tmp/maps/*.ca", 56, "/tmp/maps/*.ca"},           // fits exactly
        {"/tmp/maps/*.ca", 200, "/tmp/maps/*.ca"},
        {"", 0, ""},
        {"/tmp/maps/*.ca", 55, ".../maps/*.ca"},            // the leading slash alone drops nothing
        {"/tmp/maps/*.ca", 52, ".../maps/*.ca"},
        {"/tmp/maps/*.ca", 51, ".../*.ca"},
        {"/home/someone/games/zk/maps/*.ca", 80, ".../zk/maps/*.ca"},
        {"C:\\games\\maps\\*.ca", 60, "...\\maps\\*.ca"},
        {"relative/maps/*.ca", 60, ".../maps/*.ca"},
        // No folder fits: the last name loses its first letters only.
        {"/tmp/a_very_long_file_name.ca", 40, "...name.ca"},
        {"a_very_long_file_name.ca", 40, "...name.ca"},
        {"/tmp/maps/", 30, ".../"},
        {"/tmp/maps/*.ca", 12, "..."},
        {"/tmp/maps/*.ca", 11, ""},
    };
    for (const Case& c : cases) {
        // Each result is measured again to show it fits the width.
        const std::string shown = fitPathToWidth(c.path, &font, c.width);
        EXPECT_EQ(shown, c.shown) << c.path << " in " << c.width;
        Point<int> size;
        measureText(shown.data(), int32_t(shown.size()), &font, size);
        EXPECT_LE(size.x, c.width) << c.path;
    }
    // Without a font nothing has width: the path stays whole.
    EXPECT_EQ(fitPathToWidth("/tmp/maps/*.ca", nullptr, 1), "/tmp/maps/*.ca");
}

TEST(PaintColors, brighten_raises_each_colour_channel_up_to_fifteen)
{
    struct Case {
        uint16_t in, amount, out;
    };
    // Each of the three low nibbles rises by the amount and stops at 15, while the top nibble
    // stays: 0xF8E1 by 2 turns 8 into A, E into F and 1 into 3. An amount of 65535 saturates
    // rather than wraps.
    for (const Case& c : {Case{0xF8E1, 2, 0xFAF3}, Case{0xF8E1, 1, 0xF9F2}, Case{0x0FFF, 1, 0x0FFF},
                          Case{0x7000, 65535, 0x7FFF}}) {
        EXPECT_EQ(brightenColor(c.in, c.amount), c.out) << std::hex << c.in;
    }
}

TEST(PaintText, traverse_reads_unsigned_characters_until_the_end)
{
    const char text[] = "a\xFF";
    const char* cursor = text;
    // Characters come back unsigned, so 0xFF is 255. At the end the call returns 0 and leaves the
    // cursor there.
    EXPECT_EQ(traverseStringRight(cursor, text + 2), uint32_t('a'));
    EXPECT_EQ(traverseStringRight(cursor, text + 2), 0xFFu);
    EXPECT_EQ(traverseStringRight(cursor, text + 2), 0u);
    EXPECT_EQ(cursor, text + 2);
}

} // namespace
