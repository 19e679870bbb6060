// What kind of segment a drag builds and what removing a cell means.
#pragma once

#include "game/map/MapStore.h"

#include <cstdint>

class RSBuildSegment;

class RSSegmentFactory {
public:
    virtual ~RSSegmentFactory() = default;
    // The new segment belongs to the caller.
    virtual RSBuildSegment* createSegment(MapStore* map, const Point<int>& from, const Point<int>& to) = 0;
    virtual void removeAt(MapStore* map, const Point<int>& cell) = 0;
};

class RSRoadSegmentFactory : public RSSegmentFactory {
public:
    explicit RSRoadSegmentFactory(uint8_t player = 0) : player(player) {}
    RSBuildSegment* createSegment(MapStore* map, const Point<int>& from, const Point<int>& to) override;
    // Takes the road off the cell and the links to it off its neighbours.
    void removeAt(MapStore* map, const Point<int>& cell) override;

private:
    uint8_t player;
};

class RSWallSegmentFactory : public RSSegmentFactory {
public:
    explicit RSWallSegmentFactory(uint8_t wallKind) : wallKind(wallKind) {}
    RSBuildSegment* createSegment(MapStore* map, const Point<int>& from, const Point<int>& to) override;
    void removeAt(MapStore*, const Point<int>&) override {}

private:
    uint8_t wallKind;
};
