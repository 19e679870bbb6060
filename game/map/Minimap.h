// The whole map as a small picture (each cell a 2 x 2 block in its terrain
// type's colour, laid out as a diamond), and shrinking such a picture by
// point sampling. The map information dialog and the preview entry use them.
#pragma once

#include "functional/render/SurfaceDesc.h"

#include <cstdint>

class MapStore;

// 32-bit pixels, 2 (w + h) - 2 by w + h; the caller frees result->pixels
// with _deallocate.
void buildMinimapBitmap(SurfaceDesc* result, const MapStore* map);
// Writes nothing when the source is narrower or lower than the target.
void shrinkImage(int dstWidth, int dstHeight, int srcWidth, int srcHeight, int dstPitch, const uint32_t* src,
                 uint32_t* dst);
