#include "functional/fs/FSCoolFile.h"

#include "zk3archive/Archive.h"

FSCoolFile::FSCoolFile(ArchiveEntry* entry) : entry(entry) {}

FSCoolFile::~FSCoolFile()
{
    if (entry)
        entry->release();
}

int32_t FSCoolFile::read(void* buffer, int32_t size)
{
    if (size <= 0 || !buffer)
        return 0;
    // A failed library call reads as the end of the data, whatever the count says.
    uint32_t count = 0;
    if (!entry->read(uint32_t(size), buffer, &count))
        return 0;
    return count > uint32_t(size) ? size : int32_t(count);
}

int32_t FSCoolFile::seek(int32_t offset, int origin)
{
    if (origin < 0 || origin > 2)
        return -1;
    entry->seek(offset, origin);
    uint32_t position = entry->tell();
    return position > uint32_t(INT32_MAX) ? -1 : int32_t(position);
}
