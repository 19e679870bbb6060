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
    uint32_t refreshRate = 0;  // 0: the display's default
};

using DeviceId = std::array<uint8_t, 16>;

struct VideoDeviceInfo {
    DeviceId id{};           // stable for the same display; never all zero
    bool hasId = true;       // false: listed without an identifier (the primary display)
    bool hasMonitor = true;  // attached to a monitor of the desktop
    bool opens = true;       // a device object can be made for it
    bool capsReadable = true;
    std::string name;        // the driver's name
    std::string description;
    bool supports3D = false;
    bool supportsArgb4444Textures = false;
    // In the order the display reports them, once per refresh rate; the
    // displays found here always hold 800x600x16 and 1024x768x16.
    std::vector<DisplayMode> modes;
};

// At least one device: the displays SDL knows, or one memory device headless.
std::vector<VideoDeviceInfo> enumerateVideoDevices();

// The device layer's entry points as the drivers' loader finds them: the
// library itself, and the extended pair (create, enumerate) the device
// lists need. All present unless a test switch drops them.
bool videoLibraryAvailable();
bool videoExtendedCreateAvailable();
bool videoExtendedEnumerateAvailable();
// The default device (all-zero identifier, the primary display) with the
// modes it reports; false when it cannot be opened.
bool openDefaultVideoDevice(VideoDeviceInfo& out);

// Test switches. Scripted devices replace the displays found (null: the
// real ones); the default device is then the first scripted one. The
// other two drop the library or one of its extended entry points.
void scriptVideoDevicesForTesting(const std::vector<VideoDeviceInfo>* devices);
void refuseVideoLibraryForTesting(bool refuse);
void dropVideoEntryPointsForTesting(bool extendedCreate, bool extendedEnumerate);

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
    // locked, while lost, or when the window refuses the frame.
    bool present();

    // A lost device refuses locks and presents until restored; restoring
    // clears the back buffer. False when it cannot be restored.
    bool isLost() const;
    bool restore();
    // A test switch: the next device to lock, present or ask isLost finds
    // itself lost (once); with `restorable` false restoring it fails.
    static void loseDevicesForTesting(bool lose, bool restorable = true);

private:
    struct Impl;
    explicit VideoDevice(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
