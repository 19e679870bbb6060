// The started editor on the packed sample data with a player 4 of the first
// party, units made on its map, and the unit dialog opened the way a map
// selection opens it; clicks go to the dialog's controls as mouse presses.
#pragma once

#include "fixtures/StartedEditor.h"

#include "game/dialogs/EIGUnitDialog.h"
#include "game/ui/MouseAnimation.h"
#include "game/map/MapStore.h"
#include "game/map/TerrainConditions.h"
#include "game/session/RecordFields.h"
#include "game/state/EIGMapView.h"
#include "game/ui/IGButton.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGListItemStore.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct UnitDialogRig : StartedEditorState {
    // Sample-data type ids.
    static constexpr uint32_t Settler = types::Settler, Woodcutter = types::Woodcutter, King = types::King,
                              Spouse = types::Spouse, Son = types::Son, Daughter = types::Daughter;
    static constexpr uint32_t Sheep = types::Sheep, Hut = types::Hut, House = types::House,
                              Storehouse = types::Storehouse, WoodcutterHut = types::WoodcutterHut,
                              IronVein = types::IronVein;

    void SetUp() override
    {
        StartedEditorState::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(session->newPlayer(4, 100, "North", false, 1, 0, false), 0u);
        state->fillPlayerData();
        ASSERT_NE(state->getMapView(), nullptr);
        // The cursor animations, which show whether the dialog waits for a pick.
        ArchiveEntry* entry = nullptr;
        ASSERT_TRUE(archive->openEntry(makeArchiveTag('a', 'n', 'i', 'm'), "rscursor", &entry) && entry);
        loadMouseAnimation(entry);
        entry->release();
        resetMouseAnimation();
        // Dry land everywhere, so that free cells are found around the units.
        uint32_t land = 16;
        for (uint32_t t = 0; t < 16 && land == 16; ++t)
            if (terrainTypeConditions[t] != TerrainCondition::Undefined && (terrainTypeConditions[t] & TerrainCondition::Land) &&
                !(terrainTypeConditions[t] & 0x52F))
                land = t;
        ASSERT_LT(land, 16u);
        uint32_t* words = session->mapStore.getTerrainWords();
        for (uint32_t i = 0; i < MapStore::CellCount; ++i)
            words[i] = land << TerrainBits::TypeShift;
    }
    void TearDown() override
    {
        if (state)
            state->closeUnitDialog();
        freeMouseAnimation();
        StartedEditorState::TearDown();
    }

    RecordHandle make(uint32_t type, Point<int> cell, PlayerId owner = 4)
    {
        RecordHandle props = session->getPropsIDFromType(type, 1, 0);
        if (!props)
            props = session->getPropsIDFromType(type, 0, 0);
        const RecordHandle unit = session->newUnit(owner, props, cell, 1, 0);
        EXPECT_NE(unit, 0u) << "type " << type;
        return unit;
    }
    ObjectId idOf(RecordHandle unit) const { return session->getUnitsObjectId(unit); }
    // A mine cavern's record is its properties record: its id is found on the map.
    ObjectId cavernAt(Point<int> cell) const
    {
        for (ObjectId id = ObjectId(ResourcePlayer) << 28; id < (ObjectId(ResourcePlayer) << 28) + 65536; ++id)
            if (const ObjectEntry* object = session->mapStore.getObject(id);
                object && object->x == cell.x && object->y == cell.y && ((object->typeId >> 16) & 0xF) == 7)
                return id;
        return 0;
    }
    DataBase& db() const { return *session->database; }
    const SessionRelations& rel() const { return session->relations; }

    // Selects the object alone and lets the map view answer the new selection.
    EIGUnitDialog* select(ObjectId id)
    {
        session->clearSelection();
        if (id)
            session->addSelection(id);
        state->getMapView()->createUnitDialog(false);
        return state->unitDialog;
    }
    EIGUnitDialog* open(RecordHandle unit) { return select(idOf(unit)); }

    IGViewBase* control(int32_t id) const
    {
        EIGUnitDialog* dialog = state->unitDialog;
        return dialog && dialog->dialogRoot ? dialog->dialogRoot->childFromID(id) : nullptr;
    }
    IGButton* button(int32_t id) const { return dynamic_cast<IGButton*>(control(id)); }
    IGListBox* list(int32_t id) const { return dynamic_cast<IGListBox*>(control(id)); }
    std::string caption(int32_t id) const
    {
        auto* view = dynamic_cast<IGCaptionView*>(control(id));
        return view ? view->caption : "<none>";
    }
    // A left press and release inside the control.
    void click(int32_t id)
    {
        IGViewBase* view = control(id);
        ASSERT_NE(view, nullptr) << "control " << id;
        view->onPress({2, 2}, platform::keys::MouseLeft);
        view->onRelease({2, 2}, platform::keys::MouseLeft);
    }
    // A left press and release on a row of a list.
    void pickRow(int32_t listId, int32_t row)
    {
        IGListBox* box = list(listId);
        ASSERT_NE(box, nullptr) << "list " << listId;
        const Point<int> p{4, box->marginTop + box->textDistance + row * 13 + 6};
        box->onPress(p, platform::keys::MouseLeft);
        box->onRelease(p, platform::keys::MouseLeft);
        ASSERT_EQ(box->getSelection(), row);
    }

    // New settlers come with a family of their own; this one has none.
    void leaveFamily(RecordHandle unit) { session->setUnitsFamily(0, unit); }
    RecordHandle familyOf(RecordHandle unit) const { return db().getParent(unit, rel().family2unit); }
    std::vector<RecordHandle> members(RecordHandle family) const
    {
        std::vector<RecordHandle> out;
        for (RecordHandle m = db().firstChild(family, rel().family2unit); m; m = db().nextChild(m, rel().family2unit))
            out.push_back(m);
        return out;
    }
    uint16_t typeIdOf(RecordHandle unit) const
    {
        const RecordHandle props = db().getParent(unit, rel().Property2Unit);
        return readField(session->getRecordData(props), Fields::UnitProperties::TypeId);
    }
    // A settler married to a spouse in a family of its own, with the given children.
    RecordHandle family(RecordHandle settler, std::vector<uint32_t> others)
    {
        const RecordHandle f = db().newRecord(session->tables.Families);
        session->setUnitsFamily(f, settler);
        int x = 60;
        for (uint32_t type : others)
            session->setUnitsFamily(f, make(type, {x++, 60}));
        return f;
    }
};
