// Generates the picture data of the sample game: terrain types and their tile
// pictures, feature tiles, height stamps for the map generator, the mouse
// cursor animation with its frames, and the list-box skin. Everything is drawn
// by code from fixed seeds, so a build always gives the same bytes.
//   gfxgen STAGEDIR
// writes STAGEDIR/terr/zk3.mti, STAGEDIR/feat/zk3.fti, STAGEDIR/imag/*,
// STAGEDIR/none/bump_NN.tga.raw and STAGEDIR/anim/rscursor.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int tileSize = 64;
constexpr int stampSize = 128;
constexpr int cursorSize = 32;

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

uint16_t argb4444(double a, Colour c)
{
    auto q = [](double v) { return uint16_t(std::clamp(int(std::lround(v * 15.0)), 0, 15)); };
    return uint16_t(q(a) << 12 | q(c.r) << 8 | q(c.g) << 4 | q(c.b));
}

// An 'imag' entry with raw (uncoded) ARGB4444 pixels.
std::string imageEntry(int width, int height, int offsetX, int offsetY, const std::vector<uint16_t>& pixels)
{
    std::string out;
    putU16(out, uint32_t(width));
    putU16(out, uint32_t(height));
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, 0);
    putU16(out, uint32_t(uint16_t(int16_t(offsetX))));
    putU16(out, uint32_t(uint16_t(int16_t(offsetY))));
    for (uint16_t p : pixels)
        putU16(out, p);
    return out;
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
};

// Types of one class stay together and classes rise with the type number:
// the map generator relies on that order.
const TerrainType terrainTypes[] = {
    {"Water", 0, {0.05, 0.15, 0.45}, {0.20, 0.45, 0.80}, 4},
    {"Desert", 1, {0.70, 0.55, 0.30}, {0.95, 0.85, 0.55}, 4},
    {"Grass", 2, {0.15, 0.40, 0.10}, {0.40, 0.70, 0.25}, 4},
    {"Meadow", 2, {0.30, 0.55, 0.15}, {0.60, 0.80, 0.35}, 3},
    {"Swamp", 3, {0.15, 0.20, 0.10}, {0.35, 0.40, 0.20}, 4},
};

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
            if (t.terrainClass == 3 && n < 0.35) // puddles
                n = 0.05;
            Colour c{t.dark.r + (t.light.r - t.dark.r) * n, t.dark.g + (t.light.g - t.dark.g) * n,
                     t.dark.b + (t.light.b - t.dark.b) * n};
            px[size_t(y * tileSize + x)] = argb4444(1.0, c);
        }
    return px;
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
    for (int i = 0; i < 16; ++i)
        feature(0);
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
        // The centred pictures put their hot spot in the middle of the 64 x 64 cursor.
        int offset = (i >= 1 && i <= 4) || i == 6 || i == 7 ? 16 : 0;
        if (!writeFile(stage / "imag" / name, imageEntry(cursorSize, cursorSize, offset, offset, frames[i])))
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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gfxgen STAGEDIR\n");
        return 1;
    }
    fs::path stage = argv[1];
    std::error_code ec;
    for (const char* sub : {"terr", "feat", "imag", "anim"})
        fs::remove_all(stage / sub, ec);
    bool ok = writeTerrain(stage) && writeStamps(stage) && writeCursor(stage) && writeListSkin(stage);
    return ok ? 0 : 1;
}
