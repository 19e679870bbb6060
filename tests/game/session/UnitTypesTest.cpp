// Unit types, their properties records and the supertype graph.
#include "fixtures/SampleDefinitionSession.h"
#include "game/session/RecordFields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>

namespace {

// Fixture that builds unit type records, properties records under them and supertype links in a
// sample session; SetUp ends the test early if bind fails.
struct UnitTypes : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(sample.bind()); }

    RecordHandle type(uint16_t number)
    {
        // Only the type number is written; the other fields keep what sample.add gives them.
        return sample.add(s.tables.UnitTypes, [&](uint8_t* d) { writeField(d, Fields::UnitTypes::Type, number); });
    }
    RecordHandle props(RecordHandle unitType, uint8_t partyType, const char* name = "")
    {
        // Each properties record is linked under its type through unitType2property, so a type's
        // records come in the order props was called.
        RecordHandle p = sample.add(s.tables.UnitProperties, [&](uint8_t* d) {
            writeField(d, Fields::UnitProperties::PartyType, partyType);
            writeText(d, Fields::UnitProperties::Name, name);
        });
        sample.db->link(s.relations.unitType2property, unitType, p);
        return p;
    }
    void member(RecordHandle super, RecordHandle member)
    {
        // A supertype link is a record of its own, child of the supertype through superType2type
        // and of the member through type2superType; each call adds a new record, so the same pair
        // can be linked twice.
        RecordHandle link = sample.add(s.tables.Supertypes);
        sample.db->link(s.relations.superType2type, super, link);
        sample.db->link(s.relations.type2superType, member, link);
    }

    SampleDefinitionSession sample;
    // s is bound to the session that sample owns, so sample must stay declared before it: members
    // are initialised in declaration order.
    GameSession& s = *sample.session;
};

TEST_F(UnitTypes, properties_lookup_takes_the_next_type_up_while_find_is_exact)
{
    // Types 10, 20 and 30 get one party-0 record each.
    const RecordHandle p10 = props(type(10), 0), p20 = props(type(20), 0);
    props(type(30), 0);
    struct Case {
        uint32_t asked;
        RecordHandle props;
        bool exact;
    };
    // getPropsIDFromType goes to the smallest type number at or above the asked one: 15 gives 20's
    // record, 0 gives 10's, and 31 lies past 30 and gives 0; findUnitType finds only exact
    // numbers.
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
    // Three records under type 40, linked in this order, with parties 0, 2 and 3.
    const RecordHandle all = props(t, 0, "Any"), second = props(t, 2, "Second"), third = props(t, 3, "Third");
    EXPECT_EQ(s.getPropsIDFromType(40, 2, 0), second);
    EXPECT_EQ(s.getPropsIDFromType(40, 1, 0), 0u) << "a party-0 record does not match a party";
    EXPECT_EQ(s.getPropsIDFromType(40, 300, 0), 0u);
    // after = all resumes behind that record: with party 0 any record matches, so the next one,
    // second, is answered.
    EXPECT_EQ(s.getPropsIDFromType(40, 0, all), second);
    EXPECT_EQ(s.getPropsIDFromType(999, 0, second), third) << "after ignores the type number";
    EXPECT_EQ(s.getPropsIDFromTypeID(t, 3, 0), third);
    EXPECT_EQ(s.getPropsIDFromTypeID(0, 0, 0), 0u);
    // The name comes from the type's first matching record, and a missing type gives "Unknown".
    EXPECT_EQ(s.getNameOfType(40, 0), "Any");
    EXPECT_EQ(s.getNameOfType(41, 0), "Unknown");

    std::list<uint32_t> party1, party0;
    // Listing includes party-0 records when party 1 is asked, unlike getPropsIDFromType above, and
    // party 0 lists all three in link order.
    EXPECT_TRUE(s.getPropsFromType(party1, 40, 1));
    EXPECT_EQ(party1, (std::list<uint32_t>{all}));
    EXPECT_TRUE(s.getPropsFromType(party0, 40, 0));
    EXPECT_EQ(party0, (std::list<uint32_t>{all, second, third}));
}

// Random supertype links, link records, type records and type numbers, each
// change followed by questions: the cached answer must be the fresh walk's,
// and, while the links form no cycle, what a plain search of the links finds.
TEST_F(UnitTypes, cached_type_questions_follow_random_changes_of_links_records_and_numbers)
{
    DataBase& db = *sample.db;
    // A fixed seed makes the 1500 steps the same on every run, so a failure repeats.
    std::mt19937 random(58);
    auto pick = [&](size_t n) { return size_t(random() % n); };
    std::vector<RecordHandle> types;
    struct Link {
        RecordHandle super, member; // 0 where that side is not linked
    };
    // The model of each link record and the ends it still has, kept beside the database.
    std::map<RecordHandle, Link> links;
    uint16_t nextNumber = 9000;
    for (int i = 0; i < 10; ++i)
        types.push_back(type(nextNumber++));
    auto number = [&](RecordHandle t) { return uint32_t(readField(db.getRecordData(t), Fields::UnitTypes::Type)); };
    // supersOf reads the model, never the database.
    auto supersOf = [&](RecordHandle t) {
        std::vector<RecordHandle> out;
        for (const auto& [record, link] : links)
            if (link.member == t && link.super)
                out.push_back(link.super);
        return out;
    };
    // reachable collects every super reached upward from a type; the type itself is among them
    // only if a cycle leads back to it.
    auto reachable = [&](RecordHandle from) {
        std::set<RecordHandle> seen;
        std::vector<RecordHandle> todo = supersOf(from);
        while (!todo.empty()) {
            const RecordHandle t = todo.back();
            todo.pop_back();
            if (seen.insert(t).second)
                for (RecordHandle super : supersOf(t))
                    todo.push_back(super);
        }
        return seen;
    };
    // What is left of the model's links after a record went, read from the links' own words.
    auto reread = [&] {
        for (auto it = links.begin(); it != links.end();) {
            it->second = {db.getParent(it->first, s.relations.superType2type), db.getParent(it->first, s.relations.type2superType)};
            // A model entry with neither end left is dropped, since no walk can pass through it.
            it = it->second.super || it->second.member ? std::next(it) : links.erase(it);
        }
    };

    testing::internal::CaptureStderr(); // the cycles' log lines
    int modelChecks = 0, walkChecks = 0, leftToSingleQuestions = 0;
    for (int step = 0; step < 1500; ++step) {
        // Of 20 values, 0-7 add a link, 8-10 cut one end of a link, 11-13 delete a link record,
        // 14-15 renumber a type, 16-17 delete a type and the rest add one; a branch whose
        // condition fails falls through to a later one.
        const size_t action = pick(20);
        if (action < 8 && !types.empty()) {
            // Super and member are drawn independently, so self-links, repeated pairs and cycles
            // all arise.
            const RecordHandle super = types[pick(types.size())], member = types[pick(types.size())];
            const RecordHandle link = sample.add(s.tables.Supertypes);
            db.link(s.relations.superType2type, super, link);
            db.link(s.relations.type2superType, member, link);
            links[link] = {super, member};
        } else if (action < 11 && !links.empty()) {
            auto it = std::next(links.begin(), long(pick(links.size())));
            if (pick(2)) {
                // Only one end is cut; the record and its other end stay, in the model as in the
                // database.
                db.unlink(s.relations.superType2type, it->first, false);
                it->second.super = 0;
            } else {
                db.unlink(s.relations.type2superType, it->first, false);
                it->second.member = 0;
            }
        } else if (action < 14 && !links.empty()) {
            auto it = std::next(links.begin(), long(pick(links.size())));
            db.deleteRecord(it->first, 0);
            links.erase(it);
        } else if (action < 16 && !types.empty()) {
            // Numbers range over 9000..nextNumber, so a type may share a number with another or
            // take one no type had.
            writeField(db.getRecordData(types[pick(types.size())]), Fields::UnitTypes::Type,
                       uint16_t(9000 + pick(nextNumber - 9000 + 1)));
        } else if (action < 18 && types.size() > 2) {
            const size_t i = pick(types.size());
            db.deleteRecord(types[i], 0);
            types.erase(types.begin() + long(i));
            // Deleting a type may have cut link ends, so the model is read again from the
            // database.
            reread();
        } else {
            types.push_back(type(nextNumber++));
        }

        // Recomputed after every change; the links count as acyclic only if no type reaches
        // itself.
        std::map<RecordHandle, std::set<RecordHandle>> reach;
        bool acyclic = true;
        for (RecordHandle t : types) {
            reach[t] = reachable(t);
            acyclic = acyclic && !reach[t].count(t);
        }
        for (int q = 0; q < 6 && !types.empty(); ++q) {
            const RecordHandle t = types[pick(types.size())];
            // The asked number may be one no type carries, which must then answer false.
            const uint32_t asked = 9000 + pick(nextNumber - 9000 + 1);
            SCOPED_TRACE("step " + std::to_string(step) + " type " + std::to_string(number(t)) + " asked " + std::to_string(asked));
            const bool cached = s.isTypeOfType(t, asked);
            // The cached answer must equal the uncached walk in every case, cycles included.
            ASSERT_EQ(cached, s.isTypeOfTypeWalked(t, asked));
            ++walkChecks;
            // Asked together, the same answers; a walk that cannot be cached leaves them to the single questions.
            const std::optional<uint32_t> together = s.typesOfType(t, { asked, asked + 1, 9000 });
            if (together) {
                ASSERT_EQ((*together & 1) != 0, cached);
                ASSERT_EQ((*together >> 1 & 1) != 0, s.isTypeOfTypeWalked(t, asked + 1));
                ASSERT_EQ((*together >> 2 & 1) != 0, s.isTypeOfTypeWalked(t, 9000));
            } else {
                // An empty answer is allowed only while the links contain a cycle.
                ASSERT_FALSE(acyclic);
                ++leftToSingleQuestions;
            }
            if (acyclic) {
                // Without cycles the answer is true when the type itself or any super it reaches
                // carries the asked number.
                bool expected = number(t) == asked;
                for (RecordHandle super : reach[t])
                    expected = expected || number(super) == asked;
                ASSERT_EQ(cached, expected);
                ++modelChecks;
            }
        }
    }
    // The captured log is thrown away; it was captured only to keep the cycle lines out of the
    // output.
    testing::internal::GetCapturedStderr();
    // These floors show both regimes were reached: over 1000 acyclic checks, over 300 cyclic ones,
    // and at least one walk left to the single questions.
    EXPECT_GT(modelChecks, 1000) << "the links were seldom free of cycles";
    EXPECT_GT(walkChecks - modelChecks, 300) << "the links were seldom cyclic";
    EXPECT_GT(leftToSingleQuestions, 0) << "no walk was left to the single questions";
}

// Random type and properties records, their numbers, their links to each
// other and the supertype links, each change followed by look-ups: the cached
// answers must be what the index and a plain walk of the links say now.
TEST_F(UnitTypes, cached_lookups_and_property_walks_follow_random_changes_of_records_keys_and_links)
{
    DataBase& db = *sample.db;
    // A fixed seed of its own, so this run also repeats.
    std::mt19937 random(5858);
    auto pick = [&](size_t n) { return size_t(random() % n); };
    // Only 12 type numbers (9000..9011) and 12 type ids (7000..7011), so records often share a
    // key.
    constexpr uint16_t FirstNumber = 9000, FirstTypeId = 7000, Numbers = 12;
    std::vector<RecordHandle> types, madeProps, supertypeLinks;
    // Records a cascade took away leave the lists.
    auto live = [&](uint32_t table, std::vector<RecordHandle>& mine) {
        std::set<RecordHandle> present;
        for (RecordHandle r = db.firstRecord(table); r; r = db.nextRecord(table, r))
            present.insert(r);
        // std::erase_if (C++20) drops handles whose records went away along with another record.
        std::erase_if(mine, [&](RecordHandle r) { return !present.count(r); });
    };
    // setU16 copies the whole record, changes one field and writes it back through setRecordData,
    // so the indexes see the change; writeField alone changes only the bytes.
    auto setU16 = [&](RecordHandle r, const RecordField<uint16_t>& f, uint16_t value) {
        std::vector<uint8_t> data(static_cast<const uint8_t*>(db.getRecordData(r)),
                                  static_cast<const uint8_t*>(db.getRecordData(r)) + db.getTableDesc(db.getRecordTable(r))->dataSize);
        writeField(data.data(), f, value);
        db.setRecordData(r, data.data()); // through the index
    };
    // getPropsFromType's walk, read from the links each time.
    auto walkedProps = [&](uint32_t number, uint32_t party) {
        std::list<uint32_t> out;
        // Breadth first from the type with the asked number; a 0 from findUnitType, or from a link
        // whose member end was cut, is skipped.
        std::vector<RecordHandle> queue{s.findUnitType(number)};
        for (size_t i = 0; i < queue.size(); ++i) {
            const RecordHandle t = queue[i];
            if (!t)
                continue;
            // A type with members only passes the walk on; only types without members give their
            // own properties records.
            bool hasSubtypes = false;
            for (RecordHandle link = db.firstChild(t, s.relations.superType2type); link;
                 link = db.nextChild(link, s.relations.superType2type)) {
                queue.push_back(db.getParent(link, s.relations.type2superType));
                hasSubtypes = true;
            }
            if (hasSubtypes)
                continue;
            for (RecordHandle p = db.firstChild(t, s.relations.unitType2property); p;
                 p = db.nextChild(p, s.relations.unitType2property)) {
                const uint32_t recordParty = readField(db.getRecordData(p), Fields::UnitProperties::PartyType);
                // Party 0 on either side matches anything; otherwise the parties must be equal.
                if (party == 0 || recordParty == 0 || recordParty == party)
                    out.push_back(p);
            }
        }
        return out;
    };

    int walks = 0, found = 0, typesFound = 0;
    for (int step = 0; step < 1500; ++step) {
        const size_t action = pick(24);
        // Of 24 values, 0-2 add a type (as does any step with fewer than two), 3-4 renumber one
        // through the index, 5 deletes one, 6-8 add properties, 9-10 re-key them, 11 deletes them,
        // 12-13 unlink and maybe relink them, 14 writes a party, 15-19 link types and the rest cut
        // or delete a link.
        if (action < 3 || types.size() < 2) {
            types.push_back(type(uint16_t(FirstNumber + pick(Numbers))));
        } else if (action < 5) {
            setU16(types[pick(types.size())], Fields::UnitTypes::Type, uint16_t(FirstNumber + pick(Numbers)));
        } else if (action < 6) {
            // The handle stays in types until live removes it below, and records deleted along
            // with it leave their lists too.
            db.deleteRecord(types[pick(types.size())], 0);
        } else if (action < 9) {
            const RecordHandle p = props(types[pick(types.size())], uint8_t(pick(3)));
            // The new record's TypeId goes through the index, like every later change of it.
            setU16(p, Fields::UnitProperties::TypeId, uint16_t(FirstTypeId + pick(Numbers)));
            madeProps.push_back(p);
        } else if (action < 11 && !madeProps.empty()) {
            setU16(madeProps[pick(madeProps.size())], Fields::UnitProperties::TypeId, uint16_t(FirstTypeId + pick(Numbers)));
        } else if (action < 12 && !madeProps.empty()) {
            db.deleteRecord(madeProps[pick(madeProps.size())], 0);
        } else if (action < 14 && !madeProps.empty()) {
            const RecordHandle p = madeProps[pick(madeProps.size())];
            db.unlink(s.relations.unitType2property, p, false);
            if (pick(2))
                db.link(s.relations.unitType2property, types[pick(types.size())], p);
        } else if (action < 15 && !madeProps.empty()) {
            // The party is written straight into the bytes, not through setRecordData.
            writeField(db.getRecordData(madeProps[pick(madeProps.size())]), Fields::UnitProperties::PartyType, uint8_t(pick(3)));
        } else if (action < 20) {
            // Members only of a type made earlier: the links stay free of cycles.
            const size_t a = pick(types.size()), b = pick(types.size());
            if (a != b) {
                const RecordHandle link = sample.add(s.tables.Supertypes);
                // The lower vector position is always the supertype, and new types only join at
                // the end, so no chain leads back; walkedProps keeps no visited set and relies on
                // this.
                db.link(s.relations.superType2type, types[std::min(a, b)], link);
                db.link(s.relations.type2superType, types[std::max(a, b)], link);
                supertypeLinks.push_back(link);
            }
        } else if (action < 22 && !supertypeLinks.empty()) {
            db.unlink(pick(2) ? s.relations.superType2type : s.relations.type2superType,
                      supertypeLinks[pick(supertypeLinks.size())], false);
        } else if (!supertypeLinks.empty()) {
            const size_t i = pick(supertypeLinks.size());
            db.deleteRecord(supertypeLinks[i], 0);
            supertypeLinks.erase(supertypeLinks.begin() + long(i));
        }
        // The lists are trimmed before the questions, so no deleted handle is picked or asked
        // about.
        live(s.tables.UnitTypes, types);
        live(s.tables.UnitProperties, madeProps);
        live(s.tables.Supertypes, supertypeLinks);

        for (int q = 0; q < 4; ++q) {
            const uint16_t number = uint16_t(FirstNumber + pick(Numbers)), typeId = uint16_t(FirstTypeId + pick(Numbers));
            const uint32_t party = uint32_t(pick(3));
            SCOPED_TRACE("step " + std::to_string(step) + " number " + std::to_string(number) + " type id "
                         + std::to_string(typeId) + " party " + std::to_string(party));
            // One zeroed key buffer carries both fields, and each index reads its own.
            uint8_t key[64] = {};
            writeField(key, Fields::UnitTypes::Type, number);
            writeField(key, Fields::UnitProperties::TypeId, typeId);
            const RecordHandle type = s.findUnitType(number);
            // The cached lookups must answer exactly what the indexes answer now.
            ASSERT_EQ(type, db.findByU16Key(s.indexes.Types_Type, key));
            ASSERT_EQ(s.findUnitTypeRecord(typeId), db.findByU16KeyAt42(s.indexes.Props_TypeId, key));
            found += type != 0;
            // Every number at once against a fresh walk for each.
            for (const RecordHandle asked : { type, types[pick(types.size())] }) {
                const uint32_t n = FirstNumber;
                const std::optional<uint32_t> answers = s.typesOfType(asked,
                    { n, n + 1, n + 2, n + 3, n + 4, n + 5, n + 6, n + 7, n + 8, n + 9, n + 10, n + 11 });
                // The links here never form a cycle, so the combined answer must always exist.
                ASSERT_TRUE(answers.has_value());
                for (uint32_t i = 0; i < Numbers; ++i)
                    ASSERT_EQ((*answers >> i & 1) != 0, s.isTypeOfTypeWalked(asked, n + i)) << "asked " << asked << " number " << n + i;
                typesFound += *answers != 0;
            }
            std::list<uint32_t> listed;
            s.getPropsFromType(listed, number, party);
            // The cached listing must match a fresh walk in content and in order.
            ASSERT_EQ(listed, walkedProps(number, party));
            walks += !listed.empty();
        }
    }
    // These floors show the questions often hit existing numbers, types and properties, so the
    // checks had something to compare.
    EXPECT_GT(found, 3000) << "the numbers asked were seldom there";
    EXPECT_GT(walks, 1500) << "the walks seldom found properties";
    EXPECT_GT(typesFound, 3000) << "the types asked were seldom of any number";
}

// A number written into a type record past the index leaves the tree as it
// was; the look-up must still not answer a record that no longer carries it.
TEST_F(UnitTypes, a_type_renumbered_past_the_index_is_no_longer_found_under_its_old_number)
{
    const RecordHandle t = type(9100);
    EXPECT_EQ(s.findUnitType(9100), t);
    // writeField changes the bytes without setRecordData, so the index was not told of the new
    // number.
    writeField(sample.db->getRecordData(t), Fields::UnitTypes::Type, uint16_t(9101));
    uint8_t key[64] = {};
    writeField(key, Fields::UnitTypes::Type, uint16_t(9100));
    // The index search itself no longer answers the record for 9100, and findUnitType must agree
    // with it.
    EXPECT_EQ(sample.db->findByU16Key(s.indexes.Types_Type, key), 0u);
    EXPECT_EQ(s.findUnitType(9100), 0u);
}

struct Graph : UnitTypes {
    // S (no records) has the members A (concrete) and B (abstract, with the
    // concrete member C); D is a member of S and of B, reached along two chains.
    void SetUp() override
    {
        UnitTypes::SetUp();
        // Type numbers 500-504 go to S, A, B, C and D in that order; D stays unlinked until a test
        // ties it in.
        S = type(500), A = type(501), B = type(502), C = type(503), D = type(504);
        // Only A, C and D have properties records, and C's is in party 1.
        pA = props(A, 0), pC = props(C, 1), pD = props(D, 0);
        member(S, A), member(S, B), member(B, C);
    }
    RecordHandle S, A, B, C, D, pA, pC, pD;
};

TEST_F(Graph, walks_down_list_concrete_records_and_the_kinds_of_members_asked_for)
{
    std::list<uint32_t> records;
    // The walk from 500 lists records only of types without members, in walk order: A's under S,
    // then C's under B; S and B give none.
    EXPECT_TRUE(s.getPropsFromType(records, 500, 0));
    EXPECT_EQ(records, (std::list<uint32_t>{pA, pC}));

    struct Case {
        bool abstractKind, concreteKind;
        std::list<uint32_t> types;
    };
    // Concrete alone gives the types without members, abstract alone gives B, and both or neither
    // give all three in walk order; the start, S, is never listed.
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

    // isTypeOfType looks upward only: C is of 500 through B and of its own number 503, but S is
    // not of its member's number.
    EXPECT_TRUE(s.isTypeOfType(C, 500));
    EXPECT_TRUE(s.isTypeOfType(C, 503));
    EXPECT_FALSE(s.isTypeOfType(S, 503));
}

TEST_F(Graph, a_type_on_two_chains_is_listed_twice_and_a_list_that_held_something_stays_true)
{
    // D becomes a member of S and then of B.
    member(S, D), member(B, D);
    std::list<uint32_t> records, types;
    s.getPropsFromType(records, 500, 0);
    // D is reached once under S and once under B, so pD and 504 each appear twice; repeats are not
    // removed.
    EXPECT_EQ(records, (std::list<uint32_t>{pA, pD, pC, pD}));
    s.getTypesFromSupertype(types, 500, false, true);
    EXPECT_EQ(types, (std::list<uint32_t>{501, 504, 503, 504}));

    std::list<uint32_t> held {7};
    // Number 9999 has no type, but the list held 7 beforehand, so the answer is true and 7 stays.
    EXPECT_TRUE(s.getPropsFromType(held, 9999, 0));
    EXPECT_EQ(held, (std::list<uint32_t>{7}));
    std::list<uint32_t> untouched {8};
    // For 500 and 0 the per-player listing returns false and leaves its list as it was.
    EXPECT_FALSE(s.getPropsFromTypeForPlayer(untouched, 500, 0));
    EXPECT_EQ(untouched, (std::list<uint32_t>{8}));
}

TEST_F(Graph, a_cycle_in_the_supertypes_ends_each_walk_with_a_log_line)
{
    member(C, S); // S -> B -> C -> S
    testing::internal::CaptureStderr();
    std::list<uint32_t> records, types;
    // Each walk meets the loop, logs a line and stops instead of going round.
    s.getPropsFromType(records, 500, 0);
    s.getTypesFromSupertype(types, 500, true, true);
    // A's walk upward reaches S and the loop from there; a number no type carries makes both walks
    // meet the loop and answer false.
    EXPECT_FALSE(s.isTypeOfType(A, 9999));
    EXPECT_FALSE(s.isTypeOfType(C, 9999));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("form a cycle"), std::string::npos) << log;
    // Records found before the loop was met are kept, so pA comes first.
    EXPECT_EQ(records.front(), pA);
    // The type list stays bounded though the loop could be followed without end.
    EXPECT_LT(types.size(), 100u);

    // Such a walk is not kept: it ends with its line each time it is asked.
    testing::internal::CaptureStderr();
    std::list<uint32_t> again;
    s.getPropsFromType(again, 500, 0);
    s.getPropsFromType(again, 500, 0);
    const std::string twice = testing::internal::GetCapturedStderr();
    // Different first and last positions mean getPropsFromType was logged at least twice, once per
    // call.
    EXPECT_NE(twice.find("getPropsFromType"), twice.rfind("getPropsFromType")) << twice;
}

} // namespace
