/*
 * Wraps an FSReadBuffer as a stream source: read hands off to the buffer's own line reading, while
 * readLine pulls single bytes so it can stop at a line feed, at the length cap or at the buffer's
 * end signal.
 */
#include "game/makedb/DbStreamSource.h"

DbStreamSource::DbStreamSource(const char* name)
    : readBuffer(name)
{
}

int32_t DbStreamSource::read(char* buffer, int32_t size)
{
    return readBuffer.readLine(buffer, size);
}

bool DbStreamSource::readLine(std::string& line)
{
    line.clear();
    bool afterNul = false;
    for (size_t taken = 0; taken < maxLineLength; ++taken) {
        int c = readBuffer.nextByte();
        if (c < 0)
            return taken > 0;
        if (c == '\n')
            return true;
        if (c == 0)
            afterNul = true;
        if (!afterNul)
            line.push_back(static_cast<char>(c));
    }
    return true;
}
