// An open file handed out by an archive; the caller owns it and deletes it
// through the virtual destructor, which releases what lies behind it.
#pragma once

#include "functional/framework/TrackedHeap.h"

#include <cstdint>

class FSFile : public TrackedObject {
public:
    FSFile() = default;
    FSFile(const FSFile&) = delete;
    FSFile& operator=(const FSFile&) = delete;
    virtual ~FSFile() = default;

    // Copies up to size bytes from the current position and advances it;
    // returns the number copied, 0 at the end or on failure.
    virtual int32_t read(void* buffer, int32_t size);
    // Returns the number of bytes written, 0 on failure.
    virtual int32_t write(const void* buffer, int32_t size);
    // origin: 0 start, 1 current, 2 end. Returns the new position counted from
    // the start, -1 on failure; seek(0, 2) therefore gives the size.
    virtual int32_t seek(int32_t offset, int origin);
    // A second file over the same data, or null when the kind cannot clone.
    virtual FSFile* clone();
};
