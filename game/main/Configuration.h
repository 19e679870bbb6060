// The editor's configuration: display settings, candidate render drivers,
// folders and log paths, read from the current user's registry at start-up,
// and the mounting of the folders and archives listed under "Paths".
#pragma once

#include "platform/Registry.h"

#include <cstdint>
#include <string>
#include <vector>

class Archive;
class ArchiveSystem;

// One screen mode, laid out like the first four video settings; the options
// dialog keeps one per row of its mode list.
struct VideoMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bpp = 0;
    int32_t refresh = 0;
};

// The display devices found at start, filled once by setDefaultConfiguration
// and read afterwards. Device names are zero-terminated texts at their
// offsets in the name pool; the mode stream is a list of records, each a
// kind byte and its data, ending with a 0 byte:
//   1, 0                      a device block begins
//   2, index                  its index in the software device list
//   3, bpp, w lo, w hi, h lo, h hi   a display mode
//   4, 0                      one entry of the preceding mode
struct VideoDeviceTable {
    static constexpr int32_t maxDevices = 8;
    static constexpr int32_t modeStreamSize = 2048;
    static constexpr int32_t namePoolSize = 1024;
    int32_t directDrawCount = 0;
    uint8_t directDrawGuids[maxDevices][16] = {};
    int32_t directDrawNames[maxDevices] = {};
    int32_t direct3DCount = 0;
    uint8_t direct3DGuids[maxDevices][16] = {};
    int32_t direct3DNames[maxDevices] = {};
    uint8_t modeStream[modeStreamSize] = {};
    int32_t modeStreamLength = 0;
    char namePool[namePoolSize] = {};
    int32_t namePoolLength = 0;
    // Set once a record did not fit: every later record is left out, so no
    // entry can follow a mode other than its own.
    bool modeStreamFull = false;
};

struct Configuration {
    uint32_t width = 1024;
    uint32_t height = 768;
    uint32_t bitsPerPixel = 16;
    int32_t refresh = 0;  // -1 runs in a window
    uint8_t device[16] = {};
    uint32_t candidateCount = 0;
    uint32_t candidates[8] = {};
    uint32_t flags = 7;
    VideoDeviceTable devices;
    bool recreateDevice = true;  // set here and cleared by nothing
    char installFolder[256] = {};
    char missionsFolder[256] = {};
    char mapsFolder[256] = {};
};

extern Configuration theConfiguration;
extern char configuredCrashLogPath[260];
extern char configuredInvalidLogPath[260];

extern const char* const editorRegistryKey;  // "Software\\Trovik\\ZK3Editor"
extern const char* const addonRegistryKey;   // "Software\\Trovik\\ZK3Addon"

// Null when the archive library could not be had; then only folders mount.
extern ArchiveSystem* theArchiveSystem;
// Borrowed from the FSCoolArchive that mounted it.
extern Archive* theMainArchive;

// The Linux place of the crash log: <state folder>/Trovik/crash.log, the
// state folder being $XDG_STATE_HOME or ~/.local/state.
std::string defaultCrashLogPath();

void setDefaultConfiguration();
// Ends the process with the configuration error when a folder or "Paths" is missing.
void readConfiguration();

bool openEditorRegistryKey(platform::RegistryKey& out, const char* subkey, bool create);
bool openAddonRegistryKey(platform::RegistryKey& out, const char* subkey, bool create);

// A missing value is written back from the current content. A value that
// cannot be taken (too big, unreadable, a number stored as anything but a
// 32-bit number, binary bytes stored as anything but binary) keeps the current content in memory and leaves the stored
// value alone. Texts always end in a zero.
void readRegistryDword(uint32_t& variable, const platform::RegistryKey& key, const char* name);
void readRegistryBinary(void* buffer, uint32_t size, const platform::RegistryKey& key, const char* name);
void readRegistryString(char* buffer, uint32_t size, const platform::RegistryKey& key, const char* name);
// The same for a path: a value stored as anything but text, or too long, is
// ignored with a log line. Returns what was wrong with the stored value, ""
// when it was taken or missing. A `required` value's fault is not logged: the
// caller's configuration error names it and ends the start.
std::string readRegistryPath(char* buffer, uint32_t size, const platform::RegistryKey& key, const char* name,
                             bool required = false);

// The configuration error unless the path is an existing folder. A stored
// value that was ignored (`fault` from readRegistryPath) is named with what
// was wrong with it: the default left in its place is no folder.
void checkConfiguredPath(const char* path, const char* valueName, const std::string& fault = "");
// The error text for a missing folder: name, " : \"", at most 100 characters, "\"".
std::string configuredPathError(const char* path, const char* valueName);

// A log path from the registry, possibly written the Windows way, as the
// platform names it; empty stays empty.
std::string configuredLogPath(const char* path);
// Hands the configured crash log and invalid-data log paths, converted, to
// their writers.
void applyConfiguredLogPaths();

bool isDirectory(const char* path);
// Mounts a folder or an archive; an archive whose path holds "zk3.ca"
// becomes the main data archive. Anything else is skipped silently.
void addArchive(const char* path);
// The values of "Paths", name to path; stops at the first value that cannot be read.
std::vector<std::pair<std::string, std::string>> readMountList(const platform::RegistryKey& paths);

// 1 listed, 2 not listed but 800x600x16 is (written into the mode), 0 neither.
// Null checks the configured mode.
int validateDisplayMode(VideoMode* mode);
