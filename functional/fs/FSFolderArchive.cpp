#include "functional/fs/FSFolderArchive.h"

#include "functional/fs/FSDiskFile.h"
#include "functional/fs/FSSnapshot.h"
#include "platform/File.h"

#include <cstring>

namespace {

// True when a component of the name is "..": such a name could reach files
// outside the folder, and names come from data files.
bool climbsOut(const char* name)
{
    const char* part = name;
    for (const char* p = name;; ++p) {
        if (*p == '\\' || *p == '/' || *p == 0) {
            if (p - part == 2 && part[0] == '.' && part[1] == '.')
                return true;
            if (*p == 0)
                return false;
            part = p + 1;
        }
    }
}

FSFile* wrap(platform::FileHandle handle, const TrackedAllocation& at)
{
    if (handle == platform::invalidFileHandle)
        return nullptr;
    try {
        return new (at) FSDiskFile(handle);
    } catch (...) {
        platform::closeFile(handle);
        throw;
    }
}

} // namespace

FSFolderArchive::FSFolderArchive(const char* path) : path(path ? path : "") {}

FSFile* FSFolderArchive::open(const char* name)
{
    if (!name)
        return nullptr;
    const char* colon = std::strrchr(name, ':');
    const char* fileName = colon ? colon + 1 : name;
    if (climbsOut(fileName))
        return nullptr;
    // The platform layer turns the backslash into its separator and retries
    // the name case-insensitively when it is missing as written.
    return wrap(platform::openFile(path + "\\" + fileName, platform::FileAccess::ReadExisting),
                TRACKED("FSFolderArchiver::open"));
}

FSFile* FSFolderArchive::create(const char* name)
{
    if (!name || climbsOut(name))
        return nullptr;
    return wrap(platform::openFile(path + "\\" + name, platform::FileAccess::CreateReadWrite),
                TRACKED("FSStrem create FSFile"));
}

FSDirectory* FSFolderArchive::makeSnapshot(const char* pattern, int32_t order)
{
    return new (TRACKED("FSSnapshot::makeSnapshot FSDirectory")) FSSnapshot(this, pattern, order);
}
