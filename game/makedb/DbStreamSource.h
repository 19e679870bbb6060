// The line source of the database build: like MyStreamSource, but it hands
// each line over without a carriage return of its own, so the CR LF line ends
// of the table files are the only line ends the record reader sees.
#pragma once

#include "functional/fs/FSReadBuffer.h"
#include "functional/fs/StreamSource.h"

#include <string>

class DbStreamSource : public StreamSource {
public:
    static constexpr size_t maxLineLength = 1023;

    // A file that no mounted archive holds gives a source that delivers nothing.
    explicit DbStreamSource(const char* name);

    int32_t read(char* buffer, int32_t size) override;

    // The next line for the line-table loaders: up to a line feed (dropped) or
    // a byte 0xFF, at most maxLineLength characters, a carriage return kept.
    // False at the end of the data; a line starting with 0xFF counts as the end
    // since the buffer gives both the same signal. A NUL cuts the line short.
    bool readLine(std::string& line);

private:
    FSReadBuffer readBuffer;
};
