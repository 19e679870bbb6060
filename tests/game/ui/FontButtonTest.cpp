// The font button's five faces: which pictures it draws in which state, and
// in which face's font, colours and shadow its caption follows.
#include "PaintRig.h"

#include "game/ui/IGFontButton.h"
#include "game/ui/IGImageResource.h"
#include "platform/Window.h"

namespace {

// ARGB4444 as the drawing context hands it to the driver.
uint32_t argb(uint16_t c)
{
    uint32_t out = 0;
    // Each nibble, from alpha down to blue, is widened to a byte by multiplying by 0x11, so 0xF00F
    // becomes 0xFF0000FF.
    for (int shift = 12; shift >= 0; shift -= 4)
        out = (out << 8) | ((c >> shift) & 0xF) * 0x11;
    return out;
}

// Gives each face of a 60 x 20 button at (100, 100) its own picture width and caption colour, so
// one paint shows which face supplied each part.
class FontButtonFaces : public PaintCalls {
protected:
    FontButtonFaces()
    {
        // Face f: a picture f + 10 wide at (f, 0) and a caption in colour 0xF100 * (f + 1).
        for (int32_t f = 0; f < IGFontButton::FACE_COUNT; ++f) {
            // Pictures are 4 pixels high, which is how look() tells them apart from glyph quads.
            pictures[f].open(10 + f, 4);
            button->setFacePicture(f, {f, 0}, &pictures[f]);
            // Every face shares the rig's font but has its own text colour and no shadow.
            button->setFaceStyle(f, {0, 0}, &font, colour(f), {0, 0}, nullptr, -1);
        }
    }
    // A distinct value for each face. Faces 1 to 4 exceed 16 bits, so painted colours are compared
    // through uint16_t(colour(f)), while stored colours are compared whole.
    static int32_t colour(int32_t face) { return 0xF100 * (face + 1); }
    // (110, 110) lies inside the button's rectangle and (10, 10) lies outside it.
    void hover(bool on) { root.postMove(on ? Point<int>{110, 110} : Point<int>{10, 10}); }

    // Widths of the pictures drawn, and the colour of the caption's first glyph (0 without caption).
    struct Seen {
        std::vector<int32_t> pictures;
        uint32_t caption = 0;
    };
    // Quads of height 4 are pictures, recorded by width, which is 10 plus the face number. The
    // first other quad is taken as the caption's first glyph.
    Seen look()
    {
        Seen out;
        for (const Quad& q : paint()) {
            if (q.at.height == 4)
                out.pictures.push_back(q.at.width);
            else if (!out.caption)
                out.caption = q.colour;
        }
        return out;
    }

    IGOwnerImageResource pictures[IGFontButton::FACE_COUNT];
    // The caption is "AB", and the button starts unchecked.
    IGFontButton* button = new IGFontButton(5, &root, {100, 100, 60, 20}, false, "AB");
};

TEST_F(FontButtonFaces, a_new_button_is_an_unchecked_or_checked_toggle_without_frame_that_shows_hover_while_held)
{
    for (bool initially : {false, true}) {
        auto* made = new IGFontButton(1, &root, {0, 0, 10, 10}, initially, "");
        IGFontButton& b = *made;
        EXPECT_TRUE(b.toggle);
        EXPECT_EQ(b.checked, initially);
        EXPECT_FALSE(b.state);
        EXPECT_FALSE(b.actAsTab);
        EXPECT_TRUE(b.hoverOverlay);
        EXPECT_FALSE(b.showFrame);
        EXPECT_TRUE(b.hoveredWhilePressed);
        for (const IGFontButton::FaceStyle& f : b.faces) {
            EXPECT_EQ(f.picture, nullptr);
            EXPECT_EQ(f.font, nullptr);
            EXPECT_EQ(f.shadowFont, nullptr);
            EXPECT_EQ(f.textColor, 0xFFFFu);
            EXPECT_EQ(f.shadowColor, 0xFFFFu);
            EXPECT_EQ(f.textOffset, (Point<int>{0, 0}));
        }
        b.setShowFrame(true);
        EXPECT_TRUE(b.showFrame);
        // Besides its other effects, setAlwaysHovered clears showFrame.
        b.setAlwaysHovered();
        EXPECT_FALSE(b.showFrame);
        delete made;
    }
}

TEST_F(FontButtonFaces, the_face_follows_activity_press_check_act_as_tab_and_hover)
{
    struct Case {
        const char* name;
        bool active, checked, held, actAsTab, hovered, hoveredWhilePressed;
        std::vector<int32_t> pictures;
        int32_t captionFace;
    };
    // As the rows assert, hover adds face 2's picture over the base and takes its caption style.
    // Held uses face 1, except that a tab shows face 3 only when checked. A checked button that is
    // not a tab looks normal. Inactive shows face 4 and ignores hover, though a checked tab keeps
    // face 3. hoveredWhilePressed false drops the hover overlay while held.
    const Case cases[] = {
        {"normal", true, false, false, false, false, true, {10}, 0},
        {"hovered", true, false, false, false, true, true, {10, 12}, 2},
        {"held", true, false, true, false, false, true, {11}, 1},
        {"held and hovered", true, false, true, false, true, true, {11, 12}, 2},
        {"held and hovered, no hover while held", true, false, true, false, true, false, {11}, 1},
        {"checked push look", true, true, false, false, false, true, {10}, 0},
        {"tab checked", true, true, false, true, false, true, {13}, 3},
        {"tab held checked", true, true, true, true, false, true, {13}, 3},
        {"tab held unchecked", true, false, true, true, false, true, {10}, 0},
        {"inactive", false, false, false, false, false, true, {14}, 4},
        {"inactive hovered", false, false, false, false, true, true, {14}, 4},
        {"inactive checked tab", false, true, false, true, false, true, {13}, 3},
    };
    // The state is written straight into the fields and the pointer is moved before each paint, so
    // every row starts from the same state without any clicks.
    for (const Case& c : cases) {
        button->active = c.active;
        button->checked = c.checked;
        button->state = c.held;
        button->actAsTab = c.actAsTab;
        button->hoveredWhilePressed = c.hoveredWhilePressed;
        hover(c.hovered);
        Seen seen = look();
        EXPECT_EQ(seen.pictures, c.pictures) << c.name;
        EXPECT_EQ(seen.caption, argb(uint16_t(colour(c.captionFace)))) << c.name;
    }
}

TEST_F(FontButtonFaces, pictures_sit_at_their_positions_and_the_caption_is_centred)
{
    // Face 0's picture becomes the 12-wide one, placed 3 right and 4 down from the button's
    // corner.
    button->setNormalPicture({3, 4}, &pictures[2]);
    std::vector<Quad> qs = paint();
    ASSERT_EQ(qs.size(), 3u);
    EXPECT_EQ(qs[0].at, (Rect{103, 104, 12, 4}));
    // "AB" is 11 x 9: (60 - 11) / 2 and (20 - 9) / 2, rounded down.
    EXPECT_EQ(qs[1].at, (Rect{124, 105, 5, 8}));
    // B starts where A's 5-pixel width ends: 124 + 5.
    EXPECT_EQ(qs[2].at.x, 129);
}

TEST_F(FontButtonFaces, a_hovered_face_without_font_hides_the_caption_and_an_empty_caption_draws_no_text)
{
    button->setFaceStyle(IGFontButton::FACE_HOVERED, {0, 0}, nullptr, -1, {0, 0}, nullptr, -1);
    // With a null font, the hovered face still draws its picture but reports NO_CAPTION. Hovering
    // then shows both pictures and no glyph.
    EXPECT_EQ(button->drawFacePicture(IGFontButton::FACE_HOVERED, PaintContext{}), IGFontButton::NO_CAPTION);
    hover(true);
    Seen seen = look();
    EXPECT_EQ(seen.pictures, (std::vector<int32_t>{10, 12}));
    EXPECT_EQ(seen.caption, 0u);
    hover(false);
    // An empty caption draws no text even on the normal face, which does have a font.
    button->caption.clear();
    seen = look();
    EXPECT_EQ(seen.pictures, (std::vector<int32_t>{10}));
    EXPECT_EQ(seen.caption, 0u);
}

TEST_F(FontButtonFaces, the_shadow_is_drawn_first_at_its_own_offset_in_its_own_colour)
{
    FixtureFont shadow;
    button->setFacePicture(IGFontButton::FACE_NORMAL, {0, 0}, nullptr);
    button->setFaceStyle(IGFontButton::FACE_NORMAL, {1, -1}, &font, 0xF0F0, {2, 3}, &shadow, 0xF00F);
    std::vector<Quad> qs = paint();
    ASSERT_EQ(qs.size(), 4u);
    // With the picture removed, the four quads are the shadow's two glyphs and then the text's
    // two. From the centred origin (124, 105), the shadow sits at +(2, 3) = (126, 108) and the
    // text at +(1, -1) = (125, 104).
    EXPECT_EQ((Point<int>{qs[0].at.x, qs[0].at.y}), (Point<int>{126, 108}));
    EXPECT_EQ(qs[0].colour, argb(0xF00F));
    EXPECT_EQ(qs[1].colour, argb(0xF00F));
    EXPECT_EQ((Point<int>{qs[2].at.x, qs[2].at.y}), (Point<int>{125, 104}));
    EXPECT_EQ(qs[2].colour, argb(0xF0F0));
}

TEST_F(FontButtonFaces, negative_colours_keep_each_faces_colour_and_the_hovered_style_touches_face_2_only)
{
    FixtureFont other;
    button->faces[IGFontButton::FACE_PRESSED].shadowColor = 0xF222;
    // setStyle writes the font and offsets into every face. A colour of -1 leaves each face's own
    // text and shadow colour, as the preset 0xF222 on face 1 shows.
    button->setStyle({0, 0}, &other, -1, {-1, -1}, nullptr, -1);
    for (int32_t f = 0; f < IGFontButton::FACE_COUNT; ++f) {
        EXPECT_EQ(button->faces[f].font, &other) << f;
        EXPECT_EQ(button->faces[f].textColor, uint32_t(colour(f))) << f;
        EXPECT_EQ(button->faces[f].shadowOffset, (Point<int>{-1, -1})) << f;
    }
    EXPECT_EQ(button->faces[IGFontButton::FACE_PRESSED].shadowColor, 0xF222u);
    // Text and shadow colours are kept or taken each on its own.
    button->setHoveredStyle({2, 2}, &font, 0xF123, {1, 1}, &other, -1);
    // On face 1, the text colour -1 keeps colour(1), while the shadow colour 0xF333 replaces
    // 0xF222.
    button->setFaceStyle(IGFontButton::FACE_PRESSED, {0, 0}, &other, -1, {0, 0}, nullptr, 0xF333);
    for (int32_t f = 0; f < IGFontButton::FACE_COUNT; ++f) {
        const IGFontButton::FaceStyle& s = button->faces[f];
        bool hovered = f == IGFontButton::FACE_HOVERED;
        EXPECT_EQ(s.font, hovered ? &font : &other) << f;
        EXPECT_EQ(s.textColor, hovered ? 0xF123u : uint32_t(colour(f))) << f;
        EXPECT_EQ(s.textOffset, hovered ? (Point<int>{2, 2}) : (Point<int>{0, 0})) << f;
        EXPECT_EQ(s.shadowFont, hovered ? &other : nullptr) << f;
        EXPECT_EQ(s.shadowColor, f == IGFontButton::FACE_PRESSED ? 0xF333u : 0xFFFFu) << f;
    }
}

TEST_F(FontButtonFaces, face_picture_setters_name_normal_hovered_and_checked)
{
    IGOwnerImageResource p;
    // These three setters address faces 0, 2 and 3; faces 1 and 4 keep the pictures set in the
    // constructor.
    button->setNormalPicture({1, 2}, &p);
    button->setHoveredPicture({3, 4}, &p);
    button->setCheckedPicture({5, 6}, &p);
    EXPECT_EQ(button->faces[0].picturePosition, (Point<int>{1, 2}));
    EXPECT_EQ(button->faces[2].picturePosition, (Point<int>{3, 4}));
    EXPECT_EQ(button->faces[3].picturePosition, (Point<int>{5, 6}));
    for (int32_t f : {0, 2, 3})
        EXPECT_EQ(button->faces[f].picture, &p) << f;
    EXPECT_EQ(button->faces[1].picture, &pictures[1]);
    EXPECT_EQ(button->faces[4].picture, &pictures[4]);
}

TEST_F(FontButtonFaces, a_real_click_shows_the_pressed_and_hovered_faces_until_the_release)
{
    hover(true);
    root.postPress(platform::keys::MouseLeft);
    // While the button is pressed under the pointer, face 1's picture shows with the hover
    // overlay, and a drag that stays inside keeps it.
    EXPECT_EQ(look().pictures, (std::vector<int32_t>{11, 12}));
    root.postDrag({112, 112});
    EXPECT_EQ(look().pictures, (std::vector<int32_t>{11, 12}));
    root.postRelease(platform::keys::MouseLeft);
    // The release toggles the button to checked, yet it looks normal because it is not acting as a
    // tab.
    EXPECT_TRUE(button->checked);
    EXPECT_EQ(look().pictures, (std::vector<int32_t>{10, 12}));
    hover(false);
    EXPECT_EQ(look().pictures, (std::vector<int32_t>{10}));
}

} // namespace
