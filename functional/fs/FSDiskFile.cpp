/*
 * Adapts a platform file handle to FSFile and maps negative platform results to the FSFile
 * conventions of 0 bytes or position -1. The handle is closed on destruction.
 */
#include "functional/fs/FSDiskFile.h"

#include <cstdint>

FSDiskFile::FSDiskFile(platform::FileHandle handle) : handle(handle) {}

FSDiskFile::~FSDiskFile()
{
    platform::closeFile(handle);
}

int32_t FSDiskFile::read(void* buffer, int32_t size)
{
    // A negative platform count is reported as 0, the FSFile value for the end or a failure.
    int32_t done = platform::readFile(handle, buffer, size);
    return done < 0 ? 0 : done;
}

int32_t FSDiskFile::write(const void* buffer, int32_t size)
{
    int32_t done = platform::writeFile(handle, buffer, size);
    return done < 0 ? 0 : done;
}

int32_t FSDiskFile::seek(int32_t offset, int origin)
{
    int64_t position = platform::seekFile(handle, offset, origin);
    // Positions past 2 GB do not fit the 32-bit answer callers expect.
    if (position < 0 || position > INT32_MAX)
        return -1;
    return int32_t(position);
}

FSFile* FSDiskFile::clone()
{
    // The duplicate shares the original handle's position. If the allocation below throws, it is
    // closed so it does not leak.
    platform::FileHandle duplicate = platform::duplicateFile(handle);
    if (duplicate == platform::invalidFileHandle)
        return nullptr;
    try {
        return new (TRACKED("FSFolderArchive::clone FSFile")) FSDiskFile(duplicate);
    } catch (...) {
        platform::closeFile(duplicate);
        throw;
    }
}
