/*
 * Fills theConfiguration.devices from the video layer and answers queries about it. Device
 * identifiers and name offsets go into parallel arrays capped at maxDevices. Names go into one
 * shared name pool. Display modes go into a byte stream of tagged records: 1 and 2 open a device
 * block and carry its index, 3 holds a depth and a little-endian width and height, and 4 adds one
 * entry under the mode before it. Writers append through appendRecord, which keeps a final 0 byte.
 * Readers walk the stream with forEachModeRecord, which stops at that 0.
 */
#include "game/main/DisplayDeviceTable.h"

#include "functional/framework/Log.h"
#include "functional/fs/LittleEndian.h"
#include "platform/Video.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

VideoDeviceTable& table() { return theConfiguration.devices; }

// Whole records only, and always room for the final 0: once one record does
// not fit, every later one is left out with a single log line.
void appendRecord(std::initializer_list<uint8_t> record)
{
    VideoDeviceTable& t = table();
    const int32_t size = int32_t(record.size());
    // modeStreamSize - 1 keeps the final 0: with a stream of 256 bytes, a 6-byte record at length
    // 250 would reach 256 and is refused.
    if (!t.modeStreamFull && t.modeStreamLength >= 0 && t.modeStreamLength + size <= VideoDeviceTable::modeStreamSize - 1) {
        std::copy(record.begin(), record.end(), t.modeStream + t.modeStreamLength);
        t.modeStreamLength += size;
        return;
    }
    if (!t.modeStreamFull)
        logPrintf("4000 .video: The display-mode list is full; later modes are left out.\n");
    // The flag stays set, so the log line appears once and no shorter record can slip in later.
    t.modeStreamFull = true;
}

// The index is cut to 8 bits, the only width a record has for it.
void appendDeviceBlock(int32_t index)
{
    appendRecord({1, 0});
    appendRecord({2, uint8_t(index)});
}

void appendMode(const platform::DisplayMode& m)
{
    // Width and height are stored low byte first: 640 becomes 0x80, 0x02.
    appendRecord({3, uint8_t(m.bitsPerPixel), uint8_t(m.width), uint8_t(m.width >> 8), uint8_t(m.height),
                  uint8_t(m.height >> 8)});
}

// A record holds 8-bit depths and 16-bit sizes; anything larger cannot be listed.
bool fitsRecord(const platform::DisplayMode& m) { return m.bitsPerPixel <= 0xFF && m.width <= 0xFFFF && m.height <= 0xFFFF; }

void appendFilteredModes(const std::vector<platform::DisplayMode>& modes)
{
    // No mode that passes fitsRecord can equal ~0u, so the first accepted mode always writes a 3
    // record. Repeats of the same mode in a row share one 3 record and each add a 4 entry.
    uint32_t previous[3] = {~0u, ~0u, ~0u};
    for (const platform::DisplayMode& m : modes) {
        if (m.width < 640 || m.height < 480 || m.bitsPerPixel != 16 || !fitsRecord(m))
            continue;
        if (m.width != previous[0] || m.height != previous[1] || m.bitsPerPixel != previous[2]) {
            appendMode(m);
            previous[0] = m.width;
            previous[1] = m.height;
            previous[2] = m.bitsPerPixel;
        }
        appendRecord({4, 0});
    }
}

// No merging of repeats here: every accepted mode gets its own 3 record and one entry.
void appendDefaultDeviceModes(const std::vector<platform::DisplayMode>& modes)
{
    for (const platform::DisplayMode& m : modes) {
        if (m.width < 640 || m.height < 400 || (m.bitsPerPixel != 16 && m.bitsPerPixel != 32) || !fitsRecord(m))
            continue;
        appendMode(m);
        appendRecord({4, 0});
    }
}

// Copies the description with its zero; one cut at the pool's end is
// terminated inside the pool, and once the pool is full every later name is
// the empty text in its last byte.
int32_t addName(const std::string& description)
{
    VideoDeviceTable& t = table();
    // The clamp guards against a length outside the pool. With 5 bytes left, "DirectDraw" is
    // stored as its first 4 characters plus the terminator.
    const int32_t room = VideoDeviceTable::namePoolSize - std::clamp(t.namePoolLength, 0, VideoDeviceTable::namePoolSize);
    if (room <= 0) {
        t.namePool[VideoDeviceTable::namePoolSize - 1] = '\0';
        return VideoDeviceTable::namePoolSize - 1;
    }
    // strnlen stops at a NUL inside the string, so only the text up to it is stored.
    const size_t length = std::min(strnlen(description.c_str(), description.size()), size_t(room - 1));
    const int32_t offset = VideoDeviceTable::namePoolSize - room;
    std::memcpy(t.namePool + offset, description.data(), length);
    t.namePool[offset + int32_t(length)] = '\0';
    // The next name starts just after this one's terminator.
    t.namePoolLength = offset + int32_t(length) + 1;
    return offset;
}

// A device without an identifier is stored as sixteen zero bytes.
const uint8_t* storedId(const platform::VideoDeviceInfo& device)
{
    static const uint8_t none[16] = {};
    return device.hasId ? device.id.data() : none;
}

bool isNullId(const uint8_t id[16])
{
    static const uint8_t none[16] = {};
    return std::memcmp(id, none, 16) == 0;
}

// A device on a monitor after a lone default entry takes that entry's place.
void replaceLoneDefault(const platform::VideoDeviceInfo& device, int32_t& count, const uint8_t ids[][16])
{
    if (device.hasMonitor && count == 1 && isNullId(ids[0]))
        count = 0;
}

// Logs the device and stores its identifier and name; false once the list is full.
bool addDevice(const platform::VideoDeviceInfo& device, int32_t& count, uint8_t ids[][16], int32_t names[])
{
    logPrintf("\tdevice %d = %s\n", count, device.name.c_str());
    std::memcpy(ids[count], storedId(device), 16);
    names[count] = addName(device.description);
    // A false result makes both enumeration loops stop, so any devices after a full list are not
    // looked at.
    return ++count < VideoDeviceTable::maxDevices;
}

// Rejected devices are logged and leave the count as it is. The 3D list writes no mode blocks.
void listDirect3DDevices()
{
    VideoDeviceTable& t = table();
    for (const platform::VideoDeviceInfo& device : platform::enumerateVideoDevices()) {
        if (!device.opens) {
            logPrintf("Unable to create DirectDraw device.\n");
            continue;
        }
        if (!device.capsReadable) {
            logPrintf("Unable to query caps.\n");
            continue;
        }
        if (!device.supports3D) {
            logPrintf("Device rejected, no 3D support.\n");
            continue;
        }
        replaceLoneDefault(device, t.direct3DCount, t.direct3DGuids);
        if (!addDevice(device, t.direct3DCount, t.direct3DGuids, t.direct3DNames))
            return;
    }
}

void listDirectDrawDevices()
{
    VideoDeviceTable& t = table();
    for (const platform::VideoDeviceInfo& device : platform::enumerateVideoDevices()) {
        if (!device.opens) {
            logPrintf("  Unable to create a DirectDraw device.\n");
            continue;
        }
        replaceLoneDefault(device, t.directDrawCount, t.directDrawGuids);
        // The block carries the slot index before addDevice increments it. After a lone default
        // entry has been replaced, index 0 is opened a second time.
        appendDeviceBlock(t.directDrawCount);
        appendFilteredModes(device.modes);
        if (!addDevice(device, t.directDrawCount, t.directDrawGuids, t.directDrawNames))
            return;
    }
}

} // namespace

bool loadDirectDrawLibrary() { return platform::videoLibraryAvailable(); }

// Both entry points are checked before anything is listed, so a failure leaves the table
// untouched.
bool enumerateDirectDrawDevices()
{
    if (!platform::videoExtendedCreateAvailable()) {
        logPrintf("DirectX 7 not available (no extended create).\n");
        return false;
    }
    if (!platform::videoExtendedEnumerateAvailable()) {
        logPrintf("DirectX 7 not available (no extended enumerate).\n");
        return false;
    }
    logPrintf("Enumerating DirectDraw devices:\n");
    listDirectDrawDevices();
    return table().directDrawCount != 0;
}

bool enumerateDirect3DDevices()
{
    logPrintf("Enumerating Direct3D devices:\n");
    listDirect3DDevices();
    return table().direct3DCount != 0;
}

// The default entry takes the next free slot with an all-zero identifier and the fixed name; its
// block index equals that slot.
bool addDefaultDirectDrawDevice()
{
    platform::VideoDeviceInfo device;
    VideoDeviceTable& t = table();
    if (!platform::openDefaultVideoDevice(device) || t.directDrawCount >= VideoDeviceTable::maxDevices)
        return false;
    const int32_t index = t.directDrawCount;
    std::memset(t.directDrawGuids[index], 0, 16);
    t.directDrawNames[index] = addName("DirectDraw");
    appendDeviceBlock(index);
    appendDefaultDeviceModes(device.modes);
    ++t.directDrawCount;
    return true;
}

// The index and the stored offset are both checked, and the name length is bounded by the pool's
// end in case no terminator follows.
std::string videoDeviceName(const VideoDeviceTable& t, int32_t index)
{
    if (index < 0 || index >= std::min(t.directDrawCount, VideoDeviceTable::maxDevices))
        return std::string();
    const int32_t offset = t.directDrawNames[index];
    if (offset < 0 || offset >= VideoDeviceTable::namePoolSize)
        return std::string();
    return std::string(t.namePool + offset, strnlen(t.namePool + offset, size_t(VideoDeviceTable::namePoolSize - offset)));
}

// A linear search; with duplicate identifiers, the first slot wins.
int32_t findDirectDrawDevice(const VideoDeviceTable& t, const uint8_t id[16])
{
    for (int32_t i = 0; i < std::min(t.directDrawCount, VideoDeviceTable::maxDevices); ++i)
        if (std::memcmp(t.directDrawGuids[i], id, 16) == 0)
            return i;
    return -1;
}

bool isDirect3DDevice(const VideoDeviceTable& t, const uint8_t id[16])
{
    for (int32_t i = 0; i < std::min(t.direct3DCount, VideoDeviceTable::maxDevices); ++i)
        if (std::memcmp(t.direct3DGuids[i], id, 16) == 0)
            return true;
    return false;
}

// The state machine searches for the first 2 record with this index, then reads. Each 3 record
// sets the current mode, each 4 entry of variant 0 appends it, and any other kind, such as the
// next block's 1, ends the block. A mode with three entries therefore appears three times. An
// index above 255 never matches the byte.
std::vector<VideoMode> videoModesOfDevice(const VideoDeviceTable& t, int32_t index)
{
    std::vector<VideoMode> modes;
    enum { Searching, Reading, Done } state = Searching;
    VideoMode current;
    bool haveMode = false;
    forEachModeRecord(t, [&](uint8_t kind, std::span<const uint8_t> record) {
        if (state == Searching) {
            // Two blocks can carry one index; the first one counts.
            if (kind == 2 && index >= 0 && record[1] == index)
                state = Reading;
            return;
        }
        if (state == Done)
            return;
        if (kind == 3) {
            current = VideoMode{readLE16(record, 2), readLE16(record, 4), record[1], 0};
            haveMode = true;
        } else if (kind == 4 && record[1] == 0 && haveMode) {
            modes.push_back(current);
        }
        else if (kind != 4)
            state = Done;
    });
    return modes;
}

// Any device's 3 record counts, and a match in any block makes the mode listed.
bool isModeListed(const VideoDeviceTable& t, const VideoMode& mode)
{
    if (mode.width <= 0 || mode.height <= 0 || mode.bpp <= 0)
        return false;
    bool listed = false;
    forEachModeRecord(t, [&](uint8_t kind, std::span<const uint8_t> record) {
        if (kind == 3 && record[1] == mode.bpp && readLE16(record, 2) == mode.width &&
            readLE16(record, 4) == mode.height)
            listed = true;
    });
    return listed;
}

// Width and height are maximized separately: 1024 x 768 and 800 x 1200 give 1024 x 1200.
VideoMode largestListedSize(const VideoDeviceTable& t)
{
    VideoMode largest;
    forEachModeRecord(t, [&](uint8_t kind, std::span<const uint8_t> record) {
        if (kind == 3) {
            largest.width = std::max<int32_t>(largest.width, readLE16(record, 2));
            largest.height = std::max<int32_t>(largest.height, readLE16(record, 4));
        }
    });
    return largest;
}
