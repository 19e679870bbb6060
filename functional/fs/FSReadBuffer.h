// A resource file opened by name and read in 1,024-byte pieces, handed out
// byte by byte or line by line: the common part of every line source.
#pragma once

#include <cstdint>

class FSFile;

class FSReadBuffer {
public:
    static constexpr int32_t bufferSize = 1024;

    // Opens the file through theRootSystem (a miss is reported there) and reads
    // the first piece. A file that cannot be opened leaves an empty buffer.
    explicit FSReadBuffer(const char* name);
    // Takes ownership of an already open file (null gives an empty buffer).
    explicit FSReadBuffer(FSFile* file);
    FSReadBuffer(const FSReadBuffer&) = delete;
    FSReadBuffer& operator=(const FSReadBuffer&) = delete;
    ~FSReadBuffer();

    // The next byte (0 to 254), or -1 at the end of the data. A byte 0xFF is
    // consumed and reads as -1 too.
    int nextByte();

    // Copies the next line into buffer: at most size - 1 bytes, stopping after
    // a line feed or at -1 from nextByte (neither stored), then a NUL. Returns
    // the length of buffer as a NUL-terminated text; a carriage return is an
    // ordinary byte. Size below 1 copies nothing and returns 0.
    int32_t readLine(char* buffer, int32_t size);

    bool hasFile() const { return file != nullptr; }

private:
    void fill();

    uint8_t buffer[bufferSize];
    uint8_t* end;
    uint8_t* pos;
    FSFile* file;
};
