// What the counter, the node progress bar, the machine and the statistics
// form hand the driver, with their pictures read through the data cache.
#include "PaintRig.h"

#include "fixtures/ImageEntry.h"
#include "functional/render/DataCache.h"
#include "game/ui/ImageCache.h"
#include "game/ui/IGCounter.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGNodeProgressBar.h"
#include "game/ui/IGStatisticForm.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Archive tag under which the image entries below are stored and looked up.
constexpr uint32_t IMAG = makeArchiveTag('i', 'm', 'a', 'g');

// An 'imag' entry of raw pixels; each pixel holds its column, so a quad's source shows in its texture.
std::vector<uint8_t> pictureEntry(uint16_t width, uint16_t height)
{
    // The alpha nibble is full and the low 12 bits hold the column, which pictures() reads back
    // with & 0x0FFF. The widest picture here is 240, far below 4096.
    std::vector<uint16_t> pixels;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            pixels.push_back(uint16_t(0xF000 | x));
    return imageEntry(width, height, 0, pixels);
}

struct Placed {
    Rect at;
    int32_t sourceX;  // left edge of the source rectangle in the picture
};

// Puts four pictures into an in-memory archive and points the data cache at it. digits holds 13
// glyphs 8 wide, watch 10 glyphs, nodes two 20-pixel cells, and machine a 240x40 sheet. The
// destructor deletes the root's children, then empties the image cache and the data cache and
// detaches the archive, so no picture carries over into the next test.
class WidgetPaint : public PaintCalls {
protected:
    WidgetPaint()
    {
        archive.put(IMAG, "digits.tga", pictureEntry(13 * 8, 20));
        archive.put(IMAG, "watch.tga", pictureEntry(10 * 8, 20));
        archive.put(IMAG, "nodes.tga", pictureEntry(40, 20));
        archive.put(IMAG, "machine.tga", pictureEntry(240, 40));
        theDataCache().setArchive(&archive);
    }
    ~WidgetPaint() override
    {
        while (root.firstChild)
            delete root.firstChild;
        clearImageCache();
        theDataCache().clear();
        theDataCache().setArchive(nullptr);
    }
    // The textured quads, each with the picture column its texture starts at.
    std::vector<Placed> pictures()
    {
        paint();
        std::vector<Placed> out;
        for (const auto& p : driver.primitives) {
            // Only textured four-vertex quads with a texture count; untextured fills are skipped.
            if (p.format != VERTEX_FORMAT_TEXTURED || p.vertices.size() != 4 || !p.texture)
                continue;
            const TexturedVertex& a = p.vertices[0];
            const TexturedVertex& d = p.vertices[3];
            // The vertices sit half a pixel off the pixel grid, so adding 0.5 gives back whole
            // pixel coordinates. Vertex 0 gives the top left and vertex 3 the bottom right.
            const int32_t x = int32_t(std::lround(a.x + 0.5f)), y = int32_t(std::lround(a.y + 0.5f));
            auto* texture = static_cast<RecordingSurface*>(p.texture);
            // The texture coordinates of vertex 0 times the texture size give the texel of the
            // source's top left corner, and the pixel found there names its column.
            const int32_t u = int32_t(std::lround(a.u * float(texture->width)));
            const int32_t v = int32_t(std::lround(a.v * float(texture->height)));
            const uint16_t pixel = texture->pixels[size_t(v) * size_t(texture->width) + size_t(u)];
            out.push_back({{x, y, int32_t(std::lround(d.x + 0.5f)) - x, int32_t(std::lround(d.y + 0.5f)) - y},
                           int32_t(pixel & 0x0FFF)});
        }
        return out;
    }

    MemoryArchive archive;
};

// Lets EXPECT_EQ compare Placed values and vectors of them.
bool operator==(const Placed& a, const Placed& b)
{
    return a.at == b.at && a.sourceX == b.sourceX;
}

// Found by gtest through argument-dependent lookup, so a failing comparison prints each quad as
// position, size and source column.
void PrintTo(const Placed& p, std::ostream* os)
{
    *os << "{" << p.at.x << "," << p.at.y << " " << p.at.width << "x" << p.at.height << " from " << p.sourceX << "}";
}

using Pictures = std::vector<Placed>;

TEST_F(WidgetPaint, counter_draws_its_background_then_one_glyph_per_digit_side_by_side)
{
    IGOwnerImageResource background;
    background.open(60, 40);
    // The value 950 is shown in 3 digits offset by 4,6, so glyphs 9, 5 and 0 land at x 14, 22 and
    // 30 (10 + 4 + 8i) and y 26.
    auto* counter = new IGCounter(1, &root, {10, 20, 60, 40}, 950, {4, 6}, 3);
    counter->setFontImage("digits.tga");
    ASSERT_EQ(counter->glyphWidth, 8);
    counter->backgroundImage = &background;
    Pictures drawn = pictures();
    ASSERT_EQ(drawn.size(), 4u);
    // The background is drawn first and covers the whole widget rectangle.
    EXPECT_EQ(drawn[0].at, (Rect{10, 20, 60, 40}));
    EXPECT_EQ(Pictures(drawn.begin() + 1, drawn.end()),
              (Pictures{{{14, 26, 8, 20}, 9 * 8}, {{22, 26, 8, 20}, 5 * 8}, {{30, 26, 8, 20}, 0}}));
    counter->backgroundImage = nullptr;
    // Rolling digits share the three in-between glyphs 10 to 12.
    const struct {
        int32_t state, glyph;
    } states[] = {{0, 0}, {90, 9}, {41, 10}, {92, 11}, {93, 12}};
    for (const auto& s : states) {
        counter->shownDigits[0] = s.state;
        EXPECT_EQ(pictures()[0].sourceX, s.glyph * 8) << s.state;
    }
}

TEST_F(WidgetPaint, a_watch_counter_draws_ten_glyphs_three_pixels_closer_and_a_rolling_digit_as_itself)
{
    auto* counter = new IGCounter(1, &root, {0, 0, 60, 40}, 27, {0, 0}, 2);
    counter->watchMode = true;
    counter->setFontImage("watch.tga");
    ASSERT_EQ(counter->glyphWidth, 8);
    // 27 in two digits: the second glyph starts at x 5, three pixels short of the glyph width of
    // 8.
    EXPECT_EQ(pictures(), (Pictures{{{0, 0, 8, 20}, 2 * 8}, {{5, 0, 8, 20}, 7 * 8}}));
    // In watch mode the rolling state 73 draws glyph 7 rather than one of the in-between glyphs.
    counter->shownDigits[1] = 73;
    EXPECT_EQ(pictures()[1].sourceX, 7 * 8);
}

TEST_F(WidgetPaint, counter_without_a_digit_picture_draws_only_its_background)
{
    IGOwnerImageResource background;
    background.open(30, 30);
    auto* counter = new IGCounter(1, &root, {0, 0, 30, 30}, 5, {0, 0}, 3);
    // With no font image set, nothing is drawn until a background is given.
    EXPECT_TRUE(pictures().empty());
    counter->backgroundImage = &background;
    EXPECT_EQ(pictures().size(), 1u);
}

TEST_F(WidgetPaint, node_bar_draws_lit_then_unlit_nodes_ten_pixels_apart)
{
    auto* bar = new IGNodeProgressBar(1, &root, {50, 100, 300, 20});
    EXPECT_TRUE(pictures().empty());  // no picture yet
    bar->setImage("nodes.tga");
    struct Case {
        int32_t nodes, progress;
        size_t lit, unlit;
    };
    // Lit nodes use source column 0 and unlit nodes column 20. Each case lists node count,
    // progress and the expected lit and unlit counts. Progress 25 on 20 nodes draws 25 lit quads
    // and no unlit ones, and zero nodes draw nothing.
    for (const Case& c : {Case{10, 0, 0, 10}, Case{20, 20, 20, 0}, Case{20, 3, 3, 17}, Case{20, 25, 25, 0},
                          Case{0, 0, 0, 0}}) {
        bar->setNodeCount(c.nodes);
        bar->setProgress(c.progress);
        Pictures drawn = pictures();
        ASSERT_EQ(drawn.size(), c.lit + c.unlit) << c.nodes << " " << c.progress;
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i].at, (Rect{50 + 10 * int32_t(i), 100, 20, 20}));
            EXPECT_EQ(drawn[i].sourceX, i < c.lit ? 0 : 20) << i;
        }
    }
}

TEST_F(WidgetPaint, node_bar_stops_at_the_right_edge_of_the_screen)
{
    auto* bar = new IGNodeProgressBar(1, &root, {300, 0, 210, 20});
    bar->setImage("nodes.tga");
    // A node count of two billion must still end at the screen edge rather than drawing that many
    // quads.
    bar->setNodeCount(2000000000);
    bar->setProgress(5);
    // Nodes start at 300, 310, ... 390 on a screen 400 wide.
    Pictures drawn = pictures();
    ASSERT_EQ(drawn.size(), 10u);
    EXPECT_EQ(drawn.back().at.x, 390);
}

TEST_F(WidgetPaint, machine_draws_the_strip_window_then_three_gears_at_their_frames)
{
    auto* machine = new IGDiabolicMachine(1, &root, {20, 10, 100, 100});
    EXPECT_TRUE(pictures().empty());
    machine->setImage("machine.tga");
    // With the machine at 20,10, the strip window lies at offset 6,65 with size 76x20. The three
    // gears lie at offsets 1,19, 35,8 and 68,19, each 20x20, and all start at source column 0.
    EXPECT_EQ(pictures(), (Pictures{{{26, 75, 76, 20}, 0},
                                    {{21, 29, 20, 20}, 0},
                                    {{55, 18, 20, 20}, 0},
                                    {{88, 29, 20, 20}, 0}}));
    // Five steps: the strip 10 pixels on, the gears at frames 5, 10 and 3.
    machine->onAnimate(5, 0);
    Pictures drawn = pictures();
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0].sourceX, 10);
    EXPECT_EQ(drawn[1].sourceX, 20 * 5);
    EXPECT_EQ(drawn[2].sourceX, 20 * 10);  // in the picture's second texture column
    EXPECT_EQ(drawn[3].sourceX, 20 * 3);
}

TEST_F(WidgetPaint, statistics_form_draws_its_cleared_canvas_at_the_size_it_was_built_with)
{
    // The canvas is fixed at construction to 100x60, and the quad must cover 30,40 to 130,100.
    auto* form = new IGStatisticForm(1, &root, {30, 40, 100, 60});
    paint();
    ASSERT_EQ(driver.primitives.size(), 1u);
    const auto& quad = driver.primitives[0];
    ASSERT_EQ(quad.format, VERTEX_FORMAT_TEXTURED);
    EXPECT_FLOAT_EQ(quad.vertices[0].x + 0.5f, 30.0f);
    EXPECT_FLOAT_EQ(quad.vertices[3].x + 0.5f, 130.0f);
    EXPECT_FLOAT_EQ(quad.vertices[3].y + 0.5f, 100.0f);
    auto* texture = static_cast<RecordingSurface*>(quad.texture);
    ASSERT_NE(texture, nullptr);
    // Every canvas texel must read 0 before anything has been plotted.
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 100; ++x)
            ASSERT_EQ(texture->pixels[size_t(y * texture->width + x)], 0) << x << "," << y;
    // A larger rectangle later does not stretch the canvas.
    form->rect = Rect{30, 40, 200, 120};
    paint();
    ASSERT_EQ(driver.primitives.size(), 1u);
    EXPECT_FLOAT_EQ(driver.primitives[0].vertices[3].x + 0.5f, 130.0f);
}

} // namespace
