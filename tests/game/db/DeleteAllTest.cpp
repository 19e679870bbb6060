// Emptying a table at once against deleting its records one by one.
#include "DbTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace dbtest;

namespace {

// Every record carries a number of its own at offset 0, so two databases
// whose handles differ can still be compared record by record.
struct Schema {
    // Ids of the six tables, eight relations and three indexes that makeSchema creates; each side
    // gets its own copy, built by the same calls in the same order.
    uint32_t a = 0, p = 0, k = 0, g = 0, u = 0, l = 0;
    uint32_t p2a = 0, a2k = 0, k2g = 0, a2u = 0, a2l = 0, a2a = 0, a2aCascade = 0, k2a = 0;
    uint32_t aKey = 0, aName = 0, gId = 0;
    std::vector<uint32_t> tableIds() const { return {a, p, k, g, u, l}; }
    std::vector<uint32_t> relationIds() const { return {p2a, a2k, k2g, a2u, a2l, a2a, a2aCascade, k2a}; }
    std::vector<uint32_t> indexIds() const { return {aKey, aName, gId}; }
};

// Byte offsets within an A record: Id at 0, Key at 4, and a three-letter name in the four bytes at
// 8, twelve bytes in all.
constexpr uint32_t KeyAt = 4, NameAt = 8, ASize = 12;

Schema makeSchema(DataBase& db) {
    Schema s;
    const auto aFields = fields({field("Id", 0, FT_INT32, 4), field("Key", KeyAt, FT_INT32, 4),
                                 field("Name", NameAt, FT_STRING, 4)});
    const auto idOnly = fields({field("Id", 0, FT_INT32, 4)});
    s.a = db.createTable("A", ASize, aFields.data());
    s.p = db.createTable("P", 4, idOnly.data());
    s.k = db.createTable("K", 4, idOnly.data());
    s.g = db.createTable("G", 4, idOnly.data());
    s.u = db.createTable("U", 4, idOnly.data());
    s.l = db.createTable("L", 4, idOnly.data());
    // The last argument takes each of the values 0, 1 and 2, two relations run from A to itself
    // and one from K into A, so A is parent, child or both across them.
    s.p2a = db.createRelation("p2a", s.p, s.a, 1);
    s.a2k = db.createRelation("a2k", s.a, s.k, 0);
    s.k2g = db.createRelation("k2g", s.k, s.g, 0);
    s.a2u = db.createRelation("a2u", s.a, s.u, 1);
    s.a2l = db.createRelation("a2l", s.a, s.l, 2);
    s.a2a = db.createRelation("a2a", s.a, s.a, 1);
    s.a2aCascade = db.createRelation("a2aCascade", s.a, s.a, 0);
    // A cascade back into the table being emptied.
    s.k2a = db.createRelation("k2a", s.k, s.a, 0);
    s.aKey = db.createIndex("A.Key", s.a, "Key");
    s.aName = db.createIndex("A.Name", s.a, "Name");
    s.gId = db.createIndex("G.Id", s.g, "Id");
    return s;
}

// Answers the number a record carries at offset 0, or 0 for a null handle; numbers start at 1, so
// 0 never names a record.
uint32_t idOf(DataBase& db, RecordHandle r) {
    return r ? valueAt<uint32_t>(db, r, 0) : 0;
}

// One database and where each numbered record lives in it.
struct Side {
    DataBase db{"side"};
    Schema s = makeSchema(db);
    // Maps each record number to this side's handle; after a delete it goes stale until refresh
    // rebuilds it.
    std::map<uint32_t, RecordHandle> handles;

    // Rebuilds the map by walking every table's record list, so it holds exactly the records still
    // listed after a delete.
    void refresh() {
        handles.clear();
        for (uint32_t t : s.tableIds())
            for (RecordHandle r = db.firstRecord(t); r != 0; r = db.nextRecord(t, r))
                handles[idOf(db, r)] = r;
    }
    RecordHandle at(uint32_t id) const {
        auto it = handles.find(id);
        return it == handles.end() ? 0 : it->second;
    }

    // Everything a caller can see, by record number: lists, counts, links,
    // every index in key order.
    std::string describe() {
        // Writes record numbers rather than handles, so two databases that put the same records in
        // different slots still give the same text.
        std::ostringstream out;
        for (uint32_t t : s.tableIds()) {
            out << "table " << t << " count " << db.getRecordCount(t) << ":";
            for (RecordHandle r = db.firstRecord(t); r != 0; r = db.nextRecord(t, r)) {
                out << " " << idOf(db, r);
                if (t == s.a)
                    out << "/" << valueAt<uint32_t>(db, r, KeyAt) << "/"
                        << std::string(static_cast<const char*>(db.getRecordData(r)) + NameAt, 3);
            }
            out << "\n";
        }
        for (uint32_t rel : s.relationIds()) {
            const RELATION_DESC* d = db.getRelationDesc(rel);
            out << "relation " << rel << ":";
            for (RecordHandle p = db.firstRecord(d->parentTable); p != 0; p = db.nextRecord(d->parentTable, p)) {
                if (db.getChildCount(p, rel) == 0)
                    continue;
                out << " " << idOf(db, p) << "#" << db.getChildCount(p, rel) << "[";
                for (RecordHandle c : db.children(p, rel))
                    out << idOf(db, c) << (db.getParent(c, rel) == p ? "" : "!") << " ";
                out << "]";
            }
            for (RecordHandle c = db.firstRecord(d->childTable); c != 0; c = db.nextRecord(d->childTable, c))
                if (db.getParent(c, rel) != 0)
                    out << " ^" << idOf(db, c);
            out << "\n";
        }
        for (uint32_t ix : s.indexIds()) {
            out << "index " << ix << ":";
            const uint8_t lowest[ASize] = {};
            // Walks each index from the lowest probe through nextInIndex, so the key order of
            // every index is part of the comparison.
            for (RecordHandle r = db.findByKey(ix, lowest); r != 0; r = db.nextInIndex(ix, r))
                out << " " << idOf(db, r);
            out << "\n";
        }
        return out.str();
    }
};

// The same random steps on both sides, chosen by record number.
struct Twins {
    Side one, other;
    // One generator drives both sides, so each random choice is made once and applied to both.
    std::mt19937 random;
    uint32_t nextId = 1;

    explicit Twins(uint32_t seed) : random(seed) {}

    // Chooses among the record numbers of side one only, since both sides hold the same numbers;
    // an empty table answers 0 without drawing.
    uint32_t pick(uint32_t table) {
        std::vector<uint32_t> ids;
        for (RecordHandle r = one.db.firstRecord(table); r != 0; r = one.db.nextRecord(table, r))
            ids.push_back(idOf(one.db, r));
        return ids.empty() ? 0 : ids[random() % ids.size()];
    }

    void setA(Side& side, RecordHandle r, uint32_t id, uint32_t key, const char* name) {
        uint8_t data[ASize] = {};
        std::memcpy(data, &id, 4);
        std::memcpy(data + KeyAt, &key, 4);
        std::memcpy(data + NameAt, name, 3);
        side.db.setRecordData(r, data);
    }

    // Picks an action from a draw of 0 to 99: below 35 a new record (below 15 always in A), below
    // 75 a link, below 85 an unlink, below 93 a new key and name for an A record, otherwise a
    // delete. For example, a draw of 88 gives a random A record a new key and the name zzz.
    void step() {
        const std::vector<uint32_t> tables = one.s.tableIds();
        const uint32_t what = random() % 100;
        if (what < 35) {
            const uint32_t t = what < 15 ? one.s.a : tables[random() % tables.size()];
            const uint32_t id = nextId++;
            const uint32_t key = random() % 40;
            // Names are two letters from a to e followed by x, and keys run 0 to 39, so both A
            // indexes hold many equal keys.
            const char name[4] = {char('a' + random() % 5), char('a' + random() % 5), 'x', 0};
            for (Side* side : {&one, &other}) {
                const RecordHandle r = side->db.newRecord(t);
                // These assertions return only from step, so every caller checks HasFatalFailure
                // after each call.
                ASSERT_NE(r, 0u);
                ASSERT_TRUE(std::all_of(static_cast<const uint8_t*>(side->db.getRecordData(r)),
                                        static_cast<const uint8_t*>(side->db.getRecordData(r)) +
                                            side->db.getTableDesc(t)->dataSize,
                                        [](uint8_t b) { return b == 0; }))
                    << "a new record starts zeroed";
                if (t == one.s.a)
                    setA(*side, r, id, key, name);
                else
                    setValue<uint32_t>(side->db, r, 0, id);
                side->handles[id] = r;
            }
        } else if (what < 75) {
            const std::vector<uint32_t> rels = one.s.relationIds();
            const uint32_t rel = rels[random() % rels.size()];
            const RELATION_DESC* d = one.db.getRelationDesc(rel);
            // Both tables are picked even when the first is empty, and the step gives up if either
            // one is.
            const uint32_t parent = pick(d->parentTable), child = pick(d->childTable);
            if (!parent || !child)
                return;
            for (Side* side : {&one, &other})
                side->db.link(rel, side->at(parent), side->at(child));
        } else if (what < 85) {
            const std::vector<uint32_t> rels = one.s.relationIds();
            const uint32_t rel = rels[random() % rels.size()];
            const uint32_t child = pick(one.db.getRelationDesc(rel)->childTable);
            if (!child)
                return;
            for (Side* side : {&one, &other})
                side->db.unlink(rel, side->at(child), false);
        } else if (what < 93) {
            const uint32_t id = pick(one.s.a);
            if (!id)
                return;
            const uint32_t key = random() % 40;
            for (Side* side : {&one, &other})
                setA(*side, side->at(id), id, key, "zzz");
        } else {
            const uint32_t t = tables[random() % tables.size()];
            const uint32_t id = pick(t);
            if (!id)
                return;
            for (Side* side : {&one, &other}) {
                // Each side rebuilds its map after the delete, so that later picks and at() see
                // only the records still listed.
                side->db.deleteRecord(side->at(id), 0);
                side->refresh();
            }
        }
    }

    // Look-ups by key and by name give the same record on both sides.
    void expectSameLookups() {
        // Probes keys 0 to 41, past the largest key 39. It also probes names whose letters run a
        // to f, some of which no record holds, so lower bounds that land between or past keys are
        // compared too. Key 7 probes name bbx.
        for (uint32_t key = 0; key < 42; ++key) {
            uint8_t probe[ASize] = {};
            std::memcpy(probe + KeyAt, &key, 4);
            const char name[4] = {char('a' + key % 6), char('a' + key / 6 % 6), 'x', 0};
            std::memcpy(probe + NameAt, name, 3);
            EXPECT_EQ(idOf(one.db, one.db.findByKey(one.s.aKey, probe)),
                      idOf(other.db, other.db.findByKey(other.s.aKey, probe)))
                << "key " << key;
            EXPECT_EQ(idOf(one.db, one.db.findByKey(one.s.aName, probe)),
                      idOf(other.db, other.db.findByKey(other.s.aName, probe)))
                << "name " << name;
        }
    }
};

// Relation stamps come first and index stamps after them, so position relationIds().size() holds
// the stamp of aKey.
std::vector<uint64_t> stampsOf(const Side& side) {
    std::vector<uint64_t> out;
    for (uint32_t rel : side.s.relationIds())
        out.push_back(side.db.linkStamp(rel));
    for (uint32_t ix : side.s.indexIds())
        out.push_back(side.db.indexStamp(ix));
    return out;
}

// Answers, position by position, whether a stamp moved; both vectors come from stampsOf on the
// same schema, so their sizes agree.
std::vector<bool> changedBetween(const std::vector<uint64_t>& before, const std::vector<uint64_t>& after) {
    std::vector<bool> out;
    for (size_t i = 0; i < before.size(); ++i)
        out.push_back(before[i] != after[i]);
    return out;
}

} // namespace

TEST(DataBaseDeleteAll, leaves_what_deleting_every_record_one_by_one_leaves_then_works_alike) {
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(seed);
        Twins t(seed);
        // Seed 1 runs 210 random steps and seed 8 runs 630, so later seeds start from fuller
        // tables.
        for (int i = 0; i < 150 + int(seed) * 60; ++i) {
            t.step();
            if (testing::Test::HasFatalFailure())
                return;
        }
        // The sides must match before emptying, so any later difference comes from the two ways of
        // emptying A.
        ASSERT_EQ(t.one.describe(), t.other.describe());
        ASSERT_GT(t.one.db.getRecordCount(t.one.s.a), 0u);

        const std::vector<uint64_t> oneBefore = stampsOf(t.one), otherBefore = stampsOf(t.other);
        const uint32_t count = t.one.db.getRecordCount(t.one.s.a);
        // Side one deletes A's current first record until firstRecord answers 0, and each delete
        // must report 1. The other side empties A in one call, which must report the same count.
        while (const RecordHandle r = t.one.db.firstRecord(t.one.s.a))
            ASSERT_EQ(t.one.db.deleteRecord(r, 0), 1);
        EXPECT_EQ(t.other.db.deleteAllRecords(t.other.s.a), count);
        t.one.refresh();
        t.other.refresh();
        EXPECT_EQ(t.other.db.getRecordCount(t.other.s.a), 0u);
        EXPECT_EQ(t.one.describe(), t.other.describe());
        const std::vector<bool> oneChanged = changedBetween(oneBefore, stampsOf(t.one));
        EXPECT_EQ(changedBetween(otherBefore, stampsOf(t.other)), oneChanged)
            << "stamps move for the relations and indexes that deleting one by one moves";
        EXPECT_TRUE(oneChanged[t.one.s.relationIds().size()])
            << "the first index of the table held records";

        // The emptied table takes new records, links and keys as before.
        for (int i = 0; i < 400; ++i) {
            t.step();
            if (testing::Test::HasFatalFailure())
                return;
        }
        // After 400 more identical steps, the sides must still agree in content and in every key
        // and name look-up.
        EXPECT_EQ(t.one.describe(), t.other.describe());
        t.expectSameLookups();
    }
}

TEST(DataBaseDeleteAll, refills_every_page_it_had_before_taking_a_new_one_and_reads_zeroed_records) {
    DataBase db("x");
    const auto f = fields({field("Key", 0, FT_INT32, 4)});
    const uint32_t t = db.createTable("T", 60, f.data());
    const uint32_t other = db.createTable("O", 60, nullptr);
    const uint32_t index = db.createIndex("T.Key", t, "Key");
    // Counts the records of T that fit in one page: the page size less one, divided by a slot,
    // which holds the data plus the record part.
    const uint32_t perPage = (DataBase::PAGE_SIZE - 1) / slotSize(db, t);
    std::vector<RecordHandle> first;
    for (uint32_t i = 0; i < 3 * perPage; ++i) {
        first.push_back(db.newRecord(t));
        setValue<uint32_t>(db, first.back(), 0, 1000 + i);
        if (i == perPage)
            db.newRecord(other); // a page of another table between the table's pages
    }
    db.deleteRecord(first[5], 0); // a slot already free before
    const uint32_t pagesBefore = db.getPageCount();
    // Three pages' worth, less the record already deleted: with perPage at 40, the call must
    // report 119.
    ASSERT_EQ(db.deleteAllRecords(t), 3 * perPage - 1);
    EXPECT_EQ(db.firstRecord(t), 0u);
    const uint32_t key = 1001;
    // With every key gone, the lower-bound look-up for 1001 answers 0, so the index is empty
    // rather than pointing past deleted keys.
    EXPECT_EQ(db.findByKey(index, &key), 0u);

    std::vector<RecordHandle> again;
    // Refilling as many records as the first fill must hand out zeroed data. Once sorted, the
    // handles must equal those of the first fill, including the slot freed before the call, with
    // no new page and O's record untouched.
    for (uint32_t i = 0; i < 3 * perPage; ++i) {
        again.push_back(db.newRecord(t));
        const uint8_t* d = static_cast<const uint8_t*>(db.getRecordData(again.back()));
        ASSERT_TRUE(std::all_of(d, d + 60, [](uint8_t b) { return b == 0; })) << i;
    }
    std::vector<RecordHandle> sortedFirst = first, sortedAgain = again;
    std::sort(sortedFirst.begin(), sortedFirst.end());
    std::sort(sortedAgain.begin(), sortedAgain.end());
    EXPECT_EQ(sortedAgain, sortedFirst) << "the same slots, none lost, none twice";
    EXPECT_EQ(db.getPageCount(), pagesBefore);
    EXPECT_EQ(db.getRecordCount(other), 1u);
    for (uint32_t i = 0; i < again.size(); ++i)
        setValue<uint32_t>(db, again[i], 0, 5000 - i);
    uint32_t seen = 0, last = 0;
    const uint32_t lowest = 0;
    for (RecordHandle r = db.findByKey(index, &lowest); r != 0; r = db.nextInIndex(index, r), ++seen) {
        const uint32_t k = valueAt<uint32_t>(db, r, 0);
        EXPECT_GT(k, last);
        last = k;
    }
    EXPECT_EQ(seen, again.size());
}

TEST(DataBaseDeleteAll, refuses_the_tables_the_database_keeps_itself_and_leaves_an_empty_table_as_it_is) {
    DataBase db("x");
    const auto f = fields({field("Key", 0, FT_INT32, 4)});
    const uint32_t t = db.createTable("T", 8, f.data());
    const uint32_t index = db.createIndex("T.Key", t, "Key");
    // indexHeaders is a table the database keeps itself: emptying it is refused with 0, and its
    // count stays.
    const uint32_t headers = db.getTableId("indexHeaders");
    ASSERT_NE(headers, 0u);
    const uint32_t headerCount = db.getRecordCount(headers);
    EXPECT_EQ(db.deleteAllRecords(headers), 0u);
    EXPECT_EQ(db.getRecordCount(headers), headerCount);
    EXPECT_EQ(db.deleteAllRecords(0), 0u);
    EXPECT_EQ(db.deleteAllRecords(999), 0u);
    EXPECT_NE(db.getFieldDesc(t, "Key"), nullptr) << "the field records stay";

    // Emptying a table with no records answers 0 and leaves its index stamp alone; the table then
    // still takes a record that its index finds.
    const uint64_t stamp = db.indexStamp(index);
    EXPECT_EQ(db.deleteAllRecords(t), 0u);
    EXPECT_EQ(db.indexStamp(index), stamp);
    const RecordHandle r = db.newRecord(t);
    setValue<uint32_t>(db, r, 0, 7);
    const uint32_t key = 7;
    EXPECT_EQ(db.findByKey(index, &key), r);
}
