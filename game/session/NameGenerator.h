// Unit names made of syllables: for each party type and name kind a list of
// ranges of text ids; a 16-bit name id (bits 13-15 party type, bit 12 kind - 1,
// bits 0-11 the seed) always gives the same name. One process-wide instance,
// filled from the parties whenever the session binds a database.
#pragma once

#include "game/session/GameSession.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class GameSession::NameGenerator {
public:
    struct SyllableRange {
        uint16_t first;
        uint16_t last;
    };

    void clear();
    // Ignores a range with an id 0 and, with a log line, one whose last id is
    // below its first.
    void registerSyllables(uint32_t partyType, uint32_t kind, const SyllableRange& range);
    static uint32_t generateName(uint32_t partyType, uint32_t kind, uint32_t index);
    // Reseeds the program's random generator with the id's seed; empty for a
    // party type and kind without ranges.
    std::string getName(uint32_t nameId) const;

    bool empty() const { return ranges.empty(); }

private:
    std::map<uint32_t, std::vector<SyllableRange>> ranges; // key (party type << 16) | kind
};

extern GameSession::NameGenerator nameGenerator;
