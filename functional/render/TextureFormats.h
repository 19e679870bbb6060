// The texture formats a 3D device offers, measured and kept in one table, so
// the driver's set-up can ask for a format by its channel widths.
#pragma once

#include "platform/GraphicsDevice.h"

#include <cstdint>

struct TextureFormatEntry {
    bool used = false;
    platform::DevicePixelFormat format{};
    int32_t redBits = 0;
    int32_t greenBits = 0;
    int32_t blueBits = 0;
    int32_t alphaBits = 0;
};

constexpr int MAX_TEXTURE_FORMATS = 30;
extern TextureFormatEntry textureFormats[MAX_TEXTURE_FORMATS];
// Rows stored; -1 after a failed enumeration.
extern int32_t textureFormatCount;

// Each output is optional. Bits are the set bits of a mask, shift its lowest
// set bit (not written for an empty mask), loss 8 minus the bits. Alpha counts
// only when the format says it has alpha pixels.
void GetPixelFormatInfo(const platform::DevicePixelFormat* format, int32_t* redBits, int32_t* greenBits,
                        int32_t* blueBits, int32_t* alphaBits, int32_t* redShift, int32_t* greenShift,
                        int32_t* blueShift, int32_t* alphaShift, int32_t* redLoss, int32_t* greenLoss,
                        int32_t* blueLoss, int32_t* alphaLoss);
// Refills the table from the device; false (count -1) when it cannot list them.
bool D3DTTextureListFormats(platform::GraphicsDevice* device);
// The first stored format with these channel widths, or null.
const platform::DevicePixelFormat* D3DTTextureFormatARGB(int32_t alphaBits, int32_t redBits, int32_t greenBits,
                                                         int32_t blueBits);
