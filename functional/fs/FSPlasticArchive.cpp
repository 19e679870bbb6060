/*
 * Finds an entry by scanning the directory stream's fixed-size records from the start for an exact
 * name match. It then decodes the entry header in the data stream and hands out an FSPlasticFile
 * bounded to the body. Both streams are owned and deleted with the archive.
 */
#include "functional/fs/FSPlasticArchive.h"

#include "functional/fs/FSPlasticFile.h"
#include "functional/fs/LittleEndian.h"

#include <cstring>

FSPlasticArchive::FSPlasticArchive(FSFile* directory, FSFile* data) : directory(directory), data(data) {}

FSPlasticArchive::~FSPlasticArchive()
{
    delete directory;
    delete data;
}

FSFile* FSPlasticArchive::open(const char* name)
{
    if (!name || !directory || !data)
        return nullptr;
    const char* colon = std::strrchr(name, ':');
    const char* wanted = colon ? colon + 1 : name;
    size_t wantedLength = std::strlen(wanted);

    if (directory->seek(0, 0) != 0)
        return nullptr;
    uint8_t record[directoryRecordSize];
    // A short read ends the scan, so a name that is not found gives null. The first matching
    // record wins.
    for (;;) {
        if (directory->read(record, directoryRecordSize) != directoryRecordSize)
            return nullptr;
        // The name field need not hold a NUL: never look past its 124 bytes.
        const char* field = reinterpret_cast<const char*>(record + 4);
        size_t fieldLength = strnlen(field, directoryNameSize);
        if (fieldLength == wantedLength && std::memcmp(field, wanted, fieldLength) == 0)
            break;
    }
    // Data layout at offset: a '*' byte, a 16-bit skip count, that many skipped bytes, a 32-bit
    // body size, then the body. For offset 100 and skip 6, the size sits at 109 and the body
    // starts at 113.
    uint32_t offset = readLE32(record, 0);
    if (offset > uint32_t(INT32_MAX) || data->seek(int32_t(offset), 0) != int32_t(offset))
        return nullptr;

    uint8_t marker = 0;
    if (data->read(&marker, 1) != 1 || marker != '*')
        return nullptr;
    uint8_t skip[2];
    if (data->read(skip, 2) != 2)
        return nullptr;
    int32_t skipCount = readLE16(skip, 0);
    int32_t afterSkip = int32_t(offset) + 3 + skipCount;
    // Each seek is checked against the expected position, so a truncated stream fails instead of
    // reading elsewhere.
    if (data->seek(skipCount, 1) != afterSkip)
        return nullptr;
    uint8_t sizeBytes[4];
    if (data->read(sizeBytes, 4) != 4)
        return nullptr;
    uint32_t size = readLE32(sizeBytes, 0);
    int32_t start = data->seek(0, 1);
    // The body must end within int32 range, so start + size cannot overflow.
    if (start < 0 || size > uint32_t(INT32_MAX - start))
        return nullptr;

    return new (TRACKED("FSPlasticArchive::open FSFile")) FSPlasticFile(this, start, start + int32_t(size));
}
