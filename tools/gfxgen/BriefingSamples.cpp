/*
 * Draws the importer's sample pictures in code and writes them: a dusk backdrop and a soft-edged
 * emblem as 32-bit TGA, and a diamond as a 24-bit BMP. background and emblem fill ARGB arrays that
 * tga encodes, the backdrop run-length packed and the emblem raw; bitmap builds its BMP bytes
 * directly. writeBriefingSamples is the only entry point and save creates each target directory
 * before writing.
 */
#include "BriefingSamples.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Little-endian; put32 writes its low half first.
void put16(std::string& out, uint32_t v)
{
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}

void put32(std::string& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

bool save(const fs::path& path, const std::string& bytes)
{
    std::error_code ec;
    // A failure to create the directory is left to show up as the write failing below.
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        std::fprintf(stderr, "gfxgen: cannot write %s\n", path.c_str());
    return bool(out);
}

uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// A 32-bit TGA with rows stored bottom-up (descriptor 8); run-length packets
// when `runLength`.
std::string tga(const std::vector<uint32_t>& pixels, int w, int h, bool runLength)
{
    std::string out;
    out.push_back(0);
    out.push_back(0);
    // TGA image type 10 is run-length true colour, 2 uncompressed true colour.
    out.push_back(char(runLength ? 10 : 2));
    // Five zero bytes of colour-map specification, then the image origin x and y as 0.
    out.append(5, '\0');
    put16(out, 0);
    put16(out, 0);
    put16(out, uint32_t(w));
    put16(out, uint32_t(h));
    out.push_back(32);
    out.push_back(8);
    // Rows go out from the last to the first, matching the bottom-up origin.
    for (int y = h - 1; y >= 0; --y) {
        const uint32_t* row = pixels.data() + size_t(y) * size_t(w);
        if (!runLength) {
            for (int x = 0; x < w; ++x)
                put32(out, row[x]);
            continue;
        }
        int x = 0;
        while (x < w) {
            int run = 1;
            // A run packet covers 2 to 128 equal pixels: four equal pixels give header 0x83 and
            // one pixel value.
            while (x + run < w && run < 128 && row[x + run] == row[x])
                ++run;
            if (run > 1) {
                out.push_back(char(0x80 | (run - 1)));
                put32(out, row[x]);
                x += run;
                continue;
            }
            // A raw packet gathers pixels each different from the one before it, at most 128.
            int raw = 1;
            while (x + raw < w && raw < 128 && row[x + raw] != row[x + raw - 1])
                ++raw;
            // For row A B C C the raw scan stops at 3 because the second C equals the first;
            // cutting back to 2 writes A B raw and lets C C go out as a run.
            if (x + raw < w && raw > 1)
                --raw;  // the last differing pixel starts the next run
            out.push_back(char(raw - 1));
            for (int i = 0; i < raw; ++i)
                put32(out, row[x + i]);
            x += raw;
        }
    }
    return out;
}

// The preview's backdrop: a dusk sky over rolling hills, with a frame.
std::vector<uint32_t> background(int w, int h)
{
    // The hill line is two sine waves around 62% of the height; rows above it are sky, rows below
    // ground, and the outer 4 pixels form the frame.
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double hill = h * 0.62 + 18 * std::sin(x * 0.021) + 9 * std::sin(x * 0.057 + 1.3);
            uint32_t r, g, b;
            if (y < hill) {
                // Quantised so the picture packs into runs.
                int band = y / 6;
                r = uint32_t(std::min(255, 40 + band * 5));
                g = uint32_t(std::min(255, 50 + band * 3));
                b = uint32_t(std::max(60, 150 - band * 2));
            } else {
                // Ground bands are 8 rows deep, counted from the hill line down, so the colour
                // clamps bound how far each channel runs.
                int band = (y - int(hill)) / 8;
                r = uint32_t(std::min(120, 50 + band * 3));
                g = uint32_t(std::max(70, 130 - band * 3));
                b = uint32_t(std::min(80, 40 + band));
            }
            if (x < 4 || y < 4 || x >= w - 4 || y >= h - 4)
                r = 120, g = 96, b = 60;
            px[size_t(y) * size_t(w) + size_t(x)] = argb(255, r, g, b);
        }
    return px;
}

// A picture with soft alpha: an emblem whose edge fades out; colour is
// stored multiplied by alpha, as the importer composites it.
std::vector<uint32_t> emblem(int w, int h)
{
    std::vector<uint32_t> px(size_t(w) * size_t(h), 0);
    // Pixels at or beyond 0.45 of the smaller side from the centre stay 0, fully clear.
    double cx = w / 2.0, cy = h / 2.0, radius = std::min(w, h) * 0.45;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
            if (d >= 1.0)
                continue;
            // Opaque inside 0.7 of the radius, then a linear fade to clear at the edge: at 0.85,
            // alpha is 0.5.
            double alpha = d < 0.7 ? 1.0 : (1.0 - d) / 0.3;
            // A checkerboard of 12-pixel squares gives the two stripe colours.
            bool stripe = ((x / 12) + (y / 12)) % 2 == 0;
            double r = stripe ? 230 : 200, g = stripe ? 180 : 60, b = stripe ? 40 : 50;
            px[size_t(y) * size_t(w) + size_t(x)] =
                argb(uint32_t(alpha * 255), uint32_t(r * alpha), uint32_t(g * alpha), uint32_t(b * alpha));
        }
    return px;
}

// A 24-bit BMP whose black pixels the importer takes as transparent.
std::string bitmap(int w, int h)
{
    // BMP rows are padded to a multiple of 4 bytes: width 150 gives 450 bytes, padded to 452.
    int stride = (w * 3 + 3) & ~3;
    std::string out = "BM";
    // File size is the 14-byte file header plus the 40-byte info header (54) plus the pixel rows.
    put32(out, uint32_t(54 + stride * h));
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, uint32_t(w));
    // A positive height marks the rows as stored bottom-up, hence the loop from h - 1.
    put32(out, uint32_t(h));
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, uint32_t(stride * h));
    // 2835 pixels per metre, about 72 dots per inch.
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            // A blue diamond with a white border on black.
            int d = std::abs(x - w / 2) + std::abs(y - h / 2);
            uint8_t r = 0, g = 0, b = 0;
            // Manhattan distance from the centre: for h 120 the coloured inside is d below 54, the
            // white border d 54 to 59, and the rest stays black.
            if (d < h / 2 - 6)
                r = uint8_t(30 + y), g = uint8_t(60 + x / 2), b = 220;
            else if (d < h / 2)
                r = g = b = 250;
            // BMP pixels are stored blue, green, red.
            out.push_back(char(b));
            out.push_back(char(g));
            out.push_back(char(r));
        }
        out.append(size_t(stride - w * 3), '\0');
    }
    return out;
}

} // namespace

bool writeBriefingSamples(const fs::path& resourceDir, const fs::path& sampleDir)
{
    const int w = 428, h = 388;
    // If the backdrop cannot be written, the two samples are not attempted.
    if (!save(resourceDir / "background.tga", tga(background(w, h), w, h, true)))
        return false;
    return save(sampleDir / "briefing.tga", tga(emblem(240, 180), 240, 180, false)) &&
           save(sampleDir / "briefing.bmp", bitmap(150, 120));
}
