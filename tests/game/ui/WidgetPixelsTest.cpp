// Widgets drawn with the sample data's font and pictures through the
// accelerated driver (llvmpipe when headless) and read back from the screen.
// ZK3_UI_SCREENSHOT=<file.ppm> keeps the last frame read back.
#include "functional/paint/InGamePainterEnvironment.h"
#include "functional/render/D3DDriver.h"
#include "functional/render/DataCache.h"
#include "game/ui/BitMapFont.h"
#include "game/ui/FontCache.h"
#include "game/ui/ImageCache.h"
#include "game/ui/IGComboBox.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGFontButton.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGListItemStore.h"
#include "game/ui/IGStaticText.h"
#include "game/ui/IGViewEnvironment.h"
#include "game/ui/PaintFunctions.h"
#include "platform/Window.h"

#include "fixtures/PackedSampleData.h"
#include "fixtures/Rgb565.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Screen size shared by the window, the driver, the painter, the root view and the row stride used
// to read pixels back.
constexpr int32_t W = 240, H = 120;

// Paints the whole screen black first, as the editor's screens do.
class Backdrop : public IGCaptionView {
public:
    // Created in SetUp before any widget, so as the backmost child it paints first and everything
    // else lands on black.
    explicit Backdrop(IGViewBase* root) : IGCaptionView(0, root, {0, 0, W, H}, "") {}
    void onPaint() override
    {
        PaintContext pc;
        environment->getPaint(this, pc, viewportClip);
        // 0xF000 is the fill colour that reads back as 0, the value the checks expect where
        // nothing else is drawn.
        fillRect(pc, getLocalRect(), 0xF000);
    }
};

class WidgetPixels : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(data.archive, nullptr);
        // Set before the window is made so that the window and driver start headless.
        setenv("ZK3_HEADLESS", "1", 1);
        window = std::make_unique<platform::Window>("ui", W, H, false, true);
        driver.reset(createD3DDriver(window.get(), nullptr, DisplaySettings{W, H, 16, true}, nullptr));
        ASSERT_NE(driver, nullptr) << "no OpenGL 2.1 device";
        painter = std::make_unique<InGamePainterEnvironment>();
        painter->setDisplaySize(W, H);
        // The painter is given the display size before init and is then handed to the root as its
        // paint device.
        ASSERT_TRUE(painter->init(driver.get()));
        root = std::make_unique<IGViewEnvironment>(Rect{0, 0, W, H});
        root->setPaintDevice(painter.get());
        arial = loadFont("arial9");
        ASSERT_NE(arial, nullptr);
        new Backdrop(root.get());
    }
    void TearDown() override
    {
        // Widgets go first, then the cached pictures and fonts. The painter is detached from the
        // driver with init(nullptr) before the driver is destroyed.
        root.reset();
        clearImageCache();
        flushFonts();
        if (painter)
            painter->init(nullptr);
        painter.reset();
        driver.reset();
    }

    // Paints one frame and reads it back.
    void frame()
    {
        // Paints the whole tree, then copies the locked screen out as 16-bit pixels. at() indexes
        // rows by W, so the screen must be W wide.
        root->postRepaint();
        SurfaceDesc screen;
        ASSERT_TRUE(driver->lockScreen(&screen));
        auto* p = static_cast<uint16_t*>(screen.pixels);
        pixels.assign(p, p + size_t(screen.width) * size_t(screen.height));
        driver->unlockScreen();
        if (const char* file = std::getenv("ZK3_UI_SCREENSHOT"))
            writePpm(file);
    }
    uint16_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * W + size_t(x)]; }
    void writePpm(const char* file) const
    {
        std::FILE* f = std::fopen(file, "wb");
        ASSERT_NE(f, nullptr) << file;
        std::fprintf(f, "P6\n%d %d\n255\n", W, H);
        for (uint16_t c : pixels) {
            // Spreads 5-6-5 bits to 8-bit channels: red and blue shift left by 3, green by 2.
            unsigned char rgb[3] = {uint8_t((c >> 11) << 3), uint8_t(((c >> 5) & 63) << 2), uint8_t((c & 31) << 3)};
            std::fwrite(rgb, 1, 3, f);
        }
        std::fclose(f);
    }

    // Checks the glyph of code drawn at pen in colour: its opaque texels show
    // the colour, its clear ones the black below. Answers the glyph's width.
    int32_t expectGlyph(uint16_t code, Point<int> pen, uint16_t colour)
    {
        const MapEntry* e = arial->getMapEntry(code);
        const PermanentImage* page = e ? arial->getPage(e->page) : nullptr;
        EXPECT_NE(page, nullptr) << code;
        if (!page)
            return 0;
        auto* texels = static_cast<const uint16_t*>(page->desc.pixels);
        int32_t opaque = 0, clear = 0;
        for (int32_t y = 0; y < e->source.height; ++y) {
            for (int32_t x = 0; x < e->source.width; ++x) {
                uint16_t t = texels[(e->source.y + y) * (page->desc.pitch / 2) + e->source.x + x];
                uint16_t got = at(pen.x + x, pen.y + y);
                if (t >> 12 == 15) {
                    ++opaque;
                    EXPECT_TRUE(near565(got, of4444(colour))) << char(code) << " at " << x << "," << y;
                } else if (t >> 12 == 0) {
                    ++clear;
                    EXPECT_EQ(got, 0) << char(code) << " at " << x << "," << y;
                }
            }
        }
        EXPECT_GT(opaque, 0) << char(code);
        EXPECT_GT(clear, 0) << char(code);
        return e->source.width;
    }

    PackedSampleData data;
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<Renderdriver> driver;
    std::unique_ptr<InGamePainterEnvironment> painter;
    std::unique_ptr<IGViewEnvironment> root;
    BitMapFont* arial = nullptr;
    std::vector<uint16_t> pixels;
};

TEST_F(WidgetPixels, static_text_in_arial9_shows_each_glyph_in_its_colour)
{
    // arial9's ':' has no fully opaque texel, so the glyph checks stop before it.
    auto* text = new IGStaticText(1, root.get(), {8, 8, 100, 20}, "W8?:");
    text->font = arial;
    text->textColor = 0xFF00;
    text->verticalAlignment = 0;
    frame();
    Point<int> pen{8, 8};
    for (char c : std::string("W8?"))
        pen.x += expectGlyph(uint8_t(c), pen, 0xFF00);
    // The column just left of the pen must stay black.
    EXPECT_EQ(at(7, 8), 0);
    // The pen steps over ':' by its width alone, and the next column must be black.
    pen.x += arial->getMapEntry(':')->source.width;
    EXPECT_EQ(at(pen.x, 9), 0);
}

TEST_F(WidgetPixels, a_framed_push_button_shows_a_grey_outline_white_while_held_and_a_centred_caption)
{
    auto* button = new IGCoolButton(1, root.get(), {8, 40, 60, 20}, "OK");
    button->font = arial;
    Point<int> size;
    measureText("OK", 2, arial, size);
    // The caption is centred in the 60x20 button, and integer halving rounds down.
    Point<int> caption{8 + (60 - size.x) / 2, 40 + (20 - size.y) / 2};
    for (bool held : {false, true}) {
        button->state = held;
        frame();
        Rgb outline = of4444(held ? 0xFFFF : 0xF888);
        // The corners and one point on each edge must show the outline, grey when released and
        // white while held. Points just inside and just outside the outline must stay black.
        for (Point<int> p : {Point<int>{8, 40}, Point<int>{67, 40}, Point<int>{8, 59}, Point<int>{67, 59},
                             Point<int>{30, 40}, Point<int>{8, 50}, Point<int>{67, 45}, Point<int>{40, 59}})
            EXPECT_TRUE(near565(at(p.x, p.y), outline)) << held << " " << p.x << "," << p.y;
        EXPECT_EQ(at(9, 41), 0) << held;
        EXPECT_EQ(at(66, 58), 0) << held;
        EXPECT_EQ(at(7, 40), 0) << held;
        // Only 'K' is checked: it starts one 'O' width to the right of the caption's left edge.
        expectGlyph('K', {caption.x + arial->getMapEntry('O')->source.width, caption.y}, 0xFFFF);
    }
}

TEST_F(WidgetPixels, a_scrolled_list_shows_the_arrows_of_ui_tga)
{
    IGImageResource* skin = loadImage("ui.tga");
    ASSERT_NE(skin, nullptr);
    SurfaceDesc cells;
    ASSERT_TRUE(skin->getInfo(cells));
    // 32 wide means two 16x16 cells side by side: cell 0 is the up arrow and cell 1 the down
    // arrow.
    ASSERT_EQ(cells.width, 32);
    IGListItemStore store(13);
    for (const char* item : {"Wood", "Stone", "Iron", "Gold", "Fish", "Wool"})
        store.addItem(item, -1, 0, 0xFFFF, arial, -1, nullptr, nullptr);
    auto* list = new IGListBox(1, root.get(), {120, 8, 80, 48}, 0, true);
    list->font = arial;
    list->setSkinImage(skin);
    list->setItemStore(&store);
    list->updateLayout();
    frame();
    // Up arrow (cell 0) at the top right, down arrow (cell 1) at the bottom right.
    auto* texels = static_cast<const uint16_t*>(cells.pixels);
    int32_t opaque = 0;
    for (int32_t cell : {0, 1}) {
        // The arrows sit in the list's rightmost 16 columns, one at the top (y 8) and one at the
        // bottom (8 + 48 - 16 = 40).
        int32_t top = cell ? 8 + 48 - 16 : 8;
        for (int32_t y = 0; y < 16; ++y) {
            for (int32_t x = 0; x < 16; ++x) {
                uint16_t t = texels[y * (cells.pitch / 2) + cell * 16 + x];
                if (t >> 12 != 15)
                    continue;
                ++opaque;
                EXPECT_TRUE(near565(at(120 + 80 - 16 + x, top + y), of4444(t))) << cell << " " << x << "," << y;
            }
        }
    }
    EXPECT_GT(opaque, 32);
    // The first item's first letter at the list's top left.
    expectGlyph('W', {120, 8}, 0xFFFF);
    // The list is deleted here while store still exists, because store goes out of scope before
    // TearDown removes the remaining views.
    delete list;
}

TEST_F(WidgetPixels, a_font_button_draws_its_normal_face_and_the_hovered_one_over_it)
{
    IGOwnerImageResource green, glow;
    green.open(40, 16);
    glow.open(4, 4);
    // Fills both pictures with solid colours so that any pixel tells which face it came from.
    std::fill(green.getPixels(), green.getPixels() + 40 * 16, uint16_t(0xF0F0));
    std::fill(glow.getPixels(), glow.getPixels() + 16, uint16_t(0xFF0F));
    auto* button = new IGFontButton(1, root.get(), {150, 80, 40, 16}, false, "OK");
    button->setNormalPicture({0, 0}, &green);
    // The hovered picture is 4x4 and placed at 36,0, so it covers x 186 to 189 on screen and
    // overlaps the right end of the normal face.
    button->setHoveredPicture({36, 0}, &glow);
    button->setStyle({0, 0}, arial, 0xF00F, {1, 1}, nullptr, -1);
    frame();
    EXPECT_TRUE(near565(at(151, 81), of4444(0xF0F0)));
    EXPECT_TRUE(near565(at(188, 81), of4444(0xF0F0)));
    Point<int> size;
    measureText("OK", 2, arial, size);
    Point<int> caption{150 + (40 - size.x) / 2, 80 + (16 - size.y) / 2};
    int32_t opaque = 0;
    const MapEntry* o = arial->getMapEntry('O');
    const SurfaceDesc& page = arial->getPage(o->page)->desc;
    auto* texels = static_cast<const uint16_t*>(page.pixels);
    for (int32_t y = 0; y < o->source.height; ++y)
        for (int32_t x = 0; x < o->source.width; ++x)
            if (texels[(o->source.y + y) * (page.pitch / 2) + o->source.x + x] >> 12 == 15) {
                ++opaque;
                EXPECT_TRUE(near565(at(caption.x + x, caption.y + y), of4444(0xF00F))) << x << "," << y;
            }
    EXPECT_GT(opaque, 0);
    // After the pointer moves onto the button, 188,81 shows the glow and 151,81 still shows the
    // normal face, so the hovered picture is drawn over the normal one.
    root->postMove({160, 85});
    frame();
    EXPECT_TRUE(near565(at(188, 81), of4444(0xFF0F)));
    EXPECT_TRUE(near565(at(151, 81), of4444(0xF0F0)));
}

TEST_F(WidgetPixels, a_combo_box_on_arn_w_and_its_pictures_closed_and_open)
{
    // Every opaque texel of a sample picture drawn whole at `at`.
    auto expectPicture = [&](const char* name, Point<int> corner) {
        SurfaceDesc d;
        ASSERT_TRUE(loadImage(name)->getInfo(d)) << name;
        auto* texels = static_cast<const uint16_t*>(d.pixels);
        int32_t opaque = 0;
        for (int32_t y = 0; y < d.height; ++y)
            for (int32_t x = 0; x < d.width; ++x) {
                uint16_t t = texels[y * (d.pitch / 2) + x];
                if (t >> 12 != 15)
                    continue;
                ++opaque;
                EXPECT_TRUE(near565(at(corner.x + x, corner.y + y), of4444(t))) << name << " " << x << "," << y;
            }
        EXPECT_GT(opaque, d.width * d.height / 2) << name;
    };
    IGListItemStore store(13);
    for (const char* item : {"Wood", "Stone", "Iron", "Gold", "Fish", "Wool", "Clay", "Salt"})
        store.addItem(item, -1, 0, 0xFFFF, nullptr, -1, nullptr, nullptr);
    auto* combo = new IGComboBox(1, root.get(), {20, 10, 120, 100}, 16, 0);
    combo->setItemStore(&store, false);
    // The combo picked its font on its own; loading arn_w here must return that same font, and
    // reassigning arial makes expectGlyph read arn_w.
    arial = loadFont("arn_w");
    ASSERT_NE(arial, nullptr);
    ASSERT_EQ(combo->getEdit()->font, arial);

    frame();
    // The drop button picture fills the rightmost 32 columns of the combo's top row.
    expectPicture("MM_down0_norm.tga", {20 + 120 - 32, 10});
    // The field's text inside its one-pixel margins; nothing below the closed box.
    expectGlyph('W', {20 + 1, 10 + 2 + 1}, 0xFFFF);
    // Samples every seventh row below the closed field, all of which must stay black.
    for (int32_t y = 10 + 34; y < H; y += 7)
        EXPECT_EQ(at(60, y), 0) << y;

    combo->setOpen(true, false);
    frame();
    // Open, the checked face of the up pictures; the list below the field with its slider.
    expectPicture("MM_up0_down.tga", {20 + 120 - 32, 10});
    // The list starts below the field: 10 + 2 + 16 + 2 = 30. Items are 13 pixels apart, so Stone,
    // the second item, is at +13 and Gold, the fourth, at +39.
    const int32_t listTop = 10 + 2 + 16 + 2;
    expectGlyph('S', {20, listTop + 13}, 0xFFFF);
    expectGlyph('G', {20, listTop + 3 * 13}, 0xFFFF);
    // The slider's up arrow sits at 20 + 88 - 16 = 92 on the list's top row.
    expectPicture("MM_arrow_up.tga", {20 + 88 - 16, listTop});
    // Deleted before store goes out of scope, as with the list above.
    delete combo;
}

} // namespace
