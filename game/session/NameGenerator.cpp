/*
 * Keeps the syllable ranges per party type and name kind and builds names from them.
 * registerSyllables appends ranges in call order, and generateName packs party type, kind and seed
 * into an id. getName unpacks that id, seeds the program's generator and joins one random text of
 * each range in order, so equal ranges give equal names.
 */
#include "game/session/NameGenerator.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/fs/StringTable.h"
#include "functional/random/CRandom.h"

GameSession::NameGenerator nameGenerator;

void GameSession::NameGenerator::clear()
{
    TraceScope scope("GameSession::NameGenerator::clear");
    ranges.clear();
}

void GameSession::NameGenerator::registerSyllables(uint32_t partyType, uint32_t kind, const SyllableRange& range)
{
    TraceScope scope("GameSession::NameGenerator::registerSyllables");
    if (range.first == 0 || range.last == 0)
        return;
    if (range.last < range.first) {
        logPrintf("4000 .gamesession: Syllable range %u..%u of party type %u ends before it starts; ignored.\n",
                  unsigned(range.first), unsigned(range.last), partyType);
        return;
    }
    ranges[(partyType << 16) | kind].push_back(range);
}

uint32_t GameSession::NameGenerator::generateName(uint32_t partyType, uint32_t kind, uint32_t index)
{
    // Kinds 0 and 1 both pack as bit 0; party 2, kind 2 and index 5 give (2 << 13) | (1 << 12) | 5
    // = 20485.
    const uint32_t k = kind != 0 ? kind - 1 : 0;
    return (partyType << 13) | (k << 12) | index;
}

std::string GameSession::NameGenerator::getName(uint32_t nameId) const
{
    TraceScope scope("GameSession::NameGenerator::getName");
    std::string name;
    // Unpacking 20485 gives key (2 << 16) | 2 and seed 5.
    const uint32_t key = (((nameId >> 13) & 7) << 16) | (((nameId >> 12) & 1) + 1);
    auto it = ranges.find(key);
    if (it == ranges.end())
        return name;
    crtSrand(nameId & 0xFFF);
    for (const SyllableRange& range : it->second) {
        const uint32_t r = uint32_t(crtRand());
        const uint16_t id = uint16_t(range.first + r % (uint32_t(range.last) - range.first + 1));
        name += loadTableString(id);
    }
    return name;
}
