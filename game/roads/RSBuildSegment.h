// One straight run of cells that a road or wall drag lays as one undoable
// step: perform shows it, reverse takes it back, commit makes it permanent.
#pragma once

#include "functional/framework/TrackedHeap.h"
#include "game/db/DataBase.h"
#include "game/map/MapStore.h"

#include <cstdint>
#include <vector>

class InGamePainter;

class RSBuildSegment : public TrackedObject {
public:
    virtual ~RSBuildSegment() = default;
    virtual void perform() {}
    virtual void reverse() {}
    virtual void commit() {}

    // The run's geometry: cell count, step, and the forward and backward bits.
    struct Run {
        int32_t n;
        Point<int> step;
        uint32_t forward;
        uint32_t backward;
        Point<int> cell(Point<int> from, int32_t i) const { return {from.x + i * step.x, from.y + i * step.y}; }
    };
    static Run runOf(Point<int> from, Point<int> to);

protected:
    RSBuildSegment() = default;
    RSBuildSegment(MapStore* map, Point<int> from, Point<int> to)
        : map(map), from(from), to(to), n(runOf(from, to).n)
    {
    }
    static constexpr size_t PlacingWords = 1024;
    // Shows the placing footprint all allowed or all refused.
    void showPlacing(bool refused);
    MapStore* map = nullptr;
    Point<int> from {};
    Point<int> to {};
    int32_t n = 0;
    InGamePainter* painter = nullptr;
    uint32_t placing[PlacingWords] = {};
};

class RSBuildRoadSegment : public RSBuildSegment {
public:
    RSBuildRoadSegment(MapStore* map, Point<int> from, Point<int> to, int32_t cellLimit);
    void perform() override;
    void reverse() override;
    void commit() override;

private:
    // Three rows of n + 2 masks (left, centre, right); -1 where perform saved nothing.
    std::vector<int32_t> saved;
    int32_t cellLimit;
};

class RSBuildWallSegment : public RSBuildSegment {
public:
    RSBuildWallSegment(MapStore* map, Point<int> from, Point<int> to, uint8_t wallKind);
    ~RSBuildWallSegment() override;
    void perform() override;
    void reverse() override;
    void commit() override;

private:
    std::vector<uint8_t> saved;
    uint8_t wallKind;
    RecordHandle player;
};
