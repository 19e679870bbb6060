// The map view rig over a session bound to the sample data's database
// definition, with unit types of one cell and of 2 x 2 cells, and the
// editor's calls of the move and erase recorded instead of made.
#pragma once

#include "MapViewRig.h"
#include "fixtures/SampleDefinitionSession.h"
#include "game/editor/UndoStack.h"
#include "game/makedb/DatabaseDefinition.h"
#include "game/mapview/EditorCalls.h"

#include <vector>

namespace mapview {

struct ToolRig : MapViewRig {
    static constexpr uint16_t unitType = 1;      // one cell, a unit
    static constexpr uint16_t houseType = 2;     // 2 x 2 cells, a building
    static constexpr uint16_t bareType = 3;      // a group but no properties record
    static constexpr uint32_t blockingBit = 0x1; // the forbidden mask of both types

    SampleDefinitionSession definition;  // mounts the staged sample definition
    CursorAnimations cursor;
    std::vector<UndoAction> undo;
    std::vector<ObjectId> removed;
    int closedDialogs = 0;
    int refreshes = 0;
    static inline ToolRig* current = nullptr;

    ToolRig()
    {
        current = this;
        EXPECT_TRUE(readDatabaseDefinition("daba:zk3MainDatabase", &session->database));
        EXPECT_TRUE(session->initDatabase());
        for (uint8_t player : {2, 3, 5})
            session->mapStore.initPlayer(player, 0);
        groups.addGroup(unitType, "unit", {0}, {opFrame(1), opHalt()});
        groups.addGroup(houseType, "house", {0}, {opFrame(1), opHalt()}, 2, 2);
        groups.addGroup(bareType, "bare", {0}, {opFrame(1), opHalt()});
        for (const char* name : {"unit", "house", "bare"})
            groups.addFrame(name, 1, solidPicture(32, 32, 0xFFFF));
        unitProperties = properties(unitType, 1);
        houseProperties = properties(houseType, 2);
        editorCalls.session = [] { return current->session.get(); };
        editorCalls.mapView = []() -> IGMapView* { return current->view; };
        editorCalls.closeUnitDialog = [] { ++current->closedDialogs; };
        editorCalls.removeUnit = [](ObjectId id) {
            current->removed.push_back(id);
            current->session->mapStore.resetObject(id);
        };
        editorCalls.newUndoAction = [](const UndoAction& r) { current->undo.push_back(r); };
        editorCalls.refreshEditorEnvironment = [](bool panelsToo) {
            EXPECT_TRUE(panelsToo);
            ++current->refreshes;
        };
    }
    ~ToolRig()
    {
        editorCalls = EditorCalls{};
        current = nullptr;
    }

    RecordHandle properties(uint16_t typeId, uint8_t unitClass)
    {
        DataBase* db = session->database;
        std::vector<uint8_t> data(db->getTableDesc(session->tables.UnitProperties)->dataSize, 0);
        writeField(data.data(), Fields::UnitProperties::TypeId, typeId);
        writeField(data.data(), Fields::UnitProperties::UnitClass, unitClass);
        writeField(data.data(), Fields::UnitProperties::ForbiddenMask, uint16_t(blockingBit));
        const RecordHandle record = db->newRecord(session->tables.UnitProperties);
        db->setRecordData(record, data.data());
        return record;
    }

    // An object on the map at its bottom-right cell; with properties it is a unit record of them.
    ObjectId place(uint8_t player, Point<int> cell, uint16_t typeId, RecordHandle props = 0, uint32_t cellBits = 0)
    {
        ObjectEntry e{};
        e.x = uint16_t(cell.x);
        e.y = uint16_t(cell.y);
        e.typeId = typeId;
        e.flags = OBJECT_FLAG_CREATED;
        e.cellFlagBits = cellBits;
        e.anim[0] = 0;
        e.anim[1] = e.anim[2] = ANIMATION_NUMBER_MASK;
        e.drawKey = drawKeyOf(cell);
        if (props) {
            DataBase* db = session->database;
            std::vector<uint8_t> data(db->getTableDesc(session->tables.Units)->dataSize, 0);
            e.recordHandle = db->newRecord(session->tables.Units);
            db->setRecordData(e.recordHandle, data.data());
            db->link(session->relations.Property2Unit, props, e.recordHandle);
        }
        const ObjectId id = session->mapStore.newObject(player, e);
        session->mapStore.setObject(id);
        return id;
    }
    static uint32_t drawKeyOf(Point<int> c)
    {
        return uint32_t(c.x + c.y + 2) << 21 | uint16_t((c.y - c.x) * 64 + 16384);
    }
    // The ids linked into a cell, in list order.
    std::vector<ObjectId> at(Point<int> cell) const
    {
        std::vector<ObjectId> ids;
        const MapStore& map = session->mapStore;
        for (uint32_t i = map.getCellValue(cell); i < MapStore::ListEnd; i = map.getLink(i).next)
            ids.push_back(map.getLink(i).objectId);
        return ids;
    }

    RecordHandle unitProperties = 0;
    RecordHandle houseProperties = 0;
};

} // namespace mapview
