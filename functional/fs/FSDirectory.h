// A listing of names read once and answered from memory afterwards.
#pragma once

#include "functional/framework/TrackedHeap.h"

#include <cstdint>

// Ascending orders of a listing; equal keys keep the order the folder gave.
enum FSSortOrder : int32_t {
    FS_SORT_NONE = 0,
    FS_SORT_NAME = 1,
    FS_SORT_EXTENSION = 2,
    FS_SORT_SIZE = 3,
    FS_SORT_CREATION_TIME = 4,
    FS_SORT_ACCESS_TIME = 5,
};

class FSDirectory : public TrackedObject {
public:
    FSDirectory() = default;
    FSDirectory(const FSDirectory&) = delete;
    FSDirectory& operator=(const FSDirectory&) = delete;
    virtual ~FSDirectory() = default;

    virtual void scan() {}
    // The name at index, or null when index is not below getCount().
    virtual const char* getName(unsigned) { return nullptr; }
    virtual int32_t getCount() { return 0; }
    // A new listing of the same search, owned by the caller.
    virtual FSDirectory* clone() { return nullptr; }
};
