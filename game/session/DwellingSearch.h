// The dwelling search of many settlers in a row, while only their moving in
// changes the buildings: the candidates of a player and resident type are
// gathered once, in the order of GameSession::getBestDwelling, and the
// families of each dwelling are counted once and kept up to date, so a search
// walks a short list instead of the database. It picks what
// getBestDwelling picks, ties included.
#pragma once

#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"
#include "game/session/UnitWalks.h"

#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

// Every dwelling search's candidates: the player's dwellings the resident
// type may live in, in link order, without building sites and ruins. Calls
// visit(dwelling, capacity), capacity being the families the type shares it with.
template <typename Visit>
void forDwellingCandidates(const GameSession& session, RecordHandle player, RecordHandle residentType,
                           const Visit& visit)
{
    constexpr int32_t BuildingSiteStatus = 8;
    DataBase& db = *session.database;
    const RecordHandle gameData = db.firstRecord(session.tables.GameData);
    const int32_t ruinThreshold = readField(session.getRecordData(gameData), Fields::GameData::RuinThreshold);
    const uint32_t party = session.getPartyTypeOfPlayer(player);
    for (RecordHandle place : db.children(residentType, session.relations.who2livingplace)) {
        const RecordHandle dwellingType = db.getParent(place, session.relations.where2livingplace);
        const int capacity = readField(session.getRecordData(place), Fields::LivingPlaces::FlatCount);
        if (!dwellingType)
            continue;
        for (RecordHandle properties = session.getPropsIDFromTypeID(dwellingType, party, 0); properties;
             properties = session.getPropsIDFromTypeID(dwellingType, party, properties))
            forUnitsOfPlayer(session, properties, player, [&](RecordHandle unit) {
                if (!session.isUnitOnLivingStatus(unit, BuildingSiteStatus)
                    && session.getUnitsDestructionRate(unit) <= ruinThreshold)
                    visit(unit, capacity);
            });
    }
}

// Where a settler's dwelling search starts: at its employer, or at the map's corner without one.
inline Point<int> dwellingSearchStart(const GameSession& session, RecordHandle unit)
{
    Point<int> start{0, 0};
    if (const RecordHandle employer = session.database->getParent(unit, session.relations.Employer2Unit))
        session.getUnitsPosition(start, employer);
    return start;
}

class DwellingSearch {
public:
    explicit DwellingSearch(GameSession& session) : session(session) {}

    RecordHandle best(const Point<int>& start, RecordHandle player, RecordHandle residentType);
    // From dwellingSearchStart.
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
