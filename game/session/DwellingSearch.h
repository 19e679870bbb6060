// The dwelling search of many settlers in a row, while only their moving in
// changes the buildings: the candidates of a player and resident type are
// gathered once, in the order of GameSession::getBestDwelling, and the
// families of each dwelling are counted once and kept up to date, so a search
// walks a short list instead of the database. It picks what
// getBestDwelling picks, ties included.
#pragma once

#include "game/session/GameSession.h"

#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

class DwellingSearch {
public:
    explicit DwellingSearch(GameSession& session) : session(session) {}

    RecordHandle best(const Point<int>& start, RecordHandle player, RecordHandle residentType);
    // From the unit's employer, or from the map's corner without one.
    RecordHandle best(RecordHandle unit);
    // GameSession::setUnitsDwelling, with the families counted again where they changed.
    void moveIn(RecordHandle unit, RecordHandle dwelling);

private:
    struct Candidate {
        Point<int> cell;
        RecordHandle dwelling;
        int capacity; // families the resident type shares the dwelling with
        size_t slot;  // its count in families
    };
    const std::vector<Candidate>& candidates(RecordHandle player, RecordHandle residentType);
    size_t slotOf(RecordHandle dwelling);
    int countFamilies(RecordHandle dwelling) const;
    void recount(RecordHandle dwelling);

    GameSession& session;
    std::map<std::pair<RecordHandle, RecordHandle>, std::vector<Candidate>> gathered;
    std::unordered_map<RecordHandle, size_t> slots;
    std::vector<int> families;
};
