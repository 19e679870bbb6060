#include "platform/EventWait.h"

#include "platform/Window.h"

#include <SDL.h>

#include <thread>

namespace platform {

void waitForSystemEvent(int milliseconds)
{
    if (isHeadless() || !SDL_WasInit(SDL_INIT_VIDEO)) {
        std::this_thread::yield();
        return;
    }
    // The event stays queued for the window to take.
    SDL_WaitEventTimeout(nullptr, milliseconds);
}

} // namespace platform
