/*
 * Creating surfaces always yields null; the factory returns a tracked NullDriver.
 */
#include "functional/render/NullDriver.h"

RenderSurface* NullDriver::createSurface(int32_t, int32_t, int32_t) { return nullptr; }

Renderdriver* createNullDriver(platform::Window*)
{
    return new (TRACKED("createNullDriver")) NullDriver();
}
