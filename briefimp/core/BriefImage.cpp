/*
 * Creates, reads and composites BriefImage pictures. create allocates a zeroed rectangle, and load
 * picks the TGA or BMP reader by extension. Each path ends with an 8-byte-aligned pixel block, a
 * row table pointing into it, and the drawing header from makeBitmapInfo. allocatePixels frees the
 * old pixels first and checks the size with briefImageBytes, so no side exceeds maxSide. Readers
 * decode the file into a temporary buffer before the pixels are allocated, then copy rows in.
 * blendOver is limited by the clip rectangle, which create and loadTga set to the image's bounds.
 */
#include "briefimp/core/BriefImage.h"

#include "functional/fs/LittleEndian.h"
#include "platform/AsciiCase.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// The TGA header is 18 bytes. The BMP size is the 14-byte file header plus the 40-byte info
// header.
constexpr size_t tgaHeaderSize = 18;
constexpr size_t bmpHeaderSize = 54;


// Both writers store the least significant byte first.
void putU16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void putU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// With this deleter in unique_ptr, every return path closes the file.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Reads up to `size` bytes; a short file yields what it holds.
size_t readUpTo(std::FILE* file, void* buffer, size_t size) { return size ? std::fread(buffer, 1, size, file) : 0; }

// Decodes run-length packets from `in` into `out`. A packet that reaches past
// the image is cut at its end; a stream that ends early leaves the rest as it
// was (zero).
void decodeRunLength(const uint8_t* in, size_t inSize, uint32_t* out, size_t pixelCount)
{
    size_t pos = 0, written = 0;
    while (written < pixelCount && pos < inSize) {
        uint8_t packet = in[pos++];
        // The low seven bits hold count - 1. For example, 0x83 is a run of 4 copies of one value,
        // and 0x02 is 3 literal pixels.
        size_t count = size_t(packet & 0x7F) + 1;
        if (packet & 0x80) {
            // A run needs its four value bytes; without them decoding stops.
            if (inSize - pos < 4)
                return;
            uint32_t value = readLE32({in, inSize}, pos);
            pos += 4;
            // The run is cut at the end of the image.
            size_t n = std::min(count, pixelCount - written);
            std::fill(out + written, out + written + n, value);
            written += n;
        } else {
            for (size_t i = 0; i < count && written < pixelCount; ++i) {
                if (inSize - pos < 4)
                    return;
                out[written++] = readLE32({in, inSize}, pos);
                pos += 4;
            }
        }
    }
}

} // namespace

uint64_t briefImageBytes(int64_t w, int64_t h)
{
    // The largest accepted picture, 4096 x 4096, needs 64 MiB.
    if (w < 1 || h < 1 || w > BriefImage::maxSide || h > BriefImage::maxSide)
        return 0;
    return uint64_t(w) * uint64_t(h) * 4;
}

BriefImage::~BriefImage()
{
    std::free(bitmapInfo);
    bitmapInfo = nullptr;
    freePixels();
}

void BriefImage::freePixels()
{
    // pixels and rows point inside these blocks, so only the blocks are freed.
    std::free(pixelBlock);
    std::free(rowBlock);
    pixelBlock = rowBlock = nullptr;
    pixels = nullptr;
    rows = nullptr;
}

bool BriefImage::allocatePixels(int32_t w, int32_t h)
{
    freePixels();
    uint64_t bytes = briefImageBytes(w, h);
    if (bytes == 0)
        return false;
    pixelBlock = std::malloc(size_t(bytes) + 7);
    if (!pixelBlock)
        return false;
    // The extra 7 bytes allow rounding up to an 8-byte boundary. For example, a block at 0x1003
    // becomes 0x100A & ~7 = 0x1008.
    uintptr_t aligned = (reinterpret_cast<uintptr_t>(pixelBlock) + 7) & ~uintptr_t(7);
    pixels = reinterpret_cast<uint32_t*>(aligned);
    width = w;
    height = h;
    makeRowTable();
    if (!rows) {
        freePixels();
        return false;
    }
    return true;
}

bool BriefImage::create(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // The corners may come in any order. For example, (10, 0, 2, 5) becomes left 2, right 10, top
    // 0, bottom 5.
    left = std::min(x0, x1);
    right = std::max(x0, x1);
    top = std::min(y0, y1);
    bottom = std::max(y0, y1);
    int64_t w = int64_t(right) - left, h = int64_t(bottom) - top;
    bitsPerPixel = 32;
    errorCode = errorNone;
    clipLeft = left;
    clipTop = top;
    clipRight = right;
    clipBottom = bottom;
    // The size is clamped to INT32_MAX before narrowing, so a huge span is refused by
    // briefImageBytes instead of wrapping to a small one.
    if (!allocatePixels(int32_t(std::min<int64_t>(w, INT32_MAX)), int32_t(std::min<int64_t>(h, INT32_MAX)))) {
        // On failure left..bottom keep the corners, but width and height read 0.
        width = height = 0;
        return false;
    }
    // memset spreads the low byte of the value over every byte; with 0 every pixel is transparent
    // black.
    fill(0);
    makeBitmapInfo();
    return true;
}

void BriefImage::makeRowTable()
{
    if (height <= 0 || !pixels)
        return;
    std::free(rowBlock);
    // The 28 spare bytes cover the rounding up to 8, which uses at most 7 of them.
    rowBlock = std::malloc(size_t(height) * sizeof(uint32_t*) + 28);
    rows = nullptr;
    if (!rowBlock)
        return;
    uintptr_t aligned = (reinterpret_cast<uintptr_t>(rowBlock) + 7) & ~uintptr_t(7);
    rows = reinterpret_cast<uint32_t**>(aligned);
    for (int32_t i = 0; i < height; ++i)
        rows[i] = pixels + size_t(i) * size_t(width);
}

void BriefImage::fill(uint32_t value)
{
    if (pixels && width > 0 && height > 0)
        std::memset(pixels, int(value & 0xFF), size_t(width) * size_t(height) * 4);
}

void BriefImage::makeBitmapInfo()
{
    std::free(bitmapInfo);
    bitmapInfo = static_cast<uint8_t*>(std::calloc(1, bitmapInfoSize));
    if (!bitmapInfo)
        return;
    uint8_t* b = bitmapInfo;
    // The drawing call reads a 40-byte header followed by the three masks.
    putU32(b + 0, 40);
    putU32(b + 4, uint32_t(width));
    // A negative height in this header marks the rows as stored top to bottom, matching the row
    // table.
    putU32(b + 8, uint32_t(-height));
    putU16(b + 12, 1);
    putU16(b + 14, uint32_t(bitsPerPixel));
    // Compression 3 tells the reader to use the bit masks written from offset 40 on.
    putU32(b + 16, 3);
    putU32(b + 20, uint32_t(uint64_t(width) * uint64_t(height) * 4));
    putU32(b + 24, 1);
    putU32(b + 28, 1);
    putU32(b + 40, 0x00FF0000);
    putU32(b + 44, 0x0000FF00);
    putU32(b + 48, 0x000000FF);
    putU32(b + 52, 0xFF000000);
    putU32(b + 56, 0x57696E20);
}

void BriefImage::copyRect(const BriefImage& source, int32_t sourceX, int32_t sourceY, int32_t destX, int32_t destY,
                          int32_t copyWidth, int32_t rowCount)
{
    // No clipping is done, so both rectangles must lie inside their images.
    if (copyWidth <= 0)
        return;
    for (int32_t i = 0; i < rowCount; ++i)
        std::memcpy(rows[destY + i] + destX, source.rows[sourceY + i] + sourceX, size_t(copyWidth) * 4);
}

void BriefImage::blendOver(const BriefImage& source, int32_t x, int32_t y)
{
    if (!rows || !source.rows)
        return;
    // The source columns and rows are cut to the clip. For example, x = -3 with clipLeft 0 starts
    // at source column 3.
    int64_t c0 = std::max<int64_t>(0, int64_t(clipLeft) - x);
    int64_t c1 = std::min<int64_t>(source.width, int64_t(clipRight) - x);
    int64_t r0 = std::max<int64_t>(0, int64_t(clipTop) - y);
    int64_t r1 = std::min<int64_t>(source.height, int64_t(clipBottom) - y);
    for (int64_t r = r0; r < r1; ++r) {
        const uint32_t* src = source.rows[r];
        uint32_t* dst = rows[y + r];
        for (int64_t c = c0; c < c1; ++c) {
            uint32_t s = src[c];
            // A fully zero source pixel leaves the destination unchanged.
            if (s == 0)
                continue;
            uint32_t d = dst[x + c];
            uint32_t inverse = 255 - (s >> 24);
            // The destination's alpha byte is kept as it was.
            uint32_t out = d & 0xFF000000;
            for (int shift = 0; shift < 24; shift += 8) {
                // Colour is premultiplied: the source adds unscaled; 1/256 as the format asks.
                uint32_t value = ((s >> shift) & 0xFF) + ((((d >> shift) & 0xFF) * inverse) >> 8);
                out |= std::min<uint32_t>(value, 255) << shift;
            }
            dst[x + c] = out;
        }
    }
}

int BriefImage::load(const char* path)
{
    if (!path || !*path)
        return 0;
    // The extension is the text after the last '.', '/', '\\' or ':'. "a.b.TGA" gives "TGA",
    // matched without case; "dir.x/file" gives "file" and returns 0.
    const char* extension = path;
    for (const char* p = path; *p; ++p)
        if (*p == '.' || *p == '/' || *p == '\\' || *p == ':')
            extension = p + 1;
    auto is = [&](const char* name) { return platform::equalsIgnoreCase(extension, name); };
    if (is("tga"))
        return loadTga(path);
    if (is("bmp"))
        return loadBmp(path, 255);
    return 0;
}

int BriefImage::loadTga(const char* path)
{
    // Each failure frees the pixels, records the reason in errorCode and returns 0.
    auto fail = [&](int32_t code) {
        freePixels();
        errorCode = code;
        return 0;
    };
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file)
        return fail(errorOpen);
    uint8_t header[tgaHeaderSize];
    if (readUpTo(file.get(), header, sizeof header) != sizeof header)
        return fail(errorHeader);
    uint8_t imageType = header[2];
    // Only 32-bit pixels of type 2 (raw) or type 10 (run-length) are read.
    if (header[16] != 32 || (imageType != 2 && imageType != 10))
        return fail(errorHeader);
    bitsPerPixel = 32;
    // Bit 3 of the descriptor byte chooses whether the file's first row becomes the image's last.
    bool bottomUp = (header[17] & 8) != 0;
    uint32_t w = readLE16(header, 12), h = readLE16(header, 14);
    if (h == 0 || w == 0)
        return fail(errorNoRows);
    uint64_t bytes = briefImageBytes(w, h);
    if (bytes == 0)
        return fail(errorMemory);
    // The image ID and a colour map come before the pixels.
    long skip = long(header[0]);
    // A colour map is skipped as entries times bytes per entry. For example, 256 entries of 24
    // bits skip 256 * 3 = 768 bytes.
    if (header[1] != 0)
        skip += long(readLE16(header, 5)) * long((header[7] + 7) / 8);
    if (skip && std::fseek(file.get(), skip, SEEK_CUR) != 0)
        return fail(errorHeader);

    size_t pixelCount = size_t(w) * h;
    std::vector<uint32_t> decoded;
    try {
        decoded.assign(pixelCount, 0);
        if (imageType == 2) {
            // The buffer starts zeroed, so a short file fills only got / 4 pixels and leaves the
            // rest transparent.
            std::vector<uint8_t> raw(pixelCount * 4, 0);
            size_t got = readUpTo(file.get(), raw.data(), raw.size());
            for (size_t i = 0; i < got / 4; ++i)
                decoded[i] = readLE32(raw, 4 * i);
        } else {
            // Single-pixel raw packets take five bytes a pixel: read that much at most.
            std::vector<uint8_t> raw(pixelCount * 5);
            size_t got = readUpTo(file.get(), raw.data(), raw.size());
            // decodeRunLength stops at the bytes actually read.
            decodeRunLength(raw.data(), got, decoded.data(), pixelCount);
        }
    } catch (const std::bad_alloc&) {
        // A failed allocation of the temporary buffers is reported as errorMemory.
        return fail(errorMemory);
    }
    file.reset();

    left = top = 0;
    right = fileWidth = int32_t(w);
    bottom = height = fileHeight = int32_t(h);
    // The pixels are allocated only after the whole file has been decoded.
    if (!allocatePixels(int32_t(w), int32_t(h)))
        return fail(errorMemory);
    // When bottomUp is set, file row k goes to image row h - 1 - k.
    for (uint32_t k = 0; k < h; ++k) {
        uint32_t row = bottomUp ? h - 1 - k : k;
        std::memcpy(rows[row], decoded.data() + size_t(k) * w, size_t(w) * 4);
    }
    // The clip is reset to the whole image so blendOver onto it reaches every pixel.
    clipLeft = left;
    clipTop = top;
    clipRight = right;
    clipBottom = bottom;
    errorCode = errorNone;
    makeBitmapInfo();
    return 1;
}

int BriefImage::loadBmp(const char* path, uint8_t alpha)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file)
        return 0;
    uint8_t header[bmpHeaderSize];
    if (readUpTo(file.get(), header, sizeof header) != sizeof header)
        return 0;
    uint32_t dataOffset = readLE32(header, 10);
    uint32_t infoSize = readLE32(header, 14);
    int32_t w = int32_t(readLE32(header, 18));
    int32_t h = int32_t(readLE32(header, 22));
    uint16_t bitCount = readLE16(header, 28);
    uint32_t compression = readLE32(header, 30);
    // A negative height is refused, because briefImageBytes rejects sides below 1.
    if (header[0] != 'B' || header[1] != 'M' || infoSize < 40 || bitCount / 8 != 3 || compression != 0 ||
        dataOffset < bmpHeaderSize || briefImageBytes(w, h) == 0)
        return 0;
    if (std::fseek(file.get(), long(dataOffset), SEEK_SET) != 0)
        return 0;

    // Each row is padded to a multiple of 4 bytes. For example, w = 5 needs 15 bytes and is stored
    // in 16.
    size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> data;
    try {
        data.assign(stride * size_t(h), 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // A short read leaves the remaining bytes zero.
    readUpTo(file.get(), data.data(), data.size());
    file.reset();

    left = top = 0;
    right = width = w;
    bottom = height = h;
    bitsPerPixel = 32;
    if (!allocatePixels(w, h))
        return 0;
    // Rows are stored bottom-up; missing bytes of a short file stay 0 (transparent).
    for (int32_t k = 0; k < h; ++k) {
        const uint8_t* in = data.data() + size_t(k) * stride;
        // Row k of the file lands on image row h - 1 - k.
        uint32_t* out = rows[h - 1 - k];
        for (int32_t x = 0; x < w; ++x) {
            uint32_t word = uint32_t(in[3 * x]) | (uint32_t(in[3 * x + 1]) << 8) | (uint32_t(in[3 * x + 2]) << 16);
            // A black pixel becomes 0, fully transparent; any other colour gets alpha in the top
            // byte.
            out[x] = word ? word | (uint32_t(alpha) << 24) : 0;
        }
    }
    makeBitmapInfo();
    return 1;
}
