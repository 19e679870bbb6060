/*
 * Tests the edit field through EditRig: a table of filter modes applied by setText, the
 * LANG-dependent character filter, typing, length limits, clipboard copy, cut and paste, password
 * masking, caption copying, construction defaults, margins and font names. Each test builds its
 * own rig. Results are read back through getText, getCursor, the platform clipboard and the rig's
 * call log. The language test changes the process environment and puts LANG back as it found it
 * before returning.
 */
#include "EditRig.h"

#include "game/ui/FontCache.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// One row of the filter table: the filter mode and line mode set before setText, the raw input,
// and the text getText must return; name also becomes the test case name.
struct FilterCase {
    const char* name;
    int32_t mode;
    bool multiLine;
    std::string input;
    std::string expected;
};

// As the rows assert, modes 2 and 3 end the text at the first character they reject, a backslash
// included. A CR LF pair yields two line breaks, or two spaces on a single line. Mode 10 turns a
// tab into a space, drops 0x01 and keeps 0x7F, while mode 7 keeps the tab. An unknown escape or a
// trailing backslash stays as typed.
const FilterCase filterCases[] = {
    {"numeric stops at a letter", 2, false, "12a34", "12"},
    {"alpha keeps all", 1, false, "12a34", "12a34"},
    {"real", 3, false, "1.5x", "1.5"},
    {"lower", 4, false, "AbC-1", "abc-1"},
    {"upper", 5, false, "AbC-1", "ABC-1"},
    {"latin letters", 6, false, "abZ1", "abZ"},
    {"escape n multi", 10, true, "a\\nb", "a\nb"},
    {"escape r single", 1, false, "a\\rb", "a b"},
    {"escape t", 1, true, "a\\tb", "a b"},
    {"double backslash", 1, true, "a\\\\b", "a\\b"},
    {"lone backslash stays", 1, true, "a\\xb", "a\\xb"},
    {"trailing backslash stays", 10, true, "ab\\", "ab\\"},
    {"numeric ends at a backslash", 2, false, "1\\n2", "1"},
    {"crlf multi mode 1", 1, true, "a\r\nb", "a\n\nb"},
    {"crlf single mode 1", 1, false, "a\r\nb", "a  b"},
    {"crlf multi mode 10", 10, true, "a\r\nb", "a\n\nb"},
    {"crlf single mode 10", 10, false, "a\r\nb", "a  b"},
    {"tab and control characters in mode 10", 10, false, "a\tb\x01" "c\x7f", "a bc\x7f"},
    {"tab in mode 7", 7, false, "a\tb", "a\tb"},
    {"line feed numeric single-line", 2, false, "1\n2", "1 2"},
    {"mode 0 takes nothing", 0, false, "abc", ""},
    {"mode 11 takes nothing", 11, false, "abc", ""},
};

class EditFilter : public testing::TestWithParam<FilterCase> {};

TEST_P(EditFilter, set_text_passes_the_filter)
{
    const FilterCase& c = GetParam();
    EditRig rig;
    rig.edit->setFilter(c.mode);
    rig.edit->setMultiLine(c.multiLine);
    rig.edit->setText(c.input.c_str(), true);
    EXPECT_EQ(rig.edit->getText(), c.expected);
}

// Row names become test names with every non-alphanumeric byte replaced by '_', because gtest
// parameter names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, EditFilter, testing::ValuesIn(filterCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
});

TEST(EditFilterLanguage, umlauts_only_for_a_german_system)
{
    // Both the value and whether LANG was set at all are saved, so the end of the test can restore
    // it with setenv or remove it with unsetenv.
    const char* old = std::getenv("LANG");
    std::string saved = old ? old : "";
    const struct {
        const char* lang;
        uint32_t ch;
        uint32_t expected;
    } cases[] = {{"de_DE.UTF-8", 0xE4, 0xE4}, {"de_DE.UTF-8", 0xDC, 0xDC}, {"de_DE.UTF-8", 0xDF, 0},
                 {"en_US.UTF-8", 0xE4, 0},    {"en_US.UTF-8", 'q', 'q'},    {"de_DE", ' ', 0}};
    EditRig rig;
    rig.edit->setFilter(8);
    // One rig serves every LANG value, so filterChar must see each new setting. In mode 8, 0xE4
    // and 0xDC pass only under de_DE.UTF-8, and 0xDF is rejected even there (0 means rejected).
    // 'q' passes under any language, and a space is rejected under plain de_DE.
    for (const auto& c : cases) {
        ::setenv("LANG", c.lang, 1);
        EXPECT_EQ(rig.edit->filterChar(c.ch), c.expected) << c.lang << " " << c.ch;
    }
    // Mode 9 passes the space that mode 8 rejected.
    rig.edit->setFilter(9);
    EXPECT_EQ(rig.edit->filterChar(' '), uint32_t(' '));
    if (old)
        ::setenv("LANG", saved.c_str(), 1);
    else
        ::unsetenv("LANG");
}

TEST(EditText, typed_characters_control_characters_and_those_beyond_latin1)
{
    EditRig rig;
    rig.edit->setMultiLine(false);
    rig.type('a');
    rig.type(0x01);
    rig.type(0x20AC);
    rig.type(0xE9);
    rig.type('\n');
    // Five keystrokes leave four characters. 0xE9 stays a single byte, '\n' becomes a space on the
    // single-line field, and 0x01 and 0x20AC together leave one '?'. The cursor ends after all
    // four.
    EXPECT_EQ(rig.edit->getText(), "a?\xE9 ");
    EXPECT_EQ(rig.edit->getCursor(), 4);
}

TEST(EditText, a_full_field_takes_nothing_more_silently)
{
    EditRig rig;
    // With a limit of 5, setText keeps only the first five characters.
    rig.edit->setMaxLength(5, 0);
    rig.edit->setText("abcdefgh", true);
    EXPECT_EQ(rig.edit->getText(), "abcde");
    // The log is cleared so that only notifications caused by the typing attempt are checked.
    rig.log.clear();
    rig.edit->moveCursor(1, 2, true, true);
    rig.type('x');
    EXPECT_EQ(rig.edit->getText(), "abcde");
    EXPECT_TRUE(rig.notifications().empty());
    // insert also reports that it inserted nothing into the full field.
    EXPECT_EQ(rig.edit->insert("xyz", 1), 0);
}

TEST(EditText, a_huge_paste_is_cut_to_the_room_left)
{
    EditRig rig;
    rig.edit->setText("abc", true);
    rig.edit->moveCursor(1, 1, true, true);
    platform::setClipboardText(std::string(100000, 'x'));
    // Ctrl+V is sent as key-down, key, key-up so the control key is held during the press.
    rig.keyDown(EditRig::controlKey);
    rig.key('V');
    rig.keyUp(EditRig::controlKey);
    const std::string& t = rig.edit->getText();
    // With no limit set, the field stops at 1000 characters. Only 997 of the 100000 x's fit
    // between 'a' and "bc", which leaves the cursor at 1 + 997 = 998.
    ASSERT_EQ(t.size(), 1000u);
    EXPECT_EQ(t.substr(0, 2), "ax");
    EXPECT_EQ(t.substr(997), "xbc");
    EXPECT_EQ(rig.edit->getCursor(), 998);
}

TEST(EditText, copy_cut_and_paste_through_the_clipboard)
{
    EditRig rig;
    rig.edit->setText("abcdef", true);
    platform::setClipboardText("untouched");
    rig.edit->CopyClipBoard();  // no selection
    EXPECT_EQ(platform::getClipboardText(), "untouched");
    rig.edit->setSelection(1, 3);
    rig.edit->CopyClipBoard();
    // setSelection takes inclusive ends: 1 to 3 selects three characters.
    EXPECT_EQ(platform::getClipboardText(), "bcd");
    rig.edit->clearSelection();
    rig.edit->moveCursor(1, 4, true, true);
    rig.keyDown(EditRig::shiftKey);
    rig.key(platform::keys::Delete);  // Shift+Delete cuts the character at the cursor
    rig.keyUp(EditRig::shiftKey);
    EXPECT_EQ(platform::getClipboardText(), "e");
    EXPECT_EQ(rig.edit->getText(), "abcdf");
    rig.edit->moveCursor(1, 0, true, true);
    // Pasting "e" at position 0 puts it before 'a' and moves the cursor just past it.
    rig.edit->PasteClipBoard();
    EXPECT_EQ(rig.edit->getText(), "eabcdf");
    EXPECT_EQ(rig.edit->getCursor(), 1);
}

TEST(EditText, a_password_never_reaches_the_clipboard_but_cut_still_deletes)
{
    EditRig rig;
    rig.edit->setPassword(true);
    rig.edit->setText("secret", true);
    platform::setClipboardText("before");
    rig.edit->setSelection(0, 2);
    // getSelection still returns the real characters; only getDisplayChar masks them as '*'.
    EXPECT_EQ(rig.edit->getSelection(), "sec");
    EXPECT_EQ(rig.edit->getDisplayChar(1), uint32_t('*'));
    // Ctrl+C and Ctrl+X both leave the clipboard as it was, but Ctrl+X still removes the three
    // selected characters.
    rig.keyDown(EditRig::controlKey);
    rig.key('C');
    rig.key('X');
    rig.keyUp(EditRig::controlKey);
    EXPECT_EQ(platform::getClipboardText(), "before");
    EXPECT_EQ(rig.edit->getText(), "ret");
}

TEST(EditText, wide_characters_come_out_as_two_bytes)
{
    EditRig rig;
    rig.edit->insert(0x4142, 0, true);
    rig.edit->insert(0x4300, 1, true);
    // A 16-bit value is stored high byte first, and a zero low byte adds nothing, so 0x4142 gives
    // "AB" and 0x4300 contributes only "C".
    EXPECT_EQ(rig.edit->getText(), "ABC");
    std::u16string back;
    // FilterString widens the byte string into UTF-16.
    rig.edit->FilterString("A", back);
    EXPECT_EQ(back, u"A");
}

TEST(EditText, a_lowered_limit_keeps_the_stored_text)
{
    EditRig rig;
    rig.edit->setText("abcdef", true);
    rig.edit->setMaxLength(3, 0);
    // Lowering the limit below the stored length changes length() and hides characters past the
    // limit from getDisplayChar, while getText keeps all six.
    EXPECT_EQ(rig.edit->length(), 3);
    EXPECT_EQ(rig.edit->getText(), "abcdef");
    EXPECT_EQ(rig.edit->getDisplayChar(3), 0u);
}

TEST(EditText, limits)
{
    const struct {
        int32_t max, min, expectMax, expectMin;
    } cases[] = {{30, 1, 30, 1}, {1, 30, 30, 30}, {-5, -1, 0, 0}, {INT32_MAX, 0, INT32_MAX, 0}};
    EditRig rig;
    for (const auto& c : cases) {
        rig.edit->setMaxLength(c.max, c.min);
        EXPECT_EQ(rig.edit->maxLength, c.expectMax);
        EXPECT_EQ(rig.edit->minLength, c.expectMin);
    }
    // Accepting INT32_MAX must not reserve that much storage up front.
    EXPECT_LT(rig.edit->text.capacity(), 100000u);
    // With a zero limit, neither setText nor typing stores anything.
    rig.edit->setMaxLength(0, 0);
    rig.edit->setText("abc", true);
    rig.type('x');
    EXPECT_EQ(rig.edit->getText(), "");
}

TEST(EditText, numbers_pass_the_filter)
{
    EditRig rig;
    const struct {
        int32_t mode, value;
        const char* expected;
    } cases[] = {{10, -42, "-42"}, {2, -42, ""}, {2, 42, "42"}, {10, 42, "42"}};
    // setNumber passes through the same filter as setText. Mode 2 rejects the leading '-', and
    // because filtering ends at the first rejected character, -42 leaves the text empty.
    for (const auto& c : cases) {
        rig.edit->setFilter(c.mode);
        rig.edit->setNumber(c.value, true);
        EXPECT_EQ(rig.edit->getText(), c.expected) << c.mode << " " << c.value;
    }
}

TEST(EditText, get_caption_copies_a_range_and_always_terminates)
{
    EditRig rig;
    rig.edit->setText("abcdef", true);
    char buffer[8];
    // Filling the buffer with 'Z' makes a missing terminator show up as trailing garbage in the
    // STREQ checks.
    std::memset(buffer, 'Z', sizeof buffer);
    EXPECT_TRUE(rig.edit->getCaption(buffer, sizeof buffer, 2, 3));
    EXPECT_STREQ(buffer, "cde");
    // A range that runs past the end (4 + 3 > 6) is refused, while a count of -1 means up to the
    // end.
    EXPECT_FALSE(rig.edit->getCaption(buffer, sizeof buffer, 4, 3));
    EXPECT_TRUE(rig.edit->getCaption(buffer, sizeof buffer, 0, -1));
    EXPECT_STREQ(buffer, "abcdef");
    char small[4];
    // A buffer that is too small is no error: it receives size - 1 characters and the terminator.
    // Only a zero size fails.
    EXPECT_TRUE(rig.edit->getCaption(small, sizeof small, 0, 6));
    EXPECT_STREQ(small, "abc");
    EXPECT_FALSE(rig.edit->getCaption(small, 0, 0, 1));
}

TEST(EditText, construction_with_a_caption_sends_nothing_and_later_edits_do)
{
    EditRig rig;
    // The new field takes the rig's dialog as its parent and the caption "abc".
    auto* field = new IGEdit(43, rig.dialog, {0, 0, 100, 20}, "abc");
    EXPECT_EQ(field->getText(), "abc");
    EXPECT_TRUE(field->multiLine);
    EXPECT_TRUE(field->insertMode);
    EXPECT_EQ(field->filterMode, 10);
    EXPECT_EQ(field->leftMargin, 4);
    EXPECT_EQ(field->textColor, 0xFFFFu);
    // No logged call may mention id 43, so setting the caption in the constructor sends no
    // notification.
    for (const auto& c : rig.log.calls)
        EXPECT_EQ(c.find("notify 43"), std::string::npos) << c;
    field->insert('x', -1, false);
    // The first edit after construction sends the dialog the notification that the rig logs as
    // "notify 43 4098".
    EXPECT_EQ(rig.log.calls.back(), "dialog:notify 43 4098");
}

TEST(EditText, text_box_and_slider_margins)
{
    EditRig rig;
    // The two calls set different margins and switch the field between single-line and multi-line.
    rig.edit->setActAsTextBox(true, false);
    EXPECT_EQ(rig.edit->leftMargin, 2);
    EXPECT_EQ(rig.edit->bottomMargin, 2);
    EXPECT_FALSE(rig.edit->multiLine);
    rig.edit->setActAsTextBox(false, true);
    EXPECT_EQ(rig.edit->rightMargin, 4);
    EXPECT_TRUE(rig.edit->multiLine);
}

TEST(EditText, an_unknown_font_name_keeps_the_font)
{
    EditRig rig;
    // A name that loadFont cannot find leaves the font, line height and line-number margin as they
    // were.
    rig.edit->setFontName("no such font", true);
    EXPECT_EQ(rig.edit->font, rig.font);
    EXPECT_EQ(rig.edit->lineHeight, 10);
    EXPECT_EQ(rig.edit->lineNumberMargin, 30);
}

} // namespace
