// Bakes a bitmap font from a scalable font file: the glyph table NAME.fif and
// its 256 x 256 ARGB4444 pages NAME_N.tga.raw.
//   fontbake FONTFILE PIXELSIZE NAME OUTDIR
// Glyph boxes span the advance width and the full line height, since the text
// drawing moves the pen by a glyph's width and takes a line's height from its
// tallest glyph.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Each page is 256 x 256 pixels of 16 bits.
constexpr int pageSize = 256;

// A glyph's box on its page; right and bottom are exclusive, right is left plus the advance and
// bottom is top plus the line height.
struct Glyph {
    uint32_t code;
    uint8_t page;
    int32_t left, top, right, bottom;
};

void putU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

bool writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        std::fprintf(stderr, "fontbake: cannot write %s\n", path.c_str());
    return bool(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: fontbake FONTFILE PIXELSIZE NAME OUTDIR\n");
        return 1;
    }
    // atoi gives 0 for text that is not a number, which the range check refuses.
    int pixelSize = std::atoi(argv[2]);
    if (pixelSize < 4 || pixelSize > 64) {
        std::fprintf(stderr, "fontbake: pixel size must be 4 to 64\n");
        return 1;
    }
    FT_Library library;
    if (FT_Init_FreeType(&library)) {
        std::fprintf(stderr, "fontbake: cannot start FreeType\n");
        return 1;
    }
    FT_Face face;
    if (FT_New_Face(library, argv[1], 0, &face) || FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize))) {
        std::fprintf(stderr, "fontbake: cannot load %s\n", argv[1]);
        FT_Done_FreeType(library);
        return 1;
    }
    // FreeType's size metrics are 26.6 fixed point; shifting by 6 drops the fraction.
    int ascent = int(face->size->metrics.ascender >> 6);
    int lineHeight = int((face->size->metrics.ascender - face->size->metrics.descender) >> 6);

    std::vector<std::vector<uint16_t>> pages;
    std::vector<Glyph> glyphs;
    int penX = 0, penY = 0;
    bool ok = true;
    // Texts are 8-bit; the glyphs cover printable ASCII and the Latin-1 letters.
    for (uint32_t code = 32; code < 256 && ok; ++code) {
        // 127 to 159 are DEL and the C1 control codes, which have no glyphs, so the table holds 95
        // + 96 = 191 glyphs.
        if (code >= 127 && code < 160)
            continue;
        if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL)) {
            std::fprintf(stderr, "fontbake: no glyph for code %u\n", code);
            ok = false;
            break;
        }
        FT_GlyphSlot slot = face->glyph;
        // Rounds the 26.6 advance to the nearest pixel: 7.5 px is 480, and (480 + 32) >> 6 gives
        // 8.
        int advance = int((slot->advance.x + 32) >> 6);
        if (advance < 1)
            advance = 1;
        // Shelf packing: a glyph that does not fit the row starts a new row one pixel lower, and a
        // row that does not fit the page starts a new page. With a line height of 20 rows sit at y
        // 0, 21, ... 231; the next, at 252, goes to a new page.
        if (pages.empty() || penX + advance > pageSize) {
            penX = 0;
            penY += pages.empty() ? 0 : lineHeight + 1;
            if (pages.empty() || penY + lineHeight > pageSize) {
                pages.emplace_back(pageSize * pageSize, 0);
                penY = 0;
            }
        }
        std::vector<uint16_t>& page = pages.back();
        const FT_Bitmap& bm = slot->bitmap;
        for (unsigned row = 0; row < bm.rows; ++row)
            for (unsigned col = 0; col < bm.width; ++col) {
                int x = penX + slot->bitmap_left + int(col);
                // The box's top is ascent pixels above the baseline, and bitmap_top measures the
                // bitmap's top row up from the baseline.
                int y = penY + ascent - slot->bitmap_top + int(row);
                // Parts of a glyph that reach outside its box are cut off.
                if (x < penX || x >= penX + advance || y < penY || y >= penY + lineHeight)
                    continue;
                unsigned coverage = bm.buffer[row * unsigned(bm.pitch < 0 ? -bm.pitch : bm.pitch) + col];
                // Keeps the top 4 bits of the 8-bit coverage as alpha over white: coverage 200
                // gives 12, so 0xCFFF.
                page[size_t(y * pageSize + x)] = uint16_t((coverage >> 4) << 12 | 0x0FFF);
            }
        glyphs.push_back({code, uint8_t(pages.size() - 1), penX, penY, penX + advance, penY + lineHeight});
        penX += advance + 1;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!ok)
        return 1;

    std::filesystem::path dir = argv[4];
    std::filesystem::create_directories(dir);
    // The header is "FIF", the glyph count as 4 bytes and the page count as 1 byte; each glyph
    // then takes 21 bytes: code, page byte and the four box edges.
    std::string fif = "FIF";
    putU32(fif, uint32_t(glyphs.size()));
    fif.push_back(char(pages.size()));
    for (const Glyph& g : glyphs) {
        putU32(fif, g.code);
        fif.push_back(char(g.page));
        putU32(fif, uint32_t(g.left));
        putU32(fif, uint32_t(g.top));
        putU32(fif, uint32_t(g.right));
        putU32(fif, uint32_t(g.bottom));
    }
    std::string name = argv[3];
    if (!writeFile(dir / (name + ".fif"), fif))
        return 1;
    for (size_t n = 0; n < pages.size(); ++n) {
        std::string bytes;
        bytes.reserve(pageSize * pageSize * 2);
        // Pixels go out low byte first, rows top to bottom as laid out in the page.
        for (uint16_t p : pages[n]) {
            bytes.push_back(char(p & 0xFF));
            bytes.push_back(char(p >> 8));
        }
        if (!writeFile(dir / (name + "_" + std::to_string(n) + ".tga.raw"), bytes))
            return 1;
    }
    return 0;
}
