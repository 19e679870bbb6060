/*
 * Lists resource-like types and places them for ResourcePlayer. With option 0 the list holds
 * properties records of classes 5 to 9 that have a graphics group. Any other option lists the
 * types under the Resources supertype by unit type name, which getListSelection resolves through
 * the unit type. The first toggle flips resourceTerrainOption, which the building placer's brush
 * reads.
 */
#include "game/editor/tools/resource/ResourcePlacer.h"

#include "functional/framework/Trace.h"
#include "functional/fs/StringTable.h"
#include "game/editor/EditorEnvironment.h"
#include "game/gfx/GfxMgr.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/SkinColours.h"

#include <algorithm>
#include <list>

ResourcePlacer::ResourcePlacer(Rect r, EditorEnvironment* environment) : PlacerBase(r, environment, true)
{
    TraceScope scope("ResourcePlacer::ResourcePlacer");
    caption = loadTableString(41108);
    // This panel keeps the shared option choice; getListSelection reads optionValue to know which
    // kind of name the list holds.
    optionValue = placerOptionSelection;
    statisticsButton->setVisible(false);
    placingPlayer = ResourcePlayer;
    // The list is filled before restart so that the first placer is armed for a real entry.
    fillList();
    restart();
    setToggle(optionToggle0, Toggle::Shown, 11214, resourceTerrainOption);
    captionToggle(47218);
    setToggle(optionToggle1, Toggle::Off, 0, false);
    setToolInfo("ei_resources.tga", loadTableString(47040));
}

ResourcePlacer::~ResourcePlacer()
{
    try {
        // The environment's pointer is cleared only while it still points at this panel.
        if (frame && frame->resourcePanel == this)
            frame->resourcePanel = nullptr;
        leavePanel(resourcePanelRect);
    } catch (...) {
        addTraceEntry("ResourcePlacer::~ResourcePlacer");
    }
}

void ResourcePlacer::onOptional(int32_t which)
{
    TraceScope scope("ResourcePlacer::onOptional");
    if (which == 0)
        resourceTerrainOption = !resourceTerrainOption;
    // Re-arms the placer after either toggle.
    restart();
}

void ResourcePlacer::doRefresh()
{
    TraceScope scope("ResourcePlacer::doRefresh");
    refill(ResourcePlayer);
}

void ResourcePlacer::fillList()
{
    TraceScope scope("ResourcePlacer::fillList");
    clearEntries();
    GameSession* s = session();
    if (!s || !s->database)
        return;
    DataBase& db = *s->database;
    if (optionValue == 0) {
        const uint32_t table = s->tables.UnitProperties;
        for (RecordHandle p = db.firstRecord(table); p; p = db.nextRecord(table, p)) {
            const uint8_t cls = objectClass(p);
            const auto unlisted = [&](uint32_t type) { return isOfType(p, type); };
            // Classes outside 5 to 9, and types in NeverListedResources, are left off the list.
            if (cls < 5 || cls > 9 || std::ranges::any_of(types::NeverListedResources, unlisted))
                continue;
            const uint16_t id = readField(s->getRecordData(p), Fields::UnitProperties::TypeId);
            // The graphics group id is the TypeId's low 10 bits shifted up by 22: TypeId 0x0405
            // gives 0x005 << 22, which is 0x01400000.
            if (!s->gfxMgr || !s->gfxMgr->getGroup(uint32_t(id & 0x3FF) << 22))
                continue;
            const std::string text = captionOf(p);
            // Falls back to the type name when the caption text is empty.
            addEntry(typeName(p), text.empty() ? typeName(p) : text);
            typeItems.setItemColor(typeItems.getItemCount() - 1, ListItemWhite);
        }
        return;
    }
    std::list<uint32_t> types;
    s->getTypesFromSupertype(types, supertypes::Resources, false, true);
    for (uint32_t v : types) {
        const RecordHandle unitType = s->findUnitType(v);
        if (!unitType)
            continue;
        const void* data = s->getRecordData(unitType);
        addEntry(readText(data, Fields::UnitTypes::Name), loadTableString(readField(data, Fields::UnitTypes::TextId)));
    }
}
