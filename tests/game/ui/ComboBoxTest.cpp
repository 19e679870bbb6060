// The combo box on the sample data's font and pictures: its geometry, opening
// and closing, selection by index and by text, and what reaches its parent.
#include "EditRig.h"

#include "fixtures/PackedSampleData.h"
#include "game/ui/FontCache.h"
#include "game/ui/ImageCache.h"
#include "game/ui/IGComboBox.h"
#include "game/ui/IGFontButton.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGSlider.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

namespace {

namespace keys = platform::keys;

// Pictures are compared by pointer, so these checks rely on the image cache handing back one
// object per name; the fixture's destructor empties that cache.
IGImageResourceBase* picture(const char* name)
{
    return loadImage(name);
}

using Codes = std::vector<int32_t>;

class ComboBoxes : public testing::Test {
protected:
    // The fixture's combo box is built with style 0, and the log is cleared so construction notes
    // are not counted.
    ComboBoxes() : store(13)
    {
        combo = make(0);
        rig.log.clear();
    }
    ~ComboBoxes() override
    {
        // The root is deleted and nulled before the image and font caches are emptied.
        delete rig.root;
        rig.root = nullptr;
        clearImageCache();
        flushFonts();
    }
    IGComboBox* make(int32_t style)
    {
        return new IGComboBox(7, rig.dialog, {10, 10, 100, 100}, 16, style);
    }
    void fill(std::initializer_list<const char*> texts)
    {
        for (const char* t : texts)
            store.addItem(t, -1, 0, 0xFFFF, nullptr, -1, nullptr, nullptr);
    }
    // What the dialog heard from the combo box, in order.
    Codes heard() const
    {
        Codes out;
        const std::string prefix = "dialog:notify 7 ";
        // Each dialog line for id 7 yields the code that follows the prefix; lines from other
        // views or ids are skipped.
        for (const auto& c : rig.log.calls)
            if (c.rfind(prefix, 0) == 0)
                out.push_back(std::stoi(c.substr(prefix.size())));
        return out;
    }
    // A click at a point of the combo box's own coordinates.
    void click(Point<int> at, int32_t button = platform::keys::MouseLeft)
    {
        // Adding the rect origin turns the combo box's coordinates into its parent's; a move
        // precedes the press so the target is hovered.
        const int32_t x = combo->rect.x + at.x, y = combo->rect.y + at.y;
        rig.send(platform::WindowEventType::MouseMove, 0, 0, x, y);
        rig.send(platform::WindowEventType::ButtonDown, button, 0, x, y);
        rig.send(platform::WindowEventType::ButtonUp, button, 0, x, y);
    }

    PackedSampleData data;
    EditRig rig;
    IGListItemStore store;
    IGComboBox* combo;
};

TEST_F(ComboBoxes, each_style_places_field_button_and_list_and_sets_the_closed_height)
{
    struct Case {
        int32_t style;
        Rect edit, button, list;
        int32_t closedHeight;
    };
    // Styles 5 and -1 lay out like style 0, so only 1 and 2 have layouts of their own. The closed
    // height is less than the full 100, which returns when the box is opened.
    const Case cases[] = {
        {0, {0, 2, 68, 16}, {68, 0, 32, 32}, {0, 20, 68, 80}, 34},
        {5, {0, 2, 68, 16}, {68, 0, 32, 32}, {0, 20, 68, 80}, 34},
        {-1, {0, 2, 68, 16}, {68, 0, 32, 32}, {0, 20, 68, 80}, 34},
        {1, {0, 0, 69, 16}, {67, 2, 31, 32}, {0, 10, 100, 90}, 31},
        {2, {20, 2, 49, 16}, {49, 0, 31, 32}, {0, 20, 100, 80}, 33},
    };
    for (const Case& c : cases) {
        IGComboBox* box = make(c.style);
        EXPECT_EQ(box->getEdit()->rect, c.edit) << c.style;
        EXPECT_EQ(box->dropButton->rect, c.button) << c.style;
        EXPECT_EQ(box->getListBox()->rect, c.list) << c.style;
        EXPECT_EQ(box->rect, (Rect{10, 10, 100, c.closedHeight})) << c.style;
        EXPECT_FALSE(box->getListBox()->visible);
        box->setOpen(true, false);
        EXPECT_EQ(box->rect, (Rect{10, 10, 100, 100})) << c.style;
        EXPECT_TRUE(box->getListBox()->visible);
        delete box;
    }
    // The children as built: the button in front, the field at the back.
    EXPECT_EQ(combo->firstChild, combo->dropButton);
    EXPECT_EQ(combo->getEdit()->filterMode, 7);
    EXPECT_FALSE(combo->getEdit()->multiLine);
    EXPECT_EQ(combo->getEdit()->font, loadFont("arn_w"));
    EXPECT_EQ(combo->getListBox()->font, loadFont("arn_w"));
    EXPECT_EQ(combo->getListBox()->slider->thumbImage, picture("MM_thumb_vert.tga"));
    EXPECT_EQ(combo->getListBox()->slider->slotImage, picture("MM_SlotTile.tga"));
    EXPECT_TRUE(rig.log.calls.empty());
}

TEST_F(ComboBoxes, the_drop_button_opens_and_closes_and_shows_the_pictures_of_the_state)
{
    IGFontButton* button = combo->dropButton;
    // faces[0], [3] and [2] hold the normal, pressed and glow pictures; the first two switch from
    // the down arrow to the up arrow while the list is open.
    EXPECT_EQ(button->faces[0].picture, picture("MM_down0_norm.tga"));
    EXPECT_EQ(button->faces[3].picture, picture("MM_down0_down.tga"));
    EXPECT_EQ(button->faces[2].picture, picture("MM_3132_glow.tga"));
    EXPECT_FALSE(button->checked);
    // (84, 16) lies inside the drop button, which covers x 68 to 100 and y 0 to 32 in style 0.
    click({84, 16});
    EXPECT_EQ(heard(), Codes{IGComboBox::OPENED});
    EXPECT_TRUE(combo->isOpen);
    EXPECT_TRUE(button->checked);
    EXPECT_EQ(button->faces[0].picture, picture("MM_up0_norm.tga"));
    EXPECT_EQ(button->faces[3].picture, picture("MM_up0_down.tga"));
    combo->setOpen(true, true);  // already open: nothing
    click({84, 16});
    // Only the second click's CLOSED is added, so the setOpen call above sent nothing.
    EXPECT_EQ(heard(), (Codes{IGComboBox::OPENED, IGComboBox::CLOSED}));
    EXPECT_FALSE(button->checked);
    EXPECT_EQ(combo->rect.height, 34);
}

TEST_F(ComboBoxes, a_store_selects_its_first_item_once_and_indices_are_clamped)
{
    fill({"North", "South", "West"});
    // Passing true selects the first item and sends 10 once; every setSelection below passes false
    // and adds no code.
    combo->setItemStore(&store, true);
    EXPECT_EQ(heard(), Codes{10});
    EXPECT_EQ(combo->getText(), "North");
    EXPECT_EQ(combo->getSelection(), 0);
    EXPECT_EQ(combo->getListBox()->scrollOffset, 0);
    const struct {
        int32_t index, selected;
        const char* text;
    } cases[] = {{-5, 0, "North"}, {99, 2, "West"}, {1, 1, "South"}, {INT32_MIN, 0, "North"}};
    // Out-of-range indices clamp to 0 or to the last item, INT32_MIN included.
    for (const auto& c : cases) {
        combo->setSelection(c.index, false);
        EXPECT_EQ(combo->getSelection(), c.selected) << c.index;
        EXPECT_EQ(combo->getText(), c.text) << c.index;
    }
    EXPECT_EQ(heard(), Codes{10});
}

TEST_F(ComboBoxes, the_list_selects_the_first_item_containing_the_shown_text)
{
    fill({"Big Map", "Map"});
    combo->setItemStore(&store, false);
    // Item 1 shows "Map", and the list then takes the first item containing that text, "Big Map"
    // at index 0.
    combo->setSelection(1, false);
    EXPECT_EQ(combo->getText(), "Map");
    EXPECT_EQ(combo->getSelection(), 0);
}

TEST_F(ComboBoxes, empty_texts_and_missing_stores_follow_the_editable_flag)
{
    fill({"First", ""});
    combo->setItemStore(&store, false);
    combo->setSelection(1, false);
    EXPECT_EQ(combo->getText(), "");
    EXPECT_EQ(combo->getSelection(), 0);  // left as it was
    // Not editable, an item with empty text falls back to the first item.
    IGComboBox* fixed = make(0);
    fixed->setEditable(false);
    fixed->setItemStore(&store, false);
    fixed->setSelection(1, false);
    EXPECT_EQ(fixed->getText(), "First");
    EXPECT_EQ(fixed->getSelection(), 0);

    // Without a store, an editable box leaves the field's text and the list's selection untouched.
    // A fixed one clears the text and ends with selection -1, sending 10 when asked to.
    IGComboBox* editable = make(0);
    editable->getEdit()->setTextString("kept", true);
    editable->getListBox()->setSelection(4);
    editable->setSelection(2, false);
    EXPECT_EQ(editable->getText(), "kept");
    EXPECT_EQ(editable->getSelection(), 4);
    IGComboBox* empty = make(0);
    empty->setEditable(false);
    empty->getListBox()->setSelection(4);
    rig.log.clear();
    empty->setSelection(2, true);
    EXPECT_EQ(empty->getText(), "");
    EXPECT_EQ(empty->getSelection(), -1);
    EXPECT_EQ(heard(), Codes{10});
}

TEST_F(ComboBoxes, typing_selects_silently_while_an_item_holds_the_text_and_drops_the_list_when_none_does)
{
    fill({"Map", "Cape"});
    combo->setItemStore(&store, false);
    combo->setSelection(1, false);
    combo->setOpen(true, false);
    rig.root->setFocus(combo->getEdit());
    rig.log.clear();
    // Clearing the field sends its own codes, so the log is cleared again before typing.
    combo->getEdit()->setTextString("", true);
    rig.log.clear();
    // Both items contain "ap"; the first, "Map", is selected without a 10 and the list closes.
    // "apx" matches no item, so the selection stays and the list opens again.
    rig.typeText("ap");
    EXPECT_EQ(combo->getSelection(), 0);
    EXPECT_EQ(combo->getListBox()->scrollOffset, 0);
    EXPECT_EQ(heard(), Codes{IGComboBox::CLOSED});
    EXPECT_EQ(combo->getText(), "ap");
    rig.log.clear();
    rig.typeText("x");
    EXPECT_EQ(combo->getText(), "apx");
    EXPECT_EQ(combo->getSelection(), 0);
    EXPECT_EQ(heard(), Codes{IGComboBox::OPENED});
    // Enter closes the list and leaves the text as typed.
    rig.log.clear();
    // Return is sent both as a key and as typed character 13; the second press, with the list
    // already closed, sends nothing.
    rig.key(keys::Return);
    rig.type(13);
    EXPECT_EQ(heard(), Codes{IGComboBox::CLOSED});
    EXPECT_EQ(combo->getText(), "apx");
    rig.log.clear();
    rig.key(keys::Return);
    rig.type(13);
    EXPECT_EQ(heard(), Codes{});
    // Up and Down belong to the field while it has the focus.
    rig.key(keys::Down);
    rig.key(keys::Up);
    EXPECT_EQ(combo->getSelection(), 0);
    EXPECT_EQ(heard(), Codes{});
}

TEST_F(ComboBoxes, a_fixed_choice_falls_back_to_the_first_item_for_text_no_item_holds)
{
    fill({"Map", "Cape"});
    // Making the box fixed turns its field into a text box.
    combo->setEditable(false);
    EXPECT_TRUE(combo->getEdit()->actAsTextBox);
    combo->setItemStore(&store, false);
    combo->setSelection(1, false);
    rig.log.clear();
    // No item holds "Moor", so the text falls back to the first item and the list opens.
    combo->getEdit()->setTextString("Moor", true);
    EXPECT_EQ(combo->getText(), "Map");
    EXPECT_EQ(combo->getSelection(), 0);
    EXPECT_EQ(heard(), Codes{IGComboBox::OPENED});
    // Made editable again, the field stays a text box but typed text is kept.
    combo->setEditable(true);
    EXPECT_TRUE(combo->getEdit()->actAsTextBox);
    combo->getEdit()->setTextString("Moor", true);
    EXPECT_EQ(combo->getText(), "Moor");
}

TEST_F(ComboBoxes, a_left_click_on_an_item_picks_it_and_a_right_click_is_swallowed)
{
    fill({"North", "South", "West"});
    combo->setItemStore(&store, false);
    combo->setOpen(true, false);
    rig.log.clear();
    // Rows are 13 high below the list's top at 20, and 3 is added to land inside a row: 36 is item
    // 1 and 49 is item 2.
    click({5, 20 + 13 + 3}, platform::keys::MouseRight);  // item 1, right button
    // The right click moves the selection but leaves the text and the open list as they were, and
    // sends nothing.
    EXPECT_EQ(combo->getSelection(), 1);
    EXPECT_EQ(combo->getText(), "North");
    EXPECT_TRUE(combo->isOpen);
    EXPECT_EQ(heard(), Codes{});
    click({5, 20 + 2 * 13 + 3});  // item 2
    // A left click sends 10 for the new selection, then closes the list.
    EXPECT_EQ(heard(), (Codes{10, IGComboBox::CLOSED}));
    EXPECT_EQ(combo->getText(), "West");
    EXPECT_EQ(combo->getSelection(), 2);
}

TEST_F(ComboBoxes, shift_down_on_the_drop_button_moves_the_selection_and_opens)
{
    fill({"North", "South", "West"});
    combo->setItemStore(&store, false);
    rig.root->setFocus(combo->dropButton);
    rig.log.clear();
    // With the drop button focused, Shift+Down moves to the next item and opens the list. Up alone
    // moves back and sends 10 even when already on item 0, and Shift+Up closes the list.
    rig.keyDown(EditRig::shiftKey);
    rig.key(keys::Down);
    rig.keyUp(EditRig::shiftKey);
    EXPECT_EQ(combo->getSelection(), 1);
    EXPECT_EQ(heard(), (Codes{10, IGComboBox::OPENED}));
    rig.log.clear();
    rig.key(keys::Up);
    rig.key(keys::Up);  // stays on item 0 and still tells
    EXPECT_EQ(combo->getSelection(), 0);
    EXPECT_EQ(heard(), (Codes{10, 10}));
    EXPECT_TRUE(combo->isOpen);
    rig.keyDown(EditRig::shiftKey);
    rig.key(keys::Up);
    rig.keyUp(EditRig::shiftKey);
    EXPECT_FALSE(combo->isOpen);
}

TEST_F(ComboBoxes, the_hint_shows_over_every_part)
{
    // setHint passes the hint on to the field, the drop button and the list.
    combo->setHint("Player");
    for (IGViewBase* v : {static_cast<IGViewBase*>(combo), static_cast<IGViewBase*>(combo->getEdit()),
                          static_cast<IGViewBase*>(combo->dropButton), static_cast<IGViewBase*>(combo->getListBox())})
        EXPECT_EQ(v->hint, "Player");
}

} // namespace
