/*
 * Builds the painter's draw order for a rectangle of map pixels. getOrderedDrawList sweeps
 * staircase paths of cells across the area and takes one representative object per cell. Along
 * each path it records that every object met must come after the one before it. A topological sort
 * of that precedence graph then emits the objects, expanding each ordinary object into all objects
 * of its cell in pixel-y order. Topmost objects are appended last, in pixel-y order.
 * walkObjectPasses hands a visitor the draw passes of one object and, for a building, of the small
 * objects on its footprint.
 */
#include "game/mapview/DrawOrder.h"

#include "functional/framework/Trace.h"
#include "game/map/MapStore.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>

namespace {

struct PrecedenceNode {
    // pending counts the predecessors not yet emitted. Each successor entry, duplicates included,
    // was counted once.
    int32_t pending = 0;
    std::vector<uint32_t> successors;
};

enum class DrawClass { Topmost, Structure, Ordinary };

DrawClass classOf(ObjectId id, const ObjectEntry& object)
{
    if (object.flags & OBJECT_FLAG_TOPMOST)
        return DrawClass::Topmost;
    // Structures of owner 0 are drawn as ordinary objects.
    if (objectOwner(id) != 0 && (object.flags & OBJECT_FLAG_STRUCTURE))
        return DrawClass::Structure;
    return DrawClass::Ordinary;
}

template <class F> void forEachInCell(const MapStore& map, Point<int> cell, F&& visit)
{
    if (!map.isInside(cell))
        return;
    // The cell value heads a chain of links ended by the ListEnd bit. Links whose object is
    // missing are skipped.
    for (uint32_t index = map.getCellValue(cell); !(index & MapStore::ListEnd);) {
        const CellLink& link = map.getLink(index);
        index = link.next;
        if (const ObjectEntry* object = map.getObject(link.objectId))
            visit(link.objectId, *object);
    }
}

void appendCellGroup(std::vector<DrawListEntry>& out, const MapStore& map, const ObjectEntry& object)
{
    // The max-heap on negated pixel y pops the smallest y first. On equal y, the larger id pops
    // first.
    std::priority_queue<std::pair<float, uint32_t>> cell;
    forEachInCell(map, Point<int>{object.x, object.y}, [&](ObjectId id, const ObjectEntry& o) {
        cell.push({-float(o.pixelY()), id});
    });
    for (; !cell.empty(); cell.pop())
        out.push_back({cell.top().second, 0});
}

} // namespace

void computeSweepArea(const Rect& area, Point<int>& origin, int32_t& columns, int32_t& steps)
{
    const double x = area.x;
    const double y = area.y;
    // The same transform as mapPixelToCell, done in doubles and truncated toward zero.
    const int32_t ax = int32_t((2 * y - x) / 128 + 128);
    const int32_t ay = int32_t((x + 2 * y) / 128 - 128);
    origin = Point<int>{ax, ay - 6};
    const double bottom = (x + 2 * (y + area.height)) / 128 - 128;
    const double right = (2 * y - (x + area.width)) / 128 + 128;
    // The origin is moved 6 cells back in y. Steps and columns get margins of 25 and 12, and since
    // each step moves only one coordinate, the y span is doubled.
    steps = int32_t(25 + 2 * std::fabs(bottom - (ay - 6)));
    columns = int32_t(12 + std::fabs(right - ax));
}

uint32_t getCellDrawObject(const MapStore& map, Point<int> cell, TopmostHeap& topmost)
{
    uint32_t candidate = 0;
    bool structure = false;
    // Every topmost object goes to the heap. Among the rest, the first structure found is kept; if
    // there is none, the last ordinary object is kept.
    forEachInCell(map, cell, [&](ObjectId id, const ObjectEntry& object) {
        const DrawClass c = classOf(id, object);
        if (c == DrawClass::Topmost) {
            topmost.push({-int32_t(object.pixelY()), id});
        } else if (!structure) {
            candidate = id;
            structure = c == DrawClass::Structure;
        }
    });
    return candidate;
}

void stepSweep(Point<int>& point, int32_t step)
{
    // Even steps advance x and odd steps advance y, giving a staircase path. Pass 1 uses s + 1, so
    // it starts with y and traces the other staircase.
    if (step % 2 == 0)
        ++point.x;
    else
        ++point.y;
}

void getOrderedDrawList(std::vector<DrawListEntry>& out, const MapStore& map, const Rect& area)
{
    TraceScope scope("getOrderedDrawList");
    Point<int> origin{0, 0};
    int32_t columns = 0;
    int32_t steps = 0;
    computeSweepArea(area, origin, columns, steps);
    std::map<uint32_t, PrecedenceNode> graph;
    TopmostHeap topmost;
    for (int32_t column = 0; column < columns; ++column) {
        for (int32_t pass = 0; pass < 2; ++pass) {
            Point<int> at = origin;
            uint32_t previous = 0;
            for (int32_t s = 0; s < steps; ++s) {
                const uint32_t id = getCellDrawObject(map, at, topmost);
                // Neighbouring cells holding the same object add no edge, so an object spanning
                // several cells does not precede itself along one path.
                if (id != 0 && id != previous) {
                    auto [node, added] = graph.try_emplace(id);
                    if (added)
                        node->second.successors.reserve(8);
                    if (previous != 0) {
                        // This edge means id is drawn after previous.
                        graph[previous].successors.push_back(id);
                        ++node->second.pending;
                    }
                    previous = id;
                }
                stepSweep(at, pass == 0 ? s : s + 1);
            }
        }
        // After both staircases, the origin moves one cell along the other diagonal to start the
        // next column.
        origin = Point<int>{origin.x - 1, origin.y + 1};
    }

    std::deque<uint32_t> ready;
    // std::map iterates by id, so nodes that are ready together start in rising id order.
    for (const auto& [id, node] : graph)
        if (node.pending == 0)
            ready.push_back(id);
    out.reserve(out.size() + graph.size() + topmost.size());
    size_t remaining = graph.size();
    while (remaining > 0) {
        while (!ready.empty()) {
            const uint32_t id = ready.front();
            --remaining;
            const ObjectEntry* object = map.getObject(id);
            // An ordinary object brings every object of its cell, in pixel-y order. Structures,
            // and ids no longer in the store, go alone.
            if (object && classOf(id, *object) == DrawClass::Ordinary)
                appendCellGroup(out, map, *object);
            else
                out.push_back({id, 0});
            for (uint32_t next : graph[id].successors)
                if (--graph[next].pending == 0)
                    ready.push_back(next);
            ready.pop_front();
        }
        if (remaining == 0)
            break;
        // A cycle: release every node with the least pending count at once.
        int32_t least = 0;
        // The least positive pending count among the nodes still waiting. If none is positive, the
        // break below ends the sort.
        for (const auto& [id, node] : graph)
            if (node.pending > 0 && (least == 0 || node.pending < least))
                least = node.pending;
        if (least == 0)
            break;
        // Releasing every node with the least count breaks the cycle. For example, two nodes that
        // wait only on each other, each with count 1, are both released, and their later
        // decrements to -1 never ready them again.
        for (auto& [id, node] : graph)
            if (node.pending == least) {
                node.pending = 0;
                ready.push_back(id);
            }
    }
    uint32_t last = 0;
    bool any = false;
    // Identical heap entries pop one after another, so skipping an id equal to the last drops
    // every repeat of an object pushed from several cells.
    for (; !topmost.empty(); topmost.pop()) {
        const uint32_t id = topmost.top().second;
        if (!any || id != last)
            out.push_back({id, 0});
        last = id;
        any = true;
    }
}

void checkDrawOrder(const MapStore& mapStore)
{
    std::vector<DrawListEntry> list;
    // Orders the whole 16384 x 8192 pixel area and discards the result.
    getOrderedDrawList(list, mapStore, Rect{0, 0, 16384, 8192});
}

GfxMgr::GfxGroup* objectGroup(const MapStore& map, const ObjectEntry& object)
{
    GfxMgr* gfx = map.getGfxMgr();
    const uint32_t number = object.typeId & 0x3FF;
    // No group when there is no manager or the type's group number is not below the manager's
    // group count.
    return gfx && number < gfx->getGroupCount() ? gfx->getGroup(number << GFX_GROUP_SHIFT) : nullptr;
}

void walkObjectPasses(MapStore& map, ObjectId objectId, ObjectEntry* object, const ObjectPassVisitor& visit)
{
    constexpr size_t maxOccupants = 64;
    GfxMgr::GfxGroup* group = objectGroup(map, *object);
    const Point<int> cell{object->x, object->y};
    // Here a building is a non-topmost structure with a non-zero owner.
    const bool building = objectOwner(objectId) != 0 && (object->flags & OBJECT_FLAG_STRUCTURE) &&
                          !(object->flags & OBJECT_FLAG_TOPMOST);
    visit(objectId, object, group, cell, 1);
    if (building && group) {
        std::vector<std::pair<ObjectId, ObjectEntry*>> occupants;
        // The footprint runs from the object's cell toward lower x and y.
        const int32_t w = int32_t(group->footprintWidth());
        const int32_t h = int32_t(group->footprintHeight());
        for (int32_t dy = 0; dy < h; ++dy) {
            for (int32_t dx = 0; dx < w; ++dx) {
                const Point<int> at{cell.x - dx, cell.y - dy};
                if (!map.isInside(at))
                    continue;
                for (uint32_t index = map.getCellValue(at); !(index & MapStore::ListEnd);) {
                    const CellLink& link = map.getLink(index);
                    index = link.next;
                    ObjectEntry* o = map.getObject(link.objectId);
                    // An occupant must be anchored on the visited cell, have a non-zero type, and
                    // be neither the building itself, a topmost object nor an owned structure. At
                    // most 64 are kept.
                    if (!o || o->typeId == 0 || link.objectId == objectId || (o->flags & OBJECT_FLAG_TOPMOST) ||
                        o->x != at.x || o->y != at.y)
                        continue;
                    if (objectOwner(link.objectId) != 0 && (o->flags & OBJECT_FLAG_STRUCTURE))
                        continue;
                    if (occupants.size() < maxOccupants)
                        occupants.push_back({link.objectId, o});
                }
            }
        }
        for (const auto& [id, o] : occupants) {
            GfxMgr::GfxGroup* own = objectGroup(map, *o);
            // Occupants are visited with the building's cell. Each gets pass 1, and pass 2 as well
            // when it has the overlay flag.
            visit(id, o, own, cell, 1);
            if (o->flags & OBJECT_FLAG_OVERLAY)
                visit(id, o, own, cell, 2);
        }
    }
    // The building's overlay pass comes after every occupant, so occupants draw between its body
    // and its overlay.
    if (object->flags & OBJECT_FLAG_OVERLAY)
        visit(objectId, object, group, cell, 2);
}
