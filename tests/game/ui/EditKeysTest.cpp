/*
 * Drives an IGEdit through an EditRig with key, character, wheel and slider events, then checks
 * the text, cursor, selection and the notification codes its dialog parent logs. Each table case
 * sets the line mode, the text and a start cursor, clears the log, replays its event lambda and
 * compares five outcomes. The tests after the table cover the minimum length on Return, which key
 * downs reach the parent, a parent that deletes the field while it is notified, wheel steps and
 * the vertical slider. Every test builds its own rig, so no state carries from one to the next.
 */
#include "EditRig.h"

#include "game/ui/IGSlider.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

namespace keys = platform::keys;

// One row of the key table: the field's start, the events to replay and every result expected
// after them.
struct KeyCase {
    const char* name;
    // Given to setText, which the cases show turns a literal backslash-n pair into a line feed on
    // a multi-line field and into a blank on a single-line one, so "abc\\ndef" becomes "abc\ndef"
    // or "abc def".
    const char* text;
    bool multiLine;
    int32_t start;  // cursor before the events
    std::function<void(EditRig&)> events;
    const char* expectText;
    int32_t expectCursor;
    // Inclusive bounds, -1 for both when nothing is selected: three shifted Rights from 4 leave
    // the cursor at 7 and select 4 through 6.
    int32_t expectFirst, expectLast;
    std::vector<int32_t> expectNotes;
};

// The modifier is held down while key is pressed and released, so the field handles key as a chord
// such as ctrl+A.
void withKey(EditRig& r, int32_t modifier, int32_t key)
{
    r.keyDown(modifier);
    r.key(key);
    r.keyUp(modifier);
}

// Keys that also produce a character send both events, as a window does: Backspace, Return, Escape
// and Tab come as the key and then as character 8, 13, 27 or 9. "backspace at 3" shows that such a
// pair removes only one character.
const KeyCase keyCases[] = {
    {"backspace at 3", "abcdef", false, 3, [](EditRig& r) { r.key(keys::Backspace); r.type(8); },
     "abdef", 2, -1, -1, {0x1002}},
    {"backspace at 0", "abcdef", false, 0, [](EditRig& r) { r.key(keys::Backspace); r.type(8); },
     "abcdef", 0, -1, -1, {}},
    {"delete at 3", "abcdef", false, 3, [](EditRig& r) { r.key(keys::Delete); }, "abcef", 3, -1, -1, {0x1002}},
    {"delete selection 2-4", "abcdef", false, 0,
     [](EditRig& r) { r.edit->setSelection(2, 4); r.edit->DeleteSelection(); }, "abf", 2, -1, -1, {0x1002}},
    {"select 0..length and delete", "abcdef", false, 0,
     [](EditRig& r) { r.edit->setSelection(0, 6); r.edit->DeleteSelection(); }, "", 0, -1, -1, {0x1003}},
    {"ctrl+A then typing", "abcdef", false, 3,
     [](EditRig& r) { withKey(r, EditRig::controlKey, 'A'); r.type('z'); }, "z", 1, -1, -1, {0x1003, 0x1002}},
    {"overwrite x at 1", "abc", false, 1, [](EditRig& r) { r.key(keys::Insert); r.type('x'); }, "axc", 2, -1, -1, {}},
    {"overwrite at the end appends", "abc", false, 3, [](EditRig& r) { r.key(keys::Insert); r.type('x'); }, "abcx", 4,
     -1, -1, {0x1002}},
    {"shift+right x3 from 4", "abcdefgh", false, 4,
     [](EditRig& r) { r.keyDown(EditRig::shiftKey); for (int i = 0; i < 3; ++i) r.key(keys::Right); r.keyUp(EditRig::shiftKey); },
     "abcdefgh", 7, 4, 6, {}},
    {"and back x3 collapses", "abcdefgh", false, 4,
     [](EditRig& r) {
         // The selection grows from the anchor at 4 and shrinks back to it, so three steps out and
         // three back leave no selection and the cursor at 4.
         r.keyDown(EditRig::shiftKey);
         for (int i = 0; i < 3; ++i) r.key(keys::Right);
         for (int i = 0; i < 3; ++i) r.key(keys::Left);
         r.keyUp(EditRig::shiftKey);
     },
     "abcdefgh", 4, -1, -1, {}},
    {"shift+end", "abcdef", false, 2, [](EditRig& r) { withKey(r, EditRig::shiftKey, keys::End); }, "abcdef", 6, 2, 6,
     {}},
    {"home single-line", "abc\\ndef", false, 5, [](EditRig& r) { r.key(keys::Home); }, "abc def", 0, -1, -1, {}},
    {"home multi-line: line start", "abc\\ndefgh", true, 6, [](EditRig& r) { r.key(keys::Home); }, "abc\ndefgh", 4, -1,
     -1, {}},
    {"end multi-line: line end", "abc\\ndefgh\\nxy", true, 5, [](EditRig& r) { r.key(keys::End); }, "abc\ndefgh\nxy", 9,
     -1, -1, {}},
    {"ctrl+home multi-line", "abc\\ndefgh", true, 6, [](EditRig& r) { withKey(r, EditRig::controlKey, keys::Home); },
     "abc\ndefgh", 0, -1, -1, {}},
    {"ctrl+end multi-line", "abc\\ndefgh", true, 1, [](EditRig& r) { withKey(r, EditRig::controlKey, keys::End); },
     "abc\ndefgh", 9, -1, -1, {}},
    {"enter in multi-line types a line feed", "ab", true, 2, [](EditRig& r) { r.key(keys::Return); r.type(13); },
     "ab\n", 3, -1, -1, {0x1002}},
    {"ctrl+enter accepts", "ab", true, 2,
     [](EditRig& r) { withKey(r, EditRig::controlKey, keys::Return); r.type(13); }, "ab", 2, -1, -1, {0x1000}},
    {"escape", "ab", false, 1, [](EditRig& r) { r.key(keys::Escape); r.type(27); }, "ab", 1, -1, -1, {0x1001}},
    {"tab types nothing", "ab", false, 1, [](EditRig& r) { r.key(keys::Tab); r.type(9); }, "ab", 1, -1, -1, {}},
    {"up in single-line is swallowed", "ab", false, 1, [](EditRig& r) { r.key(keys::Up); }, "ab", 1, -1, -1, {}},
};

class EditKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(EditKeys, events_give_text_cursor_selection_and_notifications)
{
    const KeyCase& c = GetParam();
    EditRig rig;
    rig.edit->setMultiLine(c.multiLine);
    rig.edit->setText(c.text, true);
    rig.edit->moveCursor(1, c.start, true, true);
    // Cleared after setText and the first cursor move, so only the notifications caused by the
    // replayed events are compared.
    rig.log.clear();
    c.events(rig);
    EXPECT_EQ(rig.edit->getText(), c.expectText);
    EXPECT_EQ(rig.edit->getCursor(), c.expectCursor);
    EXPECT_EQ(rig.edit->selectionFirst, c.expectFirst);
    EXPECT_EQ(rig.edit->selectionLast, c.expectLast);
    EXPECT_EQ(rig.notifications(), c.expectNotes);
}

// gtest takes only letters, digits and underscores in a parameter name, so every other character
// becomes '_': "backspace at 3" runs as backspace_at_3.
INSTANTIATE_TEST_SUITE_P(Table, EditKeys, testing::ValuesIn(keyCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
});

TEST(EditKeys, enter_below_the_minimum_types_a_blank_and_the_next_enter_accepts)
{
    EditRig rig;
    rig.edit->setMultiLine(false);
    // The second argument sets a floor the first Return pads to: "ab" is one short of 3, so Return
    // appends a blank and keeps the focus. Only the second Return, at length 3, sends 0x1000 and
    // drops the focus.
    rig.edit->setMaxLength(20, 3);
    rig.edit->setText("ab", true);
    rig.edit->moveCursor(0xBA, 1, true, true);
    rig.log.clear();
    rig.key(keys::Return);
    rig.type(13);
    EXPECT_EQ(rig.edit->getText(), "ab ");
    EXPECT_EQ(rig.root->focus, rig.edit);
    rig.key(keys::Return);
    rig.type(13);
    EXPECT_EQ(rig.edit->getText(), "ab ");
    EXPECT_EQ(rig.notifications(), (std::vector<int32_t>{0x1002, 0x1000}));
    EXPECT_EQ(rig.root->focus, nullptr);
}

TEST(EditKeys, escape_and_tab_reach_the_parent_and_ordinary_keys_do_not)
{
    EditRig rig;
    rig.edit->setText("ab", true);
    // 'Q' is a plain key and stays in the field; of the three downs, only Tab and Escape show up
    // as dialog press entries, in that order, and the Escape also clears the focus.
    rig.keyDown('Q');
    rig.keyDown(keys::Tab);
    rig.keyDown(keys::Escape);
    std::vector<std::string> presses;
    // Only the dialog's press entries are kept; the rest of the log is ignored.
    for (const auto& c : rig.log.calls)
        if (c.rfind("dialog:press", 0) == 0)
            presses.push_back(c);
    EXPECT_EQ(presses, (std::vector<std::string>{"dialog:press 0,0 132", "dialog:press 0,0 128"}));
    EXPECT_EQ(rig.root->focus, nullptr);
}

TEST(EditKeys, a_parent_that_deletes_the_field_on_escape_is_safe)
{
    EditRig rig;
    // Escape sends 0x1001 (see the "escape" case), and this hook deletes the sender inside that
    // notification, so the key handling must not touch the field once it has notified, and the
    // dialog must then no longer find child 42.
    rig.dialog->afterNotify = [&](IGViewBase* sender, int32_t code) {
        if (code == 0x1001)
            delete sender;
    };
    rig.key(keys::Escape);
    EXPECT_EQ(rig.dialog->childFromID(42), nullptr);
}

TEST(EditKeys, wheel_moves_whole_lines_and_less_than_a_notch_nothing)
{
    EditRig rig;
    rig.edit->setText("l0\\nl1\\nl2\\nl3\\nl4", true);
    rig.edit->moveCursor(1, 12, true, true);  // start of line 4
    ASSERT_EQ(rig.edit->cursorLine, 4);
    rig.moveTo(20, 20);
    const struct {
        int32_t delta;
        int32_t line;
    } steps[] = {{240, 2}, {-120, 3}, {60, 3}, {-60, 3}};
    for (const auto& s : steps) {
        rig.wheel(s.delta);
        EXPECT_EQ(rig.edit->cursorLine, s.line) << s.delta;
    }
    EXPECT_EQ(rig.edit->getCursor(), 9);
}

TEST(EditKeys, the_slider_moves_the_cursor_line_by_line_and_follows_it)
{
    EditRig rig;
    rig.edit->setShowVSlider(true, false);
    // Showing the slider widens the right margin from 4 (as the next test shows) to 19.
    EXPECT_EQ(rig.edit->rightMargin, 19);
    rig.edit->setText("l0\\nl1\\nl2\\nl3\\nl4\\nl5\\nl6", true);
    rig.edit->moveCursor(1, 6, true, true);  // line 2
    ASSERT_EQ(rig.edit->cursorLine, 2);
    IGSlider* slider = rig.edit->slider;
    // max is the last line index, 6 for seven lines, and value tracks cursorLine.
    EXPECT_EQ(slider->max, 6);
    EXPECT_EQ(slider->value, 2);
    rig.log.clear();
    rig.edit->onNotify(slider, 5 << 16);
    EXPECT_EQ(rig.edit->cursorLine, 5);
    EXPECT_EQ(rig.edit->getCursor(), 15);
    EXPECT_EQ(slider->value, 5);
    // A low half of 1 does not stop the move; the high half, 1, still sets the line.
    rig.edit->onNotify(slider, 1 << 16 | 1);
    EXPECT_EQ(rig.edit->cursorLine, 1);
    auto* other = new ProbeView(rig.log, "other", 2, rig.edit, {0, 0, 1, 1});
    // The same code from a view that is not the slider leaves the line at 1.
    rig.edit->onNotify(other, 4 << 16);
    EXPECT_EQ(rig.edit->cursorLine, 1);
    // Moves made through the slider send no notification to the dialog.
    EXPECT_TRUE(rig.notifications().empty());
}

TEST(EditKeys, the_slider_shows_only_on_a_multi_line_field)
{
    EditRig rig;
    rig.edit->setMultiLine(false);
    rig.edit->setShowVSlider(true, false);
    EXPECT_FALSE(rig.edit->slider->visible);
    // On a single-line field the slider is still made and placed, at x 185 with id 1, but stays
    // hidden and leaves the right margin at 4.
    EXPECT_EQ(rig.edit->rightMargin, 4);
    EXPECT_EQ(rig.edit->slider->rect.x, 185);
    EXPECT_EQ(rig.edit->slider->id, 1);
}

} // namespace
