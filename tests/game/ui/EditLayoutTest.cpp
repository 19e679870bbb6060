/*
 * Checks how IGEdit breaks text into lines, moves the cursor with keys, scrolls its visible window
 * and maps mouse points to character indices, on an EditRig with the fixed font. The wrap table
 * sets a mode and a text, optionally runs layoutVisibleLines, and compares the character count of
 * each entry in lines. The other tests drive the rig with keys, moves, presses and releases, or
 * call moveCursor and charIndexAt directly, then read the cursor, line, column, selection and
 * window fields straight off the control.
 */
#include "EditRig.h"

#include <gtest/gtest.h>

namespace {

namespace keys = platform::keys;

// With the fixed font (6 pixels a character) and margins of 4, a field 60
// pixels wide takes seven characters on a line.
struct WrapCase {
    const char* name;
    int32_t wrapMode;
    const char* text;
    bool visibleLayout;
    // Characters on each line in order; a trailing line feed yields a last line of 0, so
    // "ab\ncd\n" gives 2, 2, 0.
    std::vector<int32_t> lineChars;
};

// The texts use real line feeds, not the backslash-n pairs of the other tests. A first line can
// run past seven characters when a blank follows the misfit, as "abcdefgh ij" gives 8.
const WrapCase wrapCases[] = {
    {"word wrap at a blank", 3, "abc defghi", false, {3, 6}},
    {"word wrap at a blank, visible", 3, "abc defghi", true, {3, 6}},
    {"word wrap after a hyphen", 3, "abc-defghi", false, {3, 6}},
    {"no hyphen break in the visible layout", 3, "abc-defghi", true, {7, 2}},
    {"the misfit is a blank", 3, "abcdefg hi", false, {7, 2}},
    {"a blank right after the misfit", 3, "abcdefgh ij", false, {8, 2}},
    {"character wrap", 1, "abcdefghij", false, {7, 2}},
    {"line feeds", 1, "ab\ncd\n", false, {2, 2, 0}},
};

class EditWrap : public testing::TestWithParam<WrapCase> {};

TEST_P(EditWrap, lines_break_where_the_rule_says)
{
    const WrapCase& c = GetParam();
    // 60 pixels wide, the width the seven-character note above is worked out for.
    EditRig rig({10, 10, 60, 100});
    rig.edit->setWrapMode(c.wrapMode);
    rig.edit->setText(c.text, true);
    // Without this step, lines holds the layout that setText built; "abc-defghi" shows that the
    // two layouts can differ.
    if (c.visibleLayout)
        rig.edit->layoutVisibleLines();
    std::vector<int32_t> got;
    for (const auto& [line, info] : rig.edit->lines)
        got.push_back(info.chars);
    EXPECT_EQ(got, c.lineChars);
}

INSTANTIATE_TEST_SUITE_P(Table, EditWrap, testing::ValuesIn(wrapCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
});

TEST(EditCursor, up_to_a_shorter_line_lands_at_its_end_and_down_keeps_that_column)
{
    EditRig rig;
    rig.edit->setText("abc\\nabcdefghij", true);
    rig.edit->moveCursor(1, 11, true, true);
    ASSERT_EQ(rig.edit->cursorColumn, 7);
    rig.key(keys::Up);
    EXPECT_EQ(rig.edit->getCursor(), 3);
    // The column is cut to the short line's length, 3, and stored, so the next Down lands at 4 + 3
    // = 7 rather than going back to 11.
    EXPECT_EQ(rig.edit->cursorColumn, 3);
    rig.key(keys::Down);
    EXPECT_EQ(rig.edit->getCursor(), 7);
    EXPECT_EQ(rig.edit->cursorLine, 1);
}

TEST(EditCursor, page_down_moves_by_the_lines_shown_less_one_and_scrolls)
{
    EditRig rig({10, 10, 100, 50});
    rig.edit->setText("0\\n1\\n2\\n3\\n4\\n5\\n6\\n7\\n8\\n9", true);
    rig.edit->moveCursor(1, 0, true, true);
    // A height of 50 shows two lines of the ten.
    ASSERT_EQ(rig.edit->visibleLines, 2);
    rig.key(keys::PageDown);
    EXPECT_EQ(rig.edit->cursorLine, 2);
    EXPECT_EQ(rig.edit->getCursor(), 4);
    rig.key(keys::PageDown);
    EXPECT_EQ(rig.edit->cursorLine, 4);
    EXPECT_EQ(rig.edit->getCursor(), 8);
    EXPECT_EQ(rig.edit->firstVisibleLine, 2);
    EXPECT_EQ(rig.edit->firstVisibleChar, 4);
}

TEST(EditCursor, a_single_line_view_scrolls_one_character_at_its_edges)
{
    EditRig rig({10, 10, 80, 20});
    rig.edit->setMultiLine(false);
    rig.edit->setText("abcdefghijklmnop", true);
    rig.edit->moveCursor(1, 10, true, true);
    ASSERT_EQ(rig.edit->visibleCount, 10);
    ASSERT_EQ(rig.edit->firstVisibleChar, 0);
    // The cursor at 10 sits on the right edge of a ten-character window, so one Right shifts the
    // window by one.
    rig.key(keys::Right);
    EXPECT_EQ(rig.edit->firstVisibleChar, 1);
    EXPECT_EQ(rig.edit->getCursor(), 11);
    rig.edit->moveCursor(1, 16, true, true);
    EXPECT_EQ(rig.edit->getCursor(), 16);
    // Moving to the end, 16, puts the window at 16 - 10 = 6.
    EXPECT_EQ(rig.edit->firstVisibleChar, 6);
    rig.edit->moveCursor(1, 5, true, true);
    EXPECT_EQ(rig.edit->getCursor(), 5);
    // Moving left of the window makes the cursor the first visible character, at offset 0.
    EXPECT_EQ(rig.edit->firstVisibleChar, 5);
    EXPECT_EQ(rig.edit->cursorOffset, 0);
}

TEST(EditCursor, end_of_a_full_text_stops_on_its_last_character)
{
    EditRig rig;
    // With the text at its maximum of 5 there is no position after it, so End and a move to 5 both
    // stop on index 4.
    rig.edit->setMaxLength(5, 0);
    rig.edit->setText("abcde", true);
    rig.key(keys::End);
    EXPECT_EQ(rig.edit->getCursor(), 4);
    rig.edit->moveCursor(1, 5, true, true);
    EXPECT_EQ(rig.edit->getCursor(), 4);
}

TEST(EditCursor, a_broken_window_is_repaired_and_the_text_kept)
{
    EditRig rig;
    rig.edit->setText("abc\\ndef", true);
    // Set beyond the seven-character text so the move has to rebuild the window while the text
    // stays as it was.
    rig.edit->firstVisibleChar = 50;
    rig.edit->moveCursor(0, 0, true, false);
    EXPECT_EQ(rig.edit->getText(), "abc\ndef");
    EXPECT_EQ(rig.edit->firstVisibleChar, 0);
    EXPECT_EQ(rig.edit->getCursor(), 0);
    rig.key(keys::End);
    EXPECT_EQ(rig.edit->getCursor(), 3);
}

TEST(EditCursor, a_command_on_an_empty_field_resets_it)
{
    EditRig rig;
    // This state does not fit the empty text; the command must clear the cursor, the first line
    // and the selection.
    rig.edit->cursor = 3;
    rig.edit->firstVisibleLine = 2;
    rig.edit->setSelection(0, 1);
    rig.edit->moveCursor(0xB9, 1, true, true);
    EXPECT_EQ(rig.edit->getCursor(), 0);
    EXPECT_EQ(rig.edit->firstVisibleLine, 0);
    EXPECT_EQ(rig.edit->selectionFirst, -1);
}

// Character i of a single line spans x 4 + 6i to 10 + 6i.
int32_t xOf(int32_t index)
{
    // The + 1 puts the point one pixel inside the character: xOf(2) = 17 lies in 16 to 22.
    return 4 + 6 * index + 1;
}

struct DragCase {
    int32_t from, to;
    int32_t first, last, cursor;
};

TEST(EditMouse, drags_select_forwards_and_backwards)
{
    // Forward 2 to 5 selects 2 to 4 with the cursor at 5; backward 5 to 2 selects 2 to 5 with the
    // cursor at 2, so the character under the release is left out going forward but the pressed
    // one is kept going backward.
    const DragCase cases[] = {{2, 5, 2, 4, 5}, {5, 2, 2, 5, 2}};
    for (const auto& c : cases) {
        EditRig rig;
        rig.edit->setMultiLine(false);
        rig.edit->setText("abcdefgh", true);
        rig.moveTo(xOf(c.from), 5);
        rig.press();
        EXPECT_EQ(rig.edit->getCursor(), c.from);
        // The press captures the mouse to the field; the release must give it back and end
        // mouseSelecting.
        EXPECT_EQ(rig.root->capture, rig.edit);
        rig.moveTo(xOf(c.to), 5);
        rig.release();
        EXPECT_EQ(rig.edit->selectionFirst, c.first) << c.from << "->" << c.to;
        EXPECT_EQ(rig.edit->selectionLast, c.last);
        EXPECT_EQ(rig.edit->getCursor(), c.cursor);
        EXPECT_EQ(rig.root->capture, nullptr);
        EXPECT_FALSE(rig.edit->mouseSelecting);
    }
}

TEST(EditMouse, clicks_below_the_text_in_the_number_margin_and_on_glyph_halves)
{
    EditRig rig;
    rig.edit->setText("abc\\ndef", true);
    // The clicks run in order on one rig, so the margin click keeps the 5 left by the one before
    // it. With line numbers shown the text starts 30 pixels further right, hence 30 + xOf(2).
    const struct {
        bool lineNumbers;
        int32_t x, y;
        int32_t cursor;
    } clicks[] = {
        {false, 50, 80, 7},   // below the last line: the text end
        {false, xOf(1), 15, 5}, {false, xOf(1) + 4, 15, 5},  // either half of 'e'
        {true, 20, 15, 5},    // the number margin keeps the cursor
        {true, 30 + xOf(2), 5, 2},
    };
    for (const auto& c : clicks) {
        rig.edit->setShowLineNumbers(c.lineNumbers);
        rig.moveTo(c.x, c.y);
        rig.press();
        rig.release();
        EXPECT_EQ(rig.edit->getCursor(), c.cursor) << c.x << "," << c.y;
    }
}

TEST(EditMouse, without_a_line_height_every_point_lies_on_the_first_line)
{
    EditRig rig({10, 10, 200, 100}, makeFixedFont("W"));
    ASSERT_EQ(rig.edit->lineHeight, 0);
    rig.edit->setText("abc\\ndef", true);
    EXPECT_EQ(rig.edit->charIndexAt({xOf(2), 50}), 2);
    EXPECT_EQ(rig.edit->charIndexAt({xOf(1), -30}), 1);
}

TEST(EditMouse, a_point_above_the_field_lies_on_its_first_visible_line)
{
    EditRig rig;
    rig.edit->setText("abc\\ndef", true);
    // y -25 is above the field, yet the point still maps to index 1 on the first visible line.
    EXPECT_EQ(rig.edit->charIndexAt({xOf(1), -25}), 1);
}

} // namespace
