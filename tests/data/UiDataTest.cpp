// The pictures and the default font the widgets take from the packed zk3.ca.
#include "functional/render/DataCache.h"
#include "game/state/BitMapFont.h"
#include "game/state/FontCache.h"

#include "fixtures/PackedSampleData.h"

#include <gtest/gtest.h>

TEST(UiData, the_list_skin_holds_two_sixteen_pixel_cells)
{
    PackedSampleData data;
    ASSERT_NE(data.archive, nullptr);
    ImageDataCacheNode* skin = theDataCache().loadImage("ui.tga");
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->surface.width, 32);
    EXPECT_EQ(skin->surface.height, 16);
    // The up arrow widens downwards, the down arrow upwards: one is the other mirrored.
    auto px = [&](int x, int y) { return static_cast<const uint16_t*>(skin->surface.pixels)[y * 32 + x]; };
    EXPECT_NE(px(3, 5), px(3, 10));
    EXPECT_EQ(px(3, 5), px(16 + 3, 10));
    EXPECT_EQ(px(3, 10), px(16 + 3, 5));
}

TEST(UiData, the_default_font_reads_from_the_archive_with_every_printable_ascii_glyph)
{
    PackedSampleData data;
    ASSERT_NE(data.archive, nullptr);
    BitMapFont* font = loadFont("arial9");
    ASSERT_NE(font, nullptr);
    for (uint16_t c = 32; c < 127; ++c) {
        const MapEntry* e = font->getMapEntry(c);
        ASSERT_NE(e, nullptr) << c;
        EXPECT_EQ(e->code, c) << char(c);
        EXPECT_GT(e->source.width, 0) << char(c);
        ASSERT_NE(font->getPage(e->page), nullptr);
        EXPECT_NE(font->getPage(e->page)->desc.pixels, nullptr);
    }
    for (char c : {'W', '?', '8', ':'})
        EXPECT_EQ(font->getMapEntry(uint16_t(c))->code, uint16_t(c));
    flushFonts();
}
