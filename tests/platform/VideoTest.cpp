#include "platform/Video.h"

#include "platform/Window.h"

#include "PlatformTestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>

using namespace platform;
using platformtest::ScopedEnv;

namespace {

bool hasMode(const VideoDeviceInfo& d, uint32_t w, uint32_t h, uint32_t bpp) {
    return std::any_of(d.modes.begin(), d.modes.end(), [&](const DisplayMode& m) {
        return m.width == w && m.height == h && m.bitsPerPixel == bpp;
    });
}

void checkDevices(const std::vector<VideoDeviceInfo>& devices) {
    ASSERT_FALSE(devices.empty());
    std::set<DeviceId> ids;
    for (const VideoDeviceInfo& d : devices) {
        EXPECT_NE(d.id, DeviceId{}) << "a zero identifier means 'the default device'";
        ids.insert(d.id);
        EXPECT_TRUE(hasMode(d, 800, 600, 16));
        EXPECT_TRUE(hasMode(d, 1024, 768, 16));
        EXPECT_TRUE(d.supports3D);
        EXPECT_TRUE(d.supportsArgb4444Textures);
    }
    EXPECT_EQ(ids.size(), devices.size());
}

} // namespace

TEST(Video, headless_enumeration_offers_one_device_with_the_required_modes) {
    ScopedEnv headless("ZK3_HEADLESS", "1");
    auto devices = enumerateVideoDevices();
    checkDevices(devices);
    EXPECT_EQ(devices.size(), 1u);
}

TEST(Video, back_buffer_locks_once_and_presents_only_when_unlocked) {
    ScopedEnv headless("ZK3_HEADLESS", "1");
    Window w("t", 800, 600, false, true);
    auto device = VideoDevice::create(w, nullptr, 800, 600);
    ASSERT_TRUE(device);
    EXPECT_FALSE(device->unlock());
    LockedBuffer buf;
    ASSERT_TRUE(device->lock(buf));
    EXPECT_EQ(buf.width, 800);
    EXPECT_EQ(buf.height, 600);
    EXPECT_GE(buf.pitch, 1600);
    // Every pixel is writable (the sanitizer catches a short buffer).
    for (int y = 0; y < buf.height; ++y)
        for (int x = 0; x < buf.width; ++x)
            buf.pixels[y * (buf.pitch / 2) + x] = static_cast<uint16_t>(x ^ y);
    LockedBuffer again;
    EXPECT_FALSE(device->lock(again));
    EXPECT_FALSE(device->present());
    EXPECT_TRUE(device->unlock());
    EXPECT_TRUE(device->present());
    ASSERT_TRUE(device->lock(again));
    EXPECT_EQ(again.pixels[599 * (again.pitch / 2) + 799], static_cast<uint16_t>(799 ^ 599));
    EXPECT_TRUE(device->unlock());
}

TEST(Video, creation_refuses_unknown_devices_and_impossible_sizes) {
    ScopedEnv headless("ZK3_HEADLESS", "1");
    Window w("t", 800, 600, false, true);
    DeviceId unknown{};
    unknown.fill(0xAB);
    EXPECT_FALSE(VideoDevice::create(w, &unknown, 800, 600));
    DeviceId first = enumerateVideoDevices().front().id;
    EXPECT_TRUE(VideoDevice::create(w, &first, 800, 600));
    for (auto [width, height] : {std::pair{0, 600}, std::pair{800, -1}, std::pair{100000, 100000}})
        EXPECT_FALSE(VideoDevice::create(w, nullptr, width, height)) << width << "x" << height;
}

TEST(VideoOnDisplay, present_shows_the_back_buffer_in_the_window) {
    if (isHeadless())
        GTEST_SKIP() << "no display";
    checkDevices(enumerateVideoDevices());
    Window w("t", 64, 48, false, false);
    ASSERT_FALSE(w.isHeadlessWindow());
    w.show();
    auto device = VideoDevice::create(w, nullptr, 64, 48);
    ASSERT_TRUE(device);
    LockedBuffer buf;
    ASSERT_TRUE(device->lock(buf));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            buf.pixels[y * (buf.pitch / 2) + x] = x < 32 ? 0xF800 : 0x001F;  // red | blue
    ASSERT_TRUE(device->unlock());
    ASSERT_TRUE(device->present());

    SDL_Surface* surface = SDL_GetWindowSurface(static_cast<SDL_Window*>(w.sdlWindow()));
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(SDL_LockSurface(surface), 0);
    auto pixelAt = [&](int x, int y) {
        Uint8 r = 0, g = 0, b = 0;
        const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        Uint32 value = 0;
        std::memcpy(&value, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
        SDL_GetRGB(value, surface->format, &r, &g, &b);
        return std::array<int, 3>{r, g, b};
    };
    auto left = pixelAt(5, 10);
    auto right = pixelAt(60, 40);
    SDL_UnlockSurface(surface);
    EXPECT_GT(left[0], 200);
    EXPECT_LT(left[2], 50);
    EXPECT_GT(right[2], 200);
    EXPECT_LT(right[0], 50);
}
