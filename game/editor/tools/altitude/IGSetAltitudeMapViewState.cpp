/*
 * Runs the height brush: reset precomputes a square of weights, applyBrush walks that square
 * around a cell and asks a blend for each cell's new height, and setAltitudeInRange clamps the
 * result against the cell's eight neighbours before writing it. A press applies one stroke, and
 * while stroking is set each drag onto a new cell applies a relative step. Without a game session
 * mapStore stays null and every brush call returns at once.
 */
#include "game/editor/tools/altitude/IGSetAltitudeMapViewState.h"

#include "functional/framework/Trace.h"
#include "game/ui/MouseAnimation.h"
#include "game/mapview/IGMapView.h"
#include "game/mapview/InGamePainter.h"
#include "game/session/GameSession.h"
#include "game/state/EIGMapView.h"

#include <algorithm>
#include <cstdlib>

// Static, so neither a new state nor a new press clears it: a drag applies only once the mouse is
// on a cell other than the last one a drag applied at.
Point<int> IGSetAltitudeMapViewState::lastDragCell{-1, -1};

namespace {

uint32_t heightOf(const MapStore& map, Point<int> cell)
{
    return terrainHeight(map.getTerrainAt(cell));
}

} // namespace

IGSetAltitudeMapViewState::IGSetAltitudeMapViewState(EIGMapView* view, int32_t radius, uint8_t height, bool relative,
                                                     uint8_t maxDiff)
    : IGMapViewState(view), editorView(view)
{
    TraceScope scope("IGSetAltitudeMapViewState::IGSetAltitudeMapViewState");
    startMouseAnimation(8);
    GameSession* session = view->getPainter()->gameSession;
    mapStore = session ? &session->mapStore : nullptr;
    reset(radius, height, relative, maxDiff);
}

IGSetAltitudeMapViewState::~IGSetAltitudeMapViewState()
{
    startMouseAnimation(0);
}

void IGSetAltitudeMapViewState::reset(int32_t radius, uint8_t newHeight, bool newRelative, uint8_t newMaxDiff)
{
    TraceScope scope("IGSetAltitudeMapViewState::reset");
    // A negative radius gives a 1x1 brush. Weights are 255*(1-d/(r+1)^2), d being the squared
    // distance from the centre, floored at 0: for r=2 the centre gets 255, an edge neighbour 226
    // and a corner 28; for r=3 the corners get 0.
    const int32_t r = std::max(radius, 0);
    brushWidth = brushHeight = uint32_t(2 * r + 1);
    height = newHeight;
    relative = newRelative;
    maxDiff = newMaxDiff;
    brushWeights.assign(size_t(brushWidth) * brushHeight, 0);
    const double edge = double(r + 1) * double(r + 1);
    for (int32_t j = 0; j <= 2 * r; ++j)
        for (int32_t i = 0; i <= 2 * r; ++i) {
            const double d = double((i - r) * (i - r) + (j - r) * (j - r));
            const int32_t w = int32_t(255.0 * (1.0 - d / edge));
            brushWeights[size_t(j) * brushWidth + size_t(i)] = uint8_t(std::max(w, 0));
        }
}

void IGSetAltitudeMapViewState::setAltitudeInRange(Point<int> cell, uint32_t wanted)
{
    TraceScope scope("IGSetAltitudeMapViewState::setAltitudeInRange");
    // isWater may itself rewrite shore heights around the cell before it answers.
    if (!mapStore || editorView->isWater(cell))
        return;
    // Each neighbour narrows the range to its height plus or minus maxDiff, doubled diagonally;
    // when they disagree high wins: maxDiff 4 with edge neighbours at 10 and 30 gives low 26 and
    // high 14, so the cell gets 14.
    int64_t low = 0, high = 255;
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const Point<int> n{cell.x + dx, cell.y + dy};
            if ((dx == 0 && dy == 0) || !mapStore->isInside(n))
                continue;
            const int64_t h = heightOf(*mapStore, n);
            const int64_t d = int64_t(maxDiff) * (std::abs(dx) + std::abs(dy));
            low = std::max(low, h - d);
            high = std::min(high, h + d);
        }
    const int64_t result = std::min(high, std::max(low, int64_t(wanted)));
    const uint32_t word = mapStore->getTerrainAt(cell) & ~TerrainBits::HeightMask;
    mapStore->setTerrainAt(cell, word | uint32_t(result) << TerrainBits::HeightShift);
}

template <typename F> void IGSetAltitudeMapViewState::applyBrush(Point<int> centre, F&& wanted)
{
    if (!mapStore)
        return;
    const int32_t r = int32_t(brushWidth / 2);
    // index counts every slot, cells off the map included, so each weight stays with its cell;
    // later cells are clamped against heights already rewritten in this pass.
    size_t index = 0;
    for (int32_t y = centre.y - r; y <= centre.y + r; ++y)
        for (int32_t x = centre.x - r; x <= centre.x + r; ++x, ++index) {
            const Point<int> cell{x, y};
            if (!mapStore->isInside(cell))
                continue;
            // Dividing by 256 keeps k below 1: pulling 100 towards 200 at the centre gives about
            // 199.6, stored as 199.
            const double k = brushWeights[index] / 256.0;
            setAltitudeInRange(cell, wanted(double(heightOf(*mapStore, cell)), k));
        }
    mapStore->incrementChangeCount();
}

void IGSetAltitudeMapViewState::setAltitudeAbsolute(Point<int> cell)
{
    TraceScope scope("IGSetAltitudeMapViewState::setAltitudeAbsolute");
    applyBrush(cell, [&](double h, double k) { return uint32_t((1 - k) * h + height * k); });
}

void IGSetAltitudeMapViewState::setAltitudeRelative(Point<int> cell)
{
    TraceScope scope("IGSetAltitudeMapViewState::setAltitudeRelative");
    const double s = raising ? 1.0 : -1.0;
    // With height 20 and k=226/256, a cell at 100 becomes 117 when raising and 82 when lowering.
    applyBrush(cell, [&](double h, double k) { return uint32_t(std::clamp(int32_t(h + s * height * k), 0, 255)); });
}

bool IGSetAltitudeMapViewState::onPress(const Point<int>& p, int32_t key)
{
    TraceScope scope("IGSetAltitudeMapViewState::onPress");
    if (key != platform::keys::MouseLeft && key != platform::keys::MouseRight) {
        IGMapViewState::onPress(p, key);
        return true;
    }
    const Point<int> cell = cellAt(p);
    // A right press in absolute mode changes nothing, yet it still starts a stroke whose drags
    // lower the ground.
    raising = key == platform::keys::MouseLeft;
    if (relative)
        setAltitudeRelative(cell);
    else if (raising)
        setAltitudeAbsolute(cell);
    stroking = true;
    return true;
}

void IGSetAltitudeMapViewState::onDrag(const Point<int>& p)
{
    TraceScope scope("IGSetAltitudeMapViewState::onDrag");
    if (stroking) {
        const Point<int> cell = cellAt(p);
        if (cell != lastDragCell) {
            // A drag steps relatively in either mode, in the direction of the pressed button.
            setAltitudeRelative(cell);
            lastDragCell = cell;
        }
    }
    IGMapViewState::onDrag(p);
}

bool IGSetAltitudeMapViewState::onRelease(const Point<int>& p, int32_t key)
{
    TraceScope scope("IGSetAltitudeMapViewState::onRelease");
    // Only a left release ends the stroke; every other release goes to the base state.
    if (key == platform::keys::MouseLeft && stroking)
        stroking = false;
    else
        IGMapViewState::onRelease(p, key);
    return true;
}
