/*
 * Handles the pending segments of a drag: undo reverses the newest first, commit makes them
 * permanent oldest first, and each handled segment is deleted.
 */
#include "game/roads/RSSegmentList.h"

#include "game/roads/RSBuildSegment.h"

#include <algorithm>
#include <memory>

RSSegmentList::~RSSegmentList()
{
    undoAll();
}

void RSSegmentList::undoLast()
{
    if (segments.empty())
        return;
    // The unique_ptr takes ownership before reverse, so the segment is deleted once reverse
    // returns or throws.
    std::unique_ptr<RSBuildSegment> segment(segments.back());
    segments.pop_back();
    segment->reverse();
}

void RSSegmentList::undoAll()
{
    while (!segments.empty())
        undoLast();
}

void RSSegmentList::commitAll()
{
    while (!segments.empty()) {
        std::unique_ptr<RSBuildSegment> segment(segments.front());
        segments.pop_front();
        segment->commit();
    }
}

bool RSSegmentList::dropUntil(RSBuildSegment* segment)
{
    const auto at = std::find(segments.begin(), segments.end(), segment);
    if (at == segments.end())
        return false;
    // Older segments are deleted with neither reverse nor commit; an absent segment leaves the
    // list unchanged.
    for (auto it = segments.begin(); it != at; ++it)
        delete *it;
    segments.erase(segments.begin(), std::next(at));
    return true;
}
