/*
 * Builds the statistics dialog from its dialog file and fills it once, in the constructor. For
 * each type key that leads to a unit type the player owns units of, a line "name (count)" goes to
 * the unit or the building store, chosen by the properties' unit class. The two counters take the
 * player's character and building counts from its record. The opening placer panel is inactive
 * while the dialog lives; the destructor reactivates it, clears its back pointer and unbinds both
 * lists from the stores this dialog owns.
 */
#include "game/editor/EIGStatistics.h"

#include "functional/dialog/DialogSymbolTable.h"
#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/fs/StringTable.h"
#include "game/core/CommandMap.h"
#include "game/dialogs/DialogLoader.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/tools/placer/PlacerBase.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"
#include "game/ui/IGCounter.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGListBox.h"
#include "game/ui/SkinColours.h"

namespace {

constexpr const char* DialogFile = "eigstatistics.dlg";

// The store is a member of the dialog, so the list must be unbound before the dialog goes, which
// the destructor does. A missing control is skipped.
void bind(IGListBox* list, IGListItemStore& store)
{
    if (!list)
        return;
    list->setItemStore(&store);
    list->setShowFrame(true, ListFrameColour);
    list->setSelection(0);
}

// A list with no lines is hidden and made inactive instead of shown empty; a list with lines is
// left as it is.
void hideWhenEmpty(IGListBox* list, const IGListItemStore& store)
{
    if (list && store.getItemCount() == 0) {
        list->setVisible(false);
        list->setActive(false);
    }
}

} // namespace

EIGStatistics::EIGStatistics(int32_t id, Rect r, EditorEnvironment* environment, std::list<std::string> typeKeys,
                             RecordHandle playerRecord, PlacerBase* panel)
    : EditorDialogBase(id, environment ? environment->rootView() : nullptr, r, loadTableString(60133), true, true),
      player(playerRecord), panel_(panel)
{
    TraceScope scope("EIGStatistics::EIGStatistics");
    // The panel stays inactive for the dialog's whole life; only the destructor turns it back on.
    if (panel_)
        panel_->setActive(false);
    fixedPosition = true;
    // The symbols map the dialog file's control names to the ids looked up below; they are needed
    // only while the file loads and are cleared right after.
    registerDialogSymbol("unitlist", UnitListId);
    registerDialogSymbol("buildinglist", BuildingListId);
    registerDialogSymbol("counter1", CharactersId);
    registerDialogSymbol("counter2", BuildingsId);
    // The dialog is laid out in its own coordinates, so only the size of r is used here.
    const Rect local{0, 0, r.width, r.height};
    root = loadDialog(DialogFile, this, &local);
    clearDialogSymbols();
    // Each control is null when it is absent or of another class, and every later use checks for
    // that.
    unitList = dynamic_cast<IGListBox*>(dialogControl(root, UnitListId, DialogFile));
    buildingList = dynamic_cast<IGListBox*>(dialogControl(root, BuildingListId, DialogFile));
    characters = dynamic_cast<IGCounter*>(dialogControl(root, CharactersId, DialogFile));
    buildings = dynamic_cast<IGCounter*>(dialogControl(root, BuildingsId, DialogFile));
    bind(unitList, unitItems);
    bind(buildingList, buildingItems);
    GameSession* session = environment ? environment->gameSession : nullptr;
    const std::string skipA = loadTableString(41172), skipB = loadTableString(41174);
    // Each key goes to its properties record by name index, then to the parent unit type, its Type
    // field and the player's units of that type. A key that fails any step, has no units, or
    // equals one of the two table strings adds no line.
    for (const std::string& key : typeKeys) {
        if (!session || !session->database || key == skipA || key == skipB)
            continue;
        const RecordHandle properties = session->findByNameIndex(key.c_str());
        const RecordHandle unitType =
            properties ? session->database->getParent(properties, session->relations.unitType2property) : 0;
        if (!unitType)
            continue;
        const uint16_t type = readField(session->getRecordData(unitType), Fields::UnitTypes::Type);
        std::list<uint32_t> units;
        session->getUnitsOfPlayerAndUnitType(units, player, type);
        if (units.empty())
            continue;
        const void* data = session->getRecordData(properties);
        // With three units the line reads the type's name text followed by " (3)"; the count is
        // written in base 10.
        const std::string text = std::string(loadTableString(readField(data, Fields::UnitProperties::NameTextId))) +
                                 " (" + intToString(int32_t(units.size()), 10) + ")";
        const uint8_t kind = readField(data, Fields::UnitProperties::UnitClass);
        // Class 1 goes to the unit list and class 2 to the building list; any other class is
        // logged and dropped. The store is filled even when its list control is missing, and then
        // the item gets no font.
        IGListBox* list = kind == 1 ? unitList : kind == 2 ? buildingList : nullptr;
        IGListItemStore* store = kind == 1 ? &unitItems : kind == 2 ? &buildingItems : nullptr;
        if (!store) {
            logPrintf("wrong type\n");
            continue;
        }
        store->addItem(text, -1, 0, ListItemColour, list ? list->font : nullptr, 0, nullptr, nullptr);
    }
    // Without a session or a player record the counters keep the values the dialog file gave them.
    if (session && player) {
        const void* data = session->getRecordData(player);
        if (characters)
            characters->setValue(readField(data, Fields::Players::CharacterCount), false);
        if (buildings)
            buildings->setValue(readField(data, Fields::Players::BuildingCount), false);
    }
    // Selection is set again now that the stores hold their lines; bind set it while they were
    // still empty.
    for (IGListBox* list : {unitList, buildingList})
        if (list)
            list->setSelection(0);
    hideWhenEmpty(unitList, unitItems);
    hideWhenEmpty(buildingList, buildingItems);
}

EIGStatistics::~EIGStatistics()
{
    try {
        if (panel_) {
            // Cleared only if the panel still points at this dialog, so a newer dialog the panel
            // holds is kept.
            if (panel_->statisticsDialog == this)
                panel_->statisticsDialog = nullptr;
            panel_->setActive(true);
        }
        // Refreshes the bars and the open tool panels now that the panel is active again.
        refreshEditorEnvironment(true);
        for (IGListBox* list : {unitList, buildingList})
            if (list)
                list->setItemStore(nullptr);
    } catch (...) {
        addTraceEntry("EIGStatistics::~EIGStatistics");
    }
}

// The dialog reacts to no notification; the call is only marked in the trace.
void EIGStatistics::onNotify(IGViewBase*, int32_t)
{
    TraceScope scope("EIGStatistics::onNotify");
}
