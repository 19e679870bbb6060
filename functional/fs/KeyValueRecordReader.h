// Reads texts made of records of "key: value" lines, one record per call. A
// line starting with a blank or tab continues the one before; an empty line
// ends a record, and an empty record means the text has ended.
#pragma once

#include "functional/fs/StreamSource.h"

#include <cstdint>
#include <map>
#include <string>

// Keys are ordered byte by byte as unsigned bytes.
using KeyValueRecord = std::map<std::string, std::string>;

class KeyValueRecordReader {
public:
    KeyValueRecordReader();
    KeyValueRecordReader(const KeyValueRecordReader&) = delete;
    KeyValueRecordReader& operator=(const KeyValueRecordReader&) = delete;

    // Empties `record` and fills it with the next record of the source's text.
    // Returns false when the record stays empty (the text has ended). A key
    // that repeats gets its values joined by one space.
    bool readRecord(StreamSource& source);

    KeyValueRecord record;

private:
    // Inline for the common case, a character already fetched: the texts
    // are read one character at a time.
    int getChar(StreamSource& source)
    {
        if (pushback == -1 && int32_t(bufferPos) < bufferCount)
            return static_cast<signed char>(buffer[bufferPos++]);
        return getCharAfterPiece(source);
    }
    int getCharAfterPiece(StreamSource& source);
    // Returns false when the logical line is empty.
    bool readLogicalLine(StreamSource& source, std::string& line);

    char buffer[2048];
    uint32_t bufferPos = 0;
    int32_t bufferCount = 0;
    int32_t pushback = -1;
};
