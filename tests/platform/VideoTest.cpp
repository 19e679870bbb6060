/*
 * Exercises the video layer: device enumeration, creation of a VideoDevice on a Window, and the
 * lock, unlock and present cycle on its 16-bit back buffer. It also covers the test switches that
 * script devices, hide library entry points or mark devices lost. Most tests set ZK3_HEADLESS to 1
 * so they run without a display, and the VideoOnDisplay test skips when isHeadless() is true. A
 * buffer must be locked to be written and unlocked before present succeeds. The ScriptedVideo
 * fixture turns every switch off in TearDown, so a failed assertion leaves no scripted or lost
 * state for later tests.
 */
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

// Matches on width, height and bits per pixel only; refresh rate is ignored, so one hit among
// several refresh-rate entries is enough.
bool hasMode(const VideoDeviceInfo& d, uint32_t w, uint32_t h, uint32_t bpp) {
    return std::any_of(d.modes.begin(), d.modes.end(), [&](const DisplayMode& m) {
        return m.width == w && m.height == h && m.bitsPerPixel == bpp;
    });
}

// Every device needs a nonzero id, the two 16-bit modes, 3D and ARGB4444 support. The set
// collapses repeated ids, so its size falls below the list size if any id occurs twice.
void checkDevices(const std::vector<VideoDeviceInfo>& devices) {
    // An ASSERT inside a void helper returns from the helper only; the calling test goes on.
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
    // Unlocking a buffer that was never locked is refused.
    EXPECT_FALSE(device->unlock());
    LockedBuffer buf;
    ASSERT_TRUE(device->lock(buf));
    EXPECT_EQ(buf.width, 800);
    EXPECT_EQ(buf.height, 600);
    // The pitch is in bytes: 800 pixels × 2 bytes = 1600 at least, and more if rows are padded.
    EXPECT_GE(buf.pitch, 1600);
    // Every pixel is writable (the sanitizer catches a short buffer).
    for (int y = 0; y < buf.height; ++y)
        for (int x = 0; x < buf.width; ++x)
            buf.pixels[y * (buf.pitch / 2) + x] = static_cast<uint16_t>(x ^ y);
    LockedBuffer again;
    // While the buffer is locked, a second lock and a present are both refused.
    EXPECT_FALSE(device->lock(again));
    EXPECT_FALSE(device->present());
    EXPECT_TRUE(device->unlock());
    EXPECT_TRUE(device->present());
    ASSERT_TRUE(device->lock(again));
    // Dividing the byte pitch by 2 gives the row length in uint16_t units. With pitch 1600 the
    // index is 599 × 800 + 799 = 479999, the last pixel, and it still holds what was written
    // before present.
    EXPECT_EQ(again.pixels[599 * (again.pitch / 2) + 799], static_cast<uint16_t>(799 ^ 599));
    EXPECT_TRUE(device->unlock());
}

TEST(Video, creation_refuses_unknown_devices_and_impossible_sizes) {
    ScopedEnv headless("ZK3_HEADLESS", "1");
    Window w("t", 800, 600, false, true);
    DeviceId unknown{};
    // Every byte gets the same value, so no enumerated device carries this id and create fails.
    // Passing the first enumerated id succeeds.
    unknown.fill(0xAB);
    EXPECT_FALSE(VideoDevice::create(w, &unknown, 800, 600));
    DeviceId first = enumerateVideoDevices().front().id;
    EXPECT_TRUE(VideoDevice::create(w, &first, 800, 600));
    // Zero width, negative height and an oversize 100000 × 100000 request are each refused.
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
    // The left 32 columns get one value and the right 32 the other, so a sample from each half
    // shows whether present copied the buffer.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            buf.pixels[y * (buf.pitch / 2) + x] = x < 32 ? 0xF800 : 0x001F;  // red | blue
    ASSERT_TRUE(device->unlock());
    ASSERT_TRUE(device->present());

    // The window surface is read back after present to see what present put in the window.
    SDL_Surface* surface = SDL_GetWindowSurface(static_cast<SDL_Window*>(w.sdlWindow()));
    ASSERT_NE(surface, nullptr);
    // The surface is locked before its pixels are read; SDL_LockSurface returns 0 on success.
    ASSERT_EQ(SDL_LockSurface(surface), 0);
    // Copies BytesPerPixel bytes into a Uint32 because the surface format decides the pixel size.
    // SDL_GetRGB then converts the value to 8-bit channels for that format.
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
    // Loose thresholds allow for rounding when the colour is converted into the surface format.
    EXPECT_GT(left[0], 200);
    EXPECT_LT(left[2], 50);
    EXPECT_GT(right[2], 200);
    EXPECT_LT(right[0], 50);
}

namespace {

// Scripts the devices for one test and always lifts every switch again.
struct ScriptedVideo : ::testing::Test {
    // Its address is handed to scriptVideoDevicesForTesting, and tests change it afterwards. Those
    // changes take effect, so the vector must live as long as the script does.
    std::vector<VideoDeviceInfo> devices;
    void TearDown() override {
        scriptVideoDevicesForTesting(nullptr);
        refuseVideoLibraryForTesting(false);
        dropVideoEntryPointsForTesting(false, false);
        VideoDevice::loseDevicesForTesting(false);
    }
};

// Fills every id byte with the tag and names the device after it; for example, tag 1 gives the
// description "Scripted 1", which the default-device check compares.
VideoDeviceInfo scripted(uint8_t tag, std::vector<DisplayMode> modes) {
    VideoDeviceInfo d;
    d.id.fill(tag);
    d.name = "drv" + std::to_string(tag);
    d.description = "Scripted " + std::to_string(tag);
    d.modes = std::move(modes);
    return d;
}

} // namespace

TEST_F(ScriptedVideo, scripted_devices_replace_the_displays_and_the_first_is_the_default) {
    devices = {scripted(1, {{1024, 768, 16, 60}, {1024, 768, 16, 75}}), scripted(2, {{640, 480, 32, 0}})};
    scriptVideoDevicesForTesting(&devices);
    auto listed = enumerateVideoDevices();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1].id, devices[1].id);
    ASSERT_EQ(listed[0].modes.size(), 2u);  // one entry per refresh rate, as scripted
    EXPECT_EQ(listed[0].modes[1].refreshRate, 75u);

    VideoDeviceInfo primary;
    ASSERT_TRUE(openDefaultVideoDevice(primary));
    // The default device comes back with a zero id and hasId false, although the first scripted
    // device has every id byte set to 1; only its description is carried over.
    EXPECT_EQ(primary.id, DeviceId{});
    EXPECT_FALSE(primary.hasId);
    EXPECT_EQ(primary.description, "Scripted 1");

    // The vector is edited after scripting: a first device marked as not opening, and then an
    // empty list, each make the open fail.
    devices[0].opens = false;
    EXPECT_FALSE(openDefaultVideoDevice(primary));
    devices.clear();
    EXPECT_FALSE(openDefaultVideoDevice(primary));
}

TEST_F(ScriptedVideo, entry_point_switches_drop_what_they_name) {
    struct Case {
        bool refuse, noCreate, noEnumerate;
        bool library, create, enumerate;
    };
    // Refusing the library hides all three; each drop switch removes only its own entry point.
    const Case cases[] = {
        {false, false, false, true, true, true},
        {false, true, false, true, false, true},
        {false, false, true, true, true, false},
        {true, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        refuseVideoLibraryForTesting(c.refuse);
        dropVideoEntryPointsForTesting(c.noCreate, c.noEnumerate);
        EXPECT_EQ(videoLibraryAvailable(), c.library);
        EXPECT_EQ(videoExtendedCreateAvailable(), c.create);
        EXPECT_EQ(videoExtendedEnumerateAvailable(), c.enumerate);
    }
    VideoDeviceInfo primary;
    // The last case left the library refused, so no device can open.
    EXPECT_FALSE(openDefaultVideoDevice(primary));  // no library, no device
}

TEST_F(ScriptedVideo, a_lost_device_refuses_locks_and_presents_until_restored) {
    ScopedEnv headless("ZK3_HEADLESS", "1");
    Window w("t", 32, 16, false, true);
    auto device = VideoDevice::create(w, nullptr, 32, 16);
    ASSERT_TRUE(device);
    LockedBuffer buf;
    ASSERT_TRUE(device->lock(buf));
    // A marker written before the loss shows later that the loss cleared the buffer.
    buf.pixels[5] = 0x1234;
    ASSERT_TRUE(device->unlock());

    VideoDevice::loseDevicesForTesting(true);
    EXPECT_TRUE(device->isLost());
    // Asking again shows that the query alone does not clear the lost state.
    EXPECT_TRUE(device->isLost()) << "stays lost until restored";
    EXPECT_FALSE(device->lock(buf));
    EXPECT_FALSE(device->present());
    // With one argument the switch still lets restore succeed, and afterwards locks and presents
    // work again.
    EXPECT_TRUE(device->restore());
    EXPECT_FALSE(device->isLost());
    ASSERT_TRUE(device->lock(buf));
    EXPECT_EQ(buf.pixels[5], 0) << "what a lost device held is gone";
    ASSERT_TRUE(device->unlock());
    EXPECT_TRUE(device->present());

    // A false second argument makes restore fail until the switch is lifted; after that restore
    // succeeds.
    VideoDevice::loseDevicesForTesting(true, false);
    EXPECT_FALSE(device->present());
    EXPECT_FALSE(device->restore());
    EXPECT_TRUE(device->isLost());
    VideoDevice::loseDevicesForTesting(false);
    EXPECT_TRUE(device->restore());
    EXPECT_TRUE(device->present());
}
