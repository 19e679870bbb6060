/*
 * Stores events as integer vectors: type, value, then view ids. recordInputEvent appends to the
 * global list while recording is on, and loadRecordedEvents parses a text script into the same
 * form. startInputRecording empties the list before turning recording on.
 */
#include "game/ui/InputRecorder.h"

#include "functional/fs/FSFile.h"
#include "functional/fs/FSRootSystem.h"
#include "game/ui/IGViewBase.h"

#include <cstring>
#include <string>

bool inputRecording = false;
std::list<RecordedEvent> recordedEvents;

namespace {

constexpr size_t blockSize = 1024;
constexpr size_t maxLineLength = 127;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

void parseLine(std::list<RecordedEvent>& out, const std::string& line, bool& ended)
{
    size_t i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    size_t start = i;
    while (i < line.size() && line[i] != '\0' && !isBlank(line[i]) && line[i] != '\n')
        ++i;
    // The first word is the event name; a blank line yields no record.
    std::string word = line.substr(start, i - start);
    if (word.empty())
        return;
    if (word == "end") {
        ended = true;
        return;
    }
    RecordedEvent record;
    // Unknown words give type 0.
    record.push_back(word == "press" ? 1 : word == "release" ? 2 : word == "wheel" ? 3 : 0);
    while (i < line.size() && line[i] != '\0') {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        if (i >= line.size() || line[i] == '\0')
            break;
        // No check of the characters: each adds its code minus '0', so '-' counts as -3.
        // Unsigned arithmetic: long numbers wrap instead of overflowing.
        uint32_t value = 0;
        while (i < line.size() && line[i] != '\0' && !isBlank(line[i]))
            value = value * 10u + uint32_t(int32_t(line[i++]) - 48);
        record.push_back(int32_t(value));
    }
    out.push_back(std::move(record));
}

} // namespace

void recordInputEvent(IGViewBase* view, int32_t type, int32_t value)
{
    std::vector<int32_t> ids;
    // Ids are collected from the receiver upward, stopping below the root, then stored reversed. A
    // view with id 7 inside a dialog with id 4 gives {type, value, 4, 7}.
    for (IGViewBase* v = view; v && v != view->environment; v = v->parent)
        ids.push_back(v->id);
    if (!inputRecording)
        return;
    RecordedEvent record{type, value};
    record.insert(record.end(), ids.rbegin(), ids.rend());
    recordedEvents.push_back(std::move(record));
}

void startInputRecording()
{
    recordedEvents.clear();
    inputRecording = true;
}

// Leaves out untouched when there is no root system or no such file.
void loadRecordedEvents(std::list<RecordedEvent>& out, const char* name)
{
    if (!theRootSystem)
        return;
    FSFile* file = theRootSystem->open(name);
    if (!file)
        return;
    std::string line;
    bool ended = false;
    char block[blockSize];
    int32_t got;
    // Reads 1024-byte blocks; a line can span blocks because it builds up in line.
    while (!ended && (got = file->read(block, int32_t(blockSize))) > 0) {
        for (int32_t k = 0; k < got && !ended; ++k) {
            if (block[k] == '\n') {
                parseLine(out, line, ended);
                line.clear();
                continue;
            }
            line.push_back(block[k]);
            // A line of 127 characters is parsed at once, and the rest of it starts a new line.
            if (line.size() == maxLineLength) {
                parseLine(out, line, ended);
                line.clear();
            }
        }
    }
    // A last line without a newline is still parsed.
    if (!ended && !line.empty())
        parseLine(out, line, ended);
    delete file;
}
