// One source of resource files in the mount list: a folder, a packed archive
// or a pair of streams. The base answers every request with null.
#pragma once

#include "functional/framework/TrackedHeap.h"

#include <cstdint>

class FSFile;
class FSDirectory;

class FSArchive : public TrackedObject {
public:
    FSArchive() = default;
    FSArchive(const FSArchive&) = delete;
    FSArchive& operator=(const FSArchive&) = delete;
    virtual ~FSArchive() = default;

    // name: "tag:name" or a bare name. The result belongs to the caller.
    virtual FSFile* open(const char* name);
    virtual FSFile* create(const char* name);
    // A listing of the archive's folder (pattern null means "*.*"), or null.
    virtual FSDirectory* makeSnapshot(const char* pattern, int32_t order);
};
