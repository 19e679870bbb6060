// A bound session over the sample definition with the records the road and
// wall code reads: the "road" and "Rampart2_6_Pi" masks, wall piece types of
// both families, players 4 and 5, and a grass map.
#pragma once

#include "game/roads/RoadRules.h"
#include "game/roads/WallInfo.h"
#include "game/session/WorldTestSupport.h"

#include <cstring>
#include <initializer_list>

struct RoadWorld : WorldRecords {
    static constexpr uint16_t GroundMask = 0x500; // water and folded lakes

    void SetUp() override
    {
        WorldRecords::SetUp();
        if (HasFatalFailure())
            return;
        s.newMap(32, 32);
        fillMap(s, 32, 32, '.');
        named("road", GroundMask);
        named("Rampart2_6_Pi", GroundMask | 9);
        anyWall = type(supertypes::Walls);
        palisade = type(supertypes::Palisade);
        rampart = type(supertypes::Rampart);
        member(anyWall, palisade);
        member(anyWall, rampart);
        me = player(4);
        other = player(5);
        roadContext = RoadContext {};
        roadContext.session = &s;
        roadContext.player = me;
    }
    void TearDown() override
    {
        clearWallInfo(s.mapStore);
        roadContext = RoadContext {};
    }

    RecordHandle named(const char* name, uint16_t forbidden, uint8_t unitClass = 9)
    {
        return props(0, unitClass, [&](uint8_t* d) {
            std::memcpy(d + Fields::UnitProperties::Name.info.offset, name, std::strlen(name));
            writeField(d, Fields::UnitProperties::ForbiddenMask, forbidden);
        });
    }
    // A wall piece type of the family with properties whose type id is the number.
    RecordHandle piece(uint16_t number, RecordHandle family)
    {
        const RecordHandle t = type(number);
        member(family, t);
        return props(t, Fields::UnitClasses::Building,
                     [&](uint8_t* d) { writeField(d, Fields::UnitProperties::TypeId, number); });
    }
    void setHeights(std::initializer_list<std::pair<Point<int>, uint32_t>> heights)
    {
        for (const auto& [cell, h] : heights) {
            const uint32_t word = s.mapStore.getTerrainAt(cell) & ~TerrainBits::HeightMask;
            s.mapStore.setTerrainAt(cell, word | h << TerrainBits::HeightShift);
        }
    }
    uint32_t height(Point<int> cell) { return terrainHeight(s.mapStore.getTerrainAt(cell)); }
    uint32_t road(Point<int> cell) { return uint32_t(s.mapStore.getRoadAt(cell)); }
    // The unit type numbers of the player's units standing in the cell, in list order.
    std::vector<uint32_t> typesAt(Point<int> cell)
    {
        std::vector<uint32_t> types;
        for (uint32_t l = s.mapStore.getCellValue(cell); l < MapStore::ListEnd; l = s.mapStore.getLink(l).next) {
            const ObjectEntry* e = s.mapStore.getObject(s.mapStore.getLink(l).objectId);
            if (e && !(e->flags & ObjectFlags::Destroyed) && objectOwner(s.mapStore.getLink(l).objectId) >= 4)
                types.push_back(e->typeId & 0xFFFF);
        }
        return types;
    }

    TerrainClasses classes;
    RecordHandle anyWall = 0, palisade = 0, rampart = 0, me = 0, other = 0;
};
