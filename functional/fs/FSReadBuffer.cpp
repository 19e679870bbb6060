#include "functional/fs/FSReadBuffer.h"

#include "functional/fs/FSFile.h"
#include "functional/fs/FSRootSystem.h"

FSReadBuffer::FSReadBuffer(const char* name)
    : FSReadBuffer(theRootSystem ? theRootSystem->open(name) : nullptr)
{
}

FSReadBuffer::FSReadBuffer(FSFile* file) : end(buffer), pos(buffer), file(file)
{
    if (file)
        fill();
}

FSReadBuffer::~FSReadBuffer()
{
    delete file;
}

void FSReadBuffer::fill()
{
    int32_t count = file->read(buffer, bufferSize);
    // A failing read counts as the end of the data.
    if (count < 0)
        count = 0;
    if (count > bufferSize)
        count = bufferSize;
    pos = buffer;
    end = buffer + count;
}

int FSReadBuffer::nextByte()
{
    if (pos == end) {
        if (!file)
            return -1;
        fill();
        if (pos == end)
            return -1;
    }
    uint8_t byte = *pos++;
    return byte == 0xFF ? -1 : byte;
}

int32_t FSReadBuffer::readLine(char* out, int32_t size)
{
    if (size < 1 || !out)
        return 0;
    int32_t count = 0;
    while (count < size - 1) {
        int byte = nextByte();
        if (byte < 0 || byte == '\n')
            break;
        out[count++] = char(byte);
    }
    out[count] = 0;
    // A NUL inside the line cuts it there, as the callers read it as a text.
    int32_t length = 0;
    while (length < count && out[length])
        ++length;
    return length;
}
