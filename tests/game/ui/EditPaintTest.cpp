// What the edit control hands the driver through the real drawing context.
#include "ProbeView.h"

#include "fixtures/FixedFont.h"
#include "fixtures/RecordingDriver.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "functional/render/Vertex.h"
#include "game/ui/IGEdit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The edit control's quads: solid ones as (rect, colour), glyphs as their screen cell.
struct Drawn {
    std::vector<std::pair<Rect, uint32_t>> solid;
    std::vector<Rect> glyphs;
};

class EditPaint : public testing::Test {
protected:
    EditPaint()
    {
        painter.setDisplaySize(400, 300);
        painter.init(&driver);
        root.setPaintDevice(&painter);
        edit = new IGEdit(5, &root, {10, 10, 100, 40}, "");
        edit->setFont(font, true);
    }
    ~EditPaint() override
    {
        delete edit;
        delete font;
    }
    Drawn paint()
    {
        driver.primitives.clear();
        root.repaint();
        Drawn out;
        for (const auto& p : driver.primitives) {
            if (p.vertices.size() != 4)
                continue;
            const TexturedVertex& a = p.vertices[0];
            const TexturedVertex& d = p.vertices[3];
            const bool textured = p.format == VERTEX_FORMAT_TEXTURED;
            const float shift = textured ? 0.5f : 0.0f;  // pictures sit half a pixel up and left
            const int32_t x = int32_t(std::lround(a.x + shift)), y = int32_t(std::lround(a.y + shift));
            const Rect r{x, y, int32_t(std::lround(d.x + shift)) - x, int32_t(std::lround(d.y + shift)) - y};
            if (textured)
                out.glyphs.push_back(r);
            else
                out.solid.push_back({r, a.colour});
        }
        return out;
    }

    RecordingDriver driver;
    InGamePainterEnvironment painter;
    IGViewEnvironment root{{0, 0, 400, 300}};
    BitMapFont* font = makeFixedFont("?");
    IGEdit* edit;
};

TEST_F(EditPaint, the_black_frame_comes_first_and_the_fill_over_it)
{
    edit->setShowFrame(true, 0xF00F);
    Drawn d = paint();
    ASSERT_EQ(d.solid.size(), 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d.solid[size_t(i)].second, 0xFF000000u);
    EXPECT_EQ(d.solid[0].first, (Rect{10, 10, 100, 1}));
    EXPECT_EQ(d.solid[4].first, (Rect{10, 10, 100, 40}));
    EXPECT_EQ(d.solid[4].second, 0xFF0000FFu);
    edit->setShowFrame(true, 0);
    EXPECT_EQ(paint().solid.size(), 4u);
}

TEST_F(EditPaint, right_alignment_ends_one_left_margin_short_of_the_right_margin)
{
    edit->setText("ab", true);
    edit->setAlignment(2, true);
    Drawn d = paint();
    ASSERT_EQ(d.glyphs.size(), 2u);
    // The layout ended at 4 + 12: the line starts at 100 - 4 - 4 - 16.
    EXPECT_EQ(d.glyphs[0], (Rect{10 + 76, 14, 6, 10}));
    EXPECT_EQ(d.glyphs[1].x, 10 + 82);
}

TEST_F(EditPaint, insert_cursor_is_a_bar_and_overwrite_cursor_a_box_each_with_a_shadow)
{
    edit->setText("abc", true);
    edit->moveCursor(1, 1, true, true);
    root.setFocus(edit);
    Drawn d = paint();
    // Shadow {x + 2, y + 1, 2, 10} at alpha 7, then the bar {x, y, 1, 10} in the text colour.
    ASSERT_EQ(d.solid.size(), 8u);
    EXPECT_EQ(d.solid[0].first, (Rect{10 + 10 + 2, 15, 2, 1}));
    EXPECT_EQ(d.solid[0].second >> 24, 0x77u);
    EXPECT_EQ(d.solid[4].first, (Rect{10 + 10, 14, 1, 1}));
    EXPECT_EQ(d.solid[5].first, (Rect{10 + 10, 14, 1, 10}));
    EXPECT_EQ(d.solid[5].second, 0xFFFFFFFFu);
    edit->setInsertMode(false);
    d = paint();
    ASSERT_EQ(d.solid.size(), 8u);
    EXPECT_EQ(d.solid[0].first, (Rect{22, 15, 6, 1}));   // shadow as wide as the glyph
    EXPECT_EQ(d.solid[4].first, (Rect{20, 14, 5, 1}));   // the box one pixel narrower
    root.setFocus(nullptr);
    EXPECT_TRUE(paint().solid.empty());
}

TEST_F(EditPaint, a_missing_glyph_without_a_question_mark_ends_the_painting)
{
    edit->setText("a\xE9z", true);
    // The fixed font here has no '?': painting stops at the first character without a glyph.
    font->glyphIndex[0xE9] = -1;
    Drawn d = paint();
    EXPECT_EQ(d.glyphs.size(), 1u);
}

TEST_F(EditPaint, a_missing_glyph_draws_as_question_mark)
{
    BitMapFont* withMark = makeFixedFont();
    withMark->glyphIndex[0xE9] = -1;
    edit->setFont(withMark, true);
    edit->setText("a\xE9z", true);
    Drawn d = paint();
    ASSERT_EQ(d.glyphs.size(), 3u);
    EXPECT_EQ(d.glyphs[1].x, 10 + 4 + 6);
    edit->setFont(font, false);
    delete withMark;
}

} // namespace
