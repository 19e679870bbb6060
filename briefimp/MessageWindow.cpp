/*
 * Shows a modal message box as its own window. The text is wrapped to 520 pixels, and the window
 * is sized to it and centred over the caller's frame. A loop redraws the whole box on each pass,
 * then waits for one event. Events of the box close it or drive its OK button. Repaint-type events
 * of other windows go to the caller's callback, and their input is dropped.
 */
#include "briefimp/MessageWindow.h"

#include "briefimp/Widgets.h"

#include "platform/Window.h"
#include "platform/TerminationSignals.h"

#include <algorithm>
#include <vector>

using platform::PictureEvent;
using platform::PictureEventType;

namespace {

// Breaks the text into lines no wider than `width`; long paths break anywhere.
std::vector<std::string> wrap(const std::string& text, const BitmapFont& font, int width)
{
    // Breaks are greedy and may fall between any two characters, inside words too; a newline is
    // just another character here. Empty text gives one empty line.
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (font.textWidth(lines.back() + c) > width)
            lines.emplace_back();
        lines.back() += c;
    }
    return lines;
}

void drawErrorIcon(PixelTarget& target, int cx, int cy)
{
    for (int y = -15; y <= 15; ++y)
        for (int x = -15; x <= 15; ++x) {
            // Draws a disc of radius 15 (x² + y² ≤ 225) with a diagonal cross three pixels wide
            // inside radius 10. Nothing is clipped, so the 31 x 31 square around the centre must
            // lie inside the target.
            int d = x * x + y * y;
            if (d > 225)
                continue;
            bool cross = d < 100 && (std::abs(x - y) < 2 || std::abs(x + y) < 2);
            target.pixels[size_t(cy + y) * size_t(target.width) + size_t(cx + x)] = cross ? 0xFFFFFFFF : 0xFFD02020;
        }
}

} // namespace

void runMessageWindow(const std::string& caption, const std::string& text, bool error, const BitmapFont& font,
                      int x, int y, int width, int height, const std::function<void(const PictureEvent&)>& others)
{
    const int textLeft = error ? 64 : 20;
    std::vector<std::string> lines = wrap(text, font, 520);
    int textWidth = 0;
    for (const std::string& line : lines)
        textWidth = std::max(textWidth, font.textWidth(line));
    // Example: an error with one 300-pixel line and line height 13 gives width max(200, 64 + 300 +
    // 20) = 384 and height max(44, 13) + 76 = 120.
    int w = std::max(200, textLeft + textWidth + 20);
    // Kept at least 1, so an empty font still spaces lines apart.
    int lineHeight = std::max(font.lineHeight(), 1);
    int h = std::max(error ? 44 : 0, int(lines.size()) * lineHeight) + 76;
    // Centred on the frame, but clamped so the box never starts left of or above the origin.
    platform::PictureWindow box(caption, std::max(0, x + (width - w) / 2), std::max(0, y + (height - h) / 2), w, h);
    if (!box.isOpen())
        return;

    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    bool done = false;
    Button ok({(w - 75) / 2, h - 40, 75, 24}, "OK", [&] { done = true; }, true);
    bool captured = false;
    // The box is redrawn on every pass rather than on demand, and the 50 wait bounds how long a
    // termination request goes unseen.
    while (!done && !platform::terminationRequested()) {
        PixelTarget target{pixels.data(), w, h, 0, 0, w, h};
        fillRect(target, {0, 0, w, h}, colours::face);
        drawBevel(target, {0, 0, w, h}, false);
        if (error)
            drawErrorIcon(target, 34, 34);
        for (size_t i = 0; i < lines.size(); ++i)
            font.draw(target, textLeft, 20 + int(i) * lineHeight, lines[i], colours::text);
        ok.paint(target, font);
        box.present(pixels.data(), w, h, w);

        PictureEvent event;
        if (!platform::PictureWindow::nextEvent(event, 50))
            continue;
        if (event.window != box.id()) {
            // Modal: the other windows are repainted but take no input.
            if (event.type == PictureEventType::Exposed || event.type == PictureEventType::Activated ||
                event.type == PictureEventType::Deactivated)
                others(event);
            continue;
        }
        switch (event.type) {
        case PictureEventType::CloseRequested: done = true; break;
        case PictureEventType::KeyDown:
            if (event.keyCode == platform::keys::Return || event.keyCode == platform::keys::Escape ||
                event.keyCode == platform::keys::Space)
                done = true;
            break;
        case PictureEventType::ButtonDown:
            if (event.keyCode == platform::keys::MouseLeft)
                captured = ok.mouseDown(event.x, event.y);
            break;
        case PictureEventType::MouseMove:
            if (captured)
                ok.mouseMove(event.x, event.y);
            break;
        case PictureEventType::ButtonUp:
            if (captured && event.keyCode == platform::keys::MouseLeft) {
                captured = false;
                ok.mouseUp(event.x, event.y);
            }
            break;
        default: break;
        }
    }
}
