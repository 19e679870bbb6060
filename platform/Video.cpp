/*
 * Lists displays through SDL, or a single memory device when headless or when SDL's video will not
 * start. Test switches live in file-scope state: scripted lists, a refused library, dropped entry
 * points and device loss. A VideoDevice owns a zeroed RGB565 buffer sized at create; callers lock
 * it, write, unlock, then present, which blits the buffer into the window's SDL surface. Loss is a
 * shared pending flag that checkLost takes once; the device then refuses locks and presents until
 * restore zeroes the buffer and clears it.
 */
#include "platform/Video.h"

#include "platform/PlatformLog.h"
#include "platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace platform {

namespace {

// Not owned: every call to enumerateVideoDevices copies this vector, so the caller's vector must
// outlive the switch.
const std::vector<VideoDeviceInfo>* scriptedDevices = nullptr;
bool libraryRefused = false;
bool noExtendedCreate = false;
bool noExtendedEnumerate = false;
// Shared by all devices: whichever device checks first takes the pending loss.
std::atomic<bool> losePending{false};
std::atomic<bool> restoreFails{false};

// The display's number makes the identifier, so a device stored in the
// configuration names the same display headless and with SDL.
DeviceId idForDisplay(int index) {
    // The twelve tag characters fill bytes 0..11 and the index goes little-endian into bytes
    // 12..15, so display 2 ends in 02 00 00 00. The tag keeps the id from ever being all zero.
    DeviceId id{};
    const char tag[] = "zk3-display-";
    std::memcpy(id.data(), tag, sizeof tag - 1);
    auto n = static_cast<uint32_t>(index);
    id[12] = static_cast<uint8_t>(n);
    id[13] = static_cast<uint8_t>(n >> 8);
    id[14] = static_cast<uint8_t>(n >> 16);
    id[15] = static_cast<uint8_t>(n >> 24);
    return id;
}

// The render drivers need these two sizes; in a window any size can be shown.
// The modes of one size stay together, one entry per refresh rate.
void addRequiredModes(std::vector<DisplayMode>& modes) {
    // A required size is added only when no mode of that width, height and depth is listed; an
    // existing one at any refresh rate counts.
    for (DisplayMode m : {DisplayMode{800, 600, 16, 0}, DisplayMode{1024, 768, 16, 0}}) {
        bool listed = std::any_of(modes.begin(), modes.end(), [&](const DisplayMode& known) {
            return known.width == m.width && known.height == m.height && known.bitsPerPixel == m.bitsPerPixel;
        });
        if (!listed)
            modes.push_back(m);
    }
    // The stable sort keeps the display's order within one size, so refresh rates stay as
    // reported.
    std::stable_sort(modes.begin(), modes.end(), [](const DisplayMode& a, const DisplayMode& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    // Only adjacent entries equal in all four fields collapse, which is why this follows the sort.
    modes.erase(std::unique(modes.begin(), modes.end(),
                            [](const DisplayMode& a, const DisplayMode& b) {
                                return a.width == b.width && a.height == b.height &&
                                       a.bitsPerPixel == b.bitsPerPixel && a.refreshRate == b.refreshRate;
                            }),
                modes.end());
}

VideoDeviceInfo memoryDevice() {
    VideoDeviceInfo d;
    d.id = idForDisplay(0);
    d.name = "display0";
    d.description = "Memory display";
    d.supports3D = true;
    d.supportsArgb4444Textures = true;
    addRequiredModes(d.modes);
    return d;
}

} // namespace

std::vector<VideoDeviceInfo> enumerateVideoDevices() {
    if (scriptedDevices)
        return *scriptedDevices;
    std::vector<VideoDeviceInfo> devices;
    // holdSdlVideo starts SDL's video on first use; on failure the memory device stands in.
    if (isHeadless() || !holdSdlVideo()) {
        devices.push_back(memoryDevice());
        return devices;
    }
    int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
        VideoDeviceInfo d;
        d.id = idForDisplay(i);
        d.name = "display" + std::to_string(i);
        const char* name = SDL_GetDisplayName(i);
        d.description = name ? name : d.name;
        d.supports3D = true;
        d.supportsArgb4444Textures = true;
        int count = SDL_GetNumDisplayModes(i);
        for (int m = 0; m < count; ++m) {
            SDL_DisplayMode mode{};
            // Modes without a size are skipped, and a negative refresh rate becomes 0, the
            // default. The depth is recorded as 16 whatever SDL reports.
            if (SDL_GetDisplayMode(i, m, &mode) == 0 && mode.w > 0 && mode.h > 0)
                d.modes.push_back({static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h), 16,
                                   static_cast<uint32_t>(std::max(mode.refresh_rate, 0))});
        }
        addRequiredModes(d.modes);
        devices.push_back(std::move(d));
    }
    if (devices.empty())
        devices.push_back(memoryDevice());
    return devices;
}

bool videoLibraryAvailable() {
    return !libraryRefused;
}

bool videoExtendedCreateAvailable() {
    return !libraryRefused && !noExtendedCreate;
}

bool videoExtendedEnumerateAvailable() {
    return !libraryRefused && !noExtendedEnumerate;
}

bool openDefaultVideoDevice(VideoDeviceInfo& out) {
    if (libraryRefused)
        return false;
    std::vector<VideoDeviceInfo> devices = enumerateVideoDevices();
    // Only the first listed device is tried, so a scripted list whose first entry does not open
    // fails here.
    if (devices.empty() || !devices.front().opens)
        return false;
    out = devices.front();
    // Whatever id the entry had, the default device is reported without one.
    out.id = DeviceId{};
    out.hasId = false;
    return true;
}

void scriptVideoDevicesForTesting(const std::vector<VideoDeviceInfo>* devices) {
    scriptedDevices = devices;
}

void refuseVideoLibraryForTesting(bool refuse) {
    libraryRefused = refuse;
}

void dropVideoEntryPointsForTesting(bool extendedCreate, bool extendedEnumerate) {
    noExtendedCreate = extendedCreate;
    noExtendedEnumerate = extendedEnumerate;
}

struct VideoDevice::Impl {
    Window* window = nullptr;
    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels;
    bool locked = false;
    bool lost = false;

    // Once lost, the device stays lost until restore clears the flag, even when nothing else is
    // pending.
    bool checkLost() {
        if (losePending.exchange(false))
            lost = true;
        return lost;
    }
};

VideoDevice::VideoDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

VideoDevice::~VideoDevice() = default;

std::unique_ptr<VideoDevice> VideoDevice::create(Window& window, const DeviceId* device, int width,
                                                 int height) {
    // Bounded so that width * height * 2 cannot overflow.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return nullptr;
    // A null device skips this check; an explicit id must match a device listed at this moment.
    if (device) {
        auto devices = enumerateVideoDevices();
        bool known = std::any_of(devices.begin(), devices.end(),
                                 [&](const VideoDeviceInfo& d) { return d.id == *device; });
        if (!known)
            return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->window = &window;
    impl->width = width;
    impl->height = height;
    // One zeroed uint16_t per pixel; the 16384 bound keeps this at most 2^28 elements.
    impl->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    return std::unique_ptr<VideoDevice>(new VideoDevice(std::move(impl)));
}

int VideoDevice::width() const {
    return impl_->width;
}

int VideoDevice::height() const {
    return impl_->height;
}

bool VideoDevice::lock(LockedBuffer& out) {
    // The locked test comes first, so a repeated lock does not take a pending loss.
    if (impl_->locked || impl_->checkLost())
        return false;
    impl_->locked = true;
    out.pixels = impl_->pixels.data();
    out.width = impl_->width;
    out.height = impl_->height;
    // Rows are packed at two bytes per pixel, e.g. a pitch of 1600 for width 800.
    out.pitch = impl_->width * 2;
    return true;
}

bool VideoDevice::unlock() {
    if (!impl_->locked)
        return false;
    impl_->locked = false;
    return true;
}

bool VideoDevice::isLocked() const {
    return impl_->locked;
}

bool VideoDevice::isLost() const {
    return impl_->checkLost();
}

bool VideoDevice::restore() {
    // Restoring a device that is not lost succeeds and leaves its pixels alone.
    if (!impl_->checkLost())
        return true;
    if (restoreFails)
        return false;
    // What a lost device held is gone.
    std::fill(impl_->pixels.begin(), impl_->pixels.end(), uint16_t(0));
    impl_->lost = false;
    return true;
}

void VideoDevice::loseDevicesForTesting(bool lose, bool restorable) {
    losePending = lose;
    restoreFails = !restorable;
}

bool VideoDevice::present() {
    if (impl_->locked || impl_->checkLost())
        return false;
    auto* sdlWindow = static_cast<SDL_Window*>(impl_->window->sdlWindow());
    // A headless window has no SDL window, so present succeeds without showing anything.
    if (!sdlWindow)
        return true;
    SDL_Surface* target = SDL_GetWindowSurface(sdlWindow);
    if (!target) {
        platformLog("Video: no window surface (%s).\n", SDL_GetError());
        return false;
    }
    // Wraps the back buffer as an RGB565 surface with pitch width * 2; it is freed right after the
    // blit.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        impl_->pixels.data(), impl_->width, impl_->height, 16, impl_->width * 2,
        SDL_PIXELFORMAT_RGB565);
    if (!source)
        return false;
    // When the sizes match this is a plain blit; otherwise the frame is stretched, e.g. 800x600
    // into a 1024x768 window.
    int rc = (source->w == target->w && source->h == target->h)
                 ? SDL_BlitSurface(source, nullptr, target, nullptr)
                 : SDL_BlitScaled(source, nullptr, target, nullptr);
    SDL_FreeSurface(source);
    return rc == 0 && SDL_UpdateWindowSurface(sdlWindow) == 0;
}

} // namespace platform
