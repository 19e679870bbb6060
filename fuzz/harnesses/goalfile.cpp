// The goal definition file, read as the mission goal dialogs read it, and
// the sample mission's goal expressions run through what it defines.
#include "fuzz/FuzzHarness.h"

#include "game/goals/MissiongoalParser.h"
#include "tests/fixtures/MemoryArchive.h"

#include <list>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzOverlay().put(FuzzText, "ZK3missiongoals.txt", FuzzBytes(data, data + size));
    MissiongoalParser parser;
    if (!parser.loadGoals())
        return 0;
    const std::string expression = "and (  less (count-units-under-motivation(4, 30),2 ),  has-invented(4, Plough1),  "
                                   "was-unit-destroyed([12]), greater (count-buildings(4),3 ))";
    GoalList list;
    parser.parse_fill(expression, &list);
    std::vector<std::list<GoalCaption>> captions;
    parser.extractGoalsNice(expression, captions, false, nullptr);
    return 0;
}

void makeFuzzSeeds(const std::function<void(const FuzzBytes&)>& add)
{
    add(readFuzzEntry(fuzzSampleArchive("zk3.ca"), FuzzText, "ZK3missiongoals.txt"));
}
