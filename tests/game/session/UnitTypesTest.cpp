// Unit types, their properties records and the supertype graph.
#include "fixtures/SampleDefinitionSession.h"
#include "game/session/RecordFields.h"

#include <gtest/gtest.h>

#include <list>
#include <string>

namespace {

struct UnitTypes : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(sample.bind()); }

    RecordHandle type(uint16_t number)
    {
        return sample.add(s.tables.UnitTypes, [&](uint8_t* d) { writeField(d, Fields::UnitTypes::Type, number); });
    }
    RecordHandle props(RecordHandle unitType, uint8_t partyType, const char* name = "")
    {
        RecordHandle p = sample.add(s.tables.UnitProperties, [&](uint8_t* d) {
            writeField(d, Fields::UnitProperties::PartyType, partyType);
            writeText(d, Fields::UnitProperties::Name, name);
        });
        sample.db->link(s.relations.unitType2property, unitType, p);
        return p;
    }
    void member(RecordHandle super, RecordHandle member)
    {
        RecordHandle link = sample.add(s.tables.Supertypes);
        sample.db->link(s.relations.superType2type, super, link);
        sample.db->link(s.relations.type2superType, member, link);
    }

    SampleDefinitionSession sample;
    GameSession& s = *sample.session;
};

TEST_F(UnitTypes, properties_lookup_takes_the_next_type_up_while_find_is_exact)
{
    const RecordHandle p10 = props(type(10), 0), p20 = props(type(20), 0);
    props(type(30), 0);
    struct Case {
        uint32_t asked;
        RecordHandle props;
        bool exact;
    };
    const Case cases[] = {{10, p10, true}, {15, p20, false}, {20, p20, true}, {31, 0, false}, {0, p10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(s.getPropsIDFromType(c.asked, 0, 0), c.props);
        EXPECT_EQ(s.findUnitType(c.asked) != 0, c.exact);
    }
}

TEST_F(UnitTypes, party_types_select_records_and_after_continues_the_enumeration)
{
    const RecordHandle t = type(40);
    const RecordHandle all = props(t, 0, "Any"), second = props(t, 2, "Second"), third = props(t, 3, "Third");
    EXPECT_EQ(s.getPropsIDFromType(40, 2, 0), second);
    EXPECT_EQ(s.getPropsIDFromType(40, 1, 0), 0u) << "a party-0 record does not match a party";
    EXPECT_EQ(s.getPropsIDFromType(40, 300, 0), 0u);
    EXPECT_EQ(s.getPropsIDFromType(40, 0, all), second);
    EXPECT_EQ(s.getPropsIDFromType(999, 0, second), third) << "after ignores the type number";
    EXPECT_EQ(s.getPropsIDFromTypeID(t, 3, 0), third);
    EXPECT_EQ(s.getPropsIDFromTypeID(0, 0, 0), 0u);
    EXPECT_EQ(s.getNameOfType(40, 0), "Any");
    EXPECT_EQ(s.getNameOfType(41, 0), "Unknown");

    std::list<uint32_t> party1, party0;
    EXPECT_TRUE(s.getPropsFromType(party1, 40, 1));
    EXPECT_EQ(party1, (std::list<uint32_t>{all}));
    EXPECT_TRUE(s.getPropsFromType(party0, 40, 0));
    EXPECT_EQ(party0, (std::list<uint32_t>{all, second, third}));
}

struct Graph : UnitTypes {
    // S (no records) has the members A (concrete) and B (abstract, with the
    // concrete member C); D is a member of S and of B, reached along two chains.
    void SetUp() override
    {
        UnitTypes::SetUp();
        S = type(500), A = type(501), B = type(502), C = type(503), D = type(504);
        pA = props(A, 0), pC = props(C, 1), pD = props(D, 0);
        member(S, A), member(S, B), member(B, C);
    }
    RecordHandle S, A, B, C, D, pA, pC, pD;
};

TEST_F(Graph, walks_down_list_concrete_records_and_the_kinds_of_members_asked_for)
{
    std::list<uint32_t> records;
    EXPECT_TRUE(s.getPropsFromType(records, 500, 0));
    EXPECT_EQ(records, (std::list<uint32_t>{pA, pC}));

    struct Case {
        bool abstractKind, concreteKind;
        std::list<uint32_t> types;
    };
    const Case cases[] = {{false, true, {501, 503}},
                          {true, false, {502}},
                          {true, true, {501, 502, 503}},
                          {false, false, {501, 502, 503}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.abstractKind) + std::to_string(c.concreteKind));
        std::list<uint32_t> types;
        EXPECT_TRUE(s.getTypesFromSupertype(types, 500, c.abstractKind, c.concreteKind));
        EXPECT_EQ(types, c.types);
    }
    std::list<uint32_t> concreteStart;
    s.getTypesFromSupertype(concreteStart, 501, false, true);
    EXPECT_EQ(concreteStart, (std::list<uint32_t>{501})) << "a concrete start lists itself";

    EXPECT_TRUE(s.isTypeOfType(C, 500));
    EXPECT_TRUE(s.isTypeOfType(C, 503));
    EXPECT_FALSE(s.isTypeOfType(S, 503));
}

TEST_F(Graph, a_type_on_two_chains_is_listed_twice_and_a_list_that_held_something_stays_true)
{
    member(S, D), member(B, D);
    std::list<uint32_t> records, types;
    s.getPropsFromType(records, 500, 0);
    EXPECT_EQ(records, (std::list<uint32_t>{pA, pD, pC, pD}));
    s.getTypesFromSupertype(types, 500, false, true);
    EXPECT_EQ(types, (std::list<uint32_t>{501, 504, 503, 504}));

    std::list<uint32_t> held {7};
    EXPECT_TRUE(s.getPropsFromType(held, 9999, 0));
    EXPECT_EQ(held, (std::list<uint32_t>{7}));
    std::list<uint32_t> untouched {8};
    EXPECT_FALSE(s.getPropsFromTypeForPlayer(untouched, 500, 0));
    EXPECT_EQ(untouched, (std::list<uint32_t>{8}));
}

TEST_F(Graph, a_cycle_in_the_supertypes_ends_each_walk_with_a_log_line)
{
    member(C, S); // S -> B -> C -> S
    testing::internal::CaptureStderr();
    std::list<uint32_t> records, types;
    s.getPropsFromType(records, 500, 0);
    s.getTypesFromSupertype(types, 500, true, true);
    EXPECT_FALSE(s.isTypeOfType(A, 9999));
    EXPECT_FALSE(s.isTypeOfType(C, 9999));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("form a cycle"), std::string::npos) << log;
    EXPECT_EQ(records.front(), pA);
    EXPECT_LT(types.size(), 100u);
}

} // namespace
