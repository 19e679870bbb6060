/*
 * Splits a source's text into logical lines, joining continuation lines, and parses each as a key
 * and a value. An empty or malformed line ends the record. Characters come from a buffer refilled
 * one source read at a time, with one character of pushback for peeking past line ends.
 */
#include "functional/fs/KeyValueRecordReader.h"

namespace {

constexpr int endSignal = -1;
constexpr int refillSize = 1024;

bool isBlank(int c)
{
    return c == ' ' || c == '\t';
}

} // namespace

KeyValueRecordReader::KeyValueRecordReader() = default;

int KeyValueRecordReader::getCharAfterPiece(StreamSource& source)
{
    if (pushback != -1) {
        int c = pushback;
        pushback = -1;
        return c;
    }
    if (int32_t(bufferPos) < bufferCount)
        return static_cast<signed char>(buffer[bufferPos++]);
    int32_t count = source.read(buffer, refillSize);
    // A source must not claim more than it was offered.
    if (count <= 0 || count > refillSize) {
        // A bad or empty read leaves the buffer empty and reports the end.
        bufferPos = 0;
        bufferCount = 0;
        return endSignal;
    }
    bufferCount = count;
    bufferPos = 1;
    return static_cast<signed char>(buffer[0]);
}

bool KeyValueRecordReader::readLogicalLine(StreamSource& source, std::string& line)
{
    line.clear();
    for (;;) {
        int c;
        while ((c = getChar(source)) != '\n' && c != '\r' && c != endSignal)
            line += char(c);
        if (line.empty())
            return false;
        if (c == endSignal)
            return true;

        int c2 = getChar(source);
        // Two line feeds or two carriage returns in a row mean an empty line. The second is pushed
        // back so the next call sees it and returns false.
        if (c2 == c) {
            pushback = c2;
            return true;
        }
        // A carriage return and line feed pair, in either order, counts as one line end. d is then
        // the first character of the next line.
        int d = (c2 == '\r' || c2 == '\n') ? getChar(source) : c2;
        if (isBlank(d)) {
            // A continuation keeps the first terminator character in the line; the loop then
            // appends the blank and the rest.
            line += char(c);
            continue;
        }
        if (d != endSignal)
            pushback = d;
        return true;
    }
}

bool KeyValueRecordReader::readRecord(StreamSource& source)
{
    record.clear();
    // Each record starts from a fresh buffer and pushback, so nothing read before this call
    // carries over.
    pushback = -1;
    bufferPos = 0;
    bufferCount = 0;

    std::string line;
    while (readLogicalLine(source, line)) {
        size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0)
            break;
        size_t keyStart = 0;
        size_t keyEnd = colon;
        while (keyStart < keyEnd && isBlank(line[keyStart]))
            ++keyStart;
        while (keyEnd > keyStart && isBlank(line[keyEnd - 1]))
            --keyEnd;
        std::string key = line.substr(keyStart, keyEnd - keyStart);
        if (key.empty() || key.find_first_of(" \t") != std::string::npos)
            break;
        // The value keeps everything after the colon, leading blank included: "a: x" then "a: y"
        // gives " x  y".
        std::string value = line.substr(colon + 1);
        auto [it, added] = record.try_emplace(std::move(key), value);
        if (!added)
            it->second += " " + value;
    }
    return !record.empty();
}
