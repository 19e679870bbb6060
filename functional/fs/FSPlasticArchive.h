// An archive served from two streams: a directory of 128-byte records (offset,
// 124-byte name) and a data stream of "*"-marked entry bodies.
#pragma once

#include "functional/fs/FSArchive.h"

class FSPlasticArchive : public FSArchive {
public:
    static constexpr int directoryRecordSize = 128;
    static constexpr int directoryNameSize = 124;

    // Takes ownership of both streams. Files taken from the archive must be
    // deleted before it.
    FSPlasticArchive(FSFile* directory, FSFile* data);
    ~FSPlasticArchive() override;

    // Looks up the text after the last colon, case-sensitively.
    FSFile* open(const char* name) override;

    FSFile* dataStream() const { return data; }

private:
    FSFile* directory;
    FSFile* data;
};
