// The importer's one image type: 32-bit pixels 0xAARRGGBB with their colour
// already multiplied by alpha, a row table, a drawing header and a clip
// rectangle for compositing. Readers fill an empty image.
#pragma once

#include <cstddef>
#include <cstdint>

class BriefImage {
public:
    // Pictures whose width or height exceed this are refused: larger ones
    // cannot be shown and would only exhaust memory.
    static constexpr int32_t maxSide = 4096;
    static constexpr size_t bitmapInfoSize = 108;

    // Reasons of the last TGA read, kept in errorCode.
    static constexpr int32_t errorNone = 0;
    static constexpr int32_t errorOpen = 1;
    static constexpr int32_t errorHeader = 2;
    static constexpr int32_t errorMemory = 3;
    static constexpr int32_t errorNoRows = 5;

    BriefImage() = default;
    ~BriefImage();
    BriefImage(const BriefImage&) = delete;
    BriefImage& operator=(const BriefImage&) = delete;

    // A transparent image spanning the two corners; false when its memory
    // cannot be had (the image is then left empty).
    bool create(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // Plain copy of a block; the caller keeps both rectangles inside.
    void copyRect(const BriefImage& source, int32_t sourceX, int32_t sourceY, int32_t destX, int32_t destY,
                  int32_t copyWidth, int32_t rowCount);
    // Composites `source`, its top-left pixel at (x, y), within the clip rectangle.
    void blendOver(const BriefImage& source, int32_t x, int32_t y);
    void makeBitmapInfo();
    // Chooses the reader by the extension: 1 when read, else 0.
    int load(const char* path);
    int loadTga(const char* path);
    // `alpha` goes to every pixel that is not black.
    int loadBmp(const char* path, uint8_t alpha);
    void makeRowTable();
    void fill(uint32_t value);

    uint32_t pixel(int32_t x, int32_t y) const { return rows[y][x]; }
    void setPixel(int32_t x, int32_t y, uint32_t value) { rows[y][x] = value; }

    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t errorCode = 0;
    uint8_t* bitmapInfo = nullptr;
    int32_t fileWidth = 0;
    int32_t fileHeight = 0;
    uint32_t* pixels = nullptr;
    uint32_t** rows = nullptr;
    void* pixelBlock = nullptr;
    void* rowBlock = nullptr;
    int32_t clipLeft = 0;
    int32_t clipTop = 0;
    int32_t clipRight = 0;
    int32_t clipBottom = 0;

private:
    // Frees the pixels and the row table and allocates width x height pixels
    // anew; false (and no pixels) when the size is refused or memory is short.
    bool allocatePixels(int32_t w, int32_t h);
    void freePixels();
};

// Total pixel bytes of a w x h picture, or 0 when either side is outside
// 1..maxSide; computed in 64 bits so no size can wrap.
uint64_t briefImageBytes(int64_t w, int64_t h);
