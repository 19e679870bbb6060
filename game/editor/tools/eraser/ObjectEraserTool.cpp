/*
 * Erases the objects under a square of map cells and makes each erasure undoable: apply collects
 * the matching objects of every cell in the square, writes an undo entry for each when recordUndo
 * is set, then removes them. The erasedUnitUndo object ties UNDO_ERASED_UNIT entries to recreate,
 * which rebuilds an object of the same type for the same owner where it stood.
 */
#include "game/editor/tools/eraser/ObjectEraserTool.h"

#include "functional/framework/Trace.h"
#include "game/editor/EditorDocument.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"

#include <set>
#include <vector>

namespace {

constexpr uint8_t KIND_UNIT = 1;
constexpr uint8_t KIND_BUILDING = 2;

bool matches(GameSession& session, ObjectId id, const ObjectEntry& object, const UndoAction& record)
{
    // Reads the unit class from the object's properties, or -1 when it has none, so such objects
    // never match units or buildings.
    auto unitKind = [&]() -> int {
        const RecordHandle properties = session.unitPropertiesOf(object);
        return properties ? readField(session.getRecordData(properties), Fields::UnitProperties::UnitClass) : -1;
    };
    switch (record.eraseMode) {
    case ERASE_EVERYTHING:
        return true;
    case ERASE_ANIMALS:
        return objectOwner(id) == AnimalPlayer;
    case ERASE_UNITS:
        return unitKind() == KIND_UNIT;
    case ERASE_BUILDINGS:
        return unitKind() == KIND_BUILDING;
    case ERASE_RESOURCES:
        return objectOwner(id) == ResourcePlayer;
    case ERASE_PLACED:
        // An owner's ids only grow.
        return objectOwner(id) == objectOwner(record.objectId) && id >= record.objectId;
    default:
        return false;
    }
}

// A map document cannot hold the persons, buildings, inventions and the
// classes 8 and 9 that an erasure removed.
bool refusedInMap(uint8_t objectClass)
{
    return objectClass == 1 || objectClass == 2 || objectClass == 4 || objectClass == 8 || objectClass == 9;
}

// Makes an erased object again where it stood, for the owner it had.
bool recreate(const UndoAction& action)
{
    GameSession* session = editorSession();
    if (!session || !session->database)
        return false;
    // Every failure below returns false: an unknown type, a class a map document refuses, a cell
    // outside the map or one carrying a forbidden flag of the type, or no name index entry.
    const RecordHandle properties = session->findUnitTypeRecord(uint16_t(action.typeId));
    if (!properties)
        return false;
    const void* data = session->getRecordData(properties);
    const uint8_t objectClass = readField(data, Fields::UnitProperties::UnitClass);
    const uint16_t forbidden = readField(data, Fields::UnitProperties::ForbiddenMask);
    const std::string name = readText(data, Fields::UnitProperties::Name);
    if (editorDocumentKind(currentEditorState()) == MapDocument && refusedInMap(objectClass))
        return false;
    const uint32_t flags = objectClass == Fields::UnitClasses::Building ? 1 : 0;
    const MapStore& map = session->mapStore;
    // The unsigned cast turns a negative coordinate into a huge value, so it fails this test too.
    if (uint32_t(action.x) >= map.getWidth() || uint32_t(action.y) >= map.getHeight())
        return false;
    if (map.getCellFlagWord({action.x, action.y}) & forbidden)
        return false;
    const RecordHandle entry = session->findByNameIndex(name.c_str());
    if (!entry)
        return false;
    return session->newUnit(PlayerId(action.player), entry, Point<int>{action.x, action.y}, flags, 0) != 0;
}

const UndoReplayRegistration erasedUnitUndo(UNDO_ERASED_UNIT, {recreate, 41519});

} // namespace

bool ObjectEraserTool::apply(const UndoAction& record)
{
    TraceScope scope("ObjectEraserTool::apply");
    GameSession* session = editorSession();
    if (!session)
        return false;
    editorCloseUnitDialog();
    MapStore& map = session->mapStore;
    // x and y are the bottom-right corner and the loops walk left and up: width 2 and height 2
    // from (5,7) visit x 5 and 4, y 7 and 6, and cells off the map are skipped.
    const int64_t right = record.x, bottom = record.y;
    std::set<ObjectId> met;
    std::vector<ObjectId> erase;
    for (int64_t x = right; x > right - record.areaWidth; --x) {
        for (int64_t y = bottom; y > bottom - record.areaHeight; --y) {
            if (x < 0 || y < 0 || x >= map.getWidth() || y >= map.getHeight())
                continue;
            const Point<int> cell{int(x), int(y)};
            // next is read before the object is handled, and met keeps an object spanning several
            // cells from being matched twice.
            for (uint32_t index = map.getCellValue(cell); index < MapStore::ListEnd;) {
                const CellLink& link = map.getLink(index);
                index = link.next;
                const ObjectEntry* object = link.objectId ? map.getObject(link.objectId) : nullptr;
                if (!object || met.contains(link.objectId) || !matches(*session, link.objectId, *object, record))
                    continue;
                met.insert(link.objectId);
                // Written before anything goes, so each record shows the object as it stood.
                if (recordUndo) {
                    UndoAction undo;
                    undo.kind = UNDO_ERASED_UNIT;
                    undo.x = object->x;
                    undo.y = object->y;
                    // Only the low 16 bits of the type are kept, matching the uint16_t type that
                    // recreate looks up.
                    undo.typeId = object->typeId & 0xFFFF;
                    undo.areaWidth = record.areaWidth;
                    undo.areaHeight = record.areaHeight;
                    undo.player = uint8_t(objectOwner(link.objectId));
                    editorNewUndoAction(undo);
                }
                erase.push_back(link.objectId);
            }
        }
    }
    // No cell list is walked while objects go.
    for (auto it = erase.rbegin(); it != erase.rend(); ++it)
        editorRemoveUnit(*it);
    editorRefresh(true);
    // true means a session existed, even when nothing matched.
    return true;
}
