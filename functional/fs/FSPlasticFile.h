// One entry of an FSPlasticArchive; every read repositions the shared data
// stream, and the position never leaves the entry.
#pragma once

#include "functional/fs/FSFile.h"

class FSPlasticArchive;

class FSPlasticFile : public FSFile {
public:
    // start and end are positions in the archive's data stream.
    FSPlasticFile(FSPlasticArchive* plasticArchive, int32_t start, int32_t end);

    int32_t read(void* buffer, int32_t size) override;
    // Always 0: the streams are read-only here.
    int32_t write(const void* buffer, int32_t size) override;
    // Returns the position inside the entry.
    int32_t seek(int32_t offset, int origin) override;
    // A new file over the same entry, positioned at its first byte.
    FSFile* clone() override;

private:
    FSPlasticArchive* plasticArchive;
    int32_t start;
    int32_t current;
    int32_t end;
};
