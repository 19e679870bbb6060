/*
 * Loads a font from a glyph table and raw coverage pages, then measures and draws 8-bit strings
 * with it. Each byte of a string indexes glyphs_ directly, and a glyph's box points into one of
 * pages_. Until load fills a glyph, its page stays -1, and textWidth and draw treat that character
 * as absent.
 */
#include "briefimp/BitmapFont.h"

#include "functional/fs/LittleEndian.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

// A missing or unreadable file yields an empty string, which load's size checks then reject.
std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

bool BitmapFont::load(const std::string& folder, const std::string& name)
{
    *this = BitmapFont();
    std::string table = readWhole(folder + "/" + name + ".fif");
    // The table is an 8-byte header followed by count records of 21 bytes each. The header holds
    // "FIF", a little-endian glyph count at offset 3 and the page count in byte 7. Each record
    // holds the code at 0, the page at 4, then left, top, right and bottom as little-endian 32-bit
    // values at 5, 9, 13 and 17.
    constexpr size_t glyphRecord = 21;
    if (table.size() < 8 || table.compare(0, 3, "FIF") != 0)
        return false;
    uint32_t count = readLE32(byteSpan(table), 3);
    int pageCount = uint8_t(table[7]);
    // Checking the whole size here lets the record loop slice every record; for 3 glyphs the table
    // needs at least 8 + 63 = 71 bytes.
    if (count > 256 || table.size() < 8 + size_t(count) * glyphRecord)
        return false;
    for (int n = 0; n < pageCount; ++n) {
        std::string raw = readWhole(folder + "/" + name + "_" + std::to_string(n) + ".tga.raw");
        if (raw.size() != size_t(pageSize) * pageSize * 2)
            return false;
        std::vector<uint8_t> page(size_t(pageSize) * pageSize);
        for (size_t i = 0; i < page.size(); ++i)
            page[i] = uint8_t(uint8_t(raw[2 * i + 1]) >> 4);
        pages_.push_back(std::move(page));
    }
    for (uint32_t i = 0; i < count; ++i) {
        size_t at = 8 + size_t(i) * glyphRecord;
        const auto record = byteSpan(table).subspan(at, glyphRecord);
        uint32_t code = readLE32(record, 0);
        int page = record[4];
        int32_t l = int32_t(readLE32(record, 5)), t = int32_t(readLE32(record, 9));
        int32_t r = int32_t(readLE32(record, 13)), b = int32_t(readLE32(record, 17));
        // Boxes must lie inside their page, so right and bottom may reach 256 but not exceed it. A
        // later record with the same code replaces the earlier one.
        if (code > 255 || page >= pageCount || l < 0 || t < 0 || r < l || b < t || r > pageSize || b > pageSize)
            return false;
        // Example: left 10, top 0, right 18, bottom 12 gives an 8 x 12 glyph; the tallest glyph
        // sets lineHeight_.
        glyphs_[code] = {page, l, t, r - l, b - t};
        lineHeight_ = std::max(lineHeight_, b - t);
    }
    return true;
}

int BitmapFont::textWidth(const std::string& text) const
{
    int w = 0;
    for (unsigned char c : text)
        w += glyphs_[c].page >= 0 ? glyphs_[c].width : 0;
    return w;
}

void BitmapFont::draw(PixelTarget& target, int x, int y, const std::string& text, uint32_t colour) const
{
    for (unsigned char c : text) {
        const Glyph& g = glyphs_[c];
        if (g.page < 0)
            continue;
        const std::vector<uint8_t>& page = pages_[size_t(g.page)];
        for (int row = 0; row < g.height; ++row) {
            int ty = y + row;
            // Clipping is per pixel against the clip rectangle, which must itself lie inside the
            // pixel buffer.
            if (ty < target.clipTop || ty >= target.clipBottom)
                continue;
            for (int col = 0; col < g.width; ++col) {
                int tx = x + col;
                if (tx < target.clipLeft || tx >= target.clipRight)
                    continue;
                uint32_t cover = page[size_t(g.top + row) * pageSize + size_t(g.left + col)];
                if (!cover)
                    continue;
                uint32_t& d = target.pixels[size_t(ty) * size_t(target.width) + size_t(tx)];
                uint32_t out = 0xFF000000;
                for (int shift = 0; shift < 24; shift += 8) {
                    uint32_t fg = (colour >> shift) & 0xFF, bg = (d >> shift) & 0xFF;
                    // Each colour channel is blended by coverage and alpha is forced to 0xFF.
                    // Foreground 255 over background 0 at coverage 5 gives 1275 / 15 = 85.
                    out |= ((fg * cover + bg * (15 - cover)) / 15) << shift;
                }
                d = out;
            }
        }
        // The pen advances by the glyph width alone, as textWidth counts it, so the two stay
        // consistent.
        x += g.width;
    }
}
