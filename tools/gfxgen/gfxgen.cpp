// Generates the picture data of the sample game: terrain types and their tile
// pictures, feature tiles, height stamps for the map generator, the mouse
// cursor animation with its frames, the list-box skin, the combo box's and
// node bar's pictures, and a graphics group
// for every unit type with a GfxName in the unit properties. Everything is drawn by code from
// fixed seeds, so a build always gives the same bytes.
//   gfxgen STAGEDIR UNITPROPERTIES
// writes STAGEDIR/terr/zk3.mti, STAGEDIR/feat/zk3.fti, STAGEDIR/imag/*,
// STAGEDIR/none/bump_NN.tga.raw, STAGEDIR/anim/rscursor and, per group,
// STAGEDIR/bmap/NAME, STAGEDIR/path/NAME and STAGEDIR/anim/NAME.
//   gfxgen briefimp RESOURCEDIR SAMPLEDIR
// writes the importer's background and samples (BriefingSamples.h).
#include "BriefingSamples.h"
#include "game/session/TypeNumbers.h"
#include "platform/AsciiCase.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A cell shows one whole terrain texture.
constexpr int tileSize = 128;
constexpr int stampSize = 128;
constexpr int cursorSize = 32;
// The cursor pictures are drawn into the driver's 64 x 64 square, hot spot in its middle.
constexpr int cursorFrameSize = 64;
constexpr uint16_t cursorTransparent = 0xFF0F;  // opaque magenta, keyed by the accelerated driver

void putU16(std::string& out, uint32_t v)
{
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}

void putU32(std::string& out, uint32_t v)
{
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}

bool writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        std::fprintf(stderr, "gfxgen: cannot write %s\n", path.c_str());
    return bool(out);
}

// Small deterministic generator; the pictures must not change between builds.
struct Random {
    uint32_t state;
    uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    double unit() { return double(next() & 0xFFFF) / 65535.0; }
};

struct Colour {
    double r, g, b;
};

Colour shade(Colour c, double f) { return {std::min(1.0, c.r * f), std::min(1.0, c.g * f), std::min(1.0, c.b * f)}; }

uint16_t argb4444(double a, Colour c)
{
    auto q = [](double v) { return uint16_t(std::clamp(int(std::lround(v * 15.0)), 0, 15)); };
    return uint16_t(q(a) << 12 | q(c.r) << 8 | q(c.g) << 4 | q(c.b));
}

// A translucent pixel: the drawing context adds a picture's colour whole and
// scales the ground by the inverse alpha, so the colour is stored already
// multiplied by the alpha, or a glow lays its full colour over the ground.
uint16_t translucent(double a, Colour c)
{
    return argb4444(a, Colour{c.r * a, c.g * a, c.b * a});
}

// The 20-byte header of an 'imag' entry; coding 0 is raw pixels, 1 tokens.
std::string imageHeader(int width, int height, uint32_t coding, int offsetX, int offsetY)
{
    std::string out;
    putU16(out, uint32_t(width));
    putU16(out, uint32_t(height));
    putU32(out, coding);
    putU32(out, 0);
    putU32(out, 0);
    putU16(out, uint32_t(uint16_t(int16_t(offsetX))));
    putU16(out, uint32_t(uint16_t(int16_t(offsetY))));
    return out;
}

// An 'imag' entry with raw (uncoded) ARGB4444 pixels.
std::string imageEntry(int width, int height, int offsetX, int offsetY, const std::vector<uint16_t>& pixels)
{
    std::string out = imageHeader(width, height, 0, offsetX, offsetY);
    for (uint16_t p : pixels)
        putU16(out, p);
    return out;
}

std::string codedImageEntry(int width, int height, const std::vector<uint16_t>& pixels);

// The start-up logo "zk3logo.tga": a dark panel with soft alpha edges and
// the letters Z, K and 3 in a warm gradient.
bool writeLogo(const fs::path& stage)
{
    constexpr int width = 320, height = 120;
    static const char* const glyphs[3][7] = {
        {"11111", "00001", "00010", "00100", "01000", "10000", "11111"},
        {"10001", "10010", "10100", "11000", "10100", "10010", "10001"},
        {"11110", "00001", "00001", "01110", "00001", "00001", "11110"},
    };
    std::vector<uint16_t> px(size_t(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int edge = std::min({x, y, width - 1 - x, height - 1 - y});
            double alpha = std::min(1.0, (edge + 0.5) / 8.0);
            Colour colour{0.08, 0.1, 0.16};
            int cellX = (x - 70) / 12, cellY = (y - 18) / 12;
            if (x >= 70 && y >= 18 && cellY < 7) {
                int letter = cellX / 6, column = cellX % 6;
                if (letter < 3 && column < 5 && glyphs[letter][cellY][column] == '1')
                    colour = Colour{1.0, 0.55 + 0.4 * y / height, 0.15};
            }
            px[size_t(y * width + x)] = argb4444(alpha, colour);
        }
    return writeFile(stage / "imag" / "zk3logo.tga", codedImageEntry(width, height, px));
}

// Value noise that wraps at the tile edge, so neighbouring tiles join.
double tiledNoise(Random& rng, std::vector<double>& grid, int cells, double x, double y)
{
    if (grid.empty()) {
        grid.resize(size_t(cells * cells));
        for (double& v : grid)
            v = rng.unit();
    }
    auto at = [&](int gx, int gy) { return grid[size_t(((gy % cells + cells) % cells) * cells + (gx % cells + cells) % cells)]; };
    double fx = x * cells, fy = y * cells;
    int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    double tx = fx - x0, ty = fy - y0;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    double top = at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx;
    double bottom = at(x0, y0 + 1) * (1 - tx) + at(x0 + 1, y0 + 1) * tx;
    return top * (1 - ty) + bottom * ty;
}

struct TerrainType {
    const char* name;
    uint32_t terrainClass; // 0 water, 1 desert, 2 grass, 3 swamp
    Colour dark, light;
    int variants;
    bool transitions = false; // edge and corner tiles over lower types
    bool square = false;      // a 2 x 2 tile after the one-cell tiles
};

// Types of one class stay together and classes rise with the type number:
// the map generator relies on that order.
const TerrainType terrainTypes[] = {
    {"Water", 0, {0.05, 0.15, 0.45}, {0.20, 0.45, 0.80}, 4},
    {"Shallows", 0, {0.15, 0.35, 0.55}, {0.35, 0.60, 0.75}, 2, false, true},
    {"Desert", 1, {0.70, 0.55, 0.30}, {0.95, 0.85, 0.55}, 4, true, true},
    {"Grass", 2, {0.15, 0.40, 0.10}, {0.40, 0.70, 0.25}, 4, true},
    {"Meadow", 2, {0.30, 0.55, 0.15}, {0.60, 0.80, 0.35}, 3, false, true},
    // Blue-green mire with grey pools: under the map's shading a green swamp
    // reads as grass in shadow, a brown one as sand.
    {"Swamp", 3, {0.10, 0.20, 0.18}, {0.28, 0.42, 0.36}, 4, false, true},
};

// A ground colour at noise n, from the type's dark to its light end; the
// swamp has pools where its noise is low.
Colour groundColour(const TerrainType& t, double n)
{
    if (t.terrainClass == 3 && n < 0.38)
        return shade({0.30, 0.40, 0.46}, 0.8 + n);
    return {t.dark.r + (t.light.r - t.dark.r) * n, t.dark.g + (t.light.g - t.dark.g) * n,
            t.dark.b + (t.light.b - t.dark.b) * n};
}

std::vector<uint16_t> terrainPicture(const TerrainType& t, uint32_t seed)
{
    Random rng{seed};
    std::vector<double> coarse, fine;
    std::vector<uint16_t> px(tileSize * tileSize);
    for (int y = 0; y < tileSize; ++y)
        for (int x = 0; x < tileSize; ++x) {
            double u = double(x) / tileSize, v = double(y) / tileSize;
            double n = 0.65 * tiledNoise(rng, coarse, 4, u, v) + 0.35 * tiledNoise(rng, fine, 16, u, v);
            if (t.terrainClass == 0) // ripples
                n = 0.5 * n + 0.5 * (0.5 + 0.5 * std::sin((u * 3 + n) * 2 * M_PI));
            px[size_t(y * tileSize + x)] = argb4444(1.0, groundColour(t, n));
        }
    return px;
}

// How much a transition tile covers at texture point (u, v): the quad maps
// u from the diamond's top towards its right corner and v towards its left.
// Edge bits 0-3 are the neighbours (x, y-1), (x-1, y), (x, y+1), (x+1, y),
// whose shared sides are u = 0, v = 0, u = 1 and v = 1; corner bits 0-3 the
// corners (0, 0), (1, 0), (1, 1) and (0, 1).
double transitionCover(uint32_t index, double u, double v)
{
    double cover = 0;
    auto ramp = [](double distance) { return std::clamp(1.0 - distance / 0.45, 0.0, 1.0); };
    if (index < 16) {
        const double sides[4] = {u, v, 1 - u, 1 - v};
        for (int j = 0; j < 4; ++j)
            if (index & (1u << j))
                cover = std::max(cover, ramp(sides[j]));
    } else {
        const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int j = 0; j < 4; ++j)
            if ((index - 16) & (1u << j))
                cover = std::max(cover, ramp(std::hypot(u - corners[j][0], v - corners[j][1])));
    }
    return cover;
}

// Tile classes 1-15 (edges) and 17-31 (corners): the type's first picture
// under the cover of its index, named after tile values 0x40 + index.
bool writeTransitions(const fs::path& stage, std::string& mti, const TerrainType& t, int typeIndex)
{
    const std::vector<uint16_t> base = terrainPicture(t, uint32_t(typeIndex * 977 + 7));
    for (uint32_t index = 1; index < 32; ++index) {
        if (index == 16)
            continue;
        putU32(mti, 1);
        putU32(mti, 0x40 + index);
        putU32(mti, index);
        putU32(mti, 0);
        std::vector<uint16_t> px(base.size());
        for (int y = 0; y < tileSize; ++y)
            for (int x = 0; x < tileSize; ++x) {
                const double cover = transitionCover(index, (x + 0.5) / tileSize, (y + 0.5) / tileSize);
                const uint16_t alpha = uint16_t(std::lround(cover * 15.0));
                px[size_t(y * tileSize + x)] = uint16_t((base[size_t(y * tileSize + x)] & 0x0FFF) | alpha << 12);
            }
        char image[8];
        std::snprintf(image, sizeof image, "%x.%02x", unsigned((typeIndex + 1) & 15), unsigned(0x40 + index));
        if (!writeFile(stage / "imag" / image, imageEntry(tileSize, tileSize, 0, 0, px)))
            return false;
    }
    return true;
}

// A 2 x 2 tile: one picture over four cells, a darker patch across its
// middle, cut into the four cells' pictures. Its first cell has class word 0,
// the others name their column (bits 24-31) and row (bits 16-23) within the
// tile, in the order the editor lays them: column by column.
bool writeSquareTile(const fs::path& stage, std::string& mti, const TerrainType& t, int typeIndex)
{
    constexpr int side = 2 * tileSize;
    Random rng{uint32_t(typeIndex * 977 + 501)};
    std::vector<double> coarse, fine;
    std::vector<uint16_t> picture(size_t(side) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double u = double(x) / side, v = double(y) / side;
            double n = 0.65 * tiledNoise(rng, coarse, 4, u, v) + 0.35 * tiledNoise(rng, fine, 32, u, v);
            if (std::hypot(u - 0.5, v - 0.5) < 0.3)
                n *= 0.75;
            picture[size_t(y) * side + size_t(x)] = argb4444(1.0, groundColour(t, n));
        }
    for (uint32_t column = 0; column < 2; ++column)
        for (uint32_t row = 0; row < 2; ++row) {
            const uint32_t value = 0x20 + column * 2 + row;
            putU32(mti, 1);
            putU32(mti, value);
            putU32(mti, column << 24 | row << 16);
            putU32(mti, 0);
            // The texture's u runs along the map's y, its v along x.
            std::vector<uint16_t> px(size_t(tileSize) * tileSize);
            for (int y = 0; y < tileSize; ++y)
                for (int x = 0; x < tileSize; ++x)
                    px[size_t(y) * tileSize + size_t(x)] =
                        picture[size_t(y + int(column) * tileSize) * side + size_t(x + int(row) * tileSize)];
            char image[8];
            std::snprintf(image, sizeof image, "%x.%02x", unsigned((typeIndex + 1) & 15), unsigned(value));
            if (!writeFile(stage / "imag" / image, imageEntry(tileSize, tileSize, 0, 0, px)))
                return false;
        }
    return true;
}

bool writeTerrain(const fs::path& stage)
{
    std::string mti;
    int typeIndex = 0;
    for (const TerrainType& t : terrainTypes) {
        putU32(mti, 0);
        putU32(mti, t.terrainClass);
        std::string name(64, '\0');
        name.replace(0, std::string(t.name).size(), t.name);
        mti += name;
        for (int v = 0; v < t.variants; ++v) {
            putU32(mti, 1); // any word but 0 is a tile record
            putU32(mti, uint32_t(v));
            putU32(mti, 0); // tile class 0, a one-cell tile
            putU32(mti, 0);
            char image[8];
            std::snprintf(image, sizeof image, "%x.%02x", unsigned((typeIndex + 1) & 15), unsigned(v & 0xFF));
            if (!writeFile(stage / "imag" / image,
                           imageEntry(tileSize, tileSize, 0, 0, terrainPicture(t, uint32_t(typeIndex * 977 + v * 131 + 7)))))
                return false;
        }
        if (t.square && !writeSquareTile(stage, mti, t, typeIndex))
            return false;
        if (t.transitions && !writeTransitions(stage, mti, t, typeIndex))
            return false;
        ++typeIndex;
    }
    // Feature tiles: type 0 the sixteen road masks, type 1 two field patterns.
    std::string fti;
    putU32(fti, 0);
    putU32(fti, 0x2010);
    auto feature = [&](uint32_t type) {
        putU32(fti, 1);
        putU32(fti, type);
        putU32(fti, 0);
        putU32(fti, 0);
    };
    // One record per road mask, so that mask m draws road tile m.
    for (uint32_t i = 0; i < 16; ++i)
        feature(i);
    feature(1);
    feature(1);
    return writeFile(stage / "terr" / "zk3.mti", mti) && writeFile(stage / "feat" / "zk3.fti", fti);
}

// A stamp pixel: colour channels 0-2 (blue, green, red) and the height weight on top.
uint32_t stampPixel(int weight, int red, int green, int blue)
{
    if (weight <= 0)
        return 0;
    return uint32_t(std::min(weight, 255)) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
}

bool writeStamps(const fs::path& stage)
{
    enum Shape { Hill, Ridge, Crater, Hills, Dune };
    const Shape shapes[] = {Hill, Ridge, Crater, Hills, Dune};
    int number = 1;
    for (Shape shape : shapes) {
        Random rng{uint32_t(number * 7919)};
        std::vector<double> noise;
        std::string out;
        for (int y = 0; y < stampSize; ++y)
            for (int x = 0; x < stampSize; ++x) {
                double dx = (x - 63.5) / 64.0, dy = (y - 63.5) / 64.0;
                double r = std::sqrt(dx * dx + dy * dy);
                double edge = std::max(0.0, 1.0 - r); // fades to nothing at the border
                double h = 0;
                int red = 0, green = 0;
                switch (shape) {
                case Hill: h = edge * edge; break;
                case Ridge: h = std::max(0.0, 1.0 - std::abs(dx - dy) * 3.0) * edge; break;
                case Crater: h = edge * std::min(1.0, r * 2.5); break;
                case Hills: h = edge * tiledNoise(rng, noise, 6, x / 128.0, y / 128.0); break;
                case Dune:
                    h = edge * (0.5 + 0.5 * std::sin(dx * 9.0));
                    if (h > 0)
                        red = 200, green = 120; // colour wins over height: desert
                    break;
                }
                int weight = int(std::lround(h * 255.0));
                putU32(out, stampPixel(weight, weight ? red : 0, weight ? green : 0, 0));
            }
        char name[32];
        std::snprintf(name, sizeof name, "bump_%02d.tga.raw", number);
        if (!writeFile(stage / "none" / name, out))
            return false;
        ++number;
    }
    return true;
}

// Cursor program words: a command letter in the low byte, operands above it.
uint32_t opFrame(uint32_t frame) { return 'F' | frame << 8; }
uint32_t opSleep(uint32_t steps) { return 'S' | steps << 8; }
uint32_t opHalt() { return 'H'; }
uint32_t opLoop(int back) { return 'C' | uint32_t(uint8_t(int8_t(back))) << 16 | uint32_t(uint8_t(int8_t(back))) << 24; }

using Shape = bool (*)(int x, int y);

bool arrowShape(int x, int y)
{
    bool head = y < 17 && x * 10 <= y * 7;
    bool tail = y >= 12 && y < 24 && x * 2 >= 8 + (y - 12) && x * 2 <= 14 + (y - 12);
    return head || tail;
}
bool handShape(int x, int y) { return (x >= 8 && x < 12 && y < 12) || (x >= 4 && x < 20 && y >= 10 && y < 24); }
bool crossShape(int x, int y) { return (std::abs(x - 12) < 2 && y < 25) || (std::abs(y - 12) < 2 && x < 25); }
bool moveShape(int x, int y) { return std::abs(x - 12) + std::abs(y - 12) < 12 && (std::abs(x - 12) < 2 || std::abs(y - 12) < 2); }

std::vector<uint16_t> cursorPicture(Shape shape, double angle)
{
    std::vector<uint16_t> px(cursorSize * cursorSize, 0);
    for (int y = 0; y < cursorSize; ++y)
        for (int x = 0; x < cursorSize; ++x) {
            bool inside = false, border = false;
            if (shape) {
                inside = shape(x, y);
                border = !inside && ((x > 0 && shape(x - 1, y)) || shape(x + 1, y) || (y > 0 && shape(x, y - 1)) || shape(x, y + 1));
            } else { // the busy cursor: a ring with one bright segment that turns
                double dx = x - 15.5, dy = y - 15.5, r = std::sqrt(dx * dx + dy * dy);
                inside = r > 8 && r < 13;
                border = !inside && r >= 7 && r <= 14;
                if (inside) {
                    double a = std::atan2(dy, dx) - angle;
                    a = std::remainder(a, 2 * M_PI);
                    px[size_t(y * cursorSize + x)] = argb4444(1.0, std::abs(a) < 0.8 ? Colour{1, 0.85, 0.2} : Colour{0.5, 0.4, 0.1});
                    continue;
                }
            }
            if (inside)
                px[size_t(y * cursorSize + x)] = argb4444(1.0, {1, 1, 1});
            else if (border)
                px[size_t(y * cursorSize + x)] = argb4444(1.0, {0, 0, 0});
        }
    return px;
}

bool writeCursor(const fs::path& stage)
{
    // Frames 1 to 10 name the pictures rscursor0000 to rscursor0009.
    std::vector<std::vector<uint16_t>> frames = {cursorPicture(arrowShape, 0)};
    for (int i = 0; i < 4; ++i)
        frames.push_back(cursorPicture(nullptr, i * M_PI / 2));
    frames.push_back(cursorPicture(handShape, 0));
    frames.push_back(cursorPicture(crossShape, 0));
    frames.push_back(cursorPicture(moveShape, 0));
    frames.push_back(cursorPicture(handShape, 0));
    frames.push_back(cursorPicture(arrowShape, 0));
    for (size_t i = 0; i < frames.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "rscursor%04x", unsigned(i));
        // The hot spot lies at (32, 32): pointing shapes put their tip there,
        // the centred ones their middle.
        int at = (i >= 1 && i <= 4) || i == 6 || i == 7 ? 16 : 32;
        std::vector<uint16_t> frame(size_t(cursorFrameSize * cursorFrameSize), cursorTransparent);
        for (int y = 0; y < cursorSize; ++y)
            for (int x = 0; x < cursorSize; ++x)
                if (uint16_t p = frames[i][size_t(y * cursorSize + x)]; p >> 12 >= 8)
                    frame[size_t((y + at) * cursorFrameSize + x + at)] = p;
        if (!writeFile(stage / "imag" / name, imageEntry(cursorFrameSize, cursorFrameSize, 0, 0, frame)))
            return false;
    }

    std::vector<std::vector<uint32_t>> animations = {
        {opFrame(1), opHalt()},                                                // 0 arrow
        {opFrame(6), opHalt()},                                                // 1 hand
        {opFrame(7), opHalt()},                                                // 2 cross
        {opFrame(8), opHalt()},                                                // 3 move
        {opFrame(9), opSleep(3), opFrame(10), opSleep(3), opLoop(-5)},         // 4 picking on the map
        {opFrame(1), opHalt()},                                                // 5
        {opFrame(1), opHalt()},                                                // 6
        {opFrame(1), opHalt()},                                                // 7
        {opFrame(2), opSleep(1), opFrame(3), opSleep(1), opFrame(4), opSleep(1), opFrame(5), opSleep(1), opLoop(-9)}, // 8 busy tool
    };
    std::vector<uint32_t> program, offsets;
    for (const auto& a : animations) {
        offsets.push_back(uint32_t(program.size()));
        program.insert(program.end(), a.begin(), a.end());
    }
    std::string out;
    uint32_t n = uint32_t(offsets.size());
    putU32(out, 4);
    putU32(out, n);
    for (uint32_t o : offsets)
        putU32(out, o);
    // Three further tables of n entries that the cursor reader skips.
    for (int t = 0; t < 3; ++t) {
        putU32(out, n);
        for (uint32_t i = 0; i < n; ++i)
            putU32(out, 0);
    }
    putU32(out, uint32_t(program.size()));
    for (uint32_t w : program)
        putU32(out, w);
    return writeFile(stage / "anim" / "rscursor", out);
}

// The list-box skin "ui.tga": two 16 x 16 cells, the up arrow at x 0 and the
// down arrow at x 16, each a light triangle on a dark framed square.
bool writeListSkin(const fs::path& stage)
{
    constexpr int cell = 16;
    std::vector<uint16_t> px(size_t(2 * cell * cell), 0);
    for (int c = 0; c < 2; ++c)
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x) {
                bool edge = x == 0 || y == 0 || x == cell - 1 || y == cell - 1;
                // Rows 4..11 of the triangle; the point is up in cell 0, down in cell 1.
                int row = c == 0 ? y - 4 : 11 - y;
                bool arrow = row >= 0 && row < 8 && std::abs(2 * x - (cell - 1)) <= 2 * row + 1;
                Colour colour = edge ? Colour{0.8, 0.8, 0.8} : arrow ? Colour{1, 1, 1} : Colour{0.2, 0.25, 0.3};
                px[size_t(y * 2 * cell + c * cell + x)] = argb4444(1.0, colour);
            }
    return writeFile(stage / "imag" / "ui.tga", imageEntry(2 * cell, cell, 0, 0, px));
}

// The title-bar buttons of editor dialogs, 31 x 32: a bar for minimising
// and a cross for closing, light on a dark framed square. The picture cache
// keys names by their first 16 characters, so the entries carry no more.
bool writeTitleButtons(const fs::path& stage)
{
    constexpr int width = 31, height = 32;
    for (int kind = 0; kind < 2; ++kind) {
        std::vector<uint16_t> px(size_t(width * height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
                bool mark = kind == 0 ? (y >= 20 && y <= 23 && x >= 8 && x <= 22)
                                      : (x >= 8 && x <= 22 && y >= 8 && y <= 23 &&
                                         (std::abs(x - y + 1) <= 1 || std::abs(x + y - 31) <= 1));
                Colour colour = edge ? Colour{0.6, 0.6, 0.65} : mark ? Colour{1, 1, 1} : Colour{0.25, 0.27, 0.33};
                px[size_t(y * width + x)] = argb4444(1.0, colour);
            }
        const char* name = kind == 0 ? "buttmini_norm.tg" : "buttexit_norm.tg";
        if (!writeFile(stage / "imag" / name, imageEntry(width, height, 0, 0, px)))
            return false;
    }
    return true;
}

// The combo box's pictures: scroll-bar thumb, arrows and slot tile (16 x 16)
// and the drop button's faces (32 x 32), and the status bar's node cells.
// Names longer than 16 characters are stored under their first 16, as the
// data cache looks them up.
std::string entryName(const std::string& name)
{
    return name.substr(0, 16);
}

bool writeWidgetPicture(const fs::path& stage, const std::string& name, int width, int height,
                        const std::vector<uint16_t>& px)
{
    return writeFile(stage / "imag" / entryName(name), imageEntry(width, height, 0, 0, px));
}

// A triangle pointing up (or down) centred in a square of `size`, rows `top`
// to `top + rows - 1`.
bool inTriangle(int x, int y, int size, int top, int rows, bool up)
{
    int row = up ? y - top : top + rows - 1 - y;
    return row >= 0 && row < rows && std::abs(2 * x - (size - 1)) <= 2 * row + 1;
}

std::vector<uint16_t> smallArrow(bool up)
{
    constexpr int cell = 16;
    std::vector<uint16_t> px(size_t(cell * cell));
    for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x) {
            bool edge = x == 0 || y == 0 || x == cell - 1 || y == cell - 1;
            Colour c = edge ? Colour{0.55, 0.5, 0.35} : inTriangle(x, y, cell, 5, 6, up) ? Colour{1, 0.95, 0.75}
                                                                                        : Colour{0.25, 0.2, 0.12};
            px[size_t(y * cell + x)] = argb4444(1.0, c);
        }
    return px;
}

// A drop-button face: a bevelled square with an arrow, lighter and raised
// when not pressed, darker with the bevel turned round when pressed.
std::vector<uint16_t> buttonFace(bool up, bool pressed)
{
    constexpr int cell = 32;
    std::vector<uint16_t> px(size_t(cell * cell));
    for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x) {
            bool topLeft = x < 2 || y < 2;
            bool bottomRight = x >= cell - 2 || y >= cell - 2;
            double f = pressed ? 0.7 : 1.0;
            Colour c{0.35 * f, 0.28 * f, 0.16 * f};
            if (topLeft || bottomRight)
                c = (topLeft != pressed) ? Colour{0.85, 0.75, 0.5} : Colour{0.15, 0.1, 0.05};
            else if (inTriangle(x - (pressed ? 1 : 0), y - (pressed ? 1 : 0), cell, 11, 10, up))
                c = Colour{1, 0.9 * f + 0.1, 0.6};
            px[size_t(y * cell + x)] = argb4444(1.0, c);
        }
    return px;
}

// The mark of a checked check box: a tick on clear ground, as tall as the
// boxes of the dialog descriptions, so the caption beside it stays free.
// A check mark on a clear square, drawn on a 20-pixel grid scaled to `size`.
std::vector<uint16_t> checkMark(int size = 20)
{
    const double scale = size / 20.0;
    std::vector<uint16_t> px(size_t(size * size), 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double u = x / scale, v = y / scale;
            // Two strokes: down to the bottom point at (8, 15), then up to (16, 4).
            const double down = u <= 8 ? std::abs((v - 10.0) - (u - 3.0)) : 99.0;
            const double up = u >= 8 ? std::abs((v - 15.0) + 11.0 * (u - 8.0) / 8.0) : 99.0;
            if (std::min(down, up) <= 1.6 && u >= 3 && u <= 16.5 && v >= 4 && v <= 16.5)
                px[size_t(y * size + x)] = argb4444(1.0, Colour{1, 0.9, 0.3});
        }
    return px;
}

bool writeWidgetPictures(const fs::path& stage)
{
    constexpr int small = 16, face = 32;
    std::vector<uint16_t> thumb(size_t(small * small)), slot(size_t(small * small));
    std::vector<uint16_t> glow(size_t(face * face));
    for (int y = 0; y < small; ++y)
        for (int x = 0; x < small; ++x) {
            bool edge = x < 2 || x >= small - 2;
            thumb[size_t(y * small + x)] = edge ? 0 : argb4444(1.0, y % 4 == 0 ? Colour{0.6, 0.5, 0.3}
                                                                              : Colour{0.9, 0.8, 0.55});
            bool groove = x >= 6 && x < 10;
            slot[size_t(y * small + x)] = argb4444(1.0, groove ? Colour{0.08, 0.06, 0.03} : Colour{0.2, 0.16, 0.1});
        }
    // The hover glow is laid over the face: brightest in the middle, clear at the corners.
    for (int y = 0; y < face; ++y)
        for (int x = 0; x < face; ++x) {
            double d = std::hypot(x - 15.5, y - 15.5) / 22.0;
            glow[size_t(y * face + x)] = translucent(std::max(0.0, 0.6 * (1.0 - d)), Colour{1, 0.95, 0.7});
        }
    // Two 20 x 20 nodes: lit at x 0, unlit at x 20, each a disc on clear ground.
    constexpr int node = 20;
    std::vector<uint16_t> nodes(size_t(2 * node * node), 0);
    for (int c = 0; c < 2; ++c)
        for (int y = 0; y < node; ++y)
            for (int x = 0; x < node; ++x) {
                double d = std::hypot(x - 9.5, y - 9.5);
                if (d > 8.0)
                    continue;
                Colour colour = c == 0 ? Colour{0.3, 1.0 - d / 20.0, 0.3} : Colour{0.3, 0.3, 0.3};
                if (d > 6.5)
                    colour = Colour{0.1, 0.1, 0.1};
                nodes[size_t(y * 2 * node + c * node + x)] = argb4444(1.0, colour);
            }
    return writeWidgetPicture(stage, "MM_thumb_vert.tga", small, small, thumb) &&
           writeWidgetPicture(stage, "MM_arrow_up.tga", small, small, smallArrow(true)) &&
           writeWidgetPicture(stage, "MM_arrow_down.tga", small, small, smallArrow(false)) &&
           writeWidgetPicture(stage, "MM_SlotTile.tga", small, small, slot) &&
           writeWidgetPicture(stage, "MM_down0_norm.tga", face, face, buttonFace(false, false)) &&
           writeWidgetPicture(stage, "MM_down0_down.tga", face, face, buttonFace(false, true)) &&
           writeWidgetPicture(stage, "MM_up0_norm.tga", face, face, buttonFace(true, false)) &&
           writeWidgetPicture(stage, "MM_up0_down.tga", face, face, buttonFace(true, true)) &&
           writeWidgetPicture(stage, "MM_3132_glow.tga", face, face, glow) &&
           writeWidgetPicture(stage, "nodeprogress.tga", 2 * node, node, nodes) &&
           writeWidgetPicture(stage, "checkmark.tga", 20, 20, checkMark());
}

// ---- Editor service pictures: the horizontal scroll bars' arrows ----

// Left arrow: the up arrow mirrored over the diagonal; right: the down arrow.
std::vector<uint16_t> sideArrow(bool left)
{
    constexpr int cell = 16;
    std::vector<uint16_t> vertical = smallArrow(left), px(size_t(cell * cell));
    for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x)
            px[size_t(y * cell + x)] = vertical[size_t(x * cell + y)];
    return px;
}

bool writeEditorServicePictures(const fs::path& stage)
{
    return writeWidgetPicture(stage, "pfeile_links.tga", 16, 16, sideArrow(true)) &&
           writeWidgetPicture(stage, "pfeile_rechts.tga", 16, 16, sideArrow(false));
}

// ---- Message box pictures ----

// The message box's OK and Cancel faces (48 x 24, a tick or a cross on a
// bevelled plate), their shared hover glow and the 15 x 16 logo.
constexpr int boxButtonWidth = 48, boxButtonHeight = 24;

std::vector<uint16_t> boxButtonFace(bool cancel, bool pressed)
{
    const int w = boxButtonWidth, h = boxButtonHeight;
    std::vector<uint16_t> px(size_t(w * h));
    const double f = pressed ? 0.7 : 1.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool topLeft = x < 2 || y < 2;
            const bool bottomRight = x >= w - 2 || y >= h - 2;
            Colour c = cancel ? Colour{0.45 * f, 0.15 * f, 0.1 * f} : Colour{0.15 * f, 0.35 * f, 0.15 * f};
            if (topLeft || bottomRight)
                c = (topLeft != pressed) ? Colour{0.85, 0.8, 0.6} : Colour{0.1, 0.08, 0.05};
            // Mark strokes two pixels wide, shifted with the press.
            const double u = x - w / 2.0 - (pressed ? 1 : 0), v = y - h / 2.0 - (pressed ? 1 : 0);
            bool mark;
            if (cancel)
                mark = std::abs(u) <= 6 && std::abs(v) <= 6 && (std::abs(u - v) < 1.5 || std::abs(u + v) < 1.5);
            else
                mark = (u >= -7 && u <= -2 && std::abs(v - (u + 7) - 0) < 1.5) ||
                       (u >= -2 && u <= 7 && std::abs(v - (5 - (u + 2))) < 1.5);
            if (mark)
                c = Colour{1, 1, 0.9};
            px[size_t(y * w + x)] = argb4444(1.0, c);
        }
    return px;
}

bool writeMessageBoxPictures(const fs::path& stage)
{
    const int w = boxButtonWidth, h = boxButtonHeight;
    std::vector<uint16_t> glow(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double d = std::hypot((x - (w - 1) / 2.0) / w, (y - (h - 1) / 2.0) / h) * 2.0;
            glow[size_t(y * w + x)] = translucent(std::max(0.0, 0.5 * (1.0 - d)), Colour{1, 0.95, 0.7});
        }
    constexpr int logoWidth = 15, logoHeight = 16;
    std::vector<uint16_t> logo(size_t(logoWidth * logoHeight));
    for (int y = 0; y < logoHeight; ++y)
        for (int x = 0; x < logoWidth; ++x) {
            const double d = std::hypot(x - 7.0, y - 7.5);
            const bool ring = d > 5.0 && d < 7.5;
            const bool tower = x >= 6 && x <= 8 && y >= 3 && y <= 12;
            logo[size_t(y * logoWidth + x)] = ring || tower ? argb4444(1.0, ring ? Colour{0.9, 0.75, 0.3}
                                                                                   : Colour{0.95, 0.95, 0.9})
                                                            : 0;
        }
    return writeWidgetPicture(stage, "buttok_norm.tga", w, h, boxButtonFace(false, false)) &&
           writeWidgetPicture(stage, "buttok_down.tga", w, h, boxButtonFace(false, true)) &&
           writeWidgetPicture(stage, "buttcanc_norm.tga", w, h, boxButtonFace(true, false)) &&
           writeWidgetPicture(stage, "buttcanc_down.tga", w, h, boxButtonFace(true, true)) &&
           writeWidgetPicture(stage, "barov_glow.tga", w, h, glow) &&
           writeWidgetPicture(stage, "MM_smallLogo.tga", logoWidth, logoHeight, logo);
}

// ---- Graphics groups of the unit types ----

// Token coding: literal runs, and runs of one colour as back-references of
// distance 1; the group pictures are mostly flat fills.
std::vector<uint16_t> tokenCode(const std::vector<uint16_t>& px)
{
    std::vector<uint16_t> out, literal;
    auto flush = [&] {
        for (size_t i = 0; i < literal.size();) {
            size_t n = std::min<size_t>(256, literal.size() - i);
            out.push_back(uint16_t(n - 1));
            out.insert(out.end(), literal.begin() + std::ptrdiff_t(i), literal.begin() + std::ptrdiff_t(i + n));
            i += n;
        }
        literal.clear();
    };
    for (size_t i = 0; i < px.size();) {
        size_t run = 0;
        if (i > 0)
            while (i + run < px.size() && px[i + run] == px[i - 1])
                ++run;
        if (run < 2) {
            literal.push_back(px[i++]);
            continue;
        }
        flush();
        for (; run > 0;) {
            size_t n = std::min<size_t>(run, 255);
            out.push_back(uint16_t(0x0100 | (n - 1)));
            i += n;
            run -= n;
        }
    }
    flush();
    return out;
}

std::string codedImageEntry(int width, int height, const std::vector<uint16_t>& pixels)
{
    std::string out = imageHeader(width, height, 1, 0, 0);
    for (uint16_t w : tokenCode(pixels))
        putU16(out, w);
    return out;
}

struct Canvas {
    int w, h;
    std::vector<uint16_t> px;
    Canvas(int width, int height) : w(width), h(height), px(size_t(width * height), 0) {}
    void set(int x, int y, uint16_t c)
    {
        if (x >= 0 && y >= 0 && x < w && y < h)
            px[size_t(y * w + x)] = c;
    }
    uint16_t at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h ? px[size_t(y * w + x)] : 0; }
    void rect(double x0, double y0, double x1, double y1, uint16_t c)
    {
        for (int y = int(std::floor(y0)); y < int(std::ceil(y1)); ++y)
            for (int x = int(std::floor(x0)); x < int(std::ceil(x1)); ++x)
                set(x, y, c);
    }
    void ellipse(double cx, double cy, double rx, double ry, uint16_t c)
    {
        for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; ++y)
            for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; ++x) {
                double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
                if (dx * dx + dy * dy <= 1.0)
                    set(x, y, c);
            }
    }
    // A convex polygon, corners in either order.
    void polygon(const std::vector<std::pair<double, double>>& pts, uint16_t c)
    {
        double minY = 1e9, maxY = -1e9, minX = 1e9, maxX = -1e9;
        for (auto [x, y] : pts) {
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        for (int y = int(minY); y <= int(maxY); ++y)
            for (int x = int(minX); x <= int(maxX); ++x) {
                double px0 = x + 0.5, py0 = y + 0.5;
                int sign = 0;
                bool inside = true;
                for (size_t i = 0; i < pts.size() && inside; ++i) {
                    auto [ax, ay] = pts[i];
                    auto [bx, by] = pts[(i + 1) % pts.size()];
                    double cross = (bx - ax) * (py0 - ay) - (by - ay) * (px0 - ax);
                    int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
                    if (s != 0) {
                        if (sign != 0 && s != sign)
                            inside = false;
                        sign = s;
                    }
                }
                if (inside)
                    set(x, y, c);
            }
    }
    void line(double x0, double y0, double x1, double y1, double width, uint16_t c)
    {
        int steps = int(std::max(std::abs(x1 - x0), std::abs(y1 - y0))) + 1;
        for (int i = 0; i <= steps; ++i) {
            double t = double(i) / steps;
            rect(x0 + (x1 - x0) * t - width / 2, y0 + (y1 - y0) * t - width / 2, x0 + (x1 - x0) * t + width / 2,
                 y0 + (y1 - y0) * t + width / 2, c);
        }
    }
    // A dark rim around everything drawn, so that the shape reads on any ground.
    void outline()
    {
        const uint16_t dark = argb4444(1.0, {0.05, 0.05, 0.05});
        std::vector<uint16_t> rim = px;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (!at(x, y) && (at(x - 1, y) || at(x + 1, y) || at(x, y - 1) || at(x, y + 1)))
                    rim[size_t(y * w + x)] = dark;
        px = rim;
    }
};

uint16_t solid(Colour c) { return argb4444(1.0, c); }

// Party colours: 1 blue, 2 red, 3 green, 5 the robbers' black, others neutral.
Colour partyColour(int party)
{
    switch (party) {
    case 1: return {0.2, 0.35, 0.9};
    case 2: return {0.85, 0.15, 0.15};
    case 3: return {0.2, 0.7, 0.25};
    case 5: return {0.25, 0.2, 0.2};
    default: return {0.6, 0.6, 0.6};
    }
}

// A colour of its own for every type name, so that types tell apart at a glance.
Colour typeColour(const std::string& base)
{
    uint32_t hash = 2166136261u;
    for (char c : base)
        hash = (hash ^ uint8_t(c)) * 16777619u;
    double hue = (hash % 360) / 60.0;
    double x = 1 - std::abs(std::fmod(hue, 2.0) - 1);
    Colour c = hue < 1 ? Colour{1, x, 0} : hue < 2 ? Colour{x, 1, 0} : hue < 3 ? Colour{0, 1, x}
             : hue < 4 ? Colour{0, x, 1} : hue < 5 ? Colour{x, 0, 1} : Colour{1, 0, x};
    return {0.3 + 0.6 * c.r, 0.3 + 0.6 * c.g, 0.3 + 0.6 * c.b};
}

struct UnitRecord {
    std::string type, gfxName;
    int typeId = 0, unitClass = 0, party = 0;
};

// The records of the unit properties text table that name a group.
std::vector<UnitRecord> readUnitRecords(const fs::path& file, bool& ok)
{
    std::ifstream in(file);
    ok = bool(in);
    std::vector<UnitRecord> records;
    UnitRecord r;
    auto finish = [&] {
        if (!r.gfxName.empty())
            records.push_back(r);
        r = UnitRecord{};
    };
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) {
            finish();
            continue;
        }
        size_t colon = line.find(": ");
        if (colon == std::string::npos)
            continue;
        std::string key = line.substr(0, colon), value = line.substr(colon + 2);
        if (key == "Type")
            r.type = value;
        else if (key == "GfxName")
            r.gfxName = value;
        else if (key == "TypeId")
            r.typeId = std::atoi(value.c_str());
        else if (key == "UnitClass")
            r.unitClass = std::atoi(value.c_str());
        else if (key == "PartyType")
            r.party = std::atoi(value.c_str());
    }
    finish();
    return records;
}

uint32_t opSetCounter(uint32_t k, uint32_t v) { return 'A' | k << 8 | v << 16; }
uint32_t opRepeat(uint32_t k, int back) { return 'C' | k << 8 | uint32_t(uint8_t(int8_t(back))) << 16 | uint32_t(uint8_t(int8_t(back))) << 24; }

// A loop over frames first .. first + count - 1 that never ends.
std::vector<uint32_t> loopProgram(uint32_t first, uint32_t count, uint32_t steps)
{
    std::vector<uint32_t> p = {opSetCounter(0, 1)};
    for (uint32_t f = 0; f < count; ++f) {
        p.push_back(opFrame(first + f));
        p.push_back(opSleep(steps));
    }
    // Both outcomes of the count-down jump back to the first frame.
    p.push_back(opRepeat(0, -int(2 * count + 1)));
    p.push_back(opHalt());
    return p;
}

struct Group {
    std::string name;
    uint32_t footprint = 1;
    std::vector<Canvas> frames;
    std::vector<std::vector<uint32_t>> programs; // animation i
    bool flagPosition = false;
};

std::string baseName(const std::string& type)
{
    std::string base = type;
    while (!base.empty() && std::isdigit(uint8_t(base.back())))
        base.pop_back();
    return base;
}

Canvas drawPerson(const UnitRecord& u, int phase)
{
    Canvas c(48, 80);
    const std::string base = baseName(u.type);
    const double swing = std::sin(phase * M_PI / 2) * 5;
    if (base == "Ship") {
        Canvas s(96, 72);
        double bob = phase % 2 ? 1.5 : 0;
        s.polygon({{4, 44 + bob}, {92, 44 + bob}, {76, 66 + bob}, {20, 66 + bob}}, solid({0.45, 0.28, 0.12}));
        s.rect(46, 6 + bob, 50, 46 + bob, solid({0.3, 0.2, 0.1}));
        s.polygon({{52, 8 + bob}, {52, 40 + bob}, {80 + swing, 40 + bob}}, solid(partyColour(u.party)));
        s.outline();
        return s;
    }
    const uint16_t skin = solid({0.95, 0.75, 0.6});
    const uint16_t party = solid(partyColour(u.party));
    const uint16_t trade = solid(typeColour(base));
    c.rect(17 + swing, 56, 22 + swing, 76, solid({0.25, 0.2, 0.15}));
    c.rect(26 - swing, 56, 31 - swing, 76, solid({0.25, 0.2, 0.15}));
    c.rect(14, 24, 34, 58, party);
    c.rect(14, 44, 34, 50, trade);
    c.line(15, 27, 8 - swing, 48, 5, party);
    c.line(33, 27, 40 + swing, 48, 5, party);
    c.ellipse(24, 14, 9, 10, skin);
    c.rect(15, 2, 33, 8, trade); // the hat says the trade
    if (base == "King") {
        for (int i = 0; i < 3; ++i)
            c.rect(16 + i * 6, 0, 20 + i * 6, 6, solid({1, 0.85, 0.1}));
    }
    if (base == "Knight" || base == "Guard" || base == "Archer")
        c.line(42 + swing, 10, 42 + swing, 60, 3, solid({0.75, 0.75, 0.8}));
    c.outline();
    return c;
}

Canvas drawAnimal(const UnitRecord& u, int phase)
{
    Canvas c(72, 52);
    const std::string base = baseName(u.type);
    Colour coat = base == "Sheep" ? Colour{0.95, 0.95, 0.9} : base == "Buck" ? Colour{0.6, 0.4, 0.2} : Colour{0.5, 0.5, 0.55};
    const uint16_t legs = solid(shade(coat, 0.5));
    const double swing = std::sin(phase * M_PI / 2) * 4;
    for (int i = 0; i < 4; ++i) {
        double x = 16 + i * 11 + (i % 2 ? swing : -swing);
        c.rect(x, 32, x + 5, 50, legs);
    }
    c.ellipse(34, 26, 24, 12, solid(coat));
    c.ellipse(60, 16, 9, 8, solid(shade(coat, 0.85)));
    if (base == "Buck") {
        c.line(58, 8, 52, 0, 2, legs);
        c.line(63, 8, 69, 0, 2, legs);
    }
    if (base == "Wolf")
        c.polygon({{62, 6}, {66, 0}, {68, 8}}, legs);
    c.outline();
    return c;
}

Canvas drawNatural(const UnitRecord& u)
{
    const std::string base = baseName(u.type);
    if (base == "Oak") {
        Canvas c(96, 128);
        c.rect(42, 70, 54, 126, solid({0.4, 0.25, 0.1}));
        Random rng{uint32_t(u.typeId)};
        // Drawn one by one: the order of a call's arguments is the compiler's
        // choice, and the pictures keep the order they were first made in.
        for (int i = 0; i < 9; ++i) {
            const double light = rng.unit();
            const double y = rng.unit();
            const double x = rng.unit();
            c.ellipse(48 + (x - 0.5) * 44, 46 + (y - 0.5) * 40, 20, 18, solid(shade({0.2, 0.5, 0.15}, 0.8 + 0.4 * light)));
        }
        c.outline();
        return c;
    }
    if (base == "Stone") {
        Canvas c(96, 64);
        c.ellipse(48, 38, 40, 22, solid({0.5, 0.5, 0.52}));
        c.ellipse(40, 32, 22, 14, solid({0.68, 0.68, 0.7}));
        c.outline();
        return c;
    }
    if (base == "WheatField") {
        Canvas c(128, 64);
        c.polygon({{64, 1}, {127, 32}, {64, 63}, {1, 32}}, solid({0.85, 0.75, 0.2}));
        for (int i = 0; i < 6; ++i)
            c.line(20 + i * 16, 40 - i * 2, 44 + i * 16, 16 - i * 2 + 12, 2, solid({0.65, 0.5, 0.1}));
        c.outline();
        return c;
    }
    if (base == "Cactus") {
        Canvas c(48, 80);
        c.rect(20, 10, 28, 78, solid({0.3, 0.55, 0.25}));
        c.rect(8, 30, 20, 36, solid({0.3, 0.55, 0.25}));
        c.rect(8, 18, 13, 36, solid({0.3, 0.55, 0.25}));
        c.rect(28, 40, 40, 46, solid({0.3, 0.55, 0.25}));
        c.rect(35, 26, 40, 46, solid({0.3, 0.55, 0.25}));
        c.outline();
        return c;
    }
    if (base == "Reed") {
        Canvas c(48, 64);
        for (int i = 0; i < 7; ++i)
            c.line(8 + i * 5, 62, 4 + i * 6, 8 + (i % 3) * 6, 2, solid({0.45, 0.5, 0.2}));
        c.outline();
        return c;
    }
    if (base == "Reef") {
        Canvas c(64, 32);
        c.ellipse(32, 18, 28, 10, solid({0.8, 0.45, 0.45}));
        c.ellipse(24, 14, 10, 6, solid({0.9, 0.6, 0.5}));
        c.outline();
        return c;
    }
    if (base == "Rock_large_") {
        Canvas c(128, 80);
        c.ellipse(64, 50, 56, 28, solid({0.55, 0.45, 0.35}));
        c.ellipse(54, 38, 30, 20, solid({0.68, 0.58, 0.45}));
        c.outline();
        return c;
    }
    Canvas c(64, 32); // a fish under the surface
    c.ellipse(28, 16, 20, 9, solid({0.3, 0.5, 0.75}));
    c.polygon({{46, 16}, {62, 6}, {62, 26}}, solid({0.25, 0.4, 0.65}));
    c.set(16, 13, solid({0, 0, 0}));
    c.outline();
    return c;
}

Canvas drawCavern(const UnitRecord& u)
{
    Canvas c(128, 64);
    const bool gold = u.type.find("Gold") != std::string::npos;
    const bool rich = u.type.back() == 'B';
    c.ellipse(64, 36, 58, 26, solid({0.45, 0.35, 0.25}));
    c.ellipse(64, 40, rich ? 26 : 20, rich ? 16 : 12, solid({0.08, 0.06, 0.05}));
    Random rng{uint32_t(u.typeId)};
    for (int i = 0; i < (rich ? 14 : 7); ++i) {
        const double y = rng.unit(); // before x, as the pictures were first made
        const double x = rng.unit();
        c.ellipse(16 + x * 96, 18 + y * 30, 3, 3, solid(gold ? Colour{1, 0.85, 0.1} : Colour{0.7, 0.3, 0.2}));
    }
    c.outline();
    return c;
}

// The neighbour mask a wall piece's or a gate's type name carries after its
// family, as the 6 of "Rampart1_6_Pi" and the 9 of "GatePal1_9_Pi".
int maskInTypeName(const std::string& type)
{
    return type.size() > 9 ? int(std::strtol(type.c_str() + 9, nullptr, 16)) : 0;
}

// A wall piece: a post with arms towards the neighbours the mask names
// (1 north, y - 1, up-left on the screen; 2 west, x - 1, up-right; 4 east,
// x + 1, down-left; 8 south, y + 1, down-right).
Canvas drawWall(const UnitRecord& u)
{
    Canvas c(128, 96);
    const bool stone = u.type.compare(0, 8, "Rampart2") == 0;
    const int mask = maskInTypeName(u.type);
    const uint16_t face = solid(stone ? Colour{0.6, 0.6, 0.62} : Colour{0.55, 0.35, 0.15});
    const uint16_t top = solid(stone ? Colour{0.78, 0.78, 0.8} : Colour{0.7, 0.5, 0.25});
    const double cx = 64, cy = 64;
    const double dx[4] = {-64, 64, -64, 64}, dy[4] = {-32, -32, 32, 32};
    for (int i = 0; i < 4; ++i)
        if (mask & (1 << i)) {
            c.line(cx, cy - 12, cx + dx[i], cy + dy[i] - 12, 12, face);
            c.line(cx, cy - 20, cx + dx[i], cy + dy[i] - 20, 6, top);
        }
    c.rect(cx - 9, cy - 44, cx + 9, cy, face);
    c.rect(cx - 9, cy - 48, cx + 9, cy - 40, top);
    if (u.type.find("_S") != std::string::npos) { // a stair piece: steps on the post
        for (int s = 0; s < 4; ++s)
            c.rect(cx + 9, cy - 8 - s * 9, cx + 20 - s * 2, cy - s * 9, top);
    }
    c.outline();
    return c;
}

// A gate: two posts with a lintel over a dark passage, standing in the line
// of the wall whose mask its type names (9 north-south, 6 west-east), with
// rails toward both neighbours as the wall pieces have.
Canvas drawGate(const UnitRecord& u)
{
    Canvas c(128, 128);
    const bool stone = u.type.compare(0, 7, "GateRam") == 0;
    const int mask = maskInTypeName(u.type);
    const uint16_t face = solid(stone ? Colour{0.6, 0.6, 0.62} : Colour{0.55, 0.35, 0.15});
    const uint16_t top = solid(stone ? Colour{0.78, 0.78, 0.8} : Colour{0.7, 0.5, 0.25});
    const uint16_t passage = solid({0.12, 0.1, 0.08});
    const double cx = 64, cy = 96;
    // Screen step toward the north neighbour (up-left) or the west one (up-right).
    const double ax = (mask & 9) ? -1.0 : 1.0, ay = -0.5;
    const auto rail = [&](double side) {
        c.line(cx + side * ax * 22, cy + side * ay * 22 - 12, cx + side * ax * 64, cy + side * ay * 64 - 12, 12, face);
        c.line(cx + side * ax * 22, cy + side * ay * 22 - 20, cx + side * ax * 64, cy + side * ay * 64 - 20, 6, top);
    };
    const auto post = [&](double side) {
        const double x = cx + side * ax * 22, y = cy + side * ay * 22;
        c.rect(x - 7, y - 62, x + 7, y, face);
        c.rect(x - 7, y - 66, x + 7, y - 58, top);
    };
    const double bx = cx + ax * 22, by = cy + ay * 22, fx = cx - ax * 22, fy = cy - ay * 22;
    rail(1);
    post(1);
    c.polygon({{bx, by - 50}, {fx, fy - 50}, {fx, fy}, {bx, by}}, passage);
    c.polygon({{bx, by - 62}, {fx, fy - 62}, {fx, fy - 50}, {bx, by - 50}}, face);
    post(-1);
    rail(-1);
    c.outline();
    return c;
}

// An iso box over n x n cells of 128 x 64: walls in the type's colour, the
// roof in the party's, a door, and marks for mines, markets and palaces.
Canvas drawBuilding(const UnitRecord& u, uint32_t n, int& roofTop)
{
    const double W = n * 128.0, D = n * 64.0, wall = 40.0 + n * 12;
    const std::string base = baseName(u.type);
    const bool tower = base.compare(0, 6, "Palace") == 0 || base.compare(0, 8, "Monument") == 0 || base == "Temple";
    const double roof = tower ? 72 : 40;
    Canvas c(int(W), int(D + wall + roof));
    const double bottom = c.h - 1, mid = bottom - D / 2;
    const Colour walls = typeColour(base);
    const Colour party = partyColour(u.party);
    // Left and right faces, then the roof as a pyramid over the top diamond.
    c.polygon({{0, mid - wall}, {W / 2, bottom - wall}, {W / 2, bottom}, {0, mid}}, solid(walls));
    c.polygon({{W / 2, bottom - wall}, {W, mid - wall}, {W, mid}, {W / 2, bottom}}, solid(shade(walls, 0.7)));
    const double apexY = mid - wall - D / 2 - roof;
    roofTop = int(apexY);
    c.polygon({{0, mid - wall}, {W / 2, bottom - wall}, {W / 2, apexY}}, solid(party));
    c.polygon({{W / 2, bottom - wall}, {W, mid - wall}, {W / 2, apexY}}, solid(shade(party, 0.7)));
    // The door on the left face.
    const double doorX = W / 4, doorY = (mid + bottom) / 2;
    const bool mine = base.find("Mine") != std::string::npos;
    c.polygon({{doorX - 10, doorY - 5}, {doorX + 10, doorY + 5}, {doorX + 10, doorY + 5 - (mine ? 40 : 28)}, {doorX - 10, doorY - 5 - (mine ? 40 : 28)}},
              solid(mine ? Colour{0.02, 0.02, 0.02} : Colour{0.3, 0.18, 0.08}));
    if (base == "Market") // an awning in stripes on the right face
        for (int i = 0; i < 6; ++i)
            c.polygon({{W / 2 + 8 + i * 12, bottom - wall - 6 * i}, {W / 2 + 20 + i * 12, bottom - wall - 6 * i - 6},
                       {W / 2 + 20 + i * 12, bottom - wall - 6 * i + 10}, {W / 2 + 8 + i * 12, bottom - wall - 6 * i + 16}},
                      solid(i % 2 ? Colour{1, 1, 1} : Colour{0.9, 0.2, 0.2}));
    if (base.find("Gold") != std::string::npos)
        c.ellipse(W * 0.75, mid - wall / 2, 8, 8, solid({1, 0.85, 0.1}));
    c.outline();
    return c;
}

uint32_t buildingSize(const std::string& base)
{
    for (const char* large : {"Palace", "Market", "Temple", "Monument", "RobberFort"})
        if (base.compare(0, std::strlen(large), large) == 0)
            return 3;
    return 2;
}

// The straight stone wall that the wall tool shows under the cursor also
// flies a banner: its second frame, as animation 40, the extra animation the
// tool looks for. Animations 1 to 39 do not exist.
constexpr int bannerWallType = int(types::Wall2_6);

Group bannerWallGroup(Group g)
{
    Canvas banner = g.frames.front();
    banner.rect(62, 2, 65, 22, solid({0.35, 0.25, 0.15}));
    banner.polygon({{65, 4}, {88, 10}, {65, 16}}, solid({0.8, 0.1, 0.1}));
    g.frames.push_back(banner);
    g.programs.assign(11, {opFrame(1), opHalt()});
    g.programs.resize(41);
    g.programs[40] = {opFrame(2), opHalt()};
    return g;
}

Group makeGroup(const UnitRecord& u)
{
    Group g;
    g.name = u.gfxName;
    const std::string base = baseName(u.type);
    switch (u.unitClass) {
    case 1:
    case 5:
        for (int phase = 0; phase < 4; ++phase)
            g.frames.push_back(u.unitClass == 1 ? drawPerson(u, phase) : drawAnimal(u, phase));
        // Turning a unit starts animation 0 + direction while it stands, 8 +
        // direction while it walks, 40 + and 72 + the same with a load: a
        // direction without a program would leave the unit undrawn.
        g.programs.resize(80);
        for (uint32_t direction = 0; direction < 8; ++direction) {
            for (uint32_t standing : {0u, 72u})
                g.programs[standing + direction] = {opFrame(1), opHalt()};
            for (uint32_t walking : {8u, 40u})
                g.programs[walking + direction] = loopProgram(1, 4, 2);
        }
        return g;
    case 6:
        g.frames.push_back(drawNatural(u));
        if (base == "Rock_large_")
            g.footprint = 2;
        break;
    case 7: g.frames.push_back(drawCavern(u)); break;
    default:
        if (u.type.compare(0, 7, "Rampart") == 0) {
            g.frames.push_back(drawWall(u));
            if (u.typeId == bannerWallType)
                return bannerWallGroup(g);
        } else if (u.type.compare(0, 4, "Gate") == 0)
            g.frames.push_back(drawGate(u));
        else {
            int roofTop = 0;
            g.footprint = buildingSize(base);
            g.frames.push_back(drawBuilding(u, g.footprint, roofTop));
            g.flagPosition = true;
        }
    }
    // Creation starts a standing object's animation 0, 1, 3 or 10 (a site, a
    // resource, a growing resource): each shows the one picture.
    g.programs.assign(11, {opFrame(1), opHalt()});
    return g;
}

// "fbhnen": the player flags, 24 animations of four waving frames each.
Group flagGroup()
{
    Group g;
    g.name = "fbhnen";
    for (int a = 0; a < 24; ++a) {
        Colour cloth = a < 8 ? partyColour(1 + a % 3) : typeColour("flag" + std::to_string(a));
        for (int phase = 0; phase < 4; ++phase) {
            Canvas c(24, 40);
            c.rect(2, 2, 5, 39, solid({0.35, 0.25, 0.15}));
            for (int x = 5; x < 22; ++x) {
                double wave = std::sin((x - 5) * 0.45 - phase * M_PI / 2) * 2.5;
                c.rect(x, 4 + wave, x + 1, 16 + wave, solid(shade(cloth, 0.8 + 0.2 * std::cos((x - 5) * 0.45 - phase * M_PI / 2))));
            }
            c.outline();
            g.frames.push_back(c);
        }
        g.programs.push_back(loopProgram(uint32_t(a * 4 + 1), 4, 1));
    }
    return g;
}

// "bv.flag": the flag that marks a building site.
Group siteFlagGroup()
{
    Group g;
    g.name = "bv.flag";
    Canvas c(32, 48);
    c.rect(4, 2, 7, 47, solid({0.35, 0.25, 0.15}));
    c.polygon({{7, 4}, {30, 12}, {7, 20}}, solid({1, 0.9, 0.1}));
    c.outline();
    g.frames.push_back(c);
    g.programs = {{opFrame(1), opHalt()}};
    return g;
}

bool writeGroup(const fs::path& stage, const Group& g)
{
    for (size_t f = 0; f < g.frames.size(); ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%04x", g.name.c_str(), unsigned(f));
        const Canvas& c = g.frames[f];
        if (!writeFile(stage / "imag" / name, codedImageEntry(c.w, c.h, c.px)))
            return false;
    }
    const Canvas& first = g.frames.front();
    std::string bmap = "GRP1BMAP";
    putU32(bmap, g.footprint);
    putU32(bmap, g.footprint);
    for (uint32_t i = 0; i < g.footprint * g.footprint; ++i)
        putU32(bmap, 1);
    const uint32_t records = uint32_t(std::min<size_t>(g.frames.size(), 16));
    putU32(bmap, records);
    for (uint32_t r = 0; r < records; ++r) {
        putU32(bmap, 0);
        putU32(bmap, 0);
        putU32(bmap, uint32_t(g.frames[r].w));
        putU32(bmap, uint32_t(g.frames[r].h));
        putU32(bmap, 0);
    }
    // Hotspot A at the foot of the picture, where the object's anchor stands;
    // B, the icon anchor, and on buildings a flag position on the roof, both
    // measured from the anchor, as the map painter adds them to it.
    std::string path = "GRP1PATH";
    putU32(path, g.flagPosition ? 3 : 2);
    auto point = [&](uint32_t id, int x, int y) {
        putU32(path, id);
        putU32(path, 1);
        putU32(path, uint32_t(x));
        putU32(path, uint32_t(y));
    };
    point(64, first.w / 2, first.h - 1);
    point(112, 0, -(first.h - 1));
    if (g.flagPosition)
        point(80, 14, 51 - (first.h - 1));  // the painter draws the flag 18 left and 60 up of it
    // Every level of detail runs the same programs.
    std::vector<uint32_t> pool, entries;
    for (const auto& program : g.programs) {
        // An empty program is an animation the group does not have.
        entries.push_back(program.empty() ? 0xFFFFFFFFu : uint32_t(pool.size()));
        pool.insert(pool.end(), program.begin(), program.end());
    }
    std::string anim;
    putU32(anim, 4);
    for (int level = 0; level < 4; ++level) {
        putU32(anim, uint32_t(entries.size()));
        for (uint32_t e : entries)
            putU32(anim, e);
    }
    putU32(anim, uint32_t(pool.size()));
    for (uint32_t w : pool)
        putU32(anim, w);
    return writeFile(stage / "bmap" / g.name, bmap) && writeFile(stage / "path" / g.name, path) && writeFile(stage / "anim" / g.name, anim);
}

// ---- Pictures of the map view ----

// The sea under the water effect, "mare.tga": 128 x 128 waves that wrap.
std::vector<uint16_t> seaPicture()
{
    Random rng{4242};
    std::vector<double> coarse, fine;
    std::vector<uint16_t> px(128 * 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const double u = x / 128.0, v = y / 128.0;
            double n = 0.6 * tiledNoise(rng, coarse, 4, u, v) + 0.4 * tiledNoise(rng, fine, 16, u, v);
            n = 0.5 * n + 0.5 * (0.5 + 0.5 * std::sin((u + v + 0.3 * n) * 4 * M_PI));
            px[size_t(y * 128 + x)] = argb4444(1.0, Colour{0.05 + 0.15 * n, 0.25 + 0.35 * n, 0.55 + 0.35 * n});
        }
    return px;
}

// Road tile m ("2010.%03x.00" of m + 1): a band from the centre towards each
// neighbour whose bit is set in m, on transparent ground; tile 0 is a lone
// patch. The map view lays the picture's left edge toward the northern
// neighbour (bit 0), the top edge toward the western (bit 1), the bottom
// edge toward the eastern (bit 2) and the right edge toward the southern (bit 3).
std::vector<uint16_t> roadPicture(uint32_t mask)
{
    std::vector<uint16_t> px(size_t(tileSize) * tileSize, 0);
    const double ends[4][2] = {{0, 0.5}, {0.5, 0}, {0.5, 1}, {1, 0.5}};
    for (int y = 0; y < tileSize; ++y)
        for (int x = 0; x < tileSize; ++x) {
            const double u = (x + 0.5) / tileSize, v = (y + 0.5) / tileSize;
            double distance = std::hypot(u - 0.5, v - 0.5);
            for (int j = 0; j < 4; ++j) {
                if (!(mask & (1u << j)))
                    continue;
                const double dx = ends[j][0] - 0.5, dy = ends[j][1] - 0.5;
                const double t = std::clamp(((u - 0.5) * dx + (v - 0.5) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
                distance = std::min(distance, std::hypot(u - 0.5 - t * dx, v - 0.5 - t * dy));
            }
            if (distance < 0.12) {
                const double edge = distance > 0.09 ? 0.7 : 1.0;
                px[size_t(y * tileSize + x)] = argb4444(1.0, Colour{0.45 * edge, 0.33 * edge, 0.20 * edge});
            }
        }
    return px;
}

// A round badge of 16 x 16 in a colour, with a darker ring.
std::vector<uint16_t> badgePicture(Colour c)
{
    std::vector<uint16_t> px(16 * 16, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const double d = std::hypot(x - 7.5, y - 7.5);
            if (d < 7.5)
                px[size_t(y * 16 + x)] = argb4444(1.0, d > 6 ? shade(c, 0.5) : c);
        }
    return px;
}

bool writeMapPictures(const fs::path& stage)
{
    if (!writeFile(stage / "imag" / "mare.tga", imageEntry(128, 128, 0, 0, seaPicture())))
        return false;
    for (uint32_t m = 0; m < 16; ++m) {
        char name[16];
        std::snprintf(name, sizeof name, "2010.%03x.00", m + 1);
        if (!writeFile(stage / "imag" / name, imageEntry(tileSize, tileSize, 0, 0, roadPicture(m))))
            return false;
    }
    // Player markers in the party colours, and two of the status icons.
    for (int n = 0; n < 8; ++n) {
        char name[24];
        std::snprintf(name, sizeof name, "flag%d.tga", n);
        if (!writeFile(stage / "imag" / name, imageEntry(16, 16, 0, 0, badgePicture(partyColour(n + 1)))))
            return false;
    }
    return writeFile(stage / "imag" / "happy.tga", imageEntry(16, 16, 0, 0, badgePicture({0.3, 0.9, 0.3}))) &&
           writeFile(stage / "imag" / "hithard.tga", imageEntry(16, 16, 0, 0, badgePicture({0.9, 0.2, 0.1})));
}

// The move tool's status bar icon "ei_move.tga": a light cross of four
// arrows on a dark round plate, 24 x 24.
bool writeMoveToolIcon(const fs::path& stage)
{
    constexpr int size = 24;
    std::vector<uint16_t> px(size * size, 0);
    const Colour plate{0.15, 0.15, 0.2}, arrow{0.95, 0.9, 0.7};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int dx = std::abs(2 * x - (size - 1)), dy = std::abs(2 * y - (size - 1));
            if (std::hypot(dx, dy) >= size)
                continue;
            // Shafts one pixel off the centre lines, heads widening toward the tips' bases.
            const bool shaft = (dx <= 1 && dy <= 17) || (dy <= 1 && dx <= 17);
            const bool head = (dy >= 11 && dy <= 17 && dx <= 17 - dy) || (dx >= 11 && dx <= 17 && dy <= 17 - dx);
            px[size_t(y * size + x)] = argb4444(1.0, shaft || head ? arrow : plate);
        }
    return writeFile(stage / "imag" / "ei_move.tga", imageEntry(size, size, 0, 0, px));
}

// The icons the road tool shows beside the pointer for the goods a road piece
// needs ("s" and the good's name in lower case): a log and a grey block.
bool writeRoadResourceIcons(const fs::path& stage)
{
    std::vector<uint16_t> wood(16 * 16, 0), stone(16 * 16, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            if (y >= 5 && y <= 10 && x >= 1 && x <= 14)
                wood[size_t(y * 16 + x)] = argb4444(1.0, x >= 12 ? Colour{0.8, 0.6, 0.35} : Colour{0.5, 0.3, 0.12});
            if (y >= 3 && y <= 12 && x >= 2 && x <= 13)
                stone[size_t(y * 16 + x)] = argb4444(1.0, y <= 5 ? Colour{0.75, 0.75, 0.78} : Colour{0.5, 0.5, 0.55});
        }
    return writeFile(stage / "imag" / "swood.tga", imageEntry(16, 16, 0, 0, wood)) &&
           writeFile(stage / "imag" / "sstone.tga", imageEntry(16, 16, 0, 0, stone));
}

// A placer panel's icon of a type: the first frame of its group, shrunk to
// fit the panel's picture box.
Canvas iconPicture(const Canvas& frame)
{
    constexpr int boxWidth = 64, boxHeight = 80;
    const double scale = std::min({1.0, double(boxWidth) / frame.w, double(boxHeight) / frame.h});
    Canvas icon(std::max(1, int(frame.w * scale)), std::max(1, int(frame.h * scale)));
    for (int y = 0; y < icon.h; ++y)
        for (int x = 0; x < icon.w; ++x)
            icon.set(x, y, frame.at(int(x / scale), int(y / scale)));
    return icon;
}

// The names under which the placer panels look a type's icon up: "i" and the
// type for a building ("iwall1"/"iwall2" and the type's last three letters
// for a wall piece), "p" and the type for a child, the type and "a" for an
// adult or a knight, "s" and the type for everything else.
std::vector<std::string> iconNames(const UnitRecord& u)
{
    std::vector<std::string> names;
    if (u.unitClass == 2 && u.type.compare(0, 7, "Rampart") == 0) {
        const std::string tail = u.type.substr(u.type.size() < 3 ? 0 : u.type.size() - 3);
        names = {"iwall1" + tail, "iwall2" + tail};
    } else if (u.unitClass == 2) {
        names = {"i" + u.type};
    } else if (u.unitClass == 1) {
        names = {"p" + u.type, u.type + "a"};
    } else {
        names = {"s" + u.type};
    }
    for (std::string& name : names) {
        name = platform::asciiLower(name) + ".tga";
    }
    return names;
}

bool writeIcons(const fs::path& stage, const UnitRecord& u, const Group& g, std::set<std::string>& written)
{
    for (const std::string& name : iconNames(u)) {
        if (!written.insert(name).second)
            continue;
        const Canvas icon = iconPicture(g.frames.front());
        if (!writeFile(stage / "imag" / entryName(name), codedImageEntry(icon.w, icon.h, icon.px)))
            return false;
    }
    return true;
}

bool writeGroups(const fs::path& stage, const fs::path& unitProperties)
{
    bool ok = false;
    std::vector<UnitRecord> records = readUnitRecords(unitProperties, ok);
    if (!ok) {
        std::fprintf(stderr, "gfxgen: cannot read %s\n", unitProperties.c_str());
        return false;
    }
    std::map<std::string, int> written; // copies of a type share its group
    std::set<std::string> icons;
    for (const UnitRecord& u : records) {
        if (u.gfxName.size() > 8) {
            std::fprintf(stderr, "gfxgen: GfxName %s of %s is longer than 8 characters\n", u.gfxName.c_str(), u.type.c_str());
            return false;
        }
        const Group group = makeGroup(u);
        if (!writeIcons(stage, u, group, icons))
            return false;
        auto [it, fresh] = written.emplace(u.gfxName, u.typeId);
        if (!fresh) {
            if (it->second != u.typeId) {
                std::fprintf(stderr, "gfxgen: GfxName %s names types %d and %d\n", u.gfxName.c_str(), it->second, u.typeId);
                return false;
            }
            continue;
        }
        if (!writeGroup(stage, group))
            return false;
    }
    return writeGroup(stage, flagGroup()) && writeGroup(stage, siteFlagGroup());
}

} // namespace

// The editor frame's pictures: the nine tool icons (35 x 35) with their
// checked overlays (a bright ring on a clear ground) and the three disabled
// faces, the document-kind switch, the people flags, the menu bar's close
// button and its glow. Each tool icon shows what its tool works on, drawn on
// a face of the tool's hue: a ground tile, a cross of arrows, an eraser, a
// road, a mountain, a tree by a stone, a house, a person and a masked robber.
std::vector<uint16_t> toolIcon(int tool, int size, int mode)
{
    static const Colour hues[] = {{0.35, 0.6, 0.25}, {0.8, 0.7, 0.3},  {0.75, 0.3, 0.3},
                                  {0.6, 0.5, 0.35},  {0.5, 0.45, 0.7}, {0.55, 0.55, 0.55},
                                  {0.3, 0.5, 0.8},   {0.85, 0.6, 0.45}, {0.4, 0.3, 0.3}};
    Canvas c(size, size);
    if (mode == 1) {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (x < 2 || y < 2 || x >= size - 2 || y >= size - 2)
                    c.set(x, y, argb4444(1.0, Colour{1, 0.9, 0.3}));
        return c.px;
    }
    // A disabled face shows the same drawing in greys, darker.
    const auto paint = [&](Colour colour) {
        if (mode != 2)
            return solid(colour);
        const double grey = 0.15 + 0.45 * (0.3 * colour.r + 0.59 * colour.g + 0.11 * colour.b);
        return solid(Colour{grey, grey, grey});
    };
    const Colour white{1, 1, 1}, dark{0.12, 0.1, 0.1};
    c.rect(0, 0, size, size, paint(Colour{0.15, 0.15, 0.15}));
    c.rect(2, 2, size - 2, size - 2, paint(hues[tool % 9]));
    const double s = size / 35.0;  // the drawings are laid out on 35 x 35
    const auto P = [&](double x, double y) { return std::pair<double, double>{x * s, y * s}; };
    switch (tool % 9) {
    case 0:  // ground: a map tile, half grass and half sand
        c.polygon({P(17.5, 7), P(31, 17.5), P(17.5, 28), P(4, 17.5)}, paint({0.95, 0.8, 0.45}));
        c.polygon({P(17.5, 7), P(31, 17.5), P(17.5, 17.5)}, paint({0.2, 0.75, 0.2}));
        c.polygon({P(17.5, 7), P(17.5, 17.5), P(4, 17.5)}, paint({0.25, 0.85, 0.25}));
        c.line(4 * s, 17.5 * s, 17.5 * s, 28 * s, s, paint(dark));
        c.line(17.5 * s, 28 * s, 31 * s, 17.5 * s, s, paint(dark));
        break;
    case 1:  // move: four arrows from the middle
        c.rect(16 * s, 7 * s, 19 * s, 28 * s, paint(white));
        c.rect(7 * s, 16 * s, 28 * s, 19 * s, paint(white));
        c.polygon({P(17.5, 4), P(23, 10), P(12, 10)}, paint(white));
        c.polygon({P(17.5, 31), P(23, 25), P(12, 25)}, paint(white));
        c.polygon({P(4, 17.5), P(10, 12), P(10, 23)}, paint(white));
        c.polygon({P(31, 17.5), P(25, 12), P(25, 23)}, paint(white));
        break;
    case 2:  // eraser: a slanted block with a light sleeve, over the line it rubs out
        c.polygon({P(6, 21), P(17, 10), P(29, 22), P(18, 33)}, paint({0.95, 0.6, 0.7}));
        c.polygon({P(6, 21), P(11.5, 15.5), P(23.5, 27.5), P(18, 33)}, paint({0.35, 0.45, 0.85}));
        c.line(20 * s, 31 * s, 31 * s, 31 * s, 1.5 * s, paint(white));
        break;
    case 3:  // roads: a road running into the distance, with its middle line
        c.polygon({P(3, 32), P(14, 5), P(21, 5), P(32, 32)}, paint({0.45, 0.33, 0.2}));
        c.rect(16.5 * s, 8 * s, 18.5 * s, 12 * s, paint(white));
        c.rect(16 * s, 16 * s, 19 * s, 21 * s, paint(white));
        c.rect(15.5 * s, 25 * s, 19.5 * s, 31 * s, paint(white));
        break;
    case 4:  // heights: a mountain with a snowy top
        c.polygon({P(3, 31), P(15, 7), P(27, 31)}, paint({0.45, 0.42, 0.4}));
        c.polygon({P(15, 31), P(24, 15), P(33, 31)}, paint({0.35, 0.32, 0.3}));
        c.polygon({P(15, 7), P(19.5, 16), P(10.5, 16)}, paint(white));
        break;
    case 5:  // resources: a tree beside a stone
        c.rect(10 * s, 19 * s, 14 * s, 30 * s, paint({0.45, 0.28, 0.12}));
        c.ellipse(12 * s, 13 * s, 8 * s, 9 * s, paint({0.15, 0.55, 0.15}));
        c.ellipse(25 * s, 26 * s, 7 * s, 5 * s, paint({0.8, 0.8, 0.82}));
        c.ellipse(24 * s, 25 * s, 3 * s, 2 * s, paint(white));
        break;
    case 6:  // buildings: a house with a roof and a door
        c.rect(8 * s, 17 * s, 27 * s, 31 * s, paint({0.95, 0.9, 0.75}));
        c.polygon({P(4, 18), P(17.5, 5), P(31, 18)}, paint({0.8, 0.2, 0.15}));
        c.rect(15 * s, 23 * s, 20 * s, 31 * s, paint({0.4, 0.25, 0.1}));
        break;
    case 7:  // units: a person
        c.ellipse(17.5 * s, 10 * s, 5 * s, 5 * s, paint({0.98, 0.8, 0.65}));
        c.polygon({P(10, 31), P(12, 17), P(23, 17), P(25, 31)}, paint({0.2, 0.35, 0.85}));
        c.rect(14 * s, 17 * s, 21 * s, 19 * s, paint({0.9, 0.3, 0.6}));
        break;
    case 8:  // robbers: a hooded figure with a mask over the eyes, and a blade
        c.polygon({P(8, 32), P(11, 16), P(24, 16), P(27, 32)}, paint({0.2, 0.17, 0.15}));
        c.ellipse(17.5 * s, 12 * s, 7 * s, 7.5 * s, paint({0.2, 0.17, 0.15}));
        c.ellipse(17.5 * s, 13 * s, 4.5 * s, 4.5 * s, paint({0.9, 0.75, 0.6}));
        c.rect(12.5 * s, 10.5 * s, 22.5 * s, 13.5 * s, paint({0.05, 0.05, 0.05}));
        c.line(26 * s, 31 * s, 32 * s, 19 * s, 1.5 * s, paint({0.85, 0.85, 0.9}));
        break;
    }
    return c.px;
}

std::vector<uint16_t> plainPicture(int width, int height, Colour fill, Colour frame, double alpha)
{
    std::vector<uint16_t> px(size_t(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            px[size_t(y * width + x)] = edge ? argb4444(1.0, frame) : translucent(alpha, fill);
        }
    return px;
}

// A counter's digits: a strip of 13 glyphs, 0 to 9 as seven segments and
// three blank ones for the steps between two digits.
std::vector<uint16_t> counterDigits(int glyphWidth, int glyphHeight)
{
    // Segments a (top), b, c (right), d (bottom), e, f (left), g (middle), as bits 0 to 6.
    static const uint8_t lit[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const int width = glyphWidth * 13, mid = glyphHeight / 2, right = glyphWidth - 4;
    std::vector<uint16_t> px(size_t(width * glyphHeight), 0);
    const auto fill = [&](int glyph, int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                px[size_t(y * width + glyph * glyphWidth + x)] = argb4444(1.0, Colour{1, 0.9, 0.3});
    };
    for (int digit = 0; digit < 10; ++digit) {
        const uint8_t on = lit[digit];
        if (on & 0x01) fill(digit, 3, 1, right - 1, 2);
        if (on & 0x02) fill(digit, right - 1, 1, right, mid);
        if (on & 0x04) fill(digit, right - 1, mid, right, glyphHeight - 2);
        if (on & 0x08) fill(digit, 3, glyphHeight - 3, right - 1, glyphHeight - 2);
        if (on & 0x10) fill(digit, 2, mid, 3, glyphHeight - 2);
        if (on & 0x20) fill(digit, 2, 1, 3, mid);
        if (on & 0x40) fill(digit, 3, mid - 1, right - 1, mid);
    }
    return px;
}

// The statistics button: three bars of a chart on a blue face.
std::vector<uint16_t> statisticsPicture(int size)
{
    std::vector<uint16_t> px = plainPicture(size, size, {0.3, 0.4, 0.6}, {0.6, 0.6, 0.65}, 1.0);
    const int bottom = size - 6, heights[] = {size / 3, size - 12, size / 2};
    for (int bar = 0; bar < 3; ++bar)
        for (int y = bottom - heights[bar]; y < bottom; ++y)
            for (int x = 6 + bar * (size - 10) / 3; x < 6 + bar * (size - 10) / 3 + (size - 16) / 3; ++x)
                px[size_t(y * size + x)] = argb4444(1.0, Colour{1, 1, 1});
    return px;
}

// The document-kind switch (40 x 30): a map scroll with a route and its
// goal on a framed face; pressed, the face darkens and the scroll sinks a pixel.
std::vector<uint16_t> documentKindPicture(bool pressed)
{
    Canvas c(40, 30);
    const Colour frame = pressed ? Colour{0.25, 0.27, 0.33} : Colour{0.6, 0.6, 0.65};
    c.rect(0, 0, 40, 30, solid(frame));
    c.rect(1, 1, 39, 29, solid(pressed ? Colour{0.15, 0.16, 0.2} : Colour{0.25, 0.27, 0.33}));
    const double d = pressed ? 1 : 0;
    c.rect(9 + d, 6 + d, 31 + d, 24 + d, solid({0.93, 0.85, 0.62}));
    c.rect(6 + d, 5 + d, 10 + d, 25 + d, solid({0.75, 0.62, 0.38}));
    c.rect(30 + d, 5 + d, 34 + d, 25 + d, solid({0.75, 0.62, 0.38}));
    for (int i = 0; i < 5; ++i)
        c.rect(12 + d + i * 3, 19 + d - i * 2, 14 + d + i * 3, 21 + d - i * 2, solid({0.45, 0.3, 0.15}));
    c.line(25 + d, 9 + d, 29 + d, 13 + d, 1.5, solid({0.8, 0.1, 0.1}));
    c.line(29 + d, 9 + d, 25 + d, 13 + d, 1.5, solid({0.8, 0.1, 0.1}));
    return c.px;
}

// A people's flag (38 x 38) on clear ground: a pole and a banner in the
// people's colour whose fly end is cut in as many notches as the people's
// number, with a light stripe.
std::vector<uint16_t> peopleFlag(Colour colour, int people)
{
    Canvas c(38, 38);
    c.rect(4, 2, 7, 37, solid({0.45, 0.3, 0.15}));
    c.ellipse(5.5, 2.5, 2.5, 2.5, solid({0.9, 0.8, 0.3}));
    c.rect(7, 5, 34, 25, solid(colour));
    c.rect(7, 13, 34, 17, solid(shade({1, 1, 1}, 0.92)));
    // The fly end: notches that leave the banner's outer edge ragged.
    const int notches = people + 1;
    for (int n = 0; n < notches; ++n) {
        const double top = 5 + 20.0 * n / notches, bottom = 5 + 20.0 * (n + 1) / notches;
        c.polygon({{34, top}, {34, bottom}, {28, (top + bottom) / 2}}, 0);
    }
    return c.px;
}

bool writeEditorFramePictures(const fs::path& stage)
{
    static const char* const tools[] = {"ground", "move", "eraser", "roads", "heights",
                                        "resources", "buildings", "units", "robbers"};
    constexpr int icon = 35;
    bool ok = true;
    for (int i = 0; i < 9; ++i) {
        const std::string name = std::string("ei_") + tools[i];
        ok = ok && writeWidgetPicture(stage, name + ".tga", icon, icon, toolIcon(i, icon, 0)) &&
             writeWidgetPicture(stage, name + "_high.tga", icon, icon, toolIcon(i, icon, 1));
        if (i >= 6)
            ok = ok && writeWidgetPicture(stage, std::string(tools[i]) + "_dis.tga", icon, icon, toolIcon(i, icon, 2));
    }
    const Colour dark{0.25, 0.27, 0.33}, light{0.6, 0.6, 0.65};
    ok = ok && writeWidgetPicture(stage, "buttunskill_norm.tga", 40, 30, documentKindPicture(false)) &&
         writeWidgetPicture(stage, "buttunskill_down.tga", 40, 30, documentKindPicture(true)) &&
         writeWidgetPicture(stage, "buttexit_down.tga", 31, 32, plainPicture(31, 32, light, dark, 1.0)) &&
         writeWidgetPicture(stage, "glowverysmall.tga", 31, 32, plainPicture(31, 32, {1, 1, 0.6}, {1, 1, 0.6}, 0.3)) &&
         // The placer panels' option: a check box, its mark laid over it while on.
         writeWidgetPicture(stage, "button-accept-nrm.tga", 32, 32, plainPicture(32, 32, {0.1, 0.1, 0.1}, {1, 1, 1}, 1.0)) &&
         writeWidgetPicture(stage, "button-accept-hov.tga", 32, 32, checkMark(32)) &&
         writeWidgetPicture(stage, "buttaudshow_norm.tga", 32, 32, statisticsPicture(32)) &&
         writeWidgetPicture(stage, "counterdigits.tga", 12 * 13, 20, counterDigits(12, 20));
    // The ground panel's previews (192 x 96): one per class and per type within its class run.
    uint32_t runIndex = 0, previousClass = 0;
    for (size_t i = 0; i < sizeof terrainTypes / sizeof terrainTypes[0]; ++i) {
        const TerrainType& t = terrainTypes[i];
        runIndex = i == 0 || t.terrainClass != previousClass ? 1 : runIndex + 1;
        previousClass = t.terrainClass;
        std::vector<uint16_t> px(size_t(192 * 96));
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 192; ++x) {
                const double f = 0.5 + 0.5 * std::sin(x * 0.15 + y * 0.1);
                const Colour c{t.dark.r + (t.light.r - t.dark.r) * f, t.dark.g + (t.light.g - t.dark.g) * f,
                               t.dark.b + (t.light.b - t.dark.b) * f};
                px[size_t(y * 192 + x)] = argb4444(1.0, c);
            }
        char name[32];
        for (uint32_t index : {runIndex == 1 ? 0u : runIndex, runIndex}) {
            std::snprintf(name, sizeof name, "terrain%02u%02u.tga", t.terrainClass, index & 0x0F);
            ok = ok && writeWidgetPicture(stage, name, 192, 96, px);
        }
    }
    static const Colour peoples[] = {{0.8, 0.2, 0.2}, {0.2, 0.4, 0.8}, {0.2, 0.7, 0.3}};
    for (int i = 0; i < 3; ++i) {
        const std::string name = "MM_FG_Volk_" + std::to_string(i) + "0.tga";
        ok = ok && writeWidgetPicture(stage, name, 38, 38, peopleFlag(peoples[i], i));
    }
    return ok;
}

// The document dialogs: the map type dialog's backdrop, the new map dialog's
// create button and its (hidden) start-village check box.
bool writeDocumentDialogPictures(const fs::path& stage)
{
    const Colour dark{0.25, 0.27, 0.33}, light{0.6, 0.6, 0.65}, green{0.2, 0.7, 0.25};
    std::vector<uint16_t> tick(size_t(31 * 32), 0);
    for (int x = 6; x < 25; ++x) {
        const int y = x < 13 ? 14 + (x - 6) : 20 - (x - 13);
        for (int dy = 0; dy < 3; ++dy)
            if (y + dy >= 0 && y + dy < 32)
                tick[size_t((y + dy) * 31 + x)] = argb4444(1.0, green);
    }
    return writeWidgetPicture(stage, "placerback.tga", 530, 205, plainPicture(530, 205, {0.16, 0.17, 0.21}, light, 1.0)) &&
           writeWidgetPicture(stage, "editbutton_norm.tga", 100, 30, plainPicture(100, 30, dark, light, 1.0)) &&
           writeWidgetPicture(stage, "editbutton_down.tga", 100, 30, plainPicture(100, 30, light, dark, 1.0)) &&
           writeWidgetPicture(stage, "icncheckgreen1.tga", 31, 32, plainPicture(31, 32, dark, light, 1.0)) &&
           writeWidgetPicture(stage, "icncheckgreen.tga", 31, 32, tick);
}

// The players dialog's colour list: one 16 x 16 swatch per player colour.
bool writePlayerColourPictures(const fs::path& stage)
{
    static const Colour colours[8] = {{0.85, 0.15, 0.15}, {0.15, 0.35, 0.85}, {0.15, 0.7, 0.25}, {0.9, 0.8, 0.1},
                                      {0.6, 0.2, 0.7},    {0.1, 0.75, 0.75}, {0.95, 0.5, 0.1}, {0.9, 0.9, 0.9}};
    bool ok = true;
    for (int i = 0; i < 8; ++i)
        ok = ok && writeWidgetPicture(stage, "MM_FG_col" + std::to_string(i) + ".tga", 16, 16,
                                      plainPicture(16, 16, colours[i], {0.1, 0.1, 0.1}, 1.0));
    return ok;
}

// ---- Tree view row tabs ----

// The mission tree view's rows: a tab with a lighter top edge; the checked
// overlay is a gold frame drawn over it.
bool writeTreeViewTabs(const fs::path& stage)
{
    constexpr int w = 93, h = 32;
    std::vector<uint16_t> tab(size_t(w * h)), mark(size_t(w * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            tab[size_t(y * w + x)] = argb4444(1.0, edge ? Colour{0.1, 0.1, 0.12} : shade(Colour{0.35, 0.3, 0.25}, 1.0 - y / 80.0));
            const bool frame = x < 3 || y < 3 || x >= w - 3 || y >= h - 3;
            if (frame)
                mark[size_t(y * w + x)] = argb4444(1.0, Colour{0.95, 0.8, 0.3});
        }
    return writeWidgetPicture(stage, "eigtab_unchecked.tga", w, h, tab) &&
           writeWidgetPicture(stage, "eigtab_checked.tga", w, h, mark);
}

// The options dialog's list thumb: a round light knob.
bool writeOptionsPictures(const fs::path& stage)
{
    std::vector<uint16_t> px(16 * 16, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const double d = std::hypot(x - 7.5, y - 7.5);
            if (d < 7.5)
                px[size_t(y * 16 + x)] = argb4444(1.0, d < 5 ? Colour{0.85, 0.8, 0.6} : Colour{0.45, 0.4, 0.3});
        }
    return writeWidgetPicture(stage, "opt_radio_norm.tga", 16, 16, px);
}

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "briefimp")
        return writeBriefingSamples(argv[2], argv[3]) ? 0 : 1;
    if (argc != 3) {
        std::fprintf(stderr, "usage: gfxgen STAGEDIR UNITPROPERTIES | gfxgen briefimp RESOURCEDIR SAMPLEDIR\n");
        return 1;
    }
    fs::path stage = argv[1];
    std::error_code ec;
    for (const char* sub : {"terr", "feat", "imag", "anim", "bmap", "path"})
        fs::remove_all(stage / sub, ec);
    // One writer per line: each sample-data topic adds its own.
    bool ok = writeTerrain(stage) &&
              writeStamps(stage) &&
              writeCursor(stage) &&
              writeListSkin(stage) &&
              writeWidgetPictures(stage) &&
              writeEditorServicePictures(stage) &&
              writeGroups(stage, argv[2]) &&
              writeLogo(stage) &&
              writeTitleButtons(stage) &&
              writeMapPictures(stage) &&
              writeEditorFramePictures(stage) &&
              writeMoveToolIcon(stage) &&
              writeRoadResourceIcons(stage) &&
              writeMessageBoxPictures(stage) &&
              writeDocumentDialogPictures(stage) &&
              writePlayerColourPictures(stage) &&
              writeTreeViewTabs(stage) &&
              writeOptionsPictures(stage);
    return ok ? 0 : 1;
}
