#include "game/editor/tools/move/ObjectDragDropTool.h"

#include "functional/framework/Trace.h"
#include "game/gfx/GfxMgr.h"
#include "game/session/GameSession.h"

namespace {

bool moveBack(const UndoAction& action)
{
    return ObjectDragDropTool(false).apply(action);
}

const UndoReplayRegistration movedObjectUndo(UNDO_MOVED_OBJECT, {moveBack, 41518});

} // namespace

bool ObjectDragDropTool::apply(const UndoAction& record)
{
    TraceScope scope("ObjectDragDropTool::apply");
    const ObjectId id = record.objectId;
    GameSession* session = id ? editorSession() : nullptr;
    if (!session)
        return false;
    MapStore& map = session->mapStore;
    ObjectEntry* object = map.getObject(id);
    if (!object)
        return false;
    const Point<int> old{object->x, object->y};
    const RecordHandle properties = session->findUnitTypeRecord(uint16_t(object->typeId));
    const GfxMgr* gfx = map.getGfxMgr() ? map.getGfxMgr() : session->gfxMgr;
    const GfxMgr::GfxGroup* group = gfx ? gfx->getGroup(object->groupGraphicsId()) : nullptr;
    // Without either there is no footprint or mask to test the target with.
    if (!properties || !group)
        return false;
    const void* data = session->getRecordData(properties);
    const Point<int> size = group->hasFootprint()
                                ? Point<int>{int(group->footprintWidth()), int(group->footprintHeight())}
                                : Point<int>{1, 1};
    const bool large = size.x > 1 || size.y > 1;
    const Point<int> target = large ? Point<int>{record.x + 1, record.y + 1} : Point<int>{record.x, record.y};
    if (!map.isInside(target) ||
        session->isAreaBlocked(target, size, readField(data, Fields::UnitProperties::ForbiddenMask)))
        return false;
    map.resetObject(id);
    // The object keeps its place within its cell: a person stands half a cell
    // above a building's corner, and a move and its undo must not shift it.
    const int32_t down = 32 * ((target.x + target.y) - (old.x + old.y));
    const int32_t across = 64 * ((target.y - target.x) - (old.y - old.x));
    object->drawKey = uint32_t(uint16_t(int32_t(object->drawKey >> 16) + down)) << 16 |
                      uint16_t(int32_t(object->drawKey & 0xFFFF) + across);
    object->x = uint16_t(target.x);
    object->y = uint16_t(target.y);
    map.setObject(id);
    if (recordUndo) {
        UndoAction undo;
        undo.kind = UNDO_MOVED_OBJECT;
        undo.objectId = id;
        undo.typeId = readField(data, Fields::UnitProperties::TypeId);
        // The same operation with this record puts the object back exactly.
        undo.x = large ? old.x - 1 : old.x;
        undo.y = large ? old.y - 1 : old.y;
        editorNewUndoAction(undo);
    }
    return true;
}
