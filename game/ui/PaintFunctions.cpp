/*
 * Draws into a view through its PaintContext. Rectangles go to the drawing context as given.
 * Pictures and glyphs are placed at the context's offset, and the clipped variants first cut the
 * target to the context's rectangle and shift the source rectangle by the same amount. Text is
 * read byte by byte with traverseStringRight, each byte is looked up as a glyph of the bitmap font
 * with the question mark as fallback, and the pen moves right by the glyph's width. measureText
 * uses textout's advance rules without drawing, and fitPathToWidth calls it repeatedly to shorten
 * a path.
 */
#include "game/ui/PaintFunctions.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "game/ui/BitMapFont.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGViewBase.h"

#include <algorithm>

namespace {

// The character code of '?'.
constexpr uint32_t questionMark = 63;

FloatRect toFloat(const Rect& r)
{
    return FloatRect{float(r.x), float(r.y), float(r.width), float(r.height)};
}

// The glyph of a character, else the question mark's; null when neither exists.
const MapEntry* findGlyph(const BitMapFont* font, uint32_t c, const char* logFormat)
{
    // Codes above 0xFFFF cannot be map keys and go straight to the fallback, which may itself be
    // null.
    const MapEntry* e = c <= 0xFFFF ? font->getMapEntry(uint16_t(c)) : nullptr;
    if (e)
        return e;
    if (logFormat)
        logPrintf(logFormat, c);
    return font->getMapEntry(questionMark);
}

void drawGlyphOf(const PaintContext& pc, const Point<int>& pen, const BitMapFont* font, const MapEntry& e,
                 uint16_t color)
{
    // A glyph whose page the font lacks is skipped without drawing; the callers still advance the
    // pen by its width.
    if (const PermanentImage* page = font->getPage(e.page))
        drawGlyph(pc, pen, *page, e.source, color);
}

} // namespace

void fillRect(const PaintContext& pc, const Rect& r, uint16_t color)
{
    // The rectangle is passed unchanged: neither the context's offset nor its clip rectangle is
    // applied.
    if (pc.device)
        pc.device->fillRect(toFloat(r), color);
}

void drawRect(const PaintContext& pc, const Rect& r, uint16_t color)
{
    if (pc.device)
        pc.device->drawFrame(toFloat(r), color);
}

void drawImage(const PaintContext& pc, const Point<int>& pos, IGImageResourceBase* image, const Rect& src)
{
    if (!image || !pc.device)
        return;
    SurfaceDesc desc;
    image->getInfo(desc);
    // Not clipped to pc.rect; the destination is as large as src and only shifted by the context's
    // offset.
    Rect dest{pc.offsetX + pos.x, pc.offsetY + pos.y, src.width, src.height};
    pc.device->drawImage(toFloat(dest), IMAGE_KIND_UI, image->id, desc, src, 0xFFFF);
}

void drawWholeImage(const PaintContext& pc, const Point<int>& pos, IGImageResourceBase* image)
{
    if (!image)
        return;
    SurfaceDesc desc;
    image->getInfo(desc);
    drawImage(pc, pos, image, Rect{0, 0, desc.width, desc.height});
}

void drawImageClipped(const PaintContext& pc, const Point<int>& pos, IGImageResourceBase* image, const Rect& src)
{
    if (!image)
        return;
    Rect d{pos.x, pos.y, src.width, src.height};
    // Clipping happens in view coordinates and the offset is added only afterwards. Example: pos
    // (-5, 10), src {0, 0, 20, 8} and pc.rect {0, 0, 100, 100} give c {0, 10, 15, 8} and part {5,
    // 0, 15, 8}, so the five hidden columns are cut from the source's left.
    Rect c = intersectRects(pc.rect, d);
    if (c.width == 0 || c.height == 0)
        return;
    Rect part{src.x + c.x - pos.x, src.y + c.y - pos.y, c.width, c.height};
    SurfaceDesc desc;
    image->getInfo(desc);
    if (pc.device)
        pc.device->drawImage(toFloat(Rect{c.x + pc.offsetX, c.y + pc.offsetY, c.width, c.height}),
                             IMAGE_KIND_UI, image->id, desc, part, 0xFFFF);
}

void drawGlyph(const PaintContext& pc, const Point<int>& pen, const PermanentImage& page, const Rect& g,
               uint16_t color)
{
    // Clipped as in drawImageClipped; the colour goes to the device together with the font page.
    Rect c = intersectRects(Rect{pen.x, pen.y, g.width, g.height}, pc.rect);
    if (c.width == 0 || c.height == 0 || !pc.device)
        return;
    int32_t dx = c.x - pen.x, dy = c.y - pen.y;
    // dx and dy count the glyph's columns and rows hidden left of and above the clip rectangle.
    Rect source{g.x + dx, g.y + dy, std::min(c.width, g.width - dx), std::min(c.height, g.height - dy)};
    pc.device->drawImage(toFloat(Rect{pc.offsetX + c.x, pc.offsetY + c.y, c.width, c.height}),
                         IMAGE_KIND_FONT_PAGE, page.pageId, page.desc, source, color);
}

uint32_t traverseStringRight(const char*& cursor, const char* end)
{
    if (cursor >= end)
        return 0;
    // The cast keeps bytes 0x80..0xFF positive, so they reach the font as codes 128..255. A zero
    // byte inside the text also returns 0, so callers stop there as if at the end.
    return static_cast<unsigned char>(*cursor++);
}

void textout(const PaintContext& pc, const Point<int>& pos, const char* text, int32_t length, const BitMapFont* font,
             uint16_t color)
{
    if (!font || !text || length <= 0)
        return;
    Point<int> pen = pos;
    int32_t lineHeight = 0;
    const char* cursor = text;
    const char* end = text + length;
    while (uint32_t c = traverseStringRight(cursor, end)) {
        if (c == 10) {
            // A line moves down by its own tallest glyph; an empty line has height 0, so the pen
            // does not move down for it.
            pen.y += lineHeight;
            pen.x = pos.x;
            lineHeight = 0;
            continue;
        }
        const MapEntry* e = findGlyph(font, c, "textout: 0x%04X char not found in font\n");
        if (!e)
            continue;
        // A space only advances the pen.
        if (c != 32)
            drawGlyphOf(pc, pen, font, *e, color);
        pen.x += e->source.width;
        lineHeight = std::max(lineHeight, e->source.height);
    }
}

void textoutFormatted(const PaintContext& pc, const Point<int>& pos, const char* text, int32_t length,
                      const BitMapFont* font, uint16_t color, int32_t lineSpacing, const int32_t* tabStops,
                      int32_t tabCount)
{
    if (!font || !text || length <= 0)
        return;
    Point<int> pen = pos;
    int32_t lineHeight = 0;
    int32_t usedStops = 0;
    const char* cursor = text;
    const char* end = text + length;
    // Each new line moves down by lineSpacing on top of the finished line's tallest glyph and
    // makes every tab stop available again.
    auto newLine = [&] {
        pen.y += lineSpacing + lineHeight;
        pen.x = pos.x;
        lineHeight = 0;
        usedStops = 0;
    };
    auto tab = [&] {
        if (!tabStops || tabCount <= 0)
            return;
        // With one stop, its value is a tab width and the pen jumps past the next multiple by one.
        // Example: stop 50 and pen.x 73 give 73 - 23 + 50 + 1 = 101. A zero width is skipped, as
        // the modulo would divide by zero.
        if (tabCount == 1) {
            if (tabStops[0] != 0)
                pen.x = pen.x - pen.x % tabStops[0] + tabStops[0] + 1;
        } else if (usedStops < tabCount) {
            pen.x = tabStops[usedStops++];
        }
    };
    auto glyph = [&](uint32_t c) {
        // Unlike textout, missing characters are not logged here.
        const MapEntry* e = findGlyph(font, c, nullptr);
        if (!e)
            return;
        if (c != 32)
            drawGlyphOf(pc, pen, font, *e, color);
        pen.x += e->source.width;
        lineHeight = std::max(lineHeight, e->source.height);
    };
    while (uint32_t c = traverseStringRight(cursor, end)) {
        // Carriage return also starts a new line, so each of the two bytes of "\r\n" moves the pen
        // down.
        if (c == 10 || c == 13) {
            newLine();
        } else if (c == 9) {
            tab();
        } else if (c == '\\') {
            uint32_t escaped = traverseStringRight(cursor, end);
            if (escaped == 'n' || escaped == 'r')
                newLine();
            else if (escaped == 't')
                tab();
            else if (escaped == '\\')
                glyph('\\');
            else if (escaped == 0)
                break;
        } else {
            glyph(c);
        }
    }
}

void measureText(const char* text, int32_t length, const BitMapFont* font, Point<int>& size)
{
    // Cleared first, so a refused call reports 0 by 0.
    size = {0, 0};
    if (!font || !text || length <= 0)
        return;
    int32_t lineTop = 0, lineWidth = 0;
    const char* cursor = text;
    const char* end = text + length;
    while (uint32_t c = traverseStringRight(cursor, end)) {
        if (c == 10) {
            lineTop = size.y;
            lineWidth = 0;
            continue;
        }
        const MapEntry* e = findGlyph(font, c, "measureText: 0x%04X char not found in font\n");
        if (!e)
            continue;
        lineWidth += e->source.width;
        size.x = std::max(size.x, lineWidth);
        size.y = std::max(size.y, lineTop + e->source.height);
    }
}

std::string fitPathToWidth(const std::string& path, const BitMapFont* font, int32_t width)
{
    // Without a font every text measures 0 wide, so the path comes back whole whenever width is at
    // least 0.
    const auto widthOf = [font](const std::string& text) {
        Point<int> size{0, 0};
        measureText(text.data(), int32_t(text.size()), font, size);
        return size.x;
    };
    if (widthOf(path) <= width)
        return path;
    static const std::string ellipsis = "...";
    const size_t lastSeparator = path.find_last_of("/\\");
    // A leading separator alone drops no folder.
    for (size_t at = path.find_first_of("/\\", 1); at != std::string::npos && at <= lastSeparator;
         at = path.find_first_of("/\\", at + 1)) {
        std::string shown = ellipsis + path.substr(at);
        if (widthOf(shown) <= width)
            return shown;
    }
    // Then the last name loses one character per pass, ending with "..." alone at path.size(); for
    // "/a/b/c.txt" the first try is "...c.txt". Without any separator, the first try already drops
    // the first character.
    for (size_t at = lastSeparator == std::string::npos ? 1 : lastSeparator + 1; at <= path.size(); ++at) {
        std::string shown = ellipsis + path.substr(at);
        if (widthOf(shown) <= width)
            return shown;
    }
    return {};
}

uint16_t brightenColor(uint16_t color, uint16_t amount)
{
    auto channel = [&](int shift) {
        uint32_t v = (color >> shift) & 0xF;
        return uint16_t(std::min<uint32_t>(v + amount, 15) << shift);
    };
    // The top four bits pass unchanged, and each lower four-bit channel gets amount added, capped
    // at 15. Example: 0xF28E with amount 3 gives 0xF5BF, since 0xE + 3 is capped to 0xF.
    return uint16_t((color & 0xF000) | channel(8) | channel(4) | channel(0));
}
