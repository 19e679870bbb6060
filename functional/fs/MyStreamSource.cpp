/*
 * Feeds a StreamSource one line of a resource file per read.
 */
#include "functional/fs/MyStreamSource.h"

#include "functional/framework/Trace.h"

MyStreamSource::MyStreamSource(const char* name) : readBuffer(name) {}

int32_t MyStreamSource::read(char* buffer, int32_t size)
{
    TraceScope scope("MyStreamSource::read");
    int32_t count = readBuffer.readLine(buffer, size);
    // The carriage return and its NUL need two bytes past the line: with size 10, only a line of
    // at most 8 gets them.
    if (count != 0 && count <= size - 2) {
        buffer[count] = '\r';
        buffer[count + 1] = 0;
    }
    return count;
}
