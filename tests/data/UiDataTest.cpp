// The pictures and the default font the widgets take from the packed zk3.ca.
#include "functional/render/DataCache.h"
#include "game/ui/BitMapFont.h"
#include "game/ui/FontCache.h"

#include "fixtures/PackedSampleData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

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

TEST(UiData, the_combo_box_and_node_bar_pictures_open_by_their_full_names)
{
    PackedSampleData data;
    ASSERT_NE(data.archive, nullptr);
    const struct {
        const char* name;
        int32_t width, height;
    } pictures[] = {
        {"MM_thumb_vert.tga", 16, 16}, {"MM_arrow_up.tga", 16, 16},   {"MM_arrow_down.tga", 16, 16},
        {"MM_SlotTile.tga", 16, 16},   {"MM_down0_norm.tga", 32, 32}, {"MM_down0_down.tga", 32, 32},
        {"MM_up0_norm.tga", 32, 32},   {"MM_up0_down.tga", 32, 32},   {"MM_3132_glow.tga", 32, 32},
        {"nodeprogress.tga", 40, 20},
    };
    for (const auto& p : pictures) {
        ImageDataCacheNode* image = theDataCache().loadImage(p.name);
        ASSERT_NE(image, nullptr) << p.name;
        EXPECT_EQ(image->surface.width, p.width) << p.name;
        EXPECT_EQ(image->surface.height, p.height) << p.name;
    }
    // The pressed faces differ from the normal ones, and the lit node from the unlit one.
    auto pixel = [](const char* name, int x, int y) {
        ImageDataCacheNode* image = theDataCache().loadImage(name);
        return static_cast<const uint16_t*>(image->surface.pixels)[y * image->surface.width + x];
    };
    EXPECT_NE(pixel("MM_down0_norm.tga", 16, 8), pixel("MM_down0_down.tga", 16, 8));
    EXPECT_NE(pixel("MM_up0_norm.tga", 10, 13), pixel("MM_down0_norm.tga", 10, 13));
    EXPECT_NE(pixel("nodeprogress.tga", 10, 10), pixel("nodeprogress.tga", 30, 10));
    EXPECT_EQ(pixel("nodeprogress.tga", 0, 0) >> 12, 0);  // clear corners: neighbours overlap
}

TEST(UiData, the_combo_box_font_is_smaller_than_the_default_one)
{
    PackedSampleData data;
    ASSERT_NE(data.archive, nullptr);
    BitMapFont* small = loadFont("arn_w");
    BitMapFont* normal = loadFont("arial9");
    ASSERT_NE(small, nullptr);
    ASSERT_NE(normal, nullptr);
    for (uint16_t c = 32; c < 127; ++c)
        ASSERT_NE(small->getMapEntry(c), nullptr) << c;
    EXPECT_LE(small->getMapEntry('W')->source.height, normal->getMapEntry('W')->source.height);
    EXPECT_LT(small->getMapEntry('W')->source.width, normal->getMapEntry('W')->source.width);
    flushFonts();
}

// The drawing context adds a picture's colour whole and scales the ground by
// the inverse alpha, so a hover glow whose colour exceeds its alpha paints
// over the face it should only light (the check mark of a box's OK vanished).
TEST(UiData, the_hover_glows_are_stored_with_their_colour_multiplied_by_their_alpha)
{
    PackedSampleData data;
    ASSERT_NE(data.archive, nullptr);
    for (const char* name : {"barov_glow.tga", "MM_3132_glow.tga", "glowverysmall.tga"}) {
        ImageDataCacheNode* image = theDataCache().loadImage(name);
        ASSERT_NE(image, nullptr) << name;
        const auto* px = static_cast<const uint16_t*>(image->surface.pixels);
        int translucent = 0, tooBright = 0;
        for (int i = 0; i < image->surface.width * image->surface.height; ++i) {
            const int a = px[i] >> 12, r = (px[i] >> 8) & 15, g = (px[i] >> 4) & 15, b = px[i] & 15;
            if (a > 0 && a < 15)
                ++translucent;
            if (r > a || g > a || b > a)
                ++tooBright;
        }
        EXPECT_GT(translucent, 0) << name << " is no glow";
        EXPECT_EQ(tooBright, 0) << name;
    }
}

namespace {

// The drawing of an icon: the pixels inside its frame that differ from the
// colour most of the face has.
std::vector<bool> drawingOf(const SurfaceDesc& s)
{
    std::map<uint16_t, int> counts;
    const auto pixel = [&](int x, int y) {
        return reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(s.pixels) + size_t(y) * size_t(s.pitch))[x];
    };
    for (int y = 2; y < s.height - 2; ++y)
        for (int x = 2; x < s.width - 2; ++x)
            ++counts[pixel(x, y)];
    uint16_t face = 0;
    int most = -1;
    for (const auto& [colour, n] : counts)
        if (n > most)
            face = colour, most = n;
    std::vector<bool> drawing;
    for (int y = 2; y < s.height - 2; ++y)
        for (int x = 2; x < s.width - 2; ++x)
            drawing.push_back(pixel(x, y) != face);
    return drawing;
}

} // namespace

// A tool button shows what its tool works on: each icon carries a drawing
// of its own over a good part of its face, not one mark varied a little.
TEST(UiData, every_tool_icon_has_a_drawing_of_its_own)
{
    PackedSampleData data;
    ASSERT_NE(data.archive, nullptr);
    const char* const tools[] = {"ground", "eraser", "roads", "heights", "resources", "buildings", "units", "robbers"};
    std::vector<std::vector<bool>> drawings;
    for (const char* tool : tools) {
        for (const std::string& name : {std::string("ei_") + tool + ".tga", std::string(tool) + "_dis.tga"}) {
            SCOPED_TRACE(name);
            ImageDataCacheNode* node = theDataCache().loadImage(name.c_str());
            if (name.find("_dis") != std::string::npos && !node)
                continue;  // only three tools have a disabled face
            ASSERT_NE(node, nullptr);
            ASSERT_EQ(node->surface.width, 35);
            ASSERT_EQ(node->surface.height, 35);
            const std::vector<bool> drawing = drawingOf(node->surface);
            const double cover = double(std::count(drawing.begin(), drawing.end(), true)) / double(drawing.size());
            EXPECT_GT(cover, 0.15);
            if (name.find("_dis") == std::string::npos)
                drawings.push_back(drawing);
        }
    }
    for (size_t a = 0; a < drawings.size(); ++a)
        for (size_t b = a + 1; b < drawings.size(); ++b) {
            size_t differ = 0;
            for (size_t i = 0; i < drawings[a].size(); ++i)
                differ += drawings[a][i] != drawings[b][i];
            EXPECT_GT(double(differ) / double(drawings[a].size()), 0.1) << tools[a] << " and " << tools[b];
        }
}

// The tool bar's people flag is a flag on clear ground, one colour per
// people; the document-kind switch carries a drawing on both of its faces.
TEST(UiData, people_flags_and_the_document_kind_switch_are_drawn)
{
    PackedSampleData data;
    ASSERT_NE(data.archive, nullptr);
    std::vector<uint16_t> banners;
    for (const char* name : {"MM_FG_Volk_00.tga", "MM_FG_Volk_10.tga", "MM_FG_Volk_20.tga"}) {
        SCOPED_TRACE(name);
        ImageDataCacheNode* node = theDataCache().loadImage(name);
        ASSERT_NE(node, nullptr);
        const SurfaceDesc& s = node->surface;
        ASSERT_EQ(s.width, 38);
        ASSERT_EQ(s.height, 38);
        const auto px = [&](int x, int y) { return static_cast<const uint16_t*>(s.pixels)[y * 38 + x]; };
        int clear = 0;
        for (int y = 0; y < 38; ++y)
            for (int x = 0; x < 38; ++x)
                clear += (px(x, y) >> 12) == 0;
        EXPECT_GT(clear, 38 * 38 / 4) << "the flag stands on clear ground";
        EXPECT_EQ(px(37, 37) >> 12, 0);
        EXPECT_NE(px(20, 8) >> 12, 0) << "the banner";
        banners.push_back(px(20, 8));
    }
    ASSERT_EQ(banners.size(), 3u);
    EXPECT_NE(banners[0], banners[1]);
    EXPECT_NE(banners[1], banners[2]);
    EXPECT_NE(banners[0], banners[2]);
    for (const char* name : {"buttunskill_norm.tga", "buttunskill_down.tga"}) {
        SCOPED_TRACE(name);
        ImageDataCacheNode* node = theDataCache().loadImage(name);
        ASSERT_NE(node, nullptr);
        const std::vector<bool> drawing = drawingOf(node->surface);
        EXPECT_GT(double(std::count(drawing.begin(), drawing.end(), true)) / double(drawing.size()), 0.15);
    }
}
