/*
 * Builds database definition files with DefinitionWriter and reads them back, checking the tables,
 * fields, indexes and relations the loaded DataBase reports and which damaged files are refused.
 * User tables get ids from 4 upward in file order. Fields are given as name, offset, type and
 * size, where types 7, 8 and 9 are bits of 8-, 16- and 32-bit words whose size may reach 8, 16 and
 * 32. A refused file leaves the output pointer as it was and logs one damage line.
 */
#include "MakeDbFixture.h"

#include <functional>

using namespace makedbtest;

namespace {

class DatabaseDefinitionTest : public MakeDbTest {};

TEST_F(DatabaseDefinitionTest, valid_file_creates_tables_indexes_and_relations_with_file_ids)
{
    DefinitionWriter w;
    w.database("TestDatabase");
    w.table("First", 8, {{"Name", 0, 5, 4}, {"Flag", 4, 7, 3}, {"Chars", 5, 0, 3}},
            {{"First.Name", "Name"}, {"First.Flag", "Flag"}});
    // The foreign chunk gets its tag and a length of 1000 but no body, so Second follows at once
    // and still loads, as table 5.
    w.u32(0x12345678); // a foreign chunk is its header alone, whatever its length says
    w.u32(1000);
    w.table("Second", 4, {});
    w.relation("first2second", "First", "Second", 7);
    DataBase* db = loadSchema(w);
    ASSERT_NE(db, nullptr);

    EXPECT_STREQ(db->getName(), "TestDatabase");
    EXPECT_EQ(db->getTableId("First"), 4u);
    EXPECT_EQ(db->getTableId("Second"), 5u);
    const FIELD_DESC* flag = db->getFieldDesc(4, "Flag");
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->offset, 4u);
    EXPECT_EQ(flag->type, 7u);
    EXPECT_EQ(flag->size, 3u);
    EXPECT_NE(db->getFieldDesc(4, "Chars"), nullptr);
    // Name belongs only to First, so looking it up in table 5 finds nothing.
    EXPECT_EQ(db->getFieldDesc(5, "Name"), nullptr);
    EXPECT_NE(db->getIndexId("First.Name"), 0u);
    EXPECT_EQ(db->getIndexId("First.Flag"), 0u) << "a bit field is not indexable";
    uint32_t relation = db->getRelationId("first2second");
    ASSERT_NE(relation, 0u);
    const RELATION_DESC* desc = db->getRelationDesc(relation);
    EXPECT_EQ(desc->parentTable, 4u);
    EXPECT_EQ(desc->childTable, 5u);
    // Delete rule 7 comes from the relation's last argument.
    EXPECT_EQ(desc->deleteRule, 7u);
}

TEST_F(DatabaseDefinitionTest, names_without_terminator_are_cut_to_fifteen_characters)
{
    DefinitionWriter w;
    // The 19-character database name is cut to its first 15 characters, and so are the 18- and
    // 16-character table and field names.
    w.database("ABCDEFGHIJKLMNOPQRS");
    w.table("TableNameOfSixteen", 4, {{"FieldNameSixteen", 0, 4, 4}});
    DataBase* db = loadSchema(w);
    ASSERT_NE(db, nullptr);
    EXPECT_STREQ(db->getName(), "ABCDEFGHIJKLMNO");
    uint32_t table = db->getTableId("TableNameOfSixt");
    EXPECT_EQ(table, 4u);
    const FIELD_DESC* field = db->getFieldDesc(table, "FieldNameSixtee");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(std::strlen(field->name), 15u);
}

TEST_F(DatabaseDefinitionTest, missing_resource_gives_false_and_leaves_out_alone)
{
    // The sentinel is only compared, never followed; an unchanged out shows the failed read wrote
    // nothing.
    DataBase* sentinel = reinterpret_cast<DataBase*>(0x1);
    DataBase* out = sentinel;
    EXPECT_FALSE(readDatabaseDefinition("daba:zk3MainDatabase", &out));
    EXPECT_EQ(out, sentinel);
}

struct Damage {
    const char* what;
    std::function<void(DefinitionWriter&)> build;
};

TEST_F(DatabaseDefinitionTest, damaged_files_are_refused_with_one_log_line)
{
    auto valid = [](DefinitionWriter& w) {
        w.database("Db");
        w.table("T", 8, {{"A", 0, 4, 4}});
    };
    // The field cases sit one past the bounds the last test accepts: offset 6 + 4 and text at 4 +
    // 5 overrun an 8-byte record, 0xFFFFFFFE + 4 wraps past 2^32, and bit sizes 9, 17 and 33
    // exceed their words.
    const std::vector<Damage> damages = {
        {"empty file", [](DefinitionWriter&) {}},
        {"no database chunk, only a foreign one", [](DefinitionWriter& w) { w.u32(0x1); w.u32(0); }},
        {"table before database",
         [](DefinitionWriter& w) {
             w.table("T", 4, {});
             w.database("Db");
         }},
        {"second database chunk",
         [](DefinitionWriter& w) {
             w.database("Db");
             w.database("Db2");
         }},
        {"database chunk of length 28",
         [](DefinitionWriter& w) {
             // These hand-written chunks carry lengths the reader refuses: 28 for a database, 16
             // for a table and 32 for a relation.
             w.u32(DABA_DATABASE);
             w.u32(28);
             w.name("Db", 28);
         }},
        {"table chunk of length 16",
         [valid](DefinitionWriter& w) {
             valid(w);
             w.u32(DABA_TABLE);
             w.u32(16);
             w.name("T2", 16);
         }},
        {"relation chunk of length 32",
         [valid](DefinitionWriter& w) {
             valid(w);
             w.u32(DABA_RELATION);
             w.u32(32);
             w.name("r", 32);
         }},
        {"file ends inside a chunk header",
         [valid](DefinitionWriter& w) {
             valid(w);
             // Two bytes after the last chunk are too few for a chunk header.
             w.bytes.push_back(0x02);
             w.bytes.push_back(0x00);
         }},
        {"file ends inside a table header",
         [valid](DefinitionWriter& w) {
             // The table header stops right after its name.
             valid(w);
             w.u32(DABA_TABLE);
             w.u32(28);
             w.name("T2");
         }},
        {"field count beyond the bytes left",
         [valid](DefinitionWriter& w) {
             valid(w);
             w.u32(DABA_TABLE);
             w.u32(28);
             w.name("Big");
             // The field count 0x40000000 is far beyond the bytes left; an index count of 0 and a
             // record size of 8 follow.
             w.u32(0x40000000);
             w.u32(0);
             w.u32(8);
         }},
        {"index count beyond the bytes left",
         [valid](DefinitionWriter& w) {
             valid(w);
             w.u32(DABA_TABLE);
             w.u32(28);
             w.name("Big");
             w.u32(0);
             // Three indexes are declared, but only one index entry, a name and a field name,
             // follows.
             w.u32(3);
             w.u32(8);
             w.name("OnlyOne");
             w.name("A");
         }},
        {"record larger than a page", [](DefinitionWriter& w) { w.database("Db"); w.table("Huge", 4096, {}); }},
        {"indexes push the record past a page",
         [](DefinitionWriter& w) {
             w.database("Db");
             // 4000 bytes plus six indexes overrun a page, while the last test shows 4063 bytes
             // with one index still fit.
             w.table("Big", 4000, {{"A", 0, 4, 4}}, {{"i1", "A"}, {"i2", "A"}, {"i3", "A"}, {"i4", "A"},
                                                     {"i5", "A"}, {"i6", "A"}});
         }},
        {"relations push the record past a page",
         [](DefinitionWriter& w) {
             w.database("Db");
             // 4040 bytes with three relations on the table itself overrun as well.
             w.table("Big", 4040, {});
             for (int i = 0; i < 3; ++i)
                 w.relation("self" + std::to_string(i), "Big", "Big");
         }},
        {"field overruns its record", [](DefinitionWriter& w) { w.database("Db"); w.table("T", 8, {{"A", 6, 4, 4}}); }},
        {"text field overruns its record",
         [](DefinitionWriter& w) { w.database("Db"); w.table("T", 8, {{"A", 4, 5, 5}}); }},
        {"field offset near 2^32",
         [](DefinitionWriter& w) { w.database("Db"); w.table("T", 8, {{"A", 0xFFFFFFFE, 4, 4}}); }},
        {"bit beyond an 8-bit word", [](DefinitionWriter& w) { w.database("Db"); w.table("T", 8, {{"A", 0, 7, 9}}); }},
        {"bit beyond a 16-bit word",
         [](DefinitionWriter& w) { w.database("Db"); w.table("T", 8, {{"A", 0, 8, 17}}); }},
        {"bit beyond a 32-bit word",
         [](DefinitionWriter& w) { w.database("Db"); w.table("T", 8, {{"A", 0, 9, 33}}); }},
        {"field of size 0 hiding the fields behind it",
         [](DefinitionWriter& w) { w.database("Db"); w.table("T", 8, {{"A", 0, 4, 0}, {"B", 4, 4, 4}}); }},
        {"relation naming an undefined table",
         [valid](DefinitionWriter& w) {
             valid(w);
             w.u32(DABA_RELATION);
             w.u32(28);
             w.name("r");
             // Parent 4 exists but child 9 is no table; the delete rule is 0.
             w.u32(4);
             w.u32(9);
             w.u32(0);
         }},
        {"relation naming a system table",
         [valid](DefinitionWriter& w) {
             valid(w);
             w.u32(DABA_RELATION);
             w.u32(28);
             w.name("r");
             // Parent 1 lies below the user tables, which start at 4.
             w.u32(1);
             w.u32(4);
             w.u32(0);
         }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        DefinitionWriter w;
        damage.build(w);
        writeFile("zk3MainDatabase", w.bytes);
        DataBase* sentinel = reinterpret_cast<DataBase*>(0x1);
        DataBase* out = sentinel;
        // Standard error is captured around the read alone, so the counts below see only its log.
        testing::internal::CaptureStderr();
        bool ok = readDatabaseDefinition("daba:zk3MainDatabase", &out);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(ok);
        EXPECT_EQ(out, sentinel);
        // Each count must be exactly one, so the damage is reported once.
        EXPECT_EQ(logLinesWith(log, "zk3MainDatabase is damaged"), 1) << log;
        EXPECT_EQ(logLinesWith(log, ".makedb:"), 1) << log;
    }
}

TEST_F(DatabaseDefinitionTest, largest_fields_that_still_fit_are_accepted)
{
    DefinitionWriter w;
    w.database("Db");
    // Each field takes the largest value its type accepts: Chars is 4 bytes at 0, the bit sizes
    // are 8, 16 and 32, and Tail ends at byte 16, exactly the record size.
    w.table("T", 16, {{"Chars", 0, 0, 4}, {"Bit7", 4, 7, 8}, {"Bit15", 6, 8, 16}, {"Bit31", 8, 9, 32},
                      {"Tail", 12, 4, 4}});
    // 4095 - 16 - 16 is 4063 bytes; with one index this table is expected to fill a page to its
    // last byte.
    w.table("Page", 4095 - 16 - 16, {{"Key", 0, 4, 4}}, {{"Page.Key", "Key"}});
    DataBase* db = loadSchema(w);
    ASSERT_NE(db, nullptr);
    EXPECT_NE(db->getFieldDesc(4, "Tail"), nullptr);
    EXPECT_NE(db->getIndexId("Page.Key"), 0u);
    // Table 5 is Page; a record must really be creatable, not just the schema accepted.
    EXPECT_NE(db->newRecord(5), 0u) << "a record that fills the page up to its last byte still fits";
}

} // namespace
