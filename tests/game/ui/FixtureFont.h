// A small font built in memory: A (5 x 8), B (6 x 9), blank (3 x 8),
// '?' (4 x 7) and backslash (2 x 8) on one page; code 233 has no glyph.
#pragma once

#include "game/ui/BitMapFont.h"

#include <cstring>

class FixtureFont : public BitMapFont {
public:
    FixtureFont()
    {
        const MapEntry entries[] = {{'A', 0, {0, 0, 5, 8}},   {'B', 0, {10, 0, 6, 9}}, {' ', 0, {20, 0, 3, 8}},
                                    {'?', 0, {30, 0, 4, 7}},  {'\\', 0, {40, 0, 2, 8}}};
        setCharacters(entries, 5);
        setPageCount(1);
        pages[0].allocate();
        auto* px = static_cast<uint16_t*>(pages[0].desc.pixels);
        for (int i = 0; i < 256 * 16; ++i)
            px[i] = 0xFFFF;
        glyphIndex[233] = -1;
    }
};
