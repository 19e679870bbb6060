/*
 * Reads one entry's byte range out of the archive's shared data stream. It keeps its own position,
 * in stream coordinates, between start and end.
 */
#include "functional/fs/FSPlasticFile.h"

#include "functional/fs/FSPlasticArchive.h"

#include <algorithm>

FSPlasticFile::FSPlasticFile(FSPlasticArchive* plasticArchive, int32_t start, int32_t end)
    : plasticArchive(plasticArchive), start(start), current(start), end(end)
{
}

int32_t FSPlasticFile::read(void* buffer, int32_t size)
{
    if (current >= end || size <= 0 || !buffer)
        return 0;
    FSFile* data = plasticArchive->dataStream();
    // Other files over the same stream may have moved it, so every read seeks first.
    if (data->seek(current, 0) != current)
        return 0;
    int32_t wanted = std::min(size, end - current);
    int32_t done = data->read(buffer, wanted);
    if (done <= 0)
        return 0;
    // Keeps the position inside the entry even if the stream reports more than was asked.
    done = std::min(done, wanted);
    current += done;
    return done;
}

int32_t FSPlasticFile::write(const void*, int32_t)
{
    return 0;
}

int32_t FSPlasticFile::seek(int32_t offset, int origin)
{
    int64_t base;
    switch (origin) {
    case 0: base = start; break;
    case 1: base = current; break;
    case 2: base = end; break;
    default: return -1;
    }
    // Every origin is held inside the entry, so no read can start outside it.
    current = int32_t(std::clamp<int64_t>(base + offset, start, end));
    // For start 100 and end 150: seek(-5, 0) gives 0, seek(10, 2) gives 50, and seek(0, 2) gives
    // the size, 50.
    return current - start;
}

FSFile* FSPlasticFile::clone()
{
    return new (TRACKED("FSPlasticArchive::clone FSFile")) FSPlasticFile(plasticArchive, start, end);
}
