// The segments of a drag, oldest first; the list owns them.
#pragma once

#include <cstddef>
#include <list>

class RSBuildSegment;

class RSSegmentList {
public:
    RSSegmentList() = default;
    ~RSSegmentList();
    RSSegmentList(const RSSegmentList&) = delete;
    RSSegmentList& operator=(const RSSegmentList&) = delete;

    void append(RSBuildSegment* segment) { segments.push_back(segment); }
    void undoLast();
    void undoAll();
    void commitAll();
    // Deletes the older segments unreversed and hands the given one to the caller.
    bool dropUntil(RSBuildSegment* segment);
    bool empty() const { return segments.empty(); }
    size_t size() const { return segments.size(); }

private:
    std::list<RSBuildSegment*> segments;
};
