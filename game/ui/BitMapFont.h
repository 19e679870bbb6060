// A bitmap font in memory: glyph rectangles cut from 256 x 256 ARGB4444
// pages, found by character code.
#pragma once

#include "functional/framework/TrackedHeap.h"
#include "functional/render/Rect.h"
#include "functional/render/SurfaceDesc.h"

#include <cstdint>

constexpr int32_t FONT_PAGE_SIZE = 256;
constexpr uint32_t FONT_PAGE_BYTES = FONT_PAGE_SIZE * FONT_PAGE_SIZE * 2;

struct MapEntry {
    uint16_t code = 0;
    uint16_t page = 0;
    Rect source;
};

// One page picture; owns its pixels. Its page id names it to the drawing
// context's texture cache and stays the same while the page lives.
class PermanentImage : public TrackedObject {
public:
    PermanentImage() = default;
    ~PermanentImage();
    PermanentImage(const PermanentImage&) = delete;
    PermanentImage& operator=(const PermanentImage&) = delete;

    // A new zeroed 256 x 256 buffer, so that a short page file leaves the rest blank.
    void allocate();

    SurfaceDesc desc;
    uint32_t pageId = 0;
};

class BitMapFont : public TrackedObject {
public:
    BitMapFont();
    ~BitMapFont();
    BitMapFont(const BitMapFont&) = delete;
    BitMapFont& operator=(const BitMapFont&) = delete;

    void setCharacters(const MapEntry* entries, uint32_t count);
    void setPageCount(uint32_t count);
    // Null when the code has no glyph; the index table may also name none (-1).
    const MapEntry* getMapEntry(uint16_t code) const;
    // The page of a glyph; null when it lies outside the font's pages.
    const PermanentImage* getPage(uint16_t page) const;

    int32_t glyphIndex[256];
    uint32_t glyphCount = 0;
    MapEntry* glyphs = nullptr;
    uint32_t pageCount = 0;
    PermanentImage* pages = nullptr;
};
