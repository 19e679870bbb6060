/*
 * Tests the name lookups dbFindProperty and dbFindUnitType, and the linking of unit types to unit
 * properties through a relation file. Each fixture writes a definition and loads it with
 * loadSchema, which makes it theDatabase. It then fills tables from CR LF text files with
 * dbReadTable and only then queries. The lookups take no database argument and read theDatabase.
 */
#include "MakeDbFixture.h"

#include "game/makedb/TextTables.h"

using namespace makedbtest;

namespace {

class DbLookupsTest : public MakeDbTest {
protected:
    void SetUp() override
    {
        MakeDbTest::SetUp();
        DefinitionWriter w;
        w.database("Db");
        // Wide name fields, so that names at the key images' limits can be stored.
        w.table("UnitProperties", 96, {{"Type", 24, 5, 72}}, {{"Props.Type", "Type"}});
        // Type names are stored 72 bytes wide and unit type names 40. A 56-letter property or a
        // 24-letter type name is therefore kept whole, so its miss below comes from the lookup and
        // not from a cut on reading.
        w.table("UnitTypes", 40, {{"Name", 0, 5, 40}}, {{"Types.Name", "Name"}});
        db = loadSchema(w);
        ASSERT_NE(db, nullptr);
    }

    DataBase* db = nullptr;
};

TEST_F(DbLookupsTest, names_are_exact_and_longer_than_the_key_image_are_not_found)
{
    // These lengths bracket the limits: a 55-letter property and a 23-letter type are found, and
    // one letter more is not.
    const std::string property55(55, 'p');
    const std::string property56(56, 'p');
    const std::string type23(23, 't');
    const std::string type24(24, 't');
    writeFile("p.db", crlf({"Type: Axe", "", "Type: " + property55, "", "Type: " + property56, ""}));
    writeFile("t.db", crlf({"Name: Smith", "", "Name: " + type23, "", "Name: " + type24, ""}));
    dbReadTable("text:p.db", db, db->getTableId("UnitProperties"));
    dbReadTable("text:t.db", db, db->getTableId("UnitTypes"));
    std::vector<RecordHandle> props = rows(db, "UnitProperties");
    std::vector<RecordHandle> types = rows(db, "UnitTypes");
    ASSERT_EQ(props.size(), 3u);
    ASSERT_EQ(types.size(), 3u);

    EXPECT_EQ(dbFindProperty("Axe"), props[0]);
    // Matching is case-sensitive and a prefix does not match; a miss returns 0.
    EXPECT_EQ(dbFindProperty("axe"), 0u);
    EXPECT_EQ(dbFindProperty("Ax"), 0u);
    EXPECT_EQ(dbFindProperty(property55.c_str()), props[1]);
    EXPECT_EQ(dbFindProperty(property56.c_str()), 0u);
    EXPECT_EQ(dbFindProperty(std::string(5000, 'p').c_str()), 0u);

    EXPECT_EQ(dbFindUnitType("Smith"), types[0]);
    EXPECT_EQ(dbFindUnitType("SMITH"), 0u);
    EXPECT_EQ(dbFindUnitType(type23.c_str()), types[1]);
    EXPECT_EQ(dbFindUnitType(type24.c_str()), 0u);
    EXPECT_EQ(dbFindUnitType(std::string(5000, 't').c_str()), 0u);
}

TEST_F(DbLookupsTest, lookups_without_their_tables_find_nothing)
{
    // Only UnitProperties and UnitTypes exist here, so lookups into Parties or GuildTemplates
    // return 0. The fixture's TearDown restores theDatabase after it is cleared below.
    EXPECT_EQ(dbFindParty(1), 0u);
    EXPECT_EQ(dbFindRowByName("GuildTemplates", "Builders"), 0u);
    theDatabase = nullptr;
    EXPECT_EQ(dbFindProperty("Axe"), 0u);
    EXPECT_EQ(dbFindUnitType("Smith"), 0u);
}

class TypePropertyLinkTest : public MakeDbTest {};

TEST_F(TypePropertyLinkTest, copies_sharing_a_name_are_linked_one_per_naming)
{
    DataBase* db = loadSchema(gameSchema());
    ASSERT_NE(db, nullptr);
    // Five properties: Post, three copies of Gate, then Tower. Gates names Gate four times, so its
    // first three namings take props 1 to 3 in order and the fourth finds no unlinked copy. Towers
    // names Post, already linked under Posts, so Post stays there. Those two namings are the two
    // reported lines.
    writeFile("unitproperties.db", crlf({"Type: Post", "", "Type: Gate", "Party: 1", "", "Type: Gate", "Party: 2", "",
                                         "Type: Gate", "Party: 3", "", "Type: Tower", ""}));
    writeFile("unittypes.db", crlf({"Name: Gates", "", "Name: Posts", "", "Name: Towers", ""}));
    writeFile("type2property.rel", crlf({"Parent: Gates", "Child: Gate Gate Gate Gate", "", "Parent: Posts",
                                         "Child: Post", "", "Parent: Towers", "Child: Post Tower", ""}));
    dbReadTable("text:unitproperties.db", db, db->getTableId("UnitProperties"));
    dbReadTable("text:unittypes.db", db, db->getTableId("UnitTypes"));
    // The repeated namings are reported on stderr.
    testing::internal::CaptureStderr();
    dbReadRelation("text:type2property.rel", db->getRelationId("unitType2property"), dbLinkTypeProperty);
    std::string log = testing::internal::GetCapturedStderr();

    std::vector<RecordHandle> props = rows(db, "UnitProperties");
    ASSERT_EQ(props.size(), 5u);
    EXPECT_EQ(children(db, dbFindUnitType("Gates"), "unitType2property"),
              (std::vector<RecordHandle>{props[1], props[2], props[3]}));
    EXPECT_EQ(children(db, dbFindUnitType("Posts"), "unitType2property"), (std::vector<RecordHandle>{props[0]}));
    EXPECT_EQ(children(db, dbFindUnitType("Towers"), "unitType2property"), (std::vector<RecordHandle>{props[4]}))
        << "a name with no copy left keeps its first parent";
    EXPECT_EQ(logLinesWith(log, "named twice"), 2) << log;
}

} // namespace
