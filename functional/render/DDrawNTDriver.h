// The second software render driver, for systems whose display layer lacks
// the extended entry points: the same driver on the same video device, with
// owner texts of its own and the screen unlocked through the pixels it locked.
#pragma once

#include "functional/render/DDrawDriver.h"

class DDrawNTDriver : public DDrawDriver {
public:
    // Null when the colour depth is not 16 or the device cannot be opened.
    static Renderdriver* createDDrawNTDriver(platform::Window* window, const uint8_t* device,
                                             const DisplaySettings& settings);

    bool lockScreen(SurfaceDesc* out) override;
    void unlockScreen() override;

    // The pixels of the last successful lockScreen, null once unlocked.
    void* lockedPixels = nullptr;

private:
    DDrawNTDriver();
};
