/*
 * Paints and drives the dialog's controls. Each widget draws into a PixelTarget through fillRect,
 * drawBevel and the bitmap font, and ClipScope narrows the target's clip rectangle for as long as
 * one paint needs it. Input arrives as mouse, wheel, key and character calls that answer whether
 * the widget took it. Button, ListBox and Slider remember a press in held_, pressed_, dragging_ or
 * stepping_, so only the widget that took the mouseDown reacts to the matching move and release.
 * Changes are reported through the clicked, selected, moved and entered callbacks, each checked
 * for emptiness before it is called.
 */
#include "briefimp/Widgets.h"

#include "platform/SdlKeys.h"
#include "platform/Time.h"
#include "platform/Window.h"

#include <algorithm>

namespace keys = platform::keys;

void fillRect(PixelTarget& target, const Rect& r, uint32_t colour)
{
    // The rectangle is cut to the target's clip. For example, r.x = -5 with width 10 and clipLeft
    // 0 gives the span x0 = 0 to x1 = 5.
    int x0 = std::max(r.x, target.clipLeft), x1 = std::min(r.x + r.width, target.clipRight);
    int y0 = std::max(r.y, target.clipTop), y1 = std::min(r.y + r.height, target.clipBottom);
    // std::max(x0, x1) makes the span empty instead of reversed when the rectangle lies wholly
    // outside the clip; if y0 >= y1 no row is touched.
    for (int y = y0; y < y1; ++y)
        std::fill(target.pixels + size_t(y) * size_t(target.width) + size_t(x0),
                  target.pixels + size_t(y) * size_t(target.width) + size_t(std::max(x0, x1)), colour);
}

void drawBevel(PixelTarget& target, const Rect& r, bool sunken)
{
    uint32_t topLeft = sunken ? colours::shadow : colours::light;
    uint32_t bottomRight = sunken ? colours::light : colours::dark;
    fillRect(target, {r.x, r.y, r.width, 1}, topLeft);
    fillRect(target, {r.x, r.y, 1, r.height}, topLeft);
    // The bottom and right edges are drawn last, so the top-right and bottom-left corner pixels
    // take the bottom-right colour.
    fillRect(target, {r.x, r.y + r.height - 1, r.width, 1}, bottomRight);
    fillRect(target, {r.x + r.width - 1, r.y, 1, r.height}, bottomRight);
}

namespace {

// Drawing confined to a rectangle inside the current clip.
struct ClipScope {
    // The new clip is the intersection with the current one, so a scope can only narrow it. The
    // whole target is copied into saved.
    ClipScope(PixelTarget& target, const Rect& r) : target(target), saved(target)
    {
        target.clipLeft = std::max(target.clipLeft, r.x);
        target.clipTop = std::max(target.clipTop, r.y);
        target.clipRight = std::min(target.clipRight, r.x + r.width);
        target.clipBottom = std::min(target.clipBottom, r.y + r.height);
    }
    // Restoring the full copy on scope exit unwinds nested scopes in order, as in the list's
    // column clip inside its inside clip.
    ~ClipScope() { target = saved; }
    PixelTarget& target;
    PixelTarget saved;
};

} // namespace

void Label::paint(PixelTarget& target, const BitmapFont& font) const
{
    ClipScope clip(target, rect);
    font.draw(target, rect.x, rect.y, text, colours::text);
}

void Button::paint(PixelTarget& target, const BitmapFont& font) const
{
    // The button looks pressed only while it is held and the pointer is still over it; dragging
    // off shows it raised again.
    bool down = held_ && over_;
    fillRect(target, rect, colours::face);
    Rect inner = rect;
    // A default button gets an extra dark line on its top and left over the outer bevel, and its
    // ordinary bevel moves in by one pixel.
    if (isDefault) {
        drawBevel(target, rect, false);
        fillRect(target, {rect.x, rect.y, rect.width, 1}, colours::dark);
        fillRect(target, {rect.x, rect.y, 1, rect.height}, colours::dark);
        inner = {rect.x + 1, rect.y + 1, rect.width - 2, rect.height - 2};
    }
    drawBevel(target, inner, down);
    ClipScope clip(target, {inner.x + 2, inner.y + 1, inner.width - 4, inner.height - 2});
    // The text is centred in the whole rectangle and shifted one pixel right and down while
    // pressed.
    int tx = rect.x + (rect.width - font.textWidth(text)) / 2 + (down ? 1 : 0);
    int ty = rect.y + (rect.height - font.lineHeight()) / 2 + (down ? 1 : 0);
    font.draw(target, tx, ty, text, colours::text);
}

bool Button::mouseDown(int x, int y)
{
    // A press outside leaves held_ false and answers false, so another widget may take it.
    held_ = over_ = rect.contains(x, y);
    return held_;
}

bool Button::mouseMove(int x, int y)
{
    if (!held_)
        return false;
    // Movement only updates over_ while held; it is still consumed so the press stays with this
    // button.
    over_ = rect.contains(x, y);
    return true;
}

bool Button::mouseUp(int x, int y)
{
    if (!held_)
        return false;
    held_ = false;
    // A release outside the button cancels the click, but the release is still taken.
    if (rect.contains(x, y) && clicked)
        clicked();
    return true;
}

void ListBox::setRows(std::vector<std::string> shown)
{
    rows = std::move(shown);
    // Old indices mean nothing for new rows, so the selection is cleared and the list scrolls to
    // the top.
    current = -1;
    firstShown = 0;
}

int ListBox::rowAt(int y) const
{
    // The 2 skips the sunken border. For example, with rect.y = 100, rowHeight 16 and y = 120:
    // (120 - 102) / 16 = 1, plus firstShown.
    int row = firstShown + (y - rect.y - 2) / rowHeight;
    return row >= 0 && row < int(rows.size()) ? row : -1;
}

void ListBox::paint(PixelTarget& target, const BitmapFont& font) const
{
    fillRect(target, rect, colours::window);
    drawBevel(target, rect, true);
    Rect inside{rect.x + 2, rect.y + 2, rect.width - 4, rect.height - 4};
    ClipScope clip(target, inside);
    // The +1 draws a partly shown row at the bottom, which the inside clip cuts off.
    int visible = inside.height / rowHeight + 1;
    for (int i = 0; i < visible && firstShown + i < int(rows.size()); ++i) {
        int row = firstShown + i;
        Rect line{inside.x, inside.y + i * rowHeight, inside.width, rowHeight};
        uint32_t ink = colours::text;
        if (row == current) {
            fillRect(target, line, colours::selection);
            ink = colours::selectedText;
        }
        const std::string& text = rows[size_t(row)];
        size_t tab = text.find('\t');
        int ty = line.y + (rowHeight - font.lineHeight()) / 2;
        // Two columns: the text before the tab, and after it from the tab stop.
        {
            // The first column is clipped two pixels short of the tab stop, so long text cannot
            // run into the second column.
            ClipScope column(target, {line.x, line.y, tabStop - 2, rowHeight});
            font.draw(target, line.x + 2, ty, text.substr(0, tab), ink);
        }
        // Without a tab, substr(0, npos) has already drawn the whole text in the first column.
        if (tab != std::string::npos)
            font.draw(target, line.x + 2 + tabStop, ty, text.substr(tab + 1), ink);
    }
}

bool ListBox::mouseDown(int x, int y)
{
    pressed_ = rect.contains(x, y);
    if (pressed_) {
        // A press highlights the row at once; only the release notifies.
        int row = rowAt(y);
        if (row >= 0)
            current = row;
    }
    return pressed_;
}

bool ListBox::mouseUp(int x, int y)
{
    if (!pressed_)
        return false;
    pressed_ = false;
    int row = rect.contains(x, y) ? rowAt(y) : -1;
    if (row < 0)
        return true;
    uint32_t now = platform::tickCount();
    // The subtraction is unsigned, so the interval stays right when the tick counter wraps.
    doubleClick_ = row == current && now - lastRelease_ < 500;
    lastRelease_ = now;
    current = row;
    if (selected)
        selected();
    return true;
}

bool ListBox::wheel(int delta)
{
    int visible = std::max(1, (rect.height - 4) / rowHeight);
    int last = std::max(0, int(rows.size()) - visible);
    // One wheel notch of 120 scrolls one row. A delta of -240 moves firstShown down by 2, clamped
    // so the last page of full rows stays filled.
    firstShown = std::clamp(firstShown - delta / 120, 0, last);
    return true;
}

bool ListBox::key(int32_t code, bool down)
{
    if (!down || rows.empty() || (code != keys::Up && code != keys::Down))
        return false;
    // From no selection (-1), Up clamps to row 0, so either key selects the first row.
    int next = std::clamp(current + (code == keys::Up ? -1 : 1), 0, int(rows.size()) - 1);
    if (next != current) {
        current = next;
        int visible = std::max(1, (rect.height - 4) / rowHeight);
        // This keeps current in view. With 5 rows visible, current 7 and firstShown 0: clamp(0, 3,
        // 7) = 3.
        firstShown = std::clamp(firstShown, current - visible + 1, current);
        if (selected)
            selected();
    }
    return true;
}

Rect Slider::thumb() const
{
    // The thumb is 11 pixels wide and travels over width - 11. With width 111, range 0..100 and
    // position 50, the offset is 50.
    int span = rect.width - 11;
    int offset = maximum > minimum ? (position - minimum) * span / (maximum - minimum) : 0;
    return {rect.x + offset, rect.y, 11, rect.height};
}

int Slider::positionAt(int x) const
{
    int span = rect.width - 11;
    int offset = std::clamp(x - rect.x - 5, 0, span);
    // The -5 centres the thumb on the pointer, and + span / 2 rounds to the nearest position. With
    // width 111 and x = rect.x + 55: (50 * 100 + 50) / 100 = 50.
    return minimum + (offset * (maximum - minimum) + span / 2) / span;
}

void Slider::paint(PixelTarget& target, const BitmapFont&) const
{
    fillRect(target, rect, colours::face);
    drawBevel(target, {rect.x + 5, rect.y + rect.height / 2 - 2, rect.width - 10, 4}, true);
    Rect t = thumb();
    fillRect(target, t, colours::face);
    drawBevel(target, t, false);
}

bool Slider::mouseDown(int x, int y)
{
    if (!rect.contains(x, y))
        return false;
    Rect t = thumb();
    if (t.contains(x, y)) {
        dragging_ = true;
        return true;
    }
    // A click beside the thumb moves it by a page toward the click.
    position = std::clamp(position + (x < t.x ? -page : page), minimum, maximum);
    // Setting stepping_ makes the matching mouseUp send the closing notification.
    stepping_ = true;
    if (moved)
        moved();
    return true;
}

bool Slider::mouseMove(int x, int)
{
    if (!dragging_)
        return false;
    int next = positionAt(x);
    if (next != position) {
        position = next;
        if (moved)
            moved();
    }
    return true;
}

bool Slider::mouseUp(int, int)
{
    if (!dragging_ && !stepping_)
        return false;
    // The release notifies even when the position did not change, giving the final notification.
    dragging_ = stepping_ = false;
    if (moved)
        moved();
    return true;
}

bool Slider::key(int32_t code, bool down)
{
    // Left and Up step by -1, Right and Down by +1, PageUp and PageDown by a page; Home and End
    // leave step 0 and jump instead.
    int step = code == keys::Left || code == keys::Up ? -1 : code == keys::Right || code == keys::Down ? 1
               : code == keys::PageUp ? -page : code == keys::PageDown ? page : 0;
    bool jump = code == keys::Home || code == keys::End;
    if (!step && !jump)
        return false;
    // A key release of any of these keys is taken, even when no step was under way.
    if (!down) {
        // The end of a keyboard step notifies once more.
        if (stepping_ && moved)
            moved();
        stepping_ = false;
        return true;
    }
    position = jump ? (code == keys::Home ? minimum : maximum) : std::clamp(position + step, minimum, maximum);
    stepping_ = true;
    if (moved)
        moved();
    return true;
}

void TextField::paint(PixelTarget& target, const BitmapFont& font) const
{
    fillRect(target, rect, colours::window);
    drawBevel(target, rect, true);
    ClipScope clip(target, {rect.x + 2, rect.y + 2, rect.width - 4, rect.height - 4});
    // The text is a file name in UTF-8; the font draws 8-bit Latin-1.
    const std::string shown = platform::utf8ToLatin1(text);
    int width = font.textWidth(shown);
    // The end of a long path stays in view, with the caret after it.
    int x = std::min(rect.x + 4, rect.x + rect.width - 8 - width);
    int ty = rect.y + (rect.height - font.lineHeight()) / 2;
    font.draw(target, x, ty, shown, colours::text);
    // The caret is a one-pixel bar just after the text.
    fillRect(target, {x + width + 1, ty, 1, font.lineHeight()}, colours::text);
}

bool TextField::character(uint32_t c)
{
    if (c == 8) {
        // A whole character goes, however many bytes it takes.
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
            text.pop_back();
        // For example, "é" is stored as C3 A9: the loop drops A9 and this line drops C3.
        if (!text.empty())
            text.pop_back();
    } else if (c == 13) {
        if (entered)
            entered();
    } else if (c >= 32 && c != 127 && !(c >= 0x80 && c < 0xA0)) {
        // Everything from 32 up except 127 and the C1 range 0x80–0x9F is appended as UTF-8.
        text += platform::encodeUtf8(c);
    } else {
        // Other control codes are not taken, so the caller may handle them.
        return false;
    }
    return true;
}
