/*
 * Panel listing the person types a chosen player may place, built from that player's party
 * properties and narrowed by tech level, build rights and per-type limits. The constructor sets
 * the caption, picks the actual player, fills the list and restarts, then sets up the option
 * toggles. Toggling option 0 flips unitOption and restarts. The destructor clears the frame's
 * pointer to this panel and leaves with the panel's rectangle.
 */
#include "game/editor/tools/unit/UnitPlacer.h"

#include "functional/framework/Trace.h"
#include "functional/fs/StringTable.h"
#include "game/editor/EditorEnvironment.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"
#include "game/ui/IGCoolButton.h"

UnitPlacer::UnitPlacer(Rect r, EditorEnvironment* environment) : PlayerPlacerBase(r, environment, false)
{
    TraceScope scope("UnitPlacer::UnitPlacer");
    caption = loadTableString(41102);
    optionValue = 0;
    // Must be set before fillList, which with isTypePlaceable reads it.
    placingPlayer = actualPlayerId();
    fillList();
    restart();
    setToggle(optionToggle0, Toggle::Shown, 41180, unitOption);
    captionToggle(47217);
    setToggle(optionToggle1, Toggle::Off, 0, false);
    showToolInfo("ei_units.tga", 47042);
}

UnitPlacer::~UnitPlacer()
{
    if (frame && frame->unitPanel == this)
        frame->unitPanel = nullptr;
    leavePanel(unitPanelRect);
}

void UnitPlacer::onOptional(int32_t which)
{
    TraceScope scope("UnitPlacer::onOptional");
    // Only option 0 changes a value; any option restarts.
    if (which == 0)
        unitOption = !unitOption;
    restart();
}

bool UnitPlacer::isTypePlaceable(uint32_t typeId, RecordHandle properties) const
{
    GameSession* s = session();
    if (!s)
        return false;
    const RecordHandle player = s->getPlayer(placingPlayer);
    const int tech = s->getTechlevel(player);
    int sites = 0, others = 0;
    // sites and others are filled by the call and not read here; only the returned count is used.
    const int count = s->countUnitsOfType(sites, others, types::OnlyOneAtATime, player);
    // While the player has any OnlyOneAtATime unit, every type of that kind is refused.
    if (isOfType(properties, types::OnlyOneAtATime) && count != 0)
        return false;
    for (uint32_t never : types::NeverListedUnits)
        if (typeId == never)
            return false;
    // A king is refused while the player already has one.
    if (typeId == types::King && s->getPlayersKing(player))
        return false;
    // At tech level 1 types marked NotAtLevelOne are refused.
    if (tech == 1 && isOfType(properties, types::NotAtLevelOne))
        return false;
    return true;
}

void UnitPlacer::fillList()
{
    TraceScope scope("UnitPlacer::fillList");
    clearEntries();
    GameSession* s = session();
    // No session, database or party leaves the list empty, since it was cleared first.
    if (!s || !s->database)
        return;
    const RecordHandle player = s->getPlayer(placingPlayer);
    const RecordHandle party = player ? s->getPlayersParty(player) : 0;
    if (!party)
        return;
    DataBase& db = *s->database;
    for (RecordHandle p : db.children(party, s->relations.Party2Property)) {
        // Keeps only properties of object class 1 that pass the tech limits and that the player
        // may build.
        if (objectClass(p) != 1 || !s->checkTechlevelLimits(player, p) ||
            !s->mayPlayerBuild(player, uint16_t(typeIdOf(p)), true))
            continue;
        const uint16_t id = readField(s->getRecordData(p), Fields::UnitProperties::TypeId);
        const RecordHandle byId = s->findUnitTypeRecord(id);
        // The property's type id finds a unit type record, whose parent type record gives the type
        // t used below; t is 0 when a lookup fails.
        const RecordHandle owner = byId ? db.getParent(byId, s->relations.unitType2property) : 0;
        const uint32_t t = owner ? readField(s->getRecordData(owner), Fields::UnitTypes::Type) : 0;
        // Persons are civilians, knights, the listed types and OnlyOneAtATime types.
        const bool person = isOfType(p, supertypes::Civilians) || isOfType(p, supertypes::Knights) ||
                            t == types::Guard || t == types::OpenBuilding || t == types::Archer || t == types::King ||
                            isOfType(p, types::OnlyOneAtATime);
        if (person && isTypePlaceable(t, p))
            addEntry(typeName(p), captionOf(p));
    }
}
