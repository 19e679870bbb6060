/*
 * Edits a text held as char16_t units, in one line or many, with selection, clipboard, a blinking
 * cursor, and an optional line-number margin and scroll slider. The cursor is always
 * firstVisibleChar plus cursorOffset. Moves run through moveCursor, which lays out the visible
 * lines before stepping the window in stepLeft and stepRight, so lineChars holds current line
 * lengths while they step. layout records each line's character count and ending x, and a line
 * that is broken off also uses one index for the character that ends it; stepping, hit testing and
 * painting all count that +1. onPress handles commands and shortcuts, onCooked inserts the typed
 * character, and text changes report 0x1002 or 0x1003 for filled or empty text.
 */
#include "game/ui/IGEdit.h"

#include "functional/framework/Game.h"
#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "game/ui/BitMapFont.h"
#include "game/ui/FontCache.h"
#include "game/ui/IGSlider.h"
#include "game/ui/PaintFunctions.h"
#include "platform/AsciiCase.h"
#include "platform/SystemInfo.h"
#include "platform/Window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

namespace keys = platform::keys;

constexpr uint32_t kLineFeed = 10;
constexpr uint32_t kReturn = 13;
constexpr uint32_t kTab = 9;
constexpr uint32_t kBackslash = 0x5C;

// Key codes of the window layer.

// Cursor commands; 181 to 188 are also the key codes of the cursor keys.
constexpr int32_t cmdAbsolute = 1;
constexpr int32_t cmdRelative = 2;
constexpr int32_t cmdLineStart = 5;
constexpr int32_t cmdLineEnd = 10;
constexpr int32_t cmdHome = 181;
constexpr int32_t cmdUp = 182;
constexpr int32_t cmdPageUp = 183;
constexpr int32_t cmdLeft = 184;
constexpr int32_t cmdRight = 185;
constexpr int32_t cmdEnd = 186;
constexpr int32_t cmdDown = 187;
constexpr int32_t cmdPageDown = 188;

// Without a game object no key counts as down.
bool keyDown(int32_t code)
{
    return theGame && theGame->isKeyDown(code);
}

bool isLetterOrUmlaut(uint32_t ch)
{
    if (platform::isAsciiLetter(ch))
        return true;
    // The six extra Latin-1 codes count as letters only when the low ten bits of the default
    // language id are 7.
    if ((platform::defaultLanguageId() & 0x3FF) != 7)
        return false;
    return ch == 0xC4 || ch == 0xD6 || ch == 0xDC || ch == 0xE4 || ch == 0xF6 || ch == 0xFC;
}

int32_t floorHalf(int32_t v)
{
    // Halves rounding down, so -3 gives -2 and 3 gives 1; centring uses it for odd widths on
    // either side of zero.
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

} // namespace

IGEdit::IGEdit(int32_t id, IGViewBase* parent, const Rect& rect, const std::string& caption)
    : IGCaptionView(id, parent, rect, caption)
{
    // Slider id 1 runs along the right edge and stays hidden until setShowVSlider; onNotify reacts
    // only to this id. It must exist before clearText, which resets its range.
    slider = new (TRACKED("IGEdit::IGEdit IGSlider")) IGSlider(1, this, {rect.width - 15, 0, 15, rect.height}, true, "");
    slider->visible = false;
    clearText();
    lines.clear();
    setFont(font, false);
    setWrapMode(1);
    setSelection(-1, -1);
    setMaxLength(1000, 0);
    setFixedVisibleCount(0);
    setInsertMode(true);
    setMultiLine(true);
    moveCursor(cmdHome, 1, true, true);
    beginAnimate(2, 0);
    normalizeSelection();
    // notifyEmpty is set only after the caption is in, so setting up sends no 0x1002.
    if (!caption.empty())
        setTextString(caption, true);
    notifyEmpty = true;
}

IGEdit::~IGEdit()
{
    animRate = 0;
}

// ---------------------------------------------------------------- text model

int32_t IGEdit::length() const
{
    // Text beyond maxLength, as after lowering the limit, is not counted: 12 units with a limit of
    // 10 give 10.
    return std::min<int32_t>(int32_t(std::min<size_t>(text.size(), INT32_MAX)), maxLength);
}

uint32_t IGEdit::filterChar(uint32_t ch) const
{
    // Return and line feed are mapped before the mode is checked, so every mode accepts them: a
    // line feed in a multi-line field, a space otherwise.
    if (ch == kReturn || ch == kLineFeed)
        return multiLine ? kLineFeed : 0x20;
    // Texts, fonts and the clipboard are Latin-1.
    if (ch > 0xFF)
        ch = '?';
    // Zero means rejected. Modes 1 and 10 keep printable characters; 2 keeps digits; 3 keeps
    // digits and dot; 4 and 5 keep printable characters in lower or upper case; 6 keeps ASCII
    // letters; 7 keeps printable characters or tab; 8 keeps letters; 9 keeps letters or space. Any
    // other mode rejects everything. For example, mode 2 keeps '7' and drops 'a'.
    switch (filterMode) {
    case 1:
    case 10:
        return ch >= 0x20 ? ch : 0;
    case 2:
        return ch >= '0' && ch <= '9' ? ch : 0;
    case 3:
        return (ch >= '0' && ch <= '9') || ch == '.' ? ch : 0;
    case 4:
        if (ch < 0x20)
            return 0;
        return uint8_t(platform::asciiLower(char(ch)));
    case 5:
        if (ch < 0x20)
            return 0;
        return uint8_t(platform::asciiUpper(char(ch)));
    case 6:
        return platform::isAsciiLetter(ch) ? ch : 0;
    case 7:
        return ch >= 0x20 || ch == kTab ? ch : 0;
    case 8:
        return isLetterOrUmlaut(ch) ? ch : 0;
    case 9:
        return ch == 0x20 || isLetterOrUmlaut(ch) ? ch : 0;
    default:
        return 0;
    }
}

void IGEdit::notifyEmptiness()
{
    if (notifyEmpty)
        notify(length() > 0 ? 0x1002 : 0x1003);
}

// Position -1 means the cursor, and a position past the end appends. raw skips filtering for a
// character that is already filtered. Only the text changes; the caller moves the cursor. Returns
// 1 when inserted, or 0 when rejected or full.
int32_t IGEdit::insert(uint32_t ch, int32_t position, bool raw)
{
    TraceScope scope("IGEdit::insert ( const unsigned int )");
    if (position == -1)
        position = cursor;
    if (!raw)
        ch = filterChar(ch);
    if (ch == 0 || position < 0 || length() >= maxLength)
        return 0;
    position = std::min<int32_t>(position, int32_t(text.size()));
    text.insert(text.begin() + position, char16_t(ch));
    notifyEmptiness();
    return 1;
}

// Inserts at most the room left under maxLength and returns how many units went in, leaving the
// cursor for the caller to move, as PasteClipBoard does.
int32_t IGEdit::insert(const char* source, int32_t position)
{
    TraceScope scope("IGEdit::insert ( const char * )");
    if (position == -1)
        position = cursor;
    std::u16string converted;
    int32_t n = FilterString(source, converted);
    int32_t room = std::max(0, maxLength - length());
    if (n > room)
        n = room;
    if (position < 0 || n <= 0)
        return 0;
    position = std::min<int32_t>(position, int32_t(text.size()));
    text.insert(size_t(position), converted, 0, size_t(n));
    notifyEmptiness();
    return n;
}

int32_t IGEdit::FilterString(const char* source, std::u16string& out) const
{
    TraceScope scope("IGEdit::FilterString");
    out.clear();
    if (!source)
        return 0;
    // Never more than the room left is kept, so a huge paste costs only that.
    const size_t room = size_t(std::max(0, maxLength - length()));
    // At most maxLength bytes are read, and the loop also stops at the first NUL.
    const size_t end = strnlen(source, size_t(std::max(0, maxLength)));
    const auto* bytes = reinterpret_cast<const unsigned char*>(source);
    for (size_t i = 0; i <= end && out.size() < room; ++i) {
        uint32_t ch = bytes[i];
        if (ch == 0)
            break;
        // Outside mode 10, a byte the filter rejects ends the string, so mode 2 turns "12a3" into
        // "12". Mode 10 instead skips the other control bytes and goes on.
        if (filterMode != 10) {
            ch = filterChar(ch);
        } else if (ch < 0x20) {
            // Unfiltered, but no control character may reach the text.
            if (ch == kReturn || ch == kLineFeed)
                ch = multiLine ? kLineFeed : 0x20;
            else if (ch == kTab)
                ch = 0x20;
            else
                continue;
        }
        // Two-byte escapes: backslash n or r gives a line feed (a space in one line), two
        // backslashes give one, and backslash t gives a space. For example, the bytes a,
        // backslash, n, b in a multi-line field give a, line feed, b.
        if (ch == kBackslash && i + 1 < end) {
            uint32_t next = bytes[i + 1];
            bool escape = true;
            if (next == 'n' || next == 'r')
                ch = multiLine ? kLineFeed : 0x20;
            else if (next == '\\')
                ch = kBackslash;
            else if (next == 't')
                ch = 0x20;
            else
                escape = false;  // a lone backslash stays and the next byte is read as usual
            if (escape)
                ++i;
        }
        if (ch == 0)
            break;
        out.push_back(char16_t(ch));
    }
    return int32_t(out.size());
}

// Narrows units to bytes: a unit up to 0xFF becomes one byte, a wider unit becomes its high byte
// and then its low byte if non-zero, and NUL units are dropped. The result lives in narrowText, so
// each call overwrites the string an earlier call returned.
const std::string& IGEdit::doDownStream(const std::u16string& source)
{
    TraceScope scope("IGEdit::doDownStream");
    narrowText.clear();
    for (char16_t c : source) {
        if (c <= 0xFF) {
            if (c != 0)
                narrowText.push_back(char(c));
        } else {
            narrowText.push_back(char(c >> 8));
            if ((c & 0xFF) != 0)
                narrowText.push_back(char(c & 0xFF));
        }
    }
    return narrowText;
}

const std::string& IGEdit::getText()
{
    return doDownStream(text);
}

void IGEdit::DeleteSelection()
{
    TraceScope scope("IGEdit::DeleteSelection");
    // The cursor moves to the first selected index before erasing, so the window is not left past
    // the shortened text, and again afterwards. The range is inclusive: first 2 and last 4 remove
    // three units. The selection is cleared in every case.
    if (length() != 0 && selectionFirst != -1 && selectionLast != -1) {
        moveCursor(cmdAbsolute, selectionFirst, true, true);
        if (selectionFirst >= 0 && selectionLast >= selectionFirst) {
            if (size_t(selectionFirst) < text.size())
                text.erase(size_t(selectionFirst), size_t(selectionLast - selectionFirst + 1));
            moveCursor(cmdAbsolute, selectionFirst, true, true);
            notifyEmptiness();
        }
    }
    clearSelection();
}

void IGEdit::CopyClipBoard()
{
    TraceScope scope("IGEdit::CopyClipBoard");
    // A password never leaves the field.
    if (selectionFirst == -1 || password)
        return;
    platform::setClipboardText(getSelection());
}

void IGEdit::PasteClipBoard()
{
    TraceScope scope("IGEdit::PasteClipBoard");
    std::string pasted = platform::getClipboardText();
    if (pasted.empty())
        return;
    DeleteSelection();
    // Replaces the selection. The cursor advances by what was really inserted, which the length
    // limit may cut.
    int32_t n = insert(pasted.c_str(), -1);
    if (n != 0)
        moveCursor(cmdRelative, n, true, true);
}

void IGEdit::clearText()
{
    clearSelection();
    lines.clear();
    text.clear();
    // Window, cursor and line state go back to zero together with the text.
    cursor = cursorOffset = firstVisibleChar = visibleCount = 0;
    firstVisibleLine = cursorLine = cursorColumn = visibleLines = 0;
    if (slider) {
        slider->min = slider->max = 0;
        slider->value = 0;
    }
}

uint32_t IGEdit::getDisplayChar(int32_t index) const
{
    if (index == -1)
        index = cursor;
    if (index < 0 || index >= length())
        return 0;
    // Index -1 means the cursor. Outside the text the result is 0, which layout and painting read
    // as the end. A password field shows 0x2A for every unit.
    return password ? 0x2A : uint32_t(text[size_t(index)]);
}

bool IGEdit::isSelected(int32_t index) const
{
    // Inclusive at both ends; selectionFirst of -1 means nothing is selected.
    return selectionFirst != -1 && selectionFirst <= index && index <= selectionLast;
}

void IGEdit::clearSelection()
{
    selectionAnchor = selectionEnd = -1;
    normalizeSelection();
}

void IGEdit::setText(const char* source, bool relayoutAfter)
{
    clearText();
    // Relayout happens only when something was inserted.
    if (insert(source, 0) > 0 && relayoutAfter)
        relayout();
}

void IGEdit::setTextString(const std::string& source, bool relayoutAfter)
{
    setText(source.c_str(), relayoutAfter);
}

void IGEdit::setSelection(int32_t anchor, int32_t end)
{
    // Anchor and end may come in either order; normalizeSelection sorts them. A -1 in either
    // leaves nothing selected, since selectionFirst then becomes -1.
    selectionAnchor = anchor;
    selectionEnd = end;
    normalizeSelection();
}

void IGEdit::setShowLineNumbers(bool on)
{
    // Line numbers exist only in a multi-line field.
    showLineNumbers = multiLine && on;
    measureLineNumberMargin();
}

void IGEdit::setAlignment(int32_t value, bool relayoutAfter)
{
    alignment = value;
    if (relayoutAfter)
        relayout();
}

void IGEdit::setShowFrame(bool on, uint16_t color)
{
    showFrame = on;
    frameColor = color;
}

void IGEdit::setFixedVisibleCount(int32_t count)
{
    visibleCount = count;
    // A non-zero count freezes visibleCount, and updateCursor and moveCursor then skip their
    // relayout.
    fixedVisibleCount = count != 0;
}

void IGEdit::measureLineNumberMargin()
{
    lineNumberMargin = 0;
    if (!font)
        return;
    // The margin is the width of a three-digit number, colon and space in the current font,
    // matching the "%03d:" that onPaint draws.
    for (const char* p = "888: "; *p; ++p) {
        int32_t w = 0, h = 0;
        glyphSize(uint8_t(*p), w, h);
        lineNumberMargin += w;
    }
}

// ------------------------------------------------------------------ settings

void IGEdit::glyphSize(uint32_t ch, int32_t& width, int32_t& height) const
{
    // Size is zero without a font, for unit 0, or for a unit the font has no glyph for.
    width = height = 0;
    if (!font || ch == 0 || ch > 0xFFFF)
        return;
    if (const MapEntry* e = font->getMapEntry(uint16_t(ch))) {
        width = e->source.width;
        height = e->source.height;
    }
}

void IGEdit::setFont(BitMapFont* newFont, bool relayoutAfter)
{
    font = newFont;
    // Line height and line-feed width come from the glyph W; a font without that glyph leaves both
    // at 0.
    glyphSize('W', lineFeedWidth, lineHeight);
    setFixedVisibleCount(0);
    measureLineNumberMargin();
    if (relayoutAfter)
        relayout();
}

void IGEdit::setFontName(const char* name, bool relayoutAfter)
{
    // Every layout, paint and hit test needs a font: an unknown name keeps the old one.
    BitMapFont* loaded = name ? loadFont(name) : nullptr;
    setFont(loaded ? loaded : font, relayoutAfter);
}

void IGEdit::setShadow(BitMapFont* shadow, const Point<int>& offset, uint32_t color)
{
    shadowFont = shadow;
    shadowOffset = offset;
    shadowColor = color;
}

void IGEdit::setMargins(const Point<int>& leftTop, const Point<int>& rightBottom, bool relayoutAfter)
{
    leftMargin = leftTop.x;
    topMargin = leftTop.y;
    rightMargin = rightBottom.x;
    bottomMargin = rightBottom.y;
    if (relayoutAfter)
        relayout();
}

void IGEdit::setActAsTextBox(bool on, bool multi)
{
    actAsTextBox = on;
    // A text box only shows text: its input handlers pass everything to the base view, its margins
    // shrink from 4 to 2, and the whole text is laid out at once.
    leftMargin = topMargin = rightMargin = bottomMargin = on ? 2 : 4;
    multiLine = multi;
    if (on)
        layoutLines();
    else
        moveCursor(cmdHome, 1, true, true);
}

void IGEdit::setShowVSlider(bool show, bool relayoutAfter)
{
    // The slider shows only in a multi-line field, and the right margin reserves its width.
    slider->visible = show && multiLine;
    rightMargin = (actAsTextBox ? 0 : 4) + (slider->visible ? slider->rect.width : 0);
    if (relayoutAfter)
        relayout();
}

void IGEdit::setMaxLength(int32_t maximum, int32_t minimum)
{
    maximum = std::max(0, maximum);
    minimum = std::max(0, minimum);
    // Negatives count as 0. A maximum not above the minimum makes both limits the minimum, so (5,
    // 10) gives 10 and 10.
    if (maximum > minimum) {
        maxLength = maximum;
        minLength = minimum;
    } else {
        maxLength = minLength = minimum;
    }
    // Room for an ordinary field; a huge limit reserves nothing ahead.
    if (maxLength <= 4096)
        text.reserve(size_t(maxLength));
}

void IGEdit::setNumber(int32_t value, bool relayoutAfter)
{
    clearText();
    char number[16];
    // The number goes through the filter, so in mode 2 the minus sign of -5 ends the text and
    // leaves the field empty.
    std::snprintf(number, sizeof number, "%d", value);
    if (insert(number, 0) > 0 && relayoutAfter)
        relayout();
}

std::string IGEdit::getSelection()
{
    TraceScope scope("IGEdit::getSelection");
    // The range is inclusive. An end past the text, such as selectionEnd at length() after cmdEnd,
    // is cut by substr.
    if (selectionFirst < 0 || selectionLast < selectionFirst || size_t(selectionFirst) >= text.size())
        return {};
    return doDownStream(text.substr(size_t(selectionFirst), size_t(selectionLast - selectionFirst + 1)));
}

bool IGEdit::getCaption(char* buffer, uint32_t size, int32_t start, int32_t count)
{
    TraceScope scope("IGEdit::getCaption(char *)");
    const int32_t len = length();
    // A count below 0 or above the length means the whole text, which then fits only from start 0.
    // On success, bytes beyond size - 1 are cut and the buffer ends in NUL.
    if (count < 0 || count > len)
        count = len;
    if (!buffer || size == 0 || start < 0 || start + count > len)
        return false;
    const std::string& bytes = doDownStream(text.substr(size_t(start), size_t(count)));
    size_t n = std::min<size_t>(bytes.size(), size - 1);
    std::memcpy(buffer, bytes.data(), n);
    buffer[n] = 0;
    return true;
}

void IGEdit::onAnimate(int32_t, int32_t)
{
    TraceScope scope("IGEdit::onAnimate");
    // Flips the blink phase; onPaint draws the cursor only in phase 1.
    cursorVisible = cursorVisible ? 0 : 1;
}

// -------------------------------------------------------- layout and cursor

int32_t IGEdit::lineChars(int32_t line) const
{
    auto it = lines.find(line);
    // A line not yet laid out counts as empty.
    return it == lines.end() ? 0 : it->second.chars;
}

int32_t IGEdit::lineWidth(int32_t line) const
{
    auto it = lines.find(line);
    return it == lines.end() ? 0 : it->second.width;
}

void IGEdit::layoutLines()
{
    layout(false);
}

void IGEdit::layoutVisibleLines()
{
    layout(true);
}

// Lays out from the window's start. visibleOnly also tracks the cursor's line and column, adds the
// line-number margin, and stops when the next line would not fit; the full layout runs to the end.
// Each entry of lines gets its line's character count and the x where the line ended.
void IGEdit::layout(bool visibleOnly)
{
    const int32_t W = rect.width, H = rect.height;
    const int32_t L = leftMargin, T = topMargin, R = rightMargin, B = bottomMargin;
    const int32_t LH = lineHeight;
    const int32_t len = length();
    const int32_t startX = L + (visibleOnly && showLineNumbers ? lineNumberMargin : 0);
    auto isBreak = [&](uint32_t c) {
        // These are the break points for word wrap; a hyphen counts only in the full layout.
        return c == 0x20 || c == kLineFeed || (!visibleOnly && c == '-');
    };

    int32_t x = startX, y = T;
    int32_t line = firstVisibleLine, index = firstVisibleChar, col = 0;
    visibleCount = 0;
    if (len != 0) {
        while (true) {
            uint32_t ch = getDisplayChar(index);
            if (visibleOnly && index == cursor) {
                cursorLine = line;
                cursorColumn = col;
            }
            int32_t gw = 0, gh = 0;
            bool lineEnd = false;
            if (multiLine && ch == kLineFeed) {
                lineEnd = true;
            } else if (!visibleOnly && !multiLine && ch == kLineFeed) {
                break;
            } else {
                if (ch == 0)
                    break;
                glyphSize(ch, gw, gh);
                x += gw;
                // After adding its width, a glyph fits while x stays below W - gw - R. A glyph
                // that does not fit ends a single-line layout and wraps a multi-line one.
                if (x < W - gw - R) {
                    ++visibleCount;
                    ++col;
                } else if (!multiLine) {
                    break;
                } else {
                    // Wrap mode 3 looks back from the unit after the misfit towards the line's
                    // start for a space, line feed or hyphen, and ends the line there, so the
                    // break character becomes the line's separator. In other modes the misfit
                    // itself is the separator.
                    if (wrapMode == 3) {
                        const int32_t misfitWidth = gw;
                        for (int32_t k = -1; k <= col - 1; ++k) {
                            int32_t at = index - k;
                            if (at <= 0 || at >= len)
                                continue;
                            uint32_t c = getDisplayChar(at);
                            glyphSize(c, gw, gh);
                            if (isBreak(c)) {
                                visibleCount -= k;
                                x -= misfitWidth;
                                index -= k;
                                col -= k;
                                break;
                            }
                        }
                    }
                    lineEnd = true;
                }
            }
            if (lineEnd) {
                // A line feed has no glyph, so the fit test uses a full line height.
                if (ch == kLineFeed)
                    gh = LH;
                lines[line] = LineInfo{col, x};
                y += LH;
                x = startX;
                if (y >= H - gh - T - B && visibleOnly) {
                    visibleLines = line - firstVisibleLine;
                    return;
                }
                // The separator counts as a visible position, so the cursor can stand on it.
                ++visibleCount;
                col = 0;
                ++line;
            }
            ++index;
            // The index equal to the length is visited too, so the cursor can be recorded after
            // the last unit; getDisplayChar gives 0 there and the loop ends.
            if (index > len)
                break;
        }
    }
    // The last, unterminated line is recorded as well.
    lines[line] = LineInfo{col, x};
    visibleLines = line - firstVisibleLine;
}

void IGEdit::updateCursor()
{
    // Recomputes the cursor from the window, lays out again, and pulls the cursor back if the
    // window now holds fewer positions than its offset.
    cursor = firstVisibleChar + cursorOffset;
    if (!fixedVisibleCount) {
        layoutVisibleLines();
        if (visibleCount < cursorOffset) {
            cursorOffset = visibleCount;
            cursor = firstVisibleChar + visibleCount;
        }
    }
}

void IGEdit::stepLeft(int32_t count, bool relayoutSteps)
{
    for (int32_t i = 0; i < count; ++i) {
        if (cursorOffset >= 1) {
            --cursorOffset;
        } else if (firstVisibleChar > 0) {
            --firstVisibleChar;
            if (multiLine) {
                --firstVisibleLine;
                int32_t c = lineChars(firstVisibleLine);
                firstVisibleChar -= c;
                cursorOffset += c;
            }
        }
        cursor = firstVisibleChar + cursorOffset;
        // A text box lays out once after all steps instead of after each step.
        if (relayoutSteps && !actAsTextBox)
            updateCursor();
    }
    if (actAsTextBox)
        updateCursor();
}

void IGEdit::stepRight(int32_t count, bool relayoutSteps)
{
    for (int32_t i = 0; i < count; ++i) {
        const int32_t len = length();
        // Stepping stops at the text's end.
        if (cursorOffset < len && cursor < len) {
            if (cursorOffset < visibleCount) {
                ++cursorOffset;
            } else if (multiLine) {
                // At the window's end, a multi-line field scrolls past its first line and that
                // line's separator while the offset drops by the line's count, so the cursor still
                // moves by exactly one.
                int32_t c = lineChars(firstVisibleLine);
                firstVisibleChar += c + 1;
                cursorOffset -= c;
                ++firstVisibleLine;
            } else {
                // The view scrolls by one character with the cursor at the same place in it.
                ++firstVisibleChar;
            }
        }
        cursor = firstVisibleChar + cursorOffset;
        if (relayoutSteps && !actAsTextBox)
            updateCursor();
    }
    if (actAsTextBox)
        updateCursor();
}

void IGEdit::runCommand(int32_t command, int32_t value, bool keepInside, bool relayoutSteps)
{
    switch (command) {
    case cmdAbsolute:
    case cmdRelative: {
        int32_t target = command == cmdAbsolute ? value : cursor + value;
        int32_t d = target - cursor;
        if (d < 0)
            stepLeft(-d, relayoutSteps);
        else if (d > 0)
            stepRight(d, relayoutSteps);
        break;
    }
    case cmdLeft:
        stepLeft(value, relayoutSteps);
        break;
    case cmdRight:
        stepRight(value, relayoutSteps);
        break;
    // Steps back over the previous line and its separator, keeping the column. From column 3 below
    // an 8-unit line it steps 9 and lands on column 3. From column 5 below a 2-unit line it steps
    // 6 and lands on that line's end.
    case cmdUp:
        for (int32_t i = 0; i < value; ++i)
            if (multiLine && cursorLine > 0)
                stepLeft(std::max(lineChars(cursorLine - 1), cursorColumn) + 1, relayoutSteps);
        break;
    // Steps c + 1 to the same column of the next line, or fewer to stop at its end: from column 5
    // of a 10-unit line onto a 3-unit line it steps 11 + 3 - 5 = 9.
    case cmdDown:
        for (int32_t i = 0; i < value; ++i) {
            if (cursorLine < int32_t(lines.size()) - 1 && cursor < length()) {
                int32_t c = lineChars(cursorLine), n = lineChars(cursorLine + 1);
                stepRight(n >= cursorColumn ? c + 1 : c + 1 + n - cursorColumn, relayoutSteps);
            }
        }
        break;
    case cmdPageUp:
        runCommand(cmdUp, visibleLines, keepInside, relayoutSteps);
        break;
    case cmdPageDown:
        runCommand(cmdDown, visibleLines, keepInside, relayoutSteps);
        break;
    case cmdLineStart:
        stepLeft(cursorColumn, relayoutSteps);
        break;
    case cmdLineEnd:
        stepRight(lineChars(cursorLine) - cursorColumn, relayoutSteps);
        break;
    // Goes up line by line and then left to 0; each loop stops once a step no longer moves the
    // cursor.
    case cmdHome:
        if (multiLine && cursorLine > 0) {
            while (cursor > 0 && cursorLine > 0) {
                const int32_t before = cursor;
                runCommand(cmdUp, 1, keepInside, relayoutSteps);
                if (cursor == before)
                    break;
            }
        }
        while (cursor > 0) {
            const int32_t before = cursor;
            stepLeft(1, relayoutSteps);
            if (cursor == before)
                break;
        }
        break;
    case cmdEnd:
        if (multiLine) {
            while (cursor < length() && cursorLine < int32_t(lines.size()) - 1) {
                const int32_t before = cursor;
                runCommand(cmdDown, 1, keepInside, relayoutSteps);
                if (cursor == before)
                    break;
            }
        }
        // Stops one short of maxLength, so a full text keeps the cursor on its last unit.
        while (cursor < length() && cursor < maxLength - 1) {
            const int32_t before = cursor;
            stepRight(1, relayoutSteps);
            if (cursor == before)
                break;
        }
        break;
    default:
        break;
    }
}

void IGEdit::updateSlider()
{
    if (!slider || !slider->visible)
        return;
    slider->min = 0;
    // The slider spans the laid-out lines and follows the cursor's line.
    slider->max = std::max(0, int32_t(lines.size()) - 1);
    slider->value = std::clamp(cursorLine, slider->min, slider->max);
}

void IGEdit::keepCursorInside()
{
    // A full text: the cursor stays on its last character.
    while (cursor > length() - 1) {
        const int32_t before = cursor;
        stepLeft(1, true);
        if (cursor == before)
            break;
    }
}

void IGEdit::moveCursor(int32_t command, int32_t value, bool keepInside, bool relayoutSteps)
{
    // Empty text resets the window and cursor instead of stepping.
    if (length() == 0) {
        clearText();
        return;
    }
    // Laying out first lets the steps read current line lengths.
    if (relayoutSteps && !fixedVisibleCount)
        layoutVisibleLines();
    runCommand(command, value, keepInside, relayoutSteps);
    if (keepInside && cursor >= maxLength)
        keepCursorInside();
    const int32_t len = length();
    if (firstVisibleChar < 0 || firstVisibleChar > len || cursor < 0 || cursor > len || firstVisibleLine < 0 ||
        cursorOffset < 0 || cursorOffset > visibleCount) {
        logPrintf("IGEdit Control serious warning....\n");
        // The window is repaired; the user's text stays.
        cursor = cursorOffset = firstVisibleChar = firstVisibleLine = 0;
        cursorLine = cursorColumn = 0;
        relayout();
    }
    updateSlider();
}

// Moves the cursor and, while selecting, grows the inclusive selection from an anchor: the unit
// after the cursor when moving forward, or the one before it when moving back. From cursor 3,
// shift and right gives anchor 3, cursor 4 and selection 3..3; shift and left back to 3 empties it
// again.
void IGEdit::navigate(int32_t command, int32_t value)
{
    if (command == cmdRelative && value == 0)
        return;
    const bool forward = command == cmdRight || command == cmdEnd || command == cmdLineEnd || command == cmdDown ||
                         command == cmdPageDown || (command == cmdRelative && value > 0);
    const int32_t len = length();
    // At either end of the text nothing moves, and without selecting the old selection is dropped.
    if ((forward && cursor == len) || (!forward && cursor == 0)) {
        if (!isSelecting())
            clearSelection();
        return;
    }
    if (!isSelecting() || len == 0)
        clearSelection();
    else if (selectionAnchor == -1)
        selectionAnchor = forward ? cursor : cursor - 1;
    moveCursor(command, value, false, true);
    if (selectionAnchor != -1) {
        if (command == cmdEnd) {
            // End selects up to length(), one past the last unit.
            selectionEnd = length();
        } else if (selectionEnd == -1) {
            selectionEnd = forward ? cursor - 1 : cursor;
        } else {
            int32_t e = selectionAnchor < cursor ? cursor - 1 : cursor;
            selectionEnd = e;
            if (e == selectionAnchor && ((forward && e + 1 == cursor) || (!forward && e == cursor)))
                clearSelection();
        }
    }
    normalizeSelection();
    if (cursor >= maxLength)
        keepCursorInside();
}

bool IGEdit::isSelecting() const
{
    // Selecting means shift is held or a mouse drag is in progress.
    return keyDown(keys::EitherShift) || mouseSelecting;
}

void IGEdit::normalizeSelection()
{
    selectionFirst = std::min(selectionAnchor, selectionEnd);
    selectionLast = std::max(selectionAnchor, selectionEnd);
}

// --------------------------------------------------------------------- input

int32_t IGEdit::lineStartX(int32_t line, bool raiseToMargin) const
{
    const int32_t W = rect.width;
    int32_t x;
    switch (alignment) {
    case 2:
        x = W - rightMargin - leftMargin - lineWidth(line);
        break;
    case 3:
        x = floorHalf(W - rightMargin - leftMargin) - floorHalf(lineWidth(line));
        break;
    default:
        x = leftMargin;
        break;
    }
    if (raiseToMargin && x < leftMargin)
        x = leftMargin;
    return x + (showLineNumbers ? lineNumberMargin : 0);
}

// Returns the position under p counted from the window's start, as the callers compare it with
// cursorOffset. Each earlier visible line adds its units plus one separator.
int32_t IGEdit::charIndexAt(const Point<int>& p)
{
    // A point in the line-number margin leaves the cursor where it is.
    if (showLineNumbers && p.x < leftMargin + lineNumberMargin)
        return cursorOffset;
    int32_t i = firstVisibleChar;
    int32_t line = 0, start = 0;
    if (multiLine) {
        // Without a line height every point lies on the first line; so does one above the field.
        line = lineHeight > 0 ? p.y / lineHeight : 0;
        if (line < 0)
            line = 0;
        // While drag-selecting, a point on or above the first visible line scrolls up one line.
        if (line == 0 && mouseSelecting)
            moveCursor(cmdUp, 1, true, true);
        if (line > int32_t(lines.size()) - 1)
            return length();
        for (int32_t k = 0; k < line; ++k) {
            int32_t step = lineChars(firstVisibleLine + k) + 1;
            i += step;
            start += step;
        }
    }
    // Points beyond the left or right margin move the cursor one unit, scrolling at the window's
    // edge, so a drag can select past the view.
    if (p.x < leftMargin)
        moveCursor(cmdLeft, 1, true, true);
    if (p.x > rect.width - rightMargin)
        moveCursor(cmdRight, 1, true, true);
    int32_t x = lineStartX(firstVisibleLine + line, false);
    const int32_t len = length();
    const int32_t lineLength = lineChars(firstVisibleLine + line);
    // Walks the line's glyphs to the one whose span holds p.x; a point past the line's end gives
    // its last column.
    for (int32_t col = 0;; ++col) {
        int32_t gw = 0, gh = 0;
        glyphSize(getDisplayChar(i), gw, gh);
        if (x <= p.x && p.x <= x + gw)
            return start + col;
        ++i;
        if (i > len || col >= lineLength)
            return start + col;
        x += gw;
    }
}

// keyConsumed tells onCooked to drop the character that follows this press. keyAccepted tells
// onRelease whether this field took the press.
bool IGEdit::onPress(const Point<int>& p, int32_t key)
{
    keyConsumed = false;
    bool handled = false;
    if (!actAsTextBox) {
        const bool ctrl = keyDown(keys::EitherControl);
        const bool shift = keyDown(keys::EitherShift);
        switch (key) {
        case keys::MouseLeft:
            mouseSelecting = false;
            // Resetting mouseSelecting first means that, without shift, navigate treats the click
            // as a plain move. The mouse is then captured for dragging.
            navigate(cmdRelative, charIndexAt(p) - cursorOffset);
            beginMouse();
            keyAccepted = true;
            return true;
        case 'A':
            if (ctrl) {
                setSelection(0, length());
                moveCursor(cmdHome, 1, true, true);
                handled = true;
            }
            break;
        case 'C':
            if (ctrl)
                CopyClipBoard();
            return true;
        case 'X':
            if (ctrl) {
                CopyClipBoard();
                DeleteSelection();
                handled = true;
            }
            break;
        case 'V':
            if (ctrl) {
                PasteClipBoard();
                handled = true;
            }
            break;
        case keys::Tab:
            // Tab is swallowed as a character but not accepted, so the base view still handles it.
            keyConsumed = true;
            handled = true;
            break;
        case keys::Escape: {
            environment->setFocus(nullptr);
            keyConsumed = true;
            // After notifying 0x1001, the method returns at once when notifyAlive reports false.
            if (!notifyAlive(0x1001))
                return true;
            handled = true;
            break;
        }
        case keys::Return:
            // Return accepts the text in a single-line field, or with control in a multi-line one,
            // once it has minLength units. Otherwise it falls through and is typed as a line feed
            // or space.
            if ((!multiLine || ctrl) && length() >= minLength) {
                environment->setFocus(nullptr);
                keyConsumed = true;
                notify(0x1000);
                return true;
            }
            break;
        case cmdHome:
        case cmdEnd:
            // In multi-line fields, Home and End go to the line's ends; with control, or in one
            // line, they go to the text's ends.
            if (multiLine && !ctrl)
                navigate(key == cmdHome ? cmdLineStart : cmdLineEnd, 1);
            else
                navigate(key, 1);
            handled = true;
            break;
        case cmdUp:
        case cmdDown:
            if (multiLine) {
                navigate(key, 1);
                handled = true;
            }
            break;
        case cmdPageUp:
        case cmdLeft:
        case cmdRight:
        case cmdPageDown:
            navigate(key, 1);
            handled = true;
            break;
        case keys::Insert:
            if (shift)
                PasteClipBoard();
            else if (ctrl)
                CopyClipBoard();
            else
                insertMode = !insertMode;
            handled = true;
            break;
        case keys::Backspace:
        case keys::Delete:
            // Backspace steps left and then deletes like Delete does: the unit at the cursor, as a
            // one-unit selection. With shift, the deleted text is copied first.
            if (key == keys::Backspace) {
                if (selectionFirst == -1 && cursor == 0) {
                    handled = true;
                    break;
                }
                moveCursor(cmdLeft, 1, true, true);
            }
            if (selectionFirst == -1)
                setSelection(cursor, cursor);
            if (shift)
                CopyClipBoard();
            DeleteSelection();
            handled = true;
            break;
        default:
            break;
        }
    }
    // Handled keys count as accepted unless consumed; other keys count when the filter would take
    // them as characters. A press that is not accepted goes to the base view.
    if (handled)
        keyAccepted = !keyConsumed;
    else
        keyAccepted = filterChar(uint32_t(key)) != 0;
    if (!keyAccepted)
        return IGViewBase::onPress(p, key);
    return true;
}

void IGEdit::onCooked(int32_t ch)
{
    // The character of a consumed key is dropped once and the flag is cleared.
    if (actAsTextBox || keyConsumed) {
        keyConsumed = false;
        return;
    }
    uint32_t c = filterChar(uint32_t(ch));
    if (c == 0)
        return;
    DeleteSelection();
    // At the end, the unit is appended and the cursor goes to the end. Inside the text, insert
    // mode inserts and moves right, while overwrite replaces the unit under the cursor.
    if (cursor == length()) {
        insert(c, -1, true);
        moveCursor(cmdEnd, 1, true, true);
    } else if (insertMode) {
        if (insert(c, -1, true))
            moveCursor(cmdRight, 1, true, true);
    } else {
        text[size_t(cursor)] = char16_t(c);
        moveCursor(cmdRight, 1, true, true);
    }
}

bool IGEdit::onRelease(const Point<int>& p, int32_t key)
{
    TraceScope scope("IGEdit::onRelease");
    if (actAsTextBox || !keyAccepted)
        return IGViewBase::onRelease(p, key);
    // Releasing the captured left button sets the final cursor and ends the mouse capture.
    if (key == keys::MouseLeft && getMouseOwner() == this) {
        navigate(cmdRelative, charIndexAt(p) - cursorOffset);
        mouseSelecting = false;
        endMouse();
    }
    return true;
}

bool IGEdit::onDrag(const Point<int>& p)
{
    if (actAsTextBox || getMouseOwner() != this)
        return IGViewBase::onDrag(p);
    // The first drag event without shift starts a mouse selection anchored at the cursor.
    if (!isSelecting()) {
        selectionAnchor = cursor;
        selectionEnd = -1;
        mouseSelecting = true;
    }
    navigate(cmdRelative, charIndexAt(p) - cursorOffset);
    IGViewBase::onDrag(p);
    return true;
}

bool IGEdit::onWheel(const Point<int>& p, int32_t delta)
{
    if (actAsTextBox)
        return IGViewBase::onWheel(p, delta);
    // One wheel notch is 120 and positive deltas move up, so -240 moves down two lines.
    int32_t n = delta / 120;
    if (n > 0)
        moveCursor(cmdUp, n, true, true);
    else
        moveCursor(cmdDown, -n, true, true);
    return true;
}

void IGEdit::onNotify(IGViewBase* sender, int32_t code)
{
    TraceScope scope("IGEdit::onNotify");
    if (!sender || sender->id != 1)
        return;
    int32_t target = int16_t(uint32_t(code) >> 16);
    int32_t d = cursorLine - target;
    if (d > 0)
        moveCursor(cmdUp, d, true, true);
    else
        moveCursor(cmdDown, -d, true, true);
}

// ------------------------------------------------------------------ painting

void IGEdit::onPaint()
{
    PaintContext pc;
    environment->getPaint(this, pc, viewportClip);
    // A cursor outside 0 to maxLength-1 skips the whole paint.
    if (cursor < 0 || cursor >= maxLength) {
        logPrintf("IGEdit warning...\n");
        return;
    }
    const Rect whole{0, 0, rect.width, rect.height};
    if (showFrame) {
        drawRect(pc, whole, 0xF000);
        if (frameColor != 0)
            fillRect(pc, whole, frameColor);
    }
    if (!font)
        return;
    int32_t line = firstVisibleLine, index = firstVisibleChar, col = 0;
    Point<int> pen{lineStartX(line, true), topMargin};
    // Line numbers stand in the margin the visible layout leaves at the start of every line.
    auto drawLineNumber = [&] {
        if (!showLineNumbers)
            return;
        char number[16];
        std::snprintf(number, sizeof number, "%03d:", line + 1);
        // Line numbers are drawn four characters wide, in textColor minus 20.
        textout(pc, {pen.x - lineNumberMargin, pen.y}, number, 4, font, uint16_t(textColor - 20));
    };
    drawLineNumber();
    const bool focused = environment->getFocus() == this;
    // Visits visibleCount + 1 positions from the window's start, so the position after the last
    // unit can still show the cursor and selection.
    for (int32_t k = 0; k <= visibleCount; ++k, ++index) {
        uint32_t ch = getDisplayChar(index);
        // A line feed takes a column but draws nothing; ch 0 then uses the '?' glyph only to size
        // the cell.
        if (multiLine && ch == kLineFeed) {
            ++col;
            ch = 0;
        }
        const MapEntry* glyph = ch != 0 ? font->getMapEntry(uint16_t(ch)) : nullptr;
        if (!glyph && ch != 0)
            logPrintf("IGEdit::onPaint getMapEntry (0x%04X) failed\n", ch);
        if (!glyph)
            glyph = font->getMapEntry('?');
        // Without a '?' glyph, painting stops here.
        if (!glyph)
            return;
        const Rect cell{pen.x, pen.y, glyph->source.width, glyph->source.height};
        if (isSelected(index)) {
            Rect mark = cell;
            // A selected line feed or end position is marked with a block leftMargin wide.
            if (ch == 0)
                mark.width = leftMargin;
            fillRect(pc, mark, uint16_t(selectionColor));
        }
        if (ch != 0) {
            if (ch != 0x20) {
                // The shadow is drawn first so the glyph covers it; spaces only advance the pen.
                if (shadowFont) {
                    const MapEntry* shade = shadowFont->getMapEntry(uint16_t(ch));
                    const PermanentImage* page = shade ? shadowFont->getPage(shade->page) : nullptr;
                    if (page)
                        drawGlyph(pc, {pen.x + shadowOffset.x, pen.y + shadowOffset.y}, *page, shade->source,
                                  uint16_t(shadowColor));
                }
                if (const PermanentImage* page = font->getPage(glyph->page))
                    drawGlyph(pc, pen, *page, glyph->source, uint16_t(textColor));
            }
            pen.x += glyph->source.width;
            ++col;
        }
        // The cursor shows in blink phase 1 while focused: a narrow bar in insert mode, or a
        // glyph-wide box when overwriting.
        if (!actAsTextBox && focused && cursorVisible == 1 && index == cursor) {
            const int32_t w = insertMode ? 2 : glyph->source.width;
            const Rect c{cell.x + 2, cell.y + 1, w, cell.height};
            if (cursorShadow)
                drawRect(pc, c, 0x7000);
            drawRect(pc, {c.x - 2, c.y - 1, w - 1, cell.height}, uint16_t(textColor));
        }
        // A line ends once the column passes its count, that is after its separator, matching
        // layout.
        if (multiLine && col > lineChars(line)) {
            ++line;
            pen.y += lineHeight;
            pen.x = lineStartX(line, true);
            col = 0;
            drawLineNumber();
        }
    }
}
