// Goal expressions as the mission's goal text holds them, read back with
// the packed goal definitions: into atoms, into goal texts, into captions.
#include "fuzz/FuzzHarness.h"

#include "game/goals/MissiongoalParser.h"

#include <cstring>
#include <list>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Mounts the packed data before the parser reads the goal definitions.
    fuzzOverlay();
    // Built once per process, while loadGoals still runs for every input; a failed load skips the
    // input.
    static MissiongoalParser parser;
    if (!parser.loadGoals())
        return 0;
    // Takes the raw bytes, embedded zero bytes included, as the expression.
    const std::string expression(reinterpret_cast<const char*>(data), size);
    GoalList list;
    // The same expression goes through all three readers in turn.
    parser.parse_fill(expression, &list);
    std::list<std::string> goals;
    parser.extractGoals(expression, goals);
    std::vector<std::list<GoalCaption>> captions;
    parser.extractGoalsNice(expression, captions, false, nullptr);
    return 0;
}

void makeFuzzSeeds(const std::function<void(const FuzzBytes&)>& add)
{
    for (const char* text : {"and (  less (count-units-under-motivation(4, 30),2 ),  has-invented(4, Plough1),  "
                             "was-unit-destroyed([117]))",
                             "or ( greater (count-buildings(4),3 ), less (count-buildings(5),1 ))",
                             " greater (count-buildings(4),3 ), destroy-opponent(5), destroyRobberFortress()",
                             "diplomatic-state(4, 5) reached-day-x(12) equal (count-resources(4, 2),100 )"})
        add(FuzzBytes(text, text + std::strlen(text)));
}
