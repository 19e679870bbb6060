/*
 * Rebuilds the single pending segment each time the cursor moves, taking back the previous one
 * first.
 */
#include "game/roads/RSSegmentPlacer.h"

#include "game/roads/RSBuildSegment.h"
#include "game/roads/RSSegmentFactory.h"

#include <cstdlib>

void RSSegmentPlacer::dragTo(const Point<int>& cell)
{
    segments.undoAll();
    const int32_t dx = cell.x - start.x, dy = cell.y - start.y;
    if (dx == 0 && dy == 0)
        return;
    // Ties go vertical: from start (2,2), cursor (7,4) ends at (7,2) and cursor (4,4) ends at
    // (2,4).
    const Point<int> end = std::abs(dx) > std::abs(dy) ? Point<int>{cell.x, start.y} : Point<int>{start.x, cell.y};
    RSBuildSegment* segment = factory->createSegment(map, start, end);
    segments.append(segment);
    segment->perform();
}

void RSSegmentPlacer::removeAt(const Point<int>& cell)
{
    factory->removeAt(map, cell);
}
