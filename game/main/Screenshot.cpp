/*
 * Reads the locked 16-bit screen into a page-aligned TGA image in memory and hands it to an
 * FwDumpThread, which writes the file and frees the buffer. It also copies a clipped rectangle of
 * the screen as 32-bit pixels for a save-game picture. beginDump fills the file-scope
 * pendingBuffer and pendingSize, then calls endDump, which names the file from shotCounter and
 * starts the thread. runningDumps counts the threads that have been constructed and not yet
 * destroyed. Each screen read happens between lockScreen and unlockScreen, and every early return
 * after a successful lock unlocks first.
 */
#include "game/main/Screenshot.h"

#include "functional/framework/TrackedHeap.h"
#include "functional/render/Renderdriver.h"
#include "platform/File.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool screenshotSwitch = false;
int32_t shotCounter = 0;
std::atomic<int32_t> runningDumps{0};

namespace {

// The pixel rows of a dump start at this byte, right after the header.
constexpr size_t headerSize = 18;
constexpr size_t pageSize = 4096;

uint8_t* pendingBuffer = nullptr;
size_t pendingSize = 0;

// Rows are addressed by pitch, not by width, because a row may carry padding; the row is widened
// before the multiply so large screens cannot overflow int.
const uint8_t* rowOf(const SurfaceDesc& screen, int32_t row)
{
    return static_cast<const uint8_t*>(screen.pixels) + intptr_t(row) * screen.pitch;
}

// Paints a 4-pixel-wide bar down the first count rows (capped at the screen height), starting at
// firstColumn and cut at the right edge. beginDump calls it after the rows are converted, so the
// bars show on the display but never in the saved image.
void markRows(const SurfaceDesc& screen, int32_t count, int32_t firstColumn, uint16_t colour)
{
    int32_t rows = std::min(count, screen.height);
    for (int32_t row = 0; row < rows; ++row) {
        auto* pixels = reinterpret_cast<uint16_t*>(const_cast<uint8_t*>(rowOf(screen, row)));
        for (int32_t column = firstColumn; column < firstColumn + 4 && column < screen.width; ++column)
            pixels[column] = colour;
    }
}

} // namespace

size_t dumpFileSize(int32_t width, int32_t height)
{
    // Example for 640 x 480: 18 + 640*480*4 = 1,228,818 bytes, which is just over 300 pages, so
    // the result is 301*4096 = 1,232,896.
    size_t bytes = headerSize + size_t(width) * size_t(height) * 4;
    return (bytes + pageSize - 1) / pageSize * pageSize;
}

void convertScreenRow(const uint16_t* in, int32_t width, uint32_t redMask, uint8_t* out)
{
    // Any red mask other than 0xF800 is read as 5-5-5.
    const bool layout565 = redMask == 0xF800;
    for (int32_t i = 0; i < width; ++i) {
        uint32_t v = in[i];
        uint8_t* p = out + size_t(i) * 4;
        if (layout565) {
            // Each channel is shifted up to fill a byte, with its low bits left zero. For example,
            // 0xF800 in 5-6-5 gives red 0xF8, green 0 and blue 0.
            p[0] = uint8_t((v & 0x1F) << 3);
            p[1] = uint8_t(((v >> 5) & 0x3F) << 2);
            p[2] = uint8_t(((v >> 11) & 0x1F) << 3);
        } else {
            p[0] = uint8_t((v & 0x1F) << 3);
            p[1] = uint8_t(((v >> 5) & 0x1F) << 3);
            p[2] = uint8_t(((v >> 10) & 0x1F) << 3);
        }
        p[3] = 0xFF;
    }
}

FwDumpThread::FwDumpThread(uint8_t* buffer, size_t size, const char* fileName) : buffer_(buffer), size_(size)
{
    // A name longer than 259 characters is cut and still ends in NUL.
    std::snprintf(fileName_, sizeof fileName_, "%s", fileName);
}

// This pairs with the increment in endDump, which runs only after construction has succeeded.
FwDumpThread::~FwDumpThread() { --runningDumps; }

void FwDumpThread::run()
{
    // Whole or not at all: a disk that fills up leaves an earlier shot of
    // that name as it was, and no half file.
    platform::replaceFileWhole(fileName_, buffer_, size_);
    // The buffer comes from std::aligned_alloc in beginDump, so std::free is the matching release.
    // The object deletes itself last, and nothing may touch it after run returns.
    std::free(buffer_);
    delete this;
}

void beginDump(Renderdriver* driver)
{
    if (!driver)
        return;
    SurfaceDesc screen;
    if (!driver->lockScreen(&screen))
        return;
    // Width and height are stored in two bytes each, so larger values are refused.
    if (screen.bitsPerPixel != 16 || screen.width <= 0 || screen.height <= 0 || screen.width > 0xFFFF ||
        screen.height > 0xFFFF) {
        driver->unlockScreen();
        return;
    }
    size_t size = dumpFileSize(screen.width, screen.height);
    auto* buffer = static_cast<uint8_t*>(std::aligned_alloc(pageSize, size));
    if (!buffer) {
        driver->unlockScreen();
        return;
    }
    std::memset(buffer, 0, size);
    buffer[2] = 2;
    // Width and height go into bytes 12 to 15, low byte first; for example, a width of 640 is
    // stored as 0x80 followed by 0x02.
    buffer[12] = uint8_t(screen.width);
    buffer[13] = uint8_t(screen.width >> 8);
    buffer[14] = uint8_t(screen.height);
    buffer[15] = uint8_t(screen.height >> 8);
    buffer[16] = 32;
    buffer[17] = 0x20;
    for (int32_t row = 0; row < screen.height; ++row)
        convertScreenRow(reinterpret_cast<const uint16_t*>(rowOf(screen, row)), screen.width, screen.redMask,
                         buffer + headerSize + size_t(row) * size_t(screen.width) * 4);
    // This marks the display with one bar row per running dump and one per shot taken so far.
    markRows(screen, runningDumps.load(), 0, 0xF800);
    markRows(screen, shotCounter, 8, 0x001F);
    driver->unlockScreen();
    pendingBuffer = buffer;
    pendingSize = size;
    // endDump takes over pendingBuffer, so each beginDump must be followed by exactly one endDump.
    endDump();
}

void endDump()
{
    char name[32];
    std::snprintf(name, sizeof name, "shot-%03d.tga", shotCounter);
    // The counter advances before the thread is made, so a failed allocation still uses up its
    // number.
    ++shotCounter;
    FwDumpThread* thread;
    try {
        thread = new (TRACKED("endDump FwDumpThread")) FwDumpThread(pendingBuffer, pendingSize, name);
    } catch (...) {
        // If the thread object cannot be made, the image buffer would have no owner, so it is
        // freed here before the exception goes on.
        std::free(pendingBuffer);
        pendingBuffer = nullptr;
        throw;
    }
    pendingBuffer = nullptr;
    ++runningDumps;
    thread->start();
}

void makeSaveGameScreenShot(Renderdriver* driver, int32_t x, int32_t y, int32_t width, int32_t height, void* out)
{
    if (!driver || !out)
        return;
    SurfaceDesc screen;
    if (!driver->lockScreen(&screen))
        return;
    if ((screen.bitsPerPixel != 16 && screen.bitsPerPixel != 32) || screen.width <= 0 || screen.height <= 0) {
        driver->unlockScreen();
        return;
    }
    // The whole screen is first converted to 32 bits per pixel in a work buffer, so the screen can
    // be unlocked before the clipping copy.
    size_t rowBytes = size_t(screen.width) * 4;
    size_t bytes = (rowBytes * size_t(screen.height) + pageSize - 1) / pageSize * pageSize;
    uint8_t* work;
    try {
        // If the allocation throws, the screen is unlocked before the exception leaves.
        work = static_cast<uint8_t*>(trackedAllocate(bytes, "makeSaveGameScreenShot", __FILE__, __LINE__));
    } catch (...) {
        driver->unlockScreen();
        throw;
    }
    for (int32_t row = 0; row < screen.height; ++row) {
        if (screen.bitsPerPixel == 16)
            convertScreenRow(reinterpret_cast<const uint16_t*>(rowOf(screen, row)), screen.width, screen.redMask,
                             work + size_t(row) * rowBytes);
        else
            std::memcpy(work + size_t(row) * rowBytes, rowOf(screen, row), rowBytes);
    }
    driver->unlockScreen();
    // Only the part of the rectangle that lies on the screen is copied.
    auto* target = static_cast<uint8_t*>(out);
    // Output row r begins at r*width pixels in out. For example, with x = -10, width 100 and a
    // 640-wide screen, first = 0 and end = 90, so 90 pixels land 10 pixels into the row. out must
    // hold width*height*4 bytes.
    for (int32_t r = 0; r < height; ++r) {
        int64_t sourceRow = int64_t(y) + r;
        if (sourceRow < 0 || sourceRow >= screen.height)
            continue;
        int64_t first = std::max<int64_t>(x, 0);
        int64_t end = std::min<int64_t>(int64_t(x) + width, screen.width);
        if (first >= end)
            continue;
        std::memcpy(target + (size_t(r) * size_t(width) + size_t(first - x)) * 4,
                    work + size_t(sourceRow) * rowBytes + size_t(first) * 4, size_t(end - first) * 4);
    }
    _deallocate(work);
}
