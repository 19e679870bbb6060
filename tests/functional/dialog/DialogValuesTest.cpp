/*
 * Checks the readers of dialog field values: decimal integers, hexadecimal colours, rectangles and
 * pairs of blank-separated integers, lists of bracketed items, items picked by their first word,
 * and picture items. Each table pairs an input text with what the reader leaves behind.
 */
#include "functional/dialog/DialogValues.h"

#include <gtest/gtest.h>

namespace {

TEST(DialogValues, integers_and_colours_read_as_far_as_their_kind_goes)
{
    struct Case {
        const char* text;
        int32_t integer;
        int32_t colour;
        size_t intStop;  // characters the integer reader takes
    };
    // Integers take an optional '-' and decimal digits after spaces or tabs, but not '+' or a
    // leading '\r', and wrap at 32 bits, so 4294967297 becomes 1. Colours read hexadecimal with an
    // optional lowercase 0x: "12G" is 0x12 = 18, and 0x4294967297 keeps its low 32 bits
    // 0x94967297.
    const Case cases[] = {
        {"42abc", 42, 0x42abc, 2},
        {"-7", -7, -7, 2},
        {"- 7", 0, 0, 1},
        {"+7", 0, 0, 0},
        {"0x10", 0, 0x10, 1},
        {"", 0, 0, 0},
        {" \t12 ", 12, 0x12, 4},
        {"4294967297", 1, int32_t(0x94967297u), 10},
        {"-2147483648", INT32_MIN, -int32_t(0x47483648), 11},
        {"ff", 0, 255, 0},
        {"0xff", 0, 255, 1},
        {"0xFF", 0, 255, 1},
        {"FF", 0, 255, 0},
        {"0XFF", 0, 0, 1},
        {"-1", -1, -1, 2},
        {"0x", 0, 0, 1},
        {"12G", 12, 18, 2},
        {"\r12", 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        int32_t integer = 99;
        int32_t colour = 99;
        // The returned pointer marks where the integer reader stopped, such as just after the '-'
        // of "- 7" or the 0 of "0x10".
        const char* stop = parseDialogInt(text, integer);
        parseDialogColor(text, colour);
        EXPECT_EQ(integer, c.integer) << c.text;
        EXPECT_EQ(colour, c.colour) << c.text;
        EXPECT_EQ(size_t(stop - text.data()), c.intStop) << c.text;
    }
}

TEST(DialogValues, rectangles_and_pairs_chain_integers_separated_by_blanks_only)
{
    struct Case {
        const char* text;
        Rect rect;
    };
    // A comma or '\r' ends the chain, values past the fourth are ignored, and fields not reached
    // are set to 0 over the 7s.
    const Case cases[] = {
        {"10 20 300 40", {10, 20, 300, 40}},
        {"10,20,30,40", {10, 0, 0, 0}},
        {"10, 20, 300, 40", {10, 0, 0, 0}},
        {"10\t20\t300\t40", {10, 20, 300, 40}},
        {"10 20", {10, 20, 0, 0}},
        {"1 2 3 4 5", {1, 2, 3, 4}},
        {"1 2\r 3 4", {1, 2, 0, 0}},
        {"", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Rect r{7, 7, 7, 7};
        parseDialogRect(r, c.text);
        EXPECT_EQ(r, c.rect) << c.text;
    }
    int32_t a = 9;
    int32_t b = 9;
    parseDialogPair(a, b, " 30 4 7");
    EXPECT_EQ(a, 30);
    EXPECT_EQ(b, 4);
    // A lone value sets the second to 0.
    parseDialogPair(a, b, "20");
    EXPECT_EQ(a, 20);
    EXPECT_EQ(b, 0);
}

TEST(DialogValues, item_lists_stop_at_anything_but_an_opening_bracket)
{
    struct Case {
        const char* text;
        std::vector<std::string> items;
    };
    // Blanks may separate items and anything else ends the list; an item runs to the first '>' or
    // to the end of the text, and "<>" gives an empty item.
    const Case cases[] = {
        {"<a 0 0 x.tga><b y.tga>", {"a 0 0 x.tga", "b y.tga"}},
        {" <a>, <b>", {"a"}},
        {"<a> <> <b>", {"a", "", "b"}},
        {"<a> <font arial9", {"a", "font arial9"}},
        {"<a <b>", {"a <b"}},
        {"x <a>", {}},
        {"<a>\r<b>", {"a"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> list;
        parseItemList(list, c.text);
        EXPECT_EQ(list, c.items) << c.text;
    }
    // New items are appended to what the list already holds.
    std::vector<std::string> list{"kept"};
    parseItemList(list, "<new>");
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "new"}));
}

TEST(DialogValues, named_items_take_the_first_match_by_exact_first_word)
{
    const std::vector<std::string> list{"", "  ", "font arial9", " font  other ", "Font big", "fontx small",
                                        "shadow\tarial9\t"};
    // The first word must match case for case. The rest loses its leading blanks but keeps
    // trailing ones, and a failed search empties it. An empty name matches nothing, not even the
    // blank items.
    std::string rest = "stale";
    EXPECT_TRUE(findNamedItem(rest, "font", list));
    EXPECT_EQ(rest, "arial9");
    EXPECT_TRUE(findNamedItem(rest, "shadow", list));
    EXPECT_EQ(rest, "arial9\t");
    EXPECT_TRUE(findNamedItem(rest, "Font", list));
    EXPECT_EQ(rest, "big");
    EXPECT_FALSE(findNamedItem(rest, "FONT", list));
    EXPECT_EQ(rest, "");
    EXPECT_FALSE(findNamedItem(rest, "", list));
}

TEST(DialogValues, picture_items_give_the_file_name_and_always_the_origin)
{
    struct Case {
        const char* rest;
        const char* file;
    };
    // The file name is what follows any leading integers, trimmed at both ends, while the position
    // is set to 0, 0 whatever integers come first.
    const Case cases[] = {
        {"3 4 pic.tga", "pic.tga"},
        {"pic.tga", "pic.tga"},
        {"  -5 7\tpic 2.tga  ", "pic 2.tga"},
        {"3", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        Point<int> position{9, 9};
        std::string file = "stale";
        parsePictureItem(position, file, c.rest);
        EXPECT_EQ(file, c.file) << c.rest;
        EXPECT_EQ(position, (Point<int>{0, 0})) << c.rest;
    }
}

} // namespace
