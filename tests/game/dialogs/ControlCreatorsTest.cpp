/*
 * Drives each registered control creator directly on hand-built key/value records and checks the
 * widget it returns, so the key-reading rules of every control type are pinned down without a
 * description file. The Creators fixture fills a registry of its own, loads the standard images
 * and binds the symbol ctl to 77. make looks up the creator by type name, hands it the record and
 * the 800 by 600 dialog root, and casts the result to the expected widget class. Because the
 * record is kept in lastRecord and passed by name, a test can also see the keys a creator writes
 * back into it. Most tests run a table of cases that differ only in one key's spelling, blanks or
 * case.
 */
#include "DialogRig.h"

#include "functional/fs/StringTable.h"
#include "game/dialogs/ControlCreator.h"
#include "game/dialogs/ControlTypeRegistry.h"
#include "game/dialogs/IGCoolImage.h"
#include "game/ui/FontCache.h"
#include "game/ui/ImageCache.h"
#include "game/state/StandardImages.h"
#include "game/ui/IGButtonList.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGCounter.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGFontButton.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGNodeProgressBar.h"
#include "game/ui/IGProgressBar.h"
#include "game/ui/IGPupilList.h"
#include "game/ui/IGSlider.h"
#include "game/ui/IGStaticText.h"
#include "game/ui/IGStatisticForm.h"
#include "game/ui/IGTradeList.h"

#include <cstdlib>

namespace {

class Creators : public DialogRig {
protected:
    Creators()
    {
        // This registry is a member, separate from the controlTypeRegistry() that loadDialog uses,
        // so each test starts from a freshly filled set of creators.
        registerControlCreators(registry);
        // Loaded before any creator runs; the list box cases expect their skin to be
        // standardUiImage.
        loadStandardImages();
        // Control-ID values resolve through this table; the first test gives " \tctl " and expects
        // 77, so blanks and tabs around the name are trimmed before lookup.
        symbols.set("ctl", 77);
    }
    // The widget that the creator of type builds for the record under the dialog root.
    template <class Widget>
    Widget* make(const char* type, KeyValueRecord record)
    {
        // The record is moved into the member and the creator gets that member, so keys a creator
        // adds, such as empty Picture-List and Font-List entries, stay visible to the test
        // afterwards.
        lastRecord = std::move(record);
        ControlCreator* creator = registry.creator(type);
        // EXPECT rather than ASSERT, so an unknown type fails with its name yet the method still
        // returns, and gives null below.
        EXPECT_NE(creator, nullptr) << type;
        IGViewBase* view = creator ? creator->load(dialog, lastRecord, symbols) : nullptr;
        // dynamic_cast gives null both when the creator made no view and when it made another
        // class, so each ASSERT_NE on the result also checks the widget class.
        return dynamic_cast<Widget*>(view);
    }

    ControlTypeRegistry registry;
    DialogSymbolTable symbols;
    KeyValueRecord lastRecord;
    // Parent of every control the tests make; controls pile up as its children across calls to
    // make within one test.
    IGAlphaImage* dialog = new IGAlphaImage(60000, &root, {0, 0, 800, 600}, "");
};

TEST_F(Creators, common_keys_give_id_rectangle_and_are_added_to_the_record)
{
    // Caption and Tool-Tip are given only to show that a plain Component reads neither, so caption
    // and hint stay empty.
    auto* view = make<IGCaptionView>("Component", {{"Control-ID", " \tctl "}, {"Control-Rect", "1 2 3 4"},
                                                   {"Caption", "5400"}, {"Tool-Tip", "5400"}});
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->id, 77);
    EXPECT_EQ(view->rect, (Rect{1, 2, 3, 4}));
    EXPECT_EQ(view->parent, dialog);
    EXPECT_EQ(dialog->firstChild, view);
    EXPECT_EQ(view->caption, "");
    EXPECT_EQ(view->hint, "");
    // These entries were absent from the input, yet the creator writes them into the record with
    // empty values.
    for (const char* key : {"Picture-List", "Font-List"})
        EXPECT_EQ(lastRecord.at(key), "") << key;

    // With no keys at all the id falls back to -1 and the rect to zeros, and all four common keys
    // are still added to the record.
    auto* bare = make<IGCaptionView>("Component", {});
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->id, -1);
    EXPECT_EQ(bare->rect, (Rect{0, 0, 0, 0}));
    for (const char* key : {"Control-ID", "Control-Rect", "Picture-List", "Font-List"})
        EXPECT_EQ(lastRecord.count(key), 1u) << key;
}

TEST_F(Creators, captions_use_only_the_low_16_bits_of_the_text_id)
{
    // 5400 must map to a non-empty string, otherwise the matches below would hold trivially.
    const std::string resources = loadTableString(5400);
    ASSERT_FALSE(resources.empty());
    struct Case {
        const char* caption;  // null: no key
        std::string text;
    };
    // 70936 is 65536 + 5400, so keeping the low 16 bits gives the same string as 5400; 0x1518 is
    // 5400 written in hex but gives nothing, so the id is not read as hex; absent, empty and 0 all
    // give empty text.
    const Case cases[] = {{nullptr, ""}, {"0", ""}, {"", ""}, {"5400", resources}, {"70936", resources},
                          {"0x1518", ""}};
    // The same record goes to three creators, so all three caption readers must agree.
    for (const Case& c : cases) {
        KeyValueRecord record;
        if (c.caption)
            record["Caption"] = c.caption;
        auto* text = make<IGStaticText>("StaticText", record);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->caption, c.text) << (c.caption ? c.caption : "absent");
        auto* button = make<IGCoolButton>("Button", record);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->caption, c.text);
        auto* edit = make<IGEdit>("EditControl", record);
        ASSERT_NE(edit, nullptr);
        // The edit control keeps the caption as its text.
        EXPECT_EQ(edit->getText(), c.text);
    }
}

TEST_F(Creators, buttons_are_toggles_only_with_a_checked_overlay_and_every_picture_sits_at_the_corner)
{
    struct Case {
        const char* pictures;
        const char* showFrame;  // null: no key
        bool toggle;
        bool frame;
    };
    // Toggle depends only on an ovl_checked entry; ovl_marked does not give one. Show-Frame is on
    // when the key is absent, but once present only lowercase yes turns it on (a trailing blank is
    // allowed), while Yes, no or empty turn it off.
    const Case cases[] = {
        {"<ovl_checked 3 4 c.tga>", nullptr, true, true},
        {"<ovl_marked 3 4 m.tga>", "yes", false, true},
        {"", "yes ", false, true},
        {"", "no", false, false},
        {"", "", false, false},
        {"", "Yes", false, false},
    };
    for (const Case& c : cases) {
        KeyValueRecord record{{"Picture-List", c.pictures}};
        if (c.showFrame)
            record["Show-Frame"] = c.showFrame;
        auto* button = make<IGCoolButton>("Button", record);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toggle, c.toggle) << c.pictures;
        // Toggles always start unchecked.
        EXPECT_FALSE(button->checked);
        EXPECT_EQ(button->showFrame, c.frame) << (c.showFrame ? c.showFrame : "absent");
    }
    // Entries with and without coordinates, and with a blank between them, all parse in one list.
    auto* button = make<IGCoolButton>(
        "Button", {{"Picture-List", "<pic_standard 5 6 s.tga><pic_pressed p.tga> <pic_disabled -2 9 d.tga>"},
                   {"Act-As-Tab", "yes"}, {"Tool-Tip", "5400"}, {"Font-List", "<font arial9>"}});
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->standardPicture, loadImage("s.tga"));
    EXPECT_EQ(button->pressedPicture, loadImage("p.tga"));
    EXPECT_EQ(button->disabledPicture, loadImage("d.tga"));
    EXPECT_EQ(button->overlayPicture, nullptr);
    // pic_standard gave 5 6 and pic_disabled -2 9, yet both offsets stay at zero: coordinates in
    // the picture list are read past and not applied.
    EXPECT_EQ(button->standardPictureOffset, (Point<int>{0, 0}));
    EXPECT_EQ(button->disabledPictureOffset, (Point<int>{0, 0}));
    EXPECT_TRUE(button->actAsTab);
    // Unlike Component, the button reads Tool-Tip into hint and Font-List into font.
    EXPECT_EQ(button->hint, loadTableString(5400));
    EXPECT_EQ(button->font, loadFont("arial9"));
    EXPECT_NE(button->font, nullptr);
}

TEST_F(Creators, font_buttons_take_colours_only_with_their_fonts)
{
    BitMapFont* arial = loadFont("arial9");
    ASSERT_NE(arial, nullptr);
    struct Case {
        KeyValueRecord record;
        BitMapFont* font;
        uint32_t colour;       // every face
        uint32_t hoverColour;  // face 2
        bool frame;
    };
    // Text-Color takes effect only alongside a font entry: alone it leaves 0xffff. Even with a
    // font, -1 and 80000000 without 0x leave 0xffff. Hovered-Color reaches the hovered face only
    // with a hoveredFont entry, and that entry gives the other faces no font.
    const Case cases[] = {
        {{{"Text-Color", "0xf00f"}}, nullptr, 0xffff, 0xffff, false},
        {{{"Text-Color", "0xf00f"}, {"Font-List", "<font arial9>"}, {"Show-Frame", "yes"}}, arial, 0xf00f, 0xf00f, true},
        {{{"Text-Color", "-1"}, {"Font-List", "<font arial9>"}, {"Show-Frame", "no"}}, arial, 0xffff, 0xffff, false},
        {{{"Text-Color", "80000000"}, {"Font-List", "<font arial9>"}}, arial, 0xffff, 0xffff, false},
        {{{"Hovered-Color", "0xff00"}, {"Font-List", "<hoveredFont arial9>"}}, nullptr, 0xffff, 0xff00, false},
        {{{"Hovered-Color", "0xff00"}}, nullptr, 0xffff, 0xffff, false},
    };
    for (const Case& c : cases) {
        auto* button = make<IGFontButton>("FontButton", c.record);
        ASSERT_NE(button, nullptr);
        // Font buttons are toggles whatever the record holds, unlike Button.
        EXPECT_TRUE(button->toggle);
        EXPECT_FALSE(button->checked);
        EXPECT_EQ(button->showFrame, c.frame);
        for (int32_t face = 0; face < IGFontButton::FACE_COUNT; ++face) {
            // For the hovered face only the colour is compared; its font is not checked.
            if (face == IGFontButton::FACE_HOVERED) {
                EXPECT_EQ(button->faces[face].textColor, c.hoverColour);
                continue;
            }
            EXPECT_EQ(button->faces[face].font, c.font) << face;
            EXPECT_EQ(button->faces[face].textColor, c.colour) << face;
        }
    }
    // Caption 70936 reduces to 5400 as in the other readers; Picture-List is given, but
    // faces[0].picture stays null, so this creator reads no pictures into the faces.
    auto* button = make<IGFontButton>("FontButton", {{"Caption", "70936"}, {"Tool-Tip", "5400"},
                                                     {"Picture-List", "<pic_standard s.tga>"}});
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->caption, loadTableString(5400));
    EXPECT_EQ(button->hint, loadTableString(5400));
    EXPECT_EQ(button->faces[0].picture, nullptr);
}

TEST_F(Creators, counters_clamp_in_the_constructor_before_the_range_applies)
{
    struct Case {
        KeyValueRecord record;
        int32_t value;
        int32_t figures;
        int32_t maximum;
    };
    // Value 1500 with Range 0 5000 ends at 999: the value is clamped to the default maximum 999 at
    // construction, and raising the maximum afterwards does not restore it. Value 70 with Range 0
    // 50 ends at 50, so a lower range does clamp. -5 becomes 0, and Count-Figures 12 is capped at
    // 10.
    const Case cases[] = {
        {{{"Value", "1500"}, {"Range", "0 5000"}}, 999, 0, 5000},
        {{{"Value", "-5"}}, 0, 0, 999},
        {{{"Value", "250"}, {"Count-Figures", "12"}}, 250, 10, 999},
        {{{"Count-Figures", "3"}, {"Range", "0 50"}, {"Value", "70"}}, 50, 3, 50},
    };
    for (const Case& c : cases) {
        auto* counter = make<IGCounter>("Counter", c.record);
        ASSERT_NE(counter, nullptr);
        EXPECT_EQ(counter->value, c.value);
        EXPECT_EQ(counter->digitCount, c.figures);
        EXPECT_EQ(counter->maximum, c.maximum);
    }
    // Back-Image is trimmed before loading; counters do not read Caption, so caption stays empty.
    auto* counter = make<IGCounter>("Counter", {{"Back-Image", " back.tga "}, {"Act-As-Watch", "yes"},
                                                {"Tool-Tip", "5400"}, {"Caption", "5400"}});
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->backgroundImage, loadImage("back.tga"));
    EXPECT_TRUE(counter->watchMode);
    EXPECT_EQ(counter->hint, loadTableString(5400));
    EXPECT_EQ(counter->caption, "");
}

TEST_F(Creators, edit_controls_apply_their_keys_in_order)
{
    struct Case {
        KeyValueRecord record;
        bool multiLine;
        bool lineNumbers;
        bool textBox;
    };
    // Together the cases require Multi-Line first, then Act-as-TextBox, whose mere presence (even
    // as no) turns multi-line back on, then ShowLineNr, which only takes effect while multi-line
    // holds.
    const Case cases[] = {
        {{{"Multi-Line", "no"}, {"ShowLineNr", "yes"}}, false, false, false},
        {{{"Multi-Line", "no"}, {"ShowLineNr", "yes"}, {"Act-as-TextBox", "no"}}, true, true, false},
        {{{"Multi-Line", "no"}, {"Act-as-TextBox", "yes"}}, true, false, true},
        {{{"ShowLineNr", "yes"}}, true, true, false},
    };
    for (const Case& c : cases) {
        auto* edit = make<IGEdit>("EditControl", c.record);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->multiLine, c.multiLine);
        EXPECT_EQ(edit->showLineNumbers, c.lineNumbers);
        EXPECT_EQ(edit->actAsTextBox, c.textBox);
    }
    // An empty Text-Color reads as 0, and Show-Frame no also sets frameColor to 0x2000.
    auto* edit = make<IGEdit>("EditControl", {{"Filter", "Numeric"}, {"WrapMode", "word"}, {"Text-Color", ""},
                                              {"Show-Frame", "no"}, {"Alignment", "center"}});
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->filterMode, 10);
    EXPECT_EQ(edit->wrapMode, 1);
    EXPECT_EQ(edit->textColor, 0u);
    EXPECT_FALSE(edit->showFrame);
    EXPECT_EQ(edit->frameColor, 0x2000);
    EXPECT_EQ(edit->alignment, 3);
    // Numeric and " numeric", and word and WORD, give different mode numbers, so these words are
    // matched exactly, with case and blanks counting.
    edit = make<IGEdit>("EditControl", {{"Filter", " numeric"}, {"WrapMode", "WORD"}, {"Password", "yes"}});
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->filterMode, 2);
    EXPECT_EQ(edit->wrapMode, 3);
    EXPECT_TRUE(edit->password);
}

TEST_F(Creators, edit_lengths_take_the_larger_number_as_maximum_even_when_huge)
{
    struct Case {
        const char* setLen;
        int32_t maximum;
        int32_t minimum;
    };
    // 5 10 gives maximum 10 and minimum 10, and 30 4 gives maximum 30 and minimum 4, so the
    // minimum is the second number and the maximum the larger of both; an empty value gives zeros.
    const Case cases[] = {
        {"20", 20, 0}, {"5 10", 10, 10}, {"30 4", 30, 4}, {"", 0, 0}, {"2000000000", 2000000000, 0},
    };
    for (const Case& c : cases) {
        auto* edit = make<IGEdit>("EditControl", {{"SetLen", c.setLen}});
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->maxLength, c.maximum) << c.setLen;
        EXPECT_EQ(edit->minLength, c.minimum) << c.setLen;
        // A maximum of 2000000000 must not make the text buffer reserve that much: capacity stays
        // under 1 MiB.
        EXPECT_LT(edit->text.capacity(), 1u << 20) << c.setLen;
    }
}

TEST_F(Creators, only_one_blank_before_yes_makes_a_closed_drop_down_list)
{
    struct Case {
        const char* dropDown;
        int32_t height;
    };
    // Only exactly one leading blank before lowercase yes closes the list; no blank, two blanks, a
    // trailing blank or Yes all leave it open with dropDownHeight 0.
    const Case cases[] = {{" yes", 16}, {"yes", 0}, {"  yes", 0}, {" yes ", 0}, {" Yes", 0}};
    for (const Case& c : cases) {
        auto* list = make<IGListBox>("VListBox", {{"Drop-Down", c.dropDown}, {"Control-Rect", "0 0 100 80"}});
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->dropDownHeight, c.height) << '"' << c.dropDown << '"';
        EXPECT_EQ(list->isOpen, c.height == 0) << '"' << c.dropDown << '"';
        // A closed drop-down shrinks the rect height from 80 to its 16-pixel height; an open list
        // keeps the record's 80.
        EXPECT_EQ(list->rect.height, c.height ? 16 : 80) << '"' << c.dropDown << '"';
        EXPECT_EQ(list->skinImage, standardUiImage);
    }
}

TEST_F(Creators, the_trade_switch_wins_over_the_pupil_switch_and_only_pupil_lists_read_their_bar)
{
    struct Case {
        KeyValueRecord record;
        const char* kind;
    };
    // Is-Trade-List yes wins even when Is-Pupil-List is also yes; a trailing blank after yes still
    // counts, Yes does not.
    const Case cases[] = {
        {{{"Is-Trade-List", "yes"}, {"Is-Pupil-List", "yes"}, {"ProgressBar-Image", "bar.tga"}}, "trade"},
        {{{"Is-Trade-List", "yes "}}, "trade"},
        {{{"Is-Pupil-List", "yes"}, {"ProgressBar-Image", " bar.tga "}}, "pupil"},
        {{{"Is-Trade-List", "Yes"}, {"Is-Pupil-List", "no"}, {"ProgressBar-Image", "bar.tga"}}, "plain"},
    };
    for (const Case& c : cases) {
        auto* list = make<IGListBox>("VListBox", c.record);
        ASSERT_NE(list, nullptr);
        auto* pupils = dynamic_cast<IGPupilList*>(list);
        const char* kind = dynamic_cast<IGTradeList*>(list) ? "trade" : pupils ? "pupil" : "plain";
        EXPECT_STREQ(kind, c.kind);
        // Only a pupil list reads ProgressBar-Image, trimmed in the third case; a trade list given
        // that key is not checked for it.
        if (pupils) {
            EXPECT_EQ(pupils->segmentImage, loadImage("bar.tga"));
        }
        EXPECT_EQ(list->skinImage, standardUiImage);
    }
}

TEST_F(Creators, list_box_borders_icons_and_margins)
{
    struct Case {
        const char* noBorder;  // null: no key
        bool frame;
        uint16_t colour;
    };
    // With no No-Border key the frame shows and frameColor is 0; once the key is present,
    // frameColor becomes 0x2000 whatever the value, and only yes removes the frame.
    const Case cases[] = {{nullptr, true, 0}, {"yes", false, 0x2000}, {"no", true, 0x2000}};
    for (const Case& c : cases) {
        KeyValueRecord record;
        if (c.noBorder)
            record["No-Border"] = c.noBorder;
        auto* list = make<IGListBox>("VListBox", record);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->showFrame, c.frame);
        EXPECT_EQ(list->frameColor, c.colour);
    }
    auto* list = make<IGListBox>("VListBox", {{"Icon-Size", "16 16"}, {"Text-Distance", "3"},
                                              {"Icon-Image", "icons.tga"}, {"Caption", "5400"}});
    ASSERT_NE(list, nullptr);
    // The Icon-Size width 16 becomes the left margin, and Text-Distance 3 becomes both the top and
    // bottom margins; list boxes do not read Caption.
    EXPECT_EQ(list->marginLeft, 16);
    EXPECT_EQ(list->marginTop, 3);
    EXPECT_EQ(list->marginBottom, 3);
    EXPECT_EQ(list->iconImage, loadImage("icons.tga"));
    EXPECT_EQ(list->caption, "");
}

TEST_F(Creators, static_text_alignment_words_and_shadows)
{
    struct Case {
        KeyValueRecord record;
        int32_t horizontal;
        int32_t vertical;
    };
    // Both keys share one word list: HAlligment accepts bottom and VAlligment accepts left and
    // right, giving 0, 1 or 2 by word rather than by axis. Matching is case-sensitive (Center
    // gives the default 0), but blanks around the word are trimmed, and an empty word leaves the
    // vertical default 1.
    const Case cases[] = {
        {{{"HAlligment", "center"}}, 1, 1},       {{{"HAlligment", "Center"}}, 0, 1},
        {{{"HAlligment", "bottom"}}, 2, 1},       {{{"VAlligment", "left"}}, 0, 0},
        {{{"VAlligment", " right "}}, 0, 2},      {{{"VAlligment", ""}}, 0, 1},
    };
    for (const Case& c : cases) {
        auto* text = make<IGStaticText>("StaticText", c.record);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->horizontalAlignment, c.horizontal);
        EXPECT_EQ(text->verticalAlignment, c.vertical);
    }
    BitMapFont* arial = loadFont("arial9");
    ASSERT_NE(arial, nullptr);
    // Without a shadow entry, Shadow-Pos and Shadow-Color are ignored and the first font entry
    // becomes the font.
    auto* plain = make<IGStaticText>("StaticText", {{"Shadow-Pos", "5 5"}, {"Shadow-Color", "0xf000"},
                                                    {"Font-List", "<font arial9><font other>"}});
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->shadowFont, nullptr);
    EXPECT_EQ(plain->font, arial);
    // With only a shadow font, the offset defaults to 2 2 and the shadow colour copies Text-Color.
    auto* shadowed = make<IGStaticText>("StaticText", {{"Text-Color", "0xff00"}, {"Font-List", "<shadow arial9>"}});
    ASSERT_NE(shadowed, nullptr);
    EXPECT_EQ(shadowed->shadowFont, arial);
    EXPECT_EQ(shadowed->shadowOffset, (Point<int>{2, 2}));
    EXPECT_EQ(shadowed->shadowColor, 0xff00u);
    EXPECT_EQ(shadowed->textColor, 0xff00u);
    // Explicit shadow values win, a negative offset included, and textColor keeps its 0xffff
    // default.
    auto* coloured = make<IGStaticText>("StaticText", {{"Shadow-Color", "0xf000"}, {"Shadow-Pos", "-1 3"},
                                                       {"Font-List", "<shadow arial9>"}});
    ASSERT_NE(coloured, nullptr);
    EXPECT_EQ(coloured->shadowColor, 0xf000u);
    EXPECT_EQ(coloured->shadowOffset, (Point<int>{-1, 3}));
    EXPECT_EQ(coloured->textColor, 0xffffu);
}

TEST_F(Creators, pictures_sliders_and_scroll_bars)
{
    // Arrows with a capital Yes leaves arrows off; slot and thumb entries load whether or not they
    // carry coordinates.
    auto* slider = make<IGSlider>("VSlider", {{"Picture-List", "<slot 3 4 track.tga><thumb t.tga>"},
                                              {"Arrows", "Yes"}});
    ASSERT_NE(slider, nullptr);
    EXPECT_TRUE(slider->vertical);
    EXPECT_FALSE(slider->showArrows);
    EXPECT_EQ(slider->slotImage, loadImage("track.tga"));
    EXPECT_EQ(slider->thumbImage, loadImage("t.tga"));
    auto* plainThumb = make<IGSlider>("HSlider", {{"Arrows", "yes"}});
    ASSERT_NE(plainThumb, nullptr);
    EXPECT_FALSE(plainThumb->vertical);
    EXPECT_TRUE(plainThumb->showArrows);
    // With no thumb picture, the thumb length defaults to 10.
    EXPECT_EQ(plainThumb->thumbLength, 10);
    EXPECT_EQ(plainThumb->thumbImage, nullptr);
    // Scroll bars ignore Picture-List even when it holds the same entries a slider reads.
    auto* scroll = make<IGSlider>("HScrollBar", {{"Picture-List", "<slot track.tga><thumb t.tga>"}});
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->slotImage, nullptr);
    EXPECT_EQ(scroll->thumbImage, nullptr);
    // VScrollBar builds a static text rather than a slider, with the caption VSCROLLBAR.
    auto* vscroll = make<IGStaticText>("VScrollBar", {{"Control-Rect", "1 1 10 100"}});
    ASSERT_NE(vscroll, nullptr);
    EXPECT_EQ(vscroll->caption, "VSCROLLBAR");

    auto* image = make<IGAlphaImage>("Image", {{"Picture-List", "<image 1 1 ui.tga>"}});
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->image, loadImage("ui.tga"));
    // pic_overlay is not ovl_checked, so the cool image is no toggle; it reads no Caption either.
    auto* cool = make<IGCoolImage>("CoolImage", {{"Picture-List", "<pic_overlay o.tga>"}, {"Caption", "5400"}});
    ASSERT_NE(cool, nullptr);
    EXPECT_EQ(cool->standardPicture, nullptr);
    EXPECT_EQ(cool->overlayPicture, loadImage("o.tga"));
    EXPECT_EQ(cool->caption, "");
    EXPECT_FALSE(cool->toggle);
    // The invisible button reads Caption, unlike Component and CoolImage.
    auto* invisible = make<IGButton>("InvisibleButton", {{"Act-As-Tab", "yes"}, {"Caption", "5400"}});
    ASSERT_NE(invisible, nullptr);
    EXPECT_TRUE(invisible->actAsTab);
    EXPECT_EQ(invisible->caption, loadTableString(5400));
}

TEST_F(Creators, background_components_give_the_root_its_picture_and_make_no_view)
{
    int before = childCount(dialog);
    // Each call returns null; the first two set the root's image in turn, so the later second.tga
    // wins, and the <other> entry changes nothing.
    EXPECT_EQ(make<IGViewBase>("BackgroundComponent", {{"Picture-List", "<image 0 0 first.tga>"}}), nullptr);
    EXPECT_EQ(make<IGViewBase>("BackgroundComponent", {{"Picture-List", "<image second.tga>"}}), nullptr);
    EXPECT_EQ(make<IGViewBase>("BackgroundComponent", {{"Picture-List", "<other third.tga>"}}), nullptr);
    EXPECT_EQ(dialog->image, loadImage("second.tga"));
    // No background record adds a child.
    EXPECT_EQ(childCount(dialog), before);
}

TEST_F(Creators, progress_bars_and_button_lists)
{
    auto* withFont = make<IGHProgressBar>("ProgressBar", {{"Font-List", "<font arial9>"}});
    // HProgressBar takes no font from Font-List, so its font matches that of a bar built directly
    // with the constructor.
    auto* plain = make<IGHProgressBar>("HProgressBar", {{"Font-List", "<font arial9>"}});
    ASSERT_NE(withFont, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(withFont->font, loadFont("arial9"));
    // Built with the constructor only to read its default font; it becomes one more child of
    // dialog.
    auto* fresh = new IGHProgressBar(1, dialog, {0, 0, 10, 10}, "");
    EXPECT_EQ(plain->font, fresh->font);
    auto* vertical = make<IGVProgressbar>("VProgressBar", {{"Picture-List", "<image 2 2 bar.tga>"}});
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(vertical->picture, loadImage("bar.tga"));
    // With no keys, a node bar has zero nodes and zero progress.
    auto* nodes = make<IGNodeProgressBar>("NodeProgressBar", {});
    ASSERT_NE(nodes, nullptr);
    EXPECT_EQ(nodes->nodeCount, 0);
    EXPECT_EQ(nodes->progress, 0);

    // Design-Spot-Pos without Design-Spot-Id leaves the index at -1, and giving Progressbar-Size
    // turns progress bars on.
    auto* list = make<IGButtonList>("ButtonList", {{"Design-Spot-Pos", "5 5"}, {"Label-Alignment", "Left"},
                                                   {"Progressbar-Size", "4 9"}, {"Button-Size", "40 40"},
                                                   {"Show-Frame", "no"}});
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->designSpotIndex, -1);
    EXPECT_EQ(list->labelAlignment, 1);
    EXPECT_TRUE(list->progressBarsOn);
    EXPECT_EQ(list->progressPos, (Point<int>{16, 0}));
    EXPECT_EQ(list->progressSize, (Point<int>{4, 9}));
    EXPECT_EQ(list->labelPos, (Point<int>{0, 28}));
    EXPECT_FALSE(list->labelsOn);
    EXPECT_FALSE(list->showFrame);
    // With Design-Spot-Id 2 the index is set, and the position stays 0 0 because no
    // Design-Spot-Pos is given; the three picture entries fill the glow, check and disabled images
    // in turn.
    list = make<IGButtonList>("ButtonList", {{"Design-Spot-Id", "2"}, {"Label-Alignment", "right"},
                                             {"Picture-List", "<glow g.tga><check c.tga><dis d.tga>"}});
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->designSpotIndex, 2);
    EXPECT_EQ(list->designSpotPos, (Point<int>{0, 0}));
    EXPECT_EQ(list->labelAlignment, 2);
    EXPECT_FALSE(list->progressBarsOn);
    EXPECT_EQ(list->glowImage, loadImage("g.tga"));
    EXPECT_EQ(list->checkImage, loadImage("c.tga"));
    EXPECT_EQ(list->disabledImage, loadImage("d.tga"));
}

TEST_F(Creators, huge_sizes_stay_within_the_widgets_bounds)
{
    // A width and height of 2000000000 are kept in the rect, but the canvas gets no pixel buffer,
    // and clearCanvas must still run on it.
    auto* form = make<IGStatisticForm>("StatisticForm", {{"Control-Rect", "0 0 2000000000 2000000000"}});
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->rect.width, 2000000000);
    ASSERT_NE(form->canvas, nullptr);
    EXPECT_EQ(form->canvas->pixels, nullptr);
    form->clearCanvas();
    // The node count is kept exactly as given, and the node image still loads.
    auto* nodes = make<IGNodeProgressBar>("NodeProgressBar", {{"NodeCount", "2000000000"},
                                                              {"Picture-List", "<image node.tga>"}});
    ASSERT_NE(nodes, nullptr);
    EXPECT_EQ(nodes->nodeCount, 2000000000);
    EXPECT_EQ(nodes->progress, 0);
    EXPECT_NE(nodes->nodeImage, nullptr);

    // Margins of a list that the sanitizer would stop on once summed.
    for (const char* distance : {"2000000000", "-2000000000", "1073741825"}) {
        // 1073741825 doubled is 2147483650, past the 32-bit maximum 2147483647, so adding top and
        // bottom would overflow; each margin must end within plus or minus 0x7FFF, the two must
        // stay equal, and drawing must run with them.
        auto* list = make<IGListBox>("VListBox", {{"Text-Distance", distance}, {"Control-Rect", "0 0 100 80"}});
        ASSERT_NE(list, nullptr) << distance;
        EXPECT_LE(std::abs(list->marginTop), 0x7FFF) << distance;
        EXPECT_EQ(list->marginBottom, list->marginTop) << distance;
        list->drawList();
    }
}

} // namespace
