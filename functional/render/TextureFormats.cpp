/*
 * Fills one global table with the colour texture formats a device enumerates and looks them up by
 * channel widths. D3DTTextureListFormats clears the table and starts the device's enumeration,
 * which calls enumTextureFormat for each format; that callback filters, measures, logs and
 * appends. The row count also serves as state: -1 after a failed listing makes
 * D3DTTextureFormatARGB refuse.
 */
#include "functional/render/TextureFormats.h"

#include "functional/framework/Log.h"

#include <bit>

TextureFormatEntry textureFormats[MAX_TEXTURE_FORMATS];
int32_t textureFormatCount = 0;

namespace {

// Mask 0x0F00 gives 4 bits, shift 8 and loss 4; an empty mask leaves shift unwritten.
void measure(uint32_t mask, int32_t* bits, int32_t* shift, int32_t* loss)
{
    int32_t count = std::popcount(mask);
    if (bits)
        *bits = count;
    if (shift && mask)
        *shift = std::countr_zero(mask);
    if (loss)
        *loss = 8 - count;
}

// Any one of these flags makes a format be passed over before it is measured.
constexpr uint32_t SKIPPED_FORMATS = platform::PIXELFORMAT_PALETTEINDEXED1 | platform::PIXELFORMAT_PALETTEINDEXED2 |
                                     platform::PIXELFORMAT_PALETTEINDEXED4 | platform::PIXELFORMAT_PALETTEINDEXED8 |
                                     platform::PIXELFORMAT_PALETTEINDEXEDTO8 | platform::PIXELFORMAT_COMPRESSED |
                                     platform::PIXELFORMAT_FOURCC | platform::PIXELFORMAT_LUMINANCE |
                                     platform::PIXELFORMAT_BUMPLUMINANCE | platform::PIXELFORMAT_BUMPDUDV;

bool enumTextureFormat(const platform::DevicePixelFormat& format, void*)
{
    // Every path returns true, including skipped formats and formats past a full table.
    if (format.flags & SKIPPED_FORMATS)
        return true;
    int32_t red = 0, green = 0, blue = 0, alpha = 0;
    GetPixelFormatInfo(&format, &red, &green, &blue, &alpha, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr);
    // A format lacking any colour channel, such as one with only alpha, is not stored.
    if (!red || !green || !blue)
        return true;
    if (alpha)
        logPrintf("Enumerated texture Format : %d%d%d%d\n", red, green, blue, alpha);
    else
        logPrintf("Enumerated texture Format : %d%d%d\n", red, green, blue);
    // Past 30 rows each further format is logged and dropped, so lookups see only the first 30 in
    // enumeration order.
    if (textureFormatCount < MAX_TEXTURE_FORMATS) {
        textureFormats[textureFormatCount++] = TextureFormatEntry{true, format, red, green, blue, alpha};
    } else {
        logPrintf("Maximum number of texture formats reached (30)\n");
    }
    return true;
}

} // namespace

void GetPixelFormatInfo(const platform::DevicePixelFormat* format, int32_t* redBits, int32_t* greenBits,
                        int32_t* blueBits, int32_t* alphaBits, int32_t* redShift, int32_t* greenShift,
                        int32_t* blueShift, int32_t* alphaShift, int32_t* redLoss, int32_t* greenLoss,
                        int32_t* blueLoss, int32_t* alphaLoss)
{
    // A null format writes no output, so the outputs keep what the caller put in them.
    if (!format) {
        logPrintf("GetPixelFormatInfo : PixelFormat pointer is NULL\n");
        return;
    }
    measure(format->redMask, redBits, redShift, redLoss);
    measure(format->greenMask, greenBits, greenShift, greenLoss);
    measure(format->blueMask, blueBits, blueShift, blueLoss);
    // Without the alpha-pixels flag the alpha mask is ignored and the alpha outputs become 0.
    if (format->flags & platform::PIXELFORMAT_ALPHAPIXELS) {
        measure(format->alphaMask, alphaBits, alphaShift, alphaLoss);
    } else {
        for (int32_t* out : {alphaBits, alphaShift, alphaLoss})
            if (out)
                *out = 0;
    }
}

bool D3DTTextureListFormats(platform::GraphicsDevice* device)
{
    // Clearing first means a failed listing leaves no stale rows behind.
    textureFormatCount = 0;
    for (TextureFormatEntry& entry : textureFormats)
        entry = TextureFormatEntry{};
    if (!device || device->enumerateTextureFormats(enumTextureFormat, nullptr) < 0) {
        logPrintf("D3DTTextureListFormats : Enumeration of texture formats failed.");
        textureFormatCount = -1;
        return false;
    }
    return true;
}

const platform::DevicePixelFormat* D3DTTextureFormatARGB(int32_t alphaBits, int32_t redBits, int32_t greenBits,
                                                         int32_t blueBits)
{
    // Only a failed listing is caught here; before any listing the count is 0 and the search just
    // finds nothing.
    if (textureFormatCount < 0) {
        logPrintf("D3DTTextureFormatARGB : Texture formats have not been enumerated yet.\n"
                  "Please call D3DTTextureListFormats().\n");
        return nullptr;
    }
    // All four widths must match exactly, and the first stored row wins; note the arguments take
    // alpha first.
    for (int32_t i = 0; i < textureFormatCount; ++i) {
        const TextureFormatEntry& e = textureFormats[i];
        if (e.alphaBits == alphaBits && e.redBits == redBits && e.greenBits == greenBits && e.blueBits == blueBits)
            return &e.format;
    }
    logPrintf("D3DTTextureFormatARGB : Format has not been found\n");
    return nullptr;
}
