// Placing a picture into the working image, compositing, the alpha slider and
// the entry's pixel conversion.
#include "BriefimpTestSupport.h"

#include "briefimp/core/UserImage.h"

using namespace brieftest;

namespace {

// A distinct opaque value for every pixel of a picture.
uint32_t marker(int x, int y) { return 0xFF000000u | uint32_t(x) << 12 | uint32_t(y); }

// A 32-bit type-2 TGA stored top row first, each pixel marker(x, y), so a working-image pixel
// names the picture pixel it came from.
Bytes markedTga(int w, int h)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.push_back(marker(x, y));
    return tgaHeader(2, w, h, 32, 0) + pixelsOf(pixels);
}

TEST(PixelOperations, a_picture_lands_centred_or_cut_to_its_middle)
{
    struct Case {
        int w, h;
        int destX, destY;    // where the picture's first copied pixel lands
        int fromX, fromY;    // which picture pixel that is
        int copiedW, copiedH;
    };
    // The working image is 428 x 388. Centring gives (428 - 100) / 2 = 164 and (388 - 50) / 2 =
    // 169; width 101 gives 163.5, cut to 163. A 500 x 400 picture keeps its middle, starting at
    // ((500 - 428) / 2, (400 - 388) / 2) = (36, 6).
    std::vector<Case> cases = {
        {100, 50, 164, 169, 0, 0, 100, 50},
        {101, 50, 163, 169, 0, 0, 101, 50},
        {500, 400, 0, 0, 36, 6, 428, 388},
    };
    TempFolder folder;
    ImporterFixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        std::string path = folder.file("pic.tga");
        TempFolder::write(path, markedTga(c.w, c.h));
        f.importer.imageFileName = path;
        // Reset so that each load is seen to ask for exactly one repaint.
        f.host.invalidations = 0;
        loadUserImage(f.importer);
        const BriefImage& w = *f.importer.working;
        EXPECT_EQ(w.pixel(c.destX, c.destY), marker(c.fromX, c.fromY));
        int lastX = c.destX + c.copiedW - 1, lastY = c.destY + c.copiedH - 1;
        EXPECT_EQ(w.pixel(lastX, lastY), marker(c.fromX + c.copiedW - 1, c.fromY + c.copiedH - 1));
        // Only pictures smaller than the image leave a border that must be clear.
        if (c.destX > 0) {
            EXPECT_EQ(w.pixel(c.destX - 1, c.destY), 0u);
            EXPECT_EQ(w.pixel(lastX + 1, lastY), 0u);
            EXPECT_EQ(w.pixel(lastX, lastY + 1), 0u);
        }
        EXPECT_EQ(f.host.invalidations, 1);
        EXPECT_TRUE(f.host.messages.empty());
    }
}

TEST(PixelOperations, a_failed_picture_load_clears_the_working_image_and_says_so)
{
    TempFolder folder;
    ImporterFixture f;
    f.importer.imageFileName = folder.file("pic.tga");
    TempFolder::write(f.importer.imageFileName, markedTga(10, 10));
    loadUserImage(f.importer);
    // A 10 x 10 picture starts at ((428 - 10) / 2, (388 - 10) / 2) = (209, 189).
    ASSERT_NE(f.importer.working->pixel(209, 189), 0u);
    f.importer.imageFileName = folder.file("nothing.tga");
    loadUserImage(f.importer);
    EXPECT_EQ(f.importer.working->pixel(209, 189), 0u);
    EXPECT_EQ(f.host.messages, std::vector<std::string>{"E: couldn't load File:" + folder.file("nothing.tga")});
}

TEST(PixelOperations, blend_over_adds_premultiplied_colour_within_the_clip)
{
    struct Case {
        const char* what;
        uint32_t source, dest, expected;
    };
    // Each colour channel becomes dest x (255 - alpha) >> 8 plus the source channel, capped at
    // 255, and the destination alpha is kept: 255 x 127 >> 8 = 126 = 0x7E; alpha 0 gives 128 x 255
    // >> 8 = 127, and 0xF0 + 0x7F caps at 0xFF. Pixel 0 is skipped outright, since scaling alone
    // would turn 0x78 into 0x77.
    std::vector<Case> cases = {
        {"opaque source replaces colour, keeps alpha", 0xFF102030, 0x7F998877, 0x7F102030},
        {"alpha 128 black over white", 0x80000000, 0xFFFFFFFF, 0xFF7E7E7E},
        {"pixel 0 changes nothing", 0x00000000, 0x12345678, 0x12345678},
        {"alpha 0 with colour adds it, saturating", 0x00F00101, 0xFF808080, 0xFFFF8080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BriefImage dest, src;
        ASSERT_TRUE(dest.create(0, 0, 2, 2));
        ASSERT_TRUE(src.create(0, 0, 1, 1));
        dest.fill(0);
        dest.setPixel(1, 1, c.dest);
        src.setPixel(0, 0, c.source);
        dest.blendOver(src, 1, 1);
        EXPECT_EQ(dest.pixel(1, 1), c.expected);
    }

    BriefImage canvas, src;
    ASSERT_TRUE(canvas.create(0, 0, 4, 4));
    ASSERT_TRUE(src.create(0, 0, 3, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            src.setPixel(x, y, 0xFF000000 | uint32_t(y * 3 + x + 1));
    // Right and bottom are exclusive, so clip 1..3 writes only columns and rows 1 and 2.
    canvas.clipLeft = 1;
    canvas.clipTop = 1;
    canvas.clipRight = 3;
    canvas.clipBottom = 3;
    canvas.blendOver(src, 0, 0);
    // Only (1,1)..(2,2) lie in the clip.
    EXPECT_EQ(canvas.pixel(0, 0), 0u);
    // The canvas alpha 0 is kept, so only the source colour lands: at (1, 1) it is 1 x 3 + 1 + 1 =
    // 5.
    EXPECT_EQ(canvas.pixel(1, 1), 5u);
    EXPECT_EQ(canvas.pixel(2, 2), 9u);
    EXPECT_EQ(canvas.pixel(3, 2), 0u);
    // Wholly or partly outside placements write nothing outside the clip; (3, 3) lies past its
    // exclusive edge.
    canvas.blendOver(src, -10, 100);
    canvas.blendOver(src, 3, 3);
    EXPECT_EQ(canvas.pixel(3, 3), 0u);
    EXPECT_EQ(canvas.pixel(2, 2), 9u);
}

TEST(PixelOperations, the_preview_is_the_background_under_the_working_image)
{
    ImporterFixture f;
    BriefImage& canvas = *f.importer.canvas;
    f.importer.working->setPixel(10, 20, 0xFF102030);
    f.importer.working->setPixel(11, 20, 0x80000000);
    paintPreview(f.importer);
    const BriefImage& bg = *f.importer.background;
    // An opaque working pixel keeps the background alpha and takes the working colour; alpha 0x80
    // scales each background channel by 127 / 256.
    EXPECT_EQ(canvas.pixel(10, 20), (bg.pixel(10, 20) & 0xFF000000) | 0x102030);
    uint32_t b = bg.pixel(11, 20);
    uint32_t expected = (b & 0xFF000000);
    for (int shift = 0; shift < 24; shift += 8)
        expected |= ((((b >> shift) & 0xFF) * 127) >> 8) << shift;
    EXPECT_EQ(canvas.pixel(11, 20), expected);
    EXPECT_EQ(canvas.pixel(400, 300), bg.pixel(400, 300));

    // A smaller background leaves the rest of the canvas clear, not the last paint.
    f.importer.background = std::make_unique<BriefImage>();
    ASSERT_TRUE(f.importer.background->create(0, 0, 5, 5));
    paintPreview(f.importer);
    EXPECT_EQ(canvas.pixel(300, 300), 0u);
    // Without background at (10, 20), the cleared canvas's alpha 0 stays under the working colour.
    EXPECT_EQ(canvas.pixel(10, 20), 0x00102030u);
}

TEST(PixelOperations, the_alpha_slider_moves_visible_pixels_within_1_to_255)
{
    struct Case {
        uint32_t alpha;
        int amount;
        uint32_t expected;
    };
    // Nonzero alpha moves by the amount within 1..255: 0xF0 + 10 = 0xFA, 250 + 10 caps at 255, 100
    // - 127 = -27 rises to 1. Alpha 0 never moves; colour bits are kept.
    std::vector<Case> cases = {{0xF0, 10, 0xFA}, {250, 10, 255}, {100, -127, 1}, {0, 50, 0}, {0, -50, 0}, {77, 0, 77}};
    ImporterFixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alpha << " + " << c.amount);
        f.importer.working->setPixel(5, 5, c.alpha << 24 | 0x123456);
        f.host.invalidations = 0;
        adjustImageAlpha(f.importer, c.amount);
        EXPECT_EQ(f.importer.working->pixel(5, 5), c.expected << 24 | 0x123456);
        // Each call asks for one repaint, even with amount 0.
        EXPECT_EQ(f.host.invalidations, 1);
    }

    // Every slider notification applies the position again.
    f.importer.working->setPixel(5, 5, 100u << 24);
    f.host.slider = 40;
    for (int i = 0; i < 3; ++i)
        importDialogProc(f.importer, DialogEvent::Slider);
    // 100 + 3 x 40 = 220, below 255, so no cap applies.
    EXPECT_EQ(f.importer.working->pixel(5, 5), 220u << 24);
}

TEST(PixelOperations, entry_pixels_keep_four_bits_a_channel)
{
    struct Case {
        uint32_t pixel;
        uint16_t entry;
    };
    // toEntryPixel keeps the top four bits of each channel in alpha, red, green, blue order:
    // 0x80FF8040 gives 0x8F84, and 0x0F0F0F0F gives 0.
    for (Case c : std::vector<Case>{{0xFFFFFFFF, 0xFFFF}, {0x80FF8040, 0x8F84}, {0x0F0F0F0F, 0}, {0, 0}})
        EXPECT_EQ(toEntryPixel(c.pixel), c.entry) << std::hex << c.pixel;
    // fromEntryPixel repeats each four bits in both halves of its byte, 0x8F84 giving 0x88FF8844,
    // so a round trip drops the low bits.
    for (Case c : std::vector<Case>{{0x88FF8844, 0x8F84}, {0xFF000000, 0xF000}, {0, 0}, {0xFFFFFFFF, 0xFFFF}})
        EXPECT_EQ(fromEntryPixel(c.entry), c.pixel) << std::hex << c.entry;
}

} // namespace
