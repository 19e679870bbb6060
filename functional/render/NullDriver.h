// The driver that draws nothing: it makes no surfaces and has no screen, so
// the program runs without any display device.
#pragma once

#include "functional/render/Renderdriver.h"

class NullDriver : public Renderdriver {
public:
    RenderSurface* createSurface(int32_t width, int32_t height, int32_t kind) override;
};

// The window is not used; never fails but by NoMoreMemoryException.
Renderdriver* createNullDriver(platform::Window* window);
