/*
 * Tests the bitmap font loader, its glyph lookup and cache, and formatName's escape expansion.
 * Font files are built in memory. fif() writes a little-endian header (magic, announced glyph
 * count, page count) followed by 21-byte glyph records, and page() writes a raw 16-bit page.
 * MountedFolder makes these files available to loadFont. TearDown calls flushFonts so each test
 * starts with an empty cache.
 */
#include "game/core/FormatName.h"
#include "game/ui/BitMapFont.h"
#include "game/ui/FontCache.h"

#include "fixtures/MountedFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A glyph as written to the file: right and bottom are edges, which the loader turns into width
// and height (17 - 10 = 7, 32 - 20 = 12).
struct Glyph {
    uint32_t code;
    uint8_t page;
    int32_t left, top, right, bottom;
};

// Appends v least significant byte first.
void putU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

// A non-negative announced value replaces the real record count in the header, so a file can claim
// more records than follow it.
std::string fif(const std::vector<Glyph>& glyphs, uint8_t pages, int64_t announced = -1)
{
    std::string out = "FIF";
    putU32(out, announced < 0 ? uint32_t(glyphs.size()) : uint32_t(announced));
    out.push_back(char(pages));
    for (const Glyph& g : glyphs) {
        putU32(out, g.code);
        out.push_back(char(g.page));
        putU32(out, uint32_t(g.left));
        putU32(out, uint32_t(g.top));
        putU32(out, uint32_t(g.right));
        putU32(out, uint32_t(g.bottom));
    }
    return out;
}

// Repeats pixel as little-endian byte pairs up to bytes, cutting the last pair if bytes is odd.
std::string page(uint16_t pixel, size_t bytes = FONT_PAGE_BYTES)
{
    std::string out;
    while (out.size() < bytes) {
        out.push_back(char(pixel & 0xFF));
        out.push_back(char(pixel >> 8));
    }
    out.resize(bytes);
    return out;
}

// Pages are 256 pixels of 16 bits per row, which matches the 512-byte pitch asserted below.
uint16_t pixelAt(const PermanentImage& p, int x, int y)
{
    return static_cast<const uint16_t*>(p.desc.pixels)[y * 256 + x];
}

class Fonts : public testing::Test {
protected:
    void TearDown() override { flushFonts(); }
    MountedFolder data;
};

TEST_F(Fonts, records_become_glyphs_and_pages_load_by_number)
{
    // Code 0x10041 is found as 'A' (0x41), glyph 66 lives on page 2, and page 1 has no file.
    data.write("f.fif", fif({{0x10041, 0, 10, 20, 17, 32}, {66, 2, 0, 0, 5, 5}}, 3));
    data.write("f_0.tga.raw", page(0xF123));
    data.write("f_2.tga.raw", page(0xF456, 1000));  // short: the rest stays zero
    BitMapFont* font = loadFont("f");
    ASSERT_NE(font, nullptr);
    const MapEntry* a = font->getMapEntry('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ((std::vector<int>{a->code, a->page, a->source.x, a->source.y, a->source.width, a->source.height}),
              (std::vector<int>{0x41, 0, 10, 20, 7, 12}));
    ASSERT_EQ(font->pageCount, 3u);
    EXPECT_EQ(pixelAt(font->pages[0], 255, 255), 0xF123);
    // A page without a file stays empty instead of failing the load.
    EXPECT_EQ(font->pages[1].desc.pixels, nullptr);
    EXPECT_EQ(font->pages[1].desc.width, 0);
    EXPECT_EQ(pixelAt(font->pages[2], 0, 0), 0xF456);
    // Row 2 begins at byte 2 * 256 * 2 = 1024, past the 1000 bytes written, so it reads 0.
    EXPECT_EQ(pixelAt(font->pages[2], 0, 2), 0);
    EXPECT_NE(font->pages[0].pageId, font->pages[2].pageId);
    EXPECT_EQ(font->pages[0].desc.pitch, 512);
}

TEST_F(Fonts, glyph_lookup_by_table_for_small_codes_and_by_search_for_large_ones)
{
    BitMapFont font;
    std::vector<MapEntry> entries = {{65, 0, {0, 0, 1, 1}}, {66, 0, {1, 0, 1, 1}}, {65, 0, {2, 0, 1, 1}},
                                     {300, 0, {3, 0, 1, 1}}, {300, 0, {4, 0, 1, 1}}};
    font.setCharacters(entries.data(), uint32_t(entries.size()));
    EXPECT_EQ(font.getMapEntry(65)->source.x, 2);   // the later of two wins in the table
    EXPECT_EQ(font.getMapEntry(67)->source.x, 0);   // unlisted small codes name the first glyph
    EXPECT_EQ(font.getMapEntry(300)->source.x, 3);  // the first of two wins in the search
    EXPECT_EQ(font.getMapEntry(301), nullptr);
    // An index of -1, or one past the five glyphs, gives nullptr rather than a wrong glyph.
    font.glyphIndex[67] = -1;
    EXPECT_EQ(font.getMapEntry(67), nullptr);
    font.glyphIndex[67] = 99;
    EXPECT_EQ(font.getMapEntry(67), nullptr);
    // With no glyphs, not even code 0 resolves.
    BitMapFont empty;
    empty.setCharacters(nullptr, 0);
    EXPECT_EQ(empty.getMapEntry(0), nullptr);
    EXPECT_EQ(empty.getMapEntry('A'), nullptr);
}

TEST_F(Fonts, each_name_is_read_once_and_a_missing_font_stays_null)
{
    data.write("g.fif", fif({{65, 0, 0, 0, 5, 5}}, 0));
    BitMapFont* first = loadFont("g");
    ASSERT_NE(first, nullptr);
    // The file is deleted, so the second load can only come from the cache.
    std::filesystem::remove(data.folder.file("g.fif"));
    EXPECT_EQ(loadFont("g"), first);
    EXPECT_EQ(loadFont("G"), nullptr);  // names compare byte by byte
    EXPECT_EQ(loadFont("none"), nullptr);
    data.write("none.fif", fif({{65, 0, 0, 0, 5, 5}}, 0));
    EXPECT_EQ(loadFont("none"), nullptr);  // remembered
}

TEST_F(Fonts, a_font_without_glyphs_loads_and_finds_nothing)
{
    data.write("n.fif", fif({}, 0));
    BitMapFont* font = loadFont("n");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->glyphCount, 0u);
    EXPECT_EQ(font->getMapEntry('A'), nullptr);
}

TEST_F(Fonts, damaged_font_files_give_null_or_drop_the_bad_glyphs)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
        uint32_t glyphs;
    };
    std::string good = fif({{65, 0, 0, 0, 5, 5}, {66, 0, 5, 0, 9, 5}}, 1);
    // "huge" and "wrap" announce more records than follow. 0xC30C30C4 times 21 bytes wraps in 32
    // bits to 20, and that file must still be refused. Records on a missing page, reaching outside
    // the 256 x 256 page, or with right or bottom before left or top are dropped, while the rest
    // loads. An edge at 256 still counts as inside.
    const Case cases[] = {
        {"magic", "FIX" + good.substr(3), false, 0},
        {"short", "FI", false, 0},
        {"header", "FIF\1\0", false, 0},
        {"cut", good.substr(0, good.size() - 1), false, 0},
        {"huge", fif({{65, 0, 0, 0, 5, 5}}, 1, 0x7FFFFFFF), false, 0},
        {"wrap", fif({{65, 0, 0, 0, 5, 5}}, 1, 0xC30C30C4), false, 0},
        {"page", fif({{65, 1, 0, 0, 5, 5}, {66, 0, 0, 0, 5, 5}}, 1), true, 1},
        {"outside", fif({{65, 0, 250, 0, 257, 5}, {66, 0, -1, 0, 5, 5}, {67, 0, 0, 0, 5, 5}}, 1), true, 1},
        {"inverted", fif({{65, 0, 10, 10, 5, 5}, {66, 0, 0, 0, 256, 256}}, 1), true, 1},
    };
    for (const Case& c : cases) {
        data.write(std::string(c.name) + ".fif", c.bytes);
        BitMapFont* font = loadFont(c.name);
        EXPECT_EQ(font != nullptr, c.loads) << c.name;
        if (font && c.loads) {
            EXPECT_EQ(font->glyphCount, c.glyphs) << c.name;
        }
    }
}

TEST_F(Fonts, flushing_empties_the_cache_so_a_name_is_read_again)
{
    data.write("h.fif", fif({{65, 0, 0, 0, 5, 5}}, 0));
    ASSERT_NE(loadFont("h"), nullptr);
    loadFont("absent");
    defaultFont = barFont = loadFont("h");
    flushFonts();
    // The fonts the views share go with the cache: a later view takes none rather than a deleted one.
    EXPECT_EQ(defaultFont, nullptr);
    EXPECT_EQ(barFont, nullptr);
    std::filesystem::remove(data.folder.file("h.fif"));
    // After the flush, the deleted file means the name no longer loads.
    EXPECT_EQ(loadFont("h"), nullptr);
}

TEST(FormatName, escapes_insert_arguments_backslashes_and_translations)
{
    const char* args[] = {"arial9", "12"};
    const char* abc[] = {"abc"};
    struct Case {
        const char* pattern;
        const char* const* arguments;
        size_t count;
        const char* out;
    };
    const Case cases[] = {
        {"\\0_\\1.tga.raw", args, 2, "arial9_12.tga.raw"},
        {"\\0.fif", args, 2, "arial9.fif"},
        {"a\\\\b", args, 2, "a\\b"},
        {"a\\xb", args, 2, "ab"},
        {"\\{0:ab:xy}!", abc, 1, "xyc!"},
        {"\\{0:ab:x}!", abc, 1, "!"},
        {"\\5z", args, 2, "z"},
        {"end\\", args, 2, "end"},
        {"x\\{0:ab", abc, 1, "x"},
    };
    for (const Case& c : cases) {
        char out[64];
        EXPECT_TRUE(formatName(out, sizeof out, c.pattern, c.arguments, c.count)) << c.pattern;
        EXPECT_STREQ(out, c.out) << c.pattern;
    }
    char small[5];
    // Output that does not fit fails, yet the buffer still holds the first four characters and a
    // terminator.
    EXPECT_FALSE(formatName(small, sizeof small, "\\0", args, 2));
    EXPECT_STREQ(small, "aria");
}

TEST_F(Fonts, a_name_too_long_for_the_page_file_names_gives_null)
{
    // 250 characters are too many to form the font's page file names, so loading gives nullptr.
    EXPECT_EQ(loadFont(std::string(250, 'n')), nullptr);
}

} // namespace
