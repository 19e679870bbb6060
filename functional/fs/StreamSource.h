// A supplier of text for KeyValueRecordReader, one piece per call.
#pragma once

#include <cstdint>

class StreamSource {
public:
    // Places up to size - 1 characters and a NUL in buffer and returns how
    // many characters came; 0 for nothing this time (for a line source: an
    // empty line or the end of the data). Calling on after a 0 is allowed.
    virtual int32_t read(char* buffer, int32_t size) = 0;

protected:
    // Owners delete a source by its own type, never through this interface.
    ~StreamSource() = default;
};
