/*
 * Tests for how the record store hands out slots in pages, reuses freed slots, walks tables,
 * refuses handle zero and survives running out of pages. They also cover linking records through
 * relations, what each delete rule does to children, and link stamps. The helpers in the anonymous
 * namespace read raw words of a record through the support header's word() to check list heads and
 * child counts directly. Each test builds its own DataBase, so no state carries from one test to
 * the next. The one exception is the clean-pages test, which builds three databases in a row on
 * purpose.
 */
#include "DbTestSupport.h"

#include "functional/framework/Trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <map>
#include <random>
#include <set>

using namespace dbtest;

namespace {

// Walks the table's record chain from firstRecord through nextChild with relation 0. The 100000
// cap ends the loop if a broken chain ever turns into a cycle.
std::vector<RecordHandle> tableList(DataBase& db, uint32_t table) {
    std::vector<RecordHandle> out;
    for (RecordHandle r = db.firstRecord(table); r != 0 && out.size() < 100000; r = db.nextChild(r, 0))
        out.push_back(r);
    return out;
}

// Same walk over one parent's child list in the given relation, with the same cap against cycles.
std::vector<RecordHandle> children(DataBase& db, RecordHandle parent, uint32_t relation) {
    std::vector<RecordHandle> out;
    for (RecordHandle c = db.firstChild(parent, relation); c != 0 && out.size() < 100000;
         c = db.nextChild(c, relation))
        out.push_back(c);
    return out;
}

// Reads the word at index 2 of the parent's head block, which sits at the relation's
// parentLinkOffset inside the parent record; the tests treat that word as the child count.
uint32_t childCount(DataBase& db, RecordHandle parent, uint32_t relation) {
    return word(db, parent + db.getRelationDesc(relation)->parentLinkOffset, 2);
}

// A head with no children has its first two words pointing back at the head itself and a count of
// zero.
bool headIsEmpty(DataBase& db, RecordHandle parent, uint32_t relation) {
    RecordHandle head = parent + db.getRelationDesc(relation)->parentLinkOffset;
    return word(db, head, 0) == head && word(db, head, 1) == head && word(db, head, 2) == 0;
}

// Checks only the dataSize bytes of the record's data, not the header or link words of the slot.
bool dataIsZero(DataBase& db, RecordHandle r) {
    const uint8_t* d = static_cast<const uint8_t*>(db.getRecordData(r));
    uint32_t n = db.getTableDesc(db.getRecordTable(r))->dataSize;
    return std::all_of(d, d + n, [](uint8_t b) { return b == 0; });
}

} // namespace

TEST(DataBaseRecords, first_records_fill_a_fresh_page_slot_by_slot) {
    DataBase db("x");
    uint32_t t = db.createTable("T", 20, nullptr);
    RecordHandle a = db.newRecord(t);
    RecordHandle b = db.newRecord(t);
    // The low 20 bits are the offset within the page, so a fresh page's first slot sits at offset
    // zero.
    EXPECT_EQ(a & 0xfffff, 0u);
    // The bits above 20 are the page index, and the first page given to a table is never page 0.
    EXPECT_GE(a >> 20, 1u);
    EXPECT_EQ(b, a + slotSize(db, t));
    EXPECT_EQ(db.getRecordTable(a), t);
    // Word 3 points 16 bytes past the slot start, right after the header.
    EXPECT_EQ(word(db, a, 3), a + 16); // data handle
    EXPECT_EQ(word(db, a, 2), 0u);
    EXPECT_TRUE(dataIsZero(db, a));
    EXPECT_EQ(db.getRecordCount(t), 2u);
}

// Slot size is the 16-byte header plus the data, and a page holds floor(4095 / slot) slots. For
// example, 5 bytes give 21-byte slots and 195 slots a page, 2031 bytes give 2047-byte slots and 2
// a page, and 3000 bytes give 1 a page.
TEST(DataBaseRecords, page_holds_floor_4095_over_slot_size_slots) {
    struct Case {
        uint32_t dataSize;
        uint32_t slotsPerPage;
    };
    // 16-byte header + data: 32 and 48 divide into 4096 and waste the last slot
    const Case cases[] = {{16, 127}, {32, 85}, {5, 195}, {2031, 2}, {3000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataSize);
        DataBase db("x");
        uint32_t t = db.createTable("T", c.dataSize, nullptr);
        RecordHandle first = db.newRecord(t);
        for (uint32_t i = 1; i < c.slotsPerPage; ++i) {
            RecordHandle r = db.newRecord(t);
            EXPECT_EQ(r >> 20, first >> 20);
            EXPECT_EQ(r, first + i * slotSize(db, t));
        }
        // Once the page is full, the next record opens a new page at its offset zero.
        RecordHandle next = db.newRecord(t);
        EXPECT_NE(next >> 20, first >> 20);
        EXPECT_EQ(next & 0xfff, 0u);
    }
    DataBase db("x");
    // 4090 + 16 = 4106 bytes is more than 4095, so no page can hold the slot and newRecord gives
    // 0.
    EXPECT_EQ(db.newRecord(db.createTable("Huge", 4090, nullptr)), 0u); // no slot fits a page
    // Table id 0 and an id that was never created both give 0.
    EXPECT_EQ(db.newRecord(0), 0u);
    EXPECT_EQ(db.newRecord(77), 0u);
}

TEST(DataBaseRecords, deleted_slots_are_reused_last_in_first_out_with_zero_data) {
    DataBase db("x");
    uint32_t t = db.createTable("T", 8, nullptr);
    RecordHandle a = db.newRecord(t), b = db.newRecord(t), c = db.newRecord(t);
    const uint64_t value = 0x1122334455667788ull;
    db.setRecordData(b, &value);
    db.setRecordData(c, &value);
    // deleteRecord returns 1 on success. Deleting b and then c pushes c last, so c is the first
    // slot handed back.
    EXPECT_EQ(db.deleteRecord(b, 1), 1);
    EXPECT_EQ(db.deleteRecord(c, 1), 1);
    EXPECT_EQ(db.getRecordCount(t), 1u);
    EXPECT_EQ(tableList(db, t), (std::vector<RecordHandle>{a}));

    RecordHandle d = db.newRecord(t);
    RecordHandle e = db.newRecord(t);
    EXPECT_EQ(d, c);
    EXPECT_EQ(e, b);
    // The value written before the delete is gone, because reused slots come back zeroed.
    EXPECT_TRUE(dataIsZero(db, d));
    EXPECT_TRUE(dataIsZero(db, e));
    // Reused slots join the table walk at its end in the order they are handed out again, not at
    // their old places, so the walk is a, c, b.
    EXPECT_EQ(tableList(db, t), (std::vector<RecordHandle>{a, d, e}));
}

// With 40-byte data the slot is 56 bytes, giving 73 slots a page, so 1000 records take about 14
// pages. Every seventh record also opens pages of another table between them, yet the walk must
// still follow creation order.
TEST(DataBaseRecords, table_over_several_pages_walks_in_creation_order) {
    DataBase db("x");
    uint32_t t = db.createTable("T", 40, nullptr);
    uint32_t other = db.createTable("Other", 40, nullptr);
    std::vector<RecordHandle> made;
    for (uint32_t i = 0; i < 1000; ++i) {
        made.push_back(db.newRecord(t));
        // Each record's data is ten copies of i as uint32_t.
        db.setRecordData(made.back(), std::vector<uint32_t>(10, i).data());
        if (i % 7 == 0)
            db.newRecord(other); // interleave pages of another table
    }
    std::set<uint32_t> pagesUsed;
    for (RecordHandle r : made)
        pagesUsed.insert(r >> 20);
    EXPECT_GT(pagesUsed.size(), 5u);
    EXPECT_EQ(tableList(db, t), made);

    std::vector<RecordHandle> kept;
    for (size_t i = 0; i < made.size(); ++i)
        if (i % 2)
            EXPECT_EQ(db.deleteRecord(made[i], 1), 1);
        else
            kept.push_back(made[i]);
    EXPECT_EQ(tableList(db, t), kept);
    EXPECT_EQ(db.getRecordCount(t), 500u);
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(valueAt<uint32_t>(db, kept[i], 36), 2 * i);

    size_t pagesBefore = db.getPageCount();
    for (int i = 0; i < 500; ++i)
        kept.push_back(db.newRecord(t));
    // The 500 new records fill exactly the 500 freed slots, so no page is added.
    EXPECT_EQ(db.getPageCount(), pagesBefore); // freed slots came back first
    EXPECT_EQ(tableList(db, t), kept);
    EXPECT_EQ(db.firstRecord(db.createTable("Empty", 4, nullptr)), 0u);
}

// Every call that takes a record handle treats 0 as "no record": setters and deleteRecord give 0,
// navigation gives 0, unlink gives false and getRecordData gives nullptr.
TEST(DataBaseRecords, handle_zero_is_refused_everywhere) {
    DataBase db("x");
    uint32_t t = db.createTable("T", 4, nullptr);
    uint32_t rel = db.createRelation("t2t", t, t, 0);
    uint32_t v = 5;
    EXPECT_EQ(db.setRecordData(0, &v), 0);
    EXPECT_EQ(db.deleteRecord(0, 1), 0);
    EXPECT_EQ(db.firstChild(0, rel), 0u);
    EXPECT_EQ(db.nextChild(0, rel), 0u);
    EXPECT_EQ(db.getParent(0, rel), 0u);
    EXPECT_FALSE(db.unlink(rel, 0, true));
    EXPECT_EQ(db.getRecordData(0), nullptr);
}

TEST(DataBaseRecords, running_out_of_pages_throws_and_leaves_the_table_whole) {
    DataBase db("x");
    // With 4000 bytes of data only one slot fits a page, so each newRecord takes a whole new page
    // until pages run out.
    uint32_t big = db.createTable("Big", 4000, nullptr); // one slot a page
    uint32_t small = db.createTable("Small", 4, nullptr);
    RecordHandle s = db.newRecord(small);
    std::vector<RecordHandle> made;
    bool thrown = false;
    for (int i = 0; i < 5000 && !thrown; ++i) {
        try {
            made.push_back(db.newRecord(big));
        } catch (const NoMoreMemoryException&) {
            thrown = true;
        }
    }
    ASSERT_TRUE(thrown);
    EXPECT_LE(db.getPageCount(), 4096u);
    // The last page handed out has index 4095, the top of the page range the test allows.
    EXPECT_EQ(made.back() >> 20, 4095u);
    // The failing call must not have changed the count or the chain of records made before it.
    EXPECT_EQ(db.getRecordCount(big), made.size());
    EXPECT_EQ(tableList(db, big), made);
    // Once exhausted, the next newRecord on a table with no free slot throws again.
    EXPECT_THROW(db.newRecord(big), NoMoreMemoryException);
    // slots already owned still serve
    EXPECT_EQ(db.newRecord(small), s + slotSize(db, small));
    EXPECT_EQ(db.deleteRecord(made[3], 1), 1);
    // A slot freed after exhaustion is served again without needing a page.
    EXPECT_EQ(db.newRecord(big), made[3]);
}

namespace {

// The bytes of every page a database of a fixed shape owns, its records
// filled with `mark`; `records` decides how many blocks it takes.
std::vector<std::vector<uint8_t>> ownedPages(uint32_t records, uint8_t mark) {
    // Wide and narrow records are created in pairs and linked under rule 1, and every fifth wide
    // record is deleted. The resulting pages therefore hold data, links and freed slots.
    DataBase db("x");
    const uint32_t wide = db.createTable("Wide", 200, nullptr);
    const uint32_t narrow = db.createTable("Narrow", 12, nullptr);
    const uint32_t rel = db.createRelation("w2n", wide, narrow, 1);
    const std::vector<uint8_t> bytes(200, mark);
    for (uint32_t i = 0; i < records; ++i) {
        const RecordHandle w = db.newRecord(wide);
        db.setRecordData(w, bytes.data());
        const RecordHandle n = db.newRecord(narrow);
        db.setRecordData(n, bytes.data());
        db.link(rel, w, n);
        if (i % 5 == 0)
            db.deleteRecord(w, 1);
    }
    std::vector<std::vector<uint8_t>> pages;
    // Page 0 is skipped, and so is any page whose table field is 0, meaning no table owns it.
    for (uint32_t p = 1; p < db.getPageCount(); ++p) {
        const PAGE_DESC& page = db.getPage(p);
        if (page.table) {
            const uint8_t* address = page.address;
            pages.emplace_back(address, address + DataBase::PAGE_SIZE);
        }
    }
    return pages;
}

} // namespace

TEST(DataBaseRecords, database_built_after_another_gets_pages_as_clean_as_the_first) {
    // Two blocks' worth and more: the later database is built in memory the
    // dirty one gave back.
    const auto first = ownedPages(1500, 0);
    ASSERT_GT(first.size(), 2 * DataBase::PAGES_PER_BLOCK);
    // Only the side effect matters here: a larger database fills its records with 0xA5 and then
    // gives its memory back.
    ownedPages(3000, 0xA5);
    // A byte-for-byte match with the first build shows that none of the 0xA5 bytes show up in
    // pages handed out later.
    EXPECT_EQ(ownedPages(1500, 0), first);
}

// ---- relations ---------------------------------------------------------------

struct RelationFixture : ::testing::Test {
    DataBase db{"x"};
    uint32_t parents = db.createTable("Parents", 8, nullptr);
    uint32_t kids = db.createTable("Kids", 8, nullptr);
    // Both tables hold 8 bytes of data, and the relation uses delete rule 1.
    uint32_t rel = db.createRelation("p2k", parents, kids, 1);
};

TEST_F(RelationFixture, link_and_unlink_keep_order_counts_and_parents) {
    RecordHandle p = db.newRecord(parents);
    RecordHandle a = db.newRecord(kids), b = db.newRecord(kids);
    EXPECT_EQ(db.firstChild(p, rel), 0u);
    // Each link appends, so the children come back in link order.
    EXPECT_TRUE(db.link(rel, p, a));
    EXPECT_TRUE(db.link(rel, p, b));
    EXPECT_EQ(children(db, p, rel), (std::vector<RecordHandle>{a, b}));
    EXPECT_EQ(db.getParent(b, rel), p);
    EXPECT_EQ(childCount(db, p, rel), 2u);

    EXPECT_TRUE(db.unlink(rel, a, true));
    EXPECT_EQ(children(db, p, rel), (std::vector<RecordHandle>{b}));
    // An unlinked child has no parent and no next sibling, and unlinking it again is refused.
    EXPECT_EQ(db.getParent(a, rel), 0u);
    EXPECT_EQ(db.nextChild(a, rel), 0u);
    EXPECT_FALSE(db.unlink(rel, a, true));
    EXPECT_TRUE(db.unlink(rel, b, true));
    // After the last child leaves, the head is back in its empty, self-pointing state.
    EXPECT_TRUE(headIsEmpty(db, p, rel));
    EXPECT_EQ(db.firstChild(p, rel), 0u);
}

TEST_F(RelationFixture, link_with_a_missing_record_changes_nothing) {
    RecordHandle p = db.newRecord(parents), a = db.newRecord(kids);
    // A null parent, a null child or relation id 0 all refuse the link and leave the head and the
    // child untouched.
    EXPECT_FALSE(db.link(rel, 0, a));
    EXPECT_FALSE(db.link(rel, p, 0));
    EXPECT_FALSE(db.link(0, p, a));
    EXPECT_TRUE(headIsEmpty(db, p, rel));
    EXPECT_EQ(db.getParent(a, rel), 0u);
}

TEST_F(RelationFixture, second_link_of_a_linked_child_is_refused_and_both_lists_stay_intact) {
    RecordHandle p = db.newRecord(parents), q = db.newRecord(parents);
    RecordHandle a = db.newRecord(kids), b = db.newRecord(kids), c = db.newRecord(kids);
    ASSERT_TRUE(db.link(rel, p, a));
    ASSERT_TRUE(db.link(rel, p, b));
    ASSERT_TRUE(db.link(rel, q, c));
    // A child already in a list is refused, whether the new parent is another record or the same
    // one.
    EXPECT_FALSE(db.link(rel, q, a));
    EXPECT_FALSE(db.link(rel, p, a));
    EXPECT_EQ(children(db, p, rel), (std::vector<RecordHandle>{a, b}));
    EXPECT_EQ(children(db, q, rel), (std::vector<RecordHandle>{c}));
    EXPECT_EQ(childCount(db, p, rel), 2u);
    EXPECT_EQ(childCount(db, q, rel), 1u);
    EXPECT_EQ(db.getParent(a, rel), p);
    // moving a child takes an unlink first
    EXPECT_TRUE(db.unlink(rel, a, true));
    // After the unlink the child can be linked again, and it is appended at the end of its new
    // parent's list.
    EXPECT_TRUE(db.link(rel, q, a));
    EXPECT_EQ(children(db, q, rel), (std::vector<RecordHandle>{c, a}));
}

TEST_F(RelationFixture, random_links_and_unlinks_match_a_list_model) {
    // The fixed seed makes the 3000 random steps the same on every run.
    std::mt19937 rng(12345);
    std::vector<RecordHandle> ps, ks;
    for (int i = 0; i < 6; ++i)
        ps.push_back(db.newRecord(parents));
    for (int i = 0; i < 40; ++i)
        ks.push_back(db.newRecord(kids));
    std::map<RecordHandle, std::list<RecordHandle>> model;
    std::map<RecordHandle, RecordHandle> parentOf;
    for (int step = 0; step < 3000; ++step) {
        RecordHandle k = ks[rng() % ks.size()];
        if (rng() % 2) {
            RecordHandle p = ps[rng() % ps.size()];
            bool linked = parentOf.count(k) != 0;
            // A link must succeed exactly when the child has no parent yet, and an unlink exactly
            // when it has one. ASSERT stops the test at the first step that differs, before later
            // steps pile up errors.
            ASSERT_EQ(db.link(rel, p, k), !linked);
            if (!linked) {
                // The model appends on link, matching the store's order.
                model[p].push_back(k);
                parentOf[k] = p;
            }
        } else {
            bool linked = parentOf.count(k) != 0;
            ASSERT_EQ(db.unlink(rel, k, true), linked);
            if (linked) {
                // list::remove drops k by value. The model holds each child at most once because a
                // second link is always refused.
                model[parentOf[k]].remove(k);
                parentOf.erase(k);
            }
        }
    }
    for (RecordHandle p : ps) {
        std::vector<RecordHandle> expected(model[p].begin(), model[p].end());
        EXPECT_EQ(children(db, p, rel), expected);
        EXPECT_EQ(childCount(db, p, rel), expected.size());
    }
    for (RecordHandle k : ks)
        EXPECT_EQ(db.getParent(k, rel), parentOf.count(k) ? parentOf[k] : 0u);
}

TEST(DataBaseDelete, each_delete_rule_treats_children_as_specified) {
    struct Case {
        uint32_t rule;
        bool childrenSurvive;
    };
    // Rule 0 deletes children, and through k2g (also rule 0) their children too. Rules 1 and 7
    // both leave children alive but unlinked.
    for (Case c : {Case{0, false}, Case{1, true}, Case{7, true}}) {
        SCOPED_TRACE(c.rule);
        DataBase db("x");
        uint32_t p = db.createTable("P", 4, nullptr);
        uint32_t k = db.createTable("K", 4, nullptr);
        uint32_t g = db.createTable("G", 4, nullptr);
        uint32_t pk = db.createRelation("p2k", p, k, c.rule);
        uint32_t kg = db.createRelation("k2g", k, g, 0);
        RecordHandle parent = db.newRecord(p);
        RecordHandle k1 = db.newRecord(k), k2 = db.newRecord(k);
        RecordHandle g1 = db.newRecord(g);
        db.link(pk, parent, k1);
        db.link(pk, parent, k2);
        db.link(kg, k1, g1);

        EXPECT_EQ(db.deleteRecord(parent, 1), 1);
        EXPECT_EQ(db.getRecordCount(p), 0u);
        EXPECT_EQ(db.firstRecord(p), 0u);
        if (c.childrenSurvive) {
            EXPECT_EQ(db.getRecordCount(k), 2u);
            EXPECT_EQ(db.getRecordCount(g), 1u);
            EXPECT_EQ(db.getParent(k1, pk), 0u);
            EXPECT_EQ(db.getParent(k2, pk), 0u);
            // The grandchild's link is in a different relation, so it stays under k1.
            EXPECT_EQ(db.getParent(g1, kg), k1);
            // the parent's slot is reused; the survivors must not belong to it
            RecordHandle reused = db.newRecord(p);
            EXPECT_EQ(reused, parent);
            // The reused slot starts with an empty head, so k1 and k2 do not show up as its
            // children even though it sits at the old parent's handle.
            EXPECT_EQ(db.firstChild(reused, pk), 0u);
            EXPECT_TRUE(db.link(pk, reused, k2));
            EXPECT_EQ(children(db, reused, pk), (std::vector<RecordHandle>{k2}));
        } else {
            EXPECT_EQ(db.getRecordCount(k), 0u);
            EXPECT_EQ(db.getRecordCount(g), 0u); // the grandchild went through k2g
            EXPECT_EQ(db.firstRecord(k), 0u);
        }
    }
}

TEST(DataBaseDelete, deleting_a_child_empties_the_parents_head_and_keeps_siblings) {
    DataBase db("x");
    uint32_t p = db.createTable("P", 4, nullptr);
    uint32_t k = db.createTable("K", 4, nullptr);
    uint32_t pk = db.createRelation("p2k", p, k, 0);
    RecordHandle parent = db.newRecord(p);
    RecordHandle a = db.newRecord(k), b = db.newRecord(k), c = db.newRecord(k);
    db.link(pk, parent, a);
    db.link(pk, parent, b);
    db.link(pk, parent, c);
    // Deleting a linked child takes it out of its parent's list and keeps the siblings' order; the
    // parent itself stays.
    EXPECT_EQ(db.deleteRecord(b, 1), 1);
    EXPECT_EQ(children(db, parent, pk), (std::vector<RecordHandle>{a, c}));
    EXPECT_EQ(db.deleteRecord(a, 1), 1);
    EXPECT_EQ(db.deleteRecord(c, 1), 1);
    EXPECT_TRUE(headIsEmpty(db, parent, pk));
    EXPECT_EQ(db.getRecordCount(p), 1u);
}

TEST(DataBaseDelete, cascade_over_a_self_relation_removes_the_whole_subtree) {
    DataBase db("x");
    uint32_t t = db.createTable("Node", 4, nullptr);
    uint32_t tree = db.createRelation("node2node", t, t, 0);
    // a chain and a fan: root -> a -> b -> c, root -> d; e stays apart
    RecordHandle root = db.newRecord(t), a = db.newRecord(t), b = db.newRecord(t);
    RecordHandle c = db.newRecord(t), d = db.newRecord(t), e = db.newRecord(t);
    db.link(tree, root, a);
    db.link(tree, a, b);
    db.link(tree, b, c);
    db.link(tree, root, d);
    EXPECT_EQ(db.deleteRecord(a, 1), 1);
    EXPECT_EQ(tableList(db, t), (std::vector<RecordHandle>{root, d, e}));
    EXPECT_EQ(children(db, root, tree), (std::vector<RecordHandle>{d}));
    // Deleting root takes d, and e stays because it was never linked.
    EXPECT_EQ(db.deleteRecord(root, 1), 1);
    EXPECT_EQ(tableList(db, t), (std::vector<RecordHandle>{e}));
    EXPECT_EQ(db.getRecordCount(t), 1u);
}

TEST(DataBaseDelete, record_linked_as_its_own_child_is_deleted_once) {
    DataBase db("x");
    uint32_t t = db.createTable("Node", 4, nullptr);
    uint32_t tree = db.createRelation("node2node", t, t, 0);
    RecordHandle a = db.newRecord(t), b = db.newRecord(t);
    // Linking a record as its own child is accepted. Deleting it must count and free it only once,
    // even though it also appears among its own children.
    ASSERT_TRUE(db.link(tree, a, a));
    ASSERT_TRUE(db.link(tree, a, b));
    EXPECT_EQ(db.deleteRecord(a, 1), 1);
    EXPECT_EQ(db.getRecordCount(t), 0u);
    EXPECT_EQ(db.firstRecord(t), 0u);
}

// Every relation has a link stamp. Any change to its links must give it a value never seen before
// in this test, across both databases, while changes elsewhere leave it as it was.
TEST(DataBaseLinkStamps, every_change_to_a_relations_links_gives_it_a_stamp_never_seen_before) {
    DataBase db("x");
    const uint32_t t = db.createTable("T", 8, nullptr);
    const uint32_t keep = db.createRelation("keep", t, t, 0);   // cascade
    const uint32_t loose = db.createRelation("loose", t, t, 1); // unlink children
    const uint32_t stay = db.createRelation("stay", t, t, 2);   // leave children
    const uint32_t other = db.createRelation("other", t, t, 1);
    const RecordHandle p = db.newRecord(t), c = db.newRecord(t), d = db.newRecord(t), e = db.newRecord(t);
    std::set<uint64_t> seen;
    auto stamps = [&] {
        return std::vector<uint64_t>{db.linkStamp(keep), db.linkStamp(loose), db.linkStamp(stay), db.linkStamp(other)};
    };
    // The relations whose stamp must change, then whether the others must stay.
    auto expectStep = [&](const char* what, std::vector<uint32_t> changed, auto step) {
        SCOPED_TRACE(what);
        const std::vector<uint64_t> before = stamps();
        step();
        const std::vector<uint64_t> after = stamps();
        const uint32_t ids[] = {keep, loose, stay, other};
        for (size_t i = 0; i < 4; ++i) {
            const bool expected = std::find(changed.begin(), changed.end(), ids[i]) != changed.end();
            EXPECT_EQ(after[i] != before[i], expected) << "relation " << ids[i];
            if (expected) {
                // insert returning false means this value was already handed out before.
                EXPECT_TRUE(seen.insert(after[i]).second) << "a stamp came back";
            }
        }
    };
    // The starting stamps go into seen first, so a stamp returning to a starting value is caught.
    for (uint64_t s : stamps())
        seen.insert(s);
    expectStep("link", {keep}, [&] { EXPECT_TRUE(db.link(keep, p, c)); });
    expectStep("refused link", {}, [&] { EXPECT_FALSE(db.link(keep, p, c)); });
    expectStep("links of two", {loose, stay}, [&] {
        db.link(loose, p, d);
        db.link(stay, p, e);
    });
    expectStep("unlink", {keep}, [&] { EXPECT_TRUE(db.unlink(keep, c, false)); });
    expectStep("refused unlink", {}, [&] { EXPECT_FALSE(db.unlink(keep, c, false)); });
    // Creating, writing and deleting a record that has no links changes no stamp.
    expectStep("a record and data", {}, [&] {
        const RecordHandle f = db.newRecord(t);
        const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        db.setRecordData(f, bytes);
        db.deleteRecord(f, 0);
    });
    // By now c has no parent, since it was unlinked. Deleting it cascades to g through keep, so
    // only keep's stamp changes.
    expectStep("cascade", {keep}, [&] {
        const RecordHandle g = db.newRecord(t);
        db.link(keep, c, g);
        db.deleteRecord(c, 0);
    });
    // p still has d under loose and e under stay, and deleting it unlinks both. keep has no links
    // left at p, so its stamp must not move.
    expectStep("parent that leaves its children", {loose, stay}, [&] { db.deleteRecord(p, 0); });

    // Stamps from a second database, including one read after clear(), must not repeat any value
    // from the first.
    DataBase second("y");
    const uint32_t t2 = second.createTable("T", 8, nullptr);
    const uint32_t r2 = second.createRelation("keep", t2, t2, 0);
    EXPECT_TRUE(seen.insert(second.linkStamp(r2)).second) << "another database";
    second.link(r2, second.newRecord(t2), second.newRecord(t2));
    EXPECT_TRUE(seen.insert(second.linkStamp(r2)).second);
    second.clear();
    EXPECT_TRUE(seen.insert(second.linkStamp(r2)).second) << "after clear";
}
