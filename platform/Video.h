// The display devices and a 16-bit RGB565 back buffer presented in the window:
// the first step of the video device layer under the render drivers.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Window;

struct DisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerPixel = 0;
};

using DeviceId = std::array<uint8_t, 16>;

struct VideoDeviceInfo {
    DeviceId id{};           // stable for the same display; never all zero
    std::string name;
    std::string description;
    bool supports3D = false;
    bool supportsArgb4444Textures = false;
    std::vector<DisplayMode> modes;  // always holds 800x600x16 and 1024x768x16
};

// At least one device: the displays SDL knows, or one memory device headless.
std::vector<VideoDeviceInfo> enumerateVideoDevices();

// Pixels of a locked buffer: RGB565 (red 0xF800, green 0x07E0, blue 0x001F),
// rows `pitch` bytes apart.
struct LockedBuffer {
    uint16_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
};

class VideoDevice {
public:
    // Makes a device for the window with a back buffer of width x height;
    // `device` null means the first device. Null when the device is unknown
    // or the size is not positive.
    static std::unique_ptr<VideoDevice> create(Window& window, const DeviceId* device,
                                               int width, int height);
    ~VideoDevice();
    VideoDevice(const VideoDevice&) = delete;
    VideoDevice& operator=(const VideoDevice&) = delete;

    int width() const;
    int height() const;

    // False when already locked.
    bool lock(LockedBuffer& out);
    // False when not locked.
    bool unlock();
    bool isLocked() const;

    // Shows the back buffer in the window (nothing headless). False while
    // locked or when the window refuses the frame.
    bool present();

private:
    struct Impl;
    explicit VideoDevice(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
