// Filling the device table at start-up from the video layer, and reading it:
// device names, identifiers and the display modes of the mode stream.
#pragma once

#include "game/main/Configuration.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The steps of setDefaultConfiguration, in this order; each works on
// theConfiguration.devices.
bool loadDirectDrawLibrary();
// The software devices and their 16-bit modes of at least 640 x 480; false
// when an extended entry point is missing or no device was listed.
bool enumerateDirectDrawDevices();
// The devices with 3D support; false when none was listed.
bool enumerateDirect3DDevices();
// The default device "DirectDraw" with every mode of at least 640 x 400 at 16
// or 32 bits; false when it cannot be opened.
bool addDefaultDirectDrawDevice();

// The name of software device `index`; empty for an index or offset outside
// the table.
std::string videoDeviceName(const VideoDeviceTable& table, int32_t index);
// Index in the software list of the device with this identifier, or -1.
int32_t findDirectDrawDevice(const VideoDeviceTable& table, const uint8_t id[16]);
bool isDirect3DDevice(const VideoDeviceTable& table, const uint8_t id[16]);

// Calls `visit` with each record's kind and its bytes (kind byte first), up
// to the 0 byte or the end of what was written. A kind the stream does not
// know is stepped over as one byte.
template <class Visit> void forEachModeRecord(const VideoDeviceTable& table, Visit visit);

// The modes of the first block of device `index`, one per entry of variant 0,
// in the order the device reported them.
std::vector<VideoMode> videoModesOfDevice(const VideoDeviceTable& table, int32_t index);
// True when some device lists width x height x bpp, all three non-zero.
bool isModeListed(const VideoDeviceTable& table, const VideoMode& mode);
// The largest width and, on its own, the largest height that any listed mode
// has; 0 x 0 when none is listed.
VideoMode largestListedSize(const VideoDeviceTable& table);

constexpr int32_t modeRecordSize(uint8_t kind)
{
    return kind == 3 ? 6 : (kind == 1 || kind == 2 || kind == 4) ? 2 : 1;
}

template <class Visit> void forEachModeRecord(const VideoDeviceTable& table, Visit visit)
{
    int32_t end = table.modeStreamLength;
    if (end < 0 || end > VideoDeviceTable::modeStreamSize)
        end = VideoDeviceTable::modeStreamSize;
    for (int32_t at = 0; at < end && table.modeStream[at] != 0;) {
        const uint8_t kind = table.modeStream[at];
        const int32_t size = modeRecordSize(kind);
        if (at + size > end)
            return;
        visit(kind, std::span<const uint8_t>(table.modeStream + at, size_t(size)));
        at += size;
    }
}
