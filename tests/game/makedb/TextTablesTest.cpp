/*
 * Tests the text readers dbReadTable, dbReadRelatedTable and dbReadRelation on files of "Key:
 * value" records separated by empty lines. loadSmallSchema builds a three-table schema on which
 * each test reads one file and inspects the resulting rows by byte offset. The related-table and
 * relation tests pass callbacks that append to the globals calls and pairs, so each of those tests
 * clears its list first.
 */
#include "MakeDbFixture.h"

#include "game/makedb/TextTables.h"

using namespace makedbtest;

namespace {

class TextTablesTest : public MakeDbTest {
protected:
    // One table "T" of 16 bytes: a 32-bit value, 8 characters, a flag bit,
    // a 15-character name, and text fields of related tables.
    DataBase* loadSmallSchema()
    {
        DefinitionWriter w;
        w.database("Db");
        w.table("T", 16,
                {{"Value", 0, 4, 4}, {"Chars", 4, 0, 8}, {"Flag", 12, 7, 1}, {"FifteenCharName", 13, 2, 1},
                 {"Unfilled", 14, 1, 1}});
        w.table("Owner", 20, {{"Name", 0, 5, 16}});
        w.table("Rel", 4, {{"Value", 0, 4, 4}});
        return loadSchema(w);
    }

    // Collects the 32-bit value at offset 0 of every row, in the order rows() returns them.
    std::vector<uint32_t> values(DataBase* db, const char* table)
    {
        std::vector<uint32_t> result;
        for (RecordHandle row : rows(db, table))
            result.push_back(field<uint32_t>(db, row, 0));
        return result;
    }
};

// "0x10" is read as hex 16, and "Value:3" with no blank after the colon is still accepted. Unknown
// and "*"-keyed lines are ignored. The last record needs no closing empty line to become a row.
TEST_F(TextTablesTest, records_become_rows_in_file_order)
{
    DataBase* db = loadSmallSchema();
    writeFile("t.db", crlf({"Value: 1", "Chars: abc", "", "Value: 0x10", "Unknown: 5", "*note: x", "",
                            "Value:3"}));
    EXPECT_TRUE(dbReadTable("text:t.db", db, db->getTableId("T")));
    EXPECT_EQ(values(db, "T"), (std::vector<uint32_t>{1, 16, 3}));
    EXPECT_EQ(std::string(static_cast<const char*>(db->getRecordData(rows(db, "T")[0])) + 4, 3), "abc");
}

// A single empty line only ends a record; two in a row end the whole table, so "Value: 2" never
// becomes a row.
TEST_F(TextTablesTest, two_empty_lines_end_the_table)
{
    DataBase* db = loadSmallSchema();
    writeFile("t.db", crlf({"Value: 1", "", "", "Value: 2"}));
    dbReadTable("text:t.db", db, db->getTableId("T"));
    EXPECT_EQ(values(db, "T"), (std::vector<uint32_t>{1}));
}

// The first record names no field of T and makes no row. The second names Unfilled, which makes a
// row, yet its 9 is written nowhere and all 16 bytes stay zero.
TEST_F(TextTablesTest, records_without_a_field_make_no_row_but_an_unfilled_field_does)
{
    DataBase* db = loadSmallSchema();
    writeFile("t.db", crlf({"*comment: 1", "Other: 2", "", "Unfilled: 9", ""}));
    dbReadTable("text:t.db", db, db->getTableId("T"));
    ASSERT_EQ(rows(db, "T").size(), 1u);
    const uint8_t* data = static_cast<const uint8_t*>(db->getRecordData(rows(db, "T")[0]));
    EXPECT_EQ(std::vector<uint8_t>(data, data + 16), std::vector<uint8_t>(16, 0));
}

// Records carrying an escape line make no row of their own. "default", even with extra blanks,
// turns the record into the starting contents of later rows: row 0 keeps Value 5 and "xy"
// overwrites only the first two of "ABCDEFGH". The "none" and capitalised "Default" records are
// dropped outright. The second default record (Value 7) replaces the first, so the Flag row gets
// value 7.
TEST_F(TextTablesTest, escape_default_changes_later_rows_and_other_escapes_are_ignored)
{
    DataBase* db = loadSmallSchema();
    writeFile("t.db", crlf({"escape: default", "Value: 5", "Chars: ABCDEFGH", "", "Chars: xy", "",
                            "escape: none", "Value: 9", "", "escape: Default", "Value: 9", "",
                            "escape:  default ", "Value: 7", "", "Flag: 1", ""}));
    dbReadTable("text:t.db", db, db->getTableId("T"));
    std::vector<RecordHandle> all = rows(db, "T");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(field<uint32_t>(db, all[0], 0), 5u);
    EXPECT_EQ(std::string(static_cast<const char*>(db->getRecordData(all[0])) + 4, 8), "xyCDEFGH");
    EXPECT_EQ(field<uint32_t>(db, all[1], 0), 7u);
    EXPECT_EQ(field<uint8_t>(db, all[1], 12), 1u);

    // The defaults belong to one file only.
    writeFile("u.db", crlf({"Flag: 0"}));
    // u.db's row is appended as the third row after t.db's two, so reading adds rows to the table
    // instead of replacing them.
    dbReadTable("text:u.db", db, db->getTableId("T"));
    EXPECT_EQ(field<uint32_t>(db, rows(db, "T")[2], 0), 0u);
}

// The line " cd" starts with a blank and continues the Chars value, joined with a carriage return:
// "ab" + "\r" + "cd" fills 5 of the 8 bytes.
TEST_F(TextTablesTest, continuation_lines_and_long_keys_follow_the_reader)
{
    DataBase* db = loadSmallSchema();
    // A key whose first 15 characters are a 15-character field name fills it.
    writeFile("t.db", crlf({"FifteenCharNameAndMore: 7", "Chars: ab", " cd", "Val: 4", ""}));
    dbReadTable("text:t.db", db, db->getTableId("T"));
    ASSERT_EQ(rows(db, "T").size(), 1u);
    RecordHandle row = rows(db, "T")[0];
    EXPECT_EQ(field<uint8_t>(db, row, 13), 7u);
    EXPECT_EQ(std::string(static_cast<const char*>(db->getRecordData(row)) + 4, 5), "ab\rcd");
    EXPECT_EQ(field<uint32_t>(db, row, 0), 0u) << "a key that merely begins a field name fills nothing";
}

// A missing file still returns true and adds no rows; table id 99 is not in the schema and returns
// false.
TEST_F(TextTablesTest, missing_file_leaves_the_table_empty_and_unknown_table_is_refused)
{
    DataBase* db = loadSmallSchema();
    EXPECT_TRUE(dbReadTable("text:missing.db", db, db->getTableId("T")));
    EXPECT_TRUE(rows(db, "T").empty());
    EXPECT_FALSE(dbReadTable("text:missing.db", db, 99));
}

// One callback call as seen by the test; the defaulted == lets whole vectors of calls be compared.
struct Call {
    std::string pk;
    std::string fk; // "(none)" for no second owner
    RecordHandle row;
    bool operator==(const Call&) const = default;
};
std::vector<Call> calls;
// A null fk is stored as "(none)" so a call without a second owner can be compared as a string.
void recordCall(const char* pk, const char* fk, RecordHandle row)
{
    calls.push_back({pk, fk ? fk : "(none)", row});
}

// The FK value is split on blanks with surrounding blanks dropped; a tab is not a separator, so
// "E\tF" stays one name. Each row copies the record's Value and is passed to the callback with its
// names. The (R, G) row carries 3 from the earlier default record, because the "escape: none"
// record with Value 9 stored nothing.
TEST_F(TextTablesTest, related_table_makes_a_row_per_child_name_and_carries_owners)
{
    DataBase* db = loadSmallSchema();
    calls.clear();
    writeFile("r.db", crlf({"PK: A", "FK:  B   C ", "Value: 5", "",      // two rows
                            "PK: A", "Value: 6", "",                    // one row, no FK
                            "Value: 1", "",                             // no PK: nothing
                            "PK: P", "",                                // PK only: kept for the next
                            "FK: D", "Value: 2", "",                    // row (P, D)
                            "escape: default", "PK: Q", "Value: 3", "", // defaults, Q kept
                            "FK: E\tF", "",                             // row (Q, "E\tF") starting with 3
                            "escape: none", "PK: R", "Value: 9", "",    // nothing stored, R kept
                            "FK: G", ""}));
    uint32_t table = db->getTableId("Rel");
    EXPECT_TRUE(dbReadRelatedTable("text:r.db", table, recordCall));
    std::vector<RecordHandle> all = rows(db, "Rel");
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(calls, (std::vector<Call>{{"A", "B", all[0]}, {"A", "C", all[1]}, {"A", "(none)", all[2]},
                                        {"P", "D", all[3]}, {"Q", "E\tF", all[4]}, {"R", "G", all[5]}}));
    EXPECT_EQ(values(db, "Rel"), (std::vector<uint32_t>{5, 5, 6, 2, 3, 3}));
}

// The continuation joins onto the last name of the first line before the split, so D becomes part
// of "C\rD" instead of a third name.
TEST_F(TextTablesTest, related_table_fk_continued_on_a_second_line_joins_the_names_at_the_break)
{
    DataBase* db = loadSmallSchema();
    calls.clear();
    writeFile("r.db", crlf({"PK: A", "FK: B C", " D", ""}));
    dbReadRelatedTable("text:r.db", db->getTableId("Rel"), recordCall);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].fk, "B");
    EXPECT_EQ(calls[1].fk, "C\rD");
}

struct Pair {
    std::string parent;
    std::string child;
    uint32_t relation;
    bool operator==(const Pair&) const = default;
};
std::vector<Pair> pairs;
void recordPair(const char* parent, const char* child, uint32_t relation)
{
    pairs.push_back({parent, child, relation});
}

// "Lost" comes before any Parent and is dropped. A Parent holds across empty lines and several
// Child lines until the next Parent, and continuations join with "\r" ("U\rV"). An empty "Parent:
// " makes both later children produce nothing. The relation id 7 reaches every call unchanged.
TEST_F(TextTablesTest, relation_file_pairs_parents_with_each_child_name)
{
    pairs.clear();
    writeFile("x.rel", crlf({"Child: Lost", "", "Parent: A", "", "Child:  X   Y ", "Child: Z", "*c: W", "",
                             "Parent: B", "Child: U", " V", "", "Parent: ", "Child: none", "", "Child: none2", ""}));
    EXPECT_TRUE(dbReadRelation("text:x.rel", 7, recordPair));
    EXPECT_EQ(pairs, (std::vector<Pair>{{"A", "X", 7}, {"A", "Y", 7}, {"A", "Z", 7}, {"B", "U\rV", 7}}));
}

// A missing relation file returns true and never calls the callback.
TEST_F(TextTablesTest, relation_file_missing_calls_nothing)
{
    pairs.clear();
    EXPECT_TRUE(dbReadRelation("text:none.rel", 1, recordPair));
    EXPECT_TRUE(pairs.empty());
}

} // namespace
