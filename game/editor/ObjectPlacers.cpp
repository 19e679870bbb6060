/*
 * Four placer panels fill their lists of placeable object types from the session database: persons
 * and buildings for the editor's current player, resources for a fixed owner, and robber
 * properties for another fixed owner. Each constructor sets the caption, list option and owning
 * player, then fills the list, updates the icon, sets up the two option toggles and writes the
 * status bar's tool text. onOptional flips the matching option flag where there is one and
 * restarts the panel. Each destructor goes through leavePanel, which saves the panel's position,
 * clears the environment's slot for it and empties the status bar tool. The player-bound placers
 * refill on refresh and delete themselves when no current player is left.
 */
#include "game/editor/ObjectPlacers.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/fs/StringTable.h"
#include "game/editor/EditorDocument.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorMapTools.h"
#include "game/gfx/GfxMgr.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"
#include "game/state/EditInGameState.h"
#include "game/core/TextVariables.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGListBox.h"

#include <list>

namespace {

// Fixed player indices passed to getPlayer; the building list skips the resource and animal
// players, and the resource and robber panels always place for their own index.
constexpr uint8_t ResourceOwner = 3;
constexpr uint8_t AnimalOwner = 2;
constexpr uint8_t RobberOwner = 12;

// Shown sets the hint and check state, Hidden only hides the button, Off hides it and also
// deactivates it.
enum class Toggle { Shown, Hidden, Off };

void setToggle(IGCoolButton* button, Toggle how, unsigned hint, bool checked)
{
    switch (how) {
    case Toggle::Shown:
        button->setHint(loadTableString(hint));
        // A check only sticks on a toggle button; a plain button is always left unchecked.
        button->checked = button->toggle && checked;
        break;
    case Toggle::Hidden:
        button->setVisible(false);
        break;
    case Toggle::Off:
        button->setVisible(false);
        button->IGViewBase::setActive(false);
        break;
    }
}

// What every placer's destructor does before the base's.
template <typename Panel>
void leavePanel(Panel* panel, Rect& remembered, Panel* EditorEnvironment::*slot)
{
    // The position goes into the rect passed in, which outlives the panel.
    remembered.x = panel->rect.x;
    remembered.y = panel->rect.y;
    // The slot is cleared only while it still points at this panel, so a different panel already
    // stored there is left alone.
    if (panel->frame && panel->frame->*slot == panel)
        panel->frame->*slot = nullptr;
    // Empties the tool text that showToolInfo or setToolInfo wrote.
    resetEditorStatusbarTool("");
}

std::string playerText(const EditInGameState* state)
{
    return editorPlayerName(state, editorActualPlayer(state));
}

} // namespace

// The session's id for the editor's current player; 0 when there is no session or that player has
// no record.
uint8_t PlayerPlacerBase::actualPlayerId() const
{
    GameSession* s = session();
    EditInGameState* state = frame ? frame->state : nullptr;
    const RecordHandle record = editorPlayerRecord(state, editorActualPlayer(state));
    return s && record ? s->getPlayerId(record) : 0;
}

void PlayerPlacerBase::doRefresh()
{
    EditInGameState* state = frame ? frame->state : nullptr;
    // With no players, or no record for the current one, the panel deletes itself and returns at
    // once; no member may be touched after that.
    if (editorPlayerCount(state) == 0 || !editorPlayerRecord(state, editorActualPlayer(state))) {
        delete this;
        return;
    }
    // Refills for whichever player is current now, then rebuilds the status text so %PLAYER% names
    // that player.
    refill(actualPlayerId());
    // toolIcon is set only once showToolInfo has run, so there is an icon and text id to repeat.
    if (toolIcon)
        showToolInfo(toolIcon, statusTextId);
}

void PlayerPlacerBase::showToolInfo(const char* icon, unsigned textId)
{
    // Kept so doRefresh can rebuild the same text for a new player.
    toolIcon = icon;
    statusTextId = textId;
    // The table text may hold %PLAYER%, which expandTextVariables replaces with the current
    // player's name.
    setTextVariable("%PLAYER%", playerText(frame ? frame->state : nullptr));
    std::string text = loadTableString(textId);
    expandTextVariables(text);
    setToolInfo(icon, text);
}

UnitPlacer::UnitPlacer(Rect r, EditorEnvironment* environment) : PlayerPlacerBase(r, environment, false)
{
    TraceScope scope("UnitPlacer::UnitPlacer");
    caption = loadTableString(41102);
    optionValue = 0;
    // placingPlayer must be set before fillList, which reads it.
    placingPlayer = actualPlayerId();
    fillList();
    updateIcon();
    // The first toggle shows the unit option; the second is hidden and deactivated.
    setToggle(optionToggle0, Toggle::Shown, 41180, unitOption);
    setToggle(optionToggle1, Toggle::Off, 0, false);
    showToolInfo("ei_units.tga", 47042);
}

UnitPlacer::~UnitPlacer()
{
    leavePanel<UnitPlacer>(this, unitPanelRect, &EditorEnvironment::unitPanel);
}

// Only toggle 0 has an option; any other value just restarts.
void UnitPlacer::onOptional(int32_t which)
{
    TraceScope scope("UnitPlacer::onOptional");
    if (which == 0)
        unitOption = !unitOption;
    restart();
}

// Refuses a type-231 property once countUnitsOfType reports any for the player, types 228 and 178
// always, type 44 while the player has a king, and type-77 properties at tech level 1.
bool UnitPlacer::isTypePlaceable(uint32_t typeId, RecordHandle properties) const
{
    GameSession* s = session();
    if (!s)
        return false;
    const RecordHandle player = s->getPlayer(placingPlayer);
    const int tech = s->getTechlevel(player);
    int sites = 0, others = 0;
    // Only the returned count is used; the two counters it fills are ignored.
    const int count = s->countUnitsOfType(sites, others, 231, player);
    if (isOfType(properties, 231) && count != 0)
        return false;
    if (typeId == 228 || typeId == 178)
        return false;
    if (typeId == 44 && s->getPlayersKing(player))
        return false;
    if (tech == 1 && isOfType(properties, 77))
        return false;
    return true;
}

void UnitPlacer::fillList()
{
    TraceScope scope("UnitPlacer::fillList");
    // Emptied first, so a missing session, player or party leaves an empty list.
    clearEntries();
    GameSession* s = session();
    if (!s || !s->database)
        return;
    const RecordHandle player = s->getPlayer(placingPlayer);
    const RecordHandle party = player ? s->getPlayersParty(player) : 0;
    if (!party)
        return;
    DataBase& db = *s->database;
    for (RecordHandle p = db.firstChild(party, s->relations.Party2Property); p;
         p = db.nextChild(p, s->relations.Party2Property)) {
        // Only class-1 properties that the player's tech level limits and build rights allow are
        // considered.
        if (objectClass(p) != 1 || !s->checkTechlevelLimits(player, p) ||
            !s->mayPlayerBuild(player, uint16_t(typeIdOf(p)), true))
            continue;
        // The property's type id is resolved to its unit type record, whose unitType2property
        // parent gives the base type t; any missing link gives t 0, which matches none of the
        // person numbers.
        const uint16_t id = readField(s->getRecordData(p), Fields::UnitProperties::TypeId);
        const RecordHandle byId = s->findUnitTypeRecord(id);
        const RecordHandle owner = byId ? db.getParent(byId, s->relations.unitType2property) : 0;
        const uint32_t t = owner ? readField(s->getRecordData(owner), Fields::UnitTypes::Type) : 0;
        // Counts as a person when the property is of one of these types or its base type is one of
        // these numbers.
        const bool person = isOfType(p, 1027) || isOfType(p, 1009) || t == 72 || t == 78 || t == 76 || t == 44 ||
                            isOfType(p, 231);
        if (person && isTypePlaceable(t, p))
            addEntry(typeName(p), captionOf(p));
    }
}

CBuildingPlacer::CBuildingPlacer(Rect r, EditorEnvironment* environment) : PlayerPlacerBase(r, environment, false)
{
    TraceScope scope("CBuildingPlacer::CBuildingPlacer");
    caption = loadTableString(41117);
    optionValue = 0;
    // As with units, the owning player must be known before the list is filled.
    placingPlayer = actualPlayerId();
    fillList();
    updateIcon();
    setToggle(optionToggle0, Toggle::Shown, 41175, buildingOptionB);
    setToggle(optionToggle1, Toggle::Hidden, 0, false);
    showToolInfo("ei_buildings.tga", 47041);
}

CBuildingPlacer::~CBuildingPlacer()
{
    leavePanel<CBuildingPlacer>(this, buildingPanelRect, &EditorEnvironment::buildingPanel);
}

// Toggle 0 flips buildingOptionB and toggle 1 buildingOptionA, though the constructor hides toggle
// 1.
void CBuildingPlacer::onOptional(int32_t which)
{
    TraceScope scope("CBuildingPlacer::onOptional");
    if (which == 0)
        buildingOptionB = !buildingOptionB;
    else if (which == 1)
        buildingOptionA = !buildingOptionA;
    restart();
}

// Refuses the seven listed types outright, type 82 while the player has a palace, and type 241 for
// race 3 below or above tech level 3.
bool CBuildingPlacer::checkPalace(uint32_t typeId, RecordHandle) const
{
    TraceScope scope("CBuildingPlacer::checkPalace");
    GameSession* s = session();
    if (!s || !s->database)
        return false;
    const RecordHandle player = s->getPlayer(placingPlayer);
    const RecordHandle tribe = player ? s->database->firstChild(player, s->relations.player2tribe) : 0;
    const auto* data = static_cast<const uint8_t*>(s->getRecordData(tribe));
    // Race is the little-endian 16-bit value at bytes 2 and 3 of the tribe record divided by 100;
    // for example bytes 0x2C, 0x01 give 300, so race 3. No tribe data gives race 0.
    const unsigned race = data ? unsigned(data[2] | data[3] << 8) / 100 : 0;
    const int tech = s->getTechlevel(player);
    for (uint32_t never : {83u, 84u, 114u, 115u, 238u, 236u, 237u})
        if (typeId == never)
            return false;
    if (typeId == 82 && s->getPlayersPalace(player))
        return false;
    if (race == 3 && typeId == 241 && tech != 3)
        return false;
    return true;
}

void CBuildingPlacer::fillList()
{
    TraceScope scope("CBuildingPlacer::fillList");
    clearEntries();
    GameSession* s = session();
    if (!s || !s->database)
        return;
    const RecordHandle player = s->getPlayer(placingPlayer);
    const auto* name = static_cast<const char*>(s->getRecordData(player));
    logPrintf("filling building list for player %s\n", name ? name : "");
    // The resource and animal players, and a missing player, get an empty building list.
    if (!player || player == s->getPlayer(ResourceOwner) || player == s->getPlayer(AnimalOwner))
        return;
    const RecordHandle party = s->getPlayersParty(player);
    if (!party)
        return;
    DataBase& db = *s->database;
    // The 1006 and 1007 properties are held back and appended after the loop, so they end the list
    // in that order; when several match, only the last of each kind is kept.
    RecordHandle wallA = 0, wallB = 0;
    for (RecordHandle p = db.firstChild(party, s->relations.Party2Property); p;
         p = db.nextChild(p, s->relations.Party2Property)) {
        const uint32_t t = typeIdOf(p);
        // Type-6 properties are never listed.
        if (!s->checkTechlevelLimits(player, p) || !s->mayPlayerBuild(player, uint16_t(t), true) || isOfType(p, 6))
            continue;
        if (isOfType(p, 1006)) {
            wallA = p;
            continue;
        }
        if (isOfType(p, 1007)) {
            wallB = p;
            continue;
        }
        // Only class-2 properties that pass checkPalace are listed.
        if (objectClass(p) == 2 && checkPalace(t, p))
            addEntry(typeName(p), captionOf(p));
    }
    for (RecordHandle wall : {wallA, wallB})
        if (wall)
            addEntry(typeName(wall), captionOf(wall));
}

ResourcePlacer::ResourcePlacer(Rect r, EditorEnvironment* environment) : PlacerBase(r, environment, true)
{
    TraceScope scope("ResourcePlacer::ResourcePlacer");
    caption = loadTableString(41108);
    // Starts from placerOptionSelection, whereas the other placers start at 0; fillList picks its
    // list by this value.
    optionValue = placerOptionSelection;
    statisticsButton->setVisible(false);
    // Set before fillList, like the player placers, but to the fixed resource owner.
    placingPlayer = ResourceOwner;
    fillList();
    updateIcon();
    setToggle(optionToggle0, Toggle::Shown, 11214, resourceTerrainOption);
    setToggle(optionToggle1, Toggle::Off, 0, false);
    setToolInfo("ei_resources.tga", loadTableString(47040));
}

ResourcePlacer::~ResourcePlacer()
{
    // An exception while leaving is written to the trace instead of escaping the destructor.
    try {
        leavePanel<ResourcePlacer>(this, resourcePanelRect, &EditorEnvironment::resourcePanel);
    } catch (...) {
        addTraceEntry("ResourcePlacer::~ResourcePlacer");
    }
}

void ResourcePlacer::onOptional(int32_t which)
{
    TraceScope scope("ResourcePlacer::onOptional");
    if (which == 0)
        resourceTerrainOption = !resourceTerrainOption;
    restart();
}

// Always refills for the fixed owner and, unlike the player placers, never deletes itself.
void ResourcePlacer::doRefresh()
{
    TraceScope scope("ResourcePlacer::doRefresh");
    refill(ResourceOwner);
}

void ResourcePlacer::fillList()
{
    TraceScope scope("ResourcePlacer::fillList");
    clearEntries();
    GameSession* s = session();
    if (!s || !s->database)
        return;
    DataBase& db = *s->database;
    // Option 0 lists every unit property of classes 5 to 9, except types 234 and 235, that has a
    // graphics group.
    if (optionValue == 0) {
        const uint32_t table = s->tables.UnitProperties;
        for (RecordHandle p = db.firstRecord(table); p; p = db.nextRecord(table, p)) {
            const uint8_t cls = objectClass(p);
            if (cls < 5 || cls > 9 || isOfType(p, 234) || isOfType(p, 235))
                continue;
            const uint16_t id = readField(s->getRecordData(p), Fields::UnitProperties::TypeId);
            // The group key is the type id's low 10 bits moved to the top of 32 bits; for example
            // id 0x405 keeps 5 and asks for 5 << 22, which is 0x01400000.
            if (!s->gfxMgr || !s->gfxMgr->getGroup(uint32_t(id & 0x3FF) << 22))
                continue;
            const std::string text = captionOf(p);
            // An empty caption falls back to the type name.
            addEntry(typeName(p), text.empty() ? typeName(p) : text);
            // Colours the entry just added, which is always the last one.
            typeItems.setItemColor(typeItems.getItemCount() - 1, 0xFFFF);
        }
        return;
    }
    // Any other option lists the unit types under supertype 1053 by name and table text; ids with
    // no type record are skipped.
    std::list<uint32_t> types;
    s->getTypesFromSupertype(types, 1053, false, true);
    for (uint32_t v : types) {
        const RecordHandle unitType = s->findUnitType(v);
        if (!unitType)
            continue;
        const void* data = s->getRecordData(unitType);
        addEntry(readText(data, Fields::UnitTypes::Name), loadTableString(readField(data, Fields::UnitTypes::TextId)));
    }
}

RobberPlacer::RobberPlacer(Rect r, EditorEnvironment* environment) : PlacerBase(r, environment, false)
{
    TraceScope scope("RobberPlacer::RobberPlacer");
    caption = loadTableString(41111);
    optionValue = 0;
    // Always places for the fixed robber owner.
    placingPlayer = RobberOwner;
    fillList();
    updateIcon();
    setToggle(optionToggle0, Toggle::Off, 0, false);
    setToggle(optionToggle1, Toggle::Off, 0, false);
    setToolInfo("ei_robbers.tga", loadTableString(47043));
}

RobberPlacer::~RobberPlacer()
{
    leavePanel<RobberPlacer>(this, robberPanelRect, &EditorEnvironment::robberPanel);
}

// There are no options here; every notice only restarts the panel.
void RobberPlacer::onOptional(int32_t)
{
    TraceScope scope("RobberPlacer::onOptional");
    restart();
}

void RobberPlacer::doRefresh()
{
    refill(RobberOwner);
}

void RobberPlacer::fillList()
{
    TraceScope scope("RobberPlacer::fillList");
    clearEntries();
    GameSession* s = session();
    if (!s || !s->database)
        return;
    DataBase& db = *s->database;
    const RecordHandle player = s->getPlayer(placingPlayer);
    const RecordHandle party = player ? s->getPlayersParty(player) : 0;
    // Records whether the robber player already owns a class-2 unit of property 194 or 237; such a
    // property is then left out of the list.
    bool hasA = false, hasB = false;
    for (RecordHandle u = player ? db.firstChild(player, s->relations.Player2Unit) : 0; u;
         u = db.nextChild(u, s->relations.Player2Unit)) {
        // Each unit's property is its Property2Unit parent.
        const RecordHandle p = db.getParent(u, s->relations.Property2Unit);
        if (objectClass(p) != 2)
            continue;
        if (isOfType(p, 194))
            hasA = true;
        else if (isOfType(p, 237))
            hasB = true;
    }
    // Without a player or party the loop never runs and the list stays empty.
    for (RecordHandle p = party ? db.firstChild(party, s->relations.Party2Property) : 0; p;
         p = db.nextChild(p, s->relations.Party2Property)) {
        if ((hasA && isOfType(p, 194)) || (hasB && isOfType(p, 237)))
            continue;
        addEntry(typeName(p), captionOf(p));
    }
}
