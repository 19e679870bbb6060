// The interpreter that plays an object's animation programs in the four slots
// of its display record up to the present time, and the small display
// utilities around it: the frames a record names, the terrain height under an
// object, map pixels to cells, and the depth order of the draw heaps.
#pragma once

#include "game/core/Point.h"
#include "game/gfx/AnimationProgram.h"
#include "game/gfx/GfxMgr.h"
#include "game/map/ObjectEntry.h"

#include <cstdint>

class GameSession;
struct DisplayProperties;

constexpr uint32_t ANIMATION_NONE = 0xFFFFFFFF;
// An animation word whose bits 0-30 are all set plays nothing.
constexpr uint32_t ANIMATION_NUMBER_MASK = 0x7FFFFFFF;
constexpr uint16_t ANIMATION_MAX_SPEED = 20;
// An object off screen for longer catches up no more than this.
constexpr double ANIMATION_CATCH_UP_SECONDS = 20.0;

struct AnimationSlot {
    uint32_t program = ANIMATION_NO_PROGRAM;  // index of the next word in the group's pool
    uint8_t registers[8] = {};                // register 7 is also the first event byte
    uint8_t eventCode = 0;
    uint8_t sleep = 0;
    uint16_t speed = 1;                       // steps per second
    double nextStep = 0;
    uint32_t frame = 0;
    uint32_t animation = ANIMATION_NONE;

    bool running() const { return program != ANIMATION_NO_PROGRAM; }
    // Stopped, nothing to play, next step now.
    void reset(double now);
};

// Runs the slot's words until a sleep or a halt. A jump outside the group's
// words, or a run past the step cap, halts the slot with one log line.
void runAnimationSlot(AnimationSlot& slot, const GfxMgr::GfxGroup* group);

// Brings the record's four slots up to `now` and queues the animation events
// of a visible object on the session.
void advanceObjectAnimations(DisplayProperties& entry, ObjectId objectId, double now, uint16_t defaultSpeed,
                             GameSession* session);

GfxMgr::Gfx* getObjectMainGfx(GfxMgr::GfxGroup* group, const ObjectEntry* object, const DisplayProperties& entry);
GfxMgr::Gfx* getObjectOverlayGfx(GfxMgr::GfxGroup* group, const ObjectEntry* object, const DisplayProperties& entry);

// Bilinear between the corner heights; the fractions are clamped to 0..1.
float interpolateHeight(float h00, float h10, float h01, float h11, float fx, float fy);
// Map pixels (u, v) to fractional cell coordinates.
float* worldToMap(float out[2], const float world[2]);
// The same for whole map pixels: the cell whose diamond holds the pixel, with
// divisions rounding toward minus infinity (not clamped to the map).
Point<int> mapPixelToCell(int32_t x, int32_t y);
// The reference point of a cell in map pixels, as floats.
void cellToMapPixel(float out[2], float cellX, float cellY);
int32_t* addPoints(int32_t out[2], const int32_t a[2], const int32_t b[2]);

// An element of the painter's draw heaps: an object and its depth.
struct DrawDepthElement {
    uint32_t objectId;
    float depth;
};
bool compareDrawDepth(const DrawDepthElement& a, const DrawDepthElement& b);
