// The line source of dialog descriptions: one line of the file per read,
// without its line feed; a carriage return before it stays in the line.
#pragma once

#include "functional/fs/FSReadBuffer.h"
#include "functional/fs/StreamSource.h"

#include <string>

class DialogStreamSource : public StreamSource {
public:
    // A file that no mounted archive holds gives a source whose reads return 0.
    explicit DialogStreamSource(const std::string& name);
    // Never writes past size bytes: a longer line comes in pieces of size - 1.
    int32_t read(char* buffer, int32_t size) override;
    bool hasFile() const { return readBuffer.hasFile(); }

private:
    FSReadBuffer readBuffer;
};
