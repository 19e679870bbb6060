/*
 * Reads dialog descriptions one line at a time through a file read buffer opened by name.
 */
#include "functional/dialog/DialogStreamSource.h"

DialogStreamSource::DialogStreamSource(const std::string& name) : readBuffer(name.c_str()) {}

int32_t DialogStreamSource::read(char* buffer, int32_t size)
{
    return readBuffer.readLine(buffer, size);
}
