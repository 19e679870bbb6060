/*
 * Tests that readSnapshot rebuilds a DataBase from a stream written by writeSnapshot, and that
 * copyFrom does the same while the copy and its source then change independently. The restored
 * database must keep the source's table, relation and index ids, its record lists, links, index
 * trees, free slots and id counters, but keep its own name. Source builds a populated database and
 * Target a small one whose expectIntact shows that a refused stream changed nothing. Damaged
 * streams are made by patching single words of a good Written buffer at the positions it records,
 * and each one must make readSnapshot return false. expectNewRecordAsModelSays checks a fresh
 * record against what the descriptors alone predict.
 */
#include "DbTestSupport.h"
#include "fixtures/DbSnapshotWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

using namespace dbtest;

namespace {

// A database that uses every kind of stored structure.
struct Source {
    DataBase db{"source"};
    // Ids returned by the create calls; the tests expect the restored database to answer lookups
    // with these same ids.
    uint32_t units, players, byName, owns;
    // Live units in creation order, which is the order a walk of the table's record list with
    // relation 0 returns.
    std::vector<RecordHandle> unitRecs;
    // freed is the handle of a deleted unit, kept to check that its free slot survives the
    // snapshot and is handed out first.
    RecordHandle player1, player2, freed;
    Source() {
        // Name takes bytes 0 to 11 and Hp bytes 12 to 15, filling the 16-byte record size given to
        // createTable.
        auto uf = fields({field("Name", 0, FT_STRING, 12), field("Hp", 12, FT_INT32, 4)});
        units = db.createTable("Units", 16, uf.data());
        auto pf = fields({field("Id", 0, FT_INT32, 4)});
        players = db.createTable("Players", 4, pf.data());
        owns = db.createRelation("Player2Unit", players, units, 1);
        byName = db.createIndex("Units.Name", units, "Name");
        db.createIndex("Units.Hp", units, "Hp");
        player1 = db.newRecord(players);
        player2 = db.newRecord(players);
        for (int i = 0; i < 400; ++i) { // several pages
            RecordHandle r = db.newRecord(units);
            struct {
                char name[12];
                uint32_t hp;
            } d{};
            // Because 37 and 400 share no factor, (i * 37) % 400 runs through every value 0..399
            // once, so every name is unique; for i = 3 it gives 111, the "unit111" looked up
            // later.
            std::snprintf(d.name, sizeof d.name, "unit%03d", (i * 37) % 400);
            // Hp cycles 0..12, so the Hp index holds many equal keys.
            d.hp = uint32_t(i % 13);
            db.setRecordData(r, &d);
            // Units whose i is a multiple of 3 go to player2 and the rest to player1, so i = 3
            // belongs to player2 and i = 5 to player1.
            db.link(owns, i % 3 ? player1 : player2, r);
            unitRecs.push_back(r);
        }
        // Index 17 is the unit made with i = 17; erasing it keeps unitRecs equal to the 399 live
        // records.
        freed = unitRecs[17];
        db.deleteRecord(freed, 1);
        unitRecs.erase(unitRecs.begin() + 17);
    }
};

// With relation 0 this follows a table's record list, otherwise a parent's child list; the 100000
// cap ends the walk if a damaged list loops back on itself.
std::vector<RecordHandle> walk(DataBase& db, RecordHandle first, uint32_t relation) {
    std::vector<RecordHandle> out;
    for (RecordHandle r = first; r && out.size() < 100000; r = db.nextChild(r, relation))
        out.push_back(r);
    return out;
}

} // namespace

TEST(DataBaseSnapshot, restores_schema_records_links_and_indexes) {
    Source src;
    Written w = writeSnapshot(src.db);
    DataBase db("target");
    SnapshotByteStream in(w.bytes);
    ASSERT_TRUE(db.readSnapshot(in));

    // The target keeps its own name; only the contents come from the stream.
    EXPECT_STREQ(db.getName(), "target");
    EXPECT_EQ(db.getTableId("Units"), src.units);
    EXPECT_EQ(db.getRelationId("Player2Unit"), src.owns);
    EXPECT_EQ(db.getIndexId("Units.Name"), src.byName);
    // The test expects the reserved indexHeaders table to come back at id 3.
    EXPECT_EQ(db.getTableId("indexHeaders"), 3u);
    EXPECT_EQ(walk(db, db.firstRecord(src.units), 0), src.unitRecs);
    // 400 units made minus the one deleted.
    EXPECT_EQ(db.getRecordCount(src.units), 399u);
    EXPECT_EQ(walk(db, db.firstChild(src.player1, src.owns), src.owns),
              walk(src.db, src.db.firstChild(src.player1, src.owns), src.owns));
    EXPECT_EQ(db.getParent(src.unitRecs[5], src.owns), src.player1);
    EXPECT_EQ(db.getParent(src.unitRecs[3], src.owns), src.player2);
    // The key sits in a zero-filled 16-byte buffer, so the bytes after the name are zero.
    char key[16] = "unit111";
    RecordHandle found = db.findByString(src.byName, key);
    ASSERT_NE(found, 0u);
    EXPECT_EQ(found, src.db.findByString(src.byName, key));
    // The name field begins the record data, so the data reads as the NUL-terminated name.
    EXPECT_STREQ(static_cast<const char*>(db.getRecordData(found)), "unit111");
    ASSERT_NE(db.getFieldDesc(src.units, "Hp"), nullptr);
    EXPECT_EQ(db.getFieldDesc(src.units, "Hp")->offset, 12u);

    // the stored free slot comes first, and new ids do not collide
    EXPECT_EQ(db.newRecord(src.units), src.freed);
    // New tables, relations and indexes must get ids after those restored, not reuse them.
    EXPECT_EQ(db.createTable("Later", 4, nullptr), 6u);
    auto f = fields({field("K", 0, FT_INT8, 1)});
    uint32_t later = db.createTable("Later2", 4, f.data());
    EXPECT_EQ(db.createIndex("Later2.K", later, "K"), 4u);
    EXPECT_EQ(db.getIndexId("Units.Name"), src.byName);
    // Deleting player1 must also unlink its children, so unitRecs[1] (made with i = 1) is left
    // without a parent.
    EXPECT_EQ(db.deleteRecord(src.player1, 1), 1);
    EXPECT_EQ(db.getParent(src.unitRecs[1], src.owns), 0u);
}

// A hand-built stream with no user tables, relations or indexes; the letters in the comments mark
// the part each run of words begins, and each resize appends zero bytes.
TEST(DataBaseSnapshot, minimal_stream_gives_only_reserved_entries) {
    Written w;
    w.u32(0);
    w.u32(1);
    w.u32(1);
    w.u32(1); // T
    for (int i = 0; i < 6; ++i)
        w.u32(0);
    w.bytes.resize(w.bytes.size() + 16);
    w.u32(0);
    w.u32(0);
    w.u32(2); // P: two ownerless pages, no page bytes
    w.u32(0);
    w.u32(0);
    w.u32(1); // R
    for (uint32_t v : {0u, 0u, 0u, 0u, 0u, 0u, 0xffffffffu, 0u})
        w.u32(v);
    w.bytes.resize(w.bytes.size() + 16);
    w.u32(1); // I
    for (uint32_t v : {0u, 0u, 0u, 0u, 0xffffffffu})
        w.u32(v);
    w.bytes.resize(w.bytes.size() + 44);

    DataBase db("x");
    SnapshotByteStream in(w.bytes);
    ASSERT_TRUE(db.readSnapshot(in));
    // The test expects a page count of 1 from this stream.
    EXPECT_EQ(db.getPageCount(), 1u);
    // Only reserved entries exist, so the reserved names and every user id 1 lookup come back
    // empty.
    EXPECT_EQ(db.getTableId("indexHeaders"), 0u);
    EXPECT_EQ(db.getRelationId("sysFieldsOfTables"), 0u);
    EXPECT_EQ(db.getIndexId(""), 0u);
    EXPECT_EQ(db.getTableDesc(1), nullptr);
    EXPECT_EQ(db.firstRecord(1), 0u);
    EXPECT_EQ(db.getFieldDesc(1, "x"), nullptr);
}

// Two tables share a name; lookup by name must give the first, yet the second and its record must
// still be restored.
TEST(DataBaseSnapshot, duplicate_table_names_resolve_to_the_first) {
    DataBase src("x");
    uint32_t a = src.createTable("Dup", 4, nullptr);
    uint32_t b = src.createTable("Dup", 4, nullptr);
    src.newRecord(b);
    Written w = writeSnapshot(src);
    DataBase db("y");
    SnapshotByteStream in(w.bytes);
    ASSERT_TRUE(db.readSnapshot(in));
    EXPECT_EQ(db.getTableId("Dup"), a);
    ASSERT_NE(db.getTableDesc(b), nullptr);
    EXPECT_STREQ(db.getTableDesc(b)->name, "Dup");
    EXPECT_NE(db.firstRecord(b), 0u);
}

namespace {

// The target keeps what it held before a refused stream.
struct Target {
    // A target that already holds a table with two records, so a refused read has something to
    // lose.
    DataBase db{"target"};
    uint32_t t = db.createTable("Kept", 4, nullptr);
    RecordHandle r1 = db.newRecord(t), r2 = db.newRecord(t);
    void expectIntact() {
        EXPECT_EQ(db.getTableId("Kept"), t);
        EXPECT_EQ(walk(db, db.firstRecord(t), 0), (std::vector<RecordHandle>{r1, r2}));
        EXPECT_EQ(db.getTableId("Units"), 0u);
        // Allocation must go on right after r2, one slot further, as it would have without the
        // failed read.
        EXPECT_EQ(db.newRecord(t), r2 + slotSize(db, t));
    }
};

} // namespace

// Every stream length up to 64 bytes past pageCountPos, then every 331st length, then each of the
// last 200 lengths must be refused.
TEST(DataBaseSnapshot, truncated_streams_are_refused_and_change_nothing) {
    Source src;
    Written w = writeSnapshot(src.db);
    std::vector<size_t> cuts;
    for (size_t n = 0; n < w.pageCountPos + 64; ++n)
        cuts.push_back(n);
    for (size_t n = w.pageCountPos + 64; n < w.bytes.size(); n += 331)
        cuts.push_back(n);
    for (size_t n = w.bytes.size() - 200; n < w.bytes.size(); ++n)
        cuts.push_back(n);
    DataBase db("x");
    uint32_t t = db.createTable("Kept", 4, nullptr);
    RecordHandle r = db.newRecord(t);
    // The same database refuses every cut in turn, so a partial read must not leave anything that
    // spoils the next one or its own contents.
    for (size_t n : cuts) {
        SnapshotByteStream in(w.bytes, n);
        ASSERT_FALSE(db.readSnapshot(in)) << "cut at " << n;
    }
    EXPECT_EQ(db.getTableId("Kept"), t);
    EXPECT_EQ(db.firstRecord(t), r);
    Target target;
    // Even a stream only one byte short must leave a populated target intact.
    SnapshotByteStream in(w.bytes, w.bytes.size() - 1);
    EXPECT_FALSE(target.db.readSnapshot(in));
    target.expectIntact();
}

// Each case corrupts one word in a copy of a good stream; the offsets added to tablePos,
// relationPos and indexPos are word positions inside that entry as the fixture writes it.
TEST(DataBaseSnapshot, inconsistent_streams_are_refused_and_change_nothing) {
    Source src;
    const Written good = writeSnapshot(src.db);
    const RecordHandle u = src.unitRecs[3];
    const TABLE_DESC* ut = src.db.getTableDesc(src.units);
    // Byte offsets, inside a unit record, of the owns child link and the name index node, used
    // with wordPos to reach those words for record u.
    const uint32_t ownsChildOffset = src.db.getRelationDesc(src.owns)->childLinkOffset;
    const uint32_t nameNode = src.db.getIndexDesc(src.byName)->linkOffset;
    struct Case {
        const char* what;
        std::function<void(Written&)> damage;
    };
    const Case cases[] = {
        {"huge table count", [](Written& w) { w.put(w.tableCountPos, 0xfffffff0); }},
        {"next table id below the count", [](Written& w) { w.put(4, 2); }},
        {"sysTables id beyond the tables", [](Written& w) { w.put(0, 99); }},
        {"table id not its place", [&](Written& w) { w.put(w.tablePos[src.units], 9); }},
        {"slot larger than a page", [&](Written& w) { w.put(w.tablePos[src.units] + 4, 5000); }},
        {"free head in a missing page", [&](Written& w) { w.put(w.tablePos[src.units] + 12, 4000u << 20); }},
        {"free head off the slot grid", [&](Written& w) { w.put(w.tablePos[src.units] + 12, src.freed + 3); }},
        {"page owned by an unknown table", [&](Written& w) { w.put(w.pageDataPos.begin()->second - 4, 77); }},
        {"relation id beyond the relations", [&](Written& w) { w.put(w.tablePos[src.units] + 44, 50); }},
        {"link offset outside the record",
         [&](Written& w) { w.put(w.relationPos[src.owns] + 16, ut->recordSize + 32); }},
        {"unknown comparator", [&](Written& w) { w.put(w.indexPos[src.byName] + 16, 9); }},
        {"key outside the data", [&](Written& w) { w.put(w.indexPos[src.byName] + 36, 4000); }},
        {"callback that does not exist", [&](Written& w) { w.put(w.relationPos[src.owns] + 24, 3); }},
        {"record list into a missing page", [&](Written& w) { w.put(w.wordPos(u, 0), 3000u << 20); }},
        {"record list into a free slot", [&](Written& w) { w.put(w.wordPos(u, 0), src.freed); }},
        {"data handle moved", [&](Written& w) { w.put(w.wordPos(u, 3), u + 4); }},
        {"child link owner garbage", [&](Written& w) { w.put(w.wordPos(u + ownsChildOffset, 2), 0x12345678); }},
        {"child list next garbage", [&](Written& w) { w.put(w.wordPos(u + ownsChildOffset, 0), 0x00100008); }},
        {"index child outside the table", [&](Written& w) { w.put(w.wordPos(u + nameNode, 0), src.player1 + 16); }},
        {"index colour garbage", [&](Written& w) { w.put(w.wordPos(u + nameNode, 3), 7); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy per case, so the damage of one case never carries into the next.
        Written w = good;
        c.damage(w);
        Target target;
        SnapshotByteStream in(w.bytes);
        EXPECT_FALSE(target.db.readSnapshot(in));
        target.expectIntact();
    }
    // A good stream read into a target of the same kind succeeds, so the refusals above come from
    // the damage alone.
    Target target; // the undamaged stream is accepted by the same target
    SnapshotByteStream in(good.bytes);
    EXPECT_TRUE(target.db.readSnapshot(in));
}

// A table related to itself: chief leads three followers and followers[0] leads squire, so one
// record holds both a parent list and a child link of the same relation.
TEST(DataBaseSnapshot, relation_of_a_table_with_itself_with_children_is_restored) {
    DataBase src("source");
    auto f = fields({field("Id", 0, FT_INT32, 4)});
    const uint32_t units = src.createTable("Units", 4, f.data());
    const uint32_t leads = src.createRelation("Leads", units, units, 1);
    const RecordHandle chief = src.newRecord(units);
    std::vector<RecordHandle> followers;
    for (int i = 0; i < 3; ++i) {
        followers.push_back(src.newRecord(units));
        src.link(leads, chief, followers.back());
    }
    const RecordHandle squire = src.newRecord(units);
    src.link(leads, followers[0], squire);
    Written w = writeSnapshot(src);
    DataBase db("target");
    SnapshotByteStream in(w.bytes);
    ASSERT_TRUE(db.readSnapshot(in));
    EXPECT_EQ(walk(db, db.firstChild(chief, leads), leads), followers);
    EXPECT_EQ(db.getParent(followers[2], leads), chief);
    EXPECT_EQ(db.getParent(squire, leads), followers[0]);
    // chief is never a child, so its parent reads as 0.
    EXPECT_EQ(db.getParent(chief, leads), 0u);
}

// Only the lists a table names are checked, so a stream must not leave a
// relation out of (or name it more often in) the tables it links.
TEST(DataBaseSnapshot, relation_lists_of_tables_must_name_each_relation_of_the_table_once) {
    // writeSnapshot takes a function that rewrites each table's list of relation ids before it is
    // written.
    Source src;
    const uint32_t owns = src.owns, units = src.units, players = src.players;
    struct Case {
        const char* what;
        std::function<std::vector<uint32_t>(uint32_t, std::vector<uint32_t>)> listed;
        // True where the omission alone would leave a list unchecked, so the case also corrupts
        // that list to show it.
        bool damageUncheckedHead; // what a left-out relation would let through
    };
    const Case cases[] = {
        {"left out by both tables",
         [&](uint32_t table, std::vector<uint32_t> ids) {
             if (table == units || table == players)
                 std::erase(ids, owns);
             return ids;
         },
         true},
        {"left out by the parent table",
         [&](uint32_t table, std::vector<uint32_t> ids) {
             if (table == players)
                 std::erase(ids, owns);
             return ids;
         },
         true},
        {"named twice by the child table",
         [&](uint32_t table, std::vector<uint32_t> ids) {
             if (table == units)
                 ids.push_back(owns);
             return ids;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes its own stream with the altered lists.
        Written w = writeSnapshot(src.db, c.listed);
        // the list head then leads into a page that does not exist
        if (c.damageUncheckedHead)
            w.put(w.wordPos(src.player1 + src.db.getRelationDesc(owns)->parentLinkOffset, 0), 0xfff00010);
        Target target;
        SnapshotByteStream in(w.bytes);
        EXPECT_FALSE(target.db.readSnapshot(in));
        target.expectIntact();
    }
}

// Records made after the restore would have one link overwrite the other.
TEST(DataBaseSnapshot, link_slots_shared_within_a_table_are_refused) {
    // Two relations from players to jobs and an index on jobs give three link slots that must not
    // share an offset in a job record.
    DataBase src("source");
    auto pf = fields({field("Id", 0, FT_INT32, 4)});
    const uint32_t players = src.createTable("Players", 4, pf.data());
    auto jf = fields({field("Due", 0, FT_INT32, 4)});
    const uint32_t jobs = src.createTable("Jobs", 4, jf.data());
    const uint32_t player2job = src.createRelation("Player2Job", players, jobs, 1);
    const uint32_t boss2job = src.createRelation("Boss2Job", players, jobs, 1);
    const uint32_t byDue = src.createIndex("Jobs.Due", jobs, "Due");
    src.newRecord(players); // the jobs table stays empty, so no list or tree shows the overlap
    const RELATION_DESC* p2j = src.getRelationDesc(player2job);
    struct Case {
        const char* what;
        std::function<void(Written&)> damage;
    };
    // Each case moves one link onto player2job's slot in the written descriptors.
    const Case cases[] = {
        {"tree node on a child link", [&](Written& w) { w.put(w.indexPos[byDue] + 12, p2j->childLinkOffset); }},
        {"two child links", [&](Written& w) { w.put(w.relationPos[boss2job] + 16, p2j->childLinkOffset); }},
        {"two parent heads", [&](Written& w) { w.put(w.relationPos[boss2job] + 12, p2j->parentLinkOffset); }},
    };
    const Written good = writeSnapshot(src);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Written w = good;
        c.damage(w);
        Target target;
        SnapshotByteStream in(w.bytes);
        EXPECT_FALSE(target.db.readSnapshot(in));
        target.expectIntact();
    }
    // The unaltered stream is accepted, so the overlap alone causes the refusals.
    DataBase db("target");
    SnapshotByteStream in(good.bytes);
    EXPECT_TRUE(db.readSnapshot(in));
}

namespace {

// What a new record must hold, from the descriptors alone: an empty list
// {self, self, 0, 0} at each link of a relation the table takes part in,
// zero in index links and data, and the record last in its table's list.
void expectNewRecordAsModelSays(DataBase& db, uint32_t table, const char* what) {
    // Makes one record in the table and compares every word after the first four with what the
    // descriptors predict.
    SCOPED_TRACE(what);
    const RecordHandle r = db.newRecord(table);
    ASSERT_NE(r, 0u);
    const TABLE_DESC* t = db.getTableDesc(table);
    // One expected word per 4 bytes of record plus data, rounded up; a 25-byte record gives (25 +
    // 3) / 4 = 7 words, all zero unless a relation link is found below.
    std::vector<uint32_t> expected((t->recordSize + t->dataSize + 3) / 4, 0);
    // Relation ids 1 to 63 are tried, and ids with no descriptor are skipped.
    for (uint32_t id = 1; id < 64; ++id) {
        const RELATION_DESC* rel = db.getRelationDesc(id);
        if (!rel)
            continue;
        // A relation with itself matches both sides and sets both links.
        for (const auto& [side, offset] : {std::pair{rel->parentTable, rel->parentLinkOffset},
                                           std::pair{rel->childTable, rel->childLinkOffset}})
            if (side == table)
                expected[offset / 4] = expected[offset / 4 + 1] = r + offset;
    }
    // Words 0 to 3 are left to the checks at the end: the list walk, word 2 and the data handle in
    // word 3.
    for (uint32_t i = 4; i < expected.size(); ++i) {
        uint8_t bytes[4] = {};
        // The last word may be partial; with 25 bytes, word 6 reads only 25 - 24 = 1 byte and the
        // rest stays zero.
        const uint32_t n = std::min<uint32_t>(4, t->recordSize + t->dataSize - 4 * i);
        std::memcpy(bytes, static_cast<const uint8_t*>(db.resolve(r)) + 4 * i, n);
        uint32_t v = 0;
        std::memcpy(&v, bytes, sizeof v);
        EXPECT_EQ(v, expected[i]) << "word " << i << " of table " << table;
    }
    EXPECT_EQ(word(db, r, 2), 0u);
    // Word 3 holds the data's handle, which lies right after the record part.
    EXPECT_EQ(word(db, r, 3), r + t->recordSize);
    EXPECT_EQ(walk(db, db.firstRecord(table), 0).back(), r);
}

} // namespace

// The first part builds a schema in place and makes three rounds of records per table, so later
// records are made after earlier ones.
TEST(DataBaseNewRecord, links_of_a_new_record_are_empty_lists_whatever_schema_came_before) {
    // Parent, child, a relation with itself, an index and a table without relations.
    DataBase built("built");
    auto f = fields({field("Id", 0, FT_INT32, 4)});
    const uint32_t a = built.createTable("A", 4, f.data());
    const uint32_t b = built.createTable("B", 4, nullptr);
    const uint32_t c = built.createTable("C", 5, nullptr);
    built.createRelation("a2a", a, a, 0);
    built.createRelation("a2b", a, b, 0);
    built.createIndex("A.Id", a, "Id");
    for (int round = 0; round < 3; ++round)
        for (uint32_t table : {a, b, c})
            expectNewRecordAsModelSays(built, table, "schema built in place");

    // A database that made records of its own and then took another schema
    // from a snapshot: its table 4 had links where the restored one has index links.
    DataBase restored("restored");
    // The restored database first builds its own schema, so its table ids match the source's but
    // its record layouts differ.
    const uint32_t own = restored.createTable("Own", 8, nullptr);
    restored.createRelation("own2own", own, own, 0);
    const uint32_t other = restored.createTable("Other", 4, nullptr);
    restored.createRelation("own2other", own, other, 0);
    expectNewRecordAsModelSays(restored, own, "before the snapshot");
    Source src;
    // The later checks depend on table 4 being reused with a new layout after the snapshot.
    ASSERT_EQ(own, src.units);
    Written w = writeSnapshot(src.db);
    SnapshotByteStream in(w.bytes);
    ASSERT_TRUE(restored.readSnapshot(in));
    for (uint32_t table : {src.units, src.players})
        expectNewRecordAsModelSays(restored, table, "after the snapshot");
}

// The copy replaces the target's own schema and records but keeps its name.
TEST(DataBaseCopy, a_copy_holds_what_the_source_holds_and_changes_apart_from_it) {
    Source src;
    // A target with a schema and records of its own, which the copy replaces.
    DataBase db("target");
    const uint32_t own = db.createTable("Own", 8, nullptr);
    db.createRelation("own2own", own, own, 0);
    expectNewRecordAsModelSays(db, own, "before the copy");
    db.copyFrom(src.db);

    EXPECT_STREQ(db.getName(), "target");
    // Snapshots written from the copy and from the source must be byte for byte equal.
    EXPECT_EQ(writeSnapshot(db).bytes, writeSnapshot(src.db).bytes);
    EXPECT_EQ(walk(db, db.firstRecord(src.units), 0), src.unitRecs);
    char key[16] = "unit111";
    EXPECT_EQ(db.findByString(src.byName, key), src.db.findByString(src.byName, key));
    for (uint32_t table : {src.units, src.players})
        expectNewRecordAsModelSays(db, table, "after the copy");

    // Changes to the copy leave the source alone, and the other way round.
    const std::vector<uint8_t> before = writeSnapshot(src.db).bytes;
    // Deleting in the copy must not touch the source, and a record made in the source must not
    // change the copy's count.
    EXPECT_EQ(db.deleteRecord(src.player1, 1), 1);
    EXPECT_EQ(db.getParent(src.unitRecs[1], src.owns), 0u);
    EXPECT_EQ(writeSnapshot(src.db).bytes, before);
    EXPECT_EQ(src.db.getParent(src.unitRecs[1], src.owns), src.player1);
    const uint32_t players = db.getRecordCount(src.players);
    EXPECT_NE(src.db.newRecord(src.players), 0u);
    EXPECT_EQ(db.getRecordCount(src.players), players);
}
