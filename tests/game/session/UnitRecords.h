// A bound session over the sample definition with two players of one party,
// the living statuses and the hit point limits, and helpers for the unit
// records the unit and settler tests show their cases with.
#pragma once

#include "fixtures/SampleDefinitionSession.h"
#include "game/session/RecordFields.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

// Each test gets a fresh SampleDefinitionSession. SetUp has to finish before any helper runs,
// because the helpers add records to the bound database and reach the session through s.
struct UnitRecords : ::testing::Test {
    void SetUp() override
    {
        // A failed bind returns from SetUp before anything is added to an unbound database, and
        // gtest then skips the test body.
        ASSERT_TRUE(sample.bind());
        gameData = sample.add(s.tables.GameData, [](uint8_t* d) {
            writeField(d, Fields::GameData::HitpointBonusPercent, 150);
            writeField(d, Fields::GameData::DamageThreshold, 50);
            writeField(d, Fields::GameData::RuinThreshold, 80);
        });
        party = sample.add(s.tables.Parties, [](uint8_t* d) { writeField(d, Fields::Parties::PartyType, uint16_t(1)); });
        // Tribe ids 100 and 101 both hang under the one party and are the same values passed to
        // newPlayer for p4 and p5 below.
        for (uint16_t id = 100; id < 102; ++id) {
            const RecordHandle tribe =
                sample.add(s.tables.Tribes, [&](uint8_t* d) { writeField(d, Fields::Tribes::TribeId, id); });
            sample.db->link(s.relations.Party2Tribe, party, tribe);
        }
        // Only the ids 1, 2, 3, 4, 6 and 8 get living state records; 5 and 7 have none.
        for (int32_t id : {1, 2, 3, 4, 6, 8})
            sample.add(s.tables.LivingStates, [&](uint8_t* d) { writeField(d, Fields::LivingStates::Id, id); });
        // The local game is started after the definition records exist and before the two players
        // are made.
        s.startLocalGame();
        p4 = s.newPlayer(4, 100, "P4", false, 1, 0, false);
        p5 = s.newPlayer(5, 101, "P5", false, 1, 0, false);
    }

    // Makes a properties record and links it under the unit type of that number, so lookups by
    // type find it. The name is "T" plus the number, so type 85 is named "T85".
    RecordHandle props(uint16_t typeNumber, uint8_t unitClass, uint16_t maxHitpoints, uint8_t partyType = 1)
    {
        const RecordHandle p = sample.add(s.tables.UnitProperties, [&](uint8_t* d) {
            writeField(d, Fields::UnitProperties::UnitClass, unitClass);
            writeField(d, Fields::UnitProperties::TypeId, typeNumber);
            writeField(d, Fields::UnitProperties::PartyType, partyType);
            writeField(d, Fields::UnitProperties::MaxHitpoints, maxHitpoints);
            writeText(d, Fields::UnitProperties::Name, "T" + std::to_string(typeNumber));
        });
        sample.db->link(s.relations.unitType2property, sample.unitType(typeNumber), p);
        return p;
    }
    RecordHandle unit(RecordHandle player, RecordHandle properties, uint16_t hitpoints = 0)
    {
        const RecordHandle u = sample.addUnit(player, properties);
        // The hit points are written after addUnit, over whatever it left in the field; the
        // default 0 gives a unit without hit points.
        writeField(sample.db->getRecordData(u), Fields::Units::Hitpoints, hitpoints);
        return u;
    }
    RecordHandle placed(PlayerId owner, RecordHandle properties, Point<int> cell)
    {
        // Buildings come finished.
        const RecordHandle u = s.newUnit(owner, properties, cell, 1, 0);
        // EXPECT_NE is used because ASSERT_* cannot be used in a function that returns a value. A
        // failed placement is reported and 0 is handed back.
        EXPECT_NE(u, 0u);
        return u;
    }
    // Dereferenced without a check, so it is only for units that have a map object.
    const ObjectEntry& object(RecordHandle u) { return *s.mapStore.getObject(s.getUnitsObjectId(u)); }
    RecordHandle family(std::initializer_list<RecordHandle> members)
    {
        const RecordHandle f = sample.add(s.tables.Families);
        for (RecordHandle m : members)
            sample.db->link(s.relations.family2unit, f, m);
        return f;
    }
    // Residents of the type live in dwellings of the other, flats families each.
    void livesIn(uint16_t resident, uint16_t dwelling, uint8_t flats)
    {
        const RecordHandle place =
            sample.add(s.tables.LivingPlaces, [&](uint8_t* d) { writeField(d, Fields::LivingPlaces::FlatCount, flats); });
        sample.db->link(s.relations.who2livingplace, sample.unitType(resident), place);
        sample.db->link(s.relations.where2livingplace, sample.unitType(dwelling), place);
    }
    // Copies the relation's children in their stored order, so tests can compare them with
    // EXPECT_EQ.
    std::vector<RecordHandle> children(RecordHandle parent, uint32_t relation)
    {
        std::vector<RecordHandle> out;
        for (RecordHandle c : sample.db->children(parent, relation))
            out.push_back(c);
        return out;
    }
    uint16_t freeFlats(RecordHandle player) { return readField(s.getRecordData(player), Fields::Players::FreeFlats); }
    uint16_t hitpoints(RecordHandle u) { return readField(s.getRecordData(u), Fields::Units::Hitpoints); }
    uint32_t count(uint32_t table) { return sample.db->getRecordCount(table); }

    SampleDefinitionSession sample;
    // Bound to sample's session when the fixture is built; sample is declared first, so it exists
    // before this reference is initialised.
    GameSession& s = *sample.session;
    RecordHandle gameData = 0, party = 0, p4 = 0, p5 = 0;
};
