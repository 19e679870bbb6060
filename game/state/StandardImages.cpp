#include "game/state/StandardImages.h"

#include "game/state/ImageCache.h"

IGImageResource* standardUiImage = nullptr;

void loadStandardImages()
{
    standardUiImage = loadImage("ui.tga");
}
