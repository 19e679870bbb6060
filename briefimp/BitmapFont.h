// The dialog's font: glyph boxes and 256 x 256 coverage pages baked at build
// time (NAME.fif and NAME_N.tga.raw), drawn into 32-bit pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PixelTarget {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    // Drawing stays inside this rectangle (right and bottom exclusive).
    int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
};

class BitmapFont {
public:
    // False (and an empty font that draws nothing) when the files are missing or damaged.
    bool load(const std::string& folder, const std::string& name);
    int lineHeight() const { return lineHeight_; }
    int textWidth(const std::string& text) const;
    // Draws 8-bit text with its top-left corner at (x, y).
    void draw(PixelTarget& target, int x, int y, const std::string& text, uint32_t colour) const;

private:
    struct Glyph {
        int page = -1;
        int left = 0, top = 0, width = 0, height = 0;
    };
    static constexpr int pageSize = 256;
    Glyph glyphs_[256];
    std::vector<std::vector<uint8_t>> pages_;  // coverage 0..15 per pixel
    int lineHeight_ = 0;
};
