/*
 * Builds the same software driver under its own owner texts and records the pixels of each
 * successful screen lock, so that unlockScreen unlocks the device only while a lock is held.
 */
#include "functional/render/DDrawNTDriver.h"

DDrawNTDriver::DDrawNTDriver() : DDrawDriver("DDrawNTDriver::createSurface data", "DDrawNTDriver::createSurface Surface") {}

Renderdriver* DDrawNTDriver::createDDrawNTDriver(platform::Window* window, const uint8_t* device,
                                                 const DisplaySettings& settings)
{
    if (!window || settings.bitsPerPixel != 16)
        return nullptr;
    return open(new (TRACKED("DDrawNTDriver::createDDrawNTDriver")) DDrawNTDriver(), window, device, settings);
}

bool DDrawNTDriver::lockScreen(SurfaceDesc* out)
{
    if (!DDrawDriver::lockScreen(out))
        return false;
    lockedPixels = out->pixels;
    return true;
}

void DDrawNTDriver::unlockScreen()
{
    // A second unlock, or one with no lock, does nothing.
    if (!lockedPixels)
        return;
    DDrawDriver::unlockScreen();
    lockedPixels = nullptr;
}
