// What the paint functions and the widgets hand to the render driver through
// the real drawing context, recorded by an accelerated driver that draws nothing.
#include "PaintRig.h"

#include "functional/paint/InGamePainterEnvironment.h"
#include "functional/render/Vertex.h"
#include "game/ui/FontCache.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGImageButton.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGListItemStore.h"
#include "game/ui/IGProgressBar.h"
#include "game/ui/IGStaticText.h"
#include "game/ui/PaintFunctions.h"

#include "fixtures/RecordingDriver.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// The canvas sits at (50, 40) and the text at (2, 3) in it, so the first glyph lands at (52, 43).
// A advances 5 and a space 3, and a line break moves down by A's 8-pixel height; an empty line
// adds nothing.
TEST_F(PaintCalls, text_places_glyphs_by_their_widths_and_lines_by_the_tallest_glyph)
{
    struct Case {
        std::string text;
        Points at;
    };
    const Case cases[] = {
        {"AB", {{52, 43}, {57, 43}}},
        {"A B", {{52, 43}, {60, 43}}},
        {"A\nB", {{52, 43}, {52, 51}}},
        {"A\n\nB", {{52, 43}, {52, 51}}},
        {std::string("A\0B", 3), {{52, 43}}},
        {"\r\t", {{52, 43}, {57, 43}}},  // ordinary characters; codes without a glyph of their own take the first
    };
    for (const Case& c : cases) {
        delete root.firstChild;
        canvas({50, 40, 100, 60}, [&](const PaintContext& pc) {
            // 0xF0F0 in ARGB 4444 widens to 0xFF00FF00, the colour every quad is checked for.
            textout(pc, {2, 3}, c.text.data(), int32_t(c.text.size()), &font, 0xF0F0);
        });
        // The missing-glyph log lines are captured so they stay out of the test output.
        testing::internal::CaptureStderr();
        std::vector<Quad> qs = paint();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(corners(qs), c.at) << c.text;
        for (const Quad& q : qs)
            EXPECT_EQ(q.colour, 0xFF00FF00u);
    }
    delete root.firstChild;
    // A length of 1 bounds the text, so only A is drawn.
    canvas({50, 40, 100, 60}, [&](const PaintContext& pc) { textout(pc, {2, 3}, "AB", 1, &font, 0xFFFF); });
    EXPECT_EQ(paint().size(), 1u);
}

TEST_F(PaintCalls, a_character_without_glyph_draws_the_question_mark_and_a_font_without_glyphs_draws_nothing)
{
    BitMapFont empty;
    canvas({0, 0, 100, 60}, [&](const PaintContext& pc) {
        textout(pc, {0, 0}, "\xE9", 1, &font, 0xFFFF);
        textout(pc, {0, 20}, "AB", 2, &empty, 0xFFFF);
        textout(pc, {0, 30}, "AB", 2, nullptr, 0xFFFF);
    });
    testing::internal::CaptureStderr();
    std::vector<Quad> qs = paint();
    std::string log = testing::internal::GetCapturedStderr();
    // rfind at position 0 checks that the log begins with this line.
    EXPECT_EQ(log.rfind("textout: 0x00E9 char not found in font\n", 0), 0u) << log;
    ASSERT_EQ(qs.size(), 1u);
    // The substitute glyph is 4 by 7 and starts at texture column 30 of 128; the empty font and
    // the null font add no quads.
    EXPECT_EQ(qs[0].at, (Rect{0, 0, 4, 7}));
    EXPECT_FLOAT_EQ(qs[0].u0, 30.0f / 128);
}

TEST_F(PaintCalls, formatted_text_breaks_lines_on_escapes_and_moves_to_tab_stops)
{
    struct Case {
        std::string text;
        std::vector<int32_t> stops;
        int32_t startX;
        Points at;
    };
    const Case cases[] = {
        {"\tA", {50}, 50, {{101, 0}}},
        {"\tA", {50}, 10, {{51, 0}}},
        {"\tA\tB\tA", {40, 90}, 0, {{40, 0}, {90, 0}, {96, 0}}},
        {"A\\nB", {}, 0, {{0, 0}, {0, 10}}},
        {"A\rB", {}, 0, {{0, 0}, {0, 10}}},
        {"\\qA", {}, 0, {{0, 0}}},
        {"\\\\A", {}, 0, {{0, 0}, {2, 0}}},
        {"A\\", {}, 0, {{0, 0}}},
        {"\tA", {}, 0, {{0, 0}}},
    };
    for (const Case& c : cases) {
        delete root.firstChild;
        canvas({0, 0, 300, 60}, [&](const PaintContext& pc) {
            textoutFormatted(pc, {c.startX, 0}, c.text.data(), int32_t(c.text.size()), &font, 0xFFFF, 2,
                             c.stops.empty() ? nullptr : c.stops.data(), int32_t(c.stops.size()));
        });
        EXPECT_EQ(corners(paint()), c.at) << c.text;
    }
}

TEST_F(PaintCalls, clipped_pictures_lose_what_lies_outside_the_view_and_whole_ones_do_not)
{
    IGOwnerImageResource picture;
    picture.open(64, 64);
    canvas({0, 0, 100, 100}, [&](const PaintContext& pc) {
        // Clipped at x -10, the quad loses the 10 columns left of the view: it is 54 wide from x
        // 0, with u starting at 10/128. The unclipped call keeps x -10 and u 0, and a clipped
        // picture wholly right of the view draws nothing.
        drawImageClipped(pc, {-10, 0}, &picture, {0, 0, 64, 64});
        drawImage(pc, {-10, 0}, &picture, {0, 0, 64, 64});
        drawImageClipped(pc, {100, 0}, &picture, {0, 0, 64, 64});
    });
    std::vector<Quad> qs = paint();
    ASSERT_EQ(qs.size(), 2u);
    EXPECT_EQ(qs[0].at, (Rect{0, 0, 54, 64}));
    EXPECT_FLOAT_EQ(qs[0].u0, 10.0f / 128);
    EXPECT_FLOAT_EQ(qs[0].u1, 64.0f / 128);
    EXPECT_EQ(qs[1].at, (Rect{-10, 0, 64, 64}));
    EXPECT_FLOAT_EQ(qs[1].u0, 0.0f);
}

TEST_F(PaintCalls, rectangles_are_handed_whole_and_moved_by_the_view_origin)
{
    // The canvas origin in root is (30 + 5, 20 + 5) = (35, 25).
    auto* outer = new IGCaptionView(1, &root, {30, 20, 100, 100}, "");
    auto* c = new Canvas(outer, {5, 5, 10, 10});
    c->draw = [](const PaintContext& pc) {
        // Rects at (-5, -5) move to (30, 20) and are not cut to the canvas, and 0xF00F becomes
        // 0xFF0000FF. After the fill, drawRect hands four 1-pixel edges.
        fillRect(pc, {-5, -5, 20, 20}, 0xF00F);
        drawRect(pc, {-5, -5, 20, 20}, 0xFF00);
    };
    std::vector<Quad> qs = paint();
    ASSERT_EQ(qs.size(), 5u);
    EXPECT_EQ(qs[0].at, (Rect{30, 20, 20, 20}));
    EXPECT_EQ(qs[0].colour, 0xFF0000FFu);
    EXPECT_EQ(qs[1].at, (Rect{30, 20, 20, 1}));
    EXPECT_EQ(qs[3].at, (Rect{49, 20, 1, 20}));
    EXPECT_EQ(qs[4].at, (Rect{30, 39, 20, 1}));
    // Without viewportClip no viewport is set; with it, the driver gets the canvas's rect in root
    // coordinates.
    driver.viewports.clear();
    paint();
    EXPECT_TRUE(driver.viewports.empty());
    c->viewportClip = true;
    paint();
    ASSERT_FALSE(driver.viewports.empty());
    EXPECT_EQ(driver.viewports.back(), (Rect{35, 25, 10, 10}));
}

// A dialog rolled up to its title bar: a list below the bar, viewport clip or
// not, hands the driver nothing; a picture view without a size in the bar still
// draws, and so does the list once the dialog is high again.
TEST_F(PaintCalls, views_wholly_outside_an_ancestor_draw_nothing)
{
    // The dialog is 36 high, so the list at y 38 lies wholly below it, while the zero-size canvas
    // at (2, 2) draws its 16 by 16 fill at (102, 102).
    auto* dialog = new IGCaptionView(1, &root, {100, 100, 250, 36}, "");
    IGListItemStore items(13);
    items.addItem("Hut", -1, 0, 0xFFFF, nullptr, -1, nullptr, nullptr);
    auto* list = new IGListBox(2, dialog, {15, 38, 145, 200}, 0, false);
    list->setItemStore(&items);
    list->setShowFrame(true, 0xE000);
    auto* icon = new Canvas(dialog, {2, 2, 0, 0});
    icon->draw = [](const PaintContext& pc) { fillRect(pc, {0, 0, 16, 16}, 0xF00F); };
    for (bool clip : {false, true}) {
        list->viewportClip = clip;
        const std::vector<Quad> qs = paint();
        EXPECT_EQ(qs.size(), 1u) << "viewport clip " << clip;
        for (const Quad& q : qs)
            EXPECT_EQ(q.at, (Rect{102, 102, 16, 16})) << "viewport clip " << clip;
    }
    dialog->rect.height = 300;
    EXPECT_GT(paint().size(), 1u);
    // The store is a local of this test; detaching it leaves the list, which root still holds,
    // without a pointer to it.
    list->setItemStore(nullptr);
}

TEST_F(PaintCalls, cool_button_faces_without_pictures_by_state)
{
    struct Case {
        const char* name;
        bool toggle, checked, held, actAsTab, active;
        std::vector<uint32_t> frameColours;  // the coloured quads, in order
        Point<int> caption;
        uint32_t captionColour;
    };
    // The colours are the ARGB 8888 values the driver receives.
    const uint32_t grey = 0xFF888888, white = 0xFFFFFFFF, red = 0xFFFF0000;
    // 60 x 20 button at (100, 100); caption "AB" 11 x 9.
    const Case cases[] = {
        {"push", false, false, false, false, true, {grey, grey, grey, grey}, {124, 105}, white},
        {"held", false, false, true, false, true, {white, white, white, white}, {124, 105}, white},
        {"tab held", false, false, true, true, true, {grey, grey, grey, grey}, {124, 105}, white},
        {"toggle", true, false, false, false, true, {white, white, white, white}, {122, 105}, white},
        {"checked", true, true, false, false, true, {white, white, white, white, red}, {122, 105}, white},
        {"inactive", false, false, false, false, false, {}, {124, 105}, 0xFF555555},
        {"inactive checked", true, true, false, false, false, {white, white, white, white, red}, {122, 105}, white},
    };
    // The caption is centred: 100 + (60 - 11) / 2 = 124 and 100 + (20 - 9) / 2 = 105 with integer
    // division. Toggles move it to 122.
    for (const Case& c : cases) {
        delete root.firstChild;
        auto* b = new IGCoolButton(1, &root, {100, 100, 60, 20}, "AB");
        b->toggle = c.toggle;
        b->checked = c.checked;
        b->state = c.held;
        b->actAsTab = c.actAsTab;
        b->active = c.active;
        std::vector<Quad> qs = paint();
        std::vector<uint32_t> frame;
        std::vector<Quad> glyphs;
        // Textured quads are caption glyphs; the rest are frame and box fills, compared by colour.
        for (const Quad& q : qs)
            (q.textured ? glyphs.push_back(q) : frame.push_back(q.colour));
        EXPECT_EQ(frame, c.frameColours) << c.name;
        ASSERT_EQ(glyphs.size(), 2u) << c.name;
        EXPECT_EQ((Point<int>{glyphs[0].at.x, glyphs[0].at.y}), c.caption) << c.name;
        EXPECT_EQ(glyphs[0].colour, c.captionColour) << c.name;
        // For active toggles the first quad is the top edge of the box, as wide as the button is
        // high.
        if (c.toggle && c.active) {
            EXPECT_EQ(qs[0].at, (Rect{100, 100, 20, 1})) << c.name;  // the h x h box
        }
    }
}

TEST_F(PaintCalls, cool_button_pictures_and_overlays)
{
    IGOwnerImageResource standard, pressed, overlay, checkMark;
    standard.open(60, 20);
    pressed.open(60, 20);
    overlay.open(8, 8);
    checkMark.open(4, 4);
    // The caption is empty, so every quad here is a picture.
    auto* b = new IGCoolButton(1, &root, {100, 100, 60, 20}, false, "");
    b->standardPicture = &standard;
    b->pressedPicture = &pressed;
    b->overlayPicture = &overlay;
    b->onOverlayPicture = &checkMark;
    b->overlayPictureOffset = {3, 4};
    // Widths identify the pictures: 60 for the face, 4 for the check mark and 8 for the overlay.
    auto sizes = [&] {
        std::vector<int32_t> out;
        for (const Quad& q : paint())
            out.push_back(q.at.width);
        return out;
    };
    // Unhovered and unchecked, only the standard face is drawn.
    EXPECT_EQ(sizes(), (std::vector<int32_t>{60}));
    root.postMove({110, 110});  // hovered
    b->checked = true;
    EXPECT_EQ(sizes(), (std::vector<int32_t>{60, 4, 8}));
    b->state = true;
    b->overlayWhilePressed = false;
    // Held with overlayWhilePressed off, the overlay goes and the check mark stays.
    EXPECT_EQ(sizes(), (std::vector<int32_t>{60, 4}));
    std::vector<Quad> qs = paint();
    EXPECT_EQ(qs[0].at, (Rect{100, 100, 60, 20}));
}

TEST_F(PaintCalls, image_buttons_show_their_normal_cell_and_the_pressed_one_while_held)
{
    IGOwnerImageResource strip;
    strip.open(32, 16);
    auto* b = new IGImageButton(1, &root, {10, 10, 16, 16});
    // Without an image the button draws nothing.
    EXPECT_TRUE(paint().empty());
    b->setImage(&strip);
    EXPECT_EQ(b->setCell(0, 0), 0);
    b->setCell(1, 1);
    EXPECT_EQ(b->setCell(2, 5), 2);
    std::vector<Quad> qs = paint();
    ASSERT_EQ(qs.size(), 1u);
    EXPECT_FLOAT_EQ(qs[0].u0, 0.0f);
    root.postMove({12, 12});
    root.postPress(platform::keys::MouseLeft);
    root.postDrag({200, 200});
    qs = paint();
    ASSERT_EQ(qs.size(), 1u);
    // Dragged off while held, the button still shows the pressed cell, the second 16-pixel cell at
    // u 16/128, at its own rect.
    EXPECT_FLOAT_EQ(qs[0].u0, 16.0f / 128);
    EXPECT_EQ(qs[0].at, (Rect{10, 10, 16, 16}));
}

TEST_F(PaintCalls, progress_bars_fill_from_the_left_or_the_bottom)
{
    auto* h = new IGHProgressBar(1, &root, {0, 0, 101, 10}, "");
    auto* v = new IGVProgressbar(2, &root, {200, 0, 10, 40}, "");
    h->progress = 50;
    v->progress = 25;
    v->fillColor = 0xF0F0;
    std::vector<Quad> qs = paint();
    ASSERT_EQ(qs.size(), 2u);
    // 101 x 50% = 50.5 gives a width of 50. The vertical bar fills 25% of 40 = 10 pixels up from
    // its bottom, from y 30.
    EXPECT_EQ(qs[0].at, (Rect{0, 0, 50, 10}));
    EXPECT_EQ(qs[1].at, (Rect{200, 30, 10, 10}));
    EXPECT_EQ(qs[1].colour, 0xFF00FF00u);
    IGOwnerImageResource picture;
    picture.open(10, 40);
    // With a picture the fill is textured and takes the picture's top 10 rows, v from 0 to 10/128.
    v->picture = &picture;
    qs = paint();
    ASSERT_EQ(qs.size(), 2u);
    EXPECT_TRUE(qs[1].textured);
    EXPECT_EQ(qs[1].at, (Rect{200, 30, 10, 10}));
    EXPECT_FLOAT_EQ(qs[1].v0, 0.0f);
    EXPECT_FLOAT_EQ(qs[1].v1, 10.0f / 128);
}

TEST_F(PaintCalls, static_text_aligns_its_caption_and_draws_the_shadow_first)
{
    auto* t = new IGStaticText(1, &root, {0, 0, 100, 60}, "AAAAAB");  // 31 x 9
    t->horizontalAlignment = 1;
    struct Case {
        int32_t h, v;
        Point<int> first;
    };
    // Centred: (100 - 31) / 2 = 34 and (60 - 9) / 2 = 25. A value of 2 aligns right and bottom at
    // 69 and 51, and 7 falls back to the top left like 0.
    for (const Case& c : {Case{1, 1, {34, 25}}, Case{0, 0, {0, 0}}, Case{2, 2, {69, 51}}, Case{7, 7, {0, 0}}}) {
        t->horizontalAlignment = c.h;
        t->verticalAlignment = c.v;
        EXPECT_EQ(corners(paint())[0], c.first) << c.h;
    }
    // The shadow keeps textColor as it is when setShadow runs, so it paints blue though the
    // caption is white by then.
    t->textColor = 0xF00F;
    t->setShadow(&font, 1, 1, 0);
    t->textColor = 0xFFFF;
    std::vector<Quad> qs = paint();
    // The six shadow glyphs at offset (1, 1) come first, then the six caption glyphs.
    ASSERT_EQ(qs.size(), 12u);
    EXPECT_EQ((Point<int>{qs[0].at.x, qs[0].at.y}), (Point<int>{1, 1}));
    EXPECT_EQ(qs[0].colour, 0xFF0000FFu);
    EXPECT_EQ(qs[6].colour, 0xFFFFFFFFu);
}

// Twelve one-line items in colour 0xF8E1 in a frameless 100 by 100 list at the root's origin, 156
// pixels of rows.
class ListPaint : public PaintCalls {
protected:
    ListPaint() : store(13)
    {
        list = new IGListBox(1, &root, {0, 0, 100, 100}, 0, false);
        for (int i = 0; i < 12; ++i)
            store.addItem("A", -1, 0, 0xF8E1, nullptr, -1, nullptr, nullptr);
        list->setItemStore(&store);
        list->setShowFrame(false, 0);
    }
    IGListItemStore store;
    IGListBox* list;
};

TEST_F(ListPaint, rows_are_drawn_from_the_scroll_offset_to_the_bottom_and_clipped)
{
    // At offset 20 item 1 starts at y -7, so only the last row of its 8-pixel A shows, 1 high at v
    // 7/128. Item 2 onward start at y 6 and step by 13, and the row at 97 is cut to 3 pixels.
    list->scrollTo(20);
    std::vector<Quad> qs = paint();
    Points expected{{0, 0}};
    for (int y = 6; y <= 97; y += 13)
        expected.push_back({0, y});
    EXPECT_EQ(corners(qs), expected);
    EXPECT_EQ(qs.front().at.height, 1);
    EXPECT_FLOAT_EQ(qs.front().v0, 7.0f / 128);
    EXPECT_EQ(qs.back().at.height, 3);
}

TEST_F(ListPaint, selected_and_hovered_rows_take_their_colours)
{
    list->setSelection(1);
    root.postMove({5, 30});  // row 2
    // The first paint finds row 2 under the mouse at y 30; the second draws it hovered.
    paint();
    std::vector<Quad> qs = paint();  // the hovered row is the one the last drawing found
    EXPECT_EQ(list->hoveredItem, 2);
    ASSERT_GE(qs.size(), 4u);
    EXPECT_EQ(corners({qs[1], qs[2]}), (Points{{0, 13}, {1, 13}}));  // the selection twice, a pixel apart
    // Selected rows use 0xFFC0 and the hovered row 0xFFFF; the rest keep the item colour.
    EXPECT_EQ(qs[1].colour, argb4444ToArgb8888(0xFFC0));
    EXPECT_EQ(qs[3].colour, argb4444ToArgb8888(0xFFFF));
    EXPECT_EQ(qs[0].colour, argb4444ToArgb8888(0xF8E1));
    // With bright highlight the item colour is brightened instead: by 2 for the selection, giving
    // 0xFAF3, and by 1 for the hover, giving 0xF9F2, as brightenColor's cases show.
    list->setBrightHighlight(true);
    qs = paint();
    EXPECT_EQ(qs[1].colour, argb4444ToArgb8888(0xFAF3));
    EXPECT_EQ(qs[3].colour, argb4444ToArgb8888(0xF9F2));
}

TEST_F(ListPaint, a_closed_drop_down_draws_its_header_only)
{
    delete list;
    // Replaced by a drop-down with a 16-pixel header.
    list = new IGListBox(1, &root, {0, 0, 100, 100}, 16, false);
    list->setItemStore(&store);
    list->setDropDownOpen(false);
    list->setSelection(4);
    std::vector<Quad> qs = paint();
    ASSERT_EQ(qs.size(), 5u);  // the frame's four sides and the selected text
    EXPECT_EQ(qs[0].at, (Rect{0, 0, 100, 1}));
    // The header frame is black; the closed list draws no rows, so no row is hovered.
    EXPECT_EQ(qs[0].colour, 0xFF000000u);
    EXPECT_EQ(qs[4].colour, argb4444ToArgb8888(0xFFFF));
    EXPECT_EQ(list->hoveredItem, -1);
}

} // namespace
