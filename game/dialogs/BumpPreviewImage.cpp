/*
 * Loads a height stamp file through the root file system into a 64 x 64 grey preview: the file's
 * first HEIGHT_STAMP_BYTES fill a zero-filled buffer, and every second stamp pixel in each
 * direction is shown.
 */
#include "game/dialogs/BumpPreviewImage.h"

#include "functional/framework/Trace.h"
#include "functional/fs/FSFile.h"
#include "functional/fs/FSRootSystem.h"
#include "game/mapgen/RandomMapGenerator.h"

#include <vector>

namespace {
constexpr int32_t PreviewSize = 64;
}

bool BumpPreviewImage::load(const std::string& fileName)
{
    TraceScope scope("BumpPreviewImage::load");
    FSFile* file = theRootSystem ? theRootSystem->open(fileName.c_str()) : nullptr;
    if (!file)
        return false;
    open(PreviewSize, PreviewSize);
    // Zero-filled, so that a short stamp leaves black rather than stale pixels.
    std::vector<uint8_t> stamp(HEIGHT_STAMP_BYTES, 0);
    file->read(stamp.data(), int32_t(stamp.size()));
    delete file;
    if (!pixels)
        return true;
    // Every second stamp pixel, its height weight as grey.
    for (int32_t y = 0; y < PreviewSize; ++y)
        for (int32_t x = 0; x < PreviewSize; ++x) {
            const uint32_t weight = stamp[(size_t(y) * 2 * HEIGHT_STAMP_SIZE + size_t(x) * 2) * 4 + 3];
            // Byte 3 of each 4-byte stamp pixel becomes 5-6-5 grey: 255 gives 31, 63 and 31, that
            // is 0xFFFF.
            pixels[y * PreviewSize + x] = uint16_t((weight >> 3) << 11 | (weight >> 2) << 5 | weight >> 3);
        }
    pixelsChanged();
    return true;
}
