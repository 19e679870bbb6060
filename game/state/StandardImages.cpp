/*
 * Loads the shared pictures into file-scope pointers on the first call.
 */
#include "game/state/StandardImages.h"

#include "game/ui/ImageCache.h"

IGImageResource* standardUiImage = nullptr;
IGImageResource* standardOkImage = nullptr;
IGImageResource* standardOkPressedImage = nullptr;
IGImageResource* standardOkGlowImage = nullptr;
IGImageResource* standardCancelImage = nullptr;
IGImageResource* standardCancelPressedImage = nullptr;
IGImageResource* standardCancelGlowImage = nullptr;

void loadStandardImages()
{
    // standardUiImage marks the set as loaded, so a second call returns at once.
    if (standardUiImage)
        return;
    standardUiImage = loadImage("ui.tga");
    standardOkImage = loadImage("buttok_norm.tga");
    standardOkPressedImage = loadImage("buttok_down.tga");
    standardOkGlowImage = loadImage("barov_glow.tga");
    standardCancelImage = loadImage("buttcanc_norm.tga");
    standardCancelPressedImage = loadImage("buttcanc_down.tga");
    // Points at the same resource as the OK glow, so one picture serves both buttons.
    standardCancelGlowImage = standardOkGlowImage;
}
