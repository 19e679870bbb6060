/*
 * The robber placer panel, a PlacerBase working for the robber player. Its list offers the
 * properties of the robber player's party. Where the player already owns a class-2 unit of the
 * fort or camp type, that type is left out. Any option only restarts the panel, and a refresh
 * refills the list for the robber player.
 */
#include "game/editor/tools/robber/RobberPlacer.h"

#include "functional/framework/Trace.h"
#include "functional/fs/StringTable.h"
#include "game/editor/EditorEnvironment.h"
#include "game/session/GameSession.h"
#include "game/ui/IGCoolButton.h"

RobberPlacer::RobberPlacer(Rect r, EditorEnvironment* environment) : PlacerBase(r, environment, false)
{
    TraceScope scope("RobberPlacer::RobberPlacer");
    caption = loadTableString(41111);
    optionValue = 0;
    placingPlayer = RobberPlayer;
    fillList();
    restart();
    // Both option toggles start off.
    setToggle(optionToggle0, Toggle::Off, 0, false);
    setToggle(optionToggle1, Toggle::Off, 0, false);
    setToolInfo("ei_robbers.tga", loadTableString(47043));
}

RobberPlacer::~RobberPlacer()
{
    if (frame && frame->robberPanel == this)
        frame->robberPanel = nullptr;
    leavePanel(robberPanelRect);
}

void RobberPlacer::onOptional(int32_t)
{
    TraceScope scope("RobberPlacer::onOptional");
    restart();
}

void RobberPlacer::doRefresh()
{
    refill(RobberPlayer);
}

void RobberPlacer::fillList()
{
    TraceScope scope("RobberPlacer::fillList");
    // The list is emptied first, so without a session or database it stays empty.
    clearEntries();
    GameSession* s = session();
    if (!s || !s->database)
        return;
    DataBase& db = *s->database;
    const RecordHandle player = s->getPlayer(placingPlayer);
    // Without a player handle the party is 0 as well.
    const RecordHandle party = player ? s->getPlayersParty(player) : 0;
    bool hasA = false, hasB = false;
    for (RecordHandle u : db.children(player, s->relations.Player2Unit)) {
        const RecordHandle p = db.getParent(u, s->relations.Property2Unit);
        // Only units whose property has object class 2 count as an existing fort or camp.
        if (objectClass(p) != 2)
            continue;
        if (isOfType(p, types::RobberFort))
            hasA = true;
        else if (isOfType(p, types::RobberCamp))
            hasB = true;
    }
    for (RecordHandle p : db.children(party, s->relations.Party2Property)) {
        // A fort type is skipped only if a fort was found, a camp type only if a camp was found;
        // every other property of the party is listed.
        if ((hasA && isOfType(p, types::RobberFort)) || (hasB && isOfType(p, types::RobberCamp)))
            continue;
        addEntry(typeName(p), captionOf(p));
    }
}
