/*
 * Looks up a user-visible text by id and trims blanks from strings. The low 16 bits of the id pick
 * an entry named "stab:" plus the id shifted right by four, and the low four bits pick one of 16
 * texts in it. Each entry starts with a 64-byte header of sixteen little-endian 32-bit end
 * offsets, counted from just after the header. Text i runs from the end of text i-1 (0 for i = 0)
 * to its own end. Every result, including the empty text, lives in one static buffer, so each call
 * overwrites what earlier calls returned.
 */
#include "functional/fs/StringTable.h"

#include "functional/fs/FSFile.h"
#include "functional/fs/FSRootSystem.h"
#include "functional/fs/LittleEndian.h"
#include "functional/framework/Log.h"

#include <cstdio>
#include <memory>

namespace {

constexpr int32_t headerSize = 64;
// Longer texts are cut to this length, so the text and its NUL always fit in resultBuffer.
constexpr uint32_t maxTextLength = 8191;

char resultBuffer[maxTextLength + 1];

// Writes the NUL into the shared buffer itself, so an empty result also blanks any text an earlier
// call returned.
const char* emptyText()
{
    resultBuffer[0] = 0;
    return resultBuffer;
}

} // namespace

const char* loadTableString(unsigned id)
{
    unsigned id16 = id & 0xFFFF;
    if (id16 == 0)
        return emptyText();

    char name[16];
    // For example, id 0x1234 opens entry "stab:00000123" and reads text 4 from it.
    std::snprintf(name, sizeof name, "stab:%08x", id16 >> 4);
    std::unique_ptr<FSFile> file(theRootSystem ? theRootSystem->open(name) : nullptr);
    if (!file) {
        logDataMissingNumber(1, int(id16));
        return emptyText();
    }

    uint8_t header[headerSize];
    if (file->read(header, headerSize) != headerSize) {
        logPrintf("String table %s: header cut short.\n", name);
        return emptyText();
    }
    unsigned index = id16 & 0xF;
    // Index 0 starts at offset 0; any other index starts where the previous text ends, so texts
    // are packed back to back.
    uint32_t start = index == 0 ? 0 : readLE32(header, 4 * (index - 1));
    uint32_t end = readLE32(header, 4 * index);
    if (end < start) {
        logPrintf("String table %s: text %u ends before it starts.\n", name, index);
        return emptyText();
    }
    uint32_t length = end - start;
    if (length > maxTextLength)
        length = maxTextLength;
    if (length == 0)
        return emptyText();

    // The value that seek returns for (0, 2) is taken as the entry size; a text whose end lies
    // past the data after the header is rejected.
    int32_t entrySize = file->seek(0, 2);
    if (entrySize < headerSize || end > uint32_t(entrySize - headerSize)) {
        logPrintf("String table %s: text %u lies past the entry.\n", name, index);
        return emptyText();
    }
    if (file->seek(int32_t(headerSize + start), 0) != int32_t(headerSize + start))
        return emptyText();
    int32_t done = file->read(resultBuffer, int32_t(length));
    if (done < 0)
        done = 0;
    // Clamps whatever read reports to the range from 0 to length, so the NUL always lands inside
    // the buffer.
    if (uint32_t(done) > length)
        done = int32_t(length);
    resultBuffer[done] = 0;
    return resultBuffer;
}

// For example, "  ab \t" gives "ab", and a string of only blanks and tabs gives the empty string.
std::string trimString(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

void assignTrimmed(std::string& target, const std::string& text)
{
    // Trimming into a temporary first lets target and text be the same string.
    std::string trimmed = trimString(text);
    target = std::move(trimmed);
}
