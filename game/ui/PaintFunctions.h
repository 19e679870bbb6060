// The free functions every view draws with: rectangles, pictures of image
// resources, text in a bitmap font, and text measuring. All of them draw
// nothing when the paint context has no drawing context.
#pragma once

#include "functional/render/Rect.h"
#include "game/core/Point.h"
#include "game/ui/PaintContext.h"

#include <cstdint>
#include <string>

class BitMapFont;
class IGImageResourceBase;
class PermanentImage;

void fillRect(const PaintContext& pc, const Rect& r, uint16_t color);
void drawRect(const PaintContext& pc, const Rect& r, uint16_t color);
void drawImage(const PaintContext& pc, const Point<int>& pos, IGImageResourceBase* image, const Rect& src);
// The picture's whole rectangle at pos.
void drawWholeImage(const PaintContext& pc, const Point<int>& pos, IGImageResourceBase* image);
void drawImageClipped(const PaintContext& pc, const Point<int>& pos, IGImageResourceBase* image, const Rect& src);
void drawGlyph(const PaintContext& pc, const Point<int>& pen, const PermanentImage& page, const Rect& glyph,
               uint16_t color);
void textout(const PaintContext& pc, const Point<int>& pos, const char* text, int32_t length, const BitMapFont* font,
             uint16_t color);
void textoutFormatted(const PaintContext& pc, const Point<int>& pos, const char* text, int32_t length,
                      const BitMapFont* font, uint16_t color, int32_t lineSpacing, const int32_t* tabStops,
                      int32_t tabCount);
void measureText(const char* text, int32_t length, const BitMapFont* font, Point<int>& size);
// A path as wide as width at most in the font, its end kept: whole when it
// fits, else "..." and the path from the first folder separator (slash or backslash)
// from which it fits; when no separator does, the fewest leading characters
// of the last name go. Empty when not even "..." fits.
std::string fitPathToWidth(const std::string& path, const BitMapFont* font, int32_t width);
uint16_t brightenColor(uint16_t color, uint16_t amount);
// The next character (unsigned), 0 at the end; moves the cursor on.
uint32_t traverseStringRight(const char*& cursor, const char* end);
