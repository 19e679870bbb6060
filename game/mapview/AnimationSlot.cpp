/*
 * Plays object animation programs. runAnimationSlot copies a slot into AnimationRegisters, lets
 * stepAnimationProgram run the group's word pool until it stops, and copies the result back.
 * advanceObjectAnimations restarts slots 0 to 2 when the object's animation words change, and
 * keeps the flag slot 3 stopped for owners outside 4 to 11. It then steps every running slot at
 * its speed up to now. For an object visible to the menu player, it passes slot 0's event code to
 * the session's queue. The remaining helpers convert between map pixels and cells and give the
 * depth order of the draw heaps.
 */
#include "game/mapview/AnimationSlot.h"

#include "functional/framework/Log.h"
#include "game/core/LevelOfDetail.h"
#include "game/mapview/DisplayProperties.h"
#include "game/session/GameSession.h"

#include <span>

namespace {

bool isMapPlayer(uint32_t player)
{
    return player >= 4 && player <= 11;
}

// The group that holds a slot's program: slot 3 plays the owner's flag, whose
// programs are group 0's.
const GfxMgr::GfxGroup* programGroup(const DisplayProperties& entry, int slot)
{
    if (slot != 3)
        return entry.group;
    // Null when the group has no owner; runAnimationSlot then gets an empty pool.
    return entry.group && entry.group->owner ? entry.group->owner->getGroup(0) : nullptr;
}

} // namespace

void AnimationSlot::reset(double now)
{
    nextStep = now;
    registers[7] = 0;
    eventCode = 0;
    frame = 0;
    program = ANIMATION_NO_PROGRAM;
    animation = ANIMATION_NONE;
    speed = 1;
}

void runAnimationSlot(AnimationSlot& slot, const GfxMgr::GfxGroup* group)
{
    if (!slot.running())
        return;
    // With no group the pool is empty, and its size 0 is passed on.
    const std::span<const uint32_t> pool = group ? group->getPool() : std::span<const uint32_t>();
    AnimationRegisters r;
    r.position = slot.program;
    // counters take all eight registers and values[0] takes register 7 again, so both views of
    // register 7 start equal.
    for (int i = 0; i < 8; ++i)
        r.counters[i] = slot.registers[i];
    r.values[0] = slot.registers[7];
    r.values[1] = slot.eventCode;
    r.frame = slot.frame;
    r.period = slot.speed;
    const AnimationStop stop = stepAnimationProgram(pool.data(), uint32_t(pool.size()), r);
    for (int i = 0; i < 7; ++i)
        slot.registers[i] = r.counters[i];
    // Register 7 and the first event byte are one: the one written wins.
    slot.registers[7] = r.values[0] != slot.registers[7] ? r.values[0] : r.counters[7];
    slot.eventCode = r.values[1];
    slot.frame = r.frame;
    slot.speed = r.period;
    switch (stop) {
    case AnimationStop::Sleep:
        // Keeps the resume position and the wait count. advanceObjectAnimations spends one due
        // step per count before running the program again.
        slot.program = r.position;
        slot.sleep = uint8_t(r.wait);
        break;
    case AnimationStop::Halt:
        slot.program = ANIMATION_NO_PROGRAM;
        break;
    // Both faults stop the slot. It plays again only after a reset or a restart from a changed
    // animation word.
    case AnimationStop::OutOfPool:
    case AnimationStop::Cap:
        logPrintf("4000 .painter: Animation %u of group %s halted: %s.\n", unsigned(slot.animation & ANIMATION_NUMBER_MASK),
                  group ? group->name : "(none)",
                  stop == AnimationStop::Cap ? "no sleep or halt within the step limit" : "jump outside its program");
        slot.program = ANIMATION_NO_PROGRAM;
        break;
    }
}

void advanceObjectAnimations(DisplayProperties& entry, ObjectId objectId, double now, uint16_t defaultSpeed,
                             GameSession* session)
{
    const ObjectEntry* object = entry.object;
    if (!object)
        return;
    const uint32_t owner = objectOwner(objectId);
    // The object being placed counts like a map player's object when deciding how many slots to
    // drive. Object id 0 never counts.
    const bool preview = objectId == placingMarker.objectId && objectId != 0;
    // driven is how many of slots 0 to 2 follow the object's animation words. It is three for
    // structures of owners 4 to 11 or the preview, otherwise only slot 0. The other slots are
    // reset on every call.
    const int driven = (isMapPlayer(owner) || preview) && (object->flags & OBJECT_FLAG_STRUCTURE) ? 3 : 1;
    if (!isMapPlayer(owner)) {
        AnimationSlot& flag = entry.channels[3];
        flag.nextStep = now;
        flag.program = ANIMATION_NO_PROGRAM;
        flag.sleep = 1;
        flag.animation = ANIMATION_NONE;
        flag.speed = 1;
    }
    const std::span<const int32_t> table =
        entry.group ? entry.group->getAnimations(getLevelOfDetail()) : std::span<const int32_t>();
    for (int i = 0; i < 4; ++i) {
        AnimationSlot& slot = entry.channels[i];
        const GfxMgr::GfxGroup* group = programGroup(entry, i);
        if (i != 3) {
            if (i >= driven) {
                slot.reset(now);
            } else if (slot.animation != object->anim[i]) {
                const uint32_t number = object->anim[i] & ANIMATION_NUMBER_MASK;
                // The number indexes the group's animation table for the current level of detail.
                // An all-ones number, type id 0, an index past the table or a negative entry plays
                // nothing.
                const bool none = number == ANIMATION_NUMBER_MASK || object->typeId == 0 || number >= table.size() ||
                                  table[number] < 0;
                if (none) {
                    slot.reset(now);
                } else {
                    slot.program = uint32_t(table[number]);
                    slot.frame = 0;
                    slot.sleep = 0;
                    slot.registers[7] = 0;
                    slot.eventCode = 0;
                    // Steps are counted from the object's own start time, so a new record catches
                    // up from there, within the cap below.
                    slot.nextStep = object->animStart[i];
                    slot.speed = defaultSpeed;
                    slot.animation = object->anim[i];
                    // Runs the first program steps at once, before any time has passed.
                    runAnimationSlot(slot, group);
                }
            }
        }
        // Clamping the speed to 1..ANIMATION_MAX_SPEED keeps the interval between 0.05 and 1
        // second and avoids dividing by zero.
        if (slot.speed > ANIMATION_MAX_SPEED)
            slot.speed = ANIMATION_MAX_SPEED;
        else if (slot.speed == 0)
            slot.speed = 1;
        if (!slot.running()) {
            // A stopped slot 1 with animation number 50 is held on frame 0.
            if (i == 1 && (slot.animation & ANIMATION_NUMBER_MASK) == 50)
                slot.frame = 0;
            continue;
        }
        const double interval = 1.0 / slot.speed;
        // No more than 20 seconds of steps are ever run at once; at speed 20 that is at most 400
        // steps in one call.
        if (now - slot.nextStep > ANIMATION_CATCH_UP_SECONDS)
            slot.nextStep = now - ANIMATION_CATCH_UP_SECONDS;
        // Each due step either spends one sleep count or runs the program. Because the test is
        // strict, a step is due only after more than a full interval has passed.
        while (slot.running() && now - slot.nextStep > interval) {
            if (slot.sleep > 0)
                --slot.sleep;
            else
                runAnimationSlot(slot, group);
            slot.nextStep += interval;
        }
    }
    if (!session)
        return;
    const MapStore& map = session->mapStore;
    const Point<int> cell{object->x, object->y};
    bool visible = map.isInside(cell);
    // When the menu player is 4 to 11, the cell must also have that player's explored bit (bit
    // menuPlayerId - 4) set.
    if (visible && isMapPlayer(session->menuPlayerId))
        visible = (map.getExplored(cell) >> (session->menuPlayerId - 4)) & 1;
    if (!visible)
        return;
    // Once a visible object has been stepped, the event byte in register 7 of slots 0 to 2 is
    // cleared. Only slot 0's eventCode is queued.
    for (int i = 0; i < 3; ++i)
        entry.channels[i].registers[7] = 0;
    if (entry.channels[0].eventCode != 0) {
        session->eventQueue.push_back({objectId, entry.channels[0].eventCode});
        entry.channels[0].eventCode = 0;
    }
}

GfxMgr::Gfx* getObjectMainGfx(GfxMgr::GfxGroup* group, const ObjectEntry*, const DisplayProperties& entry)
{
    // No image when the body's low 11 frame bits are zero, the group number above GFX_GROUP_SHIFT
    // is zero, or there is no group.
    if ((entry.bodyGfxId & 0x7FF) == 0 || (entry.bodyGfxId >> GFX_GROUP_SHIFT) == 0 || !group)
        return nullptr;
    return group->getGfx(entry.bodyGfxId);
}

GfxMgr::Gfx* getObjectOverlayGfx(GfxMgr::GfxGroup* group, const ObjectEntry* object, const DisplayProperties& entry)
{
    // The overlay also needs the object's overlay flag. Its group number is checked in the body
    // id.
    if ((entry.bodyGfxId >> GFX_GROUP_SHIFT) == 0 || (entry.overlayGfxId & 0x7FF) == 0 || !group || !object ||
        !(object->flags & OBJECT_FLAG_OVERLAY))
        return nullptr;
    return group->getGfx(entry.overlayGfxId);
}

float interpolateHeight(float h00, float h10, float h01, float h11, float fx, float fy)
{
    // Clamping keeps the result within the corner heights, even for points just outside the cell.
    fx = fx <= 0 ? 0.0f : fx >= 1 ? 1.0f : fx;
    fy = fy <= 0 ? 0.0f : fy >= 1 ? 1.0f : fy;
    return (1 - fx) * ((1 - fy) * h00 + fy * h01) + fx * ((1 - fy) * h10 + fy * h11);
}

float* worldToMap(float out[2], const float world[2])
{
    const float u = world[0];
    const float v = world[1];
    // 0.0078125 is 1/128. For example, pixel (16384, 0) gives cell (0, 0), the inverse of
    // cellToMapPixel.
    out[0] = (2 * v - u) * 0.0078125f + 128;
    out[1] = (2 * v + u) * 0.0078125f - 128;
    return out;
}

Point<int> mapPixelToCell(int32_t x, int32_t y)
{
    // For example, pixel (16384, 64) gives ((128 - 16384) >> 7) + 128 = 1 and (16512 >> 7) - 128 =
    // 1, so cell (1, 1), which cellToMapPixel maps back to (16384, 64).
    return Point<int>{((2 * y - x) >> 7) + 128, ((x + 2 * y) >> 7) - 128};
}

void cellToMapPixel(float out[2], float cellX, float cellY)
{
    out[0] = 64 * (cellY - cellX) + 16384;
    out[1] = 32 * (cellX + cellY);
}

int32_t* addPoints(int32_t out[2], const int32_t a[2], const int32_t b[2])
{
    out[0] = a[0] + b[0];
    out[1] = a[1] + b[1];
    return out;
}

bool compareDrawDepth(const DrawDepthElement& a, const DrawDepthElement& b)
{
    // Used as a heap comparator, greater-than puts the smallest depth on top.
    return a.depth > b.depth;
}
