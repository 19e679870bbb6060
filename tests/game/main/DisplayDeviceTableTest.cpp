/*
 * Drives start-up device enumeration over scripted video devices and checks what it leaves in the
 * configuration's device table. That table holds two lists of at most eight devices (DirectDraw
 * and Direct3D) with their ids and pooled names, a byte stream of mode records, the candidate
 * driver list and a log on standard error. The fixture scripts the devices, captures standard
 * error around setDefaultConfiguration, and in TearDown restores the saved configuration and every
 * test switch, so a test may call enumerate more than once. The later tests read the table back
 * through the reader functions, one of them from a hand-built table with no enumeration.
 */
#include "game/main/DisplayDeviceTable.h"

#include "functional/render/Renderdriver.h"
#include "game/main/Configuration.h"
#include "game/main/DisplayDevice.h"
#include "platform/Video.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using platform::DisplayMode;
using platform::VideoDeviceInfo;
using Bytes = std::vector<uint8_t>;

namespace {

// Builds a scripted device whose 16-byte id is filled with tag, named "driver<tag>" and described
// "Display <tag>"; the description is what videoDeviceName returns. The default is one 1024 x 768
// mode at 16 bits with refresh 0.
VideoDeviceInfo device(uint8_t tag, std::vector<DisplayMode> modes = {{1024, 768, 16, 0}})
{
    VideoDeviceInfo d;
    d.id.fill(tag);
    d.name = "driver" + std::to_string(tag);
    d.description = "Display " + std::to_string(tag);
    d.supports3D = true;
    d.modes = std::move(modes);
    return d;
}

Bytes modeRecord(uint32_t width, uint32_t height, uint32_t bpp)
{
    // A kind 3 record: the bpp byte, then width and height as little-endian 16-bit values, so 1024
    // x 768 x 16 gives {3, 16, 0, 4, 0, 3}.
    return {3, uint8_t(bpp), uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8)};
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A kind 4 entry with payload 0 follows a mode record; a device's block is a kind 1 record and a
// kind 2 record carrying the device index, 4 bytes in all.
const Bytes entry = {4, 0};
Bytes block(uint8_t index) { return {1, 0, 2, index}; }

// Runs the start-up defaults over scripted devices; every switch is lifted afterwards.
struct DeviceTableFixture : ::testing::Test {
    // Copied at construction so TearDown can undo whatever setDefaultConfiguration and the tests
    // write.
    Configuration saved = theConfiguration;
    std::vector<VideoDeviceInfo> devices;
    std::string log;

    const VideoDeviceTable& table() const { return theConfiguration.devices; }
    void enumerate()
    {
        // Devices must be scripted before the defaults run, because enumeration happens inside
        // setDefaultConfiguration.
        platform::scriptVideoDevicesForTesting(&devices);
        testing::internal::CaptureStderr();
        setDefaultConfiguration();
        log = testing::internal::GetCapturedStderr();
    }
    std::vector<uint32_t> candidates() const
    {
        return {theConfiguration.candidates, theConfiguration.candidates + theConfiguration.candidateCount};
    }
    Bytes stream() const { return {table().modeStream, table().modeStream + table().modeStreamLength}; }
    Bytes id(int32_t index) const { return {table().directDrawGuids[index], table().directDrawGuids[index] + 16}; }
    Bytes id3D(int32_t index) const { return {table().direct3DGuids[index], table().direct3DGuids[index] + 16}; }
    static Bytes filled(uint8_t tag) { return Bytes(16, tag); }
    size_t occurrences(const std::string& text) const
    {
        size_t count = 0;
        // The search restarts one character on, so overlapping matches are counted too.
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }
    void TearDown() override
    {
        // Lifts every switch a test may set, so a refused library or a dropped entry point never
        // reaches the next test.
        platform::scriptVideoDevicesForTesting(nullptr);
        platform::refuseVideoLibraryForTesting(false);
        platform::dropVideoEntryPointsForTesting(false, false);
        theConfiguration = saved;
    }
};

} // namespace

using DeviceTable = DeviceTableFixture;

TEST_F(DeviceTable, nine_devices_list_the_first_eight_in_both_lists)
{
    // Nine devices against eight slots: the ninth is left out of both lists, the stream and the
    // log.
    for (uint8_t tag = 1; tag <= 9; ++tag)
        devices.push_back(device(tag));
    enumerate();
    EXPECT_EQ(table().directDrawCount, 8);
    EXPECT_EQ(table().direct3DCount, 8);
    EXPECT_EQ(id(7), filled(8));
    EXPECT_EQ(id3D(7), filled(8));
    EXPECT_EQ(videoDeviceName(table(), 0), "Display 1");
    EXPECT_EQ(videoDeviceName(table(), 7), "Display 8");
    EXPECT_EQ(videoDeviceName(table(), 8), "");
    EXPECT_EQ(candidates(), (std::vector<uint32_t>{DEVICE_D3D, DEVICE_DDRAW, DEVICE_DDRAW_NT, DEVICE_NONE}));
    Bytes expected;
    for (uint8_t i = 0; i < 8; ++i)
        expected = concat({expected, block(i), modeRecord(1024, 768, 16), entry});
    // The stream ends with a single zero byte after the last device's records.
    expected.push_back(0);
    EXPECT_EQ(stream(), expected);
    EXPECT_EQ(occurrences("Enumerating DirectDraw devices:\n"), 1u);
    EXPECT_EQ(occurrences("Enumerating Direct3D devices:\n"), 1u);
    // Twice because each list logs its own devices.
    EXPECT_EQ(occurrences("\tdevice 7 = driver8\n"), 2u);
    EXPECT_EQ(occurrences("driver9"), 0u);
}

TEST_F(DeviceTable, a_monitor_device_takes_over_the_lone_default_entry)
{
    // A device with no id and no monitor stands for the default entry; its 800 x 600 mode lets its
    // block be told apart from the ones that follow.
    VideoDeviceInfo primary = device(0, {{800, 600, 16, 0}});
    primary.hasId = false;
    primary.hasMonitor = false;
    devices = {primary, device(0x11), device(0x22)};
    enumerate();
    // The first monitor device replaces the default entry in slot 0 instead of adding a third
    // device, yet the default's modes were already written under index 0.
    ASSERT_EQ(table().directDrawCount, 2);
    ASSERT_EQ(table().direct3DCount, 2);
    EXPECT_EQ(id(0), filled(0x11));
    EXPECT_EQ(id(1), filled(0x22));
    EXPECT_EQ(id3D(0), filled(0x11));
    EXPECT_EQ(videoDeviceName(table(), 0), "Display 17");
    EXPECT_EQ(stream(), concat({block(0), modeRecord(800, 600, 16), entry, block(0), modeRecord(1024, 768, 16), entry,
                                block(1), modeRecord(1024, 768, 16), entry, {0}}));
    // Two blocks carry index 0; a reader takes the first.
    ASSERT_EQ(videoModesOfDevice(table(), 0).size(), 1u);
    EXPECT_EQ(videoModesOfDevice(table(), 0)[0].width, 800);

    // Without a monitor the second device is simply the next one.
    devices[1].hasMonitor = false;
    // With no monitor on the second device, the default entry keeps slot 0 with its own id and all
    // three devices are listed.
    enumerate();
    EXPECT_EQ(table().directDrawCount, 3);
    EXPECT_EQ(id(0), filled(0));
}

TEST_F(DeviceTable, mode_filters_of_listed_devices_and_of_the_default_device)
{
    // For a listed device only the 1024 x 768 and 640 x 480 modes at 16 bits survive; 800 x 600 x
    // 32, 640 x 400 and 639 x 480 are dropped.
    const std::vector<DisplayMode> reported = {
        {1024, 768, 16, 60}, {1024, 768, 16, 75}, {1024, 768, 16, 85}, {800, 600, 32, 60},
        {640, 400, 16, 70},  {639, 480, 16, 60},  {640, 480, 16, 60},  {640, 480, 16, 60},
    };
    devices = {device(1, reported)};
    enumerate();
    // Three refresh rates: one mode record and three entries; a repeat of
    // the previous mode adds only an entry.
    EXPECT_EQ(stream(), concat({block(0), modeRecord(1024, 768, 16), entry, entry, entry, modeRecord(640, 480, 16),
                                entry, entry, {0}}));

    // Dropping the extended enumerate entry point leaves only the default device, whose modes pass
    // a looser filter.
    platform::dropVideoEntryPointsForTesting(false, true);
    enumerate();
    EXPECT_EQ(occurrences("DirectX 7 not available (no extended enumerate).\n"), 1u);
    EXPECT_EQ(candidates(), (std::vector<uint32_t>{DEVICE_DDRAW_NT, DEVICE_NONE}));
    EXPECT_EQ(table().directDrawCount, 1);
    EXPECT_EQ(table().direct3DCount, 0);
    EXPECT_EQ(id(0), filled(0));
    EXPECT_EQ(videoDeviceName(table(), 0), "DirectDraw");
    // Every mode of at least 640 x 400 at 16 or 32 bits, each with its entry, repeats included.
    EXPECT_EQ(stream(), concat({block(0), modeRecord(1024, 768, 16), entry, modeRecord(1024, 768, 16), entry,
                                modeRecord(1024, 768, 16), entry, modeRecord(800, 600, 32), entry,
                                modeRecord(640, 400, 16), entry, modeRecord(640, 480, 16), entry,
                                modeRecord(640, 480, 16), entry, {0}}));
}

TEST_F(DeviceTable, missing_entry_points_or_library_leave_the_fallbacks)
{
    struct Case {
        const char* what;
        bool refuse, noCreate, noEnumerate, defaultOpens;
        std::vector<uint32_t> candidates;
        const char* line;
    };
    // Each case removes one part of the video library or of the default device; a refused library
    // logs no line, so the line check is skipped for that case.
    const Case cases[] = {
        {"no extended create", false, true, false, true, {DEVICE_DDRAW_NT, DEVICE_NONE},
         "DirectX 7 not available (no extended create).\n"},
        {"no extended enumerate", false, false, true, true, {DEVICE_DDRAW_NT, DEVICE_NONE},
         "DirectX 7 not available (no extended enumerate).\n"},
        {"default device cannot be opened", false, true, false, false, {DEVICE_NONE},
         "DirectX 7 not available (no extended create).\n"},
        {"no library", true, false, false, true, {DEVICE_NONE}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        devices = {device(1)};
        devices[0].opens = c.defaultOpens;
        platform::refuseVideoLibraryForTesting(c.refuse);
        platform::dropVideoEntryPointsForTesting(c.noCreate, c.noEnumerate);
        enumerate();
        EXPECT_EQ(candidates(), c.candidates);
        EXPECT_EQ(occurrences("Enumerating"), 0u);
        if (*c.line) {
            EXPECT_EQ(occurrences(c.line), 1u);
        }
        // When DEVICE_NONE is the only candidate, nothing was listed and the stream holds just its
        // final zero.
        if (c.candidates.size() == 1) {
            EXPECT_EQ(table().directDrawCount, 0);
            EXPECT_EQ(stream(), Bytes{0});
        }
    }
}

TEST_F(DeviceTable, devices_that_fail_are_left_out_of_their_list)
{
    // Three ways to fail: a device that cannot be opened, one whose caps cannot be read, and one
    // without 3D support.
    VideoDeviceInfo closed = device(1), noCaps = device(2), flat = device(3);
    closed.opens = false;
    noCaps.capsReadable = false;
    flat.supports3D = false;
    devices = {closed, noCaps, flat};
    enumerate();
    EXPECT_EQ(occurrences("  Unable to create a DirectDraw device.\n"), 1u);
    EXPECT_EQ(occurrences("Unable to create DirectDraw device.\n"), 1u);
    EXPECT_EQ(occurrences("Unable to query caps.\n"), 1u);
    EXPECT_EQ(occurrences("Device rejected, no 3D support.\n"), 1u);
    // Only the closed device leaves the DirectDraw list; a caps or 3D failure costs a device only
    // its Direct3D entry, and with that list empty DEVICE_D3D drops out of the candidates.
    ASSERT_EQ(table().directDrawCount, 2);
    EXPECT_EQ(id(0), filled(2));
    EXPECT_EQ(id(1), filled(3));
    EXPECT_EQ(table().direct3DCount, 0);
    EXPECT_EQ(candidates(), (std::vector<uint32_t>{DEVICE_DDRAW, DEVICE_DDRAW_NT, DEVICE_NONE}));

    // Not one device opens: the default device is tried, and cannot be opened either.
    devices = {closed};
    // No device opens, the default device fails too, and DEVICE_NONE is the only candidate left.
    enumerate();
    EXPECT_EQ(candidates(), (std::vector<uint32_t>{DEVICE_NONE}));
}

TEST_F(DeviceTable, a_full_mode_stream_keeps_whole_records_and_its_final_zero)
{
    // Block 4 bytes + 255 modes of 8 bytes = 2,044: the next mode record does
    // not fit in front of the final 0, its entry would, and must not follow.
    std::vector<DisplayMode> many;
    // 300 distinct widths from 640 upward, more modes than the stream can hold.
    for (uint32_t i = 0; i < 300; ++i)
        many.push_back({640 + i, 480, 16, 0});
    devices = {device(1, many), device(2)};
    enumerate();
    // 2,044 bytes of whole records plus the final zero.
    EXPECT_EQ(table().modeStreamLength, 2045);
    EXPECT_EQ(table().modeStream[2044], 0);
    EXPECT_EQ(occurrences("The display-mode list is full"), 1u);
    EXPECT_EQ(table().directDrawCount, 2);
    std::vector<VideoMode> listed = videoModesOfDevice(table(), 0);
    ASSERT_EQ(listed.size(), 255u);
    EXPECT_EQ(listed.back().width, 640 + 254);
    // Device 2 is still listed, but no block of its own fits, so it has no modes.
    EXPECT_TRUE(videoModesOfDevice(table(), 1).empty());
    size_t records = 0;
    forEachModeRecord(table(), [&](uint8_t kind, std::span<const uint8_t>) {
        EXPECT_TRUE(kind >= 1 && kind <= 4);
        ++records;
    });
    // A kind 1 and a kind 2 record for the block, plus a mode record and an entry for each of the
    // 255 modes: 512 in all.
    EXPECT_EQ(records, 2u + 2 * 255);
}

TEST_F(DeviceTable, names_cut_at_the_end_of_the_pool_stay_inside_it)
{
    for (uint8_t tag = 1; tag <= 5; ++tag) {
        devices.push_back(device(tag));
        // Each 300-character name takes 301 pool bytes with its terminator.
        devices.back().description = std::string(300, char('a' + tag));
    }
    enumerate();
    // Both lists copy their names: the pool is full after the fourth of the first list.
    ASSERT_EQ(table().directDrawCount, 5);
    EXPECT_EQ(videoDeviceName(table(), 2), std::string(300, 'd'));
    // Three names use 903 bytes, so the fourth is cut to 1024 - 903 - 1 = 120 characters, which
    // leaves the last pool byte for its terminator.
    EXPECT_EQ(videoDeviceName(table(), 3), std::string(1024 - 3 * 301 - 1, 'e'));
    EXPECT_EQ(videoDeviceName(table(), 4), "");
    EXPECT_EQ(table().namePoolLength, 1024);
    EXPECT_EQ(table().namePool[1023], '\0');
    // The Direct3D list finds the pool full, so each of its names must point at a terminator
    // inside the pool.
    for (int32_t i = 0; i < table().direct3DCount; ++i) {
        EXPECT_GE(table().direct3DNames[i], 0);
        EXPECT_LT(table().direct3DNames[i], 1024);
        EXPECT_EQ(table().namePool[table().direct3DNames[i]], '\0') << "pool full: the empty name";
    }
}

TEST_F(DeviceTable, readers_take_modes_and_devices_from_the_table)
{
    devices = {device(1, {{1024, 768, 16, 0}, {800, 600, 16, 0}}), device(2, {{1280, 1024, 16, 0}})};
    // Device 1 is not 3D-capable, so device 2 heads the Direct3D list for the device checks below.
    devices[0].supports3D = false;
    enumerate();

    struct ModeCase {
        VideoMode asked;
        int expected;
        VideoMode after;
    };
    // validateDisplayMode returns 1 and leaves the mode as asked when any device lists it; it
    // returns 2 when it replaces the mode, here by 800 x 600 x 16 both for an unlisted depth and
    // for an all-zero request.
    const ModeCase modes[] = {
        {{1024, 768, 16}, 1, {1024, 768, 16}},
        {{1280, 1024, 16}, 1, {1280, 1024, 16}},  // another device's mode counts too
        {{1024, 768, 32}, 2, {800, 600, 16}},
        {{0, 0, 0}, 2, {800, 600, 16}},
    };
    for (const ModeCase& c : modes) {
        VideoMode mode = c.asked;
        EXPECT_EQ(validateDisplayMode(&mode), c.expected) << c.asked.width << "x" << c.asked.height;
        EXPECT_EQ(mode.width, c.after.width);
        EXPECT_EQ(mode.bpp, c.after.bpp);
    }
    // The largest size may come from another device than the first.
    EXPECT_EQ(largestListedSize(table()).width, 1280);
    EXPECT_EQ(largestListedSize(table()).height, 1024);
    // A zero first byte makes the stream read as empty.
    theConfiguration.devices.modeStream[0] = 0;  // an empty list
    VideoMode mode{1024, 768, 16};
    // An empty list gives 0 and leaves the asked mode unchanged.
    EXPECT_EQ(validateDisplayMode(&mode), 0);
    EXPECT_EQ(mode.width, 1024);
    EXPECT_EQ(largestListedSize(table()).width, 0);
    // Rebuilds the table spoiled by the zero byte before the device checks.
    enumerate();

    // The configured device is kept when listed, else the first 3D device, else the first device.
    struct DeviceCase {
        uint8_t configured;
        int32_t direct3DCount;
        uint8_t expected;
    };
    // Configured id 1 is listed and kept; id 7 is unlisted and becomes 2, the first Direct3D
    // entry; with direct3DCount forced to 0 it becomes 1, the first DirectDraw entry.
    for (DeviceCase c : {DeviceCase{1, 1, 1}, DeviceCase{7, 1, 2}, DeviceCase{7, 0, 1}}) {
        theConfiguration.devices.direct3DCount = c.direct3DCount;
        std::memset(theConfiguration.device, c.configured, 16);
        checkDisplayDevice();
        EXPECT_EQ(Bytes(theConfiguration.device, theConfiguration.device + 16), filled(c.expected));
    }
    theConfiguration.devices.directDrawCount = 0;
    theConfiguration.devices.direct3DCount = 0;
    std::memset(theConfiguration.device, 7, 16);
    checkDisplayDevice();
    EXPECT_EQ(Bytes(theConfiguration.device, theConfiguration.device + 16), filled(7)) << "no devices: unchanged";

    // Negative and out-of-range indices give an empty mode list.
    for (int32_t index : {-1, 2, 256})
        EXPECT_TRUE(videoModesOfDevice(table(), index).empty()) << index;
    EXPECT_EQ(videoDeviceName(table(), -1), "");
}

TEST(DeviceTableReader, steps_over_unknown_kinds_and_skips_other_variants)
{
    VideoDeviceTable t;
    // The stream holds an unknown kind 9, then device 3's block with an 800 x 600 mode, an entry
    // with payload 1 and one with payload 0, then an unknown kind 7, a 1024 x 768 mode with its
    // entry, and the final zero.
    const Bytes records = concat({{9}, block(3), modeRecord(800, 600, 16), {4, 1}, entry, {7}, modeRecord(1024, 768, 16),
                                  entry, {0}});
    std::memcpy(t.modeStream, records.data(), records.size());
    t.modeStreamLength = int32_t(records.size());
    // An unknown kind inside a block ends it, as the next device's block would.
    std::vector<VideoMode> modes = videoModesOfDevice(t, 3);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0].width, 800);
    // The mode after the kind 7 record lies outside device 3's block but is still found when every
    // device's modes are searched.
    EXPECT_TRUE(isModeListed(t, VideoMode{1024, 768, 16}));
    // A length past the stream is not trusted.
    t.modeStreamLength = 100000;
    // Gives the same single mode as the true length did.
    EXPECT_EQ(videoModesOfDevice(t, 3).size(), 1u);
}
