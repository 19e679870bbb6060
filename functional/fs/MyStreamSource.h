// The line source over one resource file: one line per read, with a carriage
// return put back after every non-empty line that leaves room for it.
#pragma once

#include "functional/fs/FSReadBuffer.h"
#include "functional/fs/StreamSource.h"

class MyStreamSource : public StreamSource {
public:
    // A file that no mounted archive holds gives a source whose reads return 0.
    explicit MyStreamSource(const char* name);

    int32_t read(char* buffer, int32_t size) override;
    bool hasFile() const { return readBuffer.hasFile(); }

private:
    FSReadBuffer readBuffer;
};
