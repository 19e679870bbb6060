/*
 * Holds the editor's configuration and the steps that fill it at start-up. setDefaultConfiguration
 * sets the defaults and probes the display drivers. readConfiguration then reads each setting from
 * the registry over those defaults and writes any missing value back. Next it checks the display
 * size against the listed modes, applies the log paths and checks the three folders. Last it
 * mounts each path listed under "Paths" as a folder or an archive. The readRegistry helpers share
 * one rule: a value of the wrong type or one that cannot be read is logged, and the current
 * content stays.
 */
#include "game/main/Configuration.h"

#include "functional/framework/Log.h"
#include "functional/fs/FSCoolArchive.h"
#include "functional/fs/FSFolderArchive.h"
#include "functional/fs/FSRootSystem.h"
#include "functional/render/Renderdriver.h"
#include "game/core/FatalMessages.h"
#include "game/main/CrashLog.h"
#include "game/main/DisplayDeviceTable.h"
#include "platform/File.h"
#include "platform/Paths.h"
#include "zk3archive/Archive.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

Configuration theConfiguration;
char configuredCrashLogPath[260] = {};
char configuredInvalidLogPath[260] = {};

const char* const editorRegistryKey = "Software\\Trovik\\ZK3Editor";
const char* const addonRegistryKey = "Software\\Trovik\\ZK3Addon";

ArchiveSystem* theArchiveSystem = nullptr;
Archive* theMainArchive = nullptr;

namespace {

// Cuts the text to size - 1 characters and always terminates it; for example, a 300-character text
// in a 260-byte buffer keeps 259.
void copyText(char* buffer, size_t size, const std::string& text)
{
    size_t length = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

bool openKey(platform::RegistryKey& out, const char* base, const char* subkey, bool create)
{
    std::string path = base;
    if (subkey) {
        path += '\\';
        path += subkey;
    }
    return create ? platform::RegistryKey::create(out, path, "DATA") : platform::RegistryKey::open(out, path);
}

void reportUnusableValue(const char* name)
{
    logPrintf("3000 .config: The value %s cannot be used; its default stays in effect.\n", name);
}

// The editor's screens are laid out for at least 800 x 600, and no device
// makes, nor any display shows, a size beyond every listed mode. A refused
// size keeps its default; where that leaves a mode no device lists, the
// smallest mode the editor runs in takes its place.
void checkDisplaySize(uint32_t defaultWidth, uint32_t defaultHeight)
{
    Configuration& c = theConfiguration;
    const VideoMode largest = largestListedSize(c.devices);
    bool refused = false;
    // A value outside its range takes the default and marks the size refused. Example: a
    // video.width of 640 is below 800, so width falls back to defaultWidth.
    auto check = [&](uint32_t& value, const char* name, uint32_t smallest, int32_t listed, uint32_t fallback) {
        // Without a listed mode only a record's 16 bits bound it.
        const uint32_t biggest = listed > 0 ? uint32_t(listed) : 0xFFFF;
        if (value >= smallest && value <= biggest)
            return;
        logPrintf("3000 .config: The value %s, %u, is no display size from %u to %u; its default %u stays in effect.\n",
                  name, value, smallest, biggest, fallback);
        value = fallback;
        refused = true;
    };
    check(c.width, "video.width", 800, largest.width, defaultWidth);
    check(c.height, "video.height", 600, largest.height, defaultHeight);
    if (!refused)
        return;
    // Only a refused size is checked against the listed modes. When the resulting mode is not
    // listed but 800 x 600 x 16 is, that mode replaces width, height and depth; any other outcome
    // keeps the values as they are.
    VideoMode mode{int32_t(c.width), int32_t(c.height), int32_t(c.bitsPerPixel), c.refresh};
    if (validateDisplayMode(&mode) != 2)
        return;
    logPrintf("3000 .config: No device lists the mode %u x %u x %u; %d x %d x %d is used.\n", c.width, c.height,
              c.bitsPerPixel, mode.width, mode.height, mode.bpp);
    c.width = uint32_t(mode.width);
    c.height = uint32_t(mode.height);
    c.bitsPerPixel = uint32_t(mode.bpp);
}

} // namespace

std::string defaultCrashLogPath()
{
    std::filesystem::path folder;
    // The state folder is XDG_STATE_HOME when it is set and not empty, else HOME/.local/state,
    // else the system's temporary folder.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state)
        folder = state;
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = std::filesystem::path(home) / ".local" / "state";
    else
        folder = std::filesystem::temp_directory_path();
    return (folder / "Trovik" / "crash.log").string();
}

bool openEditorRegistryKey(platform::RegistryKey& out, const char* subkey, bool create)
{
    return openKey(out, editorRegistryKey, subkey, create);
}

bool openAddonRegistryKey(platform::RegistryKey& out, const char* subkey, bool create)
{
    return openKey(out, addonRegistryKey, subkey, create);
}

void readRegistryDword(uint32_t& variable, const platform::RegistryKey& key, const char* name)
{
    uint32_t value = variable;
    uint32_t size = sizeof value;
    platform::RegistryType type;
    platform::RegistryStatus status = key.queryValue(name, &type, &value, &size);
    // The bytes of a text or of a short binary would make some arbitrary number.
    if (status == platform::RegistryStatus::Ok && type == platform::RegistryType::Number32 && size == sizeof value)
        variable = value;
    else if (status == platform::RegistryStatus::NotFound)
        key.setValue(name, platform::RegistryType::Number32, &variable, sizeof variable);
    else
        reportUnusableValue(name);
}

void readRegistryBinary(void* buffer, uint32_t size, const platform::RegistryKey& key, const char* name)
{
    // Only the bytes returned are copied, so a shorter stored binary leaves the rest of buffer as
    // it was.
    std::vector<uint8_t> value(size);
    uint32_t got = size;
    platform::RegistryType type;
    platform::RegistryStatus status = key.queryValue(name, &type, value.data(), &got);
    // The bytes of a text or a number would make some arbitrary id.
    if (status == platform::RegistryStatus::Ok && type == platform::RegistryType::Binary)
        std::memcpy(buffer, value.data(), std::min(got, size));
    else if (status == platform::RegistryStatus::NotFound)
        key.setValue(name, platform::RegistryType::Binary, buffer, size);
    else
        reportUnusableValue(name);
}

void readRegistryString(char* buffer, uint32_t size, const platform::RegistryKey& key, const char* name)
{
    if (size == 0)
        return;
    std::vector<char> value(size);
    uint32_t got = size;
    platform::RegistryType type;
    platform::RegistryStatus status = key.queryValue(name, &type, value.data(), &got);
    if (status == platform::RegistryStatus::Ok) {
        got = std::min(got, size);
        std::memcpy(buffer, value.data(), got);
        // The terminator goes right after the copied bytes, or over the last byte when the data
        // fills the buffer. Example: with size 10 and a stored "de" plus its zero, got is 3 and
        // buffer[3] becomes 0.
        buffer[got < size ? got : size - 1] = '\0';
    } else if (status == platform::RegistryStatus::NotFound) {
        // The current content is cut to fit before it is written back with its terminator.
        buffer[size - 1] = '\0';
        key.setValue(name, platform::RegistryType::Text, buffer, uint32_t(std::strlen(buffer) + 1));
    } else {
        reportUnusableValue(name);
    }
}

std::string configuredLogPath(const char* path)
{
    if (!path || !*path)
        return std::string();
    return platform::findCaseInsensitive(platform::nativePath(path));
}

void applyConfiguredLogPaths()
{
    const std::string crashLog = configuredLogPath(configuredCrashLogPath);
    setCrashLogPath(crashLog.c_str());
    setInvalidDataLogPath(configuredLogPath(configuredInvalidLogPath).c_str());
    // The crash writer cannot make folders from inside a fault handler.
    std::error_code ignored;
    // An empty crash log path gets no folder, and a folder that cannot be made is ignored here.
    if (!crashLog.empty())
        std::filesystem::create_directories(std::filesystem::path(crashLog).parent_path(), ignored);
}

std::string readRegistryPath(char* buffer, uint32_t size, const platform::RegistryKey& key, const char* name,
                             bool required)
{
    uint32_t got = 0;
    platform::RegistryType type;
    // This first query passes no buffer and only asks for the stored type and size, so the fault
    // checks run before anything is copied.
    const platform::RegistryStatus status = key.queryValue(name, &type, nullptr, &got);
    // The size check compares the stored size with the buffer: with size 256, a stored size of 257
    // bytes or more is refused and reported as longer than 255 characters. A missing value is no
    // fault, and readRegistryString then writes the current buffer back.
    std::string fault;
    if (status == platform::RegistryStatus::Ok && type != platform::RegistryType::Text)
        fault = "not text";  // the raw bytes of a number would name some other file or folder
    else if (status == platform::RegistryStatus::Ok && size > 0 && got > size)
        fault = "longer than " + std::to_string(size - 1) + " characters";
    else if (status != platform::RegistryStatus::Ok && status != platform::RegistryStatus::NotFound)
        fault = "unreadable";
    if (fault.empty()) {
        readRegistryString(buffer, size, key, name);
        return fault;
    }
    // A required value's fault is only returned here, for the caller's configuration error.
    if (!required)
        logPrintf("3000 .config: The value %s is %s; it is ignored.\n", name, fault.c_str());
    return fault;
}

bool isDirectory(const char* path)
{
    if (!path)
        return false;
    uint32_t attributes = platform::fileAttributes(path);
    return attributes != platform::invalidFileAttributes && (attributes & platform::fileAttributeDirectory);
}

std::string configuredPathError(const char* path, const char* valueName)
{
    std::string text = valueName;
    text += " : \"";
    text.append(path, strnlen(path, 100));
    text += '"';
    return text;
}

void checkConfiguredPath(const char* path, const char* valueName, const std::string& fault)
{
    // The fault, if there is one, is reported ahead of the missing folder.
    if (!fault.empty())
        reportConfigurationError((std::string(valueName) + " : " + fault).c_str());
    if (!isDirectory(path))
        reportConfigurationError(configuredPathError(path, valueName).c_str());
}

void addArchive(const char* path)
{
    if (!path)
        return;
    TraceScope scope("addArchive");
    // A folder mounts directly and needs no archive system; anything else needs one.
    if (isDirectory(path)) {
        logPrintf("Adding %s as folder archive.\n", path);
        theRootSystem->mount(new (TRACKED("FSFolderArchive")) FSFolderArchive(path));
        return;
    }
    if (!theArchiveSystem)
        return;
    Archive* archive = nullptr;
    std::string native = platform::findCaseInsensitive(platform::nativePath(path));
    // The path is converted and matched case-insensitively before it is opened. A path that opens
    // nothing, or yields no archive, is skipped.
    if (!theArchiveSystem->openArchive(native.c_str(), &archive) || !archive)
        return;
    logPrintf("Adding %s as cool archive.\n", path);
    FSCoolArchive* mounted;
    // If the wrapper cannot be made, the opened archive is released before the exception goes on,
    // so it is not left open.
    try {
        mounted = new (TRACKED("FSCoolArchive")) FSCoolArchive(archive);
    } catch (...) {
        archive->release();
        throw;
    }
    theRootSystem->mount(mounted);
    // The test is a substring match anywhere in the path, and a later match replaces an earlier
    // one.
    if (std::strstr(path, "zk3.ca"))
        theMainArchive = archive;
}

std::vector<std::pair<std::string, std::string>> readMountList(const platform::RegistryKey& paths)
{
    std::map<std::string, std::string> byName;
    // Values are enumerated by index until the first status other than Ok.
    for (uint32_t index = 0;; ++index) {
        char name[32];
        uint32_t nameCapacity = sizeof name;
        char data[512];
        uint32_t dataSize = sizeof data;
        platform::RegistryType type;
        if (paths.enumValue(index, name, &nameCapacity, &type, data, &dataSize) != platform::RegistryStatus::Ok)
            break;
        if (type != platform::RegistryType::Text) {
            logPrintf("3000 .config: The value Paths\\%s is not text; it is ignored.\n", name);
            continue;
        }
        // Names and data are cut at their first zero within their buffers, and a repeated name
        // keeps the last data.
        byName[std::string(name, strnlen(name, sizeof name))] = std::string(data, strnlen(data, dataSize));
    }
    // The map orders the list by value name, so archives mount in that order and not in the
    // store's order. For example, values "b" then "a" mount as "a", "b".
    return {byName.begin(), byName.end()};
}

void setDefaultConfiguration()
{
    copyText(configuredCrashLogPath, sizeof configuredCrashLogPath, defaultCrashLogPath());
    configuredInvalidLogPath[0] = '\0';
    Configuration& c = theConfiguration;
    c.width = 1024;
    c.height = 768;
    c.bitsPerPixel = 16;
    c.refresh = 0;
    std::memset(c.device, 0, sizeof c.device);
    c.flags = 7;
    c.devices = VideoDeviceTable{};
    c.candidateCount = 0;
    std::memset(c.candidates, 0, sizeof c.candidates);
    // The candidates follow this order: DEVICE_D3D when the 3D devices were found, then
    // DEVICE_DDRAW and DEVICE_DDRAW_NT. When enumeration fails only DEVICE_DDRAW_NT is added,
    // through the default device. DEVICE_NONE always ends the list, so at most four of the eight
    // slots are used.
    if (loadDirectDrawLibrary()) {
        if (enumerateDirectDrawDevices()) {
            if (enumerateDirect3DDevices())
                c.candidates[c.candidateCount++] = DEVICE_D3D;
            c.candidates[c.candidateCount++] = DEVICE_DDRAW;
            c.candidates[c.candidateCount++] = DEVICE_DDRAW_NT;
        } else if (addDefaultDirectDrawDevice()) {
            c.candidates[c.candidateCount++] = DEVICE_DDRAW_NT;
        }
    }
    c.candidates[c.candidateCount++] = DEVICE_NONE;
    // Room for the final 0 is always kept.
    c.devices.modeStream[c.devices.modeStreamLength++] = 0;
}

void readConfiguration()
{
    TraceScope scope("readConfiguration");
    try {
        // Each default written back alone would rewrite the whole store once.
        platform::RegistryStore::current().deferWrites();
        platform::RegistryKey key;
        platform::RegistryKey addon;
        // Both keys are created when absent, so that defaults can be written back into them.
        openEditorRegistryKey(key, nullptr, true);
        openAddonRegistryKey(addon, nullptr, true);

        char language[10] = {};
        readRegistryString(language, sizeof language, key, "lang");
        // Only "de" selects message language 1; anything else, an empty value included, selects 0.
        setMessageLanguage(std::strcmp(language, "de") == 0 ? 1 : 0);

        Configuration& c = theConfiguration;
        // The defaults are kept before the reads overwrite them, to serve as fallbacks for
        // checkDisplaySize.
        const uint32_t defaultWidth = c.width;
        const uint32_t defaultHeight = c.height;
        readRegistryDword(c.width, key, "video.width");
        readRegistryDword(c.height, key, "video.height");
        readRegistryDword(c.bitsPerPixel, key, "video.bpp");
        // refresh goes through an unsigned copy, so a stored 0xFFFFFFFF comes back as -1.
        uint32_t refresh = uint32_t(c.refresh);
        readRegistryDword(refresh, key, "video.refresh");
        c.refresh = int32_t(refresh);
        readRegistryBinary(c.device, sizeof c.device, key, "video.device");
        readRegistryDword(c.flags, key, "video.flags");
        checkDisplaySize(defaultWidth, defaultHeight);

        // A folder's fault is named by the configuration error below, once.
        const std::string missionsFault =
            readRegistryPath(c.missionsFolder, sizeof c.missionsFolder, key, "path.missions", true);
        const std::string mapsFault = readRegistryPath(c.mapsFolder, sizeof c.mapsFolder, key, "path.maps", true);
        const std::string installFault =
            readRegistryPath(c.installFolder, sizeof c.installFolder, key, "path.install", true);
        readRegistryPath(configuredCrashLogPath, sizeof configuredCrashLogPath, key, "path.crashlog");
        readRegistryPath(configuredInvalidLogPath, sizeof configuredInvalidLogPath, key, "path.invalidlog");
        // The deferred writes are flushed and the log paths applied before the folder checks,
        // which end the start when a folder is missing.
        platform::RegistryStore::current().writeDeferred();
        applyConfiguredLogPaths();

        checkConfiguredPath(c.missionsFolder, "path.missions", missionsFault);
        checkConfiguredPath(c.mapsFolder, "path.maps", mapsFault);
        checkConfiguredPath(c.installFolder, "path.install", installFault);

        platform::RegistryKey paths;
        // "Paths" is opened without creating it, so a missing key is a configuration error.
        if (!openEditorRegistryKey(paths, "Paths", false))
            reportConfigurationError("Paths");
        for (const auto& [name, path] : readMountList(paths))
            addArchive(path.c_str());
    } catch (...) {
        // The defaults gathered so far are still written when any step throws.
        platform::RegistryStore::current().writeDeferred();
        throw;
    }
}

int validateDisplayMode(VideoMode* mode)
{
    const Configuration& c = theConfiguration;
    // A null mode checks the configured size, depth and refresh.
    const VideoMode wanted = mode ? *mode : VideoMode{int32_t(c.width), int32_t(c.height), int32_t(c.bitsPerPixel), c.refresh};
    if (isModeListed(c.devices, wanted))
        return 1;
    const VideoMode fallback{800, 600, 16};
    if (!isModeListed(c.devices, fallback))
        return 0;
    // The fallback is written into the caller's mode only when the wanted mode is unlisted and the
    // fallback is listed; its refresh is 0.
    if (mode)
        *mode = fallback;
    return 2;
}
