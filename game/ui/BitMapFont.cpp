/*
 * Holds a font's glyph map and its pixel pages. setCharacters copies the glyph entries into
 * tracked memory and indexes codes below 256 for direct lookup, while larger codes are found by a
 * linear scan. setPageCount replaces the page array, and a page gets pixels through allocate.
 */
#include "game/ui/BitMapFont.h"

#include "functional/framework/Trace.h"

#include <cstring>

namespace {

// Shared by every page of every font: ids start at 1 and each allocate takes the next one.
uint32_t nextPageId = 1;

} // namespace

PermanentImage::~PermanentImage()
{
    _deallocate(desc.pixels);
}

void PermanentImage::allocate()
{
    void* pixels = trackedAllocate(FONT_PAGE_BYTES, "PermanentImage::allocate", __FILE__, __LINE__);
    std::memset(pixels, 0, FONT_PAGE_BYTES);
    // The old pixels are freed only after the new block is in hand and cleared.
    _deallocate(desc.pixels);
    desc = makeArgb4444Desc(FONT_PAGE_SIZE, FONT_PAGE_SIZE, pixels);
    pageId = nextPageId++;
}

BitMapFont::BitMapFont()
{
    std::memset(glyphIndex, 0, sizeof glyphIndex);
}

BitMapFont::~BitMapFont()
{
    _deallocate(glyphs);
    delete[] pages;
}

void BitMapFont::setCharacters(const MapEntry* entries, uint32_t count)
{
    _deallocate(glyphs);
    glyphs = nullptr;
    glyphCount = 0;
    std::memset(glyphIndex, 0, sizeof glyphIndex);
    if (count == 0)
        return;
    glyphs = static_cast<MapEntry*>(
        trackedAllocateArray(count, sizeof(MapEntry), "BitMapFont::setCharacters", __FILE__, __LINE__));
    for (uint32_t i = 0; i < count; ++i) {
        // A code listed twice maps to its later entry in glyphIndex, while the scan for codes of
        // 256 and above returns the first match.
        glyphs[i] = entries[i];
        if (entries[i].code < 256)
            glyphIndex[entries[i].code] = int32_t(i);
    }
    glyphCount = count;
}

void BitMapFont::setPageCount(uint32_t count)
{
    delete[] pages;
    pages = nullptr;
    pageCount = 0;
    if (count == 0)
        return;
    // Deleting the old array runs each page's destructor, which frees its pixels.
    pages = new (TRACKED("PermanentImage::setPixmapCount PermanentImage[x]")) PermanentImage[count];
    pageCount = count;
}

const MapEntry* BitMapFont::getMapEntry(uint16_t code) const
{
    if (glyphCount == 0)
        return nullptr;
    if (code < 256) {
        int32_t index = glyphIndex[code];
        return index >= 0 && uint32_t(index) < glyphCount ? &glyphs[index] : nullptr;
    }
    for (uint32_t i = 0; i < glyphCount; ++i)
        if (glyphs[i].code == code)
            return &glyphs[i];
    return nullptr;
}

const PermanentImage* BitMapFont::getPage(uint16_t page) const
{
    return page < pageCount ? &pages[page] : nullptr;
}
