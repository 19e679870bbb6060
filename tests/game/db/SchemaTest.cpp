/*
 * Tests for the schema: the ids of system objects, the 15-character limit on names, refused null
 * names, how field lists are copied and looked up, which field types can be indexed, and how
 * relations and indexes grow a table's record size. Each test builds its own DataBase.
 */
#include "DbTestSupport.h"

#include <gtest/gtest.h>

using namespace dbtest;

TEST(DataBaseSchema, new_database_holds_system_objects_with_fixed_ids) {
    DataBase db("testdb");
    EXPECT_EQ(db.getTableId("sysTables"), 0u);
    EXPECT_EQ(db.getTableId("sysFields"), 0u);
    EXPECT_EQ(db.getTableId("indexHeaders"), 3u);
    EXPECT_EQ(db.getRelationId("sysFieldsOfTables"), 1u);
    EXPECT_EQ(db.getIndexId("indexFieldName"), 1u);

    // System tables 1 to 3 have record sizes of 32, 48 and 16.
    EXPECT_EQ(db.getTableDesc(1)->recordSize, 32u);
    EXPECT_EQ(db.getTableDesc(2)->recordSize, 48u);
    EXPECT_EQ(db.getTableDesc(3)->recordSize, 16u);
    EXPECT_STREQ(db.getTableDesc(1)->name, "sysTables");
    EXPECT_EQ(db.getIndexDesc(1)->comparatorKind, 0);
    EXPECT_EQ(db.getRelationDesc(1)->deleteRule, 0u);

    // User ids start right after the system objects: tables at 4, relations at 2 and indexes at 2.
    EXPECT_EQ(db.createTable("First", 8, nullptr), 4u);
    EXPECT_EQ(db.createRelation("firstRel", 4, 4, 1), 2u);
    auto f = fields({field("Key", 0, FT_INT32, 4)});
    uint32_t t = db.createTable("Keyed", 4, f.data());
    EXPECT_EQ(db.createIndex("Keyed.Key", t, "Key"), 2u);
}

TEST(DataBaseSchema, names_agreeing_in_15_characters_are_one_name) {
    DataBase db("a-database-name-that-is-long");
    // The database name keeps only its first 15 characters.
    EXPECT_STREQ(db.getName(), "a-database-name");
    uint32_t a = db.createTable("ABCDEFGHIJKLMNOpq", 4, nullptr);
    // A name that matches an existing one in its first 15 characters still gets its own id.
    // Lookups by that name, however, find the first table created with it.
    uint32_t b = db.createTable("ABCDEFGHIJKLMNOxy", 4, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(db.getTableId("ABCDEFGHIJKLMNOxy"), a);
    EXPECT_EQ(db.getTableId("ABCDEFGHIJKLMNO"), a);
    // A 14-character prefix is a different name, so nothing is found.
    EXPECT_EQ(db.getTableId("ABCDEFGHIJKLMN"), 0u);
    EXPECT_STREQ(db.getTableDesc(b)->name, "ABCDEFGHIJKLMNO");

    uint32_t r1 = db.createRelation("_employer2employee", a, b, 0);
    // "_employer2employee" and "_employer2employeeX" share their first 15 characters, so lookup
    // finds r1.
    uint32_t r2 = db.createRelation("_employer2employeeX", a, b, 0);
    EXPECT_NE(r1, r2);
    EXPECT_EQ(db.getRelationId("_employer2employee"), r1);
    EXPECT_EQ(db.getRelationId("nothing"), 0u);
    EXPECT_EQ(db.getTableId(nullptr), 0u);
}

TEST(DataBaseSchema, null_names_create_nothing) {
    DataBase db("x");
    // A null name gives 0 and uses up no id, so the next table is still 4 and the next relation
    // still 2.
    EXPECT_EQ(db.createTable(nullptr, 4, nullptr), 0u);
    EXPECT_EQ(db.createRelation(nullptr, 3, 3, 0), 0u);
    EXPECT_EQ(db.createTable("Next", 4, nullptr), 4u);
    EXPECT_EQ(db.createRelation("next", 4, 4, 0), 2u);
}

TEST(DataBaseSchema, field_list_is_copied_up_to_the_first_entry_of_size_zero) {
    DataBase db("x");
    uint32_t empty;
    {
        auto f = fields({});
        // The empty list from fields() becomes entry 1. The inserted zero entry comes first and
        // ends the list, so "Ignored" at index 1 is never read.
        f.insert(f.begin(), FIELD_DESC{}); // first entry already ends the list
        f[1] = field("Ignored", 0, FT_INT32, 4);
        empty = db.createTable("Empty", 4, f.data());
    }
    EXPECT_EQ(db.getFieldDesc(empty, "Ignored"), nullptr);
    // Table 2 counts field descriptors as records, so it stays at 0 for a list that ended at once.
    EXPECT_EQ(db.getRecordCount(2), 0u);

    uint32_t t;
    {
        auto f = fields({field("Name", 0, FT_STRING, 16), field("Speed", 16, FT_INT32, 4)});
        t = db.createTable("Units", 20, f.data());
    } // the caller's list is gone
    // The caller's list was destroyed at the closing brace, so a successful lookup shows the
    // fields were copied.
    const FIELD_DESC* speed = db.getFieldDesc(t, "Speed");
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->offset, 16u);
    EXPECT_EQ(speed->type, uint32_t(FT_INT32));
    EXPECT_EQ(db.getRecordCount(2), 2u);
    // kept valid while other tables grow the field table
    for (int i = 0; i < 300; ++i) {
        auto f = fields({field("Other", 0, FT_INT8, 1)});
        db.createTable("More", 4, f.data());
    }
    EXPECT_EQ(db.getFieldDesc(t, "Speed"), speed);
    EXPECT_EQ(speed->offset, 16u);
}

TEST(DataBaseSchema, field_lookup_answers_each_tables_own_field) {
    DataBase db("x");
    auto fa = fields({field("Name", 0, FT_STRING, 8)});
    auto fb = fields({field("Speed", 0, FT_INT32, 4), field("Name", 8, FT_STRING, 8)});
    auto fc = fields({field("Name", 4, FT_STRING, 8)});
    uint32_t a = db.createTable("A", 8, fa.data());
    uint32_t b = db.createTable("B", 16, fb.data());
    uint32_t c = db.createTable("C", 12, fc.data());
    ASSERT_NE(db.getFieldDesc(a, "Name"), nullptr);
    EXPECT_EQ(db.getFieldDesc(a, "Name")->offset, 0u);
    EXPECT_EQ(db.getFieldDesc(b, "Name")->offset, 8u);
    EXPECT_EQ(db.getFieldDesc(c, "Name")->offset, 4u);
    // Lookup matches the exact name within that table only: another table's field, a different
    // case, a prefix or an unknown table all give nullptr.
    EXPECT_EQ(db.getFieldDesc(a, "Speed"), nullptr);
    EXPECT_EQ(db.getFieldDesc(a, "name"), nullptr);
    EXPECT_EQ(db.getFieldDesc(a, "Nam"), nullptr);
    EXPECT_EQ(db.getFieldDesc(999, "Name"), nullptr);
}

TEST(DataBaseSchema, field_name_longer_than_the_key_is_not_found) {
    DataBase db("x");
    auto f = fields({field("ExactlyFifteen_", 0, FT_INT32, 4)});
    uint32_t t = db.createTable("T", 4, f.data());
    EXPECT_NE(db.getFieldDesc(t, "ExactlyFifteen_"), nullptr);
    // A query longer than 15 characters is not cut down to match the stored key, so both lookup
    // and createIndex fail.
    EXPECT_EQ(db.getFieldDesc(t, "ExactlyFifteen_AndMore"), nullptr);
    EXPECT_EQ(db.createIndex("T.long", t, "ExactlyFifteen_AndMore"), 0u);
}

TEST(DataBaseSchema, index_refused_for_types_without_comparator) {
    struct Case {
        uint32_t type;
        bool accepted;
    };
    // Only INT8, INT16, INT32, STRING, DOUBLE and INT64 fields can be indexed; any other type,
    // including the raw value 1, is refused.
    const Case cases[] = {{FT_CHARS, false}, {FT_BIT8, false},  {FT_FLOAT, false},
                          {FT_BIT32, false}, {1, false},        {FT_INT8, true},
                          {FT_INT16, true},  {FT_INT32, true},  {FT_STRING, true},
                          {FT_DOUBLE, true}, {FT_INT64, true}};
    for (const Case& c : cases) {
        DataBase db("x");
        auto f = fields({field("F", 0, c.type, 8)});
        uint32_t t = db.createTable("T", 8, f.data());
        uint32_t recordSize = db.getTableDesc(t)->recordSize;
        uint32_t id = db.createIndex("T.F", t, "F");
        SCOPED_TRACE(c.type);
        if (c.accepted) {
            EXPECT_EQ(id, 2u);
            // An accepted index adds one 16-byte link block to the record.
            EXPECT_EQ(db.getTableDesc(t)->recordSize, recordSize + 16);
        } else {
            EXPECT_EQ(id, 0u);
            EXPECT_EQ(db.getTableDesc(t)->recordSize, recordSize);
            EXPECT_EQ(db.getIndexId("T.F"), 0u);
            auto g = fields({field("G", 0, FT_INT32, 4)});
            uint32_t t2 = db.createTable("T2", 4, g.data());
            // A refused index leaves id 2 free for the next one that is accepted.
            EXPECT_EQ(db.createIndex("T2.G", t2, "G"), 2u); // the id was not used up
        }
    }
    DataBase db("x");
    uint32_t t = db.createTable("T", 8, nullptr);
    // A field name the table does not have gives 0.
    EXPECT_EQ(db.createIndex("T.None", t, "None"), 0u);
    EXPECT_EQ(db.createComparatorIndex("bad", t, [](const void*, const void*) { return 0; }), 0u);
}

// Link blocks take 16 bytes each and are appended in creation order. A gets a2a as parent at 16,
// a2a as child at 32, a2b as parent at 48 and its index at 64, which makes 80. B gets only a2b as
// child at 16, which makes 32.
TEST(DataBaseSchema, record_size_grows_with_relations_and_indexes_in_creation_order) {
    DataBase db("x");
    auto f = fields({field("Id", 0, FT_INT32, 4)});
    uint32_t a = db.createTable("A", 4, f.data());
    uint32_t b = db.createTable("B", 4, nullptr);
    uint32_t self = db.createRelation("a2a", a, a, 0);
    uint32_t ab = db.createRelation("a2b", a, b, 0);
    uint32_t ix = db.createIndex("A.Id", a, "Id");

    const RELATION_DESC* s = db.getRelationDesc(self);
    EXPECT_EQ(s->parentLinkOffset, 16u);
    EXPECT_EQ(s->childLinkOffset, 32u);
    // callbackIndex is -1 for a relation created without a callback.
    EXPECT_EQ(s->callbackIndex, -1);
    EXPECT_EQ(db.getRelationDesc(ab)->parentLinkOffset, 48u);
    EXPECT_EQ(db.getRelationDesc(ab)->childLinkOffset, 16u);
    EXPECT_EQ(db.getIndexDesc(ix)->linkOffset, 64u);
    EXPECT_EQ(db.getTableDesc(a)->recordSize, 80u);
    EXPECT_EQ(db.getTableDesc(b)->recordSize, 32u);
    // A self-relation appears twice in relationIds, once for each of its two link blocks.
    EXPECT_EQ(db.getTableDesc(a)->relationIds, (std::vector<uint32_t>{self, self, ab}));
    EXPECT_EQ(db.getTableDesc(a)->indexIds, (std::vector<uint32_t>{ix}));
}
