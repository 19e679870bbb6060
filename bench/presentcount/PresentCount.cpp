// Preloaded into an editor that bench_startup watches: counts what the editor
// presents to its window, every whole swap and every part of a frame copied,
// in the 64-bit counter at the start of the file ZK3_PRESENT_COUNT names.
// A frame the device skips as a repeat reaches neither.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

struct SDL_Window;

namespace {

uint64_t* counter()
{
    static uint64_t* mapped = [] {
        const char* path = std::getenv("ZK3_PRESENT_COUNT");
        const int fd = path ? open(path, O_RDWR | O_CLOEXEC) : -1;
        if (fd < 0)
            return static_cast<uint64_t*>(nullptr);
        void* at = mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        return at == MAP_FAILED ? nullptr : static_cast<uint64_t*>(at);
    }();
    return mapped;
}

void presented()
{
    if (uint64_t* count = counter())
        __atomic_fetch_add(count, 1, __ATOMIC_RELAXED);
}

using CopySubBuffer = void (*)(void*, unsigned long, int, int, int, int);
CopySubBuffer realCopySubBuffer = nullptr;

void countedCopySubBuffer(void* display, unsigned long drawable, int x, int y, int width, int height)
{
    presented();
    realCopySubBuffer(display, drawable, x, y, width, height);
}

} // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window)
{
    static auto real = reinterpret_cast<void (*)(SDL_Window*)>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    presented();
    real(window);
}

extern "C" void* SDL_GL_GetProcAddress(const char* name)
{
    static auto real = reinterpret_cast<void* (*)(const char*)>(dlsym(RTLD_NEXT, "SDL_GL_GetProcAddress"));
    void* found = real(name);
    if (found && name && std::strcmp(name, "glXCopySubBufferMESA") == 0) {
        realCopySubBuffer = reinterpret_cast<CopySubBuffer>(found);
        return reinterpret_cast<void*>(&countedCopySubBuffer);
    }
    return found;
}
