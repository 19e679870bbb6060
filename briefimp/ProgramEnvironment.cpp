/*
 * Wraps the system access shared by both forms of the program. It finds the program folder through
 * the /proc/self/exe link, reads text values under the addon registry key, and converts folder
 * listings into the importer's FolderEntry records.
 */
#include "briefimp/ProgramEnvironment.h"

#include "platform/File.h"
#include "platform/PlatformLog.h"
#include "platform/Registry.h"

#include <cstring>
#include <filesystem>

std::string programFolder()
{
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // If the link cannot be read, the result is "".
    return error ? std::string() : self.parent_path().string();
}

std::string readAddonSetting(const std::string& name)
{
    platform::RegistryKey key;
    if (!platform::RegistryKey::create(key, "Software\\Trovik\\ZK3Addon", "DATA"))
        return {};
    // The value must fit 260 bytes with its terminating zero.
    char buffer[260] = {};
    // size goes in as the buffer's capacity and comes back as the stored length.
    uint32_t size = sizeof buffer;
    platform::RegistryType type{};
    platform::RegistryStatus status = key.queryValue(name, &type, buffer, &size);
    if (status == platform::RegistryStatus::NotFound)
        return {};
    if (status != platform::RegistryStatus::Ok || type != platform::RegistryType::Text || size == 0) {
        platform::platformLog("briefimp: the value \"%s\" is not a text of at most 259 bytes; ignored\n", name.c_str());
        return {};
    }
    // strnlen stops at the first zero or at size, so a value without a terminator is still
    // bounded.
    return std::string(buffer, strnlen(buffer, size));
}

bool listFolderEntries(const std::string& pattern, std::vector<FolderEntry>& found)
{
    std::vector<platform::FoundFile> files;
    if (!platform::findFiles(pattern, files))
        return false;
    for (const platform::FoundFile& file : files)
        found.push_back({file.name, (file.attributes & platform::fileAttributeDirectory) != 0,
                         (file.attributes & platform::fileAttributeReadOnly) != 0});
    return true;
}
