// Maps drawn as text for the world-query tests, with the terrain class table
// they need: '~' water (class 0), '.' grass (class 2), '?' a class without
// terrain type, which counts as water.
#pragma once

#include "game/map/TerrainConditions.h"
#include "game/session/GameSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

class TerrainClasses {
public:
    static constexpr uint32_t WaterClass = 0;
    static constexpr uint32_t GrassClass = 2;
    static constexpr uint32_t UndefinedClass = 7;

    TerrainClasses()
    {
        std::copy(std::begin(terrainTypeConditions), std::end(terrainTypeConditions), std::begin(saved));
        std::fill(std::begin(terrainTypeConditions), std::end(terrainTypeConditions), TerrainCondition::Undefined);
        terrainTypeConditions[0] = 0x100;
        terrainTypeConditions[1] = 0x2200;
        terrainTypeConditions[2] = 0x10200;
        terrainTypeConditions[3] = 0x4200;
    }
    ~TerrainClasses() { std::copy(std::begin(saved), std::end(saved), std::begin(terrainTypeConditions)); }
    TerrainClasses(const TerrainClasses&) = delete;
    TerrainClasses& operator=(const TerrainClasses&) = delete;

private:
    uint32_t saved[16] = {};
};

inline uint32_t terrainWordOf(char c)
{
    switch (c) {
    case '~':
        return TerrainClasses::WaterClass << TerrainBits::TypeShift;
    case '?':
        return TerrainClasses::UndefinedClass << TerrainBits::TypeShift;
    default:
        return TerrainClasses::GrassClass << TerrainBits::TypeShift;
    }
}

// Sizes the map to the drawing and writes its terrain; row 0 is y = 0.
inline void drawMap(GameSession& session, const std::vector<std::string>& rows)
{
    session.mapStore.setSize(uint32_t(rows.front().size()), uint32_t(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            session.mapStore.setTerrainAt({int(x), int(y)}, terrainWordOf(rows[y][x]));
}

// A map of width x height cells of one character.
inline void fillMap(GameSession& session, int width, int height, char c)
{
    drawMap(session, std::vector<std::string>(size_t(height), std::string(size_t(width), c)));
}

inline void setCell(GameSession& session, Point<int> cell, char c)
{
    session.mapStore.setTerrainAt(cell, terrainWordOf(c));
}

inline uint32_t isleAt(const GameSession& session, int x, int y)
{
    return terrainIsle(session.mapStore.getTerrainAt({x, y}));
}

// A bound session over the sample definition with helpers for the records
// the world queries read: unit types and supertypes, properties, players,
// units and their map objects.
#include "fixtures/SampleDefinitionSession.h"

#include <functional>

struct WorldRecords : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(sample.bind());
        // The world players have their managers already.
        for (uint8_t p = 0; p < 16; ++p)
            if (!s.mapStore.hasObjectManager(p))
                s.mapStore.initPlayer(p, 0);
    }

    RecordHandle type(uint16_t number)
    {
        return sample.add(s.tables.UnitTypes, [&](uint8_t* d) { writeField(d, Fields::UnitTypes::Type, number); });
    }
    void member(RecordHandle super, RecordHandle member)
    {
        const RecordHandle link = sample.add(s.tables.Supertypes);
        sample.db->link(s.relations.superType2type, super, link);
        sample.db->link(s.relations.type2superType, member, link);
    }
    RecordHandle props(RecordHandle unitType, uint8_t unitClass, const std::function<void(uint8_t*)>& fill = {})
    {
        const RecordHandle p = sample.add(s.tables.UnitProperties, [&](uint8_t* d) {
            writeField(d, Fields::UnitProperties::UnitClass, unitClass);
            if (fill)
                fill(d);
        });
        if (unitType)
            sample.db->link(s.relations.unitType2property, unitType, p);
        return p;
    }
    // A player record at its id, listed in playerIds.
    RecordHandle player(PlayerId id, uint8_t colour = 0)
    {
        const RecordHandle p = sample.add(s.tables.Players, [&](uint8_t* d) {
            writeField(d, Fields::Players::PlayerId, id);
            writeField(d, Fields::Players::Colour, colour);
        });
        s.players[id] = p;
        s.playerIds.push_back(id);
        return p;
    }
    // A unit of the player with a map object at the cell, put on the map.
    RecordHandle unitAt(PlayerId owner, RecordHandle properties, Point<int> cell, uint32_t groupIndex = 0,
                        uint32_t cellFlags = 0)
    {
        ObjectEntry entry {};
        entry.x = uint16_t(cell.x);
        entry.y = uint16_t(cell.y);
        entry.typeId = groupIndex;
        entry.cellFlagBits = cellFlags;
        const ObjectId id = s.mapStore.newObject(owner, entry);
        const RecordHandle u = sample.addUnit(s.getPlayer(owner), properties, id);
        s.mapStore.getObject(id)->recordHandle = u;
        s.mapStore.setObject(id);
        return u;
    }
    ObjectEntry* objectOf(RecordHandle unit) { return s.mapStore.getObject(s.getUnitsObjectId(unit)); }

    SampleDefinitionSession sample;
    GameSession& s = *sample.session;
};
