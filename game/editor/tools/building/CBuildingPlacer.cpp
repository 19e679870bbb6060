/*
 * Fills the building placer's list with the buildings the player being edited may build: fillList
 * walks the player's party properties, holds back the palisade and rampart so they go last, and
 * asks checkPalace to drop types that may not be listed for that player. The constructor fills the
 * list once and then calls restart, and each option toggle flips its flag and calls restart.
 */
#include "game/editor/tools/building/CBuildingPlacer.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/fs/StringTable.h"
#include "game/editor/EditorEnvironment.h"
#include "game/session/GameSession.h"
#include "game/ui/IGCoolButton.h"

CBuildingPlacer::CBuildingPlacer(Rect r, EditorEnvironment* environment) : PlayerPlacerBase(r, environment, false)
{
    TraceScope scope("CBuildingPlacer::CBuildingPlacer");
    caption = loadTableString(41117);
    optionValue = 0;
    // fillList and checkPalace both read the player from placingPlayer, so it is set before the
    // list is filled.
    placingPlayer = actualPlayerId();
    fillList();
    restart();
    setToggle(optionToggle0, Toggle::Shown, 41175, buildingOptionB);
    captionToggle(47216);
    setToggle(optionToggle1, Toggle::Hidden, 0, false);
    showToolInfo("ei_buildings.tga", 47041);
}

CBuildingPlacer::~CBuildingPlacer()
{
    if (frame && frame->buildingPanel == this)
        frame->buildingPanel = nullptr;
    leavePanel(buildingPanelRect);
}

void CBuildingPlacer::onOptional(int32_t which)
{
    TraceScope scope("CBuildingPlacer::onOptional");
    // 0 flips buildingOptionB, the flag shown on optionToggle0; 1 flips buildingOptionA; any other
    // value only restarts.
    if (which == 0)
        buildingOptionB = !buildingOptionB;
    else if (which == 1)
        buildingOptionA = !buildingOptionA;
    restart();
}

bool CBuildingPlacer::checkPalace(uint32_t typeId, RecordHandle) const
{
    TraceScope scope("CBuildingPlacer::checkPalace");
    GameSession* s = session();
    if (!s || !s->database)
        return false;
    const RecordHandle player = s->getPlayer(placingPlayer);
    const RecordHandle tribe = player ? s->database->firstChild(player, s->relations.player2tribe) : 0;
    const auto* data = static_cast<const uint8_t*>(s->getRecordData(tribe));
    // The race is the tribe id divided by 100, so tribe 312 gives race 3; with no player or no
    // tribe data it is 0.
    const unsigned race = data ? unsigned(readField(data, Fields::Tribes::TribeId)) / 100 : 0;
    const int tech = s->getTechlevel(player);
    for (uint32_t never : types::NeverListedBuildings)
        if (typeId == never)
            return false;
    if (typeId == types::Palace && s->getPlayersPalace(player))
        return false;
    if (race == 3 && typeId == types::RaceThreeAtLevelThree && tech != 3)
        return false;
    // Types outside the three rules are allowed; the second argument is not read.
    return true;
}

void CBuildingPlacer::fillList()
{
    TraceScope scope("CBuildingPlacer::fillList");
    // Cleared first, so each early return below leaves an empty list.
    clearEntries();
    GameSession* s = session();
    if (!s || !s->database)
        return;
    const RecordHandle player = s->getPlayer(placingPlayer);
    const auto* name = static_cast<const char*>(s->getRecordData(player));
    logPrintf("filling building list for player %s\n", name ? name : "");
    if (!player || player == s->getPlayer(ResourcePlayer) || player == s->getPlayer(AnimalPlayer))
        return;
    const RecordHandle party = s->getPlayersParty(player);
    if (!party)
        return;
    DataBase& db = *s->database;
    // Only the last palisade and the last rampart found are kept, and they are added after every
    // other entry, palisade before rampart.
    RecordHandle wallA = 0, wallB = 0;
    for (RecordHandle p : db.children(party, s->relations.Party2Property)) {
        const uint32_t t = typeIdOf(p);
        if (!s->checkTechlevelLimits(player, p) || !s->mayPlayerBuild(player, uint16_t(t), true) || isOfType(p, supertypes::UnlistedBuildings))
            continue;
        if (isOfType(p, supertypes::Palisade)) {
            wallA = p;
            continue;
        }
        if (isOfType(p, supertypes::Rampart)) {
            wallB = p;
            continue;
        }
        // Only object class 2 is listed.
        if (objectClass(p) == 2 && checkPalace(t, p))
            addEntry(typeName(p), captionOf(p));
    }
    for (RecordHandle wall : {wallA, wallB})
        if (wall)
            addEntry(typeName(wall), captionOf(wall));
}
